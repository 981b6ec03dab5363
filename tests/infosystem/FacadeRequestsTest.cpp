// The facade against a scripted server that records every request: a structure with
// repeated names and groups of one name, link ids of collection items that the server
// leaves out, and the number of requests that batched changes cost.
#include "QsTestServer.h"
#include "support/TempDir.h"

#include "infosystem/QsSettings.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsAuth.h"
#include "infosystem/uQsDataScheme.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace cvp::test {
namespace {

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

std::string ItemGuid(int i) { return "f0000000-0000-0000-0000-00000000000" + std::to_string(i); }

TQsJson Structure() {
    return TQsJson::parse(R"([
      {"Id": ")" + std::string(QsDataScheme::kClassGuid) + R"(", "Name": "#Схема данных", "Level": 1,
       "Attributes": [{"Id": ")" + QsDataScheme::kFileAttributeGuid + R"(", "Name": "#ini-файл", "Type": 7}]},
      {"Id": ")" + kRoomA + R"(", "Name": "Комната", "Level": 1, "Icon": "icon-room",
       "Attributes": [
         {"Id": ")" + kNumberA + R"(", "Name": "Номер", "Type": 2, "Group": {"Id": 5, "Name": "Основные"}},
         {"Id": ")" + kArea + R"(", "Name": "Площадь", "Type": 1, "Group": {"Id": 6, "Name": "Основные"},
          "Unit": {"Id": 1, "Name": "м²"}},
         {"Id": ")" + kItems + R"(", "Name": "Элементы", "Type": 9, "Constraints": [{"Type": 1, "EntityId": ")" + kItem + R"("}]}]},
      {"Id": ")" + kRoomB + R"(", "Name": "Комната", "Level": 1,
       "Attributes": [{"Id": ")" + kNumberB + R"(", "Name": "Номер", "Type": 2, "Group": {"Id": 7, "Name": "Основные"}}]},
      {"Id": ")" + kItem + R"(", "Name": "Элемент", "Level": 1,
       "Attributes": [{"Id": ")" + kText + R"(", "Name": "Текст", "Type": 6}]}
    ])");
}

TQsJson ObjectJson(const std::string& guid, const std::string& cls, const std::string& name, TQsJson attributes) {
    return TQsJson{{"Id", guid}, {"Name", name}, {"Entity", {{"Id", cls}}}, {"Attributes", attributes}};
}

bool Answer(const httplib::Request& req, httplib::Response& res) {
    auto json = [&res](const TQsJson& value) { res.set_content(value.dump(), "application/json"); };
    if (req.path == "/api/structure/entities") {
        json(Structure());
    } else if (req.path == "/api/objects/search") {
        TQsJson scheme = ObjectJson(QsDataScheme::kObjectGuid, QsDataScheme::kClassGuid, "#Схема данных",
                                    {{QsDataScheme::kFileAttributeGuid,
                                      {{"Id", QsDataScheme::kFileAttributeGuid}, {"Type", 7},
                                       {"Value", {{"Id", kSchemeFile}, {"Name", "DataScheme.ini"}, {"Version", 1}, {"Hash", "h1"}}}}}});
        json({{"Total", 1}, {"Result", {{{"Object", scheme}, {"Id", QsDataScheme::kObjectGuid}}}}});
    } else if (req.path == "/api/content/" + kSchemeFile) {
        res.set_content("[Classes]\nroom=" + kRoomA + "\n[Attributes]\nnumber=" + kNumberA + "\n[Objects]\n",
                        "application/octet-stream");
    } else if (req.path == "/api/objects/" + kObject && req.method == "GET") {
        json(ObjectJson(kObject, kRoomA, "Комната 1", {{kNumberA, {{"Id", kNumberA}, {"Type", 2}, {"Value", "1"}}}}));
    } else if (req.path == "/api/objects/" + kObject + "/attributes") {
        TQsJson answer = TQsJson::array();
        for (const auto& element : TQsJson::parse(req.body))
            answer.push_back({{"Id", element["Id"]}, {"Value", element["Value"]}});
        json(answer);
    } else if (req.path == "/api/objects/" + kObject + "/collections") {
        // The second item comes without its link id.
        TQsJson result = TQsJson::array();
        for (int i = 1; i <= 3; ++i) {
            TQsJson element = {{"Object", ObjectJson(ItemGuid(i), kItem, "Элемент " + std::to_string(i), TQsJson::object())}};
            if (i != 2)
                element["Id"] = "link-" + std::to_string(i);
            result.push_back(element);
        }
        json({{"Total", 3}, {"Result", result}});
    } else if (req.path.rfind("/api/objects/" + kObject + "/collections/", 0) == 0 && req.method == "DELETE") {
        json({{"Result", "Ok"}});
    } else {
        return false;
    }
    return true;
}

class FacadeRequestsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static TempDir home;
        setenv("HOME", home.Path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    }
    void SetUp() override {
        TQsAuth::GetInstance();
        Ostrand();
        TIniFile(QsUserSettingsFile()).WriteString("Connection", "ClientSecret", "123abc");
        fServer.SetHandler(Answer);
        TQsAuth::GetInstance().SetParamsAndConnect("Тест", fServer.BaseUrl(), "user", "pass");
        ASSERT_TRUE(TQsAuth::GetInstance().Connected());
    }
    void TearDown() override { TQsAuth::GetInstance().Disconnect(); }

    int Count(const std::string& method, const std::string& pathPart) const {
        int n = 0;
        for (const auto& request : fServer.Requests())
            if (request.Method == method && request.Path.find(pathPart) != std::string::npos)
                ++n;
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
    EXPECT_EQ(body[0], (TQsJson{{"Id", kNumberA}, {"Type", 2}, {"Name", "forvalidation"}, {"Value", "3"}}));
    EXPECT_EQ(body[1]["Value"], 12.5);
    EXPECT_TRUE(room->PendingAtts().empty());

    room->SetValue("Площадь", int64_t{3});
    room->SetValue("Номер", std::string("3")); // the value it has: nothing to send
    EXPECT_EQ(Count("PUT", "/attributes"), 2);
    EXPECT_EQ(TQsJson::parse(fServer.Last().Body)[0]["Value"].dump(), "3");
}

TEST_F(FacadeRequestsTest, LinkIdsStayWithTheirItems) {
    TQsObject* room = Ostrand().QsGetQsObject(kObject);
    TQsObjCollectionObjects* items = room->GetObjectsCollection("Элементы");
    ASSERT_EQ(items->count(), 3);
    TQsObject* second = items->list()[1];
    TQsObject* third = items->list()[2];
    EXPECT_EQ(items->LinkIdOf(items->list()[0]), "link-1");
    EXPECT_EQ(items->LinkIdOf(second), "");
    EXPECT_EQ(items->LinkIdOf(third), "link-3");

    fServer.ClearRequests();
    items->RemoveCollectionItem(second); // no link id: nothing to remove on the server
    EXPECT_EQ(Count("DELETE", "/collections/"), 0);
    items->RemoveCollectionItem(third);
    ASSERT_EQ(Count("DELETE", "/collections/"), 1);
    EXPECT_EQ(fServer.Last().Path, "/api/objects/" + kObject + "/collections/link-3");
    EXPECT_FALSE(items->Contains(third));
}

} // namespace
} // namespace cvp::test
