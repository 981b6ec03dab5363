/*
 * Keeps one connection's classes, attributes, objects and file contents in alias-indexed stores. A
 * connect notification empties the stores, loads attribute types, then classes with their
 * attributes, then the data scheme, and announces the constants afterwards; a disconnect
 * notification empties them again. Single requests pass through RunRequest, long lists through
 * RunPagedRequest and independent reads through a small worker pool. In these JSON paths a missing
 * answer becomes EForceDisconnect, which qsConnect turns into a message and a disconnect
 * notification. Many methods take TOstrandGuard and call one another while holding it, so the
 * guard has to allow nesting on one thread.
 */
#include "infosystem/uOstrand.h"

#include "infosystem/uQsCustomTypes.h"
#include "infosystem/uQsDataScheme.h"
#include "infosystem/uQsExceptionManager.h"
#include "infrastructure/CvLogs.h"
#include "infrastructure/MessageBus2.h"
#include "infrastructure/uHelpers.h"
#include "platform/Dispatcher.h"
#include "platform/Format.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

namespace cvp {

namespace {

// Used both as the text of EForceDisconnect and as the closing line of the message that qsConnect
// builds.
constexpr const char* kForceDisconnect = "Принудительный разрыв соединения.";
constexpr const char* kSrc = "TOstrand";

// A function-local static is constructed at first use, so the dialog can be set regardless of the
// order in which static objects are initialised. An empty function means no dialog, which is why
// qsConnect tests it before the call.
std::function<void(const std::string&)>& ForceDisconnectDialog() {
    static std::function<void(const std::string&)> show;
    return show;
}

// Accepts an integer, a fraction rounded to the nearest integer (2.5 gives 3) or text with leading
// digits ("17" and "17a" both give 17). A missing member, null, a boolean or another kind of value
// gives def.
int64_t JsonInt(const TQsJson& so, const char* member, int64_t def) {
    if (!so.is_object()) return def;
    auto it = so.find(member);
    if (it == so.end()) return def;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number()) return static_cast<int64_t>(std::llround(it->get<double>()));
    if (it->is_string()) {
        int64_t value = def;
        const std::string& s = it->get_ref<const std::string&>();
        // The result code need not be read: for text without leading digits, or a number beyond 64
        // bits, from_chars leaves value as it was, which is def.
        std::from_chars(s.data(), s.data() + s.size(), value);
        return value;
    }
    return def;
}

// Folds three cases into a null pointer: so is not an object, the member is absent, or it is JSON
// null. Otherwise the pointer leads into so and lasts only while so lives unchanged.
const TQsJson* Member(const TQsJson& so, const char* name) {
    if (!so.is_object()) return nullptr;
    auto it = so.find(name);
    return it == so.end() || it->is_null() ? nullptr : &*it;
}

// Emptiness is about content, not truth: an empty object, array or text counts as empty, while the
// number 0 and the value false count as present.
bool NonEmpty(const TQsJson* so) {
    if (!so || so->is_null()) return false;
    if (so->is_object() || so->is_array()) return !so->empty();
    if (so->is_string()) return !so->get_ref<const std::string&>().empty();
    return true;
}

// A constant may list alternatives separated by bars: "A|B" gives "A", text without a bar is
// returned whole, and "|B" gives an empty text.
std::string FirstAlternative(const std::string& value) {
    auto bar = value.find('|');
    return bar == std::string::npos ? value : value.substr(0, bar);
}

// The whole text has to be a number: "42" gives the integer 42, "3,5" the double 3.5, while
// "12abc" and empty text are refused and leave out untouched. The integer attempt goes first so
// that whole numbers keep their exact 64-bit form; one too large for that falls through to double.
bool ParseNumberText(const std::string& raw, TQsVariant& out) {
    std::string text = raw;
    int64_t i = 0;
    auto ri = std::from_chars(text.data(), text.data() + text.size(), i);
    if (!text.empty() && ri.ec == std::errc() && ri.ptr == text.data() + text.size()) {
        out = i;
        return true;
    }
    // from_chars knows only the point as decimal separator, whatever the locale. A comma for
    // thousands is not understood: "1,234.5" becomes "1.234.5" and is refused, because parsing
    // stops at the second point.
    for (char& c : text)
        if (c == ',') c = '.';
    double d = 0;
    auto rd = std::from_chars(text.data(), text.data() + text.size(), d);
    if (!text.empty() && rd.ec == std::errc() && rd.ptr == text.data() + text.size()) {
        out = d;
        return true;
    }
    return false;
}

}  // namespace

TOstrand& Ostrand() { return TOstrand::GetInstance(); }

void TOstrand::SetForceDisconnectDialog(std::function<void(const std::string&)> show) {
    ForceDisconnectDialog() = std::move(show);
}

// ---- life cycle -------------------------------------------------------------------------------

void TOstrand::Init() {
    // Both subscriptions are made under this, which lets Finalyze drop them with a single
    // Unsubscribe.
    MessageBus().Subscribe<TQsAuthConnectNotify>(this, &TOstrand::qsConnect);
    MessageBus().Subscribe<TQsAuthDisconnectNotify>(this, &TOstrand::qsDisconnect);
}

// Unsubscribing comes first, so that a later connect notification does not refill the stores once
// they have been emptied.
void TOstrand::Finalyze() {
    MessageBus().Unsubscribe(this);
    std::lock_guard guard(fLock);
    // At the end of the process the data-scheme tables of their own unit may be gone
    // already: only the facade's own stores are emptied here.
    ClearStores();
}

// Takes no lock itself: qsConnect and qsDisconnect hold TOstrandGuard around the call.
void TOstrand::Clear() {
    ClearStores();
    FreeDataSchemeTables();
}

// Entities refer to one another by plain pointers, and so do the lists beside the stores:
// fRootClasses and the custom class registrations point to classes, a registered search to its
// tree parent. They have to be emptied together, or a leftover entry would point to a destroyed
// entity. Pointers obtained earlier from the Get methods end here too, and custom registrations
// have to be made again after a reconnect.
void TOstrand::ClearStores() {
    fAttTypeHelper.Clear();
    fClsHelper.Clear();
    fAttHelper.Clear();
    fAttGroupHelper.Clear();
    fAttUnitMeasureHelper.Clear();
    fQsObjectHelper.Clear();
    fQsObjectListSearchHelper.Clear();
    fPreparedNewQsObjectHelper.Clear();
    fModelsHelper.Clear();
    fileContents.clear();
    fRootClasses.clear();
    fRegisteredCustomClasses.Clear();
    fRegisteredSearchClasses.clear();
}

// Acts on the value 2 alone. EForceDisconnect is the one exception handled here; others, such as
// the plain Exception that LoadStructure throws for a malformed answer, pass on to the caller.
void TOstrand::qsConnect(TMessageBus2& bus, const TQsAuthConnectNotify& eventType) {
    if (eventType.Value != 2) return;
    // Declared outside the try block so that the handler can name the stage that was running.
    // LoadDataScheme sets no text of its own, so a disconnect during it is reported with the text
    // of the structure stage.
    std::string step;
    try {
        {
            // The inner block ends this guard before the notification is sent. On an exception the
            // unwinding releases it as well, before the dialog is shown.
            TOstrandGuard guard;
            // Whatever an earlier connection left (one dropped without notifications) goes first.
            Clear();
            step = "Типы данных ЦИМ не загружены.";
            // Types come before the structure because an attribute is created from a bare type
            // number yet holds a pointer to its type object.
            LoadAttributeTypes();
            step = "Структура данных ЦИМ не загружена.";
            LoadStructure();
            LoadDataScheme();
        }
        bus.Send(TOstrandConstInitNotify{});
    } catch (const EForceDisconnect&) {
        std::string text = Format("%s\r\n%s", step, kForceDisconnect);
        Log::Error(kSrc, text);
        if (ForceDisconnectDialog()) ForceDisconnectDialog()(text);
        bus.Send(TExternalQsDisconectNotify{});
    }
}

// Acts on the value 1 alone. Entity pointers kept by other code are no longer valid after this.
void TOstrand::qsDisconnect(TMessageBus2&, const TQsAuthDisconnectNotify& eventType) {
    if (eventType.Value != 1) return;
    TOstrandGuard guard;
    Clear();
}

// ---- structure --------------------------------------------------------------------------------

void TOstrand::LoadAttributeTypes() {
    // The flags count only as JSON booleans: a text "true" or the number 1 is read as false. The
    // contains test has to come before the index, since operator[] on a constant JSON object
    // requires the key to exist.
    for (const auto& row : ApiGetAttributeTypes()) {
        bool units =
            row.contains("SupportsUnits") && row["SupportsUnits"].is_boolean() && row["SupportsUnits"].get<bool>();
        bool scalar = row.contains("IsScalar") && row["IsScalar"].is_boolean() && row["IsScalar"].get<bool>();
        TQsAttType::Create(static_cast<int32_t>(JsonInt(row, "Type", 0)), QsJsonText(row, "Caption"), units, scalar);
    }
}

// Walks the classes in the server's order and creates each one together with the attributes not
// met before. An attribute shared by classes A and B is created while A is read and merely linked
// to B later, so its group, unit and constraints come from its first appearance. The tree is built
// last.
void TOstrand::LoadStructure() {
    TQsJson answer = RunRequest(ApiGetStructureEntities, QsApiTail::Entities());
    // An answer that never came has already thrown in RunRequest; this catches one that came in
    // another shape.
    if (!answer.is_array()) throw Exception("Структура данных ЦИМ получена в неверном формате.");
    for (const auto& clsSO : answer) {
        std::string guid = QsJsonText(clsSO, "Id");
        std::string name = QsJsonText(clsSO, "Name");
        std::string parentGuid;
        if (const TQsJson* parent = Member(clsSO, "Parent"); NonEmpty(parent)) parentGuid = QsJsonText(*parent, "Id");
        // The lookup has to precede Create, otherwise the class would find itself under its own
        // name. A taken name is only logged and the class is still created.
        if (TQsCls* holder = fClsHelper.GetEntity(name); holder && !name.empty())
            Log::Warning(kSrc, Format("Класс \"%s\" (%s): имя уже занято классом %s; поиск по имени даёт первый", name,
                                      guid, holder->guidText()));
        const TQsJson* viewers = Member(clsSO, "Viewers");
        // The parent is passed as GUID text, not as a pointer, because it may stand later in the
        // answer. Absent viewers become an empty array, since Create takes a JSON reference.
        TQsCls* cls =
            TQsCls::Create(guid, name, QsJsonText(clsSO, "Icon"), parentGuid,
                           static_cast<int32_t>(JsonInt(clsSO, "Level", 0)), viewers ? *viewers : TQsJson::array());
        const TQsJson* attributes = Member(clsSO, "Attributes");
        if (!attributes || !attributes->is_array()) continue;
        for (const auto& attSO : *attributes) {
            std::string attGuid = QsJsonText(attSO, "Id");
            // Looked up by GUID, not by name, because different attributes may share a name. For a
            // known attribute the rest of the description is skipped.
            if (TQsAtt* known = fAttHelper.GetEntity(attGuid)) {
                known->AddCls(cls);
                continue;
            }
            // The id -1 stands for none. It is handled like any other id, so the attributes
            // without a group share one entry named "Without group", and those without a unit
            // share one with an empty name.
            int64_t groupId = -1, unitId = -1;
            std::string groupName = "Without group", unitName;
            if (const TQsJson* group = Member(attSO, "Group"); NonEmpty(group)) {
                groupId = JsonInt(*group, "Id", -1);
                groupName = QsJsonText(*group, "Name");
            }
            // The group, and the unit below, must be in their stores before the attribute is
            // created, because TQsAtt::Create receives only their ids. The lookup uses the id as
            // text, for example "-1", and keeps a second entry from being made for the same id.
            if (!GetAttGroup(std::to_string(groupId))) TQsAttGroup::Create(groupId, groupName);
            if (const TQsJson* unit = Member(attSO, "Unit"); NonEmpty(unit)) {
                unitId = JsonInt(*unit, "Id", -1);
                unitName = QsJsonText(*unit, "Name");
            }
            if (!GetAttUnitMeasure(std::to_string(unitId))) TQsAttUnitMeasure::Create(unitId, unitName);
            auto constraints = std::make_unique<TQsConstraints>();
            if (const TQsJson* list = Member(attSO, "Constraints"); list && list->is_array())
                for (const auto& constraint : *list) {
                    // Only the kinds 1 and 3 are kept. A constraint without a type reads as 0 and
                    // is passed over like any other kind.
                    int64_t type = JsonInt(constraint, "Type", 0);
                    if (type == 1)
                        constraints->AddValue(1, QsJsonText(constraint, "EntityId"));
                    else if (type == 3)
                        constraints->AddValue(3, QsJsonText(constraint, "ObjectRootId"));
                }
            std::string attName = QsJsonText(attSO, "Name");
            if (TQsAtt* holder = fAttHelper.GetEntity(attName); holder && !attName.empty())
                Log::Warning(kSrc,
                             Format("Атрибут \"%s\" (%s): имя уже занято атрибутом %s; поиск по имени даёт первый",
                                    attName, attGuid, holder->guidText()));
            // Receives the GUID of the class that brought the attribute and takes over ownership
            // of the constraints.
            TQsAtt::Create(attGuid, attName, guid, static_cast<int32_t>(JsonInt(attSO, "Type", 0)), groupId, unitId,
                           std::move(constraints));
        }
    }
    // Has to wait until the loop is over: a class may be listed before its parent, which can be
    // found only once it is in the store.
    BuildClassTree();
}

// Classes of level 1 become the roots. The pointers are appended and belong to fClsHelper, so
// fRootClasses has to be empty beforehand, which qsConnect ensures by calling Clear first.
void TOstrand::BuildClassTree() {
    for (const auto& cls : fClsHelper.Entities()) {
        if (cls->Level() == 1) fRootClasses.push_back(cls.get());
        cls->LinkToParent();
    }
}

// ---- lookups and registration ---------------------------------------------------------------

TQsCls* TOstrand::GetCls(const std::string& alias) {
    // The guard covers the lookup, not the later use of the result. In this and the lookups below,
    // the returned pointer still belongs to the store and lasts until the entity is removed or the
    // stores are emptied.
    TOstrandGuard g;
    return fClsHelper.GetEntity(alias);
}
TQsAtt* TOstrand::GetAtt(const std::string& alias) {
    TOstrandGuard g;
    return fAttHelper.GetEntity(alias);
}
TQsAttType* TOstrand::GetAttType(const std::string& alias) {
    TOstrandGuard g;
    return fAttTypeHelper.GetEntity(alias);
}
TQsAttGroup* TOstrand::GetAttGroup(const std::string& alias) {
    TOstrandGuard g;
    return fAttGroupHelper.GetEntity(alias);
}
TQsAttUnitMeasure* TOstrand::GetAttUnitMeasure(const std::string& alias) {
    TOstrandGuard g;
    return fAttUnitMeasureHelper.GetEntity(alias);
}
TQsObject* TOstrand::GetQsObject(const std::string& alias) {
    TOstrandGuard g;
    return fQsObjectHelper.GetEntity(alias);
}
TQsModel* TOstrand::GetQsModel(const std::string& alias) {
    TOstrandGuard g;
    return fModelsHelper.GetEntity(alias);
}
TQsObjSearchList* TOstrand::GetNamedSearchList(const std::string& alias) {
    TOstrandGuard g;
    return fQsObjectListSearchHelper.GetEntity(alias);
}

// The overloads differ by entity type, and the type selects the store. Ownership passes to that
// store, and the caller goes on with the returned plain pointer.
TQsCls* TOstrand::AddEntity(std::unique_ptr<TQsCls> e) {
    TOstrandGuard g;
    return fClsHelper.AddEntity(std::move(e));
}
TQsAtt* TOstrand::AddEntity(std::unique_ptr<TQsAtt> e) {
    TOstrandGuard g;
    return fAttHelper.AddEntity(std::move(e));
}
TQsAttType* TOstrand::AddEntity(std::unique_ptr<TQsAttType> e) {
    TOstrandGuard g;
    return fAttTypeHelper.AddEntity(std::move(e));
}
TQsAttGroup* TOstrand::AddEntity(std::unique_ptr<TQsAttGroup> e) {
    TOstrandGuard g;
    return fAttGroupHelper.AddEntity(std::move(e));
}
TQsAttUnitMeasure* TOstrand::AddEntity(std::unique_ptr<TQsAttUnitMeasure> e) {
    TOstrandGuard g;
    return fAttUnitMeasureHelper.AddEntity(std::move(e));
}
TQsObject* TOstrand::AddEntity(std::unique_ptr<TQsObject> e) {
    TOstrandGuard g;
    return fQsObjectHelper.AddEntity(std::move(e));
}
TQsObjSearchList* TOstrand::AddEntity(std::unique_ptr<TQsObjSearchList> e) {
    TOstrandGuard g;
    return fQsObjectListSearchHelper.AddEntity(std::move(e));
}
// Prepared objects have a store of their own, so GetQsObject, which searches fQsObjectHelper, does
// not look among them.
TPreparedNewQsObject* TOstrand::AddEntity(std::unique_ptr<TPreparedNewQsObject> e) {
    TOstrandGuard g;
    return fPreparedNewQsObjectHelper.AddEntity(std::move(e));
}
TQsModel* TOstrand::AddEntity(std::unique_ptr<TQsModel> e) {
    TOstrandGuard g;
    return fModelsHelper.AddEntity(std::move(e));
}

// A prepared object may arrive here through a base pointer, so its dynamic type selects the store;
// going by the static type would search the wrong one.
void TOstrand::RemoveEntity(TQsObject* entity) {
    TOstrandGuard g;
    if (auto* prepared = dynamic_cast<TPreparedNewQsObject*>(entity))
        fPreparedNewQsObjectHelper.RemoveEntity(prepared);
    else
        fQsObjectHelper.RemoveEntity(entity);
}

void TOstrand::RemoveEntity(TPreparedNewQsObject* entity) {
    TOstrandGuard g;
    fPreparedNewQsObjectHelper.RemoveEntity(entity);
}

// ---- requests -----------------------------------------------------------------------------------

namespace {
// Only a boolean true counts as connected. An empty value, or any other kind such as the number 1,
// is treated as a lost connection.
void CheckConnected() {
    TQsVariant connected = RequestHostValue(QsHostValue::Connected);
    const bool* flag = std::get_if<bool>(&connected);
    if (!flag || !*flag) throw EForceDisconnect(kForceDisconnect);
}
}  // namespace

// Turns a missing answer into EForceDisconnect, so callers receive a JSON value without having to
// test for absence. They still have to check its shape. The guard is held through the whole
// exchange.
TQsJson TOstrand::RunRequest(TQsEndpoint operation, const std::string& tail, TBody body, TOptHeaders headers) {
    TOstrandGuard g;
    CheckConnected();
    std::optional<TQsJson> answer = operation(tail, std::move(body), std::move(headers));
    if (!answer) throw EForceDisconnect(kForceDisconnect);
    return std::move(*answer);
}

// Unlike RunRequest, this hands an absent result back to the caller; LoadFileContent turns it into
// a null pointer.
std::optional<std::string> TOstrand::RunStreamRequest(TQsStreamEndpoint operation, const std::string& tail) {
    TOstrandGuard g;
    CheckConnected();
    return operation(tail, std::nullopt, std::nullopt);
}

// The answers stand in the order of the calls, whichever finishes first, and a failed call leaves
// an empty optional in its place. Leaving the function joins the workers.
std::vector<std::optional<TQsJson>> TOstrand::RunRequestsConcurrently(const std::vector<TCall>& calls) {
    TConcurrentRequests run;
    for (const TCall& call : calls) run.Add(call);
    return run.Wait();
}

// The connection is tested once, before a worker exists; the workers do not test it again.
TOstrand::TConcurrentRequests::TConcurrentRequests() { CheckConnected(); }

// The flag is set under the lock so that a worker about to sleep cannot miss it. Workers leave
// only when the queue is empty, so calls still queued are carried out before destruction ends.
TOstrand::TConcurrentRequests::~TConcurrentRequests() {
    {
        std::lock_guard lock(FLock);
        FClosing = true;
    }
    FAdded.notify_all();
    // Joined without holding FLock, which the workers need in order to store their answers and
    // finish.
    for (std::thread& worker : FWorkers) worker.join();
}

// The returned index is the position of this call's answer in the result of Wait. FCalls and
// FAnswers grow together under the lock, so one index serves both.
std::size_t TOstrand::TConcurrentRequests::Add(TCall call) {
    std::lock_guard lock(FLock);
    const std::size_t index = FCalls.size();
    FCalls.push_back(std::move(call));
    FAnswers.emplace_back();
    // Queued before the test below, so that the sum includes this call. With one busy worker it is
    // 1 + 1 > 1 and a second is started; with one idle worker it is 0 + 1 > 1, which fails, and
    // the idle one takes the call. The very first call gives 0 + 1 > 0.
    FQueued.push_back(index);
    // a new worker only when every one is busy
    if (FWorkers.size() < kConcurrentRequests && FRunning + FQueued.size() > FWorkers.size())
        FWorkers.emplace_back([this] { Work(); });
    // One call needs one worker. A thread just started does not depend on this signal, as it tests
    // the queue before it sleeps.
    FAdded.notify_one();
    return index;
}

// Body of a worker thread. FLock is held except while the request itself runs, so the calls
// overlap while the queue, counters and answers stay consistent.
void TOstrand::TConcurrentRequests::Work() {
    std::unique_lock lock(FLock);
    for (;;) {
        FAdded.wait(lock, [&] { return FClosing || !FQueued.empty(); });
        // An empty queue after the wait means that the pool is closing. While calls remain the
        // worker goes on even when FClosing is set.
        if (FQueued.empty()) return;
        const std::size_t index = FQueued.front();
        FQueued.pop_front();
        // Raised under the same lock that took the call off the queue; otherwise Wait could see an
        // empty queue and nobody running while this call has yet to start.
        ++FRunning;
        // The reference is used after the lock is released, while Add may append more calls.
        // FCalls therefore has to be a container whose elements stay in place on push_back, which
        // a vector does not guarantee.
        const TCall& call = FCalls[index];
        lock.unlock();
        std::optional<TQsJson> answer;
        // An exception that left the thread function would terminate the process, so a failure of
        // any kind becomes an empty answer.
        try {
            answer = call.Operation(call.Tail, call.Body, call.Headers);
        } catch (...) {
            answer.reset();  // the transport logged and notified the cause
        }
        lock.lock();
        FAnswers[index] = std::move(answer);
        --FRunning;
        // Signals only when the last work is done, the same condition that Wait tests. It may
        // occur several times if calls are added later.
        if (FQueued.empty() && FRunning == 0) FDone.notify_all();
    }
}

// Returns when the queue is empty and no worker is running. The answers are moved out of FAnswers,
// so they can be collected once.
std::vector<std::optional<TQsJson>> TOstrand::TConcurrentRequests::Wait() {
    // On the main thread the wait runs what the workers ask of the main thread (the retry question
    // of a failed request), which would otherwise wait for this wait.
    const bool mainThread = Dispatcher().IsMainThread();
    std::unique_lock lock(FLock);
    const auto done = [&] { return FQueued.empty() && FRunning == 0; };
    while (!done()) {
        if (!mainThread) {
            FDone.wait(lock, done);
            break;
        }
        // Released while posted work runs, so that workers can store their answers meanwhile. The
        // state may have changed by the time the lock is taken again, hence the fresh test in the
        // loop.
        lock.unlock();
        Dispatcher().ProcessPosted();
        lock.lock();
        // Posted work does not signal FDone, so a wait without a limit could sleep past a worker's
        // question. The 2 ms limit brings the loop back to ProcessPosted, and done still ends the
        // wait early.
        FDone.wait_for(lock, std::chrono::milliseconds(2), done);
    }
    return std::vector<std::optional<TQsJson>>(std::make_move_iterator(FAnswers.begin()),
                                               std::make_move_iterator(FAnswers.end()));
}

// All or nothing: if the second of three answers is missing, the other two are dropped and
// EForceDisconnect is thrown. That happens only after the whole group has finished.
std::vector<TQsJson> TOstrand::RunReadsConcurrently(const std::vector<TCall>& calls) {
    std::vector<std::optional<TQsJson>> answers = RunRequestsConcurrently(calls);
    std::vector<TQsJson> read;
    read.reserve(answers.size());
    for (std::optional<TQsJson>& answer : answers) {
        if (!answer) throw EForceDisconnect(kForceDisconnect);
        read.push_back(std::move(*answer));
    }
    return read;
}

// Collects the pages into one object with Result, Ids and Total. With pages of 100 and a total of
// 250, skip runs 0, 100, 200, 250, which makes three requests. With totalOnly a single request of
// size 0 brings just the total.
TQsJson TOstrand::RunPagedRequest(TQsEndpoint operation, const TQsPageTail& pageTail, bool totalOnly, TBody body,
                                  TOptHeaders headers) {
    TOstrandGuard g;
    TQsJson merged = TQsJson::object();
    merged["Result"] = TQsJson::array();
    merged["Ids"] = TQsJson::array();
    merged["Total"] = 0;
    const int32_t take = totalOnly ? 0 : kPageSize;
    // The total starts at 1 only to let the first request through; MergePage replaces it with the
    // server's figure from every page.
    int64_t skip = 0, total = 1;
    while (skip < total) {
        // Body and headers are copied for each page, because RunRequest takes them by value and
        // moves them on.
        TQsJson answer = RunRequest(operation, pageTail(static_cast<int32_t>(skip), take), body, headers);
        std::size_t taken = MergePage(merged, answer, totalOnly, total);
        if (taken == 0) break;  // nothing more came: stop rather than ask again
        // Advances by the number received, not by the number asked for, so a server that sends
        // shorter pages causes no gaps.
        skip += static_cast<int64_t>(taken);
    }
    return merged;
}

// Appends one page to merged and returns how many elements it had. Result and Ids stay equally
// long: a page of three whose second element has no Object adds three ids and the values object,
// null, object, and returns 3. The objects are moved out, so answer is no longer usable
// afterwards.
std::size_t TOstrand::MergePage(TQsJson& merged, TQsJson& answer, bool totalOnly, int64_t& total) {
    total = JsonInt(answer, "Total", 0);
    merged["Total"] = total;
    // The total is already stored at this point. Returning 0 makes the loop in RunPagedRequest
    // stop after this request.
    if (totalOnly || !answer.is_object()) return 0;
    auto found = answer.find("Result");
    if (found == answer.end() || !found->is_array() || found->empty()) return 0;
    // Both members must exist in merged before this point. This JSON type keeps object members in
    // a sequence, so creating Ids here could move the members and leave the reference to Result
    // dangling.
    TQsJson& results = merged["Result"];
    TQsJson& ids = merged["Ids"];
    auto& elements = *found->get_ptr<TQsJson::array_t*>();
    for (TQsJson& element : elements) {
        TQsJson id(TQsJson::value_t::object);
        // Appended straight to the object's storage, which saves the search for an existing key.
        // The object is new, so the key cannot occur twice.
        id.get_ptr<TQsJson::object_t*>()->emplace_back("Id", QsJsonText(element, "Id"));
        ids.push_back(std::move(id));
        TQsJson* object = nullptr;
        if (element.is_object())
            if (auto it = element.find("Object"); it != element.end() && !it->is_null()) object = &*it;
        results.push_back(object ? std::move(*object) : TQsJson(nullptr));
    }
    return elements.size();
}

// ---- data scheme --------------------------------------------------------------------------------

void TOstrand::AddRequiredConsts(const std::vector<std::string>& clsArray, const std::vector<std::string>& attArray,
                                 const std::vector<std::string>& objArray) {
    // Only collects the names; LoadDataScheme later gives them values and checks that they
    // resolve.
    TOstrandGuard g;
    for (const auto& name : clsArray) fClsHelper.AddRequiredConstName(name);
    for (const auto& name : attArray) fAttHelper.AddRequiredConstName(name);
    for (const auto& name : objArray) fQsObjectHelper.AddRequiredConstName(name);
}

// Tries the object's GUID, then its class, then its name, and takes the first search that finds
// anything. More than one hit is an error, since the settings must come from a single object. The
// list is gone on return, so the result relies on the facade's store owning the object.
TQsObject* TOstrand::FindDataSchemeObject(TQsCls* dataSchemeClass) {
    std::vector<std::optional<TQsJson>> searches = {TSearchDef::ByObjectGuid(QsDataScheme::kObjectGuid),
                                                    TSearchDef::ByClassGuid(dataSchemeClass->guidText()),
                                                    TSearchDef::ByObjectName(QsDataScheme::kObjectName)};
    for (const auto& definition : searches) {
        if (!definition) continue;
        auto list = QsGetQsObjectListBySearch(*definition, false);
        if (list->count() > 1)
            TQsExceptionManager::GetInstance().RaiseException(QsErrorCode::DataSchemeObjectNotUnique);
        if (TQsObject* object = list->first()) return object;
    }
    return nullptr;
}

// Finds the scheme's class, its file attribute and its object, downloads the settings file, reads
// the constants from it and checks that the required ones resolve. Runs after LoadStructure
// because the class and the attribute are looked up in the stores it fills.
void TOstrand::LoadDataScheme() {
    auto& errors = TQsExceptionManager::GetInstance();
    CreateDataSchemeTables();
    TQsCls* cls = GetCls(QsDataScheme::kClassGuid);
    if (!cls) cls = GetCls(QsDataScheme::kClassName);
    // This and the checks below rely on RaiseException not returning: cls, and later fileAtt and
    // schemeObject, are dereferenced right after their tests.
    if (!cls) errors.RaiseException(QsErrorCode::DataSchemeClassMissing);
    // Remembers which alias matched, GUID or name, because GetFileContent is asked with the same
    // one further down.
    std::string fileAlias = QsDataScheme::kFileAttributeGuid;
    TQsAtt* fileAtt = cls->GetAtt(fileAlias);
    if (!fileAtt) {
        fileAlias = QsDataScheme::kFileAttributeName;
        fileAtt = cls->GetAtt(fileAlias);
    }
    if (!fileAtt) errors.RaiseException(QsErrorCode::IniFileAttMissing);
    if (fileAtt->attType() != QsAttType::File) errors.RaiseException(QsErrorCode::IniFileAttNotFile);
    TQsObject* schemeObject = FindDataSchemeObject(cls);
    // The searches by object GUID and by name do not depend on the class, so an object of another
    // class is turned away here and counts as missing.
    if (!schemeObject || schemeObject->cls() != cls) errors.RaiseException(QsErrorCode::DataSchemeObjectMissing);
    TFileContent* file = schemeObject->GetFileContent(fileAlias);
    if (!file || !file->hasData()) errors.RaiseException(QsErrorCode::IniFileEmpty);
    // The download replaces whatever an earlier connection left, so the constants read
    // below are this server's.
    file->SaveAs(QsCommonFolder(afSettings) / QsDataScheme::kFileName);
    // Entered before the check at the end, because CheckForWrongConsts reads this entry to leave
    // the scheme object out of its search.
    DataSchemeObjects().Table()->AddConstDef("_dataScheme", schemeObject->guidText());
    LoadDataSchemeConsts();

    // Yields one value per name in the same order, also for a name the table does not have, so
    // that the values stay aligned with the list of keys.
    auto fill = [](const std::vector<std::string>& names, const TDataSchemeConsts& table) {
        std::vector<std::string> result;
        for (const auto& name : names) {
            std::string value;
            table.Table()->TryGetProperty(name, value);
            result.push_back(value);
        }
        return result;
    };
    fClsHelper.SetRequiredConstValues(fill(fClsHelper.RequiredConstsKeysList(), DataSchemeClasses()));
    fAttHelper.SetRequiredConstValues(fill(fAttHelper.RequiredConstsKeysList(), DataSchemeAttributes()));
    fQsObjectHelper.SetRequiredConstValues(fill(fQsObjectHelper.RequiredConstsKeysList(), DataSchemeObjects()));

    // The root exists only locally under the nil GUID. It is created directly because
    // CreateOrUpdateQsObject refuses that GUID, and its constant lets "_Root" be resolved like the
    // others.
    TQsObject::Create(TQsObjectClass(), TQsObjectArgs{std::string(kQsNilGuid), "_Root", std::string(), nullptr, false});
    DataSchemeObjects().Table()->AddConstDef("_Root", kQsNilGuid);

    // Goes through the whole table, not just the required names, and ignores the results; required
    // names are judged below. Object constants are left out here because their objects first have
    // to be fetched from the server.
    for (const auto& name : DataSchemeClasses().Table()->Names())
        fClsHelper.ResolveRequiredConst(name, DataSchemeClasses().Table()->GetProperty(name));
    for (const auto& name : DataSchemeAttributes().Table()->Names())
        fAttHelper.ResolveRequiredConst(name, DataSchemeAttributes().Table()->GetProperty(name));

    auto keys = [](const TRequiredConstsDict& dict) {
        std::vector<std::string> names;
        for (const auto& entry : dict) names.push_back(entry.first);
        return names;
    };
    std::optional<TQsJson> detail =
        CheckForWrongConsts(keys(fClsHelper.RequiredConstsDict()), keys(fAttHelper.RequiredConstsDict()),
                            keys(fQsObjectHelper.RequiredConstsDict()));
    if (detail) errors.RaiseException(QsErrorCode::RequiredConstsMissing, detail);
}

std::optional<TQsJson> TOstrand::CheckForWrongConsts(const std::vector<std::string>& clsConstArray,
                                                     const std::vector<std::string>& attConstArray,
                                                     const std::vector<std::string>& objConstArray) {
    // Returns nothing when the names resolve. Otherwise the result has a member for each section
    // with failures: if only the class constant A fails, it holds just Classes with the list A.
    TOstrandGuard g;
    TInvokeableConsts* objects = DataSchemeObjects().Table();
    TInvokeableConsts* classes = DataSchemeClasses().Table();
    TInvokeableConsts* attributes = DataSchemeAttributes().Table();
    if (objects && !objConstArray.empty()) {
        std::string schemeGuid;
        objects->TryGetProperty("_dataScheme", schemeGuid);
        std::vector<std::string> guids;
        // Gathers the GUIDs so that one search brings the objects in, instead of one request per
        // constant. The scheme object is already loaded and the nil GUID is the local root, so
        // neither is asked for.
        for (const auto& name : objConstArray) {
            std::string value;
            if (!objects->TryGetProperty(name, value)) continue;
            // Of a value such as "A|B" only A is fetched.
            std::string first = FirstAlternative(value);
            if (!first.empty() && first != schemeGuid && first != kQsNilGuid) guids.push_back(first);
        }
        std::optional<TQsJson> definition;
        if (guids.size() == 1)
            definition = TSearchDef::ByObjectGuid(guids.front());
        else if (guids.size() > 1)
            definition = TSearchDef::ByObjectGuids(guids);
        // The returned list is dropped on purpose: the search is run to bring the objects into the
        // store, where ResolveRequiredConst looks for them in the last check below.
        if (definition) QsGetQsObjectListBySearch(*definition, false);
    }
    std::optional<TQsJson> detail;
    // The helper is a generic parameter because the three stores have different types. Without a
    // table the names all count as wrong, and the null test has to stand first in the condition
    // for that.
    auto check = [&](const char* section, const std::vector<std::string>& names, TInvokeableConsts* table,
                     auto& helper) {
        TQsJson wrong = TQsJson::array();
        for (const auto& name : names) {
            std::string value;
            if (!table || !table->TryGetProperty(name, value) || !helper.ResolveRequiredConst(name, value))
                wrong.push_back(name);
        }
        if (wrong.empty()) return;
        // Created only at the first failing section, because the caller takes the mere presence of
        // a detail as failure.
        if (!detail) detail = TQsJson::object();
        (*detail)[section] = wrong;
    };
    check("Classes", clsConstArray, classes, fClsHelper);
    check("Attributes", attConstArray, attributes, fAttHelper);
    check("Objects", objConstArray, objects, fQsObjectHelper);
    return detail;
}

// ---- class registry -------------------------------------------------------------------------------

TRegisterdQsObjectItem::TRegisterdQsObjectItem(TQsObjectClass aObjectClass, TSearchLogicOperator aListType,
                                               const TArrayOfConditionFullInfo& aConditions)
    : objectClass(aObjectClass), listType(aListType) {
    // Without conditions the list stays empty and TryGetObjectClass accepts any object.
    if (listType == lNone) return;
    for (const auto& condition : aConditions) {
        std::string key;
        // The keys have to be the ones BuildObjectInfo writes. Attributes are filed there by GUID,
        // and RegisterCustomQsObjectClass has already replaced the alias in param4 by that GUID.
        switch (condition.param1) {
            case QsConditionType::Attribute: key = condition.param4; break;
            case QsConditionType::Name: key = "Name"; break;
            case QsConditionType::ModelLinks: key = "ModelLinks"; break;
            case QsConditionType::Guid: key = "Id"; break;
            // Here continue belongs to the loop, not to the switch, so a condition of another kind
            // is left out altogether.
            default: continue;
        }
        conditions.push_back(TQsClassCondition::Create(key, condition.param2, condition.param3));
    }
}

// Tests one condition against the values of one object. The test for an absent value comes first,
// so an object without the attribute also fails NotEqual and NotContains; Null is the only
// operator it meets.
bool TRegisterdQsObjectItem::Evaluate(const TQsClassCondition& condition, const TQsObjectInfo& info) {
    auto it = info.find(condition.param1);
    // An attribute without a value counts as absent: NotNull fails, Null holds.
    if (it == info.end() || QsIsNull(it->second.first)) return condition.param2 == QsOperator::Null;
    const TQsVariant& v = it->second.first;
    const TQsVariant& c = condition.param3;
    // Stays false when the two values cannot be ordered, and then all four order operators fail,
    // so "not greater" does not imply "less or equal" here.
    bool comparable = false;
    int order = 0;
    switch (condition.param2) {
        case QsOperator::Equal: return QsVariantEquals(v, c);
        case QsOperator::NotEqual: return !QsVariantEquals(v, c);
        case QsOperator::Greater: order = QsVariantCompare(v, c, comparable); return comparable && order > 0;
        case QsOperator::Less: order = QsVariantCompare(v, c, comparable); return comparable && order < 0;
        case QsOperator::GreaterOrEqual: order = QsVariantCompare(v, c, comparable); return comparable && order >= 0;
        case QsOperator::LessOrEqual: order = QsVariantCompare(v, c, comparable); return comparable && order <= 0;
        case QsOperator::NotNull: return true;
        case QsOperator::Null: return false;
        // Searching backwards from position 0 can match only at the very beginning, which makes
        // this a prefix test without scanning the text. An empty condition text matches any value.
        case QsOperator::StartsWith: return QsVariantToText(v).rfind(QsVariantToText(c), 0) == 0;
        case QsOperator::Contains: return QsVariantToText(v).find(QsVariantToText(c)) != std::string::npos;
        case QsOperator::NotContains: return QsVariantToText(v).find(QsVariantToText(c)) == std::string::npos;
        default: return false;
    }
}

// With lAnd the first failing condition decides, with lOr the first one that holds, and with lNone
// the answer is yes. objCls is written in either case: on failure it becomes plain TQsObject,
// which SelectObjectClass relies on.
bool TRegisterdQsObjectItem::TryGetObjectClass(const TQsObjectInfo& info, TQsObjectClass& objCls) const {
    bool result = true;
    if (listType == lAnd) {
        for (const auto& condition : conditions)
            if (!Evaluate(condition, info)) {
                result = false;
                break;
            }
    } else if (listType == lOr) {
        result = false;
        for (const auto& condition : conditions)
            if (Evaluate(condition, info)) {
                result = true;
                break;
            }
    }
    objCls = result ? objectClass : TQsObjectClass::Of<TQsObject>();
    return result;
}

// orConditions are used only when andConditions is empty; the two are not combined. With both
// empty the registration applies to any object of the class. The conditions are checked and
// converted first, so a failing one leaves nothing registered.
void TOstrand::RegisterCustomQsObjectClass(const TQsObjectClass& customClass, const std::string& clsAlias,
                                           const TArrayOfConditionFullInfo& andConditions,
                                           const TArrayOfConditionFullInfo& orConditions) {
    TOstrandGuard g;
    auto& errors = TQsExceptionManager::GetInstance();
    // Needs the constants of the current connection. qsConnect sends TOstrandConstInitNotify once
    // they are loaded, and emptying the stores drops earlier registrations.
    if (!DataSchemeClasses().IsAssigned()) errors.RaiseException(QsErrorCode::RegisterNotInitialised);
    TQsCls* cls = GetCls(clsAlias);
    if (!cls) errors.RaiseException(QsErrorCode::RegisterClassNotFound);
    TSearchLogicOperator listType = lAnd;
    // A copy, because the loop rewrites operators, values and aliases in place; op and value below
    // refer into it.
    TArrayOfConditionFullInfo conditions = andConditions;
    if (conditions.empty()) {
        conditions = orConditions;
        listType = lOr;
    }
    if (conditions.empty()) listType = lNone;
    for (auto& condition : conditions) {
        TSearchConditionOperator& op = condition.param2;
        TQsVariant& value = condition.param3;
        if (condition.param1 == QsConditionType::Attribute) {
            TQsAtt* att = cls->GetAtt(condition.param4);
            if (!att) errors.RaiseException(QsErrorCode::RegisterAttNotFound);
            // The alias gives way to the GUID, the key under which BuildObjectInfo files the
            // attribute's value.
            condition.param4 = att->guidText();
            int32_t type = att->attType();
            const auto& table = TSearchDef::OperatorsByAttributeType();
            auto allowed = table.find(type);
            if (allowed == table.end()) errors.RaiseException(QsErrorCode::RegisterAttTypeUnsupported);
            if (op > QsOperator::Last || !allowed->second.count(op))
                errors.RaiseException(QsErrorCode::RegisterAttOperatorUnsupported);
            if (!QsIsNull(value)) {
                std::string text = QsVariantToText(value);
                double number = 0;
                switch (type) {
                    case QsAttType::Number:
                        // Integers and doubles stay as they are. Text has to parse completely, so
                        // "3,5" becomes 3.5 and "3 m" is an error, as is a value of any other
                        // kind.
                        if (!std::holds_alternative<int64_t>(value) && !std::holds_alternative<double>(value)) {
                            TQsVariant parsed;
                            if (!std::holds_alternative<std::string>(value) || !ParseNumberText(text, parsed))
                                errors.RaiseException(QsErrorCode::RegisterValueNotNumber);
                            value = parsed;
                        }
                        break;
                    case QsAttType::String:
                    case QsAttType::Text: value = text; break;
                    case QsAttType::Date:
                    case QsAttType::Time:
                    case QsAttType::DateTime: {
                        TQsVariant parsed;
                        // Text goes through the date parser, and a number is taken as the date
                        // value itself. Anything else leaves parsed empty and ends in the error
                        // for the attribute's type.
                        if (std::holds_alternative<std::string>(value))
                            parsed = TAttValue::SoDateTimeToDateTime(text);
                        else if (QsVariantNumber(value, number))
                            parsed = TQsDateTime{number};
                        if (QsIsNull(parsed))
                            errors.RaiseException(type == QsAttType::Date   ? QsErrorCode::RegisterValueNotDate
                                                  : type == QsAttType::Time ? QsErrorCode::RegisterValueNotTime
                                                                            : QsErrorCode::RegisterValueNotDateTime);
                        double v = std::get<TQsDateTime>(parsed).Value;
                        // Only DateTime keeps the date wrapper; Date and Time are stored as the
                        // bare number.
                        value = type == QsAttType::DateTime ? TQsVariant(TQsDateTime{v}) : TQsVariant(v);
                        break;
                    }
                    case QsAttType::ObjectLink:
                        // The alias is resolved among the objects already loaded; nothing is
                        // requested from the server. With other operators the value stays as
                        // given.
                        if (op == QsOperator::Equal || op == QsOperator::NotEqual) {
                            TQsObject* object = GetQsObject(text);
                            if (!object) errors.RaiseException(QsErrorCode::RegisterLinkedObjectNotFound);
                            value = object->guidText();
                        }
                        break;
                    default: break;
                }
            } else {
                // "= Null" asks for objects without a value, "<> Null" for those with one, as the
                // searches read these operators.
                if (op == QsOperator::Equal)
                    op = QsOperator::Null;
                else if (op == QsOperator::NotEqual)
                    op = QsOperator::NotNull;
                else if (op != QsOperator::NotNull && op != QsOperator::Null)
                    errors.RaiseException(QsErrorCode::RegisterNullNotAllowed);
            }
        } else if (condition.param1 == QsConditionType::Name || condition.param1 == QsConditionType::ModelLinks ||
                   condition.param1 == QsConditionType::Guid) {
            // These kinds get their key from param1 alone, so an alias left in param4 has no
            // meaning.
            condition.param4.clear();
            const auto& table = TSearchDef::OperatorsByConditionType();
            auto allowed = table.find(condition.param1);
            if (allowed == table.end() || !allowed->second.count(op))
                errors.RaiseException(QsErrorCode::RegisterConditionOperatorUnsupported);
            if (!QsIsNull(value)) {
                if (condition.param1 == QsConditionType::Name) {
                    value = QsVariantToText(value);
                } else if (condition.param1 == QsConditionType::ModelLinks) {
                    // Links are tested for presence only, so the value is dropped. For the same
                    // reason a null value is allowed for this kind and refused for the name and
                    // the GUID below.
                    value = TQsVariant();
                } else {
                    TQsObject* object = GetQsObject(QsVariantToText(value));
                    if (!object) errors.RaiseException(QsErrorCode::RegisterLinkedObjectNotFound);
                    value = object->guidText();
                }
            } else if (condition.param1 != QsConditionType::ModelLinks) {
                errors.RaiseException(QsErrorCode::RegisterNullNotAllowed);
            }
        } else {
            errors.RaiseException(QsErrorCode::RegisterConditionUnsupported);
        }
    }
    // Keyed by the class pointer and owned by the registry, which is why ClearStores has to empty
    // it along with the classes.
    fRegisteredCustomClasses.AddValue(cls, std::make_unique<TRegisterdQsObjectItem>(customClass, listType, conditions));
}

// Flattens an object's JSON into the dictionary that Evaluate reads. ModelLinks and Attributes are
// presence marks: the key exists with true when there is content and is absent otherwise, which a
// condition sees as no value.
TQsObjectInfo TOstrand::BuildObjectInfo(const TQsJson& objectSO, bool withAttributes) {
    TQsObjectInfo info;
    auto put = [&info](const std::string& key, const TQsVariant& value) {
        info[key] = {value, QsVariantToText(value)};
    };
    put("Id", QsJsonText(objectSO, "Id"));
    put("Name", QsJsonText(objectSO, "Name"));
    if (const TQsJson* entity = Member(objectSO, "Entity")) put("Entity", QsJsonText(*entity, "Id"));
    if (NonEmpty(Member(objectSO, "ModelLinks"))) put("ModelLinks", true);
    const TQsJson* attributes = Member(objectSO, "Attributes");
    if (!withAttributes || !NonEmpty(attributes)) return info;
    put("Attributes", true);
    // The element's own Id is preferred over its key in the JSON. Array elements have no key, so
    // one without an Id is filed under the empty text.
    auto add = [&info](const std::string& key, const TQsJson& element) {
        if (!element.is_object()) return;
        std::string id = QsJsonText(element, "Id");
        if (id.empty()) id = key;
        const TQsJson* value = Member(element, "Value");
        TQsVariant converted = TAttValue::ConvertToVariant(static_cast<int32_t>(JsonInt(element, "Type", 0)), value);
        // The text half keeps what the server sent: a string as it is, other values as JSON, for
        // example 5 as "5", and an absent value as empty text. It can therefore differ from the
        // text form of the converted value.
        info[id] = {converted,
                    value ? (value->is_string() ? value->get<std::string>() : value->dump()) : std::string()};
    };
    if (attributes->is_object())
        for (const auto& [key, element] : attributes->items()) add(key, element);
    else if (attributes->is_array())
        for (const auto& element : *attributes) add(std::string(), element);
    return info;
}

// Without a class, a registration or a matching condition the result is plain TQsObject.
TQsObjectClass TOstrand::SelectObjectClass(const TQsObjectInfo& info) {
    TOstrandGuard g;
    TQsObjectClass result = TQsObjectClass::Of<TQsObject>();
    auto entity = info.find("Entity");
    if (entity == info.end()) return result;
    TQsCls* cls = GetCls(entity->second.second);
    if (!cls) return result;
    const auto* registrations = fRegisteredCustomClasses.TryGetValue(cls);
    if (!registrations) return result;
    // The first registration that matches wins, so their order matters. A failing one resets
    // result to TQsObject, which leaves the right fallback when the loop runs out.
    for (const auto& registration : *registrations)
        if (registration->TryGetObjectClass(info, result)) break;
    return result;
}

TQsObjectClass TOstrand::GetObjectClassFor(const TQsJson& objectSO) {
    TOstrandGuard g;
    // Without a class registered for the object's class the choice is plain `TQsObject`:
    // the object information is built only when conditions need it.
    const TQsJson* entity = Member(objectSO, "Entity");
    TQsCls* cls = entity ? GetCls(QsJsonText(*entity, "Id")) : nullptr;
    if (!cls || !fRegisteredCustomClasses.TryGetValue(cls)) return TQsObjectClass::Of<TQsObject>();
    return SelectObjectClass(BuildObjectInfo(objectSO));
}

// Keeps one object per GUID. A known object is updated in place, so pointers held elsewhere stay
// valid; objectClass, the name and the owner are used only at creation, so an object keeps its
// class even if the conditions would now choose another.
TQsObject* TOstrand::CreateOrUpdateQsObject(const TQsJson& objectSO, const TQsObjectClass& objectClass) {
    TOstrandGuard g;
    std::string id = QsJsonText(objectSO, "Id");
    // Callers have to expect null: for an empty or malformed id, and for the nil GUID, which
    // belongs to the local root.
    if (id.empty() || id == kQsNilGuid || !TSearchDef::IsStrGuid(id)) return nullptr;
    const TQsJson* attributes = Member(objectSO, "Attributes");
    TQsObject* object = GetQsObject(id);
    if (object) {
        object->LoadAttributesFromSO(attributes);
        object->LoadDatesFromSO(objectSO);
    } else {
        std::string classGuid;
        if (const TQsJson* entity = Member(objectSO, "Entity")) classGuid = QsJsonText(*entity, "Id");
        object = TQsObject::Create(objectClass,
                                   TQsObjectArgs{id, QsJsonText(objectSO, "Name"), classGuid, attributes, false});
        object->LoadOwnerFromSO(Member(objectSO, "Owner"));
        object->LoadDatesFromSO(objectSO);
    }
    // The object shows the models the server sent this time: none when "ModelLinks" is absent.
    object->LoadModelLinks(Member(objectSO, "ModelLinks"));
    return object;
}

// Asks the server even when the object is already known and thereby refreshes it, whereas
// GetQsObject looks only in the store. Text that is not a GUID gives null without a request.
TQsObject* TOstrand::QsGetQsObject(const std::string& aGuid) {
    TOstrandGuard g;
    if (!TSearchDef::IsStrGuid(aGuid)) return nullptr;
    TQsJson answer = RunRequest(ApiGetObject, QsApiTail::Id(aGuid));
    return CreateOrUpdateQsObject(answer, GetObjectClassFor(answer));
}

// The facade owns the prepared object until RemoveEntity or until the stores are emptied.
TPreparedNewQsObject* TOstrand::PrepareNewQsObject(const std::string& aName, TQsCls* aCls, TQsObject* parentObject) {
    TOstrandGuard g;
    return AddEntity(std::make_unique<TPreparedNewQsObject>(aName, aCls, parentObject));
}

// ---- searches and relations -------------------------------------------------------------------

std::unique_ptr<TQsObjSearchList> TOstrand::QsGetQsObjectListBySearch(const TQsJson& searchDefinition, bool totalOnly) {
    // The null argument means no tree parent, unlike the registered searches in GetQsObjectList.
    // The list belongs to the caller.
    TOstrandGuard g;
    return TQsObjSearchList::Create(TQsObjSearchClass::Of<TLocalQsObjectListSearch>(), &searchDefinition, totalOnly,
                                    nullptr, false);
}

// Splits the GUIDs into chunks of one page each and fetches the chunks at the same time: 250 GUIDs
// with pages of 100 give chunks of 100, 100 and 50. Objects are then created one after another on
// the calling thread. A GUID without an object is absent from the map, and repeated ones share an
// entry. An empty list sends nothing but still tests the connection.
std::map<std::string, TQsObject*, TQsCaseInsensitiveLess> TOstrand::QsGetQsObjectsByGuids(
    const std::vector<std::string>& guids) {
    TOstrandGuard g;
    std::vector<TQsJson> definitions;
    std::vector<TCall> calls;
    for (std::size_t from = 0; from < guids.size(); from += kPageSize) {
        const auto first = guids.begin() + static_cast<std::ptrdiff_t>(from);
        const auto last = guids.begin() + static_cast<std::ptrdiff_t>(std::min(guids.size(), from + kPageSize));
        std::optional<TQsJson> definition = TSearchDef::ByObjectGuids(std::vector<std::string>(first, last));
        if (!definition) continue;
        // The search carries a body, and the override header asks the server to treat the request
        // as a GET.
        calls.push_back({ApiSearchObjects, QsApiTail::Search(0, kPageSize), definition->dump(),
                         MakeRequestHeaders({"X-HTTP-Method-Override: GET"}, true)});
        // Grows in step with calls, so definitions[i] is the search behind pages[i]. The
        // definition may be moved only now, after dump has used it.
        definitions.push_back(std::move(*definition));
    }
    std::vector<TQsJson> pages = RunReadsConcurrently(calls);
    std::map<std::string, TQsObject*, TQsCaseInsensitiveLess> found;
    auto take = [&](const TQsJson& so) {
        if (TQsObject* object = CreateOrUpdateQsObject(so, GetObjectClassFor(so))) found[object->guidText()] = object;
    };
    for (std::size_t i = 0; i < pages.size(); ++i) {
        TQsJson merged = {{"Result", TQsJson::array()}, {"Ids", TQsJson::array()}, {"Total", 0}};
        int64_t total = 0;
        const std::size_t taken = MergePage(merged, pages[i], false, total);
        // If 40 of 100 matches came, the whole chunk is searched again page by page and what was
        // merged is ignored, so the result does not depend on the server's page limit.
        if (static_cast<int64_t>(taken) < total) {
            // a shorter page than asked for: the rest in pages, one after the other
            auto list = QsGetQsObjectListBySearch(definitions[i], false);
            for (TQsObject* object : list->list()) found[object->guidText()] = object;
            continue;
        }
        // MergePage puts null in place of an element without an object; those are passed over.
        for (const TQsJson& so : merged["Result"])
            if (so.is_object()) take(so);
    }
    return found;
}

// Gives the merged form of RunPagedRequest with Result, Ids and Total. The page function builds
// each request's tail from the position reached so far.
TQsJson TOstrand::ParseQsAttObjectList(const std::string& objectGuid, const std::string& attributeGuid) {
    return RunPagedRequest(
        ApiGetCollection,
        [objectGuid, attributeGuid](int32_t skip, int32_t take) {
            return QsApiTail::CollectionPage(objectGuid, attributeGuid, skip, take);
        },
        false);
}

// Appends to the caller's list without clearing it. A null list means that no request is made, and
// an answer that is not an array adds nothing.
void TOstrand::GetObjectChildrenInfo(const std::string& objectGuid, std::vector<TQsRelationInfo>* childrenInfo) {
    if (!childrenInfo) return;
    TQsJson answer = RunRequest(ApiGetChildren, QsApiTail::Children(objectGuid));
    if (answer.is_array())
        for (const auto& element : answer)
            childrenInfo->push_back(TQsRelationInfo::Create(QsJsonText(element, "Id"), QsJsonText(element, "Name"),
                                                            QsHasChildren(element)));
}

// Makes the same request as GetObjectChildrenInfo but also keeps the GUID of each child's class,
// empty when the server names none.
void TOstrand::GetObjectChildrenInfoExtended(const std::string& objectGuid,
                                             std::vector<TRelationshipInfo>* childrenInfo) {
    if (!childrenInfo) return;
    TQsJson answer = RunRequest(ApiGetChildren, QsApiTail::Children(objectGuid));
    if (answer.is_array())
        for (const auto& element : answer) {
            const TQsJson* entity = Member(element, "Entity");
            childrenInfo->push_back(TRelationshipInfo{QsJsonText(element, "Id"), QsJsonText(element, "Name"),
                                                      entity ? QsJsonText(*entity, "Id") : std::string(),
                                                      QsHasChildren(element)});
        }
}

// Takes the entries of AncestorsOrSelf in the server's order and filters nothing. The flag for
// children is fixed to false here, not read from the answer.
void TOstrand::GetObjectParentsInfo(const std::string& objectGuid, std::vector<TQsRelationInfo>* parentInfo) {
    if (!parentInfo) return;
    TQsJson answer = RunRequest(ApiGetParents, QsApiTail::Path(objectGuid));
    if (const TQsJson* path = Member(answer, "AncestorsOrSelf"); path && path->is_array())
        for (const auto& element : *path)
            parentInfo->push_back(
                TQsRelationInfo::Create(QsJsonText(element, "Id"), QsJsonText(element, "Name"), false));
}

// Without a parent object there is no root and no search. The objects are placed while the list is
// still alive, and the caller owns the resulting tree.
std::unique_ptr<TQsTreeNode> TOstrand::GetTreeOfObjects(TQsObject* parentObject, const TQsJson& searchDef) {
    TOstrandGuard g;
    if (!parentObject) return nullptr;
    auto root = std::make_unique<TQsTreeNode>(parentObject->name(), parentObject->guidText());
    auto list = QsGetQsObjectListBySearch(searchDef, false);
    TQsTreePlacement how;
    how.RootTakesOwnObject = true;
    how.ReuseNeighbourNodes = true;
    PlaceObjectsInTree(*root, parentObject, list->list(), how);
    return root;
}

// Records the search without running it; GetQsObjectList does that on request. An alias can be
// registered once until the stores are emptied, and a tree parent has to be loaded already.
void TOstrand::RegisterCustomQsObjectSearchClass(const TQsObjSearchClass& customClass, const std::string& searchAlias,
                                                 const std::string& searchDefStr,
                                                 const std::string& treeNodeParentAlias) {
    TOstrandGuard g;
    auto& errors = TQsExceptionManager::GetInstance();
    if (fRegisteredSearchClasses.count(searchAlias)) errors.RaiseException(QsErrorCode::SearchAliasExists);
    // Parsed without exceptions, so bad text yields a discarded value that is tested next. The
    // check is done here because GetQsObjectList parses the stored text again without testing it.
    TQsJson definition = TQsJson::parse(searchDefStr, nullptr, false);
    if (definition.is_discarded() || definition.is_null()) errors.RaiseException(QsErrorCode::SearchDefinitionInvalid);
    TQsObject* treeParent = nullptr;
    if (!treeNodeParentAlias.empty()) {
        treeParent = GetQsObject(treeNodeParentAlias);
        if (!treeParent) errors.RaiseException(QsErrorCode::SearchTreeParentNotFound);
    }
    fRegisteredSearchClasses[searchAlias] = TQsRegisteredSearch::Create(customClass, searchDefStr, treeParent);
}

// Looks for an existing list of that alias first and creates one from the registration only when
// there is none. An alias that is neither gives null.
TQsObjList* TOstrand::GetQsObjectList(const std::string& alias) {
    TOstrandGuard g;
    if (TQsObjSearchList* list = GetNamedSearchList(alias)) return list;
    auto registered = fRegisteredSearchClasses.find(alias);
    if (registered == fRegisteredSearchClasses.end()) return nullptr;
    TQsJson definition = TQsJson::parse(registered->second.param2, nullptr, false);
    std::unique_ptr<TQsObjSearchList> list =
        TQsObjSearchList::Create(registered->second.param1, &definition, false, registered->second.param3, true);
    return TQsObjSearchList::SetAlias(list, alias);
}

// ---- content cache ------------------------------------------------------------------------------

std::filesystem::path QsCommonFolder(int32_t kind) {
    // The host has the first say; the CV_Common application data folder is used only when it names
    // none.
    std::string folder = HostValueText(QsHostValue::CommonFolder, static_cast<int64_t>(kind));
    if (folder.empty()) folder = GetAppDataFolder("CV_Common", kind);
    return folder;
}

// The file has three sections keyed by content id (FileHashes, FileNames, FileVersions) and
// further sections named by model id that hold the drawing marks.
std::unique_ptr<TCustomIniFile> OpenContentIni() {
    return std::make_unique<TIniFile>(QsCommonFolder(afSettings) / "content.ini");
}

// Kind 1 reads a number, kinds 2 and 6 read text, matching the numbers of the attribute types. Any
// other kind gives an empty value, not one of the defaults.
TQsVariant ReadContentIniValue(int32_t kind, const std::string& section, const std::string& key,
                               const std::string& defText, double defNumber) {
    auto ini = OpenContentIni();
    if (kind == 1) return ini->ReadFloat(section, key, defNumber);
    if (kind == 2 || kind == 6) return ini->ReadString(section, key, defText);
    return {};
}

// Empty for an unknown id and also for an uploaded file, whose entry PostFileContent writes
// without a hash.
std::string GetCachedFileHash(const std::string& id) { return OpenContentIni()->ReadString("FileHashes", id, ""); }
std::string GetCachedFileName(const std::string& id) { return OpenContentIni()->ReadString("FileNames", id, ""); }
int32_t GetCachedFileVersion(const std::string& id) {
    return static_cast<int32_t>(std::llround(OpenContentIni()->ReadFloat("FileVersions", id, 0)));
}

// Without an extension it is taken from the name stored in content.ini. That entry therefore has
// to be written before the path is asked for, and must not be deleted earlier.
std::filesystem::path GetCacheFileName(const std::string& id, const std::string& extension) {
    std::string ext = extension.empty() ? ExtractFileExtNoDot(GetCachedFileName(id)) : extension;
    return QsSafeCachePath(QsCommonFolder(afCashes), id, ext);
}

// Ids come from server answers and serve as ini keys and cache file names, so an unsuitable one is
// refused before anything is written.
void WriteContentIniEntry(const std::string& id, const std::string& hash, const std::string& name, int32_t version) {
    if (!QsIsSafeContentId(id)) throw EQsFileError(Format("Недопустимый идентификатор файла: \"%s\"", id));
    auto ini = OpenContentIni();
    ini->WriteString("FileHashes", id, hash);
    ini->WriteString("FileNames", id, QsSafeFileName(name));
    ini->WriteInteger("FileVersions", id, version);
}

void DeleteContentIniEntry(const std::string& id) {
    auto ini = OpenContentIni();
    for (const char* section : {"FileHashes", "FileNames", "FileVersions"}) ini->DeleteKey(section, id);
}

namespace {
// Only digits and underscores are accepted, such as "12_345". This keeps a model id from naming
// one of the content sections: "FileHashes" does not pass.
bool IsModelSection(const std::string& modelId) {
    if (modelId.empty() || modelId.size() > 200) return false;
    for (char c : modelId)
        if (!((c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}
}  // namespace

// False means either that the mark is not set or that one of the ids is malformed; the caller
// cannot tell these apart.
bool ReadModelDrawingProcessed(const std::string& modelId, const std::string& objectGuid) {
    if (!IsModelSection(modelId) || !TSearchDef::IsStrGuid(objectGuid)) return false;
    return OpenContentIni()->ReadBool(modelId, objectGuid, false);
}

// Reports success instead of throwing: a failed write is logged and gives false, so the caller's
// work goes on without the mark.
bool WriteModelDrawingProcessed(const std::string& modelId, const std::string& objectGuid, bool processed) {
    if (!IsModelSection(modelId) || !TSearchDef::IsStrGuid(objectGuid)) return false;
    try {
        OpenContentIni()->WriteBool(modelId, objectGuid, processed);
        return true;
    } catch (const std::exception& e) {
        Log::Warning(kSrc, Format("content.ini: %s", e.what()));
        return false;
    }
}

// Looks in memory only and touches neither the disk nor the server.
TFileContent* TOstrand::FindFileContent(const std::string& id) {
    TOstrandGuard g;
    auto known = fileContents.find(id);
    return known == fileContents.end() ? nullptr : known->second.get();
}

// Tries memory, then the cache folder, then the server, and trusts the first two only while the
// stored hash equals the one in the description. Returns null for an unsuitable id or when the
// download brings nothing. The result belongs to fileContents.
TFileContent* TOstrand::LoadFileContent(const TQsJson& description) {
    TOstrandGuard g;
    std::string hash = QsJsonText(description, "Hash");
    // A file without a hash is an upload known by its temporary token; if there is no token
    // either, Id is used after all.
    std::string id = QsJsonText(description, hash.empty() ? "TempToken" : "Id");
    if (id.empty() && hash.empty()) id = QsJsonText(description, "Id");
    if (!QsIsSafeContentId(id)) {
        Log::Warning(kSrc, Format("Файл с недопустимым идентификатором \"%s\" пропущен", id));
        return nullptr;
    }
    // The file has changed on the server, so the copy in memory is dropped and the download below
    // replaces it. Pointers to the old content end here.
    if (GetCachedFileHash(id) != hash) {
        fileContents.erase(id);
    } else {
        auto known = fileContents.find(id);
        if (known != fileContents.end()) return known->second.get();
        std::filesystem::path cached = GetCacheFileName(id, "");
        std::error_code ec;
        // The form with an error code does not throw: a missing or unreadable cache file simply
        // leads on to the download.
        if (std::filesystem::is_regular_file(cached, ec)) {
            std::string name = GetCachedFileName(id);
            int32_t version = GetCachedFileVersion(id);
            std::unique_ptr<TFileContent> content;
            // For names containing ".k3mb" the bytes are not read into memory and the content gets
            // no data pointer; other files are read whole.
            if (name.find(".k3mb") != std::string::npos) {
                content = std::make_unique<TFileContent>(id, name, version, nullptr, true);
            } else {
                std::ifstream in(cached, std::ios::binary);
                std::ostringstream bytes;
                bytes << in.rdbuf();
                std::string data = bytes.str();
                content = std::make_unique<TFileContent>(id, name, version, &data, true);
            }
            return (fileContents[id] = std::move(content)).get();
        }
    }
    std::optional<std::string> data = RunStreamRequest(ApiGetContent, QsApiTail::Content(id));
    if (!data) return nullptr;
    std::string name = QsSafeFileName(QsJsonText(description, "Name"));
    auto content = std::make_unique<TFileContent>(id, name, static_cast<int32_t>(JsonInt(description, "Version", 0)),
                                                  &*data, false);
    // The file is saved before its hash is recorded. In the other order a failed save would leave
    // a matching hash beside an old cache file, and the next call would accept it.
    content->SaveToCache();
    WriteContentIniEntry(id, hash, content->fileName(), content->fileVersion());
    return (fileContents[id] = std::move(content)).get();
}

// Uploads the bytes and also keeps them in the cache under the temporary token. The entry has an
// empty hash, so when LoadFileContent later gets a description with this token and no hash, the
// two match and the file comes from disk without a download. The same boundary has to go into the
// request and the body.
TQsJson TOstrand::PostFileContent(const std::string& aContent, const std::string& aFileName) {
    TOstrandGuard g;
    std::string boundary = MakeBoundary();
    TQsJson answer = RunRequest(ApiPostContent, boundary, MakeMultipartBody(boundary, aFileName, aContent));
    std::string token = QsJsonText(answer, "TempToken");
    if (QsIsSafeContentId(token)) {
        // Written before the file, because GetCacheFileName falls back to the name stored here
        // when the answer has no extension.
        WriteContentIniEntry(token, "", QsJsonText(answer, "Name"), 0);
        QsWriteFileAtomically(GetCacheFileName(token, QsJsonText(answer, "Extension")), aContent);
    } else {
        // An unsuitable token only costs the local copy; the upload itself succeeded and its
        // answer is still returned.
        Log::Warning(kSrc, Format("Недопустимый временный идентификатор файла \"%s\"", token));
    }
    return answer;
}

// Removes the content from memory, then the cache file, then the ini entry. The entry goes last
// because the file's path may depend on the name stored in it.
void TOstrand::ForgetFileContent(const std::string& id) {
    TOstrandGuard g;
    std::string extension;
    if (auto known = fileContents.find(id); known != fileContents.end()) {
        // Copied out first, since erasing the entry destroys the content.
        extension = known->second->fileExtension();
        fileContents.erase(known);
    }
    if (!QsIsSafeContentId(id)) return;
    // A file that is already gone is not an error, so the code is not examined.
    std::error_code ec;
    std::filesystem::remove(GetCacheFileName(id, extension), ec);
    DeleteContentIniEntry(id);
}

}  // namespace cvp
