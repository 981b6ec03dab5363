// The client's JSON reader and writer beside nlohmann's own: the same values, the same
// member order, the same failures; and the date texts of the server read both ways.
#include "infosystem/QsJson.h"
#include "infosystem/uQsObject.h"
#include "platform/DateTime.h"

#include <gtest/gtest.h>

#include <string>

namespace cvp::test {
namespace {

// Takes nlohmann's own parse of the same text as the expected result, so a new case needs only one
// more line in the array. The texts cover 18446744073709551615, which fits only an unsigned 64-bit
// number, blanks around a bare value, and a repeated member whose kind changes: "k" goes from 1 to
// an object and still stands before "j".
TEST(QsParseJson, GivesWhatTheOrderedParseGives) {
    const char* texts[] = {
        R"({"b": 1, "a": {"z": [1, 2.5, -3, 18446744073709551615, true, false, null], "y": {}}, "c": []})",
        R"({"a": 1, "b": 2, "a": 3})",  // a repeated member keeps its first place, the last value
        R"({"x": {"k": 1, "k": {"n": [1]}, "j": 2}})",
        R"([[], [[]], [{"a": [{"b": {}}]}], "\u0416\n\"\\", "Ж ✓ 𝄞"])",
        R"("text")",
        "  42  ",
        "-0.000125e-3",
        R"({"Id": "5a000001-0001-4001-8000-000000000001", "Attributes": {"g2": {"Id": "g2", "Value": null}, "g1": 7}})",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        TQsJson ours;
        ASSERT_TRUE(QsParseJson(text, ours));
        TQsJson theirs = TQsJson::parse(text);
        EXPECT_EQ(ours, theirs);
        // The texts also tell 1 from 1.0, which nlohmann's == treats as equal.
        EXPECT_EQ(ours.dump(), theirs.dump());  // the order of members too
    }
}

// Whatever follows the first complete value is ignored, so "[1][2]" gives [1]; a value that is cut
// short or malformed is a failure.
TEST(QsParseJson, TakesTheFirstValueAndRejectsDamagedText) {
    TQsJson value;
    ASSERT_TRUE(QsParseJson(R"({"a": [1]} and then text)", value));
    EXPECT_EQ(value.dump(), R"({"a":[1]})");
    ASSERT_TRUE(QsParseJson("[1][2]", value));
    EXPECT_EQ(value.dump(), "[1]");

    // The byte cases are a lead byte followed by "(" instead of a continuation byte, an encoded
    // surrogate (U+D800), and a raw control character in a string two levels down.
    const char* damaged[] = {
        "",     "   ",    "{",   "[1, 2",        R"({"a" 1})",       R"({"a": })",
        "[1,]", "\"open", "tru", "\"\xC3\x28\"", "\"\xED\xA0\x80\"", "{\"a\": [1, {\"b\": \"\x01\"}]}"};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        // Filled before each call, so the null check below proves that a failed parse clears the
        // result and does not leave old or half-read data in it.
        value = TQsJson::array({1, 2});
        EXPECT_FALSE(QsParseJson(text, value));
        EXPECT_TRUE(value.is_null());
    }
}

// A parser that called itself for each bracket would need 200000 nested calls here. Only the
// outermost kind is checked, because nlohmann's dump() recurses into each level and would use up
// the stack itself.
TEST(QsParseJson, DeepNestingNeedsNoStack) {
    std::string text(200000, '[');
    text += std::string(200000, ']');
    TQsJson value;
    ASSERT_TRUE(QsParseJson(text, value));
    EXPECT_TRUE(value.is_array());
}

TEST(QsJsonDump, WritesWhatDumpWrites) {
    // The smallest 64-bit number is written as a subtraction because 9223372036854775808 does not
    // fit a long long literal.
    const TQsJson values[] = {nullptr,
                              true,
                              false,
                              0,
                              -9223372036854775807LL - 1,
                              18446744073709551615ULL,
                              0.1,
                              -2.5e300,
                              "",
                              "plain ascii",
                              "Кириллица и ✓ и 𝄞",
                              "\xF4\x8F\xBF\xBF",  // U+10FFFF
                              "quote \" backslash \\ tab \t line \n bell \x07 del \x7F",
                              TQsJson::parse(R"({"b": [1, "x"], "a": {"c": null}})"),
                              TQsJson::array()};
    for (const TQsJson& value : values) {
        SCOPED_TRACE(value.dump());
        // Starts with text in it to show that QsJsonDump appends and keeps what the caller has
        // already written.
        std::string text = "prefix:";
        QsJsonDump(value, text);
        EXPECT_EQ(text, "prefix:" + value.dump());
    }
}

// Covers overlong forms (C0 80, E0 80 80), a surrogate (ED A0 80), a code point past U+10FFFF (F4
// 90 80 80 would be U+110000), a five-byte lead and a sequence cut off at the end.
TEST(QsJsonDump, InvalidUtf8FailsAsDumpFails) {
    const char* texts[] = {"\xC3\x28",
                           "\xC0\x80",
                           "\xE0\x80\x80",
                           "\xED\xA0\x80",
                           "\xF4\x90\x80\x80",
                           "\xF8\x88\x80\x80\x80",
                           "ends in a lead \xE2\x82"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // Storing the bytes does not check them; the failure comes only when the value is written.
        TQsJson value = std::string(text);
        EXPECT_THROW(value.dump(), TQsJson::type_error);
        std::string out;
        EXPECT_THROW(QsJsonDump(value, out), TQsJson::type_error);
    }
}

// Fractions are cut off, not rounded: 23:59:59.9 stays 23:59:59 on the same day. A trailing Z is
// accepted without shifting the time, and missing seconds count as 0. Out-of-range parts such as
// month 13 or hour 24 give null and do not roll over into the next month or day.
TEST(QsServerDates, CanonicalAndLooseFormsRead) {
    struct TRow {
        const char* Text;
        bool Valid;
        TDateTimeParts Parts;
    };
    const TRow rows[] = {
        {"2024-03-01", true, {2024, 3, 1, 0, 0, 0, 0}},
        {"2024-03-01T10:20:30", true, {2024, 3, 1, 10, 20, 30, 0}},
        {"2024-03-01t10:20:30", true, {2024, 3, 1, 10, 20, 30, 0}},
        {"2024-03-01 10:20:30", true, {2024, 3, 1, 10, 20, 30, 0}},
        {"2024-03-01T10:20:30.123Z", true, {2024, 3, 1, 10, 20, 30, 0}},
        {"2024-03-01T10:20:30z", true, {2024, 3, 1, 10, 20, 30, 0}},
        {"2024-03-01T23:59:59.9", true, {2024, 3, 1, 23, 59, 59, 0}},
        {"2024-3-1", true, {2024, 3, 1, 0, 0, 0, 0}},            // read by the scanner
        {"2024-03-01T7:05:09", true, {2024, 3, 1, 7, 5, 9, 0}},  // read by the scanner
        {"2024-13-01", false, {}},
        {"2024-00-10", false, {}},
        {"2024-03-32T00:00:00", false, {}},
        {"2024-03-01T24:00:00", false, {}},
        {"2024-03-01T10:60:00", false, {}},
        {"2024-03-01X10:20:30", false, {}},
        {"2024-03-01T10:20", true, {2024, 3, 1, 10, 20, 0, 0}},
        {"not a date", false, {}},
        {"", false, {}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Text);
        TQsVariant value = TAttValue::SoDateTimeToDateTime(row.Text);
        if (!row.Valid) {
            EXPECT_TRUE(QsIsNull(value));
            continue;
        }
        // Ends the test on any other kind, since std::get would throw on it.
        ASSERT_TRUE(std::holds_alternative<TQsDateTime>(value));
        EXPECT_EQ(std::get<TQsDateTime>(value).Value, EncodeDateTime(row.Parts));
    }
}

}  // namespace
}  // namespace cvp::test
