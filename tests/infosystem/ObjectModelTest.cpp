// The object model against the stand-in: values of every type in both directions,
// batched changes, files, list refresh, both collection kinds, new objects, clones,
// renames and moves.
#include "OstrandFixture.h"

#include "infosystem/QsHttp.h"
#include "infosystem/uQsObject.h"
#include "platform/DateTime.h"
#include "tests/infosystem/TestDates.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <mutex>
#include <thread>

#include <sys/stat.h>

namespace cvp::test {
namespace {

// A document class that records what its values tell it.
class TRecordingDocument : public TQsObject {
public:
    explicit TRecordingDocument(const TQsObjectArgs& args) : TQsObject(args) {}
    // The remote flag picks the counter: false for a value set through the object, true for one
    // that a refresh brings. The batch test reads both.
    void AttValueChanged(TQsAtt*, const TQsVariant&, const TQsVariant&, const TQsVariant&, bool remote) override {
        (remote ? RemoteChanges : LocalChanges)++;
    }
    int LocalChanges = 0;
    int RemoteChanges = 0;
};

// A search list that records who enters and leaves it.
class TRecordingList : public TQsObjSearchList {
public:
    explicit TRecordingList(const TQsSearchListArgs& args) : TQsObjSearchList(args) {}
    // Both overrides just record and do not call the base versions. The vectors keep the order of
    // the calls, which the refresh test compares.
    void AddToList(TQsObject* object) override { Added.push_back(object); }
    void RemoveFromList(TQsObject* object) override { Removed.push_back(object); }
    std::vector<TQsObject*> Added, Removed;
};

class ObjectModelTest : public OstrandTest {
protected:
    // The letter is looked up at each call and not kept, so a test can register a class first and
    // then receive the letter as that type.
    TQsObject* Letter() { return FirstOf("oDocuments", "DocumentCorrespondence"); }
    TQsObject* Note() { return FirstOf("oDocuments", "DocumentPKDPSD"); }
    TQsObject* MakeDocument(const std::string& name) {
        TPreparedNewQsObject* prepared =
            Ostrand().PrepareNewQsObject(name, Ostrand().GetCls("Document"), Obj("oDocuments"));
        return prepared->MakeNew();
    }
};

TEST_F(ObjectModelTest, ValuesArriveInTheirForms) {
    TQsObject* room = Obj("room101_001");
    EXPECT_EQ(room->GetValue("RoomNo"), TQsVariant(std::string("001")));
    EXPECT_EQ(room->GetValue("RoomArea"), TQsVariant(64.5));
    TQsObject* letter = Letter();
    EXPECT_EQ(letter->GetValue("attDocDateSend"), TQsVariant(Date(2024, 3, 12)));
    EXPECT_TRUE(std::holds_alternative<int64_t>(letter->GetValue("attDocPageCount")));
    // One link reads in two forms: GetQsObjectLink gives the linked object, GetValue its GUID as
    // text. An unset link gives a null pointer.
    EXPECT_EQ(Obj("bld101A")->GetQsObjectLink("isPartBuilding"), Obj("bld101"));
    EXPECT_EQ(Obj("bld101A")->GetValue("isPartBuilding"), TQsVariant(Obj("bld101")->guidText()));
    EXPECT_EQ(Obj("bld101")->GetQsObjectLink("isPartBuilding"), nullptr);

    // A link is sent as the linked object's id and name, and cleared as null.
    TQsObject* other = Obj("bld102");
    other->SetQsObjectLink("isPartBuilding", Obj("bld101"));
    EXPECT_EQ(ServerValue(other->guidText(), "isPartBuilding")["Id"], Obj("bld101")->guidText());
    EXPECT_EQ(other->GetQsObjectLinkActual("isPartBuilding"), Obj("bld101"));
    other->SetQsObjectLink("isPartBuilding", nullptr);
    EXPECT_TRUE(ServerValue(other->guidText(), "isPartBuilding").is_null());
    EXPECT_EQ(other->GetQsObjectLinkActual("isPartBuilding"), nullptr);

    // Collections are no values; their accessors check the kind.
    TQsObject* project = Obj("oVEProject");
    EXPECT_TRUE(QsIsNull(project->GetValue("attCommentCollection")));
    try {
        // This attribute holds objects of its own, not links, so the links accessor raises 101 for
        // the wrong kind, while an unknown attribute raises 100. FAIL ends the test if no
        // exception comes.
        project->GetLinksCollection("attCommentCollection");
        FAIL() << "no error 101";
    } catch (const Exception& e) {
        EXPECT_EQ(QsCodeOf(e), 101);
    }
    try {
        letter->GetObjectsCollection("no such attribute");
        FAIL() << "no error 100";
    } catch (const Exception& e) {
        EXPECT_EQ(QsCodeOf(e), 100);
    }
}

TEST_F(ObjectModelTest, BatchSendsTheLastValuesInOneRequest) {
    Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TRecordingDocument>(), "DocumentCorrespondence", {}, {});
    // The cast succeeds only if the facade built the letter as the class registered just above, so
    // the registration has to come before this lookup.
    auto* letter = dynamic_cast<TRecordingDocument*>(Letter());
    ASSERT_NE(letter, nullptr);
    std::string guid = letter->guidText();
    std::string oldName = std::get<std::string>(letter->GetValue("attDocName"));

    letter->BeginUpdate();
    // Two values for one attribute leave a single pending change that holds the last one. Name,
    // page count and date therefore make the three entries counted below.
    letter->SetValue("attDocName", std::string("Черновик"));
    letter->SetValue("attDocName", std::string("Итог"));
    letter->SetValue("attDocPageCount", 3.5);
    letter->SetValue("attDocDateSend", TQsVariant(Date(2024, 5, 6, 13, 45, 10)));
    letter->SetValue("attDocRecipient", letter->GetValue("attDocRecipient"));  // unchanged: not pending
    EXPECT_EQ(letter->PendingAtts().size(), 3u);
    EXPECT_EQ(ServerValue(guid, "attDocName"), oldName);  // nothing sent yet
    letter->EndUpdate();

    EXPECT_TRUE(letter->PendingAtts().empty());
    EXPECT_EQ(ServerValue(guid, "attDocName"), "Итог");
    EXPECT_EQ(ServerValue(guid, "attDocPageCount"), 3.5);
    EXPECT_EQ(ServerValue(guid, "attDocDateSend"), "2024-05-06T00:00:00");  // a date goes without its time
    // This matches the five SetValue calls above, with the overwritten name and the unchanged
    // recipient counted; EndUpdate adds no local notice.
    EXPECT_EQ(letter->LocalChanges, 5);

    // Outside a batch every set is sent; an integer stays an integer.
    letter->SetValue("attDocPageCount", int64_t{12});
    EXPECT_TRUE(ServerValue(guid, "attDocPageCount").is_number_integer());
    EXPECT_EQ(letter->GetValue("attDocPageCount"), TQsVariant(int64_t{12}));

    // Back to the original: nothing pending, nothing to send.
    letter->BeginUpdate();
    // "Итог" is what the first batch left on the server, so setting it again after "Другое" takes
    // the attribute off the pending list.
    letter->SetValue("attDocName", std::string("Другое"));
    letter->SetValue("attDocName", std::string("Итог"));
    EXPECT_TRUE(letter->PendingAtts().empty());
    letter->EndUpdate();

    // A refresh discards a pending change and tells the object so.
    letter->BeginUpdate();
    letter->SetValue("attDocName", std::string("Не отправлено"));
    int remoteBefore = letter->RemoteChanges;
    letter->QsRefresh();
    // AbortUpdate closes the batch without sending, so the server keeps "Итог", the value that the
    // refresh has just read back.
    letter->AbortUpdate();
    EXPECT_TRUE(letter->PendingAtts().empty());
    EXPECT_EQ(letter->GetValue("attDocName"), TQsVariant(std::string("Итог")));
    EXPECT_GT(letter->RemoteChanges, remoteBefore);
}

TEST_F(ObjectModelTest, ZeroDatesAndClearedValuesReadBack) {
    TQsObject* letter = Letter();
    // These values are written past the object, straight through the API, so it has to be
    // refreshed before it shows them.
    TQsJson body = TQsJson::array();
    body.push_back({{"Id", AttGuid("attDocDateSend")}, {"Value", "0001-01-01T00:00:00"}});
    body.push_back({{"Id", AttGuid("attDocSender")}, {"Value", nullptr}});
    ASSERT_TRUE(ApiPutObjectAttributes(QsApiTail::Attributes(letter->guidText()), body.dump()));
    letter->QsRefresh();
    EXPECT_EQ(letter->GetValue("attDocDateSend"), TQsVariant(Date(2010, 1, 1)));
    EXPECT_TRUE(QsIsNull(letter->GetValue("attDocSender")));  // absent from the answer: Null

    letter->SetValue("attDocDateSend", TQsVariant());
    EXPECT_TRUE(ServerValue(letter->guidText(), "attDocDateSend").is_null());
}

TEST_F(ObjectModelTest, FileUploadAndDownload) {
    std::vector<std::vector<std::string>> launched;
    // The launcher replaces the start of a real program and keeps the command line instead. It
    // refers to the local vector, which is why the last line of the test takes it out again.
    TFileContent::SetLauncher([&](const std::vector<std::string>& argv) { launched.push_back(argv); });
    TQsObject* letter = Letter();
    const std::string bytes = "Письмо: текст вложения\n";
    std::unique_ptr<TFileContent> upload = TFileContent::UploadContent("/some/folder/letter.txt", bytes);
    // A fresh upload has version 0, a bare file name without the folder it came from, and the
    // server's temporary token as its id.
    EXPECT_EQ(upload->fileVersion(), 0);
    EXPECT_EQ(upload->fileName(), "letter.txt");
    EXPECT_FALSE(upload->guidText().empty());
    EXPECT_EQ(TQsJson::parse(upload->uploadResultSOString())["TempToken"], upload->guidText());
    upload->SaveAs(2, true);
    EXPECT_TRUE(std::filesystem::exists(QsCommonFolder(2) / (upload->guidText() + ".txt")));
    // Ownership passes to the letter here, so upload must not be used after this line.
    letter->SetFileContent("attDocFile", std::move(upload));

    TQsJson stored = ServerValue(letter->guidText(), "attDocFile");
    ASSERT_TRUE(stored.is_object());
    EXPECT_EQ(stored["Name"], "letter.txt");
    EXPECT_EQ(letter->GetValue("attDocFile"), TQsVariant(stored["Id"].get<std::string>()));

    // The first call fetches the bytes from the server, so fromCash is false, and leaves a copy in
    // folder 5 named after the stored id with the extension of the file name.
    TFileContent* file = letter->GetFileContent("attDocFile");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->data(), bytes);
    EXPECT_FALSE(file->fromCash());
    EXPECT_EQ(letter->GetFileContent("attDocFile"), file);  // kept in memory
    std::filesystem::path cached = file->fileFullName();
    EXPECT_EQ(cached.filename().string(), stored["Id"].get<std::string>() + ".txt");
    EXPECT_EQ(cached.parent_path(), QsCommonFolder(5));
    struct stat st {};
    ASSERT_EQ(::stat(cached.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0111, 0u) << "a cached file is never executable";

    file->Execute();
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", cached.string()}));

    // A file that is no document is only shown in its folder.
    letter->SetFileContent("attDocFile", TFileContent::UploadContent("tool.sh", "#!/bin/sh\necho hi\n"));
    // "sh" is no document extension, so Execute hands xdg-open the parent folder instead of the
    // file. The pointer file belongs to the replaced content and is not used from here on; cached
    // is a copied path and still serves the check below.
    TFileContent* script = letter->GetFileContent("attDocFile");
    ASSERT_NE(script, nullptr);
    script->Execute();
    ASSERT_EQ(launched.size(), 2u);
    EXPECT_EQ(launched[1], (std::vector<std::string>{"xdg-open", script->fileFullName().parent_path().string()}));
    EXPECT_FALSE(std::filesystem::exists(cached)) << "the replaced file leaves the cache";

    letter->SetFileContent("attDocFile", nullptr);
    EXPECT_TRUE(ServerValue(letter->guidText(), "attDocFile").is_null());
    EXPECT_EQ(letter->GetFileContent("attDocFile"), nullptr);
    TFileContent::SetLauncher(nullptr);
}

TEST_F(ObjectModelTest, ListRefreshAnnouncesAndOnlyDetaches) {
    auto definition =
        TSearchDef::ByRootObjAndClassGuids(Obj("oDocuments")->guidText(), Ostrand().GetCls("Document")->guidText());
    auto list = TQsObjSearchList::Create(TQsObjSearchClass::Of<TRecordingList>(), &*definition, false, nullptr, false);
    // Create returns the list as its base type. The cast shows that it was really built as the
    // recording class and gives access to the two vectors.
    auto* recording = dynamic_cast<TRecordingList*>(list.get());
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(list->count(), 0);  // the demo's documents are of subclasses

    TQsObject* first = MakeDocument("Акт 1");
    TQsObject* second = MakeDocument("Акт 2");
    list->QsRefresh();
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->total(), 2);
    EXPECT_EQ(recording->Added, (std::vector<TQsObject*>{first, second}));

    std::string firstGuid = first->guidText();
    first->DeleteFromQS();
    recording->Added.clear();
    list->QsRefresh();
    EXPECT_EQ(list->list(), (std::vector<TQsObject*>{second}));
    EXPECT_TRUE(recording->Added.empty()) << "an object that stays is not announced again";
    EXPECT_EQ(recording->Removed, (std::vector<TQsObject*>{first}));
    // The store still holds the object that left the list, so other holders stay valid.
    EXPECT_EQ(Ostrand().GetQsObject(firstGuid), first);
    EXPECT_EQ(first->name(), "Акт 1");

    auto empty = TQsObjSearchList::Create(TQsObjSearchClass(), nullptr, false, nullptr, false);
    EXPECT_EQ(empty->count(), 0);
    EXPECT_EQ(empty->total(), 0);
    auto totalOnly = Ostrand().QsGetQsObjectListBySearch(*definition, true);
    // Asked for the total alone, the search brings no objects: count is 0 while total is 1, the
    // one document left.
    EXPECT_EQ(totalOnly->count(), 0);
    EXPECT_EQ(totalOnly->total(), 1);
}

TEST_F(ObjectModelTest, LinkCollectionAddRemoveReplace) {
    TQsObject* project = Obj("oVEProject");
    TQsObjCollectionLinks* variants = project->GetLinksCollection("projectVariantsVE");
    ASSERT_GE(variants->count(), 1);
    EXPECT_TRUE(variants->isCashed());
    std::vector<TQsObject*> before = variants->list();
    TQsObject* item = before.front();
    std::string linkId = variants->LinkIdOf(item);
    EXPECT_FALSE(linkId.empty());

    variants->RemoveCollectionItem(item);
    EXPECT_FALSE(variants->Contains(item));
    // The count is taken through the project again and not just from the pointer at hand: one less
    // after the removal, the old number after AddItem.
    EXPECT_EQ(project->GetLinksCollection("projectVariantsVE")->count(), static_cast<int32_t>(before.size()) - 1);
    EXPECT_EQ(Ostrand().GetQsObject(item->guidText()), item) << "the linked object stays";

    variants->AddItem(item);
    EXPECT_TRUE(variants->Contains(item));
    EXPECT_EQ(project->GetLinksCollection("projectVariantsVE")->count(), static_cast<int32_t>(before.size()));

    auto only = std::make_shared<TITList<TQsObject*>>(std::vector<TQsObject*>{Obj("sysTQ"), Obj("sysTL")});
    // With true the new items replace the old ones, so just these two remain. The same flag with a
    // null list empties the collection.
    variants->AddItems(only, true);
    variants = project->GetLinksCollection("projectVariantsVE");
    EXPECT_EQ(variants->count(), 2);
    EXPECT_TRUE(variants->Contains(Obj("sysTQ")) && variants->Contains(Obj("sysTL")));

    variants->AddItems(nullptr, true);
    EXPECT_EQ(project->GetLinksCollection("projectVariantsVE")->count(), 0);
}

TEST_F(ObjectModelTest, ObjectCollectionCreatesAndRemovesItems) {
    TQsObject* letter = Obj("oVEProject");
    TQsObjCollectionObjects* comments = letter->GetObjectsCollection("attCommentCollection");
    int32_t before = comments->count();
    // CreateNewItem sends the item that newItem has handed out; before that there is none, and a
    // null result says so. newItem makes the item at its first call and returns the same one at
    // the second.
    EXPECT_EQ(comments->CreateNewItem(), nullptr) << "no new item yet";
    TQsObject* fresh = comments->newItem();
    EXPECT_EQ(comments->newItem(), fresh);
    EXPECT_TRUE(fresh->asTempObject());
    EXPECT_EQ(comments->CreateNewItem(), nullptr) << "a new item without values is not sent";

    fresh->SetValue("attComment", std::string("Проверить подписи"));
    // No BeginUpdate is needed: a temporary object collects its values, and CreateNewItem sends
    // them with the item.
    EXPECT_EQ(fresh->PendingAtts().size(), 1u) << "a temporary object keeps its changes";
    TQsObject* item = comments->CreateNewItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetValue("attComment"), TQsVariant(std::string("Проверить подписи")));
    EXPECT_EQ(comments->count(), before + 1);
    EXPECT_NE(comments->newItem(), nullptr);

    comments = letter->GetObjectsCollection("attCommentCollection");
    ASSERT_TRUE(comments->Contains(item));
    EXPECT_FALSE(comments->LinkIdOf(item).empty());
    comments->RemoveCollectionItem(item);
    EXPECT_EQ(letter->GetObjectsCollection("attCommentCollection")->count(), before);

    // A reread of the owner without items empties the collection's list.
    letter->GetObjectsCollectionLoaded("attCommentCollection");
    letter->QsRefresh();
    // The items have to come back after the refresh. The count is the one from the start, because
    // the comment added in between was removed above.
    EXPECT_EQ(letter->GetObjectsCollectionLoaded("attCommentCollection")->count(), before);
}

TEST_F(ObjectModelTest, MakeNewAndFailedPreparations) {
    TQsCls* cls = Ostrand().GetCls("Document");
    TPreparedNewQsObject* prepared = Ostrand().PrepareNewQsObject("Протокол", cls, Obj("oDocuments"));
    EXPECT_EQ(prepared->guidText(), kQsNilGuid);
    prepared->SetValue("attDocName", std::string("Протокол совещания"));
    prepared->SetValue("attDocPageCount", int64_t{4});
    // MakeNew sends the values set so far along with the creation and also ends the preparation,
    // so prepared must not be used again. The real GUID belongs to the object returned.
    TQsObject* made = prepared->MakeNew();
    EXPECT_TRUE(Ostrand().preparedObjects().empty());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), "Протокол");
    EXPECT_EQ(ServerValue(made->guidText(), "attDocName"), "Протокол совещания");
    EXPECT_EQ(ServerValue(made->guidText(), "attDocPageCount"), 4);
    EXPECT_EQ(made->parent(), Obj("oDocuments"));

    // A blank name, a missing parent: refused before anything is sent, and the
    // preparation is gone, so later preparations are not blocked.
    try {
        Ostrand().PrepareNewQsObject("   ", cls, Obj("oDocuments"))->MakeNew();
        FAIL() << "no error 20";
    } catch (const Exception& e) {
        // Code 20 stands for the name, where three blanks count as none; code 22 below stands for
        // the missing parent.
        EXPECT_EQ(QsCodeOf(e), 20);
    }
    try {
        Ostrand().PrepareNewQsObject("Без родителя", cls, nullptr)->MakeNew();
        FAIL() << "no error 22";
    } catch (const Exception& e) {
        EXPECT_EQ(QsCodeOf(e), 22);
    }
    EXPECT_TRUE(Ostrand().preparedObjects().empty());
    TPreparedNewQsObject* one = Ostrand().PrepareNewQsObject("Один", cls, Obj("oDocuments"));
    TPreparedNewQsObject* two = Ostrand().PrepareNewQsObject("Один", cls, Obj("oDocuments"));
    // Two preparations may share name, class and parent, and neither has a server id yet, so the
    // local key tells them apart. Cancelling one leaves the other able to be created.
    EXPECT_NE(one->localKey(), two->localKey());
    one->CancelCreation();
    EXPECT_NE(two->MakeNew(), nullptr);

    // A creation the server refuses (the parent is gone) also ends the preparation.
    TQsObject* gone = MakeDocument("Удаляемый");
    gone->DeleteFromQS();
    // The deleted parent is still there as a local object, so the missing-parent check does not
    // catch it and the refusal comes from the server. The kind of exception is left open.
    EXPECT_ANY_THROW(Ostrand().PrepareNewQsObject("Сирота", cls, gone)->MakeNew());
    EXPECT_TRUE(Ostrand().preparedObjects().empty());
}

TEST_F(ObjectModelTest, ClonesCopyValuesAndUploadFilesAgain) {
    TQsObject* note = Note();
    TFileContent* original = note->GetFileContent("attDocFile");
    ASSERT_NE(original, nullptr);
    std::string originalBytes = original->data();

    TPreparedNewQsObject* copy = note->Clone("Копия записки", true);
    // Clone is given no parent; the copy takes that of the original.
    EXPECT_EQ(copy->parentObject(), Obj("oDocuments"));
    TQsObject* made = copy->MakeNew();
    EXPECT_EQ(made->cls(), note->cls());
    EXPECT_EQ(made->GetValue("attDocName"), note->GetValue("attDocName"));
    EXPECT_EQ(made->GetValue("attDocPageCount"), note->GetValue("attDocPageCount"));
    TQsJson madeFile = ServerValue(made->guidText(), "attDocFile");
    ASSERT_TRUE(madeFile.is_object());
    EXPECT_NE(madeFile["Id"], ServerValue(note->guidText(), "attDocFile")["Id"]) << "the file is uploaded again";
    TFileContent* madeContent = made->GetFileContent("attDocFile");
    ASSERT_NE(madeContent, nullptr);
    EXPECT_EQ(madeContent->data(), originalBytes);

    // An empty name keeps the original's name, and false leaves out the values and the file.
    TQsObject* bare = note->Clone("", false)->MakeNew();
    EXPECT_EQ(bare->name(), note->name());
    EXPECT_TRUE(QsIsNull(bare->GetValue("attDocName")));
    EXPECT_TRUE(ServerValue(bare->guidText(), "attDocFile").is_null());

    // Copying with an alias in both lists copies nothing for it.
    TPreparedNewQsObject* partial =
        note->Clone("Частичная", {AttGuid("attDocName"), AttGuid("attDocPageCount")}, {AttGuid("attDocName")});
    // The exclusion wins: attDocName stands in both lists and stays empty, while attDocPageCount
    // stands in the first alone and is copied.
    EXPECT_TRUE(QsIsNull(partial->GetValue("attDocName")));
    EXPECT_EQ(partial->GetValue("attDocPageCount"), note->GetValue("attDocPageCount"));
    partial->CancelCreation();
}

TEST_F(ObjectModelTest, RenameMoveAndRelations) {
    TQsObject* letter = Letter();
    letter->SetName("Письмо (переименовано)");
    EXPECT_EQ(letter->name(), "Письмо (переименовано)");
    EXPECT_EQ(ServerObject(letter->guidText())["Name"], "Письмо (переименовано)");
    // The characters &, =, # , + and % have a meaning in a URL. Sent unescaped, the name could be
    // cut at the & or the #, or lose its +, so it has to arrive exactly as written.
    letter->SetName("A&parentId=x #1 +%");
    EXPECT_EQ(ServerObject(letter->guidText())["Name"], "A&parentId=x #1 +%");

    const std::vector<TQsObject*>& children = Obj("oDocuments")->childrens();
    EXPECT_EQ(children.size(), 2u);
    EXPECT_NE(std::find(children.begin(), children.end(), letter), children.end());
    const std::vector<TQsObject*>* parents = letter->parents();
    ASSERT_NE(parents, nullptr);
    // The ancestors run from the root, whose id is the nil GUID, down to the direct parent; the
    // letter itself is not among them.
    EXPECT_EQ(*parents, (std::vector<TQsObject*>{Ostrand().GetQsObject(kQsNilGuid), Obj("oDocuments")}));
    std::vector<TQsRelationInfo> info;
    Obj("oDocuments")->GetChildrenInfo(info);
    EXPECT_EQ(info.size(), 2u);
    std::vector<TRelationshipInfo> extended;
    Ostrand().GetObjectChildrenInfoExtended(Obj("oDocuments")->guidText(), &extended);
    ASSERT_EQ(extended.size(), 2u);
    for (const auto& child : extended)
        EXPECT_EQ(Ostrand().GetQsObject(child.GUID)->cls(), Ostrand().GetCls(child.ClassGUID)) << child.Name;
    EXPECT_FALSE(extended[0].HasChildren);
    std::vector<TQsRelationInfo> ancestors;
    letter->GetParentsInfo(ancestors);
    // With the letter itself as the last of two entries there is room for one ancestor, whereas
    // parents() above gives two.
    ASSERT_EQ(ancestors.size(), 2u);
    EXPECT_EQ(ancestors.back().param1, letter->guidText()) << "the object itself comes last";

    letter->ChangeParent(Obj("handbooks"));
    EXPECT_EQ(letter->parent(), Obj("handbooks"));
    EXPECT_EQ(Obj("oDocuments")->childrens().size(), 1u);
    EXPECT_EQ(Obj("oDocuments")->parent(), Ostrand().GetQsObject(kQsNilGuid)) << "a top object hangs below the root";
}

// The paths the client asks for (GET .../path), by object GUID, and the searches it sends.
class TPathRequests {
public:
    TPathRequests() {
        // The observer holds this, so it has to be taken out before the object ends, which the
        // destructor does. Requests can come from another thread, as in the reuse test, therefore
        // the counters are locked.
        SetHttpObserver([this](const THttpRequest& request, const THttpResponse&) {
            std::lock_guard lock(fLock);
            if (request.Url.find("/objects/search") != std::string::npos) ++fSearches;
            if (!request.Url.ends_with("/path")) return;
            // Five is the length of "/path". For ".../objects/G/path" head becomes
            // ".../objects/G", and what follows its last slash is "G".
            const std::string head = request.Url.substr(0, request.Url.size() - 5);
            fGuids.push_back(head.substr(head.rfind('/') + 1));
        });
    }
    ~TPathRequests() { SetHttpObserver(nullptr); }
    std::size_t Of(const TQsObject* object) {
        std::lock_guard lock(fLock);
        return static_cast<std::size_t>(std::count(fGuids.begin(), fGuids.end(), object->guidText()));
    }
    std::size_t Searches() {
        std::lock_guard lock(fLock);
        return fSearches;
    }

private:
    std::mutex fLock;
    std::size_t fSearches = 0;
    std::vector<std::string> fGuids;
};

TEST_F(ObjectModelTest, ParentsReadOnceWithinAReuseScope) {
    TQsObject* room = Obj("room101_001");
    TQsObject* letter = Letter();
    TPathRequests paths;
    // The ancestors are copied because later answers are compared with them. This call is the
    // room's first path read, parent() below the second.
    const std::vector<TQsObject*> ancestors = *room->parents();
    ASSERT_GE(ancestors.size(), 2u);
    EXPECT_EQ(room->parent(), ancestors.back());
    EXPECT_EQ(paths.Of(room), 2u) << "without a scope every call reads";
    {
        const TQsParentsReuse scope;
        EXPECT_EQ(*room->parents(), ancestors);
        EXPECT_EQ(room->parent(), ancestors.back());
        EXPECT_EQ(*room->parents(), ancestors) << "the same ancestors, the server's root first";
        // The first parents() in the scope makes the third read; the two calls after it are
        // answered from what the scope keeps.
        EXPECT_EQ(paths.Of(room), 3u) << "read once in the scope";
        // A sibling's ancestors have all been read: its path only.
        const std::size_t searches = paths.Searches();
        EXPECT_EQ(*Obj("room101_002")->parents(), ancestors);
        EXPECT_EQ(paths.Of(Obj("room101_002")), 1u);
        EXPECT_EQ(paths.Searches(), searches);
        {
            const TQsParentsReuse inner;
            EXPECT_EQ(room->parent(), ancestors.back());
        }
        EXPECT_EQ(room->parent(), ancestors.back());
        EXPECT_EQ(paths.Of(room), 3u) << "a nested scope shares the outer one";

        // Another thread reads for itself.
        TQsObject* elsewhere = nullptr;
        // The thread is joined within the statement, so elsewhere is set before it is checked. The
        // scope serves just the thread that opened it, so the count goes from 3 to 4.
        std::thread([&] { elsewhere = room->parent(); }).join();
        EXPECT_EQ(elsewhere, ancestors.back());
        EXPECT_EQ(paths.Of(room), 4u);

        // A change sent ends the reuse: the moved letter shows its new parent.
        EXPECT_EQ(letter->parent(), Obj("oDocuments"));
        EXPECT_EQ(letter->parent(), Obj("oDocuments"));
        EXPECT_EQ(paths.Of(letter), 1u);
        // Sending a change drops what was kept for the room as well as for the moved letter: the
        // letter goes from 1 read to 2, the room from 4 to 5. The new reads are kept again, so the
        // room's last call stays at 5.
        letter->ChangeParent(Obj("handbooks"));
        EXPECT_EQ(letter->parent(), Obj("handbooks"));
        EXPECT_EQ(room->parent(), ancestors.back());
        EXPECT_EQ(paths.Of(letter), 2u);
        EXPECT_EQ(paths.Of(room), 5u) << "what was kept before the change is read again";
        EXPECT_EQ(room->parent(), ancestors.back());
        EXPECT_EQ(paths.Of(room), 5u);
    }
    EXPECT_EQ(letter->parent(), Obj("handbooks"));
    EXPECT_EQ(paths.Of(letter), 3u) << "the scope's end ends the reuse";
}

// The first path read fails (503), which ends the connection: after the next login the same
// scope reads again and keeps the good read.
class ParentsReuseFailureTest : public OstrandTest {
protected:
    // The fault is used up by the first path request, so the read after the second login is
    // answered normally.
    OstrandStandinOptions Options() const override { return {.Faults = {{"503", "/path", 1}}}; }
};

TEST_F(ParentsReuseFailureTest, AFailedReadIsNotKept) {
    TQsObject* room = Obj("room101_001");
    TPathRequests paths;
    const TQsParentsReuse scope;
    EXPECT_ANY_THROW(room->parent());
    EXPECT_EQ(paths.Of(room), 1u);
    Connect();
    // The facade frees its objects when it disconnects, so the pointer has to be fetched again.
    // Path requests are counted by GUID, so the count goes on from 1 to 2.
    room = Obj("room101_001");
    TQsObject* read = room->parent();
    EXPECT_EQ(paths.Of(room), 2u) << "the failed read is sent again";
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->name(), "Отметка 0.000") << "a room hangs below its floor";
    EXPECT_EQ(room->parent(), read);
    EXPECT_EQ(paths.Of(room), 2u) << "the good read is kept";
}

TEST_F(ObjectModelTest, SearchTreeBelowAParent) {
    TQsObject* building = Obj("bld101");
    auto definition = TSearchDef::ByRootObjAndClassGuids(building->guidText(), Ostrand().GetCls("Room")->guidText());
    auto list = TQsObjSearchList::Create(TQsObjSearchClass(), &*definition, false, building, false);
    ASSERT_GT(list->count(), 1);
    TQsTreeNode* root = list->rootTreeNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->guid(), building->guidText());
    // Every listed room is one leaf; siblings share their intermediate nodes.
    std::function<void(const TQsTreeNode*, int&, int&)> walk = [&](const TQsTreeNode* node, int& leaves, int& shared) {
        // childLeaves counts the leaves directly below this node, leaves those of the whole tree.
        // A node with two or more adds one to shared, so a tree that gave each room its own chain
        // of nodes would leave shared at 0.
        int childLeaves = 0;
        for (const auto& child : node->children()) {
            if (child->children().empty()) {
                ++leaves;
                ++childLeaves;
                EXPECT_TRUE(list->Contains(child->qsObject()));
            } else {
                walk(child.get(), leaves, shared);
            }
        }
        if (childLeaves > 1) ++shared;
    };
    int leaves = 0, shared = 0;
    walk(root, leaves, shared);
    EXPECT_EQ(leaves, list->count());
    EXPECT_GE(shared, 1);
}

// Links written concurrently, the server killed half-way: every link the client was told of is on
// the server after its restart, the server holds no link the client did not send, and the error
// lists both sides.
TEST_F(ObjectModelTest, ConcurrentLinksWithTheServerKilledHalfWayListWhatWasWritten) {
    // 40 requests of 2 links make 80 links, and a kill at the 10th answer leaves at least 20 of
    // them acknowledged.
    constexpr int kRequests = 40, kEach = 2, kKillAfter = 10;
    TQsObject* project = Obj("oVEProject");
    TQsObjCollectionLinks* variants = project->GetLinksCollection("projectVariantsVE");
    std::set<std::string> before;  // GUIDs: the facade frees its objects when it disconnects
    for (TQsObject* item : variants->list()) before.insert(item->guidText());
    std::vector<TQsObjCollectionLinks::TLinking> linkings;
    for (int r = 0; r < kRequests; ++r) {
        linkings.push_back({variants, {}});
        for (int i = 0; i < kEach; ++i)
            linkings.back().Items.push_back(MakeDocument("Письмо " + std::to_string(r) + "-" + std::to_string(i)));
    }
    std::atomic<int> answered{0};
    // The observer is set after the documents were made, and the path filter lets just the link
    // requests count. The atomic counter passes 10 once, so Kill runs a single time even if
    // answers arrive on several threads.
    ApiObserveRequests([&](const TApiRequestRecord& request, const std::optional<TQsJson>& answer) {
        if (answer && request.Path.find("refCollections") != std::string::npos && ++answered == kKillAfter)
            fServer->Kill();
    });
    std::set<std::string> written, notWritten;
    try {
        TQsObjCollectionLinks::AddItemsConcurrently(linkings);
        // ADD_FAILURE lets the test go on and take the observer out, where FAIL would return with
        // it still in place.
        ADD_FAILURE() << "no error";
    } catch (const EQsPartialWrite& e) {
        written.insert(e.Written.begin(), e.Written.end());
        notWritten.insert(e.NotWritten.begin(), e.NotWritten.end());
        // With 20 links written, for example, the text must contain "20 объектов из 80".
        EXPECT_NE(
            e.Message().find(std::to_string(e.Written.size()) + " объектов из " + std::to_string(kRequests * kEach)),
            std::string::npos)
            << e.Message();
    }
    // The observer refers to the local counter and must be gone before the test returns.
    ApiObserveRequests({});
    // Other requests under way at the kill may have been answered too, so 20 is a lower bound.
    EXPECT_GE(written.size(), static_cast<std::size_t>(kKillAfter * kEach));
    EXPECT_FALSE(notWritten.empty());
    // A link missing from both lists would make the sum fall short of 80.
    EXPECT_EQ(written.size() + notWritten.size(), static_cast<std::size_t>(kRequests * kEach));
    // This check has to come before the disconnect, which frees the objects that variants and the
    // facade hold.
    for (const std::string& guid : written) EXPECT_TRUE(variants->Contains(Ostrand().GetQsObject(guid))) << guid;

    fServer->Restart();
    // The local state is dropped before the new login, so the collection read next shows what the
    // restarted server kept and not what the client remembers.
    TQsAuth::GetInstance().Disconnect();
    Connect();
    std::set<std::string> onServer;
    for (TQsObject* item : Obj("oVEProject")->GetLinksCollection("projectVariantsVE")->list())
        onServer.insert(item->guidText());
    for (const std::string& guid : before) onServer.erase(guid);
    for (const std::string& guid : written) EXPECT_EQ(onServer.count(guid), 1u) << "an acknowledged link was lost";
    // A link listed as not written may still be on the server, which can store it and end before
    // the answer gets out. Both lists are therefore accepted here, while an acknowledged link must
    // be present.
    for (const std::string& guid : onServer)
        EXPECT_TRUE(written.count(guid) || notWritten.count(guid)) << "a link nobody sent: " << guid;
}

}  // namespace
}  // namespace cvp::test
