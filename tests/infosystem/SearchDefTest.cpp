/*
 * Pins down the exact JSON that TSearchDef builds for the server's searches, together with its
 * GUID and URL checks and its tables of permitted operators. Everything runs on static calls,
 * without a server or a login. Built definitions are compared as dumped text, so the order of
 * members, filters and conditions counts as well as their values. A builder that rejects its input
 * returns no definition, and the tables of cases expect std::nullopt for that.
 */
#include "infosystem/uQsSearchDef.h"
#include "platform/DateTime.h"

#include <gtest/gtest.h>

namespace cvp {
namespace {

// One GUID is in lower case and one in upper case: both must pass the check, and the builders must
// write them unchanged.
const std::string kGuidA = "8f3b834c-b924-eb11-80d7-bc647091e19f";
const std::string kGuidB = "D1B39072-B924-EB11-80D7-BC647091E19F";

TQsJson J(const char* text) { return TQsJson::parse(text); }

// The whole text has to match: braces, a trailing line break or a path after a valid GUID all
// fail, as do a last group of 11 digits and a "g" among the hex digits.
TEST(TSearchDefTest, IsStrGuid) {
    struct Case {
        std::string Text;
        bool Expected;
    };
    const Case cases[] = {
        {kGuidA, true},
        {kGuidB, true},
        {"{" + kGuidA + "}", false},
        {kGuidA + "\n", false},
        {kGuidA + "/../x", false},
        {"8f3b834c-b924-eb11-80d7-bc647091e19", false},
        {"8f3b834g-b924-eb11-80d7-bc647091e19f", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(TSearchDef::IsStrGuid(c.Text), c.Expected) << c.Text;
}

// The scheme may be left out, but one that is given must be accepted by the check: ftp and
// upper-case HTTPS are not.
TEST(TSearchDefTest, IsStrURL) {
    EXPECT_TRUE(TSearchDef::IsStrURL("https://ostrand.example.org/api"));
    EXPECT_TRUE(TSearchDef::IsStrURL("example.com"));
    EXPECT_FALSE(TSearchDef::IsStrURL("ftp://example.com"));
    EXPECT_FALSE(TSearchDef::IsStrURL("HTTPS://EXAMPLE.COM"));
    // A pathological text ends by the match limit, not by hanging.
    EXPECT_FALSE(TSearchDef::IsStrURL("a.bc" + std::string(200, '/') + "!"));
}

// ByObjectGuids skips entries that are not GUIDs: from three entries with a bad one in the middle
// come two conditions, and with no valid entry there is no definition. InObjectByClassAndAttribRef
// does not check its arguments, so "r" and "c" go through. It also writes the root filter (Type 4)
// before the class filter (Type 5), the reverse of ByRootObjAndClassGuids.
TEST(TSearchDefTest, BuildersWriteTheDefinitions) {
    struct Case {
        const char* Name;
        std::optional<TQsJson> Built;
        std::optional<TQsJson> Expected;
    };
    const std::string cond15a = R"({"Type":15,"Direction":0,"Operator":1,"Logic":0,"Value":")" + kGuidA + "\"}";
    // Differs from the first in Logic as well as in the GUID: the opening condition carries 0, the
    // following one 1.
    const std::string cond15b = R"({"Type":15,"Direction":0,"Operator":1,"Logic":1,"Value":")" + kGuidB + "\"}";
    const Case cases[] = {
        {"template", TSearchDef::GetSearchCriteriaTemplate(), J(R"({"Mode":0,"Filters":[],"Conditions":[]})")},
        {"by class", TSearchDef::ByClassGuid(kGuidB),
         J((R"({"Mode":0,"Filters":[{"Type":5,"Value":")" + kGuidB + R"("}],"Conditions":[]})").c_str())},
        {"by class in braces", TSearchDef::ByClassGuid("{" + kGuidA + "}"), std::nullopt},
        {"root and class", TSearchDef::ByRootObjAndClassGuids(kGuidA, kGuidB),
         J((R"({"Mode":0,"Filters":[{"Type":5,"Value":")" + kGuidB + R"("},{"Type":4,"Value":")" + kGuidA +
            R"("}],"Conditions":[]})")
               .c_str())},
        {"root not a GUID", TSearchDef::ByRootObjAndClassGuids("root", kGuidB), std::nullopt},
        {"by object", TSearchDef::ByObjectGuid(kGuidA),
         J((R"({"Mode":0,"Filters":[],"Conditions":[)" + cond15a + "]}").c_str())},
        {"by object not a GUID", TSearchDef::ByObjectGuid("x"), std::nullopt},
        {"by objects", TSearchDef::ByObjectGuids({kGuidA, "not a guid", kGuidB}),
         J((R"({"Mode":0,"Filters":[],"Conditions":[)" + cond15a + "," + cond15b + "]}").c_str())},
        {"by objects none", TSearchDef::ByObjectGuids({"a", ""}), std::nullopt},
        {"by empty name", TSearchDef::ByObjectName(""),
         J(R"({"Mode":0,"Filters":[],"Conditions":[{"Type":2,"Direction":0,"Operator":1,"Logic":0,"Value":""}]})")},
        {"by name", TSearchDef::ByObjectName("Здание 1 & \"A\""),
         J(R"({"Mode":0,"Filters":[],"Conditions":[{"Type":2,"Direction":0,"Operator":1,"Logic":0,"Value":"Здание 1 & \"A\""}]})")},
        {"attribute reference", TSearchDef::InObjectByClassAndAttribRef("r", "c", "a", "o"),
         J(R"({"Mode":0,"Filters":[{"Type":4,"Value":"r"},{"Type":5,"Value":"c"}],
              "Conditions":[{"Type":1,"Direction":1,"Operator":1,"Logic":0,"Value":"o","Attribute":"a"}]})")},
    };
    for (const auto& c : cases) {
        // Stops at a mismatch, so the comparison below never dereferences an empty Expected.
        ASSERT_EQ(c.Built.has_value(), c.Expected.has_value()) << c.Name;
        if (c.Built) {
            EXPECT_EQ(c.Built->dump(), c.Expected->dump()) << c.Name;
        }
    }
}

// An empty variant becomes the string "null", not a JSON null. 5000000000 is past 32 bits and
// would show a narrowing, and a date becomes text with a "T" and no fraction.
TEST(TSearchDefTest, ConditionValueByKind) {
    struct Case {
        TQsVariant Value;
        const char* Expected;
    };
    const Case cases[] = {
        {std::monostate{}, R"("null")"},
        {int64_t{-42}, "-42"},
        {int64_t{5000000000}, "5000000000"},
        {2.5, "2.5"},
        {true, "true"},
        {TQsDateTime{EncodeDateTime({2024, 2, 29, 13, 5, 9, 0})}, R"("2024-02-29T13:05:09")"},
        {std::string("text"), R"("text")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Expected);
        TQsJson item = TSearchDef::GetConditionItem(1, 0, 1, lAnd, c.Value);
        EXPECT_EQ(item["Value"].dump(), c.Expected);
        // lAnd is written as the number 2, a value that none of the builder cases above produces.
        EXPECT_EQ(item["Logic"], 2);
    }
}

// The sets are compared whole, so an operator too many fails just like a missing one. Type 1,
// which InObjectByClassAndAttribRef writes with an "Attribute" member, has no entry in the table
// by condition type.
TEST(TSearchDefTest, OperatorTables) {
    const auto& byCondition = TSearchDef::OperatorsByConditionType();
    EXPECT_EQ(byCondition.at(2), (std::set<int32_t>{1, 2, 9, 10, 11}));
    EXPECT_EQ(byCondition.at(15), (std::set<int32_t>{1}));
    // Absent keys are tested with count(), because at() throws for them.
    EXPECT_EQ(byCondition.count(1), 0u);
    const auto& byAttribute = TSearchDef::OperatorsByAttributeType();
    EXPECT_EQ(byAttribute.at(5), (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(byAttribute.at(6), (std::set<int32_t>{1, 2, 7, 8, 9, 10, 11}));
    EXPECT_EQ(byAttribute.at(8), (std::set<int32_t>{1, 2, 7, 8}));
    EXPECT_EQ(byAttribute.count(9), 0u);
}

}  // namespace
}  // namespace cvp
