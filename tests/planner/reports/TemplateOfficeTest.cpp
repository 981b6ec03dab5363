// The shipped template, filled through the report document the way a report fills it, then
// read back twice: by its XML and by LibreOffice (text of the PDF, pictures, rendered pages).
#include "OfficeCheck.h"
#include "planner/model/CvP.Util.ReportInterface.h"
#include "planner/reports/CvP.Util.WordReport.h"
#include "planner/reports/docx/DocxPackage.h"
#include "planner/reports/docx/JpegImage.h"
#include "support/Artefacts.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace cvp {
namespace {

class TRowsTable : public IReportTable {
public:
    TRowsTable(std::string name, int rows) : FName(std::move(name)), FRows(rows) {}
    std::string TableName() override { return FName; }
    int32_t RowCount() override { return FRows; }
    TQsVariant Col(const std::string& col, int32_t row) override {
        if (row < 0 || row >= FRows) return {};
        if (col == "№ п/п") return std::to_string(row + 1);
        if (col == "Наименование") return "Трубопровод " + std::to_string(row + 1);
        if (col == "Масса суммарная, кг") return int64_t{10 * (row + 1)};
        return {};
    }
    TReportTableType GetType() override { return rttMandatory; }

private:
    std::string FName;
    int FRows;
};

// A picture of stripes, so that it shows on a rendered page.
TRgbImage Stripes(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    TRgbImage img{w, h, std::vector<uint8_t>(static_cast<std::size_t>(w) * h * 3, 255)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x / 40 + y / 40) % 2 == 0) {
                uint8_t* p = &img.Pixels[(static_cast<std::size_t>(y) * w + x) * 3];
                p[0] = r, p[1] = g, p[2] = b;
            }
    return img;
}

const std::string c1b = "##CHAPTER_BEGIN##ROOM##", c1e = "##CHAPTER_END##ROOM##";
const std::string c3b = "##CHAPTER_BEGIN##ELEMENTS##", c3e = "##CHAPTER_END##ELEMENTS##";

// The shipped template copied to `dir`/report.docx and filled as a report fills it.
void FillTemplate(const std::filesystem::path& dir, int rows) {
    const std::filesystem::path templ = std::filesystem::path(CVP_BIN_DIR) / "Templates" / "Template1.docx";
    ASSERT_TRUE(std::filesystem::exists(templ));
    std::filesystem::copy_file(templ, dir / "report.docx", std::filesystem::copy_options::overwrite_existing);
    WriteJpeg(dir / "plan.jpg", Stripes(982, 347, 255, 105, 127), 90);
    WriteJpeg(dir / "room.jpg", Stripes(982, 519, 60, 90, 200), 90);
    TWordReport report;
    report.Document().Open(dir / "report.docx");
    report.Document().SetShowGrammaticalErrors(false);
    report.CheckErrorLabel();
    ASSERT_TRUE(report.RangeExist(c1b, c1e));
    report.InsertImageInRange(dir / "plan.jpg", c1b, c1e, "##IMAGE_1.1##", false);
    report.InsertImageInRange(dir / "room.jpg", c1b, c1e, "##IMAGE_1.2##", false);
    report.DeleteLabel(c1b, false);
    report.DeleteLabel(c1e, false);
    TRowsTable pipes("Трубопроводы", rows);
    ASSERT_TRUE(report.TableExist(c3b, c3e, "Трубопроводы"));
    report.FillTable(c3b, c3e, pipes);
    report.DeleteLabel(c3b, false);
    report.DeleteLabel(c3e, false);
    TWordReportCustomProperties& props = report.Document().CustomProperties();
    props.SetNamedValue("#Номер_Помещения", "А-101");
    props.SetNamedValue("#Наименование_Помещения", "Насосная");
    props.SetNamedValue("#Отметка_Помещения", "+6.000");
    props.SetNamedValue("#Площадь_Помещения", "12,5");
    props.SetNamedValue("#Объем_Помещения", "40,1");
    report.UpdateFields();
    report.ClearTables();
    report.FillLabel("##ERROR_TEXT##", "Не утверждены разделы:\r\n\tРаздел 3");
    report.Document().SetShowGrammaticalErrors(true);
    report.Document().SetShowSpellingErrors(true);
    report.Document().Save(dir / "report.docx");
}

// Every XML part of a package, each after a line with its name, in name order.
std::string XmlParts(const std::filesystem::path& file) {
    TDocxPackage pkg;
    pkg.LoadFile(file);
    std::vector<std::string> names = pkg.Names();
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& name : names) {
        bool xml = name.size() > 4 && (name.ends_with(".xml") || name.ends_with(".rels"));
        out += "== " + name +
               (xml ? "\n" + pkg.Read(name) + "\n" : " (" + std::to_string(pkg.Read(name).size()) + " bytes)\n");
    }
    return out;
}

TEST(TemplateOfficeTest, AFilledTemplateOpensInLibreOfficeWithItsTablesPicturesAndProperties) {
    test::TempDir dir;
    FillTemplate(dir.Path(), 25);
    if (HasFatalFailure()) return;

    // The XML: no marker left, one table of 1 + 25 rows, two embedded pictures.
    TDocxDocument doc;
    doc.LoadFile(dir / "report.docx");
    std::string all = doc.Text(TDocxRange{0, doc.Length()});
    EXPECT_EQ(all.find("##"), std::string::npos) << all;
    pugi::xpath_node_set tables = doc.Xml().select_nodes("//w:tbl");
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].node().select_nodes("w:tr").size(), 26u);
    EXPECT_EQ(doc.Xml().select_nodes("//w:drawing//a:blip").size(), 2u);

    // LibreOffice: the converted text holds the properties, the rows and the warning block.
    std::filesystem::path out = test::ArtefactPath("reports/template-filled/report.docx").parent_path();
    std::filesystem::copy_file(dir / "report.docx", out / "report.docx",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::path pdf = test::ConvertToPdf(out / "report.docx", out);
    std::string text = test::PdfText(pdf);
    for (const char* expected : {"Номер помещения: А-101", "Наименование помещения: Насосная", "Отметка: +6.000",
                                 "Площадь, м²: 12,5", "Объём, м³: 40,1", "Трубопровод 1", "Трубопровод 25", "250",
                                 "Не утверждены разделы:", "Раздел 3", "Рисунок 1.1", "Рисунок 1.2"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    for (const char* gone : {"Воздуховоды", "Кабели", "Недемонтируемые элементы", "##"})
        EXPECT_EQ(text.find(gone), std::string::npos) << gone;
    std::vector<std::filesystem::path> pages = test::RenderPages(pdf, out / "page", 1, 2);
    EXPECT_EQ(pages.size(), 2u);
}

// The package a report writes stays as it was written before: every XML part byte for byte (a
// change of the document layer's speed must not change what it writes).
TEST(TemplateOfficeTest, AFilledTemplateIsWrittenAsBefore) {
    test::TempDir dir;
    FillTemplate(dir.Path(), 3);
    if (HasFatalFailure()) return;
    const std::filesystem::path golden =
        std::filesystem::path(CVP_TEST_DATA_DIR) / "planner" / "reports" / "template-filled-3-rows.txt";
    std::string written = XmlParts(dir / "report.docx");
    std::ifstream in(golden, std::ios::binary);
    EXPECT_TRUE(in) << golden;
    std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (written != expected) {
        std::ofstream(test::ArtefactPath("reports/template-filled-3-rows.txt"), std::ios::binary) << written;
        ADD_FAILURE() << "the written parts differ from " << golden
                      << "; written: artefacts/reports/template-filled-3-rows.txt";
    }
}

}  // namespace
}  // namespace cvp
