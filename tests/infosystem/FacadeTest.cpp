// The facade against the stand-in: the connect sequence, the data scheme and its
// required constants, disconnection, the class registry, paged and named searches,
// and the content cache across a restart.
#include "OstrandFixture.h"

#include "infosystem/uQsDataScheme.h"
#include "infrastructure/uHelpers.h"

#include <fstream>
#include <sstream>
#include <thread>

namespace cvp::test {
namespace {

// Adds a single Root item to the criteria template and no class filter, so a search with it
// returns objects of whatever class lies under the given object. The result is JSON: pass it as it
// stands to a search, or dump() it where a definition is wanted as text.
TQsJson EverythingBelow(const std::string& root) {
    TQsJson definition = TSearchDef::GetSearchCriteriaTemplate();
    definition["Filters"].push_back(TSearchDef::GetFilterItem(QsFilterType::Root, root));
    return definition;
}

// The three room classes add nothing to TQsObject. They differ in type alone, which is enough for
// IsObjectClass() to tell which registration an object was created by.
class TNamedRoom : public TQsObject {
public:
    using TQsObject::TQsObject;
};
class TRoomWithoutModel : public TQsObject {
public:
    using TQsObject::TQsObject;
};
// Registered twice in the registry test and expected to lose both times: once through a condition
// no demo room meets, once because an earlier registration already fits.
class TRoomWithNumber : public TQsObject {
public:
    using TQsObject::TQsObject;
};

// Tests on this class start with a live connection made by the fixture, so fRecorder->Inits is
// already 1 when the body begins.
class FacadeTest : public OstrandTest {};

TEST_F(FacadeTest, ConnectLoadsTypesStructureSchemeAndConstants) {
    EXPECT_EQ(fRecorder->Inits, 1);
    EXPECT_EQ(Ostrand().attTypes().size(), 11u);
    EXPECT_EQ(Ostrand().GetAttType("8")->name(), "Ссылка на объект");
    ASSERT_FALSE(Ostrand().rootClasses().empty());
    // Levels are counted from 1, not from 0.
    for (TQsCls* cls : Ostrand().rootClasses()) EXPECT_EQ(cls->Level(), 1);
    EXPECT_NE(Ostrand().GetCls(QsDataScheme::kClassGuid), nullptr);

    // Constant names of classes and attributes are bound, inherited attributes marked.
    TQsCls* pipeline = Ostrand().GetCls("Pipeline");
    // The attribute belongs to technologicalElement and reaches Pipeline through its parent.
    // "Inherited" is therefore a property of the pair of class and attribute: the same TQsAtt
    // gives true for one class and false for the other, and its clss() lists both.
    TQsAtt* mass = Ostrand().GetAtt("anMass");
    ASSERT_TRUE(pipeline && mass);
    EXPECT_TRUE(pipeline->IsInherited(mass));
    EXPECT_FALSE(Ostrand().GetCls("technologicalElement")->IsInherited(mass));
    EXPECT_GE(mass->clss().size(), 2u);
    EXPECT_EQ(pipeline->Parent(), Ostrand().GetCls("technologicalElement"));
    EXPECT_EQ(mass->attType(), 1);
    EXPECT_TRUE(mass->attTypeObj()->supportsUnits());
    TQsAtt* collection = Ostrand().GetAtt("attCommentCollection");
    EXPECT_FALSE(collection->attTypeObj()->isScalar());
    EXPECT_EQ(Ostrand().GetCls(collection->FirstConstraint(1)), Ostrand().GetCls("comment"));

    // Required objects are preloaded and bound; the root object stands under the nil GUID.
    EXPECT_EQ(Obj("oVEProject")->name(), "Проект ВЭ ИР-50 (демонстрационный)");
    EXPECT_EQ(Ostrand().GetQsObject(kQsNilGuid)->name(), "_Root");
    // The scheme's name table holds more than the facade's aliases. "_Root" is found in
    // DataSchemeObjects(), yet GetQsObject() knows only the GUID, because a name becomes an alias
    // only when it is a required one.
    EXPECT_EQ(DataSchemeObjects()["_Root"], kQsNilGuid);
    EXPECT_EQ(DataSchemeObjects()["_dataScheme"], QsDataScheme::kObjectGuid);
    EXPECT_EQ(Ostrand().GetQsObject("_Root"), nullptr) << "\"_Root\" is no required name here";

    // Only "after connecting" and "before disconnecting" concern the facade.
    std::size_t classes = Ostrand().clss().size();
    // These two messages carry the other phases. Reacting to the first would empty the class
    // store, and reacting to the second would run the initialisation again, so both the class
    // count and Inits are compared.
    MessageBus().Send(TQsAuthDisconnectNotify{2});
    MessageBus().Send(TQsAuthConnectNotify{1});
    EXPECT_EQ(Ostrand().clss().size(), classes);
    EXPECT_EQ(fRecorder->Inits, 1);
}

// Plants a scheme file that gives Room a foreign GUID, then connects. Both the file on disk and
// the table in memory must end up with the GUID the server reports.
TEST_F(FacadeTest, DataSchemeOfAnEarlierServerIsReplaced) {
    // The planted file has to be in place before Connect(), since the test looks at what
    // connecting does with it.
    TQsAuth::GetInstance().Disconnect();
    std::filesystem::path scheme = QsCommonFolder(afSettings) / "DataScheme.ini";
    test::WriteFileText(scheme, "[Classes]\nRoom=00000000-0000-0000-0000-0000000000aa\n[Attributes]\n[Objects]\n");
    Connect();
    std::string text = test::ReadFileText(scheme);
    EXPECT_EQ(text.find("0000000000aa"), std::string::npos);
    EXPECT_NE(text.find(Ostrand().GetCls("Room")->guidText()), std::string::npos);
    EXPECT_EQ(DataSchemeClasses()["Room"], Ostrand().GetCls("Room")->guidText());
}

// Puts something into the stores first, because an empty store after disconnecting proves nothing
// unless it was filled before.
TEST_F(FacadeTest, DisconnectEmptiesEveryStore) {
    Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TNamedRoom>(), "Room", {}, {});
    Ostrand().RegisterCustomQsObjectSearchClass(TQsObjSearchClass(), "docs",
                                                EverythingBelow(Obj("oDocuments")->guidText()).dump(), "");
    ASSERT_NE(Ostrand().GetQsObjectList("docs"), nullptr);
    // A prepared object is kept in preparedObjects(), which is checked separately from qsObjects()
    // below.
    Ostrand().PrepareNewQsObject("Черновик", Ostrand().GetCls("Document"), Obj("oDocuments"));
    TQsObject* note = FirstOf("oDocuments", "DocumentPKDPSD");
    ASSERT_NE(note->GetFileContent("attDocFile"), nullptr);
    // The literal plays the part of a server answer. Its model link has Id 3, the key that
    // GetQsModel("3") is asked for after disconnecting.
    Ostrand().CreateOrUpdateQsObject(TQsJson::parse(R"({"Id": "30000000-0000-0000-0000-000000000001", "Name": "m",
        "ModelLinks": [{"Id": 3, "Name": "m", "ContentType": {"Id": 1}, "Ids": [1]}]})"),
                                     TQsObjectClass());
    // Guards the later check for zero: without cached content here that check would pass by
    // itself.
    EXPECT_GT(Ostrand().FileContentCount(), 0u);

    TQsAuth::GetInstance().Disconnect();
    EXPECT_TRUE(Ostrand().clss().empty());
    EXPECT_TRUE(Ostrand().atts().empty());
    EXPECT_TRUE(Ostrand().attTypes().empty());
    EXPECT_TRUE(Ostrand().attGroups().empty());
    EXPECT_TRUE(Ostrand().attUnitMeasures().empty());
    EXPECT_TRUE(Ostrand().qsObjects().empty());
    EXPECT_TRUE(Ostrand().preparedObjects().empty());
    EXPECT_TRUE(Ostrand().rootClasses().empty());
    EXPECT_EQ(Ostrand().FileContentCount(), 0u);
    EXPECT_EQ(Ostrand().RegisteredClassCount(), 0u);
    EXPECT_EQ(Ostrand().RegisteredSearchCount(), 0u);
    EXPECT_EQ(Ostrand().GetNamedSearchList("docs"), nullptr);
    EXPECT_EQ(Ostrand().GetQsModel("3"), nullptr);
    EXPECT_EQ(Ostrand().GetCls("Room"), nullptr);
    EXPECT_EQ(Ostrand().GetQsObject(kQsNilGuid), nullptr);
    EXPECT_FALSE(DataSchemeClasses().IsAssigned());
    // Room is a valid class name while connected, so the refusal must come from the missing
    // connection. Code 44 differs from the 45 that an unknown class gets on a live connection.
    // FAIL() returns from the test instead of throwing, so the catch block cannot swallow it.
    try {
        Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TNamedRoom>(), "Room", {}, {});
        FAIL() << "no error 44";
    } catch (const Exception& e) {
        EXPECT_EQ(QsCodeOf(e), 44);
    }
    try {
        Ostrand().QsGetQsObject(QsDataScheme::kObjectGuid);
        FAIL() << "a request while disconnected";
    } catch (const EForceDisconnect& e) {
        EXPECT_STREQ(e.what(), "Принудительный разрыв соединения.");
    }

    // The required names stay: a new connection binds them again.
    Connect();
    EXPECT_NE(Ostrand().GetQsObject("oVEProject"), nullptr);
    // The recorder outlives the connection, so the second initialisation adds to the first.
    EXPECT_EQ(fRecorder->Inits, 2);
}

TEST_F(FacadeTest, RegisteredClassesByTheirConditions) {
    // First registration whose conditions hold wins; the "and" list is used when both are given.
    Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TNamedRoom>(), "Room",
                                          {{1, 1, std::string("001"), "RoomNo"}, {2, 10, std::string("Коридор"), ""}},
                                          {{1, 1, std::string("Б01"), "RoomNo"}});
    // "= Null" selects objects without a value (every demo room has an area), "<> Null"
    // those with one.
    Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TRoomWithNumber>(), "Room",
                                          {{1, 1, TQsVariant(), "RoomArea"}}, {});
    Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TRoomWithoutModel>(), "Room",
                                          {{1, 8, TQsVariant(), "objectModel"}, {1, 2, TQsVariant(), "RoomNo"}}, {});
    // The rooms of bld102 have to be read after the registrations, since an object that is already
    // loaded does not change its class. "001 Коридор" meets both conditions of the first
    // registration. The other room falls past it and past the RoomArea one, and is taken by the
    // third.
    auto rooms = Search("bld102", "Room");
    ASSERT_EQ(rooms->count(), 2);
    for (TQsObject* room : *rooms) {
        if (room->name() == "001 Коридор") {
            EXPECT_TRUE(room->IsObjectClass(TQsObjectClass::Of<TNamedRoom>())) << room->name();
        } else {
            EXPECT_TRUE(room->IsObjectClass(TQsObjectClass::Of<TRoomWithoutModel>())) << room->name();
        }
        // IsObjectClass() compares the exact class. The room classes derive from TQsObject, yet
        // asking for TQsObject gives false.
        EXPECT_FALSE(room->IsObjectClass(TQsObjectClass::Of<TQsObject>()));
    }
    // An object read before keeps its class; an object of another class stays plain.
    EXPECT_TRUE(Obj("room101_001")->IsObjectClass(TQsObjectClass::Of<TQsObject>()));
    EXPECT_TRUE(Obj("bld101")->IsObjectClass(TQsObjectClass::Of<TQsObject>()));

    // Two empty condition lists are accepted and restrict nothing. Being registered last, this
    // entry still loses to the TRoomWithoutModel one for the room checked here.
    Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TRoomWithNumber>(), "Room", {}, {});
    auto more = Search("bld201", "Room");
    ASSERT_GE(more->count(), 1);
    EXPECT_TRUE(more->first()->IsObjectClass(TQsObjectClass::Of<TRoomWithoutModel>()));

    // One registration that must be refused, with the error code expected. The conditions go into
    // the "and" list; the other list stays empty.
    struct TCase {
        std::string Cls;
        TArrayOfConditionFullInfo Conditions;
        int32_t Code;
    };
    // Each row breaks one rule. An empty value passes with comparisons 1, 2 and 8 on attributes
    // above, but gives 52 with comparison 3, and also with comparison 1 when the first field is 2.
    // Comparison 3 itself is refused with 43 when the first field is 2. An unknown alias gives 47
    // both through first field 15 and through the attribute isPartBuilding.
    std::vector<TCase> refusals = {
        {"NoSuchClass", {}, 45},
        {"Room", {{1, 1, std::string("x"), "attDocName"}}, 46},
        {"Room", {{1, 3, TQsVariant(), "RoomArea"}}, 52},
        {"Room", {{1, 9, std::string("x"), "RoomArea"}}, 41},
        {"Room", {{1, 1, std::string("abc"), "RoomArea"}}, 51},
        {"Room", {{3, 1, std::string("x"), ""}}, 42},
        {"Room", {{2, 3, std::string("x"), ""}}, 43},
        {"Room", {{15, 1, std::string("noSuchAlias"), ""}}, 47},
        {"Room", {{2, 1, TQsVariant(), ""}}, 52},
        {"Construction", {{1, 1, std::string("noSuchAlias"), "isPartBuilding"}}, 47},
    };
    // A refused registration must leave no trace, so the count is compared after all the rows have
    // been tried.
    std::size_t before = Ostrand().RegisteredClassCount();
    for (const auto& refusal : refusals) {
        try {
            Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TNamedRoom>(), refusal.Cls, refusal.Conditions,
                                                  {});
            // ADD_FAILURE() does not leave the test, so the remaining rows are still tried.
            ADD_FAILURE() << "no error " << refusal.Code;
        } catch (const Exception& e) {
            EXPECT_EQ(QsCodeOf(e), refusal.Code);
        }
    }
    EXPECT_EQ(Ostrand().RegisteredClassCount(), before);
}

TEST_F(FacadeTest, NamedSearches) {
    std::string definition =
        TSearchDef::ByRootObjAndClassGuids(Obj("bld101")->guidText(), Ostrand().GetCls("Room")->guidText())->dump();
    // Registering stores the definition and checks it, but runs no search. The list appears on the
    // first GetQsObjectList() and is filled by QsRefresh().
    Ostrand().RegisterCustomQsObjectSearchClass(TQsObjSearchClass(), "Rooms", definition, "bld101");
    TQsObjList* list = Ostrand().GetQsObjectList("Rooms");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 0) << "empty until its first refresh";
    // The second call returns the same instance: the facade keeps the list, and the caller must
    // not delete it.
    EXPECT_EQ(Ostrand().GetQsObjectList("Rooms"), list);
    list->QsRefresh();
    EXPECT_GT(list->count(), 1);
    auto* search = dynamic_cast<TQsObjSearchList*>(list);
    ASSERT_NE(search, nullptr);
    EXPECT_NE(search->rootTreeNode(), nullptr);
    // Registrations, by contrast, ignore case: "rooms" is refused below with code 90 because
    // "Rooms" is there.
    EXPECT_NE(Ostrand().GetQsObjectList("ROOMS"), list) << "stored lists compare names exactly";
    EXPECT_EQ(Ostrand().GetQsObjectList("unknown"), nullptr);

    // A list named already keeps its name.
    std::unique_ptr<TQsObjSearchList> own = Ostrand().QsGetQsObjectListBySearch(TQsJson::parse(definition), false);
    // The unique_ptr is passed as an lvalue, so the call could empty it. When the alias is taken,
    // the caller must remain the owner and the list must stay unnamed, which the next two checks
    // confirm.
    EXPECT_EQ(TQsObjSearchList::SetAlias(own, "Rooms"), own.get()) << "the alias is taken";
    ASSERT_TRUE(own);
    EXPECT_EQ(own->alias(), "");

    // Every tuple in the braced list must have the same type, hence the explicit std::string
    // around the malformed text. Each row spoils one argument: the alias, the definition, then the
    // parent.
    for (auto [alias, text, parent, code] :
         {std::tuple{"rooms", definition, "", 90}, std::tuple{"broken", std::string("{not json"), "", 91},
          std::tuple{"orphan", definition, "noSuchObject", 92}}) {
        try {
            Ostrand().RegisterCustomQsObjectSearchClass(TQsObjSearchClass(), alias, text, parent);
            ADD_FAILURE() << "no error " << code;
        } catch (const Exception& e) {
            EXPECT_EQ(QsCodeOf(e), code);
        }
    }
}

TEST_F(FacadeTest, SearchesReadEveryPage) {
    // The nil GUID is the root object, so this search spans the whole tree. count() is what was
    // read and total() what the server reports; they agree only if no page was left out.
    auto all = Ostrand().QsGetQsObjectListBySearch(EverythingBelow(kQsNilGuid), false);
    EXPECT_GT(all->total(), 100);
    EXPECT_EQ(all->count(), all->total());
    // With the last argument true only the total is fetched: the list stays empty but total() is
    // still set.
    auto total = Ostrand().QsGetQsObjectListBySearch(EverythingBelow(kQsNilGuid), true);
    EXPECT_EQ(total->count(), 0);
    EXPECT_EQ(total->total(), all->total());
    // Calls the paging routine directly. The lambda builds the request tail for each page from the
    // two numbers it is given, and the pages are merged into one answer in which Ids and Result
    // run in parallel: the first id belongs to the first object.
    TQsJson merged = Ostrand().RunPagedRequest(
        ApiSearchObjects, [](int32_t s, int32_t t) { return QsApiTail::Search(s, t); }, false,
        EverythingBelow(kQsNilGuid).dump(), MakeRequestHeaders({"X-HTTP-Method-Override: GET"}, true));
    EXPECT_EQ(merged["Result"].size(), merged["Ids"].size());
    EXPECT_EQ(merged["Ids"][0]["Id"], merged["Result"][0]["Id"]);
}

class ShortPagesTest : public OstrandTest {
protected:
    OstrandStandinOptions Options() const override {
        OstrandStandinOptions options;
        options.Faults = {{"short-pages", "/api/objects/search", 0}};
        return options;
    }
};

// A loader that moved on by the number of objects requested, not received, would skip some
// whenever a page comes back short.
TEST_F(ShortPagesTest, ShortPagesLoseNothing) {
    auto all = Ostrand().QsGetQsObjectListBySearch(EverythingBelow(kQsNilGuid), false);
    EXPECT_GT(all->total(), 100);
    EXPECT_EQ(all->count(), all->total());
    // Equal counts alone could hide one object lost and another read twice: 120 entries would
    // still be 120, but only 119 of them distinct.
    std::set<TQsObject*> distinct(all->begin(), all->end());
    EXPECT_EQ(distinct.size(), all->list().size());
}

TEST_F(FacadeTest, ContentCacheAcrossARestart) {
    TQsObject* note = FirstOf("oDocuments", "DocumentPKDPSD");
    std::string noteGuid = note->guidText();
    TFileContent* file = note->GetFileContent("attDocFile");
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file->fromCash());
    // The id, bytes and path are copied into locals because Disconnect() empties the stores, after
    // which note and file must not be used.
    std::string id = file->guidText();
    std::string original = file->data();
    std::filesystem::path cached = file->fileFullName();
    // Fatal on failure, since the later steps overwrite this very file and draw conclusions from
    // its content.
    ASSERT_EQ(test::ReadFileText(cached), original);
    EXPECT_FALSE(GetCachedFileHash(id).empty());
    EXPECT_EQ(GetCachedFileName(id), file->fileName());

    // A restart of both sides: the recorded hash matches, so the cache file is used
    // (its changed bytes prove that nothing was downloaded).
    TQsAuth::GetInstance().Disconnect();
    fServer->Restart();
    // Only the bytes change, not the recorded hash. The cache decision rests on the hash in the
    // content ini, so the altered file is still accepted.
    test::WriteFileText(cached, "из кэша");
    Connect();
    // The object store is empty after reconnecting, so the object is requested again by the GUID
    // saved earlier.
    TFileContent* again = Ostrand().QsGetQsObject(noteGuid)->GetFileContent("attDocFile");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->fromCash());
    EXPECT_EQ(again->data(), "из кэша");

    // A recorded hash that differs: downloaded again and recorded anew.
    TQsAuth::GetInstance().Disconnect();
    // Now the reverse: the file stays and the record changes. The mismatch forces a download,
    // which must also overwrite the altered bytes on disk.
    OpenContentIni()->WriteString("FileHashes", id, "stale");
    Connect();
    TFileContent* fresh = Ostrand().QsGetQsObject(noteGuid)->GetFileContent("attDocFile");
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->fromCash());
    EXPECT_EQ(fresh->data(), original);
    EXPECT_EQ(test::ReadFileText(cached), original);
    EXPECT_NE(GetCachedFileHash(id), "stale");
}

// An uploaded file has no permanent id yet, so its name, version and bytes are kept under the
// temporary token. The folder part of the name given is dropped: "../report.pdf" becomes
// "report.pdf".
TEST_F(FacadeTest, UploadIsCachedUnderItsToken) {
    TQsJson answer = Ostrand().PostFileContent("данные", "../report.pdf");
    std::string token = answer["TempToken"];
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(answer["Name"], "report.pdf");
    EXPECT_EQ(GetCachedFileHash(token), "");
    EXPECT_EQ(GetCachedFileName(token), "report.pdf");
    EXPECT_EQ(GetCachedFileVersion(token), 0);
    EXPECT_EQ(test::ReadFileText(GetCacheFileName(token, "")), "данные");
    // A description that carries the token leads back to the copy kept at upload, hence fromCash()
    // is true for a file that was never downloaded.
    TFileContent* content =
        Ostrand().LoadFileContent(TQsJson{{"TempToken", token}, {"Hash", ""}, {"Name", "report.pdf"}});
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->fromCash());
    EXPECT_EQ(content->data(), "данные");

    // A description whose id may not name a file is refused without a request.
    EXPECT_EQ(Ostrand().LoadFileContent(TQsJson{{"Id", "../../x"}, {"Hash", "h"}}), nullptr);
}

// Reads by GUID and searches run at once over the same stores. The GUIDs are copied out first, and
// the threads only read that vector.
TEST_F(FacadeTest, TwoThreadsShareTheFacade) {
    std::vector<std::string> rooms;
    auto found = Search("bld101", "Room");
    for (TQsObject* room : *found) rooms.push_back(room->guidText());
    // Atomic because all the threads add to it. The verdict is given once, after the joins.
    std::atomic<int> failures{0};
    auto reader = [&] {
        for (int i = 0; i < 10; ++i)
            for (const auto& guid : rooms) {
                TQsObject* room = Ostrand().QsGetQsObject(guid);
                if (!room || room->guidText() != guid || QsIsNull(room->GetValue("RoomNo"))) ++failures;
            }
    };
    // OIAE is expected to contain bld101, so a search from it must find at least the rooms of that
    // building. The cast matches the signed type of count().
    auto searcher = [&] {
        for (int i = 0; i < 10; ++i)
            if (Search("OIAE", "Room")->count() < static_cast<int32_t>(rooms.size())) ++failures;
    };
    std::thread a(reader), b(searcher), c(reader);
    // The lambdas capture locals by reference, so the threads must end before those go out of
    // scope.
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(failures, 0);
}

// For tests that must declare names or install a dialog before connecting, and therefore connect
// by themselves.
class ConnectFailureTest : public OstrandTest {
protected:
    bool ConnectOnSetUp() const override { return false; }
    // The base class goes first, while the facade still exists. The dialog is static and may hold
    // references to locals of the finished test, so it is cleared. Freeing the singleton keeps
    // invented required names from spoiling connections in later tests.
    void TearDown() override {
        OstrandTest::TearDown();
        TOstrand::SetForceDisconnectDialog(nullptr);
        TSingleton::FreeInstance<TOstrand>();  // drops the required names declared here
    }
};

TEST_F(ConnectFailureTest, MissingRequiredConstantsAreNamed) {
    // Existing and missing names are mixed on purpose: Room and oVEProject must not appear in the
    // error, which lists only what could not be bound.
    Ostrand().AddRequiredConsts({"NoSuchClass", "Room"}, {"noSuchAttribute"}, {"noSuchObject", "oVEProject"});
    try {
        Connect();
        FAIL() << "the connection was accepted";
    } catch (const Exception& e) {
        // Starts at a value that is not expected, so a parser that leaves it untouched fails the
        // check. The exception text is itself JSON: the parser extracts code, caption and text,
        // and the lists of names are read from the raw message below.
        int32_t code = -1;
        std::string caption, text;
        std::optional<TQsJson> detail = TQsExceptionManager::ParseExceptionMessage(e.what(), code, caption, text);
        EXPECT_EQ(code, 8);
        EXPECT_EQ(caption, "Экземпляр ЦИМ не пригоден для работы с этой версией программного модуля.");
        EXPECT_NE(text.find("содержит определения не для всех требуемых констант"), std::string::npos);
        TQsJson message = TQsJson::parse(e.what());
        TQsJson required = message["ExceptionDetail"][0]["RequiredConsts"];
        EXPECT_EQ(required["Classes"], TQsJson::array({"NoSuchClass"}));
        EXPECT_EQ(required["Attributes"], TQsJson::array({"noSuchAttribute"}));
        EXPECT_EQ(required["Objects"], TQsJson::array({"noSuchObject"}));
    }
    EXPECT_FALSE(TQsAuth::GetInstance().Connected());
    EXPECT_EQ(fRecorder->Inits, 0);
}

// Inherits the postponed connection and the cleanup, and adds a structure answer that is not JSON.
class BrokenStructureTest : public ConnectFailureTest {
protected:
    OstrandStandinOptions Options() const override {
        OstrandStandinOptions options;
        options.Faults = {{"non-json", "/api/structure", 0}};
        return options;
    }
};

TEST_F(BrokenStructureTest, ForcedDisconnectionWhileLoading) {
    std::vector<std::string> shown;
    // Installed before connecting, because the forced disconnection happens during the load. The
    // lambda collects the texts in place of showing them.
    TOstrand::SetForceDisconnectDialog([&](const std::string& text) { shown.push_back(text); });
    try {
        // Returning and throwing are both accepted here; the checks below decide the outcome.
        TQsAuth::GetInstance().SetParamsAndConnect("Демо", fServer->BaseUrl(), fServer->User(), fServer->Password());
    } catch (const std::exception&) {
        // the authorisation may report the dropped connection too
    }
    // One failure must produce one dialog, even if several callers notice the lost connection.
    // Fatal because shown[0] is read next.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Структура данных ЦИМ не загружена.\r\nПринудительный разрыв соединения.");
    EXPECT_EQ(fRecorder->Forced, 1);
    EXPECT_EQ(fRecorder->Inits, 0);
    EXPECT_FALSE(TQsAuth::GetInstance().Connected());
    // Nothing loaded before the failure may remain.
    EXPECT_TRUE(Ostrand().clss().empty());
}

}  // namespace
}  // namespace cvp::test
