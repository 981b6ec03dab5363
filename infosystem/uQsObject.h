#pragma once
// `TQsObject`: one `Ostrand` object with its class, attribute values, link and
// object collections, files, models, owner and dates; `TAttValue`, the holder of
// one attribute value with its JSON forms and change tracking;
// `TPreparedNewQsObject`, a new object prepared locally and created by `MakeNew`;
// `TQsObjectPath`, the path of an object below a parent.
//
// Objects come from the facade (`TOstrand`), which builds them from the JSON of
// "/objects", keeps one instance per GUID and owns them until the disconnection.
// A local change is sent at once (one PUT per set) unless the changes are batched
// between `BeginUpdate` and `EndUpdate`, which sends them all in one request.
#include "infosystem/QsJson.h"
#include "infosystem/QsText.h"
#include "infosystem/uAdditionalGenerics.h"
#include "infosystem/uQsCore.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace cvp {

class TQsAtt;
class TQsCls;
class TQsModel;
class TFileContent;
class TQsObject;
class TQsObjCollectionLinks;
class TQsObjCollectionObjects;
class TPreparedNewQsObject;
class TQsObjectPath;

using TArrayOfString = std::vector<std::string>;
using TContentType = int32_t;  // 1 3D model, 2 2D model

inline constexpr const char* kQsNilGuid = "00000000-0000-0000-0000-000000000000";

// What the virtual constructor of an object class receives.
struct TQsObjectArgs {
    TQsVariant Id;
    std::string Name;
    std::string ClassGuid;
    const TQsJson* AttsSO = nullptr;
    bool AsTempObject = false;
};

// A class reference: the exact class and how to make an instance of it.
// Descendants of `TQsObject` have a constructor taking `const TQsObjectArgs&`.
class TQsObjectClass {
public:
    using TCreate = std::unique_ptr<TQsObject> (*)(const TQsObjectArgs&);
    TQsObjectClass() = default;
    TQsObjectClass(const std::type_info* type, TCreate create) : fType(type), fCreate(create) {}

    template <class T>
    static TQsObjectClass Of() {
        return TQsObjectClass(&typeid(T), [](const TQsObjectArgs& args) -> std::unique_ptr<TQsObject> {
            return std::make_unique<T>(args);
        });
    }

    bool IsAssigned() const { return fType != nullptr; }
    const std::type_info& Type() const { return *fType; }
    std::unique_ptr<TQsObject> Instantiate(const TQsObjectArgs& args) const { return fCreate(args); }
    bool operator==(const TQsObjectClass& other) const {
        return fType && other.fType ? *fType == *other.fType : fType == other.fType;
    }

private:
    const std::type_info* fType = nullptr;
    TCreate fCreate = nullptr;
};

// A message to an object's window procedure; 1025 asks the facade to drop the object.
struct TQsMessage {
    uint32_t Msg = 0;
    intptr_t WParam = 0;
    intptr_t LParam = 0;
    intptr_t Result = 0;
};
inline constexpr uint32_t kQsMsgRemoveObject = 1025;  // WM_USER + 1

class TQsObjectOwner {
public:
    int32_t ID() const { return FID; }
    const std::string& Name() const { return FName; }
    void Set(int32_t id, std::string name) {
        FID = id;
        FName = std::move(name);
    }

private:
    int32_t FID = 0;
    std::string FName;
};

class TAttValue : public TQsObj {
public:
    TAttValue(TQsObject* aObject, TQsAtt* aAttr, TQsVariant aValue, std::string aSoString);

    TQsAtt* att() const { return fAttr; }
    const TQsVariant& localValue() const { return fLocalOwn ? fLocalValue : fRemoteValue; }
    const TQsVariant& remoteValue() const { return fRemoteValue; }
    // The value as last taken from the server (the original of the change tracking).
    const TQsVariant& originalValue() const { return fRemoteValue; }
    const std::string& localSoString() const { return fLocalSoOwn ? fLocalSoString : fRemoteSoString; }
    const std::string& remoteSoString() const { return fRemoteSoString; }
    void SetLocalSoString(std::string text) {
        fLocalSoString = std::move(text);
        fLocalSoOwn = true;
    }

    // Registers the change and sends it unless the object is in a batch.
    void SetLocalValue(const TQsVariant& value);
    void SetRemoteValue(const TQsVariant& value) { SetRemoteValue(TQsVariant(value)); }
    void SetRemoteValue(TQsVariant&& value);
    // Takes a value the server sent (a JSON value, or null for none).
    void ApplyRemoteSO(const TQsJson* valueSO, bool silent);
    // {"Id", "Type", "Name": "forvalidation", "Value"}.
    TQsJson AsUploadSO() const;
    // The "Value" of the upload form.
    TQsJson UploadValue() const;

    static TQsVariant ConvertToVariant(int32_t attType, const TQsJson* valueSO);
    static std::string DateTimeToSoDateTime(int32_t dtType, const TQsVariant& dtValue);
    // Null on a text that is no date.
    static TQsVariant SoDateTimeToDateTime(const std::string& soDateTime);

private:
    TQsAtt* fAttr;
    TQsObject* fQsObject;
    // The local value and text follow the remote ones until set locally.
    TQsVariant fLocalValue, fRemoteValue;
    std::string fLocalSoString, fRemoteSoString;
    bool fLocalOwn = false;
    bool fLocalSoOwn = false;
    bool fIsSilentRemoteUpdate = false;
};

// A related object as the extended relation queries give it.
struct TRelationshipInfo {
    std::string GUID;
    std::string Name;
    std::string ClassGUID;
    bool HasChildren = false;
};

using TQsRelationInfo = TQsTrio<std::string, std::string, bool>;  // GUID, name, has children

// Within its scope, the thread that made it reads an object's parents (its path, then the
// ancestors) once: a later `parents()` or `parent()` of the object on that thread takes the
// ancestors read before, and an object whose ancestors have all been read in the scope reads
// only its path; both while no request that may change data (`ApiChangeCount`) has been sent
// since and every ancestor is still in the store. For one operation that asks for the parents
// of many objects (a project check, a tree fill); nested scopes share the outer one.
class TQsParentsReuse {
public:
    TQsParentsReuse();
    ~TQsParentsReuse();
    TQsParentsReuse(const TQsParentsReuse&) = delete;
    TQsParentsReuse& operator=(const TQsParentsReuse&) = delete;

private:
    friend class TQsObject;
    // The scope of the calling thread, or null.
    static TQsParentsReuse* Active();
    // Forgets everything once a change has been sent since it was kept.
    void Check();
    // The ancestors' GUIDs read for the object (the server's root excluded), or null.
    const std::vector<std::string>* Find(const std::string& guid);
    // True when every one of the objects was read as an ancestor in the scope.
    bool AllRead(const std::vector<std::string>& guids);
    // changes: `ApiChangeCount` before the reading began.
    void Keep(const std::string& guid, std::vector<std::string> ancestors, std::uint64_t changes);

    bool fOwner = false;
    std::uint64_t fChanges = 0;
    std::map<std::string, std::vector<std::string>, TQsCaseInsensitiveLess> fAncestors;
    std::set<std::string, TQsCaseInsensitiveLess> fRead;
};

class TQsObject : public TQsObj {
public:
    explicit TQsObject(const TQsObjectArgs& args);
    ~TQsObject() override;

    // Builds an instance of the class from the arguments: a lasting object goes into
    // the facade's store (the pointer does not own it); see `CreateTemp`.
    static TQsObject* Create(const TQsObjectClass& objectClass, const TQsObjectArgs& args);
    // A temporary object, owned by the caller.
    static std::unique_ptr<TQsObject> CreateTemp(const TQsObjectClass& objectClass, const TQsObjectArgs& args);

    TQsCls* cls() const { return fCls; }
    bool asTempObject() const { return fAsTempObject; }
    const TQsObjectOwner& Owner() const { return *FOwner; }
    double CreateDate() const { return FCreateDate; }
    double ModifiedDate() const { return FModifiedDate; }
    bool IsUpdating() const { return isUpdating; }

    TQsAtt* GetAtt(const std::string& alias) const;
    TAttValue* GetAttValue(const std::string& alias) const;
    // The local value of an attribute of type 1..8; Null otherwise.
    TQsVariant GetValue(const std::string& alias) const;
    // Sets an attribute of type 1..6; ignored for others.
    void SetValue(const std::string& alias, const TQsVariant& attValue);
    TQsObject* GetQsObjectLink(const std::string& alias);
    TQsObject* GetQsObjectLinkActual(const std::string& alias);
    void SetQsObjectLink(const std::string& alias, TQsObject* value);
    // The file of an attribute of type 7 (owned by the facade's content cache).
    TFileContent* GetFileContent(const std::string& alias);
    // Takes the file content (an upload result) and frees it; null clears the file.
    void SetFileContent(const std::string& alias, std::unique_ptr<TFileContent> value);

    void BeginUpdate();
    // Sends every pending change in one request and ends the batch.
    void EndUpdate();
    // Ends the batch without sending; the changes stay pending.
    void AbortUpdate() { isUpdating = false; }
    TArrayOfString GetAttValueAliases() const;
    // Attributes changed locally and not yet sent.
    std::vector<TQsAtt*> PendingAtts() const;
    bool IsObjectClass(const TQsObjectClass& objectClass) const;

    TQsObjCollectionLinks* GetLinksCollection(const std::string& alias);
    TQsObjCollectionObjects* GetObjectsCollection(const std::string& alias);
    TQsObjCollectionObjects* GetObjectsCollectionLoaded(const std::string& alias);
    // The link collection, read only when it was not read before.
    TQsObjCollectionLinks* GetLinksCollectionLoaded(const std::string& alias);
    // Takes every collection of the object as read and empty (the object was just created).
    void SetCollectionsKnownEmpty();
    // Reads the link collection of each object anew, concurrently (`TQsObjCollection::RefreshAll`).
    static void RefreshLinksCollections(const std::vector<TQsObject*>& objects, const std::string& alias);

    void ChangeParent(TQsObject* newParent);

    // Copies and relations.
    TPreparedNewQsObject* Clone(const std::string& aName, bool includeAllAttVals);
    TPreparedNewQsObject* Clone(const std::string& aName, const TArrayOfString& listOfAttValAliases,
                                const TArrayOfString& excludelistOfAttValAliases);
    void CopyAttValuesFrom(TQsObject* donorObject, const TArrayOfString& listOfAttValAliases,
                           const TArrayOfString& excludeListOfAttValAliases);
    void GetChildrenInfo(std::vector<TQsRelationInfo>& list) const;
    void GetParentsInfo(std::vector<TQsRelationInfo>& list) const;
    // Read from the server at every call (the parents: within a `TQsParentsReuse`, see there).
    const std::vector<TQsObject*>& childrens();
    const std::vector<TQsObject*>* parents();
    TQsObject* parent();
    std::unique_ptr<TQsObjectPath> GetPathAndNeighbors(TQsObject* parentObject) const;

    // Models.
    std::string modelId3d() const { return ModelIdText(1); }
    std::string modelId2d() const { return ModelIdText(2); }
    std::shared_ptr<ITList<int64_t>> model3DLinks() const { return GetModelLinks(1); }
    std::shared_ptr<ITList<int64_t>> model2DLinks() const { return GetModelLinks(2); }
    std::shared_ptr<ITList<TFileContent*>> model3DFileContents() const { return GetModelFileContents(1); }
    std::shared_ptr<ITList<TFileContent*>> model2DFileContents() const { return GetModelFileContents(2); }
    std::shared_ptr<ITList<int64_t>> GetModelLinks(TContentType contentType) const;
    std::shared_ptr<ITList<TFileContent*>> GetModelFileContents(TContentType contentType) const;
    bool HasModelDictionaries() const { return fModelsLinks != nullptr; }
    std::vector<TQsModel*> ModelsOf(TContentType contentType) const;
    // The ids of this object inside one of its models (empty for a model it is not linked to).
    std::vector<int64_t> ModelLinksOf(TQsModel* model) const;

    // Steps of building and re-reading an object from its JSON.
    void LoadAttributesFromSO(const TQsJson* attsSO);
    void LoadDatesFromSO(const TQsJson& objectSO);
    void LoadOwnerFromSO(const TQsJson* ownerSO);
    // The "ModelLinks" array; null or empty frees the model dictionaries.
    void LoadModelLinks(const TQsJson* modelLinksSO);

    // Sends the pending changes (nothing for a temporary object).
    void UploadChangesToQs();

    // Virtual operations.
    bool GetIsGuid(const std::string& alias) const override;
    virtual void WndProc(TQsMessage& message);
    virtual void AttValueChanged(TQsAtt* attribute, const TQsVariant& originalValue, const TQsVariant& previousValue,
                                 const TQsVariant& newValue, bool remote);
    virtual void SetName(const std::string& value);
    virtual void ExportToQuorvel(TContentType contentType);
    virtual void QsRefresh();
    virtual void DeleteFromQS();

    // Replaces the model-store binding as the target of `ExportToQuorvel` (unset: the binding).
    using TExportHook = std::function<void(TQsObject*, TContentType)>;
    static void SetExportHook(TExportHook hook);

protected:
    friend class TAttValue;
    void RegisterChange(TQsAtt* attribute, const TQsVariant& originalValue, const TQsVariant& newValue, bool remote);
    void FinishCreating() { isCreating = false; }
    void SetLocalName(std::string value) { fName = std::move(value); }
    std::string ModelIdText(TContentType contentType) const;
    void LoadRelations(bool children);
    // Puts the data scheme's root object (when it is in the store) first.
    static void AddServerRoot(std::vector<TQsObject*>& parents);
    // The collection of the attribute with this alias in one of the two stores: raises 100 for an
    // unknown attribute and 101 for one of another type; refreshed unless onlyWhenNotCached finds it
    // read (never without `read`).
    template <class TCollection>
    TCollection* CollectionOf(std::map<TQsAtt*, std::unique_ptr<TCollection>>& store, int32_t type,
                              const std::string& alias, bool onlyWhenNotCached, bool read = true);

    bool isCreating = true;
    bool isUpdating = false;
    bool fAsTempObject = false;
    TQsCls* fCls = nullptr;
    std::map<TQsAtt*, TAttValue> fValues;  // built in place: one allocation a value
    std::vector<TQsAtt*> fValueOrder;
    std::map<TQsAtt*, TQsVariant> modifiedAtts;
    std::map<TQsAtt*, std::unique_ptr<TQsObjCollectionLinks>> fObjectLinks;
    std::map<TQsAtt*, std::unique_ptr<TQsObjCollectionObjects>> fObjects;
    std::unique_ptr<std::vector<TQsObject*>> fChildrens, fParents;
    std::unique_ptr<TDictionaryTListOfValues<TQsModel*, int64_t>> fModelsLinks;
    std::unique_ptr<TDictionaryTListOfValues<TContentType, TQsModel*>> fContentTypes;
    std::unique_ptr<TQsObjectOwner> FOwner;
    double FCreateDate = 0;
    double FModifiedDate = 0;
};

// A new object prepared locally: nil GUID, temporary, held by the facade's store of
// prepared objects under a local key of its own until `MakeNew` or `CancelCreation`.
class TPreparedNewQsObject : public TQsObject {
public:
    TPreparedNewQsObject(const std::string& aName, TQsCls* aCls, TQsObject* aParentObject);

    TQsObject* parentObject() const { return fParentObject; }
    void SetParentObject(TQsObject* value) { fParentObject = value; }
    void SetPreparedName(const std::string& value) { SetLocalName(value); }
    const std::string& localKey() const { return fLocalKey; }

    // Creates the object on the server with the prepared values and frees this
    // prepared object, also when the creation fails.
    TQsObject* MakeNew();
    // Drops and frees the prepared object.
    void CancelCreation();
    void WndProc(TQsMessage& message) override;

private:
    TQsObject* fParentObject = nullptr;
    std::string fLocalKey;
};

// The path of an object below a parent: `parents` from the top down to the object's
// level, `neighbors` the object and its sibling leaves there.
class TQsObjectPath {
public:
    TQsObjectPath(const TQsJson& so, bool mainNode);

    const std::string& name() const { return fName; }
    const std::string& guid() const { return fGuid; }
    bool hasChildren() const { return fHasChildren; }
    const std::vector<std::unique_ptr<TQsObjectPath>>& children() const { return fChildren; }
    using TPairs = std::vector<std::pair<std::string, std::string>>;  // GUID, name
    const TPairs& parents() const { return fParents; }
    const TPairs& neighbors() const { return fNeighbors; }

private:
    TPairs fParents;
    TPairs fNeighbors;
    std::vector<std::unique_ptr<TQsObjectPath>> fChildren;
    std::string fName, fGuid;
    bool fHasChildren = false;
};

// The "HasChildren" member read as text: any non-empty text but "false" counts.
bool QsHasChildren(const TQsJson& so);

}  // namespace cvp
