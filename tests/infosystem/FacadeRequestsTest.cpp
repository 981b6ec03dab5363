// The facade against a scripted server that records every request: a structure with
// repeated names and groups of one name, link ids of collection items that the server
// leaves out, and the number of requests that batched changes cost.
#include "QsTestServer.h"
#include "support/TempDir.h"

#include "infosystem/QsSettings.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsApi.h"
#include "infosystem/uQsAuth.h"
#include "infosystem/uQsDataScheme.h"
#include "infosystem/uQsExceptionManager.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace cvp::test {
namespace {

// kRoomA and kRoomB are two classes with the same name, and kNumberA and kNumberB are their
// attributes with the same name, so only the GUID tells them apart.
const std::string kRoomA = "a0000000-0000-0000-0000-000000000001";
const std::string kRoomB = "b0000000-0000-0000-0000-000000000001";
const std::string kItem = "c0000000-0000-0000-0000-000000000001";
const std::string kNumberA = "a1000000-0000-0000-0000-000000000001";
const std::string kNumberB = "b1000000-0000-0000-0000-000000000001";
const std::string kArea = "a2000000-0000-0000-0000-000000000001";
const std::string kItems = "a3000000-0000-0000-0000-000000000001";
const std::string kText = "c1000000-0000-0000-0000-000000000001";
const std::string kObject = "d0000000-0000-0000-0000-000000000001";
const std::string kSchemeFile = "e0000000-0000-0000-0000-000000000001";

const std::string kModelFile = "e0000000-0000-0000-0000-000000000002";
// These two ids replace the well-known ids of the data-scheme class and its file attribute when a
// scenario wants them found by name.
const std::string kOtherScheme = "8f000000-0000-0000-0000-000000000001";
const std::string kOtherFile = "d1000000-0000-0000-0000-000000000001";

// A tree below kObject: building kBuilding, floors kFloor1/kFloor2, items kTreeItem1..3.
const std::string kTreeClass = "9a000000-0000-0000-0000-000000000001";
// The ids of the tree differ in their first or last characters, because TreeText prints only
// those. Giving two nodes the same first and last characters would make the expected trees
// ambiguous.
const std::string kBuilding = "10000000-0000-0000-0000-000000000001";
const std::string kFloor1 = "40000000-0000-0000-0000-000000000001";
const std::string kFloor2 = "40000000-0000-0000-0000-000000000002";
const std::string kTreeItem1 = "30000000-0000-0000-0000-000000000001";
const std::string kTreeItem2 = "30000000-0000-0000-0000-000000000002";
const std::string kTreeItem3 = "30000000-0000-0000-0000-000000000003";

// The prefix has 24 characters and the padded number 12, which makes the 36 of a GUID and fits the
// buffer with its terminator. ItemGuid(7) ends in 000000000007.
std::string ItemGuid(int i) {
    char text[40];
    std::snprintf(text, sizeof text, "f0000000-0000-0000-0000-%012d", i);
    return text;
}

// How the scripted server answers the data-scheme steps.
struct TScenario {
    bool SchemeByName = false;  // the data-scheme class and attribute only match by name
    bool TwoSchemes = false;    // the search by object GUID finds two objects
};
// One scenario for the whole process, written by the tests and read by the server's answers. It
// has to be set before connecting, since the structure and the scheme object are asked for at that
// time, and put back afterwards so that the next test starts from the defaults.
TScenario& Scenario() {
    static TScenario scenario;
    return scenario;
}

std::string SchemeClass() { return Scenario().SchemeByName ? kOtherScheme : QsDataScheme::kClassGuid; }
std::string SchemeAttribute() { return Scenario().SchemeByName ? kOtherFile : QsDataScheme::kFileAttributeGuid; }

// Built anew for each request, so the ids follow the scenario of the moment. Three groups share
// the name "Основные" under the ids 5, 6 and 7, and kText has neither group nor unit; the first
// facade test relies on both.
TQsJson Structure() {
    return TQsJson::parse(R"([
      {"Id": ")" + SchemeClass() +
                          R"(", "Name": "#Схема данных", "Level": 1,
       "Attributes": [{"Id": ")" +
                          SchemeAttribute() + R"(", "Name": "#ini-файл", "Type": 7}]},
      {"Id": ")" + kRoomA +
                          R"(", "Name": "Комната", "Level": 1, "Icon": "icon-room",
       "Viewers": [{"Caption": "Модель", "Name": "VIEWER_3D_MODEL", "Attributes": ["x"]},
                   {"Caption": "Свойства", "Name": "VIEWER_CHARACTERISTICS", "Attributes": ["Номер", "Площадь"]}],
       "Attributes": [
         {"Id": ")" + kNumberA +
                          R"(", "Name": "Номер", "Type": 2, "Group": {"Id": 5, "Name": "Основные"}},
         {"Id": ")" + kArea +
                          R"(", "Name": "Площадь", "Type": 1, "Group": {"Id": 6, "Name": "Основные"},
          "Unit": {"Id": 1, "Name": "м²"}},
         {"Id": ")" + kItems +
                          R"(", "Name": "Элементы", "Type": 9, "Constraints": [{"Type": 1, "EntityId": ")" + kItem +
                          R"("}]}]},
      {"Id": ")" + kRoomB +
                          R"(", "Name": "Комната", "Level": 1,
       "Attributes": [{"Id": ")" +
                          kNumberB + R"(", "Name": "Номер", "Type": 2, "Group": {"Id": 7, "Name": "Основные"}}]},
      {"Id": ")" + kItem + R"(", "Name": "Элемент", "Level": 1,
       "Attributes": [{"Id": ")" +
                          kText + R"(", "Name": "Текст", "Type": 6}]}
    ])");
}

TQsJson ObjectJson(const std::string& guid, const std::string& cls, const std::string& name, TQsJson attributes) {
    return TQsJson{{"Id", guid}, {"Name", name}, {"Entity", {{"Id", cls}}}, {"Attributes", attributes}};
}

// The branch from kObject down to `guid`, as the children-leaf request answers it.
TQsJson TreeBranch(const std::string& guid) {
    // Without children the "Children" member is left out altogether, which is not the same answer
    // as an empty list.
    auto node = [](const std::string& id, const std::string& name, TQsJson children = nullptr) {
        TQsJson n = {{"Id", id}, {"Name", name}};
        if (!children.is_null()) n["Children"] = children;
        return n;
    };
    TQsJson below = TQsJson::array();
    // A branch also shows siblings: asking for kTreeItem1 brings kTreeItem2 along, and asking for
    // kFloor1 brings kFloor2. Merging the answers for both items must therefore not give either of
    // them a second node. Any other guid gets kObject with an empty list of children.
    if (guid == kTreeItem1 || guid == kTreeItem2)
        below.push_back(
            node(kBuilding, "Здание",
                 {node(kFloor1, "Этаж 1", {node(kTreeItem1, "Элемент 1"), node(kTreeItem2, "Элемент 2")})}));
    else if (guid == kTreeItem3)
        below.push_back(node(kBuilding, "Здание", {node(kFloor2, "Этаж 2", {node(kTreeItem3, "Элемент 3")})}));
    else if (guid == kFloor1)
        below.push_back(node(kBuilding, "Здание", {node(kFloor1, "Этаж 1"), node(kFloor2, "Этаж 2")}));
    return node(kObject, "Комната 1", below);
}

// Deliberately no multiple of the page size of 100, so the last batch is a partial one of 50.
constexpr int kFloorItems = 250;  // the children of kFloor2: items 0 .. 249

// The item GUIDs a search names by GUID conditions alone; empty for any other search.
TQsJson ItemsNamed(const TQsJson& definition) {
    TQsJson guids = TQsJson::array();
    // The order of the checks matters: the definition is const here, and reading a member that a
    // const JSON object lacks is undefined, so contains() must come before the access.
    if (!definition.is_object() || !definition.contains("Conditions") || definition["Conditions"].empty()) return guids;
    for (const auto& condition : definition["Conditions"]) {
        const std::string value = condition.value("Value", "");
        // One condition of another kind empties the whole result, so a mixed search is not
        // mistaken for a search by GUIDs. rfind with position 0 is a test for the beginning of the
        // text.
        if (condition.value("Type", 0) != 15 || value.rfind("f0000000-", 0) != 0) return TQsJson::array();
        guids.push_back(value);
    }
    return guids;
}

// Answers by path and returns false for a request that is not in the script. Searches all share
// one path and are told apart by their body: named items first, then the class in the first
// filter, and whatever is left gets the data-scheme object.
bool AnswerScripted(const httplib::Request& req, httplib::Response& res) {
    auto json = [&res](const TQsJson& value) { res.set_content(value.dump(), "application/json"); };
    // The prefix ends in a slash, so the plain "/children" list of a floor does not land here. The
    // last part of the path is the guid whose branch is wanted.
    if (req.path.rfind("/api/objects/" + kObject + "/children/", 0) == 0) {
        json(TreeBranch(req.path.substr(req.path.rfind('/') + 1)));
    } else if (req.path == "/api/objects/" + kBuilding || req.path == "/api/objects/" + kFloor1 ||
               req.path == "/api/objects/" + kFloor2) {
        std::string guid = req.path.substr(req.path.rfind('/') + 1);
        json(ObjectJson(guid, kItem, guid == kBuilding ? "Здание" : "Этаж", TQsJson::object()));
    } else if (req.path == "/api/objects/" + kFloor2 + "/children") {
        TQsJson children = TQsJson::array();
        for (int i = 0; i < kFloorItems; ++i) children.push_back({{"Id", ItemGuid(i)}, {"Name", "Элемент"}});
        json(children);
    } else if (req.path == "/api/structure/entities") {
        json(Structure());
    } else if (req.path == "/api/objects/search") {
        // Parsing with exceptions switched off turns a bad body into a value that is no object,
        // hence the check on the next line. A missing "Filters" is added as null by the access,
        // and null counts as empty.
        TQsJson definition = TQsJson::parse(req.body, nullptr, false);
        std::string filter = definition.is_object() && !definition["Filters"].empty()
                                 ? definition["Filters"][0].value("Value", "")
                                 : std::string();
        if (TQsJson found = ItemsNamed(definition); !found.empty()) {
            // the named items, last first, page by page
            const int skip = std::stoi(req.get_param_value("Skip")), take = std::stoi(req.get_param_value("Take"));
            TQsJson result = TQsJson::array();
            for (int i = skip; i < std::min(static_cast<int>(found.size()), skip + take); ++i) {
                // Counts from the end: with 100 names and Skip 0 the first result is found[99].
                // The reversed order forces the caller to restore the order of the children list
                // by itself.
                const std::string guid = found[found.size() - 1 - static_cast<std::size_t>(i)];
                result.push_back({{"Object", ObjectJson(guid, kItem, "Элемент", TQsJson::object())}, {"Id", guid}});
            }
            json({{"Total", found.size()}, {"Result", result}});
            return true;
        }
        if (filter == kTreeClass) {
            TQsJson result = TQsJson::array();
            result.push_back(
                {{"Object", ObjectJson(kObject, kRoomA, "Комната 1", TQsJson::object())}, {"Id", kObject}});
            // kFloor1 comes after its items on purpose, so its node already exists from their
            // paths when its own object arrives.
            for (const auto& guid : {kTreeItem1, kTreeItem2, kTreeItem3, kFloor1})
                result.push_back({{"Object", ObjectJson(guid, kItem, "Элемент", TQsJson::object())}, {"Id", guid}});
            json({{"Total", result.size()}, {"Result", result}});
            return true;
        }
        if (filter == kItem || filter == kRoomB) {
            // 250 items of the item class, none of the second room class, page by page.
            int total = filter == kItem ? 250 : 0;
            int skip = std::stoi(req.get_param_value("Skip")), take = std::stoi(req.get_param_value("Take"));
            TQsJson result = TQsJson::array();
            // With Skip 200 and Take 100 the bound is 250, which gives 50 items. With Take 0 the
            // loop does not run, yet Total is still reported, and that is what a search for the
            // count alone uses.
            for (int i = skip; i < std::min(total, skip + take); ++i)
                result.push_back(
                    {{"Object", ObjectJson(ItemGuid(i), kItem, "Элемент", TQsJson::object())}, {"Id", ItemGuid(i)}});
            json({{"Total", total}, {"Result", result}});
            return true;
        }
        // The scheme object leads to the ini file: its file attribute names kSchemeFile, whose
        // content is served by the next branch.
        TQsJson scheme = ObjectJson(
            QsDataScheme::kObjectGuid, SchemeClass(), "#Схема данных",
            {{SchemeAttribute(),
              {{"Id", SchemeAttribute()},
               {"Type", 7},
               {"Value", {{"Id", kSchemeFile}, {"Name", "DataScheme.ini"}, {"Version", 1}, {"Hash", "h1"}}}}}});
        TQsJson result = TQsJson::array({{{"Object", scheme}, {"Id", QsDataScheme::kObjectGuid}}});
        if (Scenario().TwoSchemes)
            result.push_back(
                {{"Object", ObjectJson(kObject, SchemeClass(), "#Схема данных", TQsJson::object())}, {"Id", kObject}});
        json({{"Total", result.size()}, {"Result", result}});
    } else if (req.path == "/api/content/" + kSchemeFile) {
        // [Objects] has no entries but its header must be there, because loading fails on a
        // missing section. The entry room is what makes "room" another name for kRoomA.
        res.set_content("[Classes]\nroom=" + kRoomA + "\n[Attributes]\nnumber=" + kNumberA + "\n[Objects]\n",
                        "application/octet-stream");
    } else if (req.path == "/api/objects/" + kObject && req.method == "GET") {
        TQsJson object =
            ObjectJson(kObject, kRoomA, "Комната 1", {{kNumberA, {{"Id", kNumberA}, {"Type", 2}, {"Value", "1"}}}});
        // Model 12 has a file to offer while model 13 is answered with an error, so one object
        // serves both cases.
        object["ModelLinks"] = TQsJson::parse(R"([
            {"Id": 12, "Name": "Модель 3D", "ContentType": {"Id": 1, "Name": "3D"}, "Ids": [4, 5]},
            {"Id": 13, "Name": "План", "ContentType": {"Id": 2, "Name": "2D"}, "Ids": [6]}])");
        json(object);
    } else if (req.path == "/api/models/12/content") {
        json(TQsJson::array({{{"Id", kModelFile}, {"Name", "room.k3mb"}, {"Version", 1}, {"Hash", "m1"}}}));
    } else if (req.path == "/api/models/13/content") {
        // An object with a "Message" stands where the caller expects a list of files.
        json({{"Message", "Модель не найдена"}});
    } else if (req.path == "/api/content/" + kModelFile) {
        res.set_content("K3MB model bytes", "application/octet-stream");
    } else if (req.path == "/api/objects/" + kObject + "/attributes") {
        TQsJson answer = TQsJson::array();
        // Each change is echoed with its id and value, as a confirmation of what was stored.
        for (const auto& element : TQsJson::parse(req.body))
            answer.push_back({{"Id", element["Id"]}, {"Value", element["Value"]}});
        json(answer);
    } else if (req.path == "/api/objects/" + kObject + "/collections") {
        // 130 items, read page by page; the second comes without its link id.
        int skip = std::stoi(req.get_param_value("Skip")), take = std::stoi(req.get_param_value("Take"));
        TQsJson result = TQsJson::array();
        for (int i = skip; i < std::min(130, skip + take); ++i) {
            TQsJson element = {
                {"Object", ObjectJson(ItemGuid(i), kItem, "Элемент " + std::to_string(i), TQsJson::object())}};
            // Only the link id beside the object is left out; the object inside still has its own
            // "Id", so the item itself can be identified.
            if (i != 1) element["Id"] = "link-" + std::to_string(i);
            result.push_back(element);
        }
        json({{"Total", 130}, {"Result", result}});
    } else if (req.path.rfind("/api/objects/" + kObject + "/collections/", 0) == 0 && req.method == "DELETE") {
        json({{"Result", "Ok"}});
    } else {
        return false;
    }
    return true;
}

// Gives each test a server of its own and a connection to it. The connection and the object store
// are process-wide, so TearDown has to disconnect before the server goes away with the fixture.
class FacadeRequestsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Static, so the folder outlives the suite: the derived suite runs this function again and
        // finds the same folder, and the environment variables never point to a deleted one.
        static TempDir home;
        // The 1 overwrites a value that is already set; without it settings and cached files would
        // go to the home folder of whoever runs the tests.
        setenv("HOME", home.Path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    }
    void SetUp() override {
        // The results are dropped; the calls only see to it that both shared objects exist before
        // the connection is made.
        TQsAuth::GetInstance();
        Ostrand();
        TIniFile(QsUserSettingsFile()).WriteString("Connection", "ClientSecret", "123abc");
        fServer.SetHandler(AnswerScripted);
        TQsAuth::GetInstance().SetParamsAndConnect("Тест", fServer.BaseUrl(), "user", "pass");
        // A fatal failure here keeps the test body from running without a connection, while
        // TearDown is still called.
        ASSERT_TRUE(TQsAuth::GetInstance().Connected());
    }
    void TearDown() override {
        TQsAuth::GetInstance().Disconnect();
        Scenario() = TScenario();
    }
    // A new connection to the same server with the files on disk kept, which shows what is read
    // from the cache. Objects have to be fetched again afterwards and not used through earlier
    // pointers.
    void Reconnect() {
        TQsAuth::GetInstance().Disconnect();
        TQsAuth::GetInstance().SetParamsAndConnect("Тест", fServer.BaseUrl(), "user", "pass");
    }

    // The method must be equal but the path need only contain the part, so "/collections" would
    // also count requests for single links. Tests clear the recorded requests first to leave out
    // those of connecting.
    int Count(const std::string& method, const std::string& pathPart) const {
        int n = 0;
        for (const auto& request : fServer.Requests())
            if (request.Method == method && request.Path.find(pathPart) != std::string::npos) ++n;
        return n;
    }

    TQsTestServer fServer;
};

TEST_F(FacadeRequestsTest, RepeatedNamesAndGroupsOfOneName) {
    TQsCls* a = Ostrand().GetCls(kRoomA);
    TQsCls* b = Ostrand().GetCls(kRoomB);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Ostrand().GetCls("Комната"), a) << "the name stays with the first class";
    EXPECT_EQ(Ostrand().GetCls("room"), a);
    EXPECT_EQ(a->GetAtt("Номер")->guidText(), kNumberA);
    EXPECT_EQ(b->GetAtt("Номер")->guidText(), kNumberB);
    // Groups are told apart by their ids, also when their names are equal.
    EXPECT_EQ(Ostrand().GetAtt(kNumberA)->attGroupObj()->guidText(), "5");
    EXPECT_EQ(Ostrand().GetAtt(kArea)->attGroupObj()->guidText(), "6");
    EXPECT_EQ(Ostrand().GetAtt(kNumberB)->attGroupObj()->guidText(), "7");
    EXPECT_EQ(Ostrand().GetAtt(kArea)->attUnitMeasureObj()->name(), "м²");
    EXPECT_EQ(Ostrand().GetAtt(kNumberA)->attUnitMeasureObj()->guidText(), "-1");
    EXPECT_EQ(Ostrand().GetAtt(kText)->attGroupObj()->name(), "Without group");
    EXPECT_EQ(Ostrand().GetAtt(kText)->attGroupObj()->guidText(), "-1");
    // The ids 5, 6 and 7, plus the one group with id -1 for attributes that name none.
    EXPECT_EQ(Ostrand().attGroups().size(), 4u);
}

TEST_F(FacadeRequestsTest, BatchedChangesCostOneRequest) {
    TQsObject* room = Ostrand().QsGetQsObject(kObject);
    ASSERT_NE(room, nullptr);
    fServer.ClearRequests();
    room->BeginUpdate();
    room->SetValue("Номер", std::string("2"));
    room->SetValue("Площадь", 12.5);
    room->SetValue("Номер", std::string("3"));
    room->EndUpdate();
    ASSERT_EQ(Count("PUT", "/attributes"), 1);
    TQsJson body = TQsJson::parse(fServer.Last().Body);
    ASSERT_EQ(body.size(), 2u);
    // "Номер" was set twice, but appears once, with its last value and still in first place; the
    // earlier "2" is never sent.
    EXPECT_EQ(body[0], (TQsJson{{"Id", kNumberA}, {"Type", 2}, {"Name", "forvalidation"}, {"Value", "3"}}));
    EXPECT_EQ(body[1]["Value"], 12.5);
    EXPECT_TRUE(room->PendingAtts().empty());

    // Outside BeginUpdate and EndUpdate a change is sent at once, so the count goes from 1 to 2
    // here and stays there after the next line.
    room->SetValue("Площадь", int64_t{3});
    room->SetValue("Номер", std::string("3"));  // the value it has: nothing to send
    EXPECT_EQ(Count("PUT", "/attributes"), 2);
    // Comparing the dumped text shows that the integer is sent as 3, neither as 3.0 nor in quotes.
    EXPECT_EQ(TQsJson::parse(fServer.Last().Body)[0]["Value"].dump(), "3");
}

TEST_F(FacadeRequestsTest, LinkIdsStayWithTheirItems) {
    TQsObject* room = Ostrand().QsGetQsObject(kObject);
    fServer.ClearRequests();
    TQsObjCollectionObjects* items = room->GetObjectsCollection("Элементы");
    ASSERT_EQ(items->count(), 130);
    EXPECT_EQ(Count("GET", "/collections"), 2) << "two pages";
    TQsObject* second = items->list()[1];
    TQsObject* last = items->list()[129];
    EXPECT_EQ(items->LinkIdOf(items->list()[0]), "link-0");
    EXPECT_EQ(items->LinkIdOf(second), "");
    // This is the line that would notice shifted ids: if the gap at the second item were closed
    // up, the third would be given link-3.
    EXPECT_EQ(items->LinkIdOf(items->list()[2]), "link-2");
    EXPECT_EQ(items->LinkIdOf(last), "link-129");

    fServer.ClearRequests();
    items->RemoveCollectionItem(second);  // no link id: nothing to remove on the server
    EXPECT_EQ(Count("DELETE", "/collections/"), 0);
    items->RemoveCollectionItem(last);
    ASSERT_EQ(Count("DELETE", "/collections/"), 1);
    // The request names the link, not the object's guid, because it ends the membership and not
    // the object.
    EXPECT_EQ(fServer.Last().Path, "/api/objects/" + kObject + "/collections/link-129");
    EXPECT_FALSE(items->Contains(last));
    EXPECT_EQ(Ostrand().GetQsObject(last->guidText()), last) << "the item stays in the store";
}

TEST_F(FacadeRequestsTest, ViewersOfAClass) {
    const TQsViewerList& viewers = Ostrand().GetCls(kRoomA)->Viewers();
    ASSERT_EQ(viewers.Count(), 2);
    EXPECT_EQ(viewers.Items()[0]->NameType(), vt3DModel);
    // Only the attributes of the characteristics viewer are returned; "x" belongs to the 3D viewer
    // and stays out. A class without viewers gives an empty list.
    EXPECT_EQ(viewers.GetCharacteristicAttributes(), (std::vector<std::string>{"Номер", "Площадь"}));
    EXPECT_EQ(Ostrand().GetCls(kRoomB)->Viewers().GetCharacteristicAttributes(), std::vector<std::string>());
}

TEST_F(FacadeRequestsTest, ModelStoreFilesAndModelErrors) {
    TQsObject* room = Ostrand().QsGetQsObject(kObject);
    EXPECT_EQ(room->modelId3d(), "12");
    EXPECT_EQ(room->model3DLinks()->list(), (std::vector<int64_t>{4, 5}));
    auto files = room->model3DFileContents();
    ASSERT_EQ(files->count(), 1);
    EXPECT_EQ(files->list()[0]->fileName(), "room.k3mb");
    // The first read downloads the file, so its bytes are in memory and it does not count as
    // cached.
    EXPECT_TRUE(files->list()[0]->hasData());
    EXPECT_FALSE(files->list()[0]->fromCash());
    try {
        room->model2DFileContents();
        FAIL() << "no model error";
    } catch (const Exception& e) {
        // The server's message is wrapped in a text that names the model, so a failing link can be
        // found by its id.
        EXPECT_EQ(e.Message(), "Ошибка чтения модели id = 13 с сообщением:\r\"Модель не найдена\"");
    }

    // From the cache a store file stays on disk: no data in memory, no download.
    Reconnect();
    fServer.ClearRequests();
    files = Ostrand().QsGetQsObject(kObject)->model3DFileContents();
    ASSERT_EQ(files->count(), 1);
    EXPECT_TRUE(files->list()[0]->fromCash());
    EXPECT_FALSE(files->list()[0]->hasData());
    EXPECT_TRUE(std::filesystem::exists(files->list()[0]->fileFullName()));
    // Cleared after reconnecting, the record would show any download made for the model, and there
    // is none.
    EXPECT_EQ(Count("GET", "/api/content/"), 0);
}

TEST_F(FacadeRequestsTest, SearchPagesAndRequestsNotSent) {
    TQsJson definition = TSearchDef::GetSearchCriteriaTemplate();
    definition["Filters"].push_back(TSearchDef::GetFilterItem(QsFilterType::Class, kItem));
    fServer.ClearRequests();
    auto list = Ostrand().QsGetQsObjectListBySearch(definition, false);
    EXPECT_EQ(list->count(), 250);
    std::vector<std::string> pages;
    for (const auto& request : fServer.Requests())
        if (request.Path == "/api/objects/search") {
            pages.push_back(request.Params.find("Skip")->second + "/" + request.Params.find("Take")->second);
            // The definition travels in the request body, and this header marks the request as a
            // read.
            EXPECT_EQ(request.Header("X-HTTP-Method-Override"), "GET");
        }
    // Reading stops once Total is covered: after 200 + 100 no fourth page is asked for.
    EXPECT_EQ(pages, (std::vector<std::string>{"0/100", "100/100", "200/100"}));

    fServer.ClearRequests();
    auto total = Ostrand().QsGetQsObjectListBySearch(definition, true);
    EXPECT_EQ(total->total(), 250);
    EXPECT_EQ(total->count(), 0);
    ASSERT_EQ(fServer.Requests().size(), 1u);
    EXPECT_EQ(fServer.Requests()[0].Params.find("Take")->second, "0");

    fServer.ClearRequests();
    definition["Filters"][0]["Value"] = kRoomB;
    EXPECT_EQ(Ostrand().QsGetQsObjectListBySearch(definition, false)->count(), 0);
    // The first answer already says that the total is 0, so no further page is requested.
    EXPECT_EQ(fServer.Requests().size(), 1u);

    fServer.ClearRequests();
    // Text that is no GUID is turned down locally, and a children or parents query without a
    // receiver for the answer is not sent either.
    EXPECT_EQ(Ostrand().QsGetQsObject("not a guid"), nullptr);
    Ostrand().GetObjectChildrenInfo(kObject, nullptr);
    Ostrand().GetObjectParentsInfo(kObject, nullptr);
    EXPECT_TRUE(fServer.Requests().empty());
}

TEST_F(FacadeRequestsTest, ChildrenReadBySearchesOfOnePageEach) {
    TQsObject* floor = Ostrand().QsGetQsObject(kFloor2);
    ASSERT_NE(floor, nullptr);
    fServer.ClearRequests();
    const std::vector<TQsObject*>& children = floor->childrens();
    std::vector<std::string> guids, expected;
    for (TQsObject* child : children) guids.push_back(child->guidText());
    for (int i = 0; i < kFloorItems; ++i) expected.push_back(ItemGuid(i));
    EXPECT_EQ(guids, expected) << "in the order of the children list, whatever order the searches answer in";

    // Every child is named by one search only, each search at most a page of them, so the
    // requests stay linear in the number of children.
    std::map<std::string, int> named;
    int searches = 0;
    for (const auto& request : fServer.Requests()) {
        // The request for the children list itself is skipped; only the searches that fetch the
        // objects are counted.
        if (request.Path != "/api/objects/search") continue;
        ++searches;
        const TQsJson names = ItemsNamed(TQsJson::parse(request.Body));
        EXPECT_LE(names.size(), static_cast<std::size_t>(TOstrand::kPageSize));
        for (const auto& guid : names) ++named[guid.get<std::string>()];
    }
    // Division rounded up: (250 + 99) / 100 is 3 searches, for 100, 100 and 50 children.
    EXPECT_EQ(searches, (kFloorItems + TOstrand::kPageSize - 1) / TOstrand::kPageSize);
    // A child left out would make this number too small, and one asked for twice would show up in
    // the loop below.
    EXPECT_EQ(named.size(), expected.size());
    for (const auto& [guid, times] : named) EXPECT_EQ(times, 1) << guid;
}

TEST_F(FacadeRequestsTest, ObservedRequestsAreSentAgainAsTheyStand) {
    std::vector<std::pair<TApiRequestRecord, std::optional<TQsJson>>> seen;
    ApiObserveRequests([&seen](const TApiRequestRecord& request, const std::optional<TQsJson>& answer) {
        // Request and answer come as references, so copies are kept for use after the call.
        seen.emplace_back(request, answer);
    });
    TQsJson definition = TSearchDef::GetSearchCriteriaTemplate();
    definition["Filters"].push_back(TSearchDef::GetFilterItem(QsFilterType::Class, kItem));
    fServer.ClearRequests();
    EXPECT_EQ(Ostrand().QsGetQsObjectListBySearch(definition, false)->count(), 250);
    // An empty function ends the observation. It has to happen before the test returns, since the
    // observer holds a reference to the local list.
    ApiObserveRequests({});
    EXPECT_NE(Ostrand().QsGetQsObject(kFloor2), nullptr) << "no longer observed";
    const std::vector<TRecordedRequest> sent = fServer.Requests();
    // Three pages plus the object read after the observer was removed; that fourth request reached
    // the server but not the observer.
    ASSERT_EQ(sent.size(), 4u);
    ASSERT_EQ(seen.size(), 3u) << "the three pages of the search";
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first.Method, sent[i].Method);
        EXPECT_EQ(seen[i].first.Body, std::optional<std::string>(sent[i].Body));
        ASSERT_TRUE(seen[i].second.has_value());
        EXPECT_EQ((*seen[i].second)["Total"], 250);
    }

    fServer.ClearRequests();
    // Each record is passed back field by field. An equal answer shows that the record holds all
    // that is needed to repeat the request.
    for (const auto& [request, answer] : seen)
        EXPECT_EQ(ApiRequest(request.Path, request.Method, request.ContentType, request.Body, request.Headers), answer);
    const std::vector<TRecordedRequest> again = fServer.Requests();
    ASSERT_EQ(again.size(), seen.size());
    for (std::size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].Method, sent[i].Method);
        EXPECT_EQ(again[i].Target, sent[i].Target);
        EXPECT_EQ(again[i].Body, sent[i].Body);
        for (const char* header : {"Authorization", "X-HTTP-Method-Override", "Accept-Encoding"})
            EXPECT_EQ(again[i].Header(header), sent[i].Header(header)) << header;
    }
}

// "guid(children)" of a tree, a guid shortened to its first and last three characters, children in order; '+' marks a node holding an object.
std::string TreeText(const TQsTreeNode* node) {
    // A GUID has 36 characters, so substr(33) is the last three: kFloor1 becomes 4001. A guid
    // shorter than 33 characters would throw.
    std::string text = node->guid().substr(0, 1) + node->guid().substr(33) + (node->qsObject() ? "+" : "");
    if (node->qsObject()) {
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function returns text.
        EXPECT_EQ(node->qsObject()->guidText(), node->guid());
    }
    if (node->children().empty()) return text;
    text += "(";
    // A child's text never ends in '(', so that character at the end means that no child has been
    // written yet and no space is needed.
    for (const auto& child : node->children()) text += (text.back() == '(' ? "" : " ") + TreeText(child.get());
    return text + ")";
}

TEST_F(FacadeRequestsTest, ObjectTreesAlongThePathsBelowTheirParent) {
    TQsObject* room = Ostrand().QsGetQsObject(kObject);
    ASSERT_NE(room, nullptr);
    TQsJson definition = TSearchDef::GetSearchCriteriaTemplate();
    definition["Filters"].push_back(TSearchDef::GetFilterItem(QsFilterType::Class, kTreeClass));

    // The facade's tree: the room found by the search is held by the root, and the floor found
    // after its items fills the node its items' paths made.
    std::unique_ptr<TQsTreeNode> tree = Ostrand().GetTreeOfObjects(room, definition);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->name(), "Комната 1");
    // Building 1001 and floor 4002 lie on the paths of found items but were not found themselves,
    // so they have no '+'. Floor 4001 was found and fills its existing node instead of getting a
    // second one.
    EXPECT_EQ(TreeText(tree.get()), "d001+(1001(4001+(3001+ 3002+) 4002(3003+)))");
    EXPECT_EQ(Ostrand().GetTreeOfObjects(nullptr, definition), nullptr);

    // A search list's tree: the floor becomes a leaf of its own, the room is placed nowhere, and
    // the intermediate nodes take their objects from the server when asked to.
    for (bool fill : {false, true}) {
        SCOPED_TRACE(fill ? "intermediate nodes filled" : "intermediate nodes empty");
        auto list = TQsObjSearchList::Create(TQsObjSearchClass(), &definition, false, room, true);
        // Set before QsRefresh, which runs the search and builds the tree.
        list->SetFillIntermediateNodes(fill);
        list->QsRefresh();
        ASSERT_NE(list->rootTreeNode(), nullptr);
        // The floor appears twice under the building: as the node on its items' paths and as a
        // found leaf at the end. Filling adds objects to the building and to both floors on the
        // paths, while the root keeps none in either case.
        EXPECT_EQ(TreeText(list->rootTreeNode()), fill ? "d001(1001+(4001+(3001+ 3002+) 4002+(3003+) 4001+))"
                                                       : "d001(1001(4001(3001+ 3002+) 4002(3003+) 4001+))");
    }
}

class DataSchemeByNameTest : public FacadeRequestsTest {
protected:
    void SetUp() override {
        // Set before the base SetUp, since that one connects and reads the structure with the ids
        // chosen here. The inherited TearDown puts the scenario back.
        Scenario().SchemeByName = true;
        FacadeRequestsTest::SetUp();
    }
};

TEST_F(DataSchemeByNameTest, ClassAndFileAttributeFoundByTheirNames) {
    EXPECT_EQ(Ostrand().GetCls("#Схема данных")->guidText(), kOtherScheme);
    // The value comes from the ini file, so finding it proves that the file attribute was
    // recognized by name as well as the class.
    EXPECT_EQ(DataSchemeClasses()["room"], kRoomA);
    EXPECT_EQ(Ostrand().GetCls("room"), Ostrand().GetCls(kRoomA));
}

// Does without the fixture, whose SetUp demands a successful connection, and therefore repeats the
// preparations by hand.
TEST(FacadeDataScheme, TwoSchemeObjectsEndTheConnection) {
    TQsTestServer server;
    server.SetHandler(AnswerScripted);
    Scenario().TwoSchemes = true;
    TQsAuth::GetInstance();
    Ostrand();
    TIniFile(QsUserSettingsFile()).WriteString("Connection", "ClientSecret", "123abc");
    try {
        TQsAuth::GetInstance().SetParamsAndConnect("Тест", server.BaseUrl(), "user", "pass");
        // ADD_FAILURE lets the test go on. FAIL would return at once and leave TwoSchemes set for
        // whatever test runs next.
        ADD_FAILURE() << "the connection was accepted";
    } catch (const Exception& e) {
        int32_t code = -1;
        std::string caption, text;
        TQsExceptionManager::ParseExceptionMessage(e.what(), code, caption, text);
        EXPECT_EQ(code, 4);
    }
    Scenario() = TScenario();
    // The failed attempt must not leave a half-open connection: the shared object reports that it
    // is not connected.
    EXPECT_FALSE(TQsAuth::GetInstance().Connected());
}

}  // namespace
}  // namespace cvp::test
