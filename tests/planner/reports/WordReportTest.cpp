// The report document over .docx fixtures: finding labels across runs, deleting with the
// paragraph-mark rule, ranges over tables, table filling and row cloning, labels filled with
// text, DOCPROPERTY fields, custom properties, inline pictures, the proofing flags, and what is
// written back untouched.
#include "DocxFixture.h"
#include "OfficeCheck.h"
#include "planner/model/CvP.Util.ReportInterface.h"
#include "planner/reports/CvP.Util.WordReport.h"
#include "planner/reports/docx/DocxPackage.h"
#include "planner/reports/docx/JpegImage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <map>
#include <sstream>

namespace cvp {
namespace {

using test::Para;
using test::Table;

// Runs TWordReport on small .docx packages built in the test and compares paragraph texts, XML
// nodes, stored zip entries and error messages. A test opens a fixture, applies report operations
// and joins the paragraphs with "|" for one comparison; where the saved file matters, Reopen
// writes and loads it first. One report object serves a whole test, so a document that was opened
// is closed before the next one is opened. Expected failures go through MessageOf, which turns the
// exception into its text.
std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (std::size_t i = 0; i < v.size(); ++i) s += (i ? "|" : "") + v[i];
    return s;
}

// A report table from columns of texts; a missing entry (std::nullopt) is Null.
class TFakeTable : public IReportTable {
public:
    // The name has to match the one inside the ##TABLE_BEGIN## and ##TABLE_END## markers, as
    // FillTable finds the block by it.
    std::string Name = "T";
    std::vector<std::string> Columns;
    // Cells stand in the order of Columns, and every row needs one for each column, because Col
    // indexes the row without a check.
    std::vector<std::vector<std::optional<std::string>>> Rows;
    std::string TableName() override { return Name; }
    int32_t RowCount() override { return static_cast<int32_t>(Rows.size()); }
    // Looks the column up by its exact name. An unknown column or a row out of range gives Null,
    // not an error, so a template may ask for columns this table lacks.
    TQsVariant Col(const std::string& name, int32_t row) override {
        for (std::size_t c = 0; c < Columns.size(); ++c)
            if (Columns[c] == name && row >= 0 && row < RowCount()) {
                const auto& v = Rows[static_cast<std::size_t>(row)][c];
                // A missing entry gives Null and an empty string gives an empty text, so tests can
                // tell the two apart on input.
                return v ? TQsVariant(*v) : TQsVariant();
            }
        return {};
    }
    TReportTableType GetType() override { return rttMandatory; }
};

class WordReportTest : public ::testing::Test {
protected:
    // Declared before the report, so it is destroyed after it: the directory object is still there
    // while the report lets go of its document.
    test::TempDir Dir;
    TWordReport Report;

    // Always writes to in.docx, so each case replaces the file of the case before. Saves go to
    // out.docx, which leaves the input as it was for later comparison.
    void Open(const test::TDocxFixture& f) {
        test::WriteFileText(Dir / "in.docx", f.Bytes());
        Report.Document().Open(Dir / "in.docx");
    }
    // Everything but the body keeps the fixture's defaults, among them one custom property,
    // #Номер_Помещения, which several tests count on.
    void Open(const std::string& body) {
        test::TDocxFixture f;
        f.Body = body;
        Open(f);
    }
    // Tests ask for the document anew after Reopen instead of keeping the reference, since Reopen
    // closes one document and opens another.
    TDocxDocument& Doc() { return Report.Document().Docx("-"); }
    std::string Paragraphs() { return Join(Doc().Paragraphs()); }
    // Saves and opens again, so that what is checked is what the file holds; xmllint reads its parts.
    void Reopen() {
        Report.Document().Save(Dir / "out.docx");
        test::CheckXmlParts(Dir / "out.docx", Dir / "out-parts");
        Report.Document().Close();
        Report.Document().Open(Dir / "out.docx");
    }
    // Only the report's own exception type is turned into text; any other one escapes and fails
    // the test. The fallback text makes a call that did not throw visible in the comparison.
    std::string MessageOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const EReportEception& e) {
            return e.Message();
        }
        return "<no error>";
    }
};

TEST_F(WordReportTest, FindsLabelsAcrossRunsAndMarkupIgnoringCase) {
    struct Case {
        // The pieces of one paragraph: plain text for a run, or raw markup placed between runs or
        // holding a whole run.
        std::vector<std::string> Runs;
        std::string Label;
        bool Wildcards;
        std::string Found;  // empty: not found
    };
    // "*" stops at the first "##" that can close the label, so the fourth case ends after "Кабели"
    // and does not run on to "##c##". "?" stands for one character only with wildcards on; without
    // them "a?c" matches itself and not "abc". An opening marker with no closing "##" matches
    // nothing.
    const std::vector<Case> cases = {
        {{"##IMA", "<w:proofErr w:type=\"spellStart\"/>", "GE_1.1##"}, "##image_1.1##", false, "##IMAGE_1.1##"},
        {{"x ##TABLE_BEGIN##Труб", "<w:bookmarkStart w:id=\"0\" w:name=\"b\"/>", "опроводы## y"},
         "##table_begin##ТРУБОПРОВОДЫ##",
         false,
         "##TABLE_BEGIN##Трубопроводы##"},
        {{"<w:r><w:t>##ERR</w:t><w:lastRenderedPageBreak/><w:t>OR_TEXT##</w:t></w:r>"},
         "##ERROR_TEXT##",
         false,
         "##ERROR_TEXT##"},
        {{"a ##TABLE_BEGIN##Кабели## b ##c##"}, "##TABLE_BEGIN##*##", true, "##TABLE_BEGIN##Кабели##"},
        {{"ab", "c"}, "a?c", true, "abc"},
        {{"a?c abc"}, "a?c", false, "a?c"},
        {{"##TABLE_BEGIN##open"}, "##TABLE_BEGIN##*##", true, ""},
    };
    for (const Case& c : cases) {
        Open(Para(c.Runs) + Para("tail"));
        SCOPED_TRACE(c.Label);
        bool found = Report.LabelExist(c.Label, c.Wildcards);
        EXPECT_EQ(found, !c.Found.empty());
        if (found) {
            // LabelExist leaves the selection on the text it found, so this compares the
            // document's own spelling, not the label that was asked for.
            EXPECT_EQ(Doc().Text(Report.Selection()), c.Found);
        }
        Report.Document().Close();
    }
    // A label split over two paragraphs is not one label.
    Open(Para("##IMA") + Para("GE##"));
    // The mark between the paragraphs counts as a character of the text, so a match cannot run
    // over it.
    EXPECT_FALSE(Report.LabelExist("##IMAGE##", false));
}

// Find skips paragraphs by what they hold; the text changed by deletions, merges and insertions
// is searched as it stands afterwards.
TEST_F(WordReportTest, LabelsAreFoundInTheTextAsItWasChanged) {
    Open(Para("##A##") + Para("##B") + Para("Q##") + Para("##C##") + Para("##TABLE_BEGIN##Ж##") + Para("##D##"));
    Report.DeleteLabel("##A##", false);  // its paragraph goes: every later one moves up
    EXPECT_EQ(Paragraphs(), "##B|Q##|##C##|##TABLE_BEGIN##Ж##|##D##");
    EXPECT_TRUE(Report.LabelExist("##D##", false));
    // This failed search comes before the merge on purpose of order: whatever the search remembers
    // about these paragraphs has to be renewed when the mark between them goes.
    EXPECT_FALSE(Report.LabelExist("##bq##", false)) << "not one paragraph yet";
    // The mark between "##B" and "Q##" goes: the merged paragraph holds the label.
    ASSERT_TRUE(Report.LabelExist("##B", false));
    // The selection ends just after "##B", where the paragraph mark stands, so the range of one
    // character from End to End + 1 is exactly that mark.
    Doc().Delete(TDocxRange{Report.Selection().End, Report.Selection().End + 1});
    EXPECT_EQ(Paragraphs(), "##BQ##|##C##|##TABLE_BEGIN##Ж##|##D##");
    EXPECT_TRUE(Report.LabelExist("##bq##", false));
    EXPECT_TRUE(Report.LabelExist("##d##", false));
    // A filled label's text is data: a label in it is not found; the labels after it are.
    Report.FillLabel("##C##", "x\r\nyy ##Э##");
    // The "\r\n" in the filled text makes two paragraphs out of one, so the markers after it move
    // down by one and must still be found at their new places.
    EXPECT_EQ(Paragraphs(), "##BQ##|x|yy ##Э##|##TABLE_BEGIN##Ж##|##D##");
    EXPECT_FALSE(Report.LabelExist("##э##", false));
    EXPECT_FALSE(Report.LabelExist("##C##", false));
    EXPECT_TRUE(Report.LabelExist("##TABLE_BEGIN##*##", true));
    EXPECT_EQ(Doc().Text(Report.Selection()), "##TABLE_BEGIN##Ж##");
    EXPECT_TRUE(Report.LabelExist("##D##", false));
}

TEST_F(WordReportTest, DeletingALabelRemovesOnlyParagraphsItLeftEmpty) {
    const std::string table = Table({{"c"}});
    struct Case {
        std::string Name, Body, After;
    };
    // A paragraph goes only if the label was all it held and the structure can spare it. The last
    // one of the body or of a cell stays empty, and so does the one between two tables, which
    // keeps them apart. Text left in the paragraph, even with a space at its edge, is never joined
    // to the next: "A ##X##" before "B" gives "A " and "B".
    const std::vector<Case> cases = {
        {"alone", Para("A") + Para("##X##") + Para("B"), "A|B"},
        {"text before stays apart", Para("A ##X##") + Para("B"), "A |B"},
        {"text after", Para("##X## A") + Para("B"), " A|B"},
        {"split over runs", Para(std::vector<std::string>{"##", "X", "##"}) + Para("B"), "B"},
        {"last of the body", Para("A") + Para("##X##"), "A|"},
        {"last of a cell", Table({{"##X##"}}) + Para("B"), "|B"},
        {"between two tables", table + Para("##X##") + table + Para("B"), "c||c|B"},
        {"before a table", Para("##X##") + table + Para("B"), "c|B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Open(c.Body);
        // The label is given in lower case while the bodies hold "##X##", so each case also relies
        // on matching without regard to case.
        Report.DeleteLabel("##x##", false);
        Reopen();
        EXPECT_EQ(Paragraphs(), c.After);
        Report.Document().Close();
    }
    Open(Para("A"));
    EXPECT_EQ(MessageOf([&] { Report.DeleteLabel("##IMAGE_1.1##", false); }), "Метка не найдена \"##IMAGE_1.1##\"");
}

TEST_F(WordReportTest, RangesSpanTablesAndClearTablesRemovesEveryBlock) {
    const std::string blockA =
        Para("##TABLE_BEGIN##A##") + Table({{"h1", "h2"}, {"d1", "d2"}}) + Para("##TABLE_END##A##");
    const std::string blockB = Para("##TABLE_BEGIN##Б##") + Table({{"x"}}) + Para("##TABLE_END##Б##");
    Open(Para("start") + blockA + Para("mid") + blockB + Para("end"));
    TWordRange r = Report.GetRange("##TABLE_BEGIN##A##", "##TABLE_END##A##", false);
    // In the text model a table is just its cells' paragraphs in reading order, each ended by
    // "\r", with no extra mark for a row. The range takes in both markers but not the mark after
    // the closing one.
    EXPECT_EQ(Doc().Text(r), "##TABLE_BEGIN##A##\rh1\rh2\rd1\rd2\r##TABLE_END##A##");
    EXPECT_EQ(Doc().Tables(r).size(), 1u);
    // The name is looked for between the two labels given: from the start of A to the end of Б the
    // block Б is inside, while in the range of A alone it is not.
    EXPECT_TRUE(Report.TableExist("##TABLE_BEGIN##A##", "##TABLE_END##Б##", "Б"));
    EXPECT_FALSE(Report.TableExist("##TABLE_BEGIN##A##", "##TABLE_END##A##", "Б"));

    Report.ClearTables();
    Reopen();
    EXPECT_EQ(Paragraphs(), "start|mid|end");
    // The paragraph texts alone would not show a table left behind with no text in it, so the XML
    // is asked too.
    EXPECT_FALSE(Doc().Xml().select_node("//w:tbl"));

    // Nothing to clear: nothing changes.
    Report.Document().Close();
    Open(Para("start") + Table({{"keep"}}) + Para("end"));
    Report.ClearTables();
    EXPECT_EQ(Paragraphs(), "start|keep|end");
}

TEST_F(WordReportTest, ABlockNeedsExactlyOneTable) {
    const std::string sect = Para("##CHAPTER_BEGIN##3##");
    const std::string end = Para("##CHAPTER_END##3##");
    struct Case {
        std::string Inside, Message;
    };
    // The empty paragraph between the two tables only keeps them separate; the block must hold one
    // table, neither none nor two.
    const std::vector<Case> cases = {
        {Para("no table"), "Не найдено ни одной таблицы \"A\""},
        {Table({{"1"}}) + Para("") + Table({{"2"}}), "Найдено более одного макета таблицы \"A\""},
    };
    for (const Case& c : cases) {
        Open(sect + Para("##TABLE_BEGIN##A##") + c.Inside + Para("##TABLE_END##A##") + end);
        EXPECT_EQ(MessageOf([&] { Report.GetTable("##CHAPTER_BEGIN##3##", "##CHAPTER_END##3##", "A"); }), c.Message);
        Report.Document().Close();
    }
    // A block outside the section is not found there.
    Open(Para("##TABLE_BEGIN##A##") + Table({{"1"}}) + Para("##TABLE_END##A##") + sect + end);
    // The block itself is complete but stands before the section, so the search limited to the
    // section fails at its first marker, which the message names.
    EXPECT_EQ(MessageOf([&] { Report.GetTable("##CHAPTER_BEGIN##3##", "##CHAPTER_END##3##", "A"); }),
              "Метка не найдена \"##TABLE_BEGIN##A##\"");
}

TEST_F(WordReportTest, FillTableClonesTheDataRowAndWritesEveryColumn) {
    const std::string sect = Para("##CHAPTER_BEGIN##3##"), end = Para("##CHAPTER_END##3##");
    TFakeTable data;
    data.Columns = {"№ п/п", "Наименование"};
    // Null in the second row and an empty text in the third must both be written as "-".
    data.Rows = {{"1", "Труба"}, {"2", std::nullopt}, {"3", ""}};
    struct Case {
        std::string Name;
        std::vector<std::vector<std::string>> Template;
        std::size_t Rows;  // of the report table used
        std::string After;
    };
    // In the first case "Масса" is no column of the data, so it becomes "-" in each row, and "
    // Наименование " still matches despite the spaces around it. A table of one row uses that row
    // as the pattern and has no header. With no data the pattern row stays, but its column names
    // are wiped: "N|Имя||".
    const std::vector<Case> cases = {
        {"header and data row",
         {{"N", "Имя", "Масса"}, {"№ п/п", " Наименование ", "Масса"}},
         3,
         "N|Имя|Масса|1|Труба|-|2|-|-|3|-|-"},
        {"single data row", {{"Наименование", "№ п/п"}}, 3, "Труба|1|-|2|-|3"},
        {"no rows", {{"N", "Имя"}, {"№ п/п", "Наименование"}}, 0, "N|Имя||"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Open(sect + Para("##TABLE_BEGIN##T##") + Table(c.Template) + Para("##TABLE_END##T##") + Para("after") + end);
        TFakeTable t = data;
        // Cuts the copy to the number of rows of the case; data itself stays whole for the later
        // cases and for the check after the loop.
        t.Rows.resize(c.Rows);
        Report.FillTable("##CHAPTER_BEGIN##3##", "##CHAPTER_END##3##", t);
        Reopen();
        std::vector<std::string> ps = Doc().Paragraphs();
        // Guards the iterator arithmetic below, which skips the first paragraph and the last two.
        ASSERT_GE(ps.size(), 3u);
        EXPECT_EQ(ps.front(), "##CHAPTER_BEGIN##3##");
        EXPECT_EQ(Join(std::vector<std::string>(ps.begin() + 1, ps.end() - 2)), c.After);
        EXPECT_EQ(ps[ps.size() - 2], "after");  // both table markers are gone
        // Cloned rows keep the cell and run formatting of the data row.
        for (pugi::xpath_node tc : Doc().Xml().select_nodes("//w:tc[w:p/w:r/w:t]"))
            EXPECT_TRUE(tc.node().select_node("w:p/w:pPr/w:jc") && tc.node().select_node("w:p/w:r/w:rPr/w:i"));
        Report.Document().Close();
    }
    // A short row (a merged cell) cannot be filled.
    Open(sect + Para("##TABLE_BEGIN##T##") + Table({{"Наименование"}, {"№ п/п"}}, 2) + Para("##TABLE_END##T##") + end);
    // The data is the full one here, so the error comes from the shape of the template row and not
    // from missing values.
    EXPECT_EQ(MessageOf([&] { Report.FillTable("##CHAPTER_BEGIN##3##", "##CHAPTER_END##3##", data); }),
              "Неправильный формат таблицы \"T\"");
}

TEST_F(WordReportTest, FillLabelReplacesTheFirstLabelWithTheLabelsFormatting) {
    // The label is split into a bold run and a plain one. That shows which run the new text takes
    // its look from: all of it must come out bold.
    Open(Para({"<w:r><w:rPr><w:b/></w:rPr><w:t>##ERR</w:t></w:r>", "OR_TEXT##"},
              "<w:pPr><w:pStyle w:val=\"Warning\"/></w:pPr>") +
         Para("second ##ERROR_TEXT##"));
    // "\r\n" and a lone "\n" both start a new paragraph, so this text gives three. The second
    // label in the body has to stay, as one call fills one label.
    Report.FillLabel("##error_text##", "Раздел 1\r\n\tТаблица\nКонец");
    Reopen();
    EXPECT_EQ(Paragraphs(), "Раздел 1|\tТаблица|Конец|second ##ERROR_TEXT##");
    // Every new paragraph has the label's paragraph style and its runs the label's first run's properties.
    pugi::xpath_node_set ps = Doc().Xml().select_nodes("//w:p[w:pPr/w:pStyle/@w:val='Warning']");
    ASSERT_EQ(ps.size(), 3u);
    for (pugi::xpath_node p : ps)
        for (pugi::xpath_node r : p.node().select_nodes("w:r")) EXPECT_TRUE(r.node().select_node("w:rPr/w:b"));
    // The tab character is written as a w:tab element, not as a raw character inside the text.
    EXPECT_EQ(Doc().Xml().select_nodes("//w:tab").size(), 1u);
    EXPECT_EQ(MessageOf([&] { Report.FillLabel("##NONE##", "x"); }), "Метка не найдена \"##NONE##\"");
}

TEST_F(WordReportTest, UpdateFieldsSetsDocPropertyResultsOnly) {
    test::TDocxFixture f;
    // The fields below spell the first name with other capitals than the property does, so the
    // match between field and property must ignore case.
    f.Properties = {{"#Номер_Помещения", {"lpwstr", "-"}}, {"#Площадь_Помещения", {"lpwstr", "-"}}};
    // The old result lies in two runs, "old" in bold and "er" in plain. The new value replaces
    // both and goes into the first, which is why "101" is expected in bold.
    const std::string complexField =
        "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> DOCPROPERTY "
        "\"#НОМЕР_помещения\" \\* MERGEFORMAT </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/>"
        "</w:r><w:r><w:rPr><w:b/></w:rPr><w:t>old</w:t></w:r><w:r><w:t>er</w:t></w:r><w:r><w:fldChar "
        "w:fldCharType=\"end\"/></w:r>";
    const std::string simpleField =
        "<w:fldSimple w:instr=\" DOCPROPERTY #Площадь_Помещения \"><w:r><w:t>old</w:t></w:r></w:fldSimple>";
    // A field of another kind keeps its stored result, here 7.
    const std::string pageField =
        "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r><w:r>"
        "<w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>7</w:t></w:r><w:r><w:fldChar "
        "w:fldCharType=\"end\"/></w:r>";
    // A field naming a property the document does not have keeps its old text instead of being
    // emptied.
    const std::string unknownField =
        "<w:fldSimple w:instr=\"DOCPROPERTY Missing\"><w:r><w:t>keep</w:t></w:r></w:fldSimple>";
    f.Body = Para({"N: ", complexField}) + Table({{"x"}}) + Para({"S: ", simpleField}) + Para({"P: ", pageField}) +
             Para({"U: ", unknownField});
    Open(f);
    Report.Document().CustomProperties().SetNamedValue("#номер_помещения", "101");
    Report.Document().CustomProperties().SetNamedValue("#Площадь_Помещения", "12,5");
    // Needed after the values are set: this step is what brings them into the field results in the
    // text.
    Report.UpdateFields();
    // The text of the open document follows the fields (positions after them too), as the saved file does.
    EXPECT_EQ(Paragraphs(), "N: 101|x|S: 12,5|P: 7|U: keep");
    // The first result shrinks from five characters to three and the second grows from three to
    // four, so this text moves back by one and must be found at its new position.
    std::optional<TDocxRange> keep = Doc().Find("keep", false);
    ASSERT_TRUE(keep);
    EXPECT_EQ(Doc().Text(*keep), "keep");
    Reopen();
    EXPECT_EQ(Paragraphs(), "N: 101|x|S: 12,5|P: 7|U: keep");
    // The position kept up to date in memory must equal the one worked out from a fresh load of
    // the saved file.
    EXPECT_EQ(Doc().Find("keep", false), keep);
    // The result keeps the formatting of its first run.
    EXPECT_TRUE(Doc().Xml().select_node("//w:r[w:t='101']/w:rPr/w:b"));
}

TEST_F(WordReportTest, CustomPropertiesAreTypedAndFoundWithoutRegardToCase) {
    struct Case {
        std::string Type, Input, StoredType, Stored;
    };
    // A value that fits the stored type is put into that type's form: " 42 " loses its spaces,
    // "12,5" becomes "12.5", and both date spellings become midnight in UTC. A value that does not
    // fit changes the type to lpwstr and is kept as typed.
    const std::vector<Case> cases = {
        {"lpwstr", "12,5", "lpwstr", "12,5"},
        {"i4", " 42 ", "i4", "42"},
        {"i4", "12,5", "lpwstr", "12,5"},  // not a number: kept as text, not 0
        {"r8", "12,5", "r8", "12.5"},
        {"r8", "-", "lpwstr", "-"},
        {"bool", "True", "bool", "true"},
        {"bool", "0", "bool", "false"},
        {"bool", "может быть", "lpwstr", "может быть"},
        {"filetime", "31.12.2021", "filetime", "2021-12-31T00:00:00Z"},
        {"filetime", "31.02.2021", "lpwstr", "31.02.2021"},  // no date: kept as text, not today
        {"filetime", "2021-06-01", "filetime", "2021-06-01T00:00:00Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Type + " " + c.Input);
        test::TDocxFixture f;
        f.Body = Para("x");
        f.Properties = {{"#Площадь_Помещения", {c.Type, "0"}}};
        Open(f);
        // The name is given in capitals, so the existing property must be rewritten; index 0 below
        // then still refers to it.
        Report.Document().CustomProperties().SetNamedValue("#ПЛОЩАДЬ_ПОМЕЩЕНИЯ", c.Input);
        Reopen();
        TDocxCustomProperties& p = Doc().CustomProperties();
        // Indexes in this inner class start at 0, while those of TWordReportCustomProperties, used
        // further down, run from 1 to Count.
        EXPECT_EQ(p.Type(0), c.StoredType);
        EXPECT_EQ(p.Value(0), c.Stored);
        Report.Document().Close();
    }
    Open(Para("x"));
    // This reference is used again after Reopen and even after Close, so the object must look up
    // the current document on each call and not hold on to the old one.
    TWordReportCustomProperties& props = Report.Document().CustomProperties();
    EXPECT_EQ(props.Count(), 1);
    EXPECT_TRUE(props.Exist("#НОМЕР_ПОМЕЩЕНИЯ"));
    EXPECT_EQ(props.GetName(1), "#Номер_Помещения");
    EXPECT_EQ(MessageOf([&] { props.GetName(2); }), "Индекс вне диапазона \"2\"");
    EXPECT_EQ(MessageOf([&] { props.GetValue(0); }), "Индекс вне диапазона \"0\"");
    EXPECT_EQ(MessageOf([&] { props.SetNamedValue("#Объем_Помещения", "1"); }),
              "Параметр не найден \"#Объем_Помещения\"");
    props.Add("#Объем_Помещения", "30");
    props.Add("#объем_помещения", "31");  // an existing name is written, not added
    props.Delete("#Номер_помещения");
    Reopen();
    // One property at the start, one added, the second Add only rewriting it, and one deleted
    // leaves one.
    EXPECT_EQ(props.Count(), 1);
    EXPECT_EQ(props.GetNamedValue("#Объем_Помещения"), "31");
    EXPECT_EQ(MessageOf([&] { props.Delete("#Номер_Помещения"); }), "Параметр не найден \"#Номер_Помещения\"");

    // A document without custom properties gets the part, its relationship and content type.
    Report.Document().Close();
    test::TDocxFixture bare;
    bare.Body = Para("x");
    bare.WithProperties = false;
    Open(bare);
    Report.Document().CustomProperties().Add("#Новое", "1");
    Reopen();
    EXPECT_EQ(Report.Document().CustomProperties().GetNamedValue("#новое"), "1");
    Report.Document().Close();
    // With no document open even a read through this object must end in the report's own error.
    EXPECT_EQ(MessageOf([&] { props.Count(); }), "Ошибка сохранения документа \"Документ не открыт\"");
}

TEST_F(WordReportTest, InsertsAnEmbeddedJpegNoWiderThanTheTextColumn) {
    // At 9525 EMU for a pixel this picture is 9 353 550 EMU wide, more than the text column, so it
    // has to be scaled down; the small one below is 952 500 and keeps its size.
    TRgbImage img{982, 347, std::vector<uint8_t>(982 * 347 * 3, 200)};
    WriteJpeg(Dir / "plan.jpg", img, 90);
    TRgbImage small{100, 50, std::vector<uint8_t>(100 * 50 * 3, 10)};
    WriteJpeg(Dir / "small.jpg", small, 90);
    const std::string b = "##CHAPTER_BEGIN##1##", e = "##CHAPTER_END##1##";
    // The first label is split over two runs, so inserting a picture depends on the same search
    // across runs as the other label operations.
    Open(Para(b) + Para(std::vector<std::string>{"##IMAGE", "_1.1##"}) + Para("Рисунок 1.1") + Para("##IMAGE_1.2##") +
         Para(e));
    Report.InsertImageInRange(Dir / "plan.jpg", b, e, "##IMAGE_1.1##", false);
    Report.InsertImageInRange(Dir / "small.jpg", b, e, "##IMAGE_1.2##", false);
    // "Рисунок" does occur in the range, so the only thing wrong is the missing file, and the call
    // must fail before it touches that text.
    EXPECT_EQ(MessageOf([&] { Report.InsertImageInRange(Dir / "none.jpg", b, e, "Рисунок", false); }),
              "Файл не найден \"" + (Dir / "none.jpg").string() + "\"");
    Reopen();
    // A picture adds nothing to the paragraph's text, so the paragraphs that held the two labels
    // read as empty.
    EXPECT_EQ(Paragraphs(), b + "||Рисунок 1.1||" + e);  // the label that failed stays
    pugi::xpath_node_set pics = Doc().Xml().select_nodes("//w:drawing/wp:inline");
    ASSERT_EQ(pics.size(), 2u);
    // Text column: (11906 - 1418 - 850) twips = 6 120 130 EMU; the plan is scaled to it.
    pugi::xml_node ext = pics[0].node().child("wp:extent");
    EXPECT_EQ(ext.attribute("cx").as_llong(), 6120130);
    // The height shrinks in the same ratio with integer division: 347 × 6120130 / 982 gives
    // 2162612. Multiplying first in 64 bits keeps the precision and avoids overflow.
    EXPECT_EQ(ext.attribute("cy").as_llong(), int64_t{347} * 9525 * 6120130 / (int64_t{982} * 9525));
    EXPECT_EQ(pics[1].node().child("wp:extent").attribute("cx").as_llong(), 100 * 9525);
    // Drawing ids have to differ within a document, so the second insertion may not reuse the
    // first one's.
    EXPECT_NE(pics[0].node().child("wp:docPr").attribute("id").as_int(),
              pics[1].node().child("wp:docPr").attribute("id").as_int());
    // Each picture is embedded: a media part behind its relationship, with the JPEG content type.
    TDocxPackage pkg;
    pkg.LoadFile(Dir / "out.docx");
    pugi::xml_document rels, types;
    rels.load_string(pkg.Read("word/_rels/document.xml.rels").c_str());
    types.load_string(pkg.Read("[Content_Types].xml").c_str());
    EXPECT_TRUE(types.select_node("//Default[@Extension='jpeg'][@ContentType='image/jpeg']"));
    for (pugi::xpath_node pic : pics) {
        std::string id = pic.node().select_node(".//a:blip").node().attribute("r:embed").as_string();
        pugi::xml_node rel = rels.select_node(("//Relationship[@Id='" + id + "']").c_str()).node();
        ASSERT_TRUE(rel) << id;
        // A relationship without TargetMode is internal; "External" would mean a link to a file
        // outside the package.
        EXPECT_FALSE(rel.attribute("TargetMode"));
        EXPECT_TRUE(pkg.Has("word/" + std::string(rel.attribute("Target").as_string())));
    }
    // The JPEG goes into the package byte for byte and is not encoded again.
    EXPECT_EQ(pkg.Read("word/media/image1.jpeg"), test::ReadFileText(Dir / "plan.jpg"));
}

TEST_F(WordReportTest, ProofingFlagsAndUntouchedPartsSurviveASave) {
    test::TDocxFixture f;
    f.Body = Para("##ERROR_TEXT##");
    // The length is given because the data starts with a zero byte, which would end an ordinary C
    // string at once; 13 also takes in the closing zero of the literal.
    f.Extra["word/keep.bin"] = std::string("\x00\x01\x02 binary \xff", 13);
    Open(f);
    EXPECT_FALSE(Report.Document().ShowSpellingErrors());
    EXPECT_FALSE(Report.Document().ShowGrammaticalErrors());
    Report.Document().SetShowSpellingErrors(true);
    Report.Document().SetShowGrammaticalErrors(true);
    // Changes the body, so that word/document.xml really has to be written anew for the comparison
    // at the end.
    Report.DeleteLabel("##ERROR_TEXT##", false);
    Reopen();
    EXPECT_TRUE(Report.Document().ShowSpellingErrors());
    EXPECT_TRUE(Report.Document().ShowGrammaticalErrors());
    // Hiding again puts the flags where the schema orders them: after w:zoom, spelling first.
    Report.Document().SetShowGrammaticalErrors(false);
    Report.Document().SetShowSpellingErrors(false);
    Reopen();
    TDocxPackage pkg;
    pkg.LoadFile(Dir / "out.docx");
    EXPECT_NE(pkg.Read("word/settings.xml")
                  .find("<w:zoom w:percent=\"100\"/><w:hideSpellingErrors/><w:hideGrammaticalErrors/>"),
              std::string::npos)
        << pkg.Read("word/settings.xml");

    // Parts never written keep their stored entries: same method, size and checksum.
    auto entries = [](const std::filesystem::path& file) {
        // For each entry name: compression method, compressed size and CRC. An entry compressed
        // anew with other settings would give itself away by the size even if its content were
        // equal.
        std::map<std::string, std::tuple<uint16_t, uint64_t, uint32_t>> out;
        int err = 0;
        // If the file cannot be opened the map stays empty, and the at() calls below then throw
        // instead of comparing nothing with nothing.
        zip_t* za = zip_open(file.c_str(), ZIP_RDONLY, &err);
        for (zip_int64_t i = 0; za && i < zip_get_num_entries(za, 0); ++i) {
            zip_stat_t st;
            zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
            out[st.name] = {st.comp_method, st.comp_size, st.crc};
        }
        // Closes the archive without writing anything back.
        if (za) zip_discard(za);
        return out;
    };
    auto before = entries(Dir / "in.docx"), after = entries(Dir / "out.docx");
    for (const char* name : {"word/keep.bin", "docProps/custom.xml", "[Content_Types].xml", "_rels/.rels"})
        EXPECT_EQ(before.at(name), after.at(name)) << name;
    // The counterpart of the loop above: a part that was changed must show up as different, or the
    // comparison would prove nothing.
    EXPECT_NE(before.at("word/document.xml"), after.at("word/document.xml"));
}

// A part deflated while it is written is stored as it is: the saved package reads back the same
// bytes, and they take as much room as when libzip deflates them itself.
TEST_F(WordReportTest, APartDeflatedWhileWrittenIsStoredAsLibzipWouldStoreIt) {
    std::string xml = "<?xml version=\"1.0\"?><r>";
    for (int i = 0; i < 20000; ++i)
        xml += "<c n=\"" + std::to_string(i) + "\">Трубопровод " + std::to_string(i * 7) + "</c>";
    xml += "</r>";
    const std::string base = TDocxPackage::Pack({{"a.xml", "<a/>"}});
    // Returns 0 if the archive cannot be opened or has no such entry. The source only points into
    // the string passed in, so that string must outlive the archive, which it does within the
    // call.
    auto compressedSize = [](const std::string& zip, const char* name) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* src = zip_source_buffer_create(zip.data(), zip.size(), 0, &error);
        zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &error);
        zip_stat_t st;
        zip_uint64_t size = za && zip_stat(za, name, 0, &st) == 0 ? st.comp_size : 0;
        if (za) zip_discard(za);
        return size;
    };
    TDocxPackage streamed, whole;
    streamed.Load(base);
    whole.Load(base);
    TDocxDeflater deflater;
    // Pieces of 4093 bytes cut tags and two-byte letters at changing places, so the deflater must
    // carry its state from one Append to the next. The minimum keeps the last, shorter piece
    // inside the buffer.
    for (std::size_t at = 0; at < xml.size(); at += 4093)
        deflater.Append(xml.data() + at, std::min<std::size_t>(4093, xml.size() - at));
    // The deflater is moved into the package and must not be used afterwards; the other package
    // gets the same text whole and compresses it by itself.
    streamed.Write("b.xml", std::move(deflater));
    whole.Write("b.xml", xml);
    std::string saved = streamed.Save();
    // The package holds this part only in deflated form, so Read has to inflate it, and Save
    // before it must leave it readable.
    EXPECT_EQ(streamed.Read("b.xml"), xml) << "read from the package that holds it deflated";
    TDocxPackage again;
    again.Load(saved);
    EXPECT_EQ(again.Read("b.xml"), xml);
    EXPECT_EQ(again.Read("a.xml"), "<a/>");
    EXPECT_EQ(compressedSize(saved, "b.xml"), compressedSize(whole.Save(), "b.xml"));
    // Equal sizes would also result if neither package compressed at all; the bound of a quarter
    // rules that out.
    EXPECT_LT(compressedSize(saved, "b.xml"), xml.size() / 4);
}

TEST_F(WordReportTest, DamagedPackagesAndTemplatesGiveTheirMessages) {
    using Parts = std::vector<std::pair<std::string, std::string>>;
    test::TDocxFixture good;
    good.Body = Para("x");
    TDocxPackage pkg;
    pkg.Load(good.Bytes());
    // Builds the good package again without one part or, when a replacement is given, with that
    // text in the part's place. An empty replacement means the part is left out, so this helper
    // cannot make an empty part.
    auto without = [&](const std::string& drop, const std::string& replaceWith = "") {
        Parts parts;
        for (const std::string& n : pkg.Names())
            if (n != drop)
                parts.emplace_back(n, pkg.Read(n));
            else if (!replaceWith.empty())
                parts.emplace_back(n, replaceWith);
        return TDocxPackage::Pack(parts);
    };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not a zip", "PK\x03\x04 this is no archive"},
        {"no main document", without("word/document.xml")},
        {"no content types", without("[Content_Types].xml")},
        {"broken XML", without("word/document.xml", "<w:document><w:body><w:p>")},
        {"other namespace", without("word/document.xml", "<w:document xmlns:w=\"urn:x\"><w:body/></w:document>")},
        {"broken properties", without("docProps/custom.xml", "<x/>")},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        test::WriteFileText(Dir / "bad.docx", bytes);
        // rfind with position 0 tests for a prefix: the start of the message is fixed, while the
        // rest depends on what is wrong.
        EXPECT_EQ(MessageOf([&] { Report.Document().Open(Dir / "bad.docx"); }).rfind("Ошибка открытия документа \"", 0),
                  0u);
        // A failed Open leaves no document behind, which is why this loop goes on to the next case
        // without Close.
        EXPECT_FALSE(Report.Document().IsOpen());
    }
    // A file that is not there has its own message, different from that of a file that cannot be
    // read as a document.
    EXPECT_EQ(MessageOf([&] { Report.Document().Open(Dir / "missing.docx"); }),
              "Файл не найден \"" + (Dir / "missing.docx").string() + "\"");
    EXPECT_EQ(MessageOf([&] { Report.Document().Save(Dir / "x.docx"); }),
              "Ошибка сохранения документа \"Документ не открыт\"");
    // A template without the warning block.
    Open(Para("##CHAPTER_BEGIN##1##") + Para("##CHAPTER_END##1##"));
    EXPECT_EQ(MessageOf([&] { Report.CheckErrorLabel(); }), "Отсутствует метка с сообщением об ошибках");
    EXPECT_TRUE(Report.RangeExist("##CHAPTER_BEGIN##1##", "##CHAPTER_END##1##"));
    EXPECT_FALSE(Report.RangeExist("##CHAPTER_BEGIN##3##", "##CHAPTER_END##3##"));
}

TEST_F(WordReportTest, ClearTablesTakesEachBlockToTheEndMarkerAfterIt) {
    struct Case {
        std::string Name, Body, Paragraphs;
    };
    const std::string tableA = Table({{"a"}});
    // Within one paragraph only the blocks go and the spaces around them stay, hence "a  b  c". Of
    // two empty paragraphs after a block one goes with it and one stays. A block runs from its
    // begin marker to the next end marker of the same name, so E takes the start of F along, and
    // the end marker of F stays as plain text.
    const std::vector<Case> cases = {
        {"blocks inside one paragraph",
         Para("a ##TABLE_BEGIN##A## x ##TABLE_END##A## b ##TABLE_BEGIN##B##y##TABLE_END##B## c") + Para("end"),
         "a  b  c|end"},
        {"an end marker before the block stays",
         Para("##TABLE_END##C##") + Para("##TABLE_BEGIN##C##") + tableA + Para("##TABLE_END##C##") + Para("end"),
         "##TABLE_END##C##|end"},
        {"a block and the empty paragraph after it",
         Para("s") + Para("##TABLE_BEGIN##D##") + tableA + Para("##TABLE_END##D##") + "<w:p/><w:p/>" + Para("t"),
         "s||t"},
        {"nested blocks go with the outer one",
         Para("##TABLE_BEGIN##E##") + Para("##TABLE_BEGIN##F##") + tableA + Para("##TABLE_END##E##") + Para("u") +
             Para("##TABLE_END##F##") + Para("end"),
         "u|##TABLE_END##F##|end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Open(c.Body);
        Report.ClearTables();
        // Checked both before and after saving: the text kept in memory during the deletions must
        // agree with what a fresh load reads.
        EXPECT_EQ(Paragraphs(), c.Paragraphs);
        Reopen();
        EXPECT_EQ(Paragraphs(), c.Paragraphs);
        Report.Document().Close();
    }
    // Twenty thousand blocks with text between them: every block goes and every text stays.
    std::string body = Para("start");
    std::string kept = "start";
    // Every block has its own name, and the text after it carries the same number, so a block that
    // took too much or too little shows up in the comparison. At this size, work repeated over the
    // whole document for each block would be felt.
    for (int i = 0; i < 20000; ++i) {
        const std::string n = std::to_string(i);
        body += Para("##TABLE_BEGIN##" + n + "##") + Table({{n}}) + Para("##TABLE_END##" + n + "##") + Para("t" + n);
        kept += "|t" + n;
    }
    Open(body + Para("end"));
    Report.ClearTables();
    EXPECT_EQ(Paragraphs(), kept + "|end");
    EXPECT_FALSE(Doc().Xml().select_node("//w:tbl"));
}

// Text the report puts in is data: labels in it are neither found nor deleted, only the
// template's own ones.
TEST_F(WordReportTest, InsertedTextIsNeverTakenForALabel) {
    test::TDocxFixture f;
    f.Body = Para("##ERROR_TEXT##") + Para(std::vector<std::string>{"before ", "##L## after"}) +
             Para(std::vector<std::string>{
                 "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>",
                 "<w:r><w:instrText xml:space=\"preserve\"> DOCPROPERTY \"#Номер_Помещения\" </w:instrText></w:r>",
                 "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>", "-",
                 "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"}) +
             Para("##TABLE_BEGIN##T##") + Table({{"Наименование"}}) + Para("##TABLE_END##T##") + Para("end");
    Open(f);
    // The inserted text holds the name of a label the template has further down, its own label and
    // the start of a block, each of which a later search could fall for.
    Report.FillLabel("##ERROR_TEXT##", "see ##L## and ##ERROR_TEXT##\r\n##TABLE_BEGIN##X##");
    // The field stands before the table block, so this end marker enters the text ahead of the
    // block's begin marker.
    Report.Document().CustomProperties().SetNamedValue("#Номер_Помещения", "##TABLE_END##T##");
    Report.UpdateFields();
    TFakeTable data;
    data.Name = "T";
    data.Columns = {"Наименование"};
    // The first cell repeats the block's end marker inside the block itself: taken for a real one,
    // it would close the block too early.
    data.Rows = {{"##TABLE_END##T##"}, {"##L##"}};
    TDocxTable table = Doc().Tables({0, Doc().Length()}).at(0);
    // The table is passed directly, so the markers around it are left in place for ClearTables to
    // work on later.
    Report.FillTableData(table, data);
    // The template's label is found after the inserted one and deleted; none is left to find.
    Report.DeleteLabel("##L##", false);
    EXPECT_FALSE(Report.LabelExist("##L##", false));
    EXPECT_FALSE(Report.LabelExist("##ERROR_TEXT##", false));
    EXPECT_FALSE(Report.LabelExist("##TABLE_BEGIN##X##", false));
    EXPECT_TRUE(Report.LabelExist("##TABLE_BEGIN##T##", false));
    EXPECT_TRUE(Report.LabelExist("after", false));  // the template's text split by the deletion
    // ClearTables takes the template's block, not the end marker the data and the field hold.
    Report.ClearTables();
    // Inserted labels stay as text: two paragraphs from the filled label and the end marker from
    // the field. "before " and " after" keep both their spaces where the template's ##L## stood,
    // and the block is gone with the data in it.
    EXPECT_EQ(Paragraphs(), "see ##L## and ##ERROR_TEXT##|##TABLE_BEGIN##X##|before  after|##TABLE_END##T##|end");
    // The text is still full of "##", but with the template's own labels used up even a wildcard
    // finds nothing.
    EXPECT_FALSE(Report.LabelExist("##*##", true));
}

// Names of the model may hold any character: what is written is XML 1.0 (a control character
// goes, U+000B is the text model's line break, a byte that is no UTF-8 becomes U+FFFD), even
// where the template itself had such characters.
TEST_F(WordReportTest, WrittenPartsHoldOnlyXml10Characters) {
    test::TDocxFixture f;
    f.Body = Para(std::vector<std::string>{"<w:r><w:t>a&#7;b</w:t></w:r>"}) + Para("##L##") +
             Table({{"h"}, {"Наименование"}}) + Para("end");
    Open(f);
    Report.FillLabel("##L##", "x\x01y\vz\xff\x1b!\tq");
    // The literal is split because a hex escape takes every hex digit after it: "\x0c2" would be
    // one character. The lone \xd0 at the end starts a two-byte letter that never comes, so it
    // becomes U+FFFD.
    Report.Document().CustomProperties().SetNamedValue("#Номер_Помещения",
                                                       "1\x07-\x0c"
                                                       "2\xd0");
    // The first three bytes are well-formed UTF-8 for U+FFFF, which XML 1.0 does not allow, so it
    // is replaced as well. In a property \x0b is dropped, though in the body it is a line break,
    // and the control character in the name goes too.
    Report.Document().CustomProperties().Add("#Имя\x1f", "\xef\xbf\xbfv\x0b");
    TFakeTable data;
    data.Columns = {"Наименование"};
    data.Rows = {
        {"Труба\x07\x0bДу\x1f"
         "100"}};
    TDocxTable table = Doc().Tables({0, Doc().Length()}).at(0);
    Report.FillTableData(table, data);
    Report.Document().Save(Dir / "out.docx");
    const std::vector<std::string> parts = test::CheckXmlParts(Dir / "out.docx", Dir / "parts");
    // Makes sure that the parts written here were really among those checked.
    for (const char* part : {"word/document.xml", "docProps/custom.xml", "word/settings.xml"})
        EXPECT_NE(std::find(parts.begin(), parts.end(), part), parts.end()) << part;
    // A second reader besides xmllint: LibreOffice must be able to convert the document.
    test::ConvertToPdf(Dir / "out.docx", Dir / "pdf");
    Report.Document().Close();
    Report.Document().Open(Dir / "out.docx");
    EXPECT_EQ(Paragraphs(), "ab|xy\vz\uFFFD!\tq|h|Труба\vДу100|end");
    auto& props = Report.Document().CustomProperties();
    EXPECT_EQ(props.GetNamedValue("#Номер_Помещения"), "1-2\uFFFD");
    EXPECT_EQ(props.GetNamedValue("#Имя"), "\uFFFDv");
}

// The writer passes runs of plain ASCII eight bytes at a time: a character it must drop or
// replace, and an ampersand, are found at every place in and after such a run.
TEST_F(WordReportTest, CharactersOutsideXml10AreFoundAtEveryPlaceOfAPlainRun) {
    std::string body, expected;
    // Lengths from 0 to 17 cover two full groups of eight and one byte more, so the special
    // characters fall on every offset within a group.
    for (int k = 0; k <= 17; ++k) body += Para("##L" + std::to_string(k) + "##");
    Open(body + Para("end"));
    for (int k = 0; k <= 17; ++k) {
        const std::string lead(static_cast<std::size_t>(k), 'a');
        // "&amp;" is meant as five characters of text, so its ampersand must be escaped on writing
        // to come back unchanged. For k = 2 the text read back is "aa&amp;", U+FFFD,
        // "aacccccccc;": both control characters are gone and the run after the last one is whole.
        Report.FillLabel("##L" + std::to_string(k) + "##", lead + "\x01&amp;\xff" + lead + "\x1f" + "cccccccc;");
        expected += lead + "&amp;\uFFFD" + lead + "cccccccc;|";
    }
    Report.Document().Save(Dir / "out.docx");
    test::CheckXmlParts(Dir / "out.docx", Dir / "parts");
    Report.Document().Close();
    Report.Document().Open(Dir / "out.docx");
    EXPECT_EQ(Paragraphs(), expected + "end");
}

TEST_F(WordReportTest, AnEndMarkerBeforeItsBeginDoesNotCloseABlock) {
    Open(Para("##TABLE_END##A##") + Para("##TABLE_BEGIN##A##") + Table({{"x"}}) + Para("end"));
    // The search for the end marker starts at the begin marker and does not go back, so the
    // earlier one is no match, and the call reports the end marker as missing.
    EXPECT_EQ(MessageOf([&] { Report.ClearTables(); }), "Метка не найдена \"##TABLE_END##A##\"");
}

}  // namespace
}  // namespace cvp
