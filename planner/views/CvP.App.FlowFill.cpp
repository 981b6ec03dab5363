/*
 * Distributes the elements below a room over the waste flows of one TK variant and stores the
 * result as table rows. Execute runs a short-lived TFlowFill: the walk picks a table, group and
 * flow for each leaf, and WriteRows afterwards creates the planned rows and links their elements.
 * FRowElements and FRowIndex carry the plan from one phase to the other, while FProgress carries
 * the receiver's wish to stop. The variant's earlier rows are deleted last, once the new ones have
 * been written, so a stopped or failed run does not lose them.
 */
#include "planner/views/CvP.App.FlowFill.h"

#include "infosystem/QsText.h"
#include "infosystem/uEntities.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsObject.h"
#include "infosystem/uQsObjectList.h"
#include "infosystem/uQsSearchDef.h"
#include "infrastructure/CvLogs.h"
#include "planner/model/CvP.APP.OIAETablesRules.h"
#include "planner/model/CvP.App.FlowFill.Journals.h"
#include "planner/model/CvP.App.TableManager.h"
#include "planner/model/CvP.App.TavFlowAPI.h"
#include "planner/model/FlowTable.h"
#include "platform/Format.h"

#include <algorithm>

namespace cvp {
namespace {

// The placeholders must agree in number, order and type with the arguments given to Format or
// Describe where each text is used.
constexpr const char* rsRoomNotFound = "Не найдено помещение для варианта потока отходов %s";
constexpr const char* rsAlgorithmChosen = "Выбран алгоритм %s";
constexpr const char* rsCanceledByUser = "Процесс отменен пользователем";
constexpr const char* rsStoppedNote =
    "Распределение по потокам остановлено пользователем. Вариант раздела оставлен как был: строк таблиц %d, "
    "ни одна не изменена.";
constexpr const char* rsObjectDismantled = "Объект демонтирован: %s";
constexpr const char* rsTableNotFound = "Не найдена таблица для объекта %s";
constexpr const char* rsTableFound = "Для объекта %s определена таблица %s";
constexpr const char* rsUnmountedTable = "ДЕМОНТИРОВАННЫЕ";
constexpr const char* rsNoActivityOf = "Отсутствует \"Расчетная удельная активность\" у объекта %s";
constexpr const char* rsNoActivity = "Отсутствует \"Расчетная удельная активность\"";
constexpr const char* rsNoCategoryOf = "Отсутствует \"Категория твердых отходов (расчетная)\" у объекта %s";
constexpr const char* rsNoFlowFits = "Нет потоков, подходящих по категории и морфологии";
constexpr const char* rsNoFlowFor = "Нет подходящего потока отходов для объекта %s";
constexpr const char* rsFlowLacksCategory = "Поток %s не содержит категорий подходящих для объекта %s";
constexpr const char* rsFlowLacksWasteType = "Не найден \"Вид отходов\" у потока отходов %s";
constexpr const char* rsFlowLacksMorphology = "Поток отходов %s не содержит морфологии, удовлетворяющей объекту %s";
constexpr const char* rsNoMorphology = "Не определена Морфология и Материал у объекта %s";
constexpr const char* rsCategoryNotSet = "\"Категория твердых отходов (расчетная)\" не заполнена у объекта %s";

constexpr const char* ctxExecute = "TFlowFill.InternalExecute";
constexpr const char* ctxAddRow = "TFlowFill.AddRow";
constexpr const char* ctxWasteFlow = "TFlowFill.GetWasteFlow";
constexpr const char* ctxMorphology = "TFlowFill.GetMorphologyList";
constexpr const char* ctxCategory = "TFlowFill.GetPrimaryWasteCategory";

std::string Describe(const char* fmt, const TQsObject* a) { return Format(fmt, ObjectDescription(a)); }
std::string Describe(const char* fmt, const TQsObject* a, const TQsObject* b) {
    return Format(fmt, ObjectDescription(a), ObjectDescription(b));
}

// a * b / c rounded to the nearest integer (halves away from zero), with a 64-bit product.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    // Adding half the divisor before the truncating division gives the rounding: for 7 * 100 / 16
    // the product 700 becomes 708 and the result 44. For negative products half is subtracted: -5
    // * 1 / 2 gives -6 / 2 = -3. The divisor must be positive.
    const int64_t product = static_cast<int64_t>(a) * b;
    const int64_t half = c / 2;
    return static_cast<int32_t>(product >= 0 ? (product + half) / c : (product - half) / c);
}

std::string Lower(std::string text) {
    // std::tolower is undefined for negative values, hence the unsigned char. GUID texts are
    // compared in this form, so their letter case does not matter.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// When the link is empty the element is asked to update its category and the link is read once
// more. It may still be empty after that, so callers must expect null.
TQsObject* GetPrimaryWasteCategory(TQsObject* Obj) {
    if (TQsObject* category = ModelLink(Obj, "estimatedPrimaryWasteCategory")) return category;
    Log::Warning(ctxCategory, Describe(rsCategoryNotSet, Obj));
    if (!UpdateFacilityElementCategory(Obj)) {
        Log::Error(ctxCategory, Format("Object %s is not TFacilityElement", ObjectDescription(Obj)));
        return nullptr;
    }
    Log::Info(ctxCategory, "Категория тв. отходов обновлена для " + ObjectDescription(Obj));
    return ModelLink(Obj, "estimatedPrimaryWasteCategory");
}

}  // namespace

// Accepts null, so a log line can be written even for an object that a look-up did not find.
std::string ObjectDescription(const TQsObject* Obj) {
    return Obj ? Obj->name() + " (" + Obj->guidText() + ")" : std::string("[nil]");
}

// ---- nested helpers ----------------------------------------------------------------------------

TFlowFill::TUnmountedSystems::TUnmountedSystems(const TTKUnmountProperties& AProperties)
    : FSystems(AProperties.EngineeringSystems.begin(), AProperties.EngineeringSystems.end()),
      FTypes(AProperties.EngineeringTypes.begin(), AProperties.EngineeringTypes.end()) {}

// Either the element's system type or its system is enough. Both are tested for null before the
// look-up because the chosen lists may contain a null entry, which would otherwise match every
// element without such a link.
bool TFlowFill::TUnmountedSystems::IsUnmounted(TQsObject* Obj) const {
    if (TQsObject* type = ModelLink(Obj, "engineeringSupportSystemType"); type && FTypes.count(type)) return true;
    TQsObject* system = ModelLink(Obj, "engineerSystem");
    return system && FSystems.count(system);
}

// Reads two levels below the class technologicalElement: each direct child that has subclasses
// becomes a key, and its own direct children become the values. Deeper classes are not recorded.
TFlowFill::TOIAESubClasses::TOIAESubClasses() {
    TQsCls* base = Ostrand().GetCls(ModelClsGuid("technologicalElement"));
    if (!base) return;
    for (TQsCls* child : base->Childs()) {
        if (child->Childs().empty()) continue;
        std::set<std::string>& below = FClasses[Lower(child->guidText())];
        for (TQsCls* grandChild : child->Childs()) below.insert(Lower(grandChild->guidText()));
    }
}

bool TFlowFill::TOIAESubClasses::Has(const std::string& BaseClass, const std::string& Guid) const {
    auto found = FClasses.find(Lower(BaseClass));
    return found != FClasses.end() && found->second.count(Lower(Guid)) > 0;
}

// ---- the run -----------------------------------------------------------------------------------

TFlowFill::TFlowFill(TCvPTKFlow* ATKFlow, const TCvPTKFlowFillProperties& AProperties,
                     const TCvPProgressEvent& AOnProgress, TFlowfillSummary* ASummary)
    : FFlow(TTavFlow::Create(ATKFlow->Obj()->guidText())),
      FTKFlow(ATKFlow),
      FSubClasses(std::make_unique<TOIAESubClasses>()),
      FOnProgress(AOnProgress),
      FProperties(AProperties),
      FUnmountedSystems(std::make_unique<TUnmountedSystems>(AProperties.Unmount)),
      FSummary(ASummary) {}

TFlowFill::~TFlowFill() = default;

void TFlowFill::Execute(TCvPTKFlow* ATKFlow, const TCvPTKFlowFillProperties& AProperties,
                        const TCvPProgressEvent& AOnProgress, TFlowfillSummary* ASummary) {
    // Must come before the constructor, whose initialiser list already dereferences the variant
    // and its object.
    if (!ATKFlow || !ATKFlow->Obj()) throw Exception("Flow fill without a TK variant object");
    TFlowFill fill(ATKFlow, AProperties, AOnProgress, ASummary);
    fill.InternalExecute();
}

void TFlowFill::ReportProgress(TCvPObject* Obj) {
    // The step is counted even when nobody listens. With FCount at 5, the second call reports 2 *
    // 100 / 5 = 40 percent.
    ++FCurrent;
    if (!FOnProgress) return;
    FProgress.Obj = Obj;
    FProgress.Progress = MulDiv(FCurrent, 100, FCount);
    FOnProgress(this, FProgress);
}

void TFlowFill::InternalExecute() {
    TQsObject* room = FFlow->FindRoom();
    if (!room) {
        Log::Warning(ctxExecute, Describe(rsRoomNotFound, FTKFlow->Obj()));
        return;
    }

    TQsJson count = TSearchDef::GetSearchCriteriaTemplate();
    count["Filters"].push_back(TSearchDef::GetFilterItem(QsFilterType::Root, room->guidText()));
    count["Conditions"].push_back(TQsJson{
        {"Type", 5}, {"Direction", 1}, {"Operator", 2}, {"Logic", 0}, {"Attribute", ModelClsGuid("folderTKCommon")}});
    // The extra one stands for the report on the variant itself, made before the walk. It also
    // keeps the divisor of the percentage above zero when the search finds nothing: with 3 objects
    // found, FCount is 4 and the first report says 25.
    FCount = Ostrand().QsGetQsObjectListBySearch(count, true)->total() + 1;

    // The run works the rows out first and writes nothing of the TK variant meanwhile; then it
    // writes its rows, and only once they all stand do the variant's previous rows go. A stop
    // before that leaves the variant as it was (the rows written so far are taken back).
    TTableManager& tables = FTKFlow->EmptyTables();
    // Taken before the walk adds its first entry, so that a stop can remove exactly what this run
    // put into the summary.
    const TFlowfillSummary::TMark journal = FSummary ? FSummary->Mark() : TFlowfillSummary::TMark{};
    ReportProgress(FTKFlow);
    if (!FProgress.Cancel) {
        tables.DeferRowCreation();
        try {
            FillChildren(room);
        } catch (...) {
            // Without this the tables would keep rows that were planned but will not be written.
            tables.DiscardDeferredRows();
            throw;
        }
    }
    // Covers a stop requested at the first report as well as one during the walk, since
    // FillChildren simply returns early in that case.
    if (FProgress.Cancel) {
        tables.DiscardDeferredRows();
        Stopped(journal);
        return;
    }

    // Must be read before WriteRows creates anything; read later, the list would include the new
    // rows and the deletion at the end would remove them too.
    const std::vector<TQsObject*> previous = FFlow->RowObjects();
    std::vector<TQsObject*> written;
    // False means the run was stopped while writing, and the rows created until then are deleted
    // again. If WriteRows throws instead, the method is left here and neither the earlier rows nor
    // the new ones are deleted.
    if (!WriteRows(written)) {
        FFlow->DeleteRows(written);
        Stopped(journal);
        return;
    }

    TQsObject* obj = FTKFlow->Obj();
    auto systems = std::make_shared<TITList<TQsObject*>>();
    for (const auto* list : {&FProperties.Unmount.EngineeringSystems, &FProperties.Unmount.EngineeringTypes})
        for (TQsObject* item : *list)
            if (item) systems->AddItem(item);  // the empty choice has no object to link
    obj->GetLinksCollection(ModelAttGuid("unmountSystems"))->AddItems(systems, true);
    const bool kiro = FProperties.Mode == ffmKIRO;
    Log::Info(ctxExecute, Format(rsAlgorithmChosen, kiro ? "A" : "B"));
    SetModelLink(obj, "alorithmWasteStreamAllocation", ModelObject(kiro ? "wfAlgorithmA" : "wfAlgorithmB"));
    // The point of no return: rows, system links and the chosen algorithm have all been written
    // before the earlier rows go.
    FFlow->DeleteRows(previous);

    FCurrent = FCount;
    ReportProgress(nullptr);
}

void TFlowFill::Stopped(const TFlowfillSummary::TMark& AJournal) {
    Log::Warning(ctxExecute, rsCanceledByUser);
    // Both callers arrive with none of this run's rows left, either because none were written or
    // because they were just deleted, so the count is that of the untouched earlier rows.
    const std::string note = Format(rsStoppedNote, static_cast<int>(FFlow->RowObjects().size()));
    Log::Warning(ctxExecute, note);
    if (!FSummary) return;
    // Entries made during the walk describe a distribution that was not stored, so they are
    // withdrawn and the note explains why.
    FSummary->TakeBack(AJournal);
    FSummary->SetStopNote(note);
}

// Leaves the percentage as it is; the report names the row being written and gives the receiver a
// chance to stop between rows. The pointer is reset because the item lives only as long as this
// call.
void TFlowFill::ReportWriting(TQsObject* ARow) {
    if (!FOnProgress) return;
    TCvPObject item(ARow);
    FProgress.Obj = &item;
    FOnProgress(this, FProgress);
    FProgress.Obj = nullptr;
}

// Recurses depth first and passes only leaves to AddRow; the room and the branches below it get no
// row themselves.
void TFlowFill::FillChildren(TQsObject* Obj) {
    // The server's list says which children have children of their own: a leaf needs no read.
    std::vector<TQsRelationInfo> listed;
    Obj->GetChildrenInfo(listed);
    std::map<std::string, bool> branches;  // lower-case GUID -> has children
    for (const TQsRelationInfo& entry : listed) branches[Lower(entry.param1)] = entry.param3;
    const std::vector<TQsObject*> children = Obj->childrens();  // the client re-reads the list
    for (TQsObject* child : children) {
        // Checked before each child, so a stop unwinds every level of the recursion without
        // planning further elements.
        if (FProgress.Cancel) return;
        auto known = branches.find(Lower(child->guidText()));
        // A child absent from the server's list is asked for its own children instead, at the cost
        // of another read.
        const bool branch = known != branches.end() ? known->second : !child->childrens().empty();
        if (branch)
            FillChildren(child);
        else
            AddRow(child);
    }
}

// Plans one element and writes nothing: the row is deferred, and the element is only noted under
// it. If the receiver asks to stop during the report, this element is still planned, and the whole
// plan is discarded afterwards.
void TFlowFill::AddRow(TQsObject* Obj) {
    {
        // The block limits the life of the wrapper; the progress record must not point to it once
        // the block ends.
        TCvPObject item(Obj);
        ReportProgress(&item);
        FProgress.Obj = nullptr;
    }
    // Elements already dismantled have been counted in the progress but get no row and no entry in
    // the summary.
    if (IsModelObject(ModelLink(Obj, "Unmounted"), "oiaeYes")) {
        Log::Info(ctxAddRow, Describe(rsObjectDismantled, Obj));
        return;
    }
    // Unmounting takes precedence over the table rules: such an element goes to the "Unmounted"
    // table whatever its class, and OIAEObj stays null for it.
    const bool bUnmounted = FUnmountedSystems->IsUnmounted(Obj);
    TFlowTable* table = nullptr;
    TQsObject* OIAEObj = nullptr;
    if (bUnmounted) {
        Log::Info(ctxAddRow, Format(rsTableFound, ObjectDescription(Obj), rsUnmountedTable));
        table = FTKFlow->Tables().GetFlowTable("Unmounted", true);
    } else {
        OIAEObj = GetOIAETablesRules().GetTable(Obj);
        if (!OIAEObj) {
            Log::Warning(ctxAddRow, Describe(rsTableNotFound, Obj));
            return;
        }
        Log::Info(ctxAddRow, Describe(rsTableFound, Obj, OIAEObj));
        table = FTKFlow->Tables().GetFlowTable(OIAEObj->guidText(), true);
    }
    TFlowCustomGroup* group = table->FindGroup(Obj, false);
    // The flow may be null. The element still gets a row then, so elements that could not be
    // distributed remain visible in the tables.
    TQsObject* wasteFlow = GetWasteFlow(Obj);
    TFlowGroupRow* row = table->RowByWasteFlow(wasteFlow, group, true, bUnmounted, OIAEObj);
    if (!row) throw Exception("Не удалось создать строку таблицы для объекта " + ObjectDescription(Obj));
    // The map only finds a row's position; the vector keeps the order in which rows were first
    // met, which a map keyed by pointers would not. For rows R1, R2, R1 the positions are 0 and 1,
    // and the third element is appended at position 0 because emplace reports the key as present.
    auto [at, added] = FRowIndex.emplace(row, FRowElements.size());
    if (added) FRowElements.emplace_back(row, std::vector<TQsObject*>{});
    FRowElements[at->second].second.push_back(Obj);
}

// Returns true when every row and link was acknowledged and false when the receiver stopped the
// run; throws EQsPartialWrite when part of the plan was not written. AWritten receives the created
// rows in each case, for the caller to take back after a stop.
bool TFlowFill::WriteRows(std::vector<TQsObject*>& AWritten) {
    std::vector<std::pair<TFlowGroupRow*, std::vector<TQsObject*>>> rows = std::move(FRowElements);
    std::map<TFlowGroupRow*, std::size_t> index = std::move(FRowIndex);
    // A moved-from container is valid but its content is unspecified, so both are cleared
    // explicitly.
    FRowElements.clear();
    FRowIndex.clear();
    Log::Info(ctxExecute, Format("Запись строк таблиц: %d", static_cast<int>(rows.size())));
    // the rows are created one after the other, in the walk's order; the elements of each are
    // linked concurrently as soon as it exists; between two rows the receiver may stop the run
    std::set<const TFlowGroupRow*> linked;
    // The first two hold GUIDs of elements, the third the rows that could not be created. Together
    // they make up the final message.
    std::vector<std::string> written, notWritten, rowsNotWritten;
    TQsConcurrentLinks links;
    auto link = [&](TFlowGroupRow* groupRow) {
        // Recorded ahead of the linking and for rows without planned elements too, so that a stop
        // takes back every row passed to this callback.
        AWritten.push_back(groupRow->Obj());
        if (auto at = index.find(groupRow); at != index.end()) {
            linked.insert(groupRow);
            links.Add(RowElementsAsHeld(groupRow->Obj()), rows[at->second].second);
        }
        ReportWriting(groupRow->Obj());
    };
    bool whole = true;
    try {
        whole = FTKFlow->Tables().CommitDeferredRows(link, [this] { return !FProgress.Cancel; });
    } catch (const EQsPartialWrite& e) {
        // The assignment did not take place, so whole is still true. The method goes on to finish
        // the links of the rows that do exist and to account for the rest.
        rowsNotWritten = e.NotWritten;
        Log::Error(ctxExecute, e.Message());
    }
    if (!whole) {
        try {
            // The caller deletes the rows next, so the links in progress are finished first. A
            // link that failed no longer matters here and is only logged.
            links.Finish();  // the rows go with their links
        } catch (const EQsPartialWrite& e) {
            Log::Error(ctxExecute, e.Message());
        }
        return false;
    }
    // Rows that were not created never reached the link callback, so none of their elements can
    // have been written.
    for (const auto& [groupRow, elements] : rows)
        if (!linked.count(groupRow))
            for (TQsObject* element : elements) notWritten.push_back(element->guidText());
    std::set<std::string> failed;  // elements whose link was not acknowledged
    try {
        // The complete list is built only when Finish returns normally. On a partial write the
        // exception's own lists are used instead, and the failed elements join those whose row is
        // missing.
        links.Finish();
        for (const auto& [groupRow, elements] : rows)
            if (linked.count(groupRow))
                for (TQsObject* element : elements) written.push_back(element->guidText());
    } catch (const EQsPartialWrite& e) {
        written = e.Written;
        failed.insert(e.NotWritten.begin(), e.NotWritten.end());
        notWritten.insert(notWritten.end(), e.NotWritten.begin(), e.NotWritten.end());
    }
    // A row is noted as held only if all its elements were acknowledged: with three elements and
    // one failure the row is left out, though it exists on the server.
    std::vector<TQsObject*> held;
    for (const auto& [groupRow, elements] : rows)
        if (linked.count(groupRow) &&
            std::none_of(elements.begin(), elements.end(), [&](TQsObject* e) { return failed.count(e->guidText()); }))
            held.push_back(groupRow->Obj());
    FTKFlow->Tables().NoteRowsHeld(held);
    // Reached without the exception only when nothing is missing, and this alone allows the caller
    // to delete the earlier rows.
    if (notWritten.empty()) return true;
    for (const std::string& guid : notWritten)
        Log::Error(ctxExecute, "Не записан в строку таблицы: " + ObjectDescription(Ostrand().GetQsObject(guid)));
    const std::string message = Format(
        "Распределение потоков прервано: сервер не ответил. Записаны в строки таблиц %d элементов, не записаны %d "
        "(перечислены в журнале); не созданы строк таблиц: %d. Прежние строки варианта сохранены",
        static_cast<int>(written.size()), static_cast<int>(notWritten.size()), static_cast<int>(rowsNotWritten.size()));
    Log::Error(ctxExecute, message);
    // The message is formatted beforehand because the lists are moved into the exception here and
    // could not be counted afterwards.
    throw EQsPartialWrite(message, std::move(written), std::move(notWritten));
}

// Takes the first flow that fits, so the order of the variant's flows decides when several would.
// Each path adds the element to the summary under one type: data error, distributed or
// non-distributed.
TQsObject* TFlowFill::GetWasteFlow(TQsObject* Obj) {
    TQsVariant activity = Obj->GetValue(ModelAttGuid("calculatedSpecificActivity"));
    // The activity only has to be present; its value is not compared with any range here. Category
    // and morphology alone choose the flow.
    if (QsIsNull(activity) || QsVariantToText(activity).empty()) {
        Log::Warning(ctxWasteFlow, Describe(rsNoActivityOf, Obj));
        if (FSummary) {
            FSummary->Add(Obj, TFlowfillSummaryType::fstDataError);
            // listed once, under the data errors: the non-distributed list matches its count
            FSummary->Lists().GetList<TDataErrorObjects>()->Add(std::make_unique<TDataErrorItem>(Obj, rsNoActivity));
        }
        return nullptr;
    }
    std::string reason;
    TQsObject* category = GetPrimaryWasteCategory(Obj);
    if (!category) {
        reason = Describe(rsNoCategoryOf, Obj);
        Log::Warning(ctxWasteFlow, reason);
    } else {
        for (const auto& flow : FTKFlow->WasteFlows()) {
            if (FlowFits(flow.get(), Obj, category)) {
                if (FSummary) FSummary->Add(Obj, TFlowfillSummaryType::fstDistributed);
                return flow->Obj();
            }
        }
        // Reached only when a category is known but no flow accepted the element; the reason for
        // each refusal is in the log.
        reason = rsNoFlowFits;
    }
    if (FSummary) {
        FSummary->Add(Obj, TFlowfillSummaryType::fstNonDistributed);
        FSummary->Lists().GetList<TNonDistributedObjects>()->Add(std::make_unique<TNonDistributedItem>(Obj, reason));
    }
    Log::Warning(ctxWasteFlow, Describe(rsNoFlowFor, Obj));
    return nullptr;
}

bool TFlowFill::FlowFits(TCvPWasteFlow* AFlow, TQsObject* Obj, TQsObject* ACategory) {
    // The category is tested first because it needs no search. Morphology, which may query the
    // server, is looked at only for flows that pass.
    return CheckCategory(AFlow, Obj, ACategory) && CheckMorphology(AFlow, Obj);
}

bool TFlowFill::CheckCategory(TCvPWasteFlow* AFlow, TQsObject* Obj, TQsObject* ACategory) {
    // Compares object pointers, and one matching radiation record is enough.
    for (const auto& record : AFlow->RadiationA())
        if (ModelLink(record->Obj(), "estimatedPrimaryWasteCategory") == ACategory) return true;
    Log::Info(ctxWasteFlow, Describe(rsFlowLacksCategory, AFlow->Obj(), Obj));
    return false;
}

bool TFlowFill::CheckMorphology(TCvPWasteFlow* AFlow, TQsObject* Obj) {
    TQsObject* wasteType = ModelLink(AFlow->Obj(), "wasteType");
    if (!wasteType) {
        Log::Warning(ctxWasteFlow, Describe(rsFlowLacksWasteType, AFlow->Obj()));
        return false;
    }
    TQsObjCollectionObjects* criteria = wasteType->GetObjectsCollectionLoaded(ModelAttGuid("criterionWasteType"));
    // Three results must be told apart. No value means the element has neither morphology nor
    // material, an empty set means its material leads to no morphology, and a filled set lists the
    // acceptable ones.
    const std::optional<std::set<TQsObject*>> morphs = GetMorphologyList(Obj, &FHandbook);
    if (criteria) {
        for (TQsObject* criterion : criteria->list()) {
            TQsObject* cls = ModelLink(criterion, "classOIAE");
            TQsObject* m = ModelLink(criterion, "morphologyWaste");
            // An element without any data matches a criterion that names no morphology. With a set
            // {M1, M2}, a criterion for M2 matches, while one for M3 or one without morphology
            // does not. An empty set matches nothing.
            const bool matches = morphs ? (m && morphs->count(m) > 0) : m == nullptr;
            // The first criterion with a fitting morphology settles the answer through its class;
            // later criteria are not tried if the subclass check refuses.
            if (matches) return CheckSubclass(Obj, cls);
        }
    }
    Log::Info(ctxWasteFlow, Describe(rsFlowLacksMorphology, AFlow->Obj(), Obj));
    return false;
}

bool TFlowFill::CheckSubclass(TQsObject* Obj, TQsObject* ACls) const {
    // A criterion without a class places no restriction on the element.
    if (!ACls) return true;
    const std::string s = QsVariantToText(ACls->GetValue(ModelAttGuid("subclassOIAE")));
    // Accepts the element if its class answers to the GUID itself or is recorded directly below
    // that class in the two-level table.
    return Obj->cls()->GetIsGuid(s) || FSubClasses->Has(s, Obj->cls()->guidText());
}

// ---- morphology --------------------------------------------------------------------------------

std::optional<std::set<TQsObject*>> GetMorphologyList(TQsObject* Obj, TMorphologyHandbook* AHandbook) {
    // The element's own morphology wins; the material is consulted only when there is none.
    if (TQsObject* morphology = ModelLink(Obj, "morphologyWaste")) return std::set<TQsObject*>{morphology};
    if (TQsObject* material = ModelLink(Obj, "anMaterial")) {
        const std::vector<TQsObject*> found =
            AHandbook ? AHandbook->FindOnce(material) : TMorphologyHandbook::Find(material);
        return std::set<TQsObject*>(found.begin(), found.end());
    }
    Log::Warning(ctxMorphology, Describe(rsNoMorphology, Obj));
    return std::nullopt;
}

const std::vector<TQsObject*>& TMorphologyHandbook::FindOnce(TQsObject* AMaterial) {
    auto found = FFound.find(AMaterial);
    // Empty results are kept as well, so a material without morphology costs one search and not
    // one per element. The fill passes its own handbook member, which limits the reuse to a single
    // run.
    if (found == FFound.end()) found = FFound.emplace(AMaterial, Find(AMaterial)).first;
    return found->second;
}

// Looks below the handbook object for entries of the class Morphology whose MorphologyMaterials
// refer to the given material. Without a material or a handbook the result is empty and no search
// is sent.
std::vector<TQsObject*> TMorphologyHandbook::Find(TQsObject* AMaterial) {
    TQsObject* handbook = ModelObject("oOIAEMorphologyHandbook");
    if (!AMaterial || !handbook) return {};
    // Built as a structure: the GUID texts cannot change the shape of the search.
    TQsJson search = {
        {"Mode", 0},
        {"Filters", TQsJson::array({TSearchDef::GetFilterItem(QsFilterType::Root, handbook->guidText()),
                                    TSearchDef::GetFilterItem(QsFilterType::Class, ModelClsGuid("Morphology"))})},
        {"Conditions",
         TQsJson::array({TQsJson{{"Type", 1},
                                 {"Direction", 1},
                                 {"Operator", 12},
                                 {"Logic", 0},
                                 {"Attribute", ModelAttGuid("MorphologyMaterials")},
                                 {"Conditions", TQsJson::array({TQsJson{{"Type", 15},
                                                                        {"Direction", 0},
                                                                        {"Operator", 1},
                                                                        {"Logic", 0},
                                                                        {"Value", AMaterial->guidText()}}})}}})}};
    std::unique_ptr<TQsObjSearchList> list = Ostrand().QsGetQsObjectListBySearch(search, false);
    // The result is returned by value, because the search list that holds it is destroyed on
    // return. A null list counts as nothing found.
    return list ? list->list() : std::vector<TQsObject*>{};
}

}  // namespace cvp
