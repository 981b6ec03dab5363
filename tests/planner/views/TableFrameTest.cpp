// The common table frame: its grid as a report table, the column fit, the look of group rows and
// the export of every row to an .xlsx workbook, read back from the package.
#include "planner/kit/Helper.cxTreeList.h"
#include "planner/views/CvP.Common.TableFrame.h"
#include "support/Artefacts.h"
#include "support/OutsidePrograms.h"
#include "support/TempDir.h"
#include "support/SaveDialogs.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <pugixml.hpp>
#include <zip.h>

#include <sys/stat.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QHeaderView>
#include <QTreeWidget>

namespace cvp {
namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "test_planner_views_tables";
    static char* argv[] = {name, nullptr};
    static QApplication* const app =
        qobject_cast<QApplication*>(QCoreApplication::instance()) ? qApp : new QApplication(argc, argv);
    return *app;
}

class TTestTable : public TCommonTableFrame {
public:
    std::string GetTableName() override { return "Трубопроводы"; }
    void Save() override {}
    void Load() override {}
};

// One entry of a zip file ("" when absent).
std::string ZipEntry(const std::filesystem::path& file, const char* name) {
    int err = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_RDONLY, &err);
    if (za == nullptr) return {};
    std::string out;
    if (zip_file_t* f = zip_fopen(za, name, 0)) {
        char buf[4096];
        for (zip_int64_t n; (n = zip_fread(f, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
        zip_fclose(f);
    }
    zip_discard(za);
    return out;
}

std::string Text(const TQsVariant& v) { return QsIsNull(v) ? "<null>" : std::get<std::string>(v); }

struct TAppFirst {
    TAppFirst() { App(); }
};

class TableFrameTest : public ::testing::Test, TAppFirst {
protected:
    TTestTable Frame;

    // Columns "№\r\nп/п", "Наименование", "Масса", "Масса" (a second column of one caption);
    // two groups of element rows.
    void Fill() {
        QTreeWidget* g = Frame.Grid();
        g->setColumnCount(4);
        g->setHeaderLabels({QString::fromUtf8("№\r\nп/п"), QString::fromUtf8("Наименование"),
                            QString::fromUtf8("Масса"), QString::fromUtf8("Масса")});
        const char* groups[][4] = {{"1", "Труба Ду100", "12,5", "x"}, {"2", "Задвижка", "3", "y"}};
        for (auto& gr : groups) {
            auto* top = new TNaturalTreeItem(g);
            for (int c = 0; c < 4; ++c) top->setText(c, QString::fromUtf8(gr[c]));
            for (int k = 1; k <= 2; ++k) {
                auto* child = new TNaturalTreeItem(top);
                child->setText(1, QString::fromUtf8("элемент %1").arg(k));
                child->setText(2, "1");
            }
        }
        g->sortByColumn(0, Qt::AscendingOrder);
    }
};

// The rows of a header section's picture that hold its caption's ink (first, last; -1 when none)
// and the picture's height, in device pixels; the picture is kept as an artefact.
struct TInk {
    int First = -1, Last = -1, Bottom = 0;
};
TInk CaptionInk(QHeaderView& h, int section, const char* artefact) {
    const QImage shot = h.grab().toImage();
    shot.save(QString::fromStdString(test::ArtefactPath(artefact).string()));
    const qreal ratio = shot.devicePixelRatio();
    const int left = static_cast<int>((h.sectionViewportPosition(section) + 2) * ratio);
    const int right = static_cast<int>((h.sectionViewportPosition(section) + h.sectionSize(section) - 2) * ratio);
    TInk ink;
    ink.Bottom = static_cast<int>(h.height() * ratio);
    // The section's background is its most frequent colour; ink is what stands out from it.
    std::map<QRgb, int> counts;
    for (int y = 1; y < ink.Bottom - 1; ++y)
        for (int x = left; x < right; ++x) ++counts[shot.pixel(x, y)];
    if (counts.empty()) return ink;
    const QColor back(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                          return a.second < b.second;
                      })->first);
    for (int y = 1; y < ink.Bottom - 1; ++y)
        for (int x = left; x < right; ++x) {
            const QColor p(shot.pixel(x, y));
            if (std::abs(p.red() - back.red()) + std::abs(p.green() - back.green()) + std::abs(p.blue() - back.blue()) >
                150) {
                if (ink.First < 0) ink.First = y;
                ink.Last = y;
            }
        }
    return ink;
}

TEST_F(TableFrameTest, ReportTableReadsTopLevelRowsByCaption) {
    std::shared_ptr<IReportTable> empty = Frame.GetReportTable();
    EXPECT_EQ(empty->RowCount(), 0);
    EXPECT_TRUE(QsIsNull(empty->Col("Наименование", 0)));

    Fill();
    std::shared_ptr<IReportTable> t = Frame.GetReportTable();
    EXPECT_EQ(t->TableName(), "Трубопроводы");
    EXPECT_EQ(t->GetType(), rttMandatory);
    ASSERT_EQ(t->RowCount(), 2);  // the element rows under the groups are no rows of the report
    struct Case {
        std::string Caption;
        int Row;
        std::string Value;
    };
    const std::vector<Case> cases = {
        {"№ п/п", 0, "1"},           {"Наименование", 1, "Задвижка"}, {"Масса", 0, "12,5"},  // first of two
        {"№\r\nп/п", 0, "<null>"},   {"Наименование", 2, "<null>"},   {"Наименование", -1, "<null>"},
        {"Кол-во, шт", 0, "<null>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(t->Col(c.Caption, c.Row)), c.Value) << c.Caption << " " << c.Row;
}

TEST_F(TableFrameTest, ACaptionWiderThanItsColumnWrapsAndIsShownWhole) {
    // The element tables' columns start 100 pixels wide; their captions are often wider.
    QTreeWidget* g = Frame.Grid();
    const QString caption = QString::fromUtf8("Длина суммарная, м");
    g->setColumnCount(3);
    g->setHeaderLabels({QString::fromUtf8("№\nп/п"), caption, QString::fromUtf8("Масса суммарная, кг")});
    QHeaderView* h = g->header();
    for (int c = 0; c < 3; ++c) h->resizeSection(c, 100);
    Frame.resize(250, 200);  // narrower than the columns: no fit widens them
    Frame.show();
    QApplication::processEvents();
    ASSERT_EQ(h->sectionSize(1), 100);
    ASSERT_GT(h->fontMetrics().horizontalAdvance(caption), 100) << "the caption does not fit on one line";

    const auto [first, last, bottom] = CaptionInk(*h, 1, "views/table-frame-header.png");
    const qreal ratio = h->grab().toImage().devicePixelRatio();
    ASSERT_GE(first, 0) << "no caption drawn";
    // Two lines of text, the second one above the header's bottom edge.
    EXPECT_GT(last - first + 1, static_cast<int>(1.3 * h->fontMetrics().height() * ratio)) << "one line only";
    EXPECT_LT(last, bottom - 2) << "the second line is cut";
}

// Captions the grid wraps over three lines, none with a line break of its own: the header grows
// to show them whole, in the grid and in the exported workbook (wrapped, the row as high).
TEST_F(TableFrameTest, ACaptionWrappedOverThreeLinesIsShownWholeInTheGridAndTheWorkbook) {
    QTreeWidget* g = Frame.Grid();
    const QStringList captions = {QString::fromUtf8("Количество кабелей в пучке, шт"),
                                  QString::fromUtf8("Объём до фрагментации, м³"),
                                  QString::fromUtf8("Масса суммарная, кг")};
    g->setColumnCount(3);
    g->setHeaderLabels(captions);
    QHeaderView* h = g->header();
    // Each column a little wider than the caption's longest word: no word is cut.
    const QFontMetrics metrics = h->fontMetrics();
    std::vector<int> widths;
    for (const QString& caption : captions) {
        int widest = 0;
        for (const QString& word : caption.split(' ')) widest = std::max(widest, metrics.horizontalAdvance(word));
        widths.push_back(widest + 16);
        h->resizeSection(static_cast<int>(widths.size()) - 1, widths.back());
    }
    Frame.resize(200, 200);
    Frame.show();
    QApplication::processEvents();
    ASSERT_GT(metrics.horizontalAdvance(captions[0]), 2 * widths[0]) << "the caption fits on two lines";
    const int line = metrics.height();
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(captions[c].toStdString());
        ASSERT_LE(h->sectionViewportPosition(c) + h->sectionSize(c), h->width()) << "the section is out of sight";
        const auto [first, last, bottom] = CaptionInk(*h, c, "views/table-frame-header-3.png");
        const qreal ratio = h->grab().toImage().devicePixelRatio();
        ASSERT_GE(first, 0) << "no caption drawn";
        if (c == 0) {
            EXPECT_GT(last - first + 1, static_cast<int>(2.3 * line * ratio)) << "fewer than three lines";
        }
        EXPECT_LT(last, bottom - 2) << "the last line is cut";
    }
    // Narrowed, a caption takes more lines and the header grows with it.
    const int high = h->height();
    h->resizeSection(0, widths[0] / 2 + 8);
    QApplication::processEvents();
    EXPECT_GT(h->height(), high);

    test::TempDir dir;
    Frame.ExportToExcel(dir / "captions.xlsx");
    static const char* const kScript = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(ws.title)
print(ws.row_dimensions[1].height or 0)
for c in ws[1]:
    print('%s|%s' % (c.alignment.wrap_text, c.value))
for row in ws.iter_rows(min_row=2):
    print('data|' + '|'.join(str(c.style_id) for c in row))
)";
    std::string output;
    ASSERT_EQ(test::RunProgram({test::SystemPython(), "-c", kScript, (dir / "captions.xlsx").string()}, output), 0)
        << output;
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; at < output.size(); at = end + 1) {
        end = output.find('\n', at);
        if (end == std::string::npos) end = output.size();
        lines.push_back(output.substr(at, end - at));
    }
    ASSERT_GE(lines.size(), 5u) << output;
    EXPECT_EQ(lines[0], "Трубопроводы") << "the sheet is named after the table";
    EXPECT_GE(std::stod(lines[1]), 3 * 15.0) << "the caption row shows three lines";
    EXPECT_EQ(lines[2], "True|Количество кабелей в пучке, шт");
    EXPECT_EQ(lines[3], "True|Объём до фрагментации, м³");
    EXPECT_EQ(lines[4], "True|Масса суммарная, кг");
}

TEST(TableFrameExport, ASheetIsNamedAfterItsTableAsExcelAllowsIt) {
    const std::pair<std::string, std::string> cases[] = {
        {"Трубопроводы", "Трубопроводы"},
        {"Кабели [м/шт]: *итог?*", "Кабели  м шт    итог"},
        {"'Недемонтируемые элементы'", "Недемонтируемые элементы"},
        {"Очень длинное название таблицы элементов ОИАЭ", "Очень длинное название таблицы"},
        {"", ""},
    };
    for (const auto& [caption, name] : cases) EXPECT_EQ(ExcelSheetName(caption), name) << caption;
}

TEST_F(TableFrameTest, ColumnFitSharesTheRestAmongTheThirdAndLaterColumns) {
    struct Case {
        std::string Name;
        std::vector<int> Widths;
        std::vector<int> Hidden;
        bool Changes;
    };
    const std::vector<Case> cases = {
        {"five columns short of the width", {60, 80, 50, 50, 50}, {}, true},
        {"a hidden first column still counts", {60, 80, 50, 50, 50}, {0}, true},
        {"two visible columns", {60, 80, 50}, {2}, false},
        {"wider than the grid", {400, 400, 400, 400}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestTable frame;
        QTreeWidget* g = frame.Grid();
        g->setColumnCount(static_cast<int>(c.Widths.size()));
        frame.resize(800, 300);
        frame.show();
        QApplication::processEvents();
        for (std::size_t i = 0; i < c.Widths.size(); ++i) g->header()->resizeSection(static_cast<int>(i), c.Widths[i]);
        for (int h : c.Hidden) g->header()->setSectionHidden(h, true);
        frame.FitColumns();
        int client = g->viewport()->width();
        int visible = static_cast<int>(c.Widths.size() - c.Hidden.size());
        int expected = visible > 2 ? (client - c.Widths[0] - c.Widths[1]) / (visible - 2) : 0;
        for (std::size_t i = 0; i < c.Widths.size(); ++i) {
            if (std::find(c.Hidden.begin(), c.Hidden.end(), static_cast<int>(i)) != c.Hidden.end()) continue;
            EXPECT_EQ(g->header()->sectionSize(static_cast<int>(i)), c.Changes && i >= 2 ? expected : c.Widths[i]) << i;
        }
    }
}

TEST_F(TableFrameTest, ExpandedGroupRowsAreDrawnOnTheTableColour) {
    Fill();
    QTreeWidget* g = Frame.Grid();
    g->topLevelItem(0)->setExpanded(true);
    g->setCurrentItem(nullptr);
    g->clearSelection();
    Frame.resize(600, 260);
    Frame.show();
    QApplication::processEvents();
    EXPECT_TRUE(TCommonTableFrame::IsExpandedGroup(*g->topLevelItem(0)));
    EXPECT_FALSE(TCommonTableFrame::IsExpandedGroup(*g->topLevelItem(1)));
    QImage shot = Frame.grab().toImage();
    shot.save(QString::fromStdString(test::ArtefactPath("views/table-frame.png").string()));
    auto colourAt = [&](QTreeWidgetItem* item) {
        QRect r = g->visualItemRect(item);
        QPoint p = g->viewport()->mapTo(&Frame, QPoint(r.left() + 4, r.center().y()));
        return QColor(shot.pixel(p * shot.devicePixelRatio()));
    };
    EXPECT_EQ(colourAt(g->topLevelItem(0)), GroupRowColor);
    EXPECT_NE(colourAt(g->topLevelItem(1)), GroupRowColor);
    EXPECT_NE(colourAt(g->topLevelItem(0)->child(0)), GroupRowColor);
}

TEST_F(TableFrameTest, ExportWritesEveryRowAsValuesAndReadsBack) {
    Fill();
    Frame.Grid()->header()->setSectionHidden(3, true);
    test::TempDir dir;
    test::WriteFileText(dir / "t.xlsx", "old");
    Frame.ExportToExcel(dir / "t.xlsx");

    // No value cell carries a style: values only (the captions are wrapped, nothing else).
    pugi::xml_document sheet;
    ASSERT_TRUE(sheet.load_string(ZipEntry(dir / "t.xlsx", "xl/worksheets/sheet1.xml").c_str()));
    for (pugi::xpath_node c : sheet.select_nodes("//sheetData/row[@r!='1']/c"))
        EXPECT_EQ(c.node().attribute("s").as_int(0), 0) << "cell " << c.node().attribute("r").as_string();
    pugi::xml_document styles;
    ASSERT_TRUE(styles.load_string(ZipEntry(dir / "t.xlsx", "xl/styles.xml").c_str()));
    for (pugi::xpath_node x : styles.select_nodes("//cellXfs/xf")) {
        EXPECT_EQ(x.node().attribute("fillId").as_int(0), 0);
        EXPECT_EQ(x.node().attribute("borderId").as_int(0), 0);
        EXPECT_EQ(x.node().attribute("fontId").as_int(0), 0);
    }
    // As a spreadsheet reader sees it: outline level, then the cells. "12,5" is no number of the
    // grid (its "," groups thousands), so it stays text.
    const std::vector<std::string> expected = {"0|s:№\\nп/п|s:Наименование|s:Масса",
                                               "0|n:1|s:Труба Ду100|s:12,5",
                                               "1|-|s:элемент 1|n:1",
                                               "1|-|s:элемент 2|n:1",
                                               "0|n:2|s:Задвижка|n:3",
                                               "1|-|s:элемент 1|n:1",
                                               "1|-|s:элемент 2|n:1"};
    EXPECT_EQ(test::ReadWorkbookRows(dir / "t.xlsx"), expected);
}

// A grid whose first column is a check column (its header a picture, its caption a placeholder)
// and whose second one holds running numbers; one row per case of the third column.
class TTextColumnTable : public TTestTable {
public:
    bool IsTextColumn(int column) const override { return column == 1; }
};

TEST(TableFrameExport, NumbersAreReadInTheGridsFormatAndCodesStayText) {
    App();
    TTextColumnTable frame;
    QTreeWidget* g = frame.Grid();
    g->setColumnCount(3);
    g->setHeaderLabels({QString::fromUtf8("\u0A8B"), QString::fromUtf8("№\nп/п"), QString::fromUtf8("Значение")});
    g->headerItem()->setData(0, Qt::ForegroundRole, QColor(Qt::transparent));
    struct Case {
        const char* Cell;
        const char* Read;  // as the reader gives it
    };
    const Case cases[] = {
        {"12 400", "n:12400"},  {"1 000", "n:1000"},        {"1 350.0", "n:1350"}, {"1 234 567.25", "n:1.23457e+06"},
        {"-12.5", "n:-12.5"},   {"0.25", "n:0.25"},         {"0", "n:0"},          {"1e-05", "n:1e-05"},
        {"001", "s:001"},       {"007.5", "s:007.5"},       {"3 5", "s:3 5"},      {"12 40", "s:12 40"},
        {"1 0000", "s:1 0000"}, {"1234 567", "s:1234 567"}, {"0 500", "s:0 500"},  {" 5", "s: 5"},
        {"5.", "s:5."},         {"1,000", "s:1,000"},       {"-", "s:-"},          {"1e400", "s:1e400"},
        {"ТК-01", "s:ТК-01"},   {"1.10", "n:1.1"},          {"3,5", "s:3,5"},
    };
    int k = 0;
    for (const Case& c : cases) {
        auto* item = new QTreeWidgetItem(g);
        item->setText(1, QString::fromUtf8("1.%1").arg(++k));
        item->setText(2, QString::fromUtf8(c.Cell));
    }
    test::TempDir dir;
    frame.ExportToExcel(dir / "numbers.xlsx");
    const std::vector<std::string> rows = test::ReadWorkbookRows(dir / "numbers.xlsx");
    ASSERT_EQ(rows.size(), std::size(cases) + 1);
    // The tick column (a picture for its caption, no text in its cells) is left out.
    EXPECT_EQ(rows[0], "0|s:№\\nп/п|s:Значение");
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(rows[i + 1], "0|s:1." + std::to_string(i + 1) + "|" + cases[i].Read) << cases[i].Cell;
}

TEST(TableFrameExport, TheWorkbookIsMadeAsTheUsersFilesAre) {
    App();
    TTestTable frame;
    frame.Grid()->setColumnCount(1);
    frame.Grid()->setHeaderLabels({"A"});
    test::TempDir dir;
    auto mode = [](const std::filesystem::path& file) {
        return static_cast<int>(std::filesystem::status(file).permissions() & std::filesystem::perms::all);
    };
    struct Case {
        mode_t Umask;
        int Mode;
    };
    for (const Case& c : {Case{022, 0644}, Case{027, 0640}, Case{002, 0664}}) {
        const mode_t old = ::umask(c.Umask);
        const std::filesystem::path file = dir / ("new-" + std::to_string(c.Mode) + ".xlsx");
        frame.ExportToExcel(file);
        ::umask(old);
        EXPECT_EQ(mode(file), c.Mode) << std::oct << c.Umask;
    }
    // A file that is replaced keeps its permissions.
    const std::filesystem::path shared = dir / "shared.xlsx";
    test::WriteFileText(shared, "old");
    std::filesystem::permissions(shared, std::filesystem::perms(0660));
    frame.ExportToExcel(shared);
    EXPECT_EQ(mode(shared), 0660);
    EXPECT_EQ(test::ReadWorkbookRows(shared), std::vector<std::string>{"0|s:A"});
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().extension(), ".xlsx") << "no temporary is left: " << entry.path();
}

}  // namespace
}  // namespace cvp

namespace cvp {
namespace {

// A workbook that cannot be written says so in Russian, with the file and the system's reason.
TEST(TableFrameExport, AWorkbookThatCannotBeWrittenIsNamedWithTheReason) {
    App();
    TTestTable frame;
    frame.Grid()->setColumnCount(1);
    frame.Grid()->setHeaderLabels({"A"});
    test::TempDir dir;
    const std::filesystem::path file = dir / "нет папки" / "t.xlsx";
    try {
        frame.ExportToExcel(file);
        ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Не удалось записать файл \"" + file.string() +
                                   "\": файл или папка не найдены (No such file or directory)");
    }
}

// "MS Excel" asks about the workbook it will write: the name typed takes the extension "xlsx" in
// place of none or another before the dialog asks, so a workbook of the user's is never replaced
// unasked; a refused replacement leaves it as it was.
TEST_F(TableFrameTest, TheExcelDialogAsksAboutTheWorkbookItWillWrite) {
    Fill();
    test::TempDir dir;
    for (const char* name : {"mine.xlsx", "mine3.xlsx"}) test::WriteFileText(dir / name, "the user's workbook");
    struct TCase {
        const char* typed;
        const char* asked;  // none: no question, the workbook written
        const char* written;
    };
    const TCase cases[] = {
        {"mine", "mine.xlsx", nullptr},
        {"mine3.xls", "mine3.xlsx", nullptr},
        {"mine.xlsx", "mine.xlsx", nullptr},
        {"fresh.xls", nullptr, "fresh.xlsx"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::shared_ptr<test::TSaveDialogRun> run = test::AnswerNextSaveDialog((dir / c.typed).string(), false);
        Frame.SaveToExcel();
        if (c.asked) {
            EXPECT_TRUE(test::AskedOnceAbout(*run, c.asked));
            EXPECT_TRUE(run->StayedOpen);
        } else {
            EXPECT_TRUE(run->Questions.empty());
            EXPECT_FALSE(ZipEntry(dir / c.written, "xl/workbook.xml").empty());
            EXPECT_FALSE(std::filesystem::exists(dir / c.typed));
        }
    }
    for (const char* name : {"mine.xlsx", "mine3.xlsx"})
        EXPECT_EQ(test::ReadFileText(dir / name), "the user's workbook");
}

// An export that cannot write its workbook tells the user which file and why.
TEST_F(TableFrameTest, AnExportThatFailsIsTold) {
    Fill();
    std::string told;
    const std::shared_ptr<test::TSaveDialogRun> run = test::AnswerNextSaveDialog("/proc/cvp-table", false);
    test::WhenModal<QDialog>([&](QDialog& d) {
        if (qobject_cast<QFileDialog*>(&d)) return false;
        for (const QLabel* label : d.findChildren<QLabel*>()) told += label->text().toStdString() + "\n";
        d.close();
        return true;
    });
    Frame.SaveToExcel();
    EXPECT_NE(told.find("Не удалось записать файл \"/proc/cvp-table.xlsx\": "), std::string::npos) << told;
}

}  // namespace
}  // namespace cvp
