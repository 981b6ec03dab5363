#pragma once
// The facade of the information-system client. So far: `TEntityHelper`, the store
// of one kind of entity (classes, attributes, objects, models, ...) with lookups
// by alias and the binding of required data-scheme constants.
#include "infosystem/QsText.h"
#include "infosystem/uAdditionalGenerics.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace cvp {

// A default alias (GUID text) that another entity of the same store holds already.
CVP_DECLARE_EXCEPTION(EEntityAliasError, Exception);

// How the stores of one entity kind differ. Each entity type specialises it:
//   GuidAlias, NameAlias  default aliases that AddEntity registers;
//   Removable             RemoveEntity allowed;
//   RequiredConsts        ResolveRequiredConst and SetRequiredConstValues allowed;
//   GuidText(e), Name(e)  the entity's identity and name as texts.
template <typename T>
struct TEntityKindTraits;

// The required-constant names compare without regard to case.
using TRequiredConstsDict = std::map<std::string, std::string, TQsCaseInsensitiveLess>;

template <typename T>
class TEntityHelper {
public:
    using Traits = TEntityKindTraits<T>;

    // The entity registered under exactly this alias (case-sensitive), or nullptr.
    T* GetEntity(const std::string& alias) const {
        auto it = fAliases.find(alias);
        return it == fAliases.end() ? nullptr : it->second;
    }

    // Takes ownership and registers the default aliases.
    T* AddEntity(std::unique_ptr<T> entity) {
        T* raw = entity.get();
        fEntities.push_back(std::move(entity));
        AddAlias(raw, std::string());
        return raw;
    }

    // A non-empty alias points to the entity, whichever entity held it before;
    // an empty one registers the default aliases. A GUID alias held by another
    // entity is an error; a name alias held by another entity stays with the first
    // one, so that two entities of one name do not break the store.
    void AddAlias(T* entity, const std::string& alias) {
        if (!alias.empty()) {
            fAliases[alias] = entity;
            fAliasDict.AddValue(entity, alias);
            return;
        }
        if constexpr (Traits::GuidAlias) {
            std::string guid = Traits::GuidText(*entity);
            auto [it, added] = fAliases.emplace(guid, entity);
            if (!added && it->second != entity) throw EEntityAliasError("Duplicates not allowed: " + guid);
            if (added) fAliasDict.AddValue(entity, guid);
        }
        if constexpr (Traits::NameAlias) {
            std::string name = Traits::Name(*entity);
            if (fAliases.emplace(name, entity).second) fAliasDict.AddValue(entity, name);
        }
    }

    // Drops every alias registered for the entity, also those later given to
    // another entity, and frees the entity.
    void RemoveEntity(T* entity) {
        static_assert(Traits::Removable, "entities of this kind are not removed one by one");
        if (const auto* aliases = fAliasDict.TryGetValue(entity)) {
            for (const auto& alias : *aliases) fAliases.erase(alias);
            fAliasDict.Remove(entity);
        }
        auto it = std::find_if(fEntities.begin(), fEntities.end(),
                               [entity](const std::unique_ptr<T>& e) { return e.get() == entity; });
        if (it != fEntities.end()) fEntities.erase(it);
    }

    // Binds a constant to the entity its value names: the whole value, or the
    // first of its "|"-separated alternatives that names an entity.
    bool ResolveRequiredConst(const std::string& constName, const std::string& value) {
        static_assert(Traits::RequiredConsts, "this store has no required constants");
        if (T* entity = GetEntity(value)) {
            AddAlias(entity, constName);
            return true;
        }
        std::size_t start = 0;
        while (start <= value.size()) {
            std::size_t bar = value.find('|', start);
            std::string alternative = value.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            if (T* entity = GetEntity(alternative)) {
                AddAlias(entity, value);
                AddAlias(entity, constName);
                return true;
            }
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        return false;
    }

    // One value per required name, in the order of the names list.
    void SetRequiredConstValues(const std::vector<std::string>& values) {
        static_assert(Traits::RequiredConsts, "this store has no required constants");
        if (values.size() < fRequiredConstsKeysList.size())
            throw Exception("SetRequiredConstValues: " + std::to_string(values.size()) + " values for " +
                            std::to_string(fRequiredConstsKeysList.size()) + " names");
        for (std::size_t i = 0; i < fRequiredConstsKeysList.size(); ++i)
            fRequiredConstsDict[fRequiredConstsKeysList[i]] = values[i];
    }

    // Declares a required constant; a name already declared (in any case) is kept once.
    void AddRequiredConstName(const std::string& name) {
        for (const auto& known : fRequiredConstsKeysList)
            if (utf8::SameText(known, name)) return;
        fRequiredConstsKeysList.push_back(name);
    }
    const std::vector<std::string>& RequiredConstsKeysList() const { return fRequiredConstsKeysList; }
    const TRequiredConstsDict& RequiredConstsDict() const { return fRequiredConstsDict; }

    // The aliases registered for an entity, in the order of registration.
    std::vector<std::string> AliasesOf(T* entity) const {
        const auto* aliases = fAliasDict.TryGetValue(entity);
        return aliases ? *aliases : std::vector<std::string>();
    }

    const std::vector<std::unique_ptr<T>>& Entities() const { return fEntities; }

    // Frees every entity and forgets the aliases and the constant values; the
    // names of required constants stay.
    void Clear() {
        fAliases.clear();
        fAliasDict.Clear();
        fEntities.clear();
        fRequiredConstsDict.clear();
    }

private:
    std::vector<std::unique_ptr<T>> fEntities;
    std::unordered_map<std::string, T*> fAliases;
    TRequiredConstsDict fRequiredConstsDict;
    std::vector<std::string> fRequiredConstsKeysList;
    TDictionaryTListOfValues<T*, std::string> fAliasDict;
};

}  // namespace cvp

// =============================================================================================
// The facade `TOstrand`: structure, object store, class registry, searches, content cache.
//
// Concurrency: the facade is used from pool tasks (login, validation, project creation) and
// from the UI thread. Every operation of the facade and of the objects, lists and
// collections it hands out holds the facade's one (recursive) lock, `TOstrandGuard`, so no
// two threads touch its stores at once. A caller that keeps pointers to objects or lists
// across several calls (walking a list while another thread may disconnect) holds a
// `TOstrandGuard` for the whole span. Bus notifications that other modules answer
// (`TOstrandConstInitNotify`, `TExternalQsDisconectNotify`) and the error dialog of a forced
// disconnection are sent without the lock held.
// =============================================================================================
#include "infosystem/uEntities.h"
#include "infosystem/uQsApi.h"
#include "infosystem/uQsFileContent.h"
#include "infosystem/uQsModels.h"
#include "infosystem/uQsObject.h"
#include "infosystem/uQsObjectList.h"
#include "infosystem/uQsSearchDef.h"
#include "infrastructure/uSingletonTemplate.h"
#include "platform/IniFile.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace cvp {

class TMessageBus2;
struct TQsAuthConnectNotify;
struct TQsAuthDisconnectNotify;

template <typename T>
struct TEntityKindTraitsBase {
    static std::string GuidText(const T& e) { return e.guidText(); }
    static std::string Name(const T& e) { return e.name(); }
};

template <>
struct TEntityKindTraits<TQsCls> : TEntityKindTraitsBase<TQsCls> {
    static constexpr bool GuidAlias = true, NameAlias = true, Removable = false, RequiredConsts = true;
};
template <>
struct TEntityKindTraits<TQsAtt> : TEntityKindTraitsBase<TQsAtt> {
    static constexpr bool GuidAlias = true, NameAlias = true, Removable = false, RequiredConsts = true;
};
template <>
struct TEntityKindTraits<TQsAttType> : TEntityKindTraitsBase<TQsAttType> {
    static constexpr bool GuidAlias = true, NameAlias = true, Removable = false, RequiredConsts = false;
};
template <>
struct TEntityKindTraits<TQsAttGroup> : TEntityKindTraitsBase<TQsAttGroup> {
    static constexpr bool GuidAlias = true, NameAlias = true, Removable = false, RequiredConsts = false;
};
template <>
struct TEntityKindTraits<TQsAttUnitMeasure> : TEntityKindTraitsBase<TQsAttUnitMeasure> {
    static constexpr bool GuidAlias = true, NameAlias = true, Removable = false, RequiredConsts = false;
};
template <>
struct TEntityKindTraits<TQsObject> : TEntityKindTraitsBase<TQsObject> {
    static constexpr bool GuidAlias = true, NameAlias = false, Removable = true, RequiredConsts = true;
};
template <>
struct TEntityKindTraits<TQsObjSearchList> : TEntityKindTraitsBase<TQsObjSearchList> {
    static constexpr bool GuidAlias = false, NameAlias = true, Removable = false, RequiredConsts = false;
};
// Prepared objects all have the nil GUID: their store keys them by a local key of their own.
template <>
struct TEntityKindTraits<TPreparedNewQsObject> : TEntityKindTraitsBase<TPreparedNewQsObject> {
    static constexpr bool GuidAlias = true, NameAlias = true, Removable = true, RequiredConsts = false;
    static std::string GuidText(const TPreparedNewQsObject& e) { return e.localKey(); }
};
template <>
struct TEntityKindTraits<TQsModel> : TEntityKindTraitsBase<TQsModel> {
    static constexpr bool GuidAlias = true, NameAlias = false, Removable = false, RequiredConsts = false;
};

// Sent when the structure and the data-scheme constants are loaded and bound.
struct TOstrandConstInitNotify {
    uint8_t Value = 0;
};

// An endpoint wrapper of the REST transport.
using TQsEndpoint = std::optional<TQsJson> (*)(const std::string&, TBody, TOptHeaders);
using TQsStreamEndpoint = std::optional<std::string> (*)(const std::string&, TBody, TOptHeaders);
// The tail of one page: (skip, take) -> path tail.
using TQsPageTail = std::function<std::string(int32_t skip, int32_t take)>;

// Object information for the class choice: key -> (value, value text).
using TQsObjectInfo = std::map<std::string, std::pair<TQsVariant, std::string>>;

// Condition type (1 attribute, 2 name, 11 model links, 15 object id), operator, value, attribute alias.
using TConditionFullInfo = TQsQuarter<TSearchConditionType, TSearchConditionOperator, TQsVariant, std::string>;
using TArrayOfConditionFullInfo = std::vector<TConditionFullInfo>;
using TQsClassCondition = TQsTrio<std::string, TSearchConditionOperator, TQsVariant>;  // key, operator, value

class TRegisterdQsObjectItem {
public:
    TRegisterdQsObjectItem(TQsObjectClass aObjectClass, TSearchLogicOperator aListType,
                           const TArrayOfConditionFullInfo& aConditions);
    // True when the conditions hold; `objCls` is then the registered class, else plain `TQsObject`.
    bool TryGetObjectClass(const TQsObjectInfo& info, TQsObjectClass& objCls) const;
    static bool Evaluate(const TQsClassCondition& condition, const TQsObjectInfo& info);

    TQsObjectClass objectClass;
    TSearchLogicOperator listType = lNone;
    std::vector<TQsClassCondition> conditions;
};

using TQsRegisteredSearch = TQsTrio<TQsObjSearchClass, std::string, TQsObject*>;

class TOstrand : public TSingletonOf<TOstrand> {
public:
    // The class of the lists that `QsGetQsObjectListBySearch` returns.
    class TLocalQsObjectListSearch : public TQsObjSearchList {
    public:
        using TQsObjSearchList::TQsObjSearchList;
    };

    std::recursive_mutex& Mutex() { return fLock; }

    // ---- structure and stores
    const std::vector<TQsCls*>& rootClasses() const { return fRootClasses; }
    const std::vector<std::unique_ptr<TQsCls>>& clss() const { return fClsHelper.Entities(); }
    const std::vector<std::unique_ptr<TQsAtt>>& atts() const { return fAttHelper.Entities(); }
    const std::vector<std::unique_ptr<TQsAttType>>& attTypes() const { return fAttTypeHelper.Entities(); }
    const std::vector<std::unique_ptr<TQsAttGroup>>& attGroups() const { return fAttGroupHelper.Entities(); }
    const std::vector<std::unique_ptr<TQsAttUnitMeasure>>& attUnitMeasures() const {
        return fAttUnitMeasureHelper.Entities();
    }
    const std::vector<std::unique_ptr<TQsObject>>& qsObjects() const { return fQsObjectHelper.Entities(); }
    const std::vector<std::unique_ptr<TPreparedNewQsObject>>& preparedObjects() const {
        return fPreparedNewQsObjectHelper.Entities();
    }
    std::size_t FileContentCount() const { return fileContents.size(); }
    std::size_t RegisteredClassCount() const { return static_cast<std::size_t>(fRegisteredCustomClasses.Count()); }
    std::size_t RegisteredSearchCount() const { return fRegisteredSearchClasses.size(); }

    // ---- lookups (no request; null when nothing is registered under the alias)
    TQsCls* GetCls(const std::string& alias);
    TQsAtt* GetAtt(const std::string& alias);
    TQsAttType* GetAttType(const std::string& alias);
    TQsAttGroup* GetAttGroup(const std::string& alias);
    TQsAttUnitMeasure* GetAttUnitMeasure(const std::string& alias);
    TQsObject* GetQsObject(const std::string& alias);
    TQsModel* GetQsModel(const std::string& alias);
    TQsObjSearchList* GetNamedSearchList(const std::string& alias);

    // ---- registration by the entities
    TQsCls* AddEntity(std::unique_ptr<TQsCls> entity);
    TQsAtt* AddEntity(std::unique_ptr<TQsAtt> entity);
    TQsAttType* AddEntity(std::unique_ptr<TQsAttType> entity);
    TQsAttGroup* AddEntity(std::unique_ptr<TQsAttGroup> entity);
    TQsAttUnitMeasure* AddEntity(std::unique_ptr<TQsAttUnitMeasure> entity);
    TQsObject* AddEntity(std::unique_ptr<TQsObject> entity);
    TQsObjSearchList* AddEntity(std::unique_ptr<TQsObjSearchList> entity);
    TPreparedNewQsObject* AddEntity(std::unique_ptr<TPreparedNewQsObject> entity);
    TQsModel* AddEntity(std::unique_ptr<TQsModel> entity);
    void RemoveEntity(TQsObject* entity);
    void RemoveEntity(TPreparedNewQsObject* entity);

    // ---- requests: raise `EForceDisconnect` "Принудительный разрыв соединения." when not
    // connected or when no answer came.
    TQsJson RunRequest(TQsEndpoint operation, const std::string& tail, TBody body = {}, TOptHeaders headers = {});
    std::optional<std::string> RunStreamRequest(TQsStreamEndpoint operation, const std::string& tail);
    // One request of a concurrent run.
    struct TCall {
        TQsEndpoint Operation;
        std::string Tail;
        TBody Body;
        TOptHeaders Headers;
    };
    // At most this many requests of one concurrent run are in flight at once, each on a connection
    // of the HTTP client's pool.
    static constexpr std::size_t kConcurrentRequests = 16;
    // Sends independent requests at once (their order on the server is not kept) and returns
    // their answers in the calls' order; an absent answer is a request that failed (its cause
    // was logged and notified as for any request). Raises `EForceDisconnect` when not
    // connected, before anything is sent. The workers take no facade lock; on the main thread
    // the wait runs what is posted to it meanwhile.
    std::vector<std::optional<TQsJson>> RunRequestsConcurrently(const std::vector<TCall>& calls);
    // Reads sent as by RunRequestsConcurrently; every answer in the calls' order, or
    // `EForceDisconnect` when one of them got none.
    std::vector<TQsJson> RunReadsConcurrently(const std::vector<TCall>& calls);
    // Independent requests sent as they are added, at most kConcurrentRequests at once, while
    // the caller goes on (with requests of its own that must keep their order, say); `Wait`
    // gives the answers in the order added, absent for a request that failed. The workers only
    // send and keep answers: applying them to the client's objects is the caller's, after `Wait`.
    class TConcurrentRequests {
    public:
        // Raises `EForceDisconnect` when not connected.
        TConcurrentRequests();
        ~TConcurrentRequests();  // waits for what was sent
        TConcurrentRequests(const TConcurrentRequests&) = delete;
        TConcurrentRequests& operator=(const TConcurrentRequests&) = delete;
        // The index of the call among the answers of `Wait`.
        std::size_t Add(TCall call);
        std::vector<std::optional<TQsJson>> Wait();

    private:
        void Work();
        std::mutex FLock;
        std::condition_variable FAdded;
        std::deque<std::size_t> FQueued;
        std::deque<TCall> FCalls;  // stable while workers read them
        std::deque<std::optional<TQsJson>> FAnswers;
        std::size_t FRunning = 0;  // calls taken by a worker, not yet answered
        bool FClosing = false;
        std::condition_variable FDone;
        std::vector<std::thread> FWorkers;
    };
    // The objects one page of a paged request asks for.
    static constexpr int32_t kPageSize = 100;
    // Pages of kPageSize until the server's "Total" is read; {"Result", "Ids", "Total"} with
    // one "Ids" entry (possibly an empty "Id") per "Result" element.
    TQsJson RunPagedRequest(TQsEndpoint operation, const TQsPageTail& pageTail, bool totalOnly, TBody body = {},
                            TOptHeaders headers = {});
    // Takes one page of a paged answer into the merged form, its objects moved out of `answer`;
    // `total` is the server's "Total". The number of elements the page held: 0 ends the paging.
    static std::size_t MergePage(TQsJson& merged, TQsJson& answer, bool totalOnly, int64_t& total);

    // ---- data scheme
    void AddRequiredConsts(const std::vector<std::string>& clsArray, const std::vector<std::string>& attArray,
                           const std::vector<std::string>& objArray);
    std::optional<TQsJson> CheckForWrongConsts(const std::vector<std::string>& clsConstArray,
                                               const std::vector<std::string>& attConstArray,
                                               const std::vector<std::string>& objConstArray);

    // ---- class registry and object access
    void RegisterCustomQsObjectClass(const TQsObjectClass& customClass, const std::string& clsAlias,
                                     const TArrayOfConditionFullInfo& andConditions,
                                     const TArrayOfConditionFullInfo& orConditions);
    TQsObject* QsGetQsObject(const std::string& aGuid);
    TPreparedNewQsObject* PrepareNewQsObject(const std::string& aName, TQsCls* aCls, TQsObject* parentObject);
    static TQsObjectInfo BuildObjectInfo(const TQsJson& objectSO, bool withAttributes = true);
    TQsObjectClass GetObjectClassFor(const TQsJson& objectSO);
    TQsObjectClass SelectObjectClass(const TQsObjectInfo& info);
    TQsObject* CreateOrUpdateQsObject(const TQsJson& objectSO, const TQsObjectClass& objectClass);

    // ---- searches and relations
    std::unique_ptr<TQsObjSearchList> QsGetQsObjectListBySearch(const TQsJson& searchDefinition, bool totalOnly);
    // The objects of the GUIDs, taken into the store, by GUID in any letter case; the ones the
    // server does not find are absent. One search (`TSearchDef::ByObjectGuids`) per kPageSize
    // GUIDs, the searches sent concurrently.
    std::map<std::string, TQsObject*, TQsCaseInsensitiveLess> QsGetQsObjectsByGuids(
        const std::vector<std::string>& guids);
    TQsJson ParseQsAttObjectList(const std::string& objectGuid, const std::string& attributeGuid);
    void GetObjectChildrenInfo(const std::string& objectGuid, std::vector<TQsRelationInfo>* childrenInfo);
    void GetObjectParentsInfo(const std::string& objectGuid, std::vector<TQsRelationInfo>* parentInfo);
    void GetObjectChildrenInfoExtended(const std::string& objectGuid, std::vector<TRelationshipInfo>* childrenInfo);
    std::unique_ptr<TQsTreeNode> GetTreeOfObjects(TQsObject* parentObject, const TQsJson& searchDef);
    void RegisterCustomQsObjectSearchClass(const TQsObjSearchClass& customClass, const std::string& searchAlias,
                                           const std::string& searchDefStr, const std::string& treeNodeParentAlias);
    TQsObjList* GetQsObjectList(const std::string& alias);

    // ---- content cache
    // The file of a JSON description ("Id", "Name", "Version", "Hash", "TempToken"),
    // from memory, the cache folder or a download; owned by the facade; null when none.
    TFileContent* LoadFileContent(const TQsJson& description);
    // Uploads a file; caches it under its temporary token; the server's answer.
    TQsJson PostFileContent(const std::string& aContent, const std::string& aFileName);
    // A file the facade holds, by its content id; null when none.
    TFileContent* FindFileContent(const std::string& id);
    // Drops a file from memory, the cache folder and "content.ini".
    void ForgetFileContent(const std::string& id);

    // ---- events
    std::function<void(const std::string&)> onDefaultProjectSelectorExceptMessage;
    // Shows the error of a forced disconnection (text); the GUI puts its dialog in place.
    static void SetForceDisconnectDialog(std::function<void(const std::string&)> show);

private:
    friend class cvp::TSingleton;
    TOstrand() = default;
    void Init() override;
    void Finalyze() override;

    void qsConnect(TMessageBus2& bus, const TQsAuthConnectNotify& eventType);
    void qsDisconnect(TMessageBus2& bus, const TQsAuthDisconnectNotify& eventType);
    void Clear();
    void ClearStores();
    void LoadAttributeTypes();
    void LoadStructure();
    void BuildClassTree();
    void LoadDataScheme();
    TQsObject* FindDataSchemeObject(TQsCls* dataSchemeClass);

    std::recursive_mutex fLock;
    std::vector<TQsCls*> fRootClasses;
    TEntityHelper<TQsCls> fClsHelper;
    TEntityHelper<TQsAtt> fAttHelper;
    TEntityHelper<TQsAttType> fAttTypeHelper;
    TEntityHelper<TQsAttGroup> fAttGroupHelper;
    TEntityHelper<TQsAttUnitMeasure> fAttUnitMeasureHelper;
    TEntityHelper<TQsObject> fQsObjectHelper;
    TEntityHelper<TQsObjSearchList> fQsObjectListSearchHelper;
    TEntityHelper<TPreparedNewQsObject> fPreparedNewQsObjectHelper;
    TEntityHelper<TQsModel> fModelsHelper;
    std::map<std::string, std::unique_ptr<TFileContent>> fileContents;
    TDictionaryTListOfValues<TQsCls*, std::unique_ptr<TRegisterdQsObjectItem>> fRegisteredCustomClasses;
    std::map<std::string, TQsRegisteredSearch, TQsCaseInsensitiveLess> fRegisteredSearchClasses;
};

// The one facade of the process.
TOstrand& Ostrand();

// Holds the facade's lock for its scope.
class TOstrandGuard {
public:
    TOstrandGuard() : fLock(Ostrand().Mutex()) {}

private:
    std::unique_lock<std::recursive_mutex> fLock;
};

// ---- the content cache on disk ---------------------------------------------------------------
// "content.ini" in the settings folder: sections "FileHashes", "FileNames", "FileVersions"
// keyed by content identifier, and one section per model of the model store.

// The common data folder of a kind (host value 1; 4 "Settings", 5 "Cashes").
std::filesystem::path QsCommonFolder(int32_t kind);
std::unique_ptr<TCustomIniFile> OpenContentIni();
// Kind 1 a number, 2 and 6 a text, any other Null.
TQsVariant ReadContentIniValue(int32_t kind, const std::string& section, const std::string& key,
                               const std::string& defText, double defNumber);
std::string GetCachedFileHash(const std::string& id);
std::string GetCachedFileName(const std::string& id);
int32_t GetCachedFileVersion(const std::string& id);
// "{cache}/{id}.{extension}"; without an extension the one of the recorded name.
std::filesystem::path GetCacheFileName(const std::string& id, const std::string& extension);
void WriteContentIniEntry(const std::string& id, const std::string& hash, const std::string& name, int32_t version);
void DeleteContentIniEntry(const std::string& id);
// Per-model sections, named by a model-id text ("12_7"), keyed by the GUID of an object whose
// drawing was exported from that model: false until the workspace has processed the drawing.
// A section name other than digits and "_" or a key that is no GUID reads false and writes nothing.
bool ReadModelDrawingProcessed(const std::string& modelId, const std::string& objectGuid);
// False when the write failed (callers may ignore it).
bool WriteModelDrawingProcessed(const std::string& modelId, const std::string& objectGuid, bool processed);

}  // namespace cvp
