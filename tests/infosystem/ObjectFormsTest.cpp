// The object model without a server: JSON value forms, paths, safe cache paths,
// class conditions, model links, and structure entities of one name.
#include "infosystem/uOstrand.h"
#include "infrastructure/MessageBus2.h"
#include "infosystem/uQsCustomTypes.h"
#include "platform/DateTime.h"
#include "tests/infosystem/TestDates.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace cvp::test {
namespace {

// The parsed JSON lives only during this call, so the returned variant must hold its own value.
// Parsing real text keeps 12 and 12.0 apart, which the first checks below depend on.
TQsVariant Convert(int32_t type, const char* json) {
    TQsJson value = TQsJson::parse(json);
    return TAttValue::ConvertToVariant(type, &value);
}

TEST(QsValueForms, JsonValuesByAttributeType) {
    EXPECT_EQ(Convert(1, "12"), TQsVariant(int64_t{12}));
    // A whole number written with a fraction stays a double: 12 gives the integer alternative,
    // 12.0 the double one.
    EXPECT_TRUE(std::holds_alternative<double>(Convert(1, "12.0")));
    EXPECT_EQ(Convert(1, "3.5"), TQsVariant(3.5));
    EXPECT_EQ(Convert(1, "\"7\""), TQsVariant(int64_t{7}));
    EXPECT_EQ(Convert(2, "\"текст\""), TQsVariant(std::string("текст")));
    // A date in year 1 is replaced by 1 January 2010; ZeroDatesAndClearedValuesReadBack expects
    // the same of a value read from the server.
    EXPECT_EQ(Convert(3, "\"0001-01-01T00:00:00\""), TQsVariant(Date(2010, 1, 1)));
    // The fraction .123 and the Z are dropped without shifting the clock, so 05:06:07 stays
    // 05:06:07.
    EXPECT_EQ(Convert(3, "\"2021-03-04T05:06:07.123Z\""), TQsVariant(Date(2021, 3, 4, 5, 6, 7)));
    EXPECT_EQ(Convert(4, "\"1899-12-30T10:30:00\""), TQsVariant(Date(1899, 12, 30, 10, 30)));
    EXPECT_EQ(Convert(5, "\"2021-03-04T05:06:07\""), TQsVariant(TQsDateTime{Date(2021, 3, 4, 5, 6, 7)}));
    EXPECT_TRUE(QsIsNull(Convert(5, "\"not a date\"")));
    EXPECT_EQ(Convert(7, R"({"Id": "f1", "Name": "a.txt", "Version": 2, "Hash": "h"})"), TQsVariant(std::string("f1")));
    EXPECT_EQ(Convert(8, R"({"Id": "00000000-0000-0000-0000-00000000000a", "Name": "x"})"),
              TQsVariant(std::string("00000000-0000-0000-0000-00000000000a")));
    EXPECT_TRUE(QsIsNull(Convert(2, "null")));
    // Type 9 with an array gives Null even though the array has an entry, and a null pointer is
    // accepted in the same way as a JSON null.
    EXPECT_TRUE(QsIsNull(Convert(9, "[{\"Id\": \"x\"}]")));
    EXPECT_TRUE(QsIsNull(TAttValue::ConvertToVariant(1, nullptr)));
}

TEST(QsValueForms, DatesAreSentWithoutMillisecondsAndByKind) {
    // 0.4 / 86400 is 0.4 seconds as a fraction of a day, so the value is 13:45:10.4. The expected
    // 10 holds for cutting as well as for rounding.
    TQsVariant value = TQsDateTime{Date(2024, 5, 6, 13, 45, 10) + 0.4 / 86400.0};
    EXPECT_EQ(TAttValue::DateTimeToSoDateTime(5, value), "2024-05-06T13:45:10");
    EXPECT_EQ(TAttValue::DateTimeToSoDateTime(3, value), "2024-05-06T00:00:00");
    // A time goes out with the current date in front of it: the 2024-05-06 of the value is lost,
    // hence the prefix built from NowDateTime.
    std::string time = TAttValue::DateTimeToSoDateTime(4, value);
    TDateTimeParts today = DecodeDateTime(NowDateTime());
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%.4d-%.2d-%.2d", today.Year, today.Month, today.Day);
    EXPECT_EQ(time, std::string(prefix) + "T13:45:10");
}

TEST(QsValueForms, PathOfAnObjectBelowAParent) {
    TQsJson answer = TQsJson::parse(R"({"Id": "p", "Name": "P", "HasChildren": true, "Children": [
        {"Id": "a", "Name": "A"},
        {"Id": "b", "Name": "B", "HasChildren": true, "Children": [
            {"Id": "c", "Name": "C", "HasChildren": true, "Children": [
                {"Id": "o", "Name": "O"}, {"Id": "s", "Name": "S", "HasChildren": true}]},
            {"Id": "d", "Name": "D"}]}]})");
    // The walk from p follows the child that lists Children of its own: b, then c. It ends at c,
    // because s claims HasChildren but lists none. So b and c are the parents, and c's entries o
    // and s are the neighbors.
    TQsObjectPath path(answer, true);
    EXPECT_EQ(path.guid(), "p");
    EXPECT_EQ(path.parents(), (TQsObjectPath::TPairs{{"b", "B"}, {"c", "C"}}));
    EXPECT_EQ(path.neighbors(), (TQsObjectPath::TPairs{{"o", "O"}, {"s", "S"}}));
    EXPECT_TRUE(path.children()[1]->hasChildren());
    EXPECT_FALSE(path.children()[0]->hasChildren());
}

TEST(QsSafePaths, ServerValuesStayInsideTheCacheFolder) {
    std::filesystem::path folder = "/cache/Cashes";
    EXPECT_EQ(QsSafeCachePath(folder, "c15988a3-b924-eb11-80d7-bc647091e19f", "ini"),
              "/cache/Cashes/c15988a3-b924-eb11-80d7-bc647091e19f.ini");
    EXPECT_EQ(QsSafeCachePath(folder, "Tmp_token-1", ""), "/cache/Cashes/Tmp_token-1.");
    EXPECT_EQ(QsSafeCachePath(folder, "abc", "../../x"), "/cache/Cashes/abc.") << "a bad extension is dropped";
    // A bad id throws, unlike a bad extension, which is dropped. Besides path separators the list
    // holds the empty id, a blank, a line break and the ini characters ] and =.
    for (const char* id : {"../etc/passwd", "a/b", "..", "", "a b", "x\ny", "a]b", "a=b"})
        EXPECT_THROW(QsSafeCachePath(folder, id, "txt"), EQsFileError) << id;
    // A file name is cut down to the part after the last slash or backslash; if that part is not
    // usable, the result is empty and nothing is thrown.
    EXPECT_EQ(QsSafeFileName("../../etc/passwd"), "passwd");
    EXPECT_EQ(QsSafeFileName("C:\\Users\\x\\..\\evil.docx"), "evil.docx");
    EXPECT_EQ(QsSafeFileName(".."), "");
    EXPECT_EQ(QsSafeFileName("a\nb.txt"), "");
    EXPECT_EQ(QsSafeExtension("sh;rm"), "");
    EXPECT_TRUE(TFileContent::IsDocumentExtension("PDF"));
    for (const char* ext : {"sh", "desktop", "exe", "py", "html", "jar", ""})
        EXPECT_FALSE(TFileContent::IsDocumentExtension(ext)) << ext;
}

TEST(QsClassConditions, OperatorsOnObjectInformation) {
    TQsObjectInfo info = {
        {"a", {int64_t{5}, "5"}}, {"t", {std::string("Насосная"), "Насосная"}}, {"n", {TQsVariant(), ""}}};
    struct TCase {
        std::string Key;
        TSearchConditionOperator Op;
        TQsVariant Value;
        bool Expected;
    };
    // Number types do not matter, as 5.0 matches the stored integer 5. Text is matched with its
    // case: operator 10 finds "сос" inside "Насосная" but not "НАС". Operator 12 gives false even
    // though the value equals the stored one.
    std::vector<TCase> cases = {{"a", 1, 5.0, true},
                                {"a", 2, int64_t{5}, false},
                                {"a", 3, int64_t{4}, true},
                                {"a", 4, int64_t{4}, false},
                                {"a", 5, int64_t{5}, true},
                                {"a", 6, int64_t{6}, true},
                                {"t", 9, std::string("Нас"), true},
                                {"t", 10, std::string("сос"), true},
                                {"t", 11, std::string("сос"), false},
                                {"t", 10, std::string("НАС"), false},
                                // 7 "has a value", 8 "has none": an attribute without value or without entry has none.
                                {"a", 7, {}, true},
                                {"a", 8, {}, false},
                                {"n", 7, {}, false},
                                {"n", 8, {}, true},
                                {"missing", 8, {}, true},
                                {"missing", 7, {}, false},
                                {"missing", 1, int64_t{5}, false},
                                {"a", 12, int64_t{5}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(TRegisterdQsObjectItem::Evaluate(TQsClassCondition::Create(c.Key, c.Op, c.Value), info), c.Expected)
            << c.Key << " op " << c.Op;
}

// Entities built straight into the facade's stores, cleared by a disconnect notification.
class QsStoresTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The folder is static so that it outlives the suite, as the environment goes on pointing
        // at it.
        static TempDir home;
        setenv("HOME", home.Path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    }
    void SetUp() override { Ostrand(); }
    // TearDown also runs after a failed ASSERT, so a broken test does not pass its entities on to
    // the next one.
    void TearDown() override { MessageBus().Send(TQsAuthDisconnectNotify{1}); }
};

TEST_F(QsStoresTest, NamesAreSharedOnlyWhileUnused) {
    TQsAttType::Create(2, "Строка", false, true);
    TQsCls* first = TQsCls::Create("10000000-0000-0000-0000-000000000001", "Помещение", "icon-room", "", 1, TQsJson());
    TQsCls* second =
        TQsCls::Create("10000000-0000-0000-0000-000000000002", "Помещение", "icon-unknown-thing", "", 1, TQsJson());
    // The name stays with the class that took it first; the second class of the same name is still
    // reached through its GUID.
    EXPECT_EQ(Ostrand().GetCls("Помещение"), first);
    EXPECT_EQ(Ostrand().GetCls(second->guidText()), second);
    EXPECT_EQ(QsClassIconName(first->Icon()), "ciRoom");
    EXPECT_EQ(second->Icon(), ciObject);
    EXPECT_EQ(QsClassIconOf("icon-window"), ciWindow);

    // Both groups bear one name, so the attributes must be tied to them by number, 5 and 6; the
    // lookups below pass that number as text.
    TQsAttGroup::Create(5, "Основные");
    TQsAttGroup::Create(6, "Основные");
    TQsAttUnitMeasure::Create(-1, "");
    TQsAtt* a1 = TQsAtt::Create("20000000-0000-0000-0000-000000000001", "Номер", first->guidText(), 2, 5, -1, nullptr);
    TQsAtt* a2 = TQsAtt::Create("20000000-0000-0000-0000-000000000002", "Номер", second->guidText(), 2, 6, -1, nullptr);
    EXPECT_EQ(first->GetAtt("Номер"), a1);
    EXPECT_EQ(second->GetAtt("Номер"), a2) << "each class finds its own attribute by name";
    EXPECT_EQ(a1->attGroupObj(), Ostrand().GetAttGroup("5"));
    EXPECT_EQ(a2->attGroupObj(), Ostrand().GetAttGroup("6"));
    EXPECT_NE(a1->attGroupObj(), a2->attGroupObj());
    EXPECT_EQ(a1->attType(), 2);
    EXPECT_TRUE(a1->attTypeObj()->isScalar());
}

TEST_F(QsStoresTest, ModelLinksShowWhatTheServerSentLast) {
    TQsJson object = TQsJson::parse(R"({"Id": "30000000-0000-0000-0000-000000000001", "Name": "Помещение",
        "Entity": {"Id": "30000000-0000-0000-0000-0000000000ff"}, "Attributes": {},
        "ModelLinks": [
          {"Id": 12, "Name": "m12", "ContentType": {"Id": 1, "Name": "3D"}, "Ids": [1, 2]},
          {"Id": 5, "Name": "m5", "ContentType": {"Id": 2, "Name": "2D"}, "Ids": [9]},
          {"Id": 7, "Name": "m7", "ContentType": {"Id": 1, "Name": "3D"}, "Ids": [3]}]})");
    TQsObject* room = Ostrand().CreateOrUpdateQsObject(object, TQsObjectClass());
    ASSERT_NE(room, nullptr);
    // Models of content type 1 are joined in the order sent, 12 then 7, while 5 goes to the 2D
    // side. The ids are merged alike: [1, 2] and [3] give 1, 2, 3.
    EXPECT_EQ(room->modelId3d(), "12_7");
    EXPECT_EQ(room->modelId2d(), "5");
    EXPECT_EQ(room->model3DLinks()->list(), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(room->model2DLinks()->list(), (std::vector<int64_t>{9}));
    EXPECT_EQ(Ostrand().GetQsModel("12")->contentType(), 1);

    // Read again with the same links: rebuilt, no duplicates.
    EXPECT_EQ(Ostrand().CreateOrUpdateQsObject(object, TQsObjectClass()), room);
    EXPECT_EQ(room->model3DLinks()->list(), (std::vector<int64_t>{1, 2, 3}));

    // Read again without "ModelLinks": the object has no models any more.
    object.erase("ModelLinks");
    Ostrand().CreateOrUpdateQsObject(object, TQsObjectClass());
    EXPECT_FALSE(room->HasModelDictionaries());
    EXPECT_EQ(room->modelId3d(), "");
    EXPECT_EQ(room->model3DLinks()->count(), 0);

    object["Id"] = kQsNilGuid;
    EXPECT_EQ(Ostrand().CreateOrUpdateQsObject(object, TQsObjectClass()), nullptr);
}

TEST_F(QsStoresTest, FilesThatCannotBeWrittenSayWhere) {
    std::string data = "x";
    TFileContent file("Tmp_1", "a.txt", 0, &data, false);
    try {
        // Folders cannot be created below /proc, not even by root, so this save fails under any
        // account.
        file.SaveAs(std::filesystem::path("/proc/no-such-folder/a.txt"));
        FAIL() << "no error";
    } catch (const EQsFileError& e) {
        EXPECT_EQ(e.Message(), "Невозможно сохранить файл \"/proc/no-such-folder/a.txt\". Отказано в доступе");
    }
    // The constructor accepts this id; the refusal comes with the attempt to write.
    TFileContent unsafe("../x", "a.txt", 0, &data, false);
    EXPECT_THROW(unsafe.SaveToCache(), EQsFileError);
    EXPECT_THROW(unsafe.SaveAs(2, true), EQsFileError);
    // Null data is no error: SaveAs returns quietly and leaves no file.
    TFileContent noData("Tmp_2", "b.k3mb", 1, nullptr, true);
    noData.SaveAs(2, false);  // nothing to write
    EXPECT_FALSE(std::filesystem::exists(QsCommonFolder(2) / "b.k3mb"));
}

TEST_F(QsStoresTest, ProcessedDrawingFlagsPerModel) {
    const std::string room = "40000000-0000-0000-0000-000000000001";
    // A flag that was not written reads as false, just like one written as false.
    EXPECT_FALSE(ReadModelDrawingProcessed("12_7", room));
    EXPECT_TRUE(WriteModelDrawingProcessed("12_7", room, false));
    EXPECT_FALSE(ReadModelDrawingProcessed("12_7", room));
    EXPECT_TRUE(WriteModelDrawingProcessed("12_7", room, true));
    EXPECT_TRUE(ReadModelDrawingProcessed("12_7", room));
    // The flag lives in the content ini with the model ids as section, the object GUID as key and
    // "1" for true. The section is the whole string, so "12" does not see what was written for
    // "12_7".
    EXPECT_EQ(OpenContentIni()->ReadString("12_7", room, ""), "1");
    EXPECT_FALSE(ReadModelDrawingProcessed("12", room));
    // Written as it stands, this id would close its section header and open another one called
    // FileHashes. The refusal returns false and leaves the ini without that section.
    EXPECT_FALSE(WriteModelDrawingProcessed("12]\n[FileHashes", room, true));
    EXPECT_FALSE(WriteModelDrawingProcessed("12", "not=a guid", true));
    EXPECT_FALSE(OpenContentIni()->SectionExists("FileHashes"));
}

}  // namespace
}  // namespace cvp::test
