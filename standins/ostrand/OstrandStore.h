#pragma once
// The stand-in's data: structure (classes, attributes), objects with their values,
// collection links, files, uploads and models, kept in SQLite, and the JSON forms in
// which the REST API hands them out. Every method is safe to call from several threads:
// changes go one at a time through the writing connection, while reads run side by side,
// each on a reading connection of its own and a snapshot of the last committed state.
#include "standins/ostrand/ReaderPool.h"
#include "standins/ostrand/SqliteDb.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace cvp::standin {

using Json = nlohmann::json;

inline const std::string kZeroGuid = "00000000-0000-0000-0000-000000000000";

// A request the store refuses; Status is the HTTP status the server answers with.
class RequestError : public std::runtime_error {
public:
    RequestError(int status, const std::string& message) : std::runtime_error(message), FStatus(status) {}
    int Status() const { return FStatus; }

private:
    int FStatus;
};

struct ClassDef {
    std::string Id, Name, Icon, ParentId;
    int Level = 1;
    Json Viewers = Json::array();
};

struct AttributeDef {
    std::string Id, Name;
    int Type = 2;
    std::optional<int> GroupId, UnitId;
    std::string GroupName, UnitName;
    Json Constraints = Json::array();  // [{"Type":1,"EntityId":…}|{"Type":3,"ObjectRootId":…}]
};

struct ObjectInfo {
    int64_t Seq = 0;
    std::string Id, Name, ClassId, ParentId;  // ParentId empty at the top level
    std::string CollectionOwner;              // set for items of an object collection
    int64_t OwnerId = 0;
    std::string OwnerName, Created, Modified;
};

struct UserRef {
    int64_t Id = 0;
    std::string Name;
};

struct Page {
    int64_t Skip = 0;
    int64_t Take = 100;
};

struct ObjectTree;

class OstrandStore {
public:
    explicit OstrandStore(const std::string& dbPath, ReaderLimits readers = {});
    // Reading connections open now.
    size_t OpenReaders() const { return FReaders.Open(); }

    // True while the database has no structure yet (a fresh file).
    bool IsEmpty();

    // --- loading (demo data) ---
    void AddClass(const ClassDef& cls);
    void AddAttribute(const AttributeDef& att);
    void AddClassAttribute(const std::string& classId, const std::string& attributeId);
    // Creates an object with a given id (empty: a random one); returns the id. An item of an
    // object collection has no parent but its collection's owner.
    std::string AddObject(const std::string& id, const std::string& name, const std::string& classId,
                          const std::string& parentId, const UserRef& owner, const std::string& collectionOwner = "");
    // Sets a value in its answer form ("Value" as a client would send it).
    void SetValue(const std::string& objectId, const std::string& attributeId, const Json& value);
    std::string AddCollectionLink(const std::string& ownerId, const std::string& attributeId,
                                  const std::string& itemId);
    // Stores a file; returns its id.
    std::string AddFile(const std::string& id, const std::string& name, const std::string& data);
    void AttachFile(const std::string& objectId, const std::string& attributeId, const std::string& fileId);
    void AddModel(int64_t id, const std::string& name, int contentType, const std::string& contentTypeName,
                  const std::vector<std::string>& fileIds);
    void AddModelLink(const std::string& objectId, int64_t modelId, const std::vector<int64_t>& linkIds);
    void SetMeta(const std::string& key, const std::string& value);
    std::optional<std::string> Meta(const std::string& key);
    // Runs fn inside one transaction (used by the demo loader).
    template <class Fn>
    void InTransaction(Fn&& fn) {
        Scope scope(*this, true);
        Transaction tx(Db());
        fn();
        tx.Commit();
    }

    // --- access tokens, kept by their hash so that they outlive a restart ---
    // expires and now: seconds since the epoch.
    void SaveToken(const std::string& tokenHash, const UserRef& user, int64_t expires);
    // The user of a token that has not expired (expired ones are dropped at the next SaveToken).
    // A token found once is answered from memory after, without a read of the database.
    std::optional<UserRef> FindToken(const std::string& tokenHash, int64_t now);

    // --- answers of the REST API ---
    Json StructureJson();
    Json ObjectJson(const std::string& id);
    Json ChildrenJson(const std::string& id);
    Json PathJson(const std::string& id);
    Json BranchJson(const std::string& parentId, const std::string& id);
    Json CollectionPage(const std::string& ownerId, const std::string& attributeId, const Page& page);
    Json ModelContent(int64_t modelId);

    // --- changes ---
    Json CreateObject(const std::string& parentId, const Json& body, const UserRef& user);
    Json PutAttributes(const std::string& id, const Json& body);
    void Rename(const std::string& id, const std::string& name);
    void MoveTo(const std::string& id, const std::string& parentId);
    void Delete(const std::string& id);
    Json AddCollectionItem(const std::string& ownerId, const std::string& attributeId, const Json& body,
                           const UserRef& user);
    Json AddReferences(const std::string& ownerId, const std::string& attributeId,
                       const std::vector<std::string>& targets);
    void RemoveCollectionLink(const std::string& ownerId, const std::string& linkId);
    Json Upload(const std::string& fileName, std::string_view data);
    // What writing an upload of so many bytes holds beside its bytes: the writer's cache, bounded
    // while the file's pages pass through it, and the log's index of those pages.
    static size_t UploadHolds(size_t bytes);
    // The bytes of a stored file by id, or of an upload by its temporary token.
    std::optional<std::string> Content(const std::string& idOrToken);

    // --- search ---
    // A page of the objects a search definition selects, in creation order:
    // {"Total","Result":[{"Object","Id"}]}.
    Json SearchPage(const Json& definition, const Page& page);

private:
    friend class ObjectSearch;
    // Binds this thread's calls to a connection for the scope's life: the writing one under
    // the write lock, or for reading a pooled reading connection inside one read
    // transaction. Scopes nest; a read inside a write uses the writing connection.
    struct Binding {
        OstrandStore* Store = nullptr;
        SqliteDb* Db = nullptr;
        bool Write = false;
    };
    static thread_local Binding tBinding;
    class Scope {
    public:
        // A write that changes no object, class or value (a token) leaves the kept tree valid. A
        // large write (an upload's file) commits the group under way and is made in a transaction
        // of its own: inside the group's, its savepoint copied into memory the pages the group had
        // left in the cache as they were written out.
        enum Kind { Read, Write, WriteBesideTree, WriteAlone };
        Scope(OstrandStore& store, bool write) : Scope(store, write ? Write : Read) {}
        Scope(OstrandStore& store, Kind kind);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        OstrandStore& FStore;
        bool FOuter = false;
        bool FBesideTree = false;
        bool FBatched = false;  // an outer write of a store in a file
        int FExceptions = 0;    // uncaught at the start: more at the end means the scope failed
        Binding FSaved;
        std::unique_ptr<SqliteDb> FReader;
        std::unique_lock<std::mutex> FWriteLock;
    };
    // Group commit: the writes that follow one another while others wait for the write lock go
    // into one transaction (each in a savepoint of its own), which the last of them commits;
    // every write of the group waits for that commit before it ends, so nothing is answered
    // before it is kept. Only for a store in a file.
    void JoinBatch();  // under the write lock, at an outer write's start
    void LeaveBatch(std::unique_lock<std::mutex>& lock, bool failed);  // at its end
    void CommitBatch();                                                // under the write lock
    // The connection of the current scope.
    SqliteDb& Db();
    using AttributeList = std::shared_ptr<const std::vector<AttributeDef>>;
    AttributeList CachedClassAttributes(const std::string& classId);
    void ForgetStructure();
    // The tree as of the last change: kept across changes, which update it in place; built anew
    // only when none is kept or a change could not be applied (a deletion, a failed write).
    std::shared_ptr<const ObjectTree> Tree();
    // A change of an object's place in the tree (id, name, class, parent), noted by the write that
    // makes it and applied to the kept tree when that write ends.
    struct TreeChange {
        enum Kind { Insert, Rename, Move, Forget } What = Forget;
        std::string Id, Name, ClassId, ParentId;
    };
    void NoteTreeChange(TreeChange change);
    // Applies one write's changes; false when the tree cannot follow them.
    static bool ApplyTreeChanges(ObjectTree& tree, const std::vector<TreeChange>& changes);
    // The end of the outermost write: counts the change and brings the kept tree up to date.
    void EndWrite(bool failed);
    std::optional<ObjectInfo> FindObjectLocked(const std::string& id);
    ObjectInfo RequireObject(const std::string& id);
    std::optional<AttributeDef> FindAttributeLocked(const std::string& id);
    std::optional<ClassDef> FindClassLocked(const std::string& id);
    // The attributes of a class, inherited ones first, each once.
    std::vector<AttributeDef> ClassAttributes(const std::string& classId);
    bool ClassHasAttribute(const std::string& classId, const std::string& attributeId);
    std::optional<std::string> StoredValue(const std::string& objectId, const std::string& attributeId);
    std::vector<std::pair<std::string, std::string>> CollectionItems(const std::string& ownerId,
                                                                     const std::string& attributeId);
    std::vector<std::string> ChildIds(const std::string& parentId);
    bool HasChildren(const std::string& id);
    std::vector<std::string> Ancestors(const std::string& id);  // top-down, without the object
    Json ObjectJsonLocked(const std::string& id);
    Json ValueAnswer(const AttributeDef& att, const std::string& stored);
    Json FileDescription(const std::string& fileId);
    // Converts a client's "Value" into the stored text; nullopt clears the value.
    std::optional<std::string> ParseValue(const AttributeDef& att, const Json& value, const std::string& currentFile);
    void WriteValue(const std::string& objectId, const std::string& attributeId,
                    const std::optional<std::string>& stored);
    // The values written, in the answer's form (an empty array unless `answered`).
    Json ApplyAttributes(const ObjectInfo& obj, const std::vector<Json>& items, bool answered = true);
    void Touch(const std::string& id);
    // Deletes the object with its subtree and the items of its object collections, inside the
    // caller's transaction.
    void DeleteLocked(const ObjectInfo& o);
    std::string InsertObject(const std::string& id, const std::string& name, const std::string& classId,
                             const std::string& parentId, const std::string& collectionOwner, const UserRef& owner);
    AttributeDef CollectionAttribute(const ObjectInfo& owner, const std::string& attributeId, int wantedType);
    // The writes of AddCollectionItem: the new item's id and its link's.
    std::pair<std::string, std::string> InsertCollectionItem(const std::string& ownerId, const std::string& attributeId,
                                                             const Json& body, const UserRef& user);
    void CreateSchema();

    std::string FPath;
    bool FShared;  // a file other connections can open (not an in-memory database)
    std::mutex FWriteMutex;
    std::atomic<int> FWriteWaiters{0};              // threads waiting for the write lock
    bool FBatchOpen = false, FBatchFailed = false;  // under the write lock
    uint64_t FBatch = 1, FCommitted = 0;
    std::condition_variable FBatchCommitted;
    SqliteDb FDb;  // the writing connection
    ReaderPool FReaders;
    std::unique_ptr<WalCheckpointer> FCheckpoints;  // beside the writer, for a store in a file
    // the attributes of each class, inherited ones first, until the structure changes
    std::mutex FCacheMutex;
    std::map<std::string, AttributeList> FClassAttributes;
    std::atomic<uint64_t> FGeneration{0};  // counts the ends of changes
    std::shared_ptr<ObjectTree> FTree;     // shared with the searches that read it
    struct KnownToken {
        UserRef User;
        int64_t Expires = 0;
    };
    std::mutex FTokenMutex;
    std::map<std::string, KnownToken> FKnownTokens;  // by hash, as saved or found in the database
    uint64_t FTreeGeneration = 0;
    std::vector<TreeChange> FTreeChanges;  // of the write under way (under the write lock)
};

// The name an upload is kept under: the last part of the given path; RequestError 400 when that
// is empty, "." or "..", holds a NUL byte or is not UTF-8.
std::string UploadFileName(const std::string& given);
// "YYYY-MM-DDThh:mm:ss.fff" of the current UTC time.
std::string NowText();
// Normalises a date text of the forms the client sends to "YYYY-MM-DDThh:mm:ss"; nullopt when malformed.
std::optional<std::string> NormaliseDate(const std::string& text);

}  // namespace cvp::standin
