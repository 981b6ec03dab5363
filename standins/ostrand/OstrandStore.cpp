/*
 * Keeps classes, attributes, objects, files, uploads and login tokens in SQLite and turns them
 * into the JSON answers of the server. Public methods open a Scope, which ties the calling thread
 * to one connection through tBinding; the private helpers fetch that connection with Db() and rely
 * on their caller's scope. Reads of a store in a plain file use connections of their own, while
 * writes take turns on FDb under FWriteMutex and may share one transaction, committed by the last
 * writer in line. Writers note their changes to objects with NoteTreeChange, and EndWrite moves
 * FGeneration on and patches or drops the cached search tree. Ids are stored in lower case and
 * compared as plain text, so text from a request goes through Id or Lower first.
 */
#include "standins/ostrand/OstrandStore.h"

#include "standins/ostrand/Crypto.h"
#include "standins/ostrand/Protocol.h"
#include "standins/ostrand/ObjectSearch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <set>
#include <tuple>

namespace cvp::standin {

namespace {

// Run at each opening, so a statement here does nothing to a table that exists already: a changed
// column needs a step in CreateSchema as well. seq is SQLite's row number and gives the order of
// creation that the lists are sorted by. No foreign keys are declared; DeleteLocked clears the
// rows that refer to a deleted object. object_values.value holds JSON text, so the string abc is
// stored with its quotes.
const char* const kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS classes(
  seq INTEGER PRIMARY KEY, id TEXT UNIQUE NOT NULL, name TEXT NOT NULL, level INTEGER NOT NULL,
  icon TEXT NOT NULL, parent_id TEXT, viewers TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS attributes(
  seq INTEGER PRIMARY KEY, id TEXT UNIQUE NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL,
  group_id INTEGER, group_name TEXT, unit_id INTEGER, unit_name TEXT, constraints TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS class_attributes(
  seq INTEGER PRIMARY KEY, class_id TEXT NOT NULL, attribute_id TEXT NOT NULL, UNIQUE(class_id, attribute_id));
CREATE TABLE IF NOT EXISTS objects(
  seq INTEGER PRIMARY KEY, id TEXT UNIQUE NOT NULL, name TEXT NOT NULL, class_id TEXT NOT NULL,
  parent_id TEXT, collection_owner TEXT, owner_id INTEGER NOT NULL, owner_name TEXT NOT NULL,
  created TEXT NOT NULL, modified TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS objects_parent ON objects(parent_id);
CREATE INDEX IF NOT EXISTS objects_class ON objects(class_id);
CREATE INDEX IF NOT EXISTS objects_collection_owner ON objects(collection_owner);
CREATE TABLE IF NOT EXISTS object_values(
  object_id TEXT NOT NULL, attribute_id TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY(object_id, attribute_id));
CREATE INDEX IF NOT EXISTS values_value ON object_values(value);
CREATE TABLE IF NOT EXISTS collection_links(
  seq INTEGER PRIMARY KEY, id TEXT UNIQUE NOT NULL, owner_id TEXT NOT NULL, attribute_id TEXT NOT NULL,
  item_id TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS links_owner ON collection_links(owner_id, attribute_id);
CREATE INDEX IF NOT EXISTS links_item ON collection_links(item_id);
CREATE TABLE IF NOT EXISTS files(
  seq INTEGER PRIMARY KEY, id TEXT UNIQUE NOT NULL, name TEXT NOT NULL, version INTEGER NOT NULL,
  hash TEXT NOT NULL, data BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS uploads(
  token TEXT PRIMARY KEY, name TEXT NOT NULL, created TEXT NOT NULL, data BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS models(
  id INTEGER PRIMARY KEY, name TEXT NOT NULL, content_type INTEGER NOT NULL, content_type_name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS model_files(seq INTEGER PRIMARY KEY, model_id INTEGER NOT NULL, file_id TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS tokens(
  hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL, user_name TEXT NOT NULL, expires INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS object_models(
  seq INTEGER PRIMARY KEY, object_id TEXT NOT NULL, model_id INTEGER NOT NULL, link_ids TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS object_models_object ON object_models(object_id);
)SQL";

// Throws, and is marked noreturn, so callers may use an optional right after the check that calls
// it. The exception also unwinds the caller's Transaction and Scope, which is how a refused change
// is undone.
[[noreturn]] void NotFound(const std::string& what) { throw RequestError(404, what); }
[[noreturn]] void BadRequest(const std::string& what) { throw RequestError(400, what); }

// Checks and normalises an id from a request: a malformed one is answered 400 before any query
// runs, and the lower-case result matches the stored text.
std::string Id(const std::string& text) {
    if (!IsGuid(text)) BadRequest("Неверный идентификатор: " + text);
    return Lower(text);
}

bool IsCollectionType(int type) { return type == AttType::ObjectCollection || type == AttType::LinkCollection; }
// A range test: it holds as long as the value types stay contiguous between Number and ObjectLink
// and the collection types stay outside that range.
bool IsValueType(int type) { return type >= AttType::Number && type <= AttType::ObjectLink; }

// Cuts at the last slash of either kind, so both "docs/a.txt" and "docs\a.txt" give "a.txt".
// "docs/" gives an empty name, which UploadFileName refuses.
std::string BaseName(const std::string& name) {
    size_t pos = name.find_last_of("/\\");
    return pos == std::string::npos ? name : name.substr(pos + 1);
}

// Returns the text after the last dot, without the dot: "a.tar.gz" gives "gz", a name without a
// dot gives an empty string.
std::string Extension(const std::string& name) {
    size_t pos = name.rfind('.');
    return pos == std::string::npos ? std::string() : name.substr(pos + 1);
}

// Reads the columns by position, in the order of kObjectColumns. A NULL parent or collection owner
// becomes an empty string, which is what the rest of the code tests for.
ObjectInfo ReadObject(Statement& st) {
    ObjectInfo o;
    o.Seq = st.Int(0);
    o.Id = st.Text(1);
    o.Name = st.Text(2);
    o.ClassId = st.Text(3);
    o.ParentId = st.OptionalText(4).value_or("");
    o.CollectionOwner = st.OptionalText(5).value_or("");
    o.OwnerId = st.Int(6);
    o.OwnerName = st.Text(7);
    o.Created = st.Text(8);
    o.Modified = st.Text(9);
    return o;
}

// The order is a contract with ReadObject: a column added or moved here must be added or moved
// there too.
const char* const kObjectColumns =
    "seq, id, name, class_id, parent_id, collection_owner, owner_id, owner_name, created, modified";

}  // namespace

// Current time in UTC with milliseconds. The fields have a fixed width, so comparing two such
// texts compares the times. gmtime_r fills the caller's own tm, which lets several threads call
// this at once.
std::string NowText() {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}

// Brings a date to the one stored form, date and time down to the second, or returns nullopt when
// the text does not fit. A ten-character date gets midnight. A tail of ".250Z" is checked and
// dropped; a tail of "+03:00" is refused, since dropping it would shift the time silently.
std::optional<std::string> NormaliseDate(const std::string& text) {
    int y, mo, d, h = 0, mi = 0, s = 0;
    char tail[64] = "";
    std::string t = text;
    if (t.size() == 10) t += "T00:00:00";
    // sscanf returns 6 when nothing follows the seconds and 7 when a tail was read, so both pass
    // and anything less is refused.
    if (t.size() < 19 || std::sscanf(t.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%63s", &y, &mo, &d, &h, &mi, &s, tail) < 6)
        return std::nullopt;
    std::string rest = tail;
    if (!rest.empty()) {
        // only fractions of a second and a trailing Z are accepted, never a zone offset
        size_t i = 0;
        if (rest[0] == '.') {
            i = 1;
            while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i]))) ++i;
            // A dot must be followed by at least one digit.
            if (i == 1) return std::nullopt;
        }
        if (i < rest.size() && (rest[i] == 'Z' || rest[i] == 'z')) ++i;
        // Whatever is left after the fraction and the Z makes the whole text invalid.
        if (i != rest.size()) return std::nullopt;
    }
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return std::nullopt;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", y, mo, d, h, mi, s);
    return std::string(buf);
}

// One binding per thread, shared by all stores of the process; its Store pointer tells which store
// it belongs to. It is empty until a Scope fills it, so a thread started inside a scope does not
// inherit the connection.
thread_local OstrandStore::Binding OstrandStore::tBinding;

// FShared is false for an empty path, ":memory:" and "file:" names. A second connection to an
// in-memory database would see a different, empty one, so such a store does all its work, reads
// included, on FDb. The schema is made before the constructor returns, hence before any Scope can
// read, and only a shared store gets a checkpointer.
OstrandStore::OstrandStore(const std::string& dbPath, ReaderLimits readers)
    : FPath(dbPath),
      FShared(!dbPath.empty() && dbPath != ":memory:" && dbPath.rfind("file:", 0) != 0),
      FDb(dbPath),
      FReaders(dbPath, readers) {
    CreateSchema();
    if (FShared) FCheckpoints = std::make_unique<WalCheckpointer>(FDb, dbPath);
}

// Opens the thread's access to the store. The outermost scope picks the connection; a scope inside
// it, as when a public method calls another, only checks that the access suffices. FExceptions
// remembers how many exceptions are in flight now, so the destructor can tell whether the scope is
// being left by a new one.
OstrandStore::Scope::Scope(OstrandStore& store, Kind kind)
    : FStore(store), FBesideTree(kind == WriteBesideTree), FExceptions(std::uncaught_exceptions()) {
    const bool write = kind != Read;
    // A nested scope joins the binding and leaves FOuter unset, so its destructor does nothing.
    // Reading inside a write is fine and sees the write's own rows. Writing inside a read is
    // refused because the bound connection is a reader's.
    if (tBinding.Store == &store) {
        if (write && !tBinding.Write) throw std::logic_error("a change of the store inside a read");
        return;
    }
    FOuter = true;
    // The old binding may belong to another store that this thread is using; it is put back on
    // leaving.
    FSaved = tBinding;
    if (write || !store.FShared) {
        // The count goes up before the lock is asked for and down once it is held. LeaveBatch
        // looks at it while holding the mutex, so a count above zero means some writer is about to
        // get the lock and will take over the open batch.
        ++store.FWriteWaiters;
        FWriteLock = std::unique_lock(store.FWriteMutex);
        --store.FWriteWaiters;
        // A write alone takes no part in a shared transaction: it first commits the open batch,
        // which also wakes the writers waiting for it, and then runs with FBatched unset, so the
        // destructor calls EndWrite directly.
        if (kind == WriteAlone) {
            if (store.FBatchOpen) store.CommitBatch();
        } else if (write && store.FShared) {
            store.JoinBatch();
            FBatched = true;
        }
        tBinding = {&store, &store.FDb, true};
        return;
    }
    // Each Take is matched by one Give, here or in the destructor.
    FReader = store.FReaders.Take();
    try {
        // One transaction for the whole scope: all its queries see the same state of the database,
        // even while writers commit beside it.
        FReader->Exec("BEGIN");
    } catch (...) {
        // The destructor does not run for a scope whose constructor throws, so the reader's place
        // is handed back here, without the connection that failed.
        store.FReaders.Give(nullptr);
        throw;
    }
    tBinding = {&store, FReader.get(), false};
}

// Ends only what the outermost scope began. A batched write may block in LeaveBatch until its
// transaction is committed, so a method's caller gets its result only after that.
OstrandStore::Scope::~Scope() {
    if (!FOuter) return;
    tBinding = FSaved;
    // Compared with the count at construction, not with zero, so a scope opened and left normally
    // during the unwinding of an earlier exception does not count as failed.
    const bool failed = std::uncaught_exceptions() > FExceptions;
    if (FBatched) {
        // A failed write beside the tree is not reported as a failure: it touched no objects, and
        // the flag serves only to decide the fate of the cached tree.
        FStore.LeaveBatch(FWriteLock, failed && !FBesideTree);
        return;
    }
    // Reached by a write alone and by any scope of an unshared store except a write beside the
    // tree. After a plain read there are no noted changes, so EndWrite keeps the tree and just
    // moves its generation on.
    if (FWriteLock.owns_lock() && !FBesideTree) FStore.EndWrite(failed);
    if (!FReader) return;
    try {
        // Ends the read's snapshot. A reader left inside its transaction would keep looking at old
        // data and hold back the clearing of SQLite's write-ahead log.
        FReader->Exec("COMMIT");
    } catch (...) {
        FReader.reset();  // a connection that cannot end its read is dropped
    }
    FStore.FReaders.Give(std::move(FReader));
}

// Called with FWriteMutex held. The first writer opens the shared transaction, and those that
// follow before it is committed find it open and simply go on in it.
void OstrandStore::JoinBatch() {
    if (FBatchOpen) return;
    FDb.BeginOuter();
    FBatchOpen = true;
    FBatchFailed = false;
}

// Called with FWriteMutex held when a writer of the batch is done. Example: A leaves while B waits
// for the lock; A sleeps, which frees the mutex, B writes in the same transaction, finds nobody
// waiting and commits, and A wakes. Two writes thus cost one commit.
void OstrandStore::LeaveBatch(std::unique_lock<std::mutex>& lock, bool failed) {
    // The batch goes on without the failed write, whose own Transaction took its rows back. Its
    // noted changes may still name them, as when a new collection item is inserted and then one of
    // its values is refused, so the flag makes EndWrite drop the tree.
    if (failed) FBatchFailed = true;
    if (FDb.AutoCommit()) {
        // an error made SQLite roll the whole batch back: writes already done would be answered
        // as kept
        std::cerr << "ostrand-standin: a group of writes was rolled back by the database; stopping\n";
        std::abort();
    }
    // Copied before the wait, because FBatch moves on at the commit and a newer batch may be open
    // by the time this thread wakes.
    const uint64_t batch = FBatch;
    if (FWriteWaiters.load() > 0) {
        // the next writer goes on in the same transaction; its last one (or a write alone) commits
        FBatchCommitted.wait(lock, [&] { return FCommitted >= batch; });
        return;
    }
    CommitBatch();
}

// Needs FWriteMutex and an open batch; called by the last writer in line or by a write alone that
// clears the way for itself.
void OstrandStore::CommitBatch() {
    try {
        FDb.CommitOuter();
    } catch (const std::exception& e) {
        std::cerr << "ostrand-standin: a group of writes was not committed (" << e.what() << "); stopping\n";
        std::abort();  // its writers have not answered yet: nothing is reported kept that is lost
    }
    FBatchOpen = false;
    // After the commit, not before: a search that sees the new generation must also find the new
    // rows, or it would cache a tree without them as current.
    EndWrite(FBatchFailed);
    // Records the finished number before moving to the next one, then wakes all waiters, since
    // several writers may have joined this batch.
    FCommitted = FBatch;
    ++FBatch;
    FBatchCommitted.notify_all();
}

// The only way to the connection for the queries below. It throws when the thread has no scope on
// this store, so a helper called without one fails at once instead of using a connection another
// thread may hold.
SqliteDb& OstrandStore::Db() {
    if (tBinding.Store != this) throw std::logic_error("the store is used outside a scope");
    return *tBinding.Db;
}

void OstrandStore::CreateSchema() {
    FDb.Exec(kSchema);
    // An upload is written into its row in place only when its bytes are the row's last column
    // (else SQLite builds the whole row in memory, twice); stores made before keep their uploads.
    bool dataLast = true;
    {
        // The highest cid is the last column. The inner block ends this query before the tables
        // are renamed and dropped, which SQLite refuses while a statement is still reading them.
        Statement st(FDb, "SELECT name FROM pragma_table_info('uploads') ORDER BY cid DESC LIMIT 1");
        if (st.Step()) dataLast = st.Text(0) == "data";
    }
    if (dataLast) return;
    // Rename, copy and drop succeed together or not at all, so a failure midway leaves the old
    // table and its uploads in place.
    Transaction tx(FDb);
    FDb.Exec(
        "ALTER TABLE uploads RENAME TO uploads_before;"
        "CREATE TABLE uploads(token TEXT PRIMARY KEY, name TEXT NOT NULL, created TEXT NOT NULL, data BLOB NOT NULL);"
        "INSERT INTO uploads(token, name, created, data) SELECT token, name, created, data FROM uploads_before;"
        "DROP TABLE uploads_before;");
    tx.Commit();
}

// Judged by the classes alone: a store that has been given its structure is no longer empty, with
// or without objects.
bool OstrandStore::IsEmpty() {
    Scope scope(*this, false);
    Statement st(Db(), "SELECT COUNT(*) FROM classes");
    st.Step();
    return st.Int(0) == 0;
}

// ---------------------------------------------------------------- loading

void OstrandStore::AddClass(const ClassDef& cls) {
    Scope scope(*this, true);
    // Cached attribute lists include what a class inherits, so a change of the structure clears
    // them.
    ForgetStructure();
    Statement st(Db(), "INSERT INTO classes(id, name, level, icon, parent_id, viewers) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    st.Bind(1, Lower(cls.Id)).Bind(2, cls.Name).Bind(3, static_cast<int64_t>(cls.Level)).Bind(4, cls.Icon);
    // A class without a parent is stored with NULL, which FindClassLocked turns back into an empty
    // string; that ends the walk in ClassAttributes.
    st.BindOptional(5, cls.ParentId.empty() ? std::nullopt : std::optional<std::string>(Lower(cls.ParentId)));
    st.Bind(6, cls.Viewers.dump());
    st.Run();
}

void OstrandStore::AddAttribute(const AttributeDef& att) {
    Scope scope(*this, true);
    ForgetStructure();
    Statement st(Db(),
                 "INSERT INTO attributes(id, name, type, group_id, group_name, unit_id, unit_name, constraints) "
                 "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    st.Bind(1, Lower(att.Id)).Bind(2, att.Name).Bind(3, static_cast<int64_t>(att.Type));
    // The id and name of a group, and likewise of a unit, are written both or neither.
    // FindAttributeLocked tests only the id for NULL and then reads the name as well.
    if (att.GroupId)
        st.Bind(4, static_cast<int64_t>(*att.GroupId)).Bind(5, att.GroupName);
    else
        st.BindNull(4).BindNull(5);
    if (att.UnitId)
        st.Bind(6, static_cast<int64_t>(*att.UnitId)).Bind(7, att.UnitName);
    else
        st.BindNull(6).BindNull(7);
    st.Bind(8, att.Constraints.dump());
    st.Run();
}

void OstrandStore::AddClassAttribute(const std::string& classId, const std::string& attributeId) {
    Scope scope(*this, true);
    ForgetStructure();
    // Attaching the same attribute to a class twice is ignored, and the first position in the
    // order stays.
    Statement st(Db(), "INSERT OR IGNORE INTO class_attributes(class_id, attribute_id) VALUES(?1, ?2)");
    st.Bind(1, Lower(classId)).Bind(2, Lower(attributeId)).Run();
}

std::string OstrandStore::AddObject(const std::string& id, const std::string& name, const std::string& classId,
                                    const std::string& parentId, const UserRef& owner,
                                    const std::string& collectionOwner) {
    Scope scope(*this, true);
    // InsertObject stores the collection owner as it is given, so it is lowered here.
    return InsertObject(id, name, classId, parentId, Lower(collectionOwner), owner);
}

// The one place where object rows are made. An empty id gets a random one; an empty parent and the
// zero id both mean the top level and are stored as NULL, the form ChildIds looks for. Creation
// and modification time share one text, so a new object shows them equal.
std::string OstrandStore::InsertObject(const std::string& id, const std::string& name, const std::string& classId,
                                       const std::string& parentId, const std::string& collectionOwner,
                                       const UserRef& owner) {
    std::string newId = id.empty() ? RandomGuid() : Lower(id);
    std::string now = NowText();
    Statement st(Db(),
                 "INSERT INTO objects(id, name, class_id, parent_id, collection_owner, owner_id, owner_name, "
                 "created, modified) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8)");
    st.Bind(1, newId).Bind(2, name).Bind(3, Lower(classId));
    st.BindOptional(
        4, parentId.empty() || parentId == kZeroGuid ? std::nullopt : std::optional<std::string>(Lower(parentId)));
    st.BindOptional(5, collectionOwner.empty() ? std::nullopt : std::optional<std::string>(collectionOwner));
    st.Bind(6, owner.Id).Bind(7, owner.Name).Bind(8, now);
    st.Run();
    const bool top = parentId.empty() || parentId == kZeroGuid;
    // Noted after the insert has succeeded, so a refused row, such as a repeated id, leaves no
    // change behind. The values are the stored ones, lowered, with an empty parent for the top
    // level.
    NoteTreeChange({TreeChange::Insert, newId, name, Lower(classId), top ? std::string() : Lower(parentId)});
    return newId;
}

// Sets one value while loading. It goes through the same checks of the value as a request, but
// does not ask whether the object's class has the attribute and does not move the modification
// time. A null value removes the stored one.
void OstrandStore::SetValue(const std::string& objectId, const std::string& attributeId, const Json& value) {
    Scope scope(*this, true);
    auto att = FindAttributeLocked(Lower(attributeId));
    if (!att) NotFound("Атрибут не найден: " + attributeId);
    // The present value matters for a file attribute, whose next version is counted from it.
    std::string current = StoredValue(Lower(objectId), att->Id).value_or("");
    WriteValue(Lower(objectId), att->Id, ParseValue(*att, value, current));
}

// Adds a link unconditionally, even to an item linked already; AddReferences is the variant that
// reuses an existing link.
std::string OstrandStore::AddCollectionLink(const std::string& ownerId, const std::string& attributeId,
                                            const std::string& itemId) {
    Scope scope(*this, true);
    std::string linkId = RandomGuid();
    Statement st(Db(), "INSERT INTO collection_links(id, owner_id, attribute_id, item_id) VALUES(?1, ?2, ?3, ?4)");
    st.Bind(1, linkId).Bind(2, Lower(ownerId)).Bind(3, Lower(attributeId)).Bind(4, Lower(itemId)).Run();
    return linkId;
}

// Stores the bytes as version 1 with their SHA-256. Later versions are made by ParseValue as new
// rows with ids of their own.
std::string OstrandStore::AddFile(const std::string& id, const std::string& name, const std::string& data) {
    Scope scope(*this, true);
    std::string fileId = id.empty() ? RandomGuid() : Lower(id);
    Statement st(Db(), "INSERT INTO files(id, name, version, hash, data) VALUES(?1, ?2, 1, ?3, ?4)");
    st.Bind(1, fileId).Bind(2, name).Bind(3, Sha256Hex(data)).BindBlob(4, data).Run();
    return fileId;
}

void OstrandStore::AttachFile(const std::string& objectId, const std::string& attributeId, const std::string& fileId) {
    Scope scope(*this, true);
    // Written past ParseValue, which expects a file object from a request. The stored form is the
    // same: the lower-case id as a JSON string.
    WriteValue(Lower(objectId), Lower(attributeId), Json(Lower(fileId)).dump());
}

void OstrandStore::AddModel(int64_t id, const std::string& name, int contentType, const std::string& contentTypeName,
                            const std::vector<std::string>& fileIds) {
    Scope scope(*this, true);
    Statement st(Db(), "INSERT INTO models(id, name, content_type, content_type_name) VALUES(?1, ?2, ?3, ?4)");
    st.Bind(1, id).Bind(2, name).Bind(3, static_cast<int64_t>(contentType)).Bind(4, contentTypeName).Run();
    Statement f(Db(), "INSERT INTO model_files(model_id, file_id) VALUES(?1, ?2)");
    for (const auto& fid : fileIds) {
        f.Bind(1, id).Bind(2, Lower(fid)).Run();
        // SQLite refuses new bindings on a statement that has run and not been reset, so each
        // round ends with a reset.
        f.Reset();
    }
}

void OstrandStore::AddModelLink(const std::string& objectId, int64_t modelId, const std::vector<int64_t>& linkIds) {
    Scope scope(*this, true);
    Statement st(Db(), "INSERT INTO object_models(object_id, model_id, link_ids) VALUES(?1, ?2, ?3)");
    // The numbers are kept as one JSON text, so 3 and 7 become "[3,7]", which ObjectJsonLocked
    // parses back.
    st.Bind(1, Lower(objectId)).Bind(2, modelId).Bind(3, Json(linkIds).dump()).Run();
}

void OstrandStore::SetMeta(const std::string& key, const std::string& value) {
    Scope scope(*this, true);
    // Setting a key again replaces its value.
    Statement st(Db(), "INSERT INTO meta(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2");
    st.Bind(1, key).Bind(2, value).Run();
}

std::optional<std::string> OstrandStore::Meta(const std::string& key) {
    Scope scope(*this, false);
    Statement st(Db(), "SELECT value FROM meta WHERE key = ?1");
    st.Bind(1, key);
    if (!st.Step()) return std::nullopt;
    return st.Text(0);
}

// Stores a token by its hash and clears out expired ones, in the table and in the map, so neither
// grows with old logins. The rows are written first: if a statement throws, the map is unchanged.
void OstrandStore::SaveToken(const std::string& tokenHash, const UserRef& user, int64_t expires) {
    // a login leaves the objects as they are: the next search keeps the tree it has
    Scope scope(*this, Scope::WriteBesideTree);
    // strftime gives text, but expires is an INTEGER column, so SQLite compares the two as
    // numbers. A token whose time equals the present second counts as expired, as in FindToken.
    Statement purge(Db(), "DELETE FROM tokens WHERE expires <= strftime('%s', 'now')");
    purge.Run();
    Statement st(Db(), "INSERT OR REPLACE INTO tokens(hash, user_id, user_name, expires) VALUES(?1, ?2, ?3, ?4)");
    st.Bind(1, tokenHash).Bind(2, user.Id).Bind(3, user.Name).Bind(4, expires).Run();
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::lock_guard lock(FTokenMutex);
    for (auto it = FKnownTokens.begin(); it != FKnownTokens.end();)
        it = it->second.Expires <= now ? FKnownTokens.erase(it) : std::next(it);
    FKnownTokens[tokenHash] = {user, expires};
}

// Looks in the map first and goes to the database only for a hash it does not hold, as after a
// restart. A token found there is kept even when expired, so later requests are refused from
// memory. An unknown hash is not remembered and is looked up again each time.
std::optional<UserRef> OstrandStore::FindToken(const std::string& tokenHash, int64_t now) {
    {
        // Released before the scope below is opened. SaveToken takes this mutex while it holds the
        // write lock, so holding it while waiting for a scope could leave the two threads waiting
        // for each other.
        std::lock_guard lock(FTokenMutex);
        if (auto known = FKnownTokens.find(tokenHash); known != FKnownTokens.end())
            return known->second.Expires > now ? std::optional<UserRef>(known->second.User) : std::nullopt;
    }
    // the request of every API call: read once, then kept (a token changes only by SaveToken)
    Scope scope(*this, false);
    Statement st(Db(), "SELECT user_id, user_name, expires FROM tokens WHERE hash = ?1");
    st.Bind(1, tokenHash);
    if (!st.Step()) return std::nullopt;
    KnownToken token{UserRef{st.Int(0), st.Text(1)}, st.Int(2)};
    std::lock_guard lock(FTokenMutex);
    // emplace leaves an entry that a login stored in the meantime as it is.
    FKnownTokens.emplace(tokenHash, token);
    return token.Expires > now ? std::optional<UserRef>(token.User) : std::nullopt;
}

// ---------------------------------------------------------------- lookups

std::optional<ObjectInfo> OstrandStore::FindObjectLocked(const std::string& id) {
    // Expects a lower-case id and a scope opened by the caller. RequireObject is the form for ids
    // that come from a request.
    Statement st(Db(), std::string("SELECT ") + kObjectColumns + " FROM objects WHERE id = ?1");
    st.Bind(1, id);
    if (!st.Step()) return std::nullopt;
    return ReadObject(st);
}

// Answers 400 for a malformed id and 404 for an unknown one. Callers go on with the Id of the
// result, which is already in the stored form, rather than with the text they were given.
ObjectInfo OstrandStore::RequireObject(const std::string& id) {
    auto o = FindObjectLocked(Id(id));
    if (!o) NotFound("Объект не найден: " + id);
    return *o;
}

std::optional<AttributeDef> OstrandStore::FindAttributeLocked(const std::string& id) {
    Statement st(Db(),
                 "SELECT id, name, type, group_id, group_name, unit_id, unit_name, constraints "
                 "FROM attributes WHERE id = ?1");
    st.Bind(1, id);
    if (!st.Step()) return std::nullopt;
    AttributeDef a;
    a.Id = st.Text(0);
    a.Name = st.Text(1);
    a.Type = static_cast<int>(st.Int(2));
    if (!st.IsNull(3)) {
        a.GroupId = static_cast<int>(st.Int(3));
        a.GroupName = st.Text(4);
    }
    if (!st.IsNull(5)) {
        a.UnitId = static_cast<int>(st.Int(5));
        a.UnitName = st.Text(6);
    }
    a.Constraints = Json::parse(st.Text(7));
    return a;
}

std::optional<ClassDef> OstrandStore::FindClassLocked(const std::string& id) {
    Statement st(Db(), "SELECT id, name, level, icon, parent_id, viewers FROM classes WHERE id = ?1");
    st.Bind(1, id);
    if (!st.Step()) return std::nullopt;
    ClassDef c;
    c.Id = st.Text(0);
    c.Name = st.Text(1);
    c.Level = static_cast<int>(st.Int(2));
    c.Icon = st.Text(3);
    c.ParentId = st.OptionalText(4).value_or("");
    c.Viewers = Json::parse(st.Text(5));
    return c;
}

// Gives a class's own and inherited attributes, the top class first, within a class in the order
// they were attached. An attribute attached at two levels appears once, at the upper one: a parent
// with 1, 2 and a child with 2, 3 give 1, 2, 3 for the child.
std::vector<AttributeDef> OstrandStore::ClassAttributes(const std::string& classId) {
    // the chain from the top class down to this one; guarded against cycles
    std::vector<std::string> chain;
    std::set<std::string> seen;
    // Stops at a class without a parent, at a parent that is not stored, or at a class already
    // visited.
    for (std::string c = classId; !c.empty() && seen.insert(c).second;) {
        chain.push_back(c);
        auto cls = FindClassLocked(c);
        c = cls ? cls->ParentId : std::string();
    }
    std::reverse(chain.begin(), chain.end());
    std::vector<AttributeDef> result;
    std::set<std::string> have;
    Statement st(Db(), "SELECT attribute_id FROM class_attributes WHERE class_id = ?1 ORDER BY seq");
    for (const auto& c : chain) {
        st.Bind(1, c);
        while (st.Step()) {
            std::string aid = st.Text(0);
            // A link to an attribute that has no definition is passed over.
            if (have.insert(aid).second)
                if (auto a = FindAttributeLocked(aid)) result.push_back(*a);
        }
        st.Reset();
    }
    return result;
}

// Clears all lists and not just one, because an attribute added to a class also belongs to the
// classes below it.
void OstrandStore::ForgetStructure() {
    std::lock_guard lock(FCacheMutex);
    FClassAttributes.clear();
}

// The list is built without the mutex, as that takes several queries. Two threads may build the
// same one; emplace keeps the first and both get it. The shared pointer to a const vector lets a
// caller that holds it go on reading after ForgetStructure has emptied the map.
OstrandStore::AttributeList OstrandStore::CachedClassAttributes(const std::string& classId) {
    {
        std::lock_guard lock(FCacheMutex);
        auto it = FClassAttributes.find(classId);
        if (it != FClassAttributes.end()) return it->second;
    }
    auto list = std::make_shared<const std::vector<AttributeDef>>(ClassAttributes(classId));
    std::lock_guard lock(FCacheMutex);
    return FClassAttributes.emplace(classId, std::move(list)).first->second;
}

// Returns the tree of all objects for searches, from the cache while no write has ended since it
// was built, else read anew from the table. The caller gets a share of it, which EndWrite respects
// by patching a copy.
std::shared_ptr<const ObjectTree> OstrandStore::Tree() {
    // the count is read before the objects, so a tree never claims changes it lacks
    const uint64_t generation = FGeneration.load();
    {
        std::lock_guard lock(FCacheMutex);
        if (FTree && FTreeGeneration == generation) return FTree;
    }
    auto tree = std::make_shared<ObjectTree>();
    Statement st(Db(), "SELECT id, name, class_id, parent_id FROM objects ORDER BY seq");
    while (st.Step()) tree->Add(st.Text(0), st.Text(1), st.Text(2), st.OptionalText(3).value_or(""));
    std::lock_guard lock(FCacheMutex);
    // If a write ended during the build, the tree still serves this caller but is not cached, for
    // it may lack that write.
    if (FGeneration.load() == generation) {
        FTree = tree;
        FTreeGeneration = generation;
    }
    return tree;
}

// Called inside a write scope, so the write lock guards the list. Once a Forget is noted the tree
// will be dropped anyway, and further changes are not collected.
void OstrandStore::NoteTreeChange(TreeChange change) {
    if (!FTreeChanges.empty() && FTreeChanges.back().What == TreeChange::Forget) return;
    FTreeChanges.push_back(std::move(change));
}

// A tree built while the write was committed but not yet ended holds its changes already, so
// each is applied only where it is missing.
bool OstrandStore::ApplyTreeChanges(ObjectTree& tree, const std::vector<TreeChange>& changes) {
    using Change = TreeChange;
    // Applied in the order they were noted, since a batch may insert an object and then rename or
    // move it. A false result means the tree cannot be brought up to date and must be dropped.
    for (const Change& c : changes) {
        auto found = tree.Index.find(c.Id);
        switch (c.What) {
            case Change::Insert:
                // Adding a node twice would list the object twice. Repeating a rename or a move
                // only writes the same text again, so those need no such test.
                if (found != tree.Index.end()) break;
                // a new object has the highest sequence number: the end keeps creation order
                tree.Add(c.Id, c.Name, c.ClassId, c.ParentId);
                break;
            case Change::Rename:
                // A rename of an object the tree does not know shows that the two are out of step.
                if (found == tree.Index.end()) return false;
                tree.Nodes[found->second].Name = c.Name;
                break;
            case Change::Move:
                if (found == tree.Index.end()) return false;
                tree.Nodes[found->second].ParentId = tree.Kept(c.ParentId);
                break;
            case Change::Forget: return false;
        }
    }
    return true;
}

// Closes a write or a batch, after its commit and with the write lock still held. Example: at
// generation 7 with a tree of 7, a rename moves the count to 8 and the patched tree becomes 8 too.
// A tree left at 6 stays there, matches no later count, and the next search replaces it.
void OstrandStore::EndWrite(bool failed) {
    std::vector<TreeChange> changes;
    // Empties the shared list, so the next write starts without these changes.
    changes.swap(FTreeChanges);
    std::lock_guard lock(FCacheMutex);
    const uint64_t before = FGeneration.load();
    // Changed under FCacheMutex together with the tree, so Tree cannot see the new count beside a
    // tree not yet patched.
    FGeneration.store(before + 1);
    if (!FTree || FTreeGeneration != before) return;  // no tree kept, or one that missed changes
    if (changes.empty()) {
        FTreeGeneration = before + 1;
        return;
    }
    bool kept = !failed;  // what a failed write left committed is unknown
    if (kept) {
        try {
            // Shares are handed out under the same mutex, so the count cannot rise while the tree
            // is being patched. With no other holder the costly copy is skipped.
            if (FTree.use_count() > 1) FTree = std::make_shared<ObjectTree>(*FTree);  // a search reads it
            kept = ApplyTreeChanges(*FTree, changes);
        } catch (...) {
            // This may run inside the destructor of a Scope, which an exception must not leave. A
            // copy or patch that failed halfway costs only the tree.
            kept = false;
        }
    }
    if (kept)
        FTreeGeneration = before + 1;
    else
        FTree.reset();  // the next search builds it anew
}

// Inherited attributes count too.
bool OstrandStore::ClassHasAttribute(const std::string& classId, const std::string& attributeId) {
    for (const auto& a : *CachedClassAttributes(classId))
        if (a.Id == attributeId) return true;
    return false;
}

std::optional<std::string> OstrandStore::StoredValue(const std::string& objectId, const std::string& attributeId) {
    Statement st(Db(), "SELECT value FROM object_values WHERE object_id = ?1 AND attribute_id = ?2");
    st.Bind(1, objectId).Bind(2, attributeId);
    if (!st.Step()) return std::nullopt;
    return st.Text(0);
}

std::vector<std::pair<std::string, std::string>> OstrandStore::CollectionItems(const std::string& ownerId,
                                                                               const std::string& attributeId) {
    std::vector<std::pair<std::string, std::string>> items;  // (link id, item id)
    // The join leaves out links whose item has no row any more, so each returned id can be read as
    // an object and the total of a page counts only such items.
    Statement st(Db(),
                 "SELECT l.id, l.item_id FROM collection_links l JOIN objects o ON o.id = l.item_id "
                 "WHERE l.owner_id = ?1 AND l.attribute_id = ?2 ORDER BY l.seq");
    st.Bind(1, ownerId).Bind(2, attributeId);
    while (st.Step()) items.emplace_back(st.Text(0), st.Text(1));
    return items;
}

std::vector<std::string> OstrandStore::ChildIds(const std::string& parentId) {
    std::vector<std::string> ids;
    std::optional<Statement> st;
    // The zero id stands for the root, which has no row of its own. Items of collections also have
    // a NULL parent and are kept out of the top level by the second condition.
    if (parentId == kZeroGuid) {
        st.emplace(Db(), "SELECT id FROM objects WHERE parent_id IS NULL AND collection_owner IS NULL ORDER BY seq");
    } else {
        st.emplace(Db(), "SELECT id FROM objects WHERE parent_id = ?1 ORDER BY seq");
        st->Bind(1, parentId);
    }
    while (st->Step()) ids.push_back(st->Text(0));
    return ids;
}

bool OstrandStore::HasChildren(const std::string& id) {
    Statement st(Db(), "SELECT 1 FROM objects WHERE parent_id = ?1 LIMIT 1");
    st.Bind(1, id);
    return st.Step();
}

// Lists the objects above this one from the top down, without the object itself: for A over B over
// C, C gives A, B. The set starts with the object, so a loop among parents ends the walk.
std::vector<std::string> OstrandStore::Ancestors(const std::string& id) {
    std::vector<std::string> up;
    std::set<std::string> seen{id};
    auto o = FindObjectLocked(id);
    for (std::string p = o ? o->ParentId : ""; !p.empty() && seen.insert(p).second;) {
        up.push_back(p);
        auto po = FindObjectLocked(p);
        p = po ? po->ParentId : "";
    }
    std::reverse(up.begin(), up.end());
    return up;
}

// ---------------------------------------------------------------- answers

Json OstrandStore::StructureJson() {
    Scope scope(*this, false);
    Json out = Json::array();
    // Upper levels come first, so a reader that builds the class tree in one pass meets low levels
    // before the higher ones.
    Statement st(Db(), "SELECT id FROM classes ORDER BY level, seq");
    std::vector<std::string> ids;
    while (st.Step()) ids.push_back(st.Text(0));
    for (const auto& id : ids) {
        auto c = FindClassLocked(id);
        Json cls = {{"Id", c->Id}, {"Name", c->Name}, {"Level", c->Level}, {"Icon", c->Icon}, {"Viewers", c->Viewers}};
        // Parent, Group and Unit are left out when there is none, rather than sent as null.
        if (!c->ParentId.empty()) cls["Parent"] = {{"Id", c->ParentId}};
        Json atts = Json::array();
        for (const auto& a : *CachedClassAttributes(id)) {
            Json att = {{"Id", a.Id}, {"Name", a.Name}, {"Type", a.Type}, {"Constraints", a.Constraints}};
            if (a.GroupId) att["Group"] = {{"Id", *a.GroupId}, {"Name", a.GroupName}};
            if (a.UnitId) att["Unit"] = {{"Id", *a.UnitId}, {"Name", a.UnitName}};
            atts.push_back(std::move(att));
        }
        cls["Attributes"] = std::move(atts);
        out.push_back(std::move(cls));
    }
    return out;
}

// Returns null for an unknown file, which callers use as the test for existence. The data column
// is not asked for, so describing a large file stays cheap.
Json OstrandStore::FileDescription(const std::string& fileId) {
    Statement st(Db(), "SELECT id, name, version, hash FROM files WHERE id = ?1");
    st.Bind(1, fileId);
    if (!st.Step()) return Json();
    return {{"Id", st.Text(0)}, {"Name", st.Text(1)}, {"Version", st.Int(2)}, {"Hash", st.Text(3)}};
}

// Turns stored JSON into what a client sees. Files and object links are stored as a bare id and
// filled in here, so a renamed target shows its present name; null means that the target is gone.
Json OstrandStore::ValueAnswer(const AttributeDef& att, const std::string& stored) {
    Json v = Json::parse(stored);
    switch (att.Type) {
        case AttType::File: return FileDescription(v.get<std::string>());
        case AttType::ObjectLink: {
            auto target = FindObjectLocked(v.get<std::string>());
            if (!target) return Json();
            return {{"Id", target->Id}, {"Name", target->Name}};
        }
        default: return v;
    }
}

// Opens the scope and checks the id. Methods that already hold a scope call ObjectJsonLocked
// directly.
Json OstrandStore::ObjectJson(const std::string& id) {
    Scope scope(*this, false);
    return ObjectJsonLocked(Id(id));
}

// Builds the full answer for one object. The class's attribute list, not the stored values,
// decides what is shown, so a value whose attribute the class does not have stays out. Attributes
// without a value, empty collections and links to missing targets are left out rather than sent
// empty.
Json OstrandStore::ObjectJsonLocked(const std::string& id) {
    ObjectInfo o = RequireObject(id);
    std::string className;
    {
        Statement cls(Db(), "SELECT name FROM classes WHERE id = ?1");
        cls.Bind(1, o.ClassId);
        if (cls.Step()) className = cls.Text(0);
    }
    std::map<std::string, std::string> values;
    {
        // All values in one query, then looked up by attribute in the loop below, instead of a
        // query per attribute.
        Statement st(Db(), "SELECT attribute_id, value FROM object_values WHERE object_id = ?1");
        st.Bind(1, o.Id);
        while (st.Step()) values.emplace(st.Text(0), st.Text(1));
    }
    Json attrs = Json::object();
    for (const auto& a : *CachedClassAttributes(o.ClassId)) {
        if (IsCollectionType(a.Type)) {
            Statement items(Db(),
                            "SELECT l.item_id, o.name FROM collection_links l JOIN objects o ON o.id = l.item_id "
                            "WHERE l.owner_id = ?1 AND l.attribute_id = ?2 ORDER BY l.seq");
            items.Bind(1, o.Id).Bind(2, a.Id);
            Json list = Json::array();
            while (items.Step()) list.push_back({{"Id", items.Text(0)}, {"Name", items.Text(1)}});
            if (list.empty()) continue;
            attrs[a.Id] = {{"Id", a.Id}, {"Type", a.Type}, {"Value", std::move(list)}};
        } else if (IsValueType(a.Type)) {
            auto stored = values.find(a.Id);
            if (stored == values.end()) continue;
            Json v = ValueAnswer(a, stored->second);
            if (v.is_null()) continue;
            attrs[a.Id] = {{"Id", a.Id}, {"Type", a.Type}, {"Value", std::move(v)}};
        }
    }
    Json out = {{"Id", o.Id},
                {"Name", o.Name},
                {"Entity", {{"Id", o.ClassId}, {"Name", className}}},
                {"Attributes", std::move(attrs)},
                {"Owner", {{"Id", o.OwnerId}, {"Name", o.OwnerName}}},
                {"CreationDate", o.Created},
                {"ModificationDate", o.Modified}};
    Statement st(Db(),
                 "SELECT m.id, m.name, m.content_type, m.content_type_name, om.link_ids FROM object_models om "
                 "JOIN models m ON m.id = om.model_id WHERE om.object_id = ?1 ORDER BY om.seq");
    st.Bind(1, o.Id);
    Json links = Json::array();
    while (st.Step())
        links.push_back({{"Id", st.Int(0)},
                         {"Name", st.Text(1)},
                         {"ContentType", {{"Id", st.Int(2)}, {"Name", st.Text(3)}}},
                         {"Ids", Json::parse(st.Text(4))}});
    if (!links.empty()) out["ModelLinks"] = std::move(links);
    return out;
}

Json OstrandStore::ChildrenJson(const std::string& id) {
    Scope scope(*this, false);
    std::string pid = Id(id);
    // The root has no row, so it is exempt from the check; an unknown id is answered 404 and not
    // with an empty list.
    if (pid != kZeroGuid) RequireObject(pid);
    Json out = Json::array();
    for (const auto& cid : ChildIds(pid)) {
        auto c = FindObjectLocked(cid);
        Json e = {{"Id", c->Id}, {"Name", c->Name}, {"Entity", {{"Id", c->ClassId}}}};
        // The key is present only when it is true.
        if (HasChildren(c->Id)) e["HasChildren"] = true;
        out.push_back(std::move(e));
    }
    return out;
}

Json OstrandStore::PathJson(const std::string& id) {
    Scope scope(*this, false);
    ObjectInfo o = RequireObject(id);
    Json list = Json::array();
    std::vector<std::string> chain = Ancestors(o.Id);
    chain.push_back(o.Id);
    for (const auto& aid : chain) {
        auto a = FindObjectLocked(aid);
        list.push_back({{"Id", a->Id}, {"Name", a->Name}, {"Entity", {{"Id", a->ClassId}}}});
    }
    return {{"AncestorsOrSelf", std::move(list)}};
}

// Answers a tree opened just far enough to show one object: at each level from the parent down,
// all siblings, with the next level hung under the node on the way. For A over B over C over D,
// parent A and object D, the ancestors A, B, C give the chain B, C, D, and the children of A, B
// and C are listed.
Json OstrandStore::BranchJson(const std::string& parentId, const std::string& id) {
    Scope scope(*this, false);
    std::string pid = Id(parentId);
    ObjectInfo target = RequireObject(id);
    std::string parentName = "_Root";
    if (pid != kZeroGuid) parentName = RequireObject(pid).Name;
    // the chain of nodes strictly below the parent down to the object
    std::vector<std::string> up = Ancestors(target.Id);
    std::vector<std::string> chain;
    if (pid == kZeroGuid) {
        chain = up;
    } else {
        // The given parent must be among the ancestors. An object is not its own ancestor, so
        // asking for a branch from an object to itself is answered 404 too.
        auto it = std::find(up.begin(), up.end(), pid);
        if (it == up.end()) NotFound("Объект " + target.Id + " не лежит ниже объекта " + pid);
        chain.assign(it + 1, up.end());
    }
    chain.push_back(target.Id);

    Json root = {{"Id", pid}, {"Name", parentName}, {"HasChildren", true}};
    Json* level = &root;
    std::string current = pid;
    for (size_t depth = 0; depth < chain.size(); ++depth) {
        Json children = Json::array();
        size_t branchIndex = 0;
        for (const auto& cid : ChildIds(current)) {
            auto c = FindObjectLocked(cid);
            Json e = {{"Id", c->Id}, {"Name", c->Name}, {"Entity", {{"Id", c->ClassId}}}};
            if (HasChildren(c->Id)) e["HasChildren"] = true;
            // Taken before the push, so the size is the index this child is about to get.
            if (cid == chain[depth]) branchIndex = children.size();
            children.push_back(std::move(e));
        }
        (*level)["Children"] = std::move(children);
        // The object itself is listed but not opened: its own children are only hinted at by
        // HasChildren.
        if (depth + 1 == chain.size()) break;
        // The pointer stays valid because this array is already in its final place and gets no
        // more elements; the next round only adds Children to the chosen one.
        level = &(*level)["Children"][branchIndex];
        current = chain[depth];
    }
    return root;
}

Json OstrandStore::CollectionPage(const std::string& ownerId, const std::string& attributeId, const Page& page) {
    Scope scope(*this, false);
    ObjectInfo owner = RequireObject(ownerId);
    // 0 accepts either kind of collection.
    AttributeDef att = CollectionAttribute(owner, attributeId, 0);
    auto items = CollectionItems(owner.Id, att.Id);
    Json result = Json::array();
    // Only the objects of the page are built, while Total counts the whole collection. With 25
    // items, Skip 20 and Take 10, this runs from 20 to 24 and returns 5 results with Total 25. A
    // Skip past the end gives an empty list.
    for (int64_t i = page.Skip; i < static_cast<int64_t>(items.size()) && i < page.Skip + page.Take; ++i)
        result.push_back({{"Object", ObjectJsonLocked(items[static_cast<size_t>(i)].second)},
                          {"Id", items[static_cast<size_t>(i)].first}});
    return {{"Total", items.size()}, {"Result", std::move(result)}};
}

Json OstrandStore::ModelContent(int64_t modelId) {
    Scope scope(*this, false);
    Statement m(Db(), "SELECT 1 FROM models WHERE id = ?1");
    m.Bind(1, modelId);
    // Without this check an unknown model would look like one that has no files.
    if (!m.Step()) NotFound("Модель не найдена: " + std::to_string(modelId));
    Statement st(Db(), "SELECT file_id FROM model_files WHERE model_id = ?1 ORDER BY seq");
    st.Bind(1, modelId);
    Json out = Json::array();
    while (st.Step()) {
        Json d = FileDescription(st.Text(0));
        if (!d.is_null()) out.push_back(std::move(d));
    }
    return out;
}

// ---------------------------------------------------------------- changes

std::optional<std::string> OstrandStore::ParseValue(const AttributeDef& att, const Json& value,
                                                    const std::string& currentFile) {
    // ParseValue returns the JSON text to store, or nullopt when the value is to be removed.
    // refuse always throws; its return type is there so that each branch can simply return it.
    auto refuse = [&](const std::string& why) -> std::optional<std::string> {
        BadRequest("Недопустимое значение атрибута \"" + att.Name + "\" (" + att.Id + "): " + why);
    };
    if (value.is_null()) return std::nullopt;
    switch (att.Type) {
        case AttType::Number:
            if (!value.is_number()) return refuse("ожидается число");
            return value.dump();
        case AttType::String:
        case AttType::Text:
            if (!value.is_string()) return refuse("ожидается строка");
            return value.dump();
        case AttType::Date:
        case AttType::Time:
        case AttType::DateTime: {
            if (!value.is_string()) return refuse("ожидается дата");
            // All three date types are stored in the same full form, so a time without a date is
            // refused too.
            auto d = NormaliseDate(value.get<std::string>());
            if (!d) return refuse("дата не в форме YYYY-MM-DDThh:mm:ss");
            return Json(*d).dump();
        }
        case AttType::File: {
            if (!value.is_object()) return refuse("ожидается объект файла");
            std::string token = value.value("TempToken", "");
            std::string hash =
                value.contains("Hash") && value["Hash"].is_string() ? value["Hash"].get<std::string>() : "";
            // A token alone makes a new file from an upload. When a Hash comes with it, the token
            // is ignored and the Id below must name a stored file.
            if (!token.empty() && hash.empty()) {
                Statement up(Db(), "SELECT name, data FROM uploads WHERE token = ?1");
                up.Bind(1, token);
                if (!up.Step()) return refuse("временный файл не найден");
                std::string name = up.Text(0), data = up.Blob(1);
                int64_t version = 1;
                // currentFile is the attribute's stored JSON. If its file has version 2, the new
                // one gets 3; without a file, or when its row is missing, counting starts at 1.
                // The earlier file keeps its row and id.
                if (!currentFile.empty()) {
                    Statement cur(Db(), "SELECT version FROM files WHERE id = ?1");
                    cur.Bind(1, Json::parse(currentFile).get<std::string>());
                    if (cur.Step()) version = cur.Int(0) + 1;
                }
                std::string fileId = RandomGuid();
                Statement ins(Db(), "INSERT INTO files(id, name, version, hash, data) VALUES(?1, ?2, ?3, ?4, ?5)");
                ins.Bind(1, fileId).Bind(2, name).Bind(3, version).Bind(4, Sha256Hex(data)).BindBlob(5, data);
                ins.Run();
                return Json(fileId).dump();
            }
            std::string fid = value.value("Id", "");
            // The form is tested first, so only a proper id reaches the query.
            if (!IsGuid(fid) || FileDescription(Lower(fid)).is_null()) return refuse("файл не найден");
            return Json(Lower(fid)).dump();
        }
        case AttType::ObjectLink: {
            std::string target = value.is_object()   ? value.value("Id", "")
                                 : value.is_string() ? value.get<std::string>()
                                                     : "";
            // An empty or zero id removes the link; any other id must name an existing object.
            if (target.empty() || target == kZeroGuid) return std::nullopt;
            if (!IsGuid(target) || !FindObjectLocked(Lower(target))) return refuse("объект ссылки не найден");
            return Json(Lower(target)).dump();
        }
        // Collections end here: their content is held as links and not as a value.
        default: return refuse("тип атрибута не хранит значений");
    }
}

// Having no value means having no row, so readers need not handle a stored null. The primary key
// allows one value per object and attribute, and a second write replaces it.
void OstrandStore::WriteValue(const std::string& objectId, const std::string& attributeId,
                              const std::optional<std::string>& stored) {
    if (stored) {
        Statement st(Db(),
                     "INSERT INTO object_values(object_id, attribute_id, value) VALUES(?1, ?2, ?3) "
                     "ON CONFLICT(object_id, attribute_id) DO UPDATE SET value = ?3");
        st.Bind(1, objectId).Bind(2, attributeId).Bind(3, *stored).Run();
    } else {
        Statement st(Db(), "DELETE FROM object_values WHERE object_id = ?1 AND attribute_id = ?2");
        st.Bind(1, objectId).Bind(2, attributeId).Run();
    }
}

// Moves only the modification time. Changes of values or collections call it; Rename and MoveTo
// set the time in their own statement.
void OstrandStore::Touch(const std::string& id) {
    Statement st(Db(), "UPDATE objects SET modified = ?2 WHERE id = ?1");
    st.Bind(1, id).Bind(2, NowText()).Run();
}

// Checks and writes the items one by one, so a bad third item is found after two have been
// written. Both callers therefore hold a Transaction, which takes the first two back. With
// answered false the echo is skipped, which saves the lookups of link targets and files.
Json OstrandStore::ApplyAttributes(const ObjectInfo& obj, const std::vector<Json>& items, bool answered) {
    // The named pointer keeps a share of the list for as long as atts refers to it.
    AttributeList list = CachedClassAttributes(obj.ClassId);
    const std::vector<AttributeDef>& atts = *list;
    Json answer = Json::array();
    for (const auto& item : items) {
        if (!item.is_object() || !item.contains("Id") || !item["Id"].is_string())
            BadRequest("Элемент без \"Id\" атрибута");
        std::string aid = Lower(item["Id"].get<std::string>());
        auto it = std::find_if(atts.begin(), atts.end(), [&](const AttributeDef& a) { return a.Id == aid; });
        if (it == atts.end()) BadRequest("Атрибут " + aid + " не принадлежит классу объекта");
        if (!IsValueType(it->Type)) BadRequest("Атрибут \"" + it->Name + "\" не хранит значений");
        // An item without "Value" is treated like null and clears the attribute.
        Json value = item.contains("Value") ? item["Value"] : Json();
        // Read anew for each item, so an attribute given twice is handled in order and the second
        // entry sees what the first has stored.
        std::string current = StoredValue(obj.Id, aid).value_or("");
        auto stored = ParseValue(*it, value, current);
        WriteValue(obj.Id, aid, stored);
        if (answered) answer.push_back({{"Id", aid}, {"Value", stored ? ValueAnswer(*it, *stored) : Json()}});
    }
    Touch(obj.Id);
    return answer;
}

Json OstrandStore::PutAttributes(const std::string& id, const Json& body) {
    Scope scope(*this, true);
    if (!body.is_array()) BadRequest("Ожидается массив значений атрибутов");
    ObjectInfo o = RequireObject(id);
    Transaction tx(Db());
    Json answer = ApplyAttributes(o, std::vector<Json>(body.begin(), body.end()));
    tx.Commit();
    return answer;
}

Json OstrandStore::CreateObject(const std::string& parentId, const Json& body, const UserRef& user) {
    Scope scope(*this, true);
    std::string pid = Id(parentId);
    if (pid != kZeroGuid) RequireObject(pid);
    if (!body.is_object()) BadRequest("Ожидается объект");
    std::string name = body.value("Name", "");
    // A name of blanks alone is refused like a missing one.
    if (name.find_first_not_of(" \t\r\n") == std::string::npos) BadRequest("Не задано имя объекта");
    std::string classId = body.contains("Entity") && body["Entity"].is_object() ? body["Entity"].value("Id", "") : "";
    if (!IsGuid(classId) || !FindClassLocked(Lower(classId))) BadRequest("Класс не найден: " + classId);
    Transaction tx(Db());
    std::string newId = InsertObject("", name, classId, pid, "", user);
    tx.Commit();
    // Read on the writing connection inside the same scope, which sees the new row even though the
    // batch may not be committed yet.
    return ObjectJsonLocked(newId);
}

void OstrandStore::Rename(const std::string& id, const std::string& name) {
    Scope scope(*this, true);
    ObjectInfo o = RequireObject(id);
    if (name.find_first_not_of(" \t\r\n") == std::string::npos) BadRequest("Не задано имя объекта");
    // Writing JSON fails on text that is not UTF-8, so a bad name stored here would break later
    // answers that contain it. The message shows the name with its bad bytes replaced for the same
    // reason.
    if (!IsUtf8(name))
        BadRequest("Новое имя объекта " + Json(name).dump(-1, ' ', false, Json::error_handler_t::replace) +
                   " не в кодировке UTF-8");
    Statement st(Db(), "UPDATE objects SET name = ?2, modified = ?3 WHERE id = ?1");
    st.Bind(1, o.Id).Bind(2, name).Bind(3, NowText()).Run();
    NoteTreeChange({TreeChange::Rename, o.Id, name, {}, {}});
}

void OstrandStore::MoveTo(const std::string& id, const std::string& parentId) {
    Scope scope(*this, true);
    ObjectInfo o = RequireObject(id);
    if (!o.CollectionOwner.empty()) BadRequest("Элемент коллекции нельзя перенести");
    std::string pid = Id(parentId);
    // Refuses a move that would make a loop. For A over B over C, moving A under C finds A among
    // the ancestors of C; allowing it would cut all three off from the root. A move to the root
    // cannot make a loop and skips the test.
    if (pid != kZeroGuid) {
        RequireObject(pid);
        std::vector<std::string> up = Ancestors(pid);
        if (pid == o.Id || std::find(up.begin(), up.end(), o.Id) != up.end())
            BadRequest("Объект нельзя перенести внутрь самого себя");
    }
    Statement st(Db(), "UPDATE objects SET parent_id = ?2, modified = ?3 WHERE id = ?1");
    st.Bind(1, o.Id).BindOptional(2, pid == kZeroGuid ? std::nullopt : std::optional<std::string>(pid));
    st.Bind(3, NowText()).Run();
    // In the tree the top level is an empty parent, in the table NULL.
    NoteTreeChange({TreeChange::Move, o.Id, {}, {}, pid == kZeroGuid ? std::string() : pid});
}

void OstrandStore::Delete(const std::string& id) {
    Scope scope(*this, true);
    ObjectInfo o = RequireObject(id);
    Transaction tx(Db());
    DeleteLocked(o);
    tx.Commit();
}

// Deletes an object with all that depends on it. Needs a Transaction of the caller, since it runs
// many statements. Rows of files and models stay; only the object's links to models go.
void OstrandStore::DeleteLocked(const ObjectInfo& o) {
    // the subtree, and the items of object collections owned by anything in it
    std::vector<std::string> doomed{o.Id};
    std::set<std::string> seen{o.Id};
    Statement kids(Db(), "SELECT id FROM objects WHERE parent_id = ?1 OR collection_owner = ?1");
    // The list grows while it is walked, so children of children are found in turn. It goes by
    // index because push_back may move the elements, and the set keeps an object reachable both as
    // child and as collection item from being listed twice.
    for (size_t i = 0; i < doomed.size(); ++i) {
        kids.Bind(1, doomed[i]);
        while (kids.Step()) {
            std::string k = kids.Text(0);
            if (seen.insert(k).second) doomed.push_back(k);
        }
        kids.Reset();
    }
    NoteTreeChange({TreeChange::Forget, {}, {}, {}, {}});  // the tree is built anew without them
    // Both directions: the collections the object owns and those it is an item of.
    Statement links(Db(), "DELETE FROM collection_links WHERE owner_id = ?1 OR item_id = ?1");
    Statement vals(Db(), "DELETE FROM object_values WHERE object_id = ?1");
    // Clears values in other objects that point to the deleted one. The inner query limits this by
    // attribute type, so a text that merely equals the id is kept.
    Statement refs(Db(),
                   "DELETE FROM object_values WHERE value = ?1 AND attribute_id IN "
                   "(SELECT id FROM attributes WHERE type = 8)");
    Statement models(Db(), "DELETE FROM object_models WHERE object_id = ?1");
    Statement obj(Db(), "DELETE FROM objects WHERE id = ?1");
    for (const auto& d : doomed) {
        for (Statement* st : {&links, &vals, &models, &obj}) {
            st->Bind(1, d).Run();
            st->Reset();
        }
        // Separate from the loop above because this one needs the id as it is stored in a value, a
        // JSON string with quotes.
        refs.Bind(1, Json(d).dump()).Run();
        refs.Reset();
    }
}

// Checks that the attribute exists (404), belongs to the owner's class and is a collection (400).
// A wantedType of 0 takes either kind; any other number must match exactly.
AttributeDef OstrandStore::CollectionAttribute(const ObjectInfo& owner, const std::string& attributeId,
                                               int wantedType) {
    std::string aid = Id(attributeId);
    auto att = FindAttributeLocked(aid);
    if (!att) NotFound("Атрибут не найден: " + aid);
    if (!ClassHasAttribute(owner.ClassId, aid)) BadRequest("Атрибут " + aid + " не принадлежит классу объекта");
    if (wantedType ? att->Type != wantedType : !IsCollectionType(att->Type))
        BadRequest("Атрибут \"" + att->Name + "\" не является коллекцией нужного вида");
    return *att;
}

Json OstrandStore::AddCollectionItem(const std::string& ownerId, const std::string& attributeId, const Json& body,
                                     const UserRef& user) {
    std::string itemId, linkId;
    {
        // The inner block ends the write scope before the read begins. Nested inside it, the read
        // would use the writing connection and keep other writers out while the answer is built.
        Scope scope(*this, true);
        std::tie(itemId, linkId) = InsertCollectionItem(ownerId, attributeId, body, user);
    }
    // the answer is read after the change, beside the writes that follow it
    Scope scope(*this, false);
    return {{"Object", ObjectJsonLocked(itemId)}, {"Id", linkId}};
}

std::pair<std::string, std::string> OstrandStore::InsertCollectionItem(const std::string& ownerId,
                                                                       const std::string& attributeId, const Json& body,
                                                                       const UserRef& user) {
    ObjectInfo owner = RequireObject(ownerId);
    AttributeDef att = CollectionAttribute(owner, attributeId, 9);
    if (!body.is_object()) BadRequest("Ожидается объект");
    std::string classId = body.contains("Entity") && body["Entity"].is_object() ? body["Entity"].value("Id", "") : "";
    if (!IsGuid(classId) || !FindClassLocked(Lower(classId))) BadRequest("Класс элемента не найден: " + classId);
    std::string name = body.value("Name", "");
    std::vector<Json> values;
    // The request maps attribute ids to entries, while ApplyAttributes wants a list with the id in
    // each entry: key K with {"Value": 5} becomes {"Id": K, "Value": 5}. An "Id" inside the entry
    // wins over the key, and an entry that is not an object counts as one without a value.
    if (body.contains("Attributes") && body["Attributes"].is_object())
        for (const auto& [key, v] : body["Attributes"].items()) {
            Json item = v.is_object() ? v : Json::object();
            if (!item.contains("Id")) item["Id"] = key;
            values.push_back(item);
        }
    // Item, values and link form one change: a refused value leaves neither an item nor a link
    // behind.
    Transaction tx(Db());
    // The item gets no parent, only a collection owner, which keeps it out of the tree's top level
    // and lets DeleteLocked find it with its owner.
    std::string itemId = InsertObject("", name, classId, "", owner.Id, user);
    ApplyAttributes(*FindObjectLocked(itemId), values, false);
    std::string linkId = RandomGuid();
    Statement st(Db(), "INSERT INTO collection_links(id, owner_id, attribute_id, item_id) VALUES(?1, ?2, ?3, ?4)");
    st.Bind(1, linkId).Bind(2, owner.Id).Bind(3, att.Id).Bind(4, itemId).Run();
    Touch(owner.Id);
    tx.Commit();
    return {itemId, linkId};
}

Json OstrandStore::AddReferences(const std::string& ownerId, const std::string& attributeId,
                                 const std::vector<std::string>& targets) {
    std::vector<std::pair<std::string, std::string>> links;  // (item id, link id) per target
    {
        Scope scope(*this, true);
        ObjectInfo owner = RequireObject(ownerId);
        AttributeDef att = CollectionAttribute(owner, attributeId, 10);
        std::vector<std::string> ids;
        // All targets are checked before anything is written, so one unknown object refuses the
        // whole request.
        for (const auto& t : targets) ids.push_back(RequireObject(t).Id);
        Transaction tx(Db());
        // each target's link looked up by the target (few collections hold it): the collection
        // is never read whole
        Statement existing(Db(),
                           "SELECT id FROM collection_links INDEXED BY links_item "
                           "WHERE item_id = ?3 AND owner_id = ?1 AND attribute_id = ?2 ORDER BY seq LIMIT 1");
        Statement insert(Db(),
                         "INSERT INTO collection_links(id, owner_id, attribute_id, item_id) VALUES(?1, ?2, ?3, ?4)");
        for (const auto& t : ids) {
            std::string linkId;
            // This also sees links inserted in earlier rounds, so a target named twice gets one
            // link and appears twice in the answer with the same id.
            existing.Bind(1, owner.Id).Bind(2, att.Id).Bind(3, t);
            if (existing.Step()) {
                linkId = existing.Text(0);  // already referenced: the existing link
            } else {
                linkId = RandomGuid();
                insert.Bind(1, linkId).Bind(2, owner.Id).Bind(3, att.Id).Bind(4, t).Run();
                insert.Reset();
            }
            existing.Reset();
            links.emplace_back(t, linkId);
        }
        Touch(owner.Id);
        tx.Commit();
    }
    // the answer is read after the change, beside the writes that follow it
    Scope scope(*this, false);
    Json out = Json::array();
    for (const auto& [item, link] : links) out.push_back({{"Object", ObjectJsonLocked(item)}, {"Id", link}});
    return out;
}

void OstrandStore::RemoveCollectionLink(const std::string& ownerId, const std::string& linkId) {
    Scope scope(*this, true);
    ObjectInfo owner = RequireObject(ownerId);
    std::string lid = Id(linkId);
    // The owner is part of the condition: a link of another object's collection is answered 404.
    Statement st(Db(),
                 "SELECT l.item_id, a.type FROM collection_links l JOIN attributes a ON a.id = l.attribute_id "
                 "WHERE l.id = ?1 AND l.owner_id = ?2");
    st.Bind(1, lid).Bind(2, owner.Id);
    if (!st.Step()) NotFound("Связь коллекции не найдена: " + lid);
    std::string item = st.Text(0);
    int type = static_cast<int>(st.Int(1));
    // Item and type have been copied out; the query is ended before its table is changed.
    st.Reset();
    // the link and an object collection's item go in one transaction
    Transaction tx(Db());
    Statement del(Db(), "DELETE FROM collection_links WHERE id = ?1");
    del.Bind(1, lid).Run();
    Touch(owner.Id);
    if (type == AttType::ObjectCollection) {
        auto io = FindObjectLocked(item);
        // Object and owner must agree, so an item that was only linked into the collection loses
        // its link and stays. A missing item is passed over.
        if (io && io->CollectionOwner == owner.Id)
            DeleteLocked(*io);  // an item of an object collection lives only in its collection
    }
    tx.Commit();
}

// Reduces what a client sent to a bare file name and refuses what cannot serve as one.
std::string UploadFileName(const std::string& given) {
    std::string name = BaseName(given);
    if (name.empty()) BadRequest("Не задано имя файла");
    // Bad bytes are replaced, since a strict dump would throw on the very names that are about to
    // be refused.
    const std::string shown = Json(name).dump(-1, ' ', false, Json::error_handler_t::replace);
    if (name == "." || name == ".." || name.find('\0') != std::string::npos)
        BadRequest("Недопустимое имя файла: " + shown);
    if (!IsUtf8(name))
        BadRequest("Имя файла " + shown +
                   " не в кодировке UTF-8: имя файла в запросе на загрузку должно быть передано в UTF-8");
    return name;
}

namespace {
// The writer's cache while an upload's pages pass through it: it had filled the whole cache.
constexpr size_t kUploadCache = 2u << 20;
}  // namespace

// the log's index takes 32 KiB for each 4 096 pages written
size_t OstrandStore::UploadHolds(size_t bytes) { return kUploadCache + bytes / 512 + (64u << 10); }

Json OstrandStore::Upload(const std::string& fileName, std::string_view data) {
    // Checked before the scope, so a bad name is refused without waiting for the write lock.
    std::string name = UploadFileName(fileName);
    Scope scope(*this, Scope::WriteAlone);
    std::string token = RandomToken(24);
    // Declared before the transaction and so destroyed after it: the bound on the cache holds
    // through the commit or the rollback.
    SqliteDb::CacheBound cache(Db(), kUploadCache);
    // the bytes go into the row in pieces: binding them whole took a copy, and the row's record another
    Transaction tx(Db());
    Statement st(Db(), "INSERT INTO uploads(token, name, created, data) VALUES(?1, ?2, ?3, ?4)");
    // Reserves the full size at once, because SQLite's blob writes can fill a value but not
    // lengthen it.
    st.Bind(1, token).Bind(2, name).Bind(3, NowText()).BindZeroBlob(4, data.size()).Run();
    // LastRowId must be read right after the insert, before another insert on this connection. The
    // transaction hides the row of zeros until its bytes are in.
    Db().WriteBlob("uploads", "data", Db().LastRowId(), data);
    tx.Commit();
    return {{"TempToken", token}, {"Name", name}, {"Extension", Extension(name)}};
}

// Serves both stored files and uploads not yet attached. A text in the form of an id is tried as a
// file first and then as a token; nullopt means that neither exists.
std::optional<std::string> OstrandStore::Content(const std::string& idOrToken) {
    Scope scope(*this, false);
    if (IsGuid(idOrToken)) {
        Statement st(Db(), "SELECT data FROM files WHERE id = ?1");
        st.Bind(1, Lower(idOrToken));
        if (st.Step()) return st.Blob(0);
    }
    Statement up(Db(), "SELECT data FROM uploads WHERE token = ?1");
    up.Bind(1, idOrToken);
    if (up.Step()) return up.Blob(0);
    return std::nullopt;
}

// ---------------------------------------------------------------- search

Json OstrandStore::SearchPage(const Json& definition, const Page& page) {
    Scope scope(*this, false);
    SearchResult found = ObjectSearch(*this).Run(definition, page);
    Json result = Json::array();
    // "Id" repeats the object's id, so a hit has the same shape as an entry of CollectionPage,
    // where that field is the id of the link.
    for (const std::string& id : found.Page) result.push_back({{"Object", ObjectJsonLocked(id)}, {"Id", id}});
    return {{"Total", found.Total}, {"Result", std::move(result)}};
}

}  // namespace cvp::standin
