// Collections of named styles: look-up, Add, Delete, the active style, events, the
// confirmation seam and the collection's stream form. Dimension and cell styles serve as
// the kinds (they need no font).
#include "engine/annotation/DimensionStyle.h"
#include "engine/annotation/LineTypeKeywords.h"
#include "engine/annotation/TableCellStyle.h"

#include <gtest/gtest.h>

#include <vector>

namespace cvp {
namespace {

// Exercises collections of named styles through dimension and cell styles, and the line type
// keyword parser beside them. A collection starts with an unnamed default at index 0; named styles
// follow it, are found by name without regard to case, and are what the stream form holds.
// Deleting and conflicting adds go through a confirmation function that a TStyleConfirmationScope
// installs, and the tests answer it from a recorder. Changes are reported through OnChangeList and
// OnChangeObject, while Accept and Undo settle pending renames.
std::shared_ptr<TDimensionStyle> Dim(const std::string& name, float terminatorWidth = 0.5f) {
    auto ds = TDimensionStyle::DefaultSettings();
    ds.TerminatorWidth = terminatorWidth;
    return std::make_shared<TDimensionStyle>(name, ds);
}

// Records the texts asked and replies with Answer, which a test may change between calls. Fn
// captures this, so the object must outlive the scope that holds the function; declaring it before
// the scope ensures that.
struct Questions {
    std::vector<std::string> Asked;
    bool Answer = true;
    TConfirmFunction Fn() {
        return [this](const std::string& text) {
            Asked.push_back(text);
            return Answer;
        };
    }
};

TEST(NamedObjectsCollection, NewCollectionHasActiveDefaultAndWritesNothing) {
    TDimensionStylesCollection c;
    ASSERT_EQ(c.Count(), 1);
    EXPECT_EQ(c.ActiveStyle(), c.StyleAt(0));
    EXPECT_EQ(c.GetObjectName(0), "");
    EXPECT_EQ(c.GetStyle(""), c.StyleAt(0));
    EXPECT_FALSE(c.IsNeedSave());
    TMemoryStream s;
    // With only the default present, not even a zero count is written.
    EXPECT_EQ(c.WriteToStream(s, 14), 0);
    EXPECT_EQ(s.Size(), 0);
}

TEST(NamedObjectsCollection, WriteAndReadKeepsDefaultFirstAndAppendsOnRereading) {
    TDimensionStylesCollection c;
    c.AddObject(Dim("Основной"));
    c.AddObject(Dim("Second", 0.7f));
    TMemoryStream s;
    const int written = c.WriteToStream(s, 14);
    EXPECT_EQ(written, s.Size());
    ASSERT_GE(s.Size(), 4);
    // The block opens with a little-endian 32-bit count. It is 2 although the collection holds 3
    // styles, because the default is left out.
    EXPECT_EQ(LoadLE<std::int32_t>(s.Bytes().data()), 2);

    TDimensionStylesCollection r;
    s.SetPosition(0);
    EXPECT_EQ(r.ReadFromStream(s, 14), written);
    // The reader keeps its own default at index 0 and appends the two stored styles after it.
    ASSERT_EQ(r.Count(), 3);
    EXPECT_EQ(r.GetObjectName(0), "");
    EXPECT_EQ(r.ActiveStyle(), r.StyleAt(0));
    EXPECT_EQ(r.GetObjectName(1), "Основной");
    EXPECT_FLOAT_EQ(r.StyleAt(2)->Settings().TerminatorWidth, 0.7f);
    EXPECT_FALSE(r.StyleAt(1)->IsNew());

    s.SetPosition(0);
    r.ReadFromStream(s, 14);
    // Reading does not merge by name: 3 styles plus the same 2 again make 5. The look-up then
    // returns the first match, index 2 rather than 4.
    EXPECT_EQ(r.Count(), 5);
    EXPECT_EQ(r.IsExist("second"), 2);
}

TEST(NamedObjectsCollection, DamagedBlockAddsNothing) {
    TDimensionStylesCollection c;
    c.AddObject(Dim("A"));
    c.AddObject(Dim("B"));
    TMemoryStream s;
    c.WriteToStream(s, 14);
    std::vector<std::uint8_t> bytes = s.Bytes();
    // The cut falls in the last style, after A is stored whole. The count staying at 1 shows that
    // A is not kept either, so a failed read leaves the collection as it was.
    bytes.resize(bytes.size() - 3);
    TMemoryStream cut(bytes);
    TDimensionStylesCollection r;
    EXPECT_THROW(r.ReadFromStream(cut, 14), EReadError);
    EXPECT_EQ(r.Count(), 1);
}

TEST(NamedObjectsCollection, LookUpIgnoresCaseOfLatinAndCyrillic) {
    TDimensionStylesCollection c;
    c.AddObject(Dim("Размеры-a"));
    EXPECT_EQ(c.IsExist("РАЗМЕРЫ-A"), 1);
    EXPECT_EQ(c.IsExist("размеры-a"), 1);
    EXPECT_EQ(c.IsExist("Размеры"), -1);
    EXPECT_EQ(c.GetStyle("nothing"), nullptr);
    EXPECT_EQ(c.GetObjectByIndex(5), nullptr);
    EXPECT_EQ(c.GetObjectName(-1), "");
}

TEST(NamedObjectsCollection, DeleteAsksAndMovesTheActiveStyleByIdentity) {
    Questions q;
    TStyleConfirmationScope scope(q.Fn());
    TDimensionStylesCollection c;
    c.AddObject(Dim("ABC"));
    c.AddObject(Dim("Other"));
    c.SetActive("ABC", false);
    // Holds a second reference, so the style object survives its removal from the collection.
    const auto held = c.GetStyle("ABC");
    int lists = 0;
    std::vector<std::string> changed;
    c.OnChangeList = [&] { ++lists; };
    c.OnChangeObject = [&](const std::string& n, bool del, bool) {
        if (del) changed.push_back(n);
    };

    // Deleted by a name that differs in case only: the active style must not stay active.
    EXPECT_TRUE(c.Delete("abc", true, true));
    ASSERT_EQ(q.Asked.size(), 1u);
    EXPECT_EQ(q.Asked[0], "Удалить стиль размеров \"ABC\"?");
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.ActiveStyle(), c.StyleAt(0));
    EXPECT_EQ(lists, 1);
    // The event carries the name as passed to Delete, not the stored spelling ABC.
    EXPECT_EQ(changed, std::vector<std::string>{"abc"});
    EXPECT_EQ(held->Name(), "ABC");  // still valid for its holders

    c.SetActive("Other", false);
    q.Answer = false;
    EXPECT_FALSE(c.Delete("Other"));
    EXPECT_EQ(c.Count(), 2);
    EXPECT_FALSE(c.Delete(""));
    EXPECT_FALSE(c.Delete("missing"));
}

TEST(NamedObjectsCollection, DeletingAnotherStyleKeepsTheActiveOne) {
    Questions q;
    TStyleConfirmationScope scope(q.Fn());
    TDimensionStylesCollection c;
    c.AddObject(Dim("A"));
    c.AddObject(Dim("B"));
    c.SetActive("B", true);
    EXPECT_TRUE(c.Delete("A"));
    // Removing A shifts B from index 2 to index 1, so an active style remembered by index would
    // now be wrong.
    EXPECT_EQ(c.ActiveStyle()->Name(), "B");
    // A new style's removal does not make the collection need saving.
    EXPECT_FALSE(c.Modified);
}

TEST(NamedObjectsCollection, WithoutConfirmationNothingIsDeleted) {
    TDimensionStylesCollection c;
    c.AddObject(Dim("A"));
    // No confirmation scope is installed here, and the missing answer counts as a refusal.
    EXPECT_FALSE(c.Delete("A"));
    EXPECT_EQ(c.Count(), 2);
}

TEST(NamedObjectsCollection, AddAppendsOverwritesAsksOrSkips) {
    Questions q;
    TStyleConfirmationScope scope(q.Fn());
    TDimensionStylesCollection c;
    auto a = Dim("A");
    EXPECT_TRUE(c.Add(*a, aaOverwrite));
    ASSERT_EQ(c.Count(), 2);
    EXPECT_NE(c.StyleAt(1), a);  // a copy
    EXPECT_TRUE(c.Modified);

    struct Row {
        const char* name;
        TAddAction action;
        bool answer;
        bool result;
        float stored;
        bool asked;
    };
    // Equal settings succeed without a question even under aaQuery. A refused question returns
    // false, while aaSkip returns true although the stored 0.5 stays: the result tells whether the
    // add was turned down, not whether anything changed.
    const Row rows[] = {
        {"equal", aaQuery, false, true, 0.5f, false},    {"overwrite", aaOverwrite, false, true, 0.9f, false},
        {"query yes", aaQuery, true, true, 0.9f, true},  {"query no", aaQuery, false, false, 0.5f, true},
        {"skip keeps", aaSkip, true, true, 0.5f, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Puts the stored style back to 0.5, since the overwriting rows leave 0.9 behind.
        c.StyleAt(1)->SetSettings(Dim("A", 0.5f)->Settings());
        q.Asked.clear();
        q.Answer = r.answer;
        // The lower-case name still matches the stored style, so the count stays at 2 in these
        // rows.
        auto other = Dim("a", std::string(r.name) == "equal" ? 0.5f : 0.9f);
        EXPECT_EQ(c.Add(*other, r.action), r.result);
        EXPECT_EQ(c.Count(), 2);
        EXPECT_FLOAT_EQ(c.StyleAt(1)->Settings().TerminatorWidth, r.stored);
        EXPECT_EQ(!q.Asked.empty(), r.asked);
        if (r.asked) {
            EXPECT_EQ(q.Asked[0], "Стиль размеров \"a\" отличен от сохраненного. Заменить?");
        }
    }
    // Overwriting takes the letter case of the name.
    auto upper = Dim("A", 0.3f);
    // The overwriting rows left the name as "a"; this call turns it back to "A".
    c.Add(*upper, aaOverwrite);
    EXPECT_EQ(c.GetObjectName(1), "A");

    // A style without a name overwrites the default.
    auto unnamed = Dim("", 0.2f);
    EXPECT_TRUE(c.Add(*unnamed, aaOverwrite));
    EXPECT_FLOAT_EQ(c.StyleAt(0)->Settings().TerminatorWidth, 0.2f);
}

TEST(NamedObjectsCollection, NeedSaveAcceptAndUndoReportRenames) {
    TDimensionStylesCollection c;
    auto s = Dim("Old");
    c.AddObject(s);
    EXPECT_TRUE(c.IsNeedSave());  // new named style
    c.AcceptAll();
    EXPECT_FALSE(c.IsNeedSave());

    std::vector<std::tuple<std::string, bool, bool>> events;
    c.OnChangeObject = [&](const std::string& n, bool d, bool r) { events.emplace_back(n, d, r); };
    // The collection shares this object, so a rename made through s is pending in the collection
    // as well.
    s->SetName("New");
    EXPECT_TRUE(s->IsRenamed());
    EXPECT_TRUE(c.IsNeedSave());
    c.Accept(*s, false);
    EXPECT_TRUE(c.Modified);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], std::make_tuple(std::string("New"), false, true));

    s->SetName("Newer");
    c.Undo(*s, false);
    // Undo returns to the last accepted name, "New", not to the first one, and the event reports
    // the restored name as a rename.
    EXPECT_EQ(s->Name(), "New");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], std::make_tuple(std::string("New"), false, true));
}

TEST(NamedObjectsCollection, CellStyleRenameIsNotTrackedAsAnEdit) {
    TTableCellStylesCollection c;
    auto s = std::make_shared<TTableCellStyle>();
    s->SetName("Data");
    c.AddObject(s);
    c.AcceptAll();
    s->SetWordWrap(true);  // takes the undo copy
    s->SetName("Данные");
    EXPECT_FALSE(s->IsRenamed());
    s->Undo();
    // The undo copy was taken before the rename, yet only the word wrap goes back; for cell styles
    // the name lies outside undo.
    EXPECT_EQ(s->Name(), "Данные");
    EXPECT_FALSE(s->WordWrap());
}

TEST(LineTypeKeywords, TableOfKeywords) {
    struct Row {
        const char* keyword;
        bool found;
        std::uint16_t pattern;
    };
    const Row rows[] = {
        {"SOLID", true, 0xFFFF},      {"dashed", true, 0xEEEE},         {"DashDot", true, 0xFFCC},
        {"dot", true, 0x8888},        {"LargeDash", true, 0xFCFC},      {"largeshortdash", true, 0xFF3C},
        {"DASHDOTDOT", true, 0xFCCC}, {"ExtraLargeDash", true, 0xFFF0}, {"DASH", false, 0x1234},
        {"", false, 0x1234},          {" DOT", false, 0x1234},
    };
    // The output starts at 0x1234, a value no keyword in the table gives, so the failing rows
    // prove that it is left untouched. Case is ignored, but a leading space is not trimmed.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.keyword);
        std::uint16_t p = 0x1234;
        EXPECT_EQ(ParseLineTypeKeyword(r.keyword, p), r.found);
        EXPECT_EQ(p, r.pattern);
    }
}

}  // namespace
}  // namespace cvp
