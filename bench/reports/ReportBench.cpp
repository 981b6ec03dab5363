// The report of a room (a table of 2 500 to 40 000 rows and two pictures) written through the
// report document, against libzip alone writing the same parts (the finished document.xml and
// pictures) into a zip.
#include "planner/model/CvP.Util.ReportInterface.h"
#include "planner/reports/CvP.Util.WordReport.h"
#include "planner/reports/docx/DocxPackage.h"
#include "planner/reports/docx/JpegImage.h"

#include <benchmark/benchmark.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace cvp {
namespace {

// Three benchmarks share the fixture, which supplies a folder, two pictures and a template. The
// first times a whole report: the template copied, filled through TWordReport and saved. The
// second writes such a report off the clock, unpacks it into memory and times only the zipping of
// its parts, so the gap between the two is the cost of building the document. The third does
// without the template: it packs a document of its own out of marker blocks and times ClearTables
// alone.
class TRowsTable : public IReportTable {
public:
    explicit TRowsTable(int rows) : FRows(rows) {}
    std::string TableName() override { return "Трубопроводы"; }
    int32_t RowCount() override { return FRows; }
    // Cells are computed on request and nothing is stored, so the table itself costs little beside
    // the report. Rows count from 0 while the printed number counts from 1. A row out of range or
    // an unknown column gives an empty variant.
    TQsVariant Col(const std::string& col, int32_t row) override {
        if (row < 0 || row >= FRows) return {};
        if (col == "№ п/п") return std::to_string(row + 1);
        if (col == "Наименование") return "Трубопровод Ду100 участок " + std::to_string(row + 1);
        // The mass repeats every 50 rows: row 0 gives "12,5", row 49 gives "61,5" and row 50 gives
        // "12,5" again.
        if (col == "Масса суммарная, кг") return std::to_string(12 + row % 50) + ",5";
        if (col == "Поток отходов") return std::string("ТРО-1");
        return {};
    }
    TReportTableType GetType() override { return rttMandatory; }

private:
    int FRows;
};

// Dir is initialised before the constructor's body runs, which needs it for the pictures. The
// pictures are written once per process and only read afterwards.
struct TFixture {
    std::filesystem::path Dir = std::filesystem::temp_directory_path() / "cvp-bench-reports";
    std::filesystem::path Template = std::filesystem::path(CVP_BIN_DIR) / "Templates" / "Template1.docx";
    TFixture() {
        std::filesystem::create_directories(Dir);
        for (auto [name, h] : {std::pair{"plan.jpg", 347}, std::pair{"model.jpg", 519}}) {
            // Three bytes to a pixel, so the plan takes 982 * 347 * 3 = 1 022 262 bytes.
            TRgbImage img{982, h, std::vector<uint8_t>(982 * static_cast<std::size_t>(h) * 3)};
            // The pattern repeats every 251 bytes, while a picture row is 2946 bytes long, so each
            // row starts at another point of it and the encoder gets detail rather than one flat
            // colour.
            for (std::size_t i = 0; i < img.Pixels.size(); ++i) img.Pixels[i] = static_cast<uint8_t>((i * 7) % 251);
            WriteJpeg(Dir / name, img, 90);
        }
    }
    // The markers are the addresses by which pictures and rows find their place, so each pair is
    // deleted only after everything between it has been inserted.
    void Write(const std::filesystem::path& out, int rows) {
        // Each pass starts again from the untouched template. Without overwrite_existing the copy
        // would fail on the report left by the pass before.
        std::filesystem::copy_file(Template, out, std::filesystem::copy_options::overwrite_existing);
        TWordReport report;
        report.Document().Open(out);
        const std::string b1 = "##CHAPTER_BEGIN##ROOM##", e1 = "##CHAPTER_END##ROOM##";
        const std::string b3 = "##CHAPTER_BEGIN##ELEMENTS##", e3 = "##CHAPTER_END##ELEMENTS##";
        report.InsertImageInRange(Dir / "plan.jpg", b1, e1, "##IMAGE_1.1##", false);
        report.InsertImageInRange(Dir / "model.jpg", b1, e1, "##IMAGE_1.2##", false);
        report.DeleteLabel(b1, false);
        report.DeleteLabel(e1, false);
        TRowsTable table(rows);
        report.FillTable(b3, e3, table);
        report.DeleteLabel(b3, false);
        report.DeleteLabel(e3, false);
        report.Document().CustomProperties().SetNamedValue("#Номер_Помещения", "А-101");
        report.UpdateFields();
        // This must follow FillTable, since it clears the table blocks that are still unfilled.
        report.ClearTables();
        report.DeleteLabel("##ERROR_TEXT##", false);
        report.Document().Save(out);
    }
};

// Built on the first call. The benchmarks fetch it ahead of their loops, so encoding the pictures
// is not timed.
TFixture& Fixture() {
    static TFixture f;
    return f;
}

// Both report benchmarks take their sizes from here, so their figures can be compared row count by
// row count.
void ReportSizes(benchmark::internal::Benchmark* b) {
    for (int rows : {2500, 10000, 40000}) b->Arg(rows);
}

void BM_ReportWrite(benchmark::State& state) {
    TFixture& f = Fixture();
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) f.Write(f.Dir / "report.docx", rows);
    // An item is a table row: 4 passes over 2500 rows count as 10 000 items.
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_ReportWrite)->Apply(ReportSizes)->Unit(benchmark::kMillisecond);

// The same parts, taken from a written report, zipped by libzip alone.
void BM_LibzipSameParts(benchmark::State& state) {
    TFixture& f = Fixture();
    const int rows = static_cast<int>(state.range(0));
    // Written before the loop with the same row count, so the parts match what BM_ReportWrite
    // produces at this size.
    f.Write(f.Dir / "report.docx", rows);
    TDocxPackage pkg;
    pkg.LoadFile(f.Dir / "report.docx");
    // These strings must outlive each zip_close below, because libzip reads straight from them.
    std::vector<std::pair<std::string, std::string>> parts;
    for (const std::string& n : pkg.Names()) parts.emplace_back(n, pkg.Read(n));
    const std::string out = (f.Dir / "libzip.docx").string();
    for (auto _ : state) {
        int err = 0;
        // ZIP_TRUNCATE drops the archive of the pass before, so each pass writes a new one instead
        // of replacing entries.
        zip_t* za = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        for (const auto& [name, bytes] : parts) {
            // The last argument, 0, leaves the bytes with parts: libzip neither copies nor frees
            // them.
            zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
            zip_int64_t i = zip_file_add(za, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
            // Level 0 asks for deflate's default level, not for storing without compression.
            zip_set_file_compression(za, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 0);
        }
        // libzip puts the work off until here: the parts are compressed and the file written on
        // closing, so nearly all the measured time is in this call.
        zip_close(za);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_LibzipSameParts)->Apply(ReportSizes)->Unit(benchmark::kMillisecond);

// Unfilled table blocks cleared (a heading, a table and the two markers each, with a paragraph
// of text between blocks); the figure of 20 000 blocks against 2 000 is ten in linear time.
void BM_ClearTables(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(0));
    TFixture& f = Fixture();
    std::string body;
    for (int i = 0; i < blocks; ++i) {
        const std::string n = std::to_string(i);
        // The number ties a block's two markers together: block 7 lies between ##TABLE_BEGIN##7##
        // and ##TABLE_END##7##. The closing text paragraph stays outside the markers.
        body += "<w:p><w:r><w:t>##TABLE_BEGIN##" + n + "##</w:t></w:r></w:p><w:p><w:r><w:t>Таблица " + n +
                "</w:t></w:r></w:p><w:tbl><w:tblGrid><w:gridCol w:w=\"1000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r>"
                "<w:t>Наименование</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p><w:r><w:t>##TABLE_END##" +
                n + "##</w:t></w:r></w:p><w:p><w:r><w:t>Текст " + n + "</w:t></w:r></w:p>";
    }
    // The block count is in the name, so the two sizes don't overwrite each other's file.
    const std::filesystem::path file = f.Dir / ("blocks-" + std::to_string(blocks) + ".docx");
    {
        // The least a package needs here: the content types, the relationship that names the main
        // part, and the document. The enclosing braces free the packed bytes before the loop.
        const std::string bytes = TDocxPackage::Pack({
            {"[Content_Types].xml",
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"xml\" "
             "ContentType=\"application/xml\"/></Types>"},
            {"_rels/.rels",
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
             "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
             "Target=\"word/document.xml\"/></Relationships>"},
            {"word/document.xml",
             "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" + body +
                 "<w:p/><w:sectPr/></w:body></w:document>"},
        });
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before the loop opens it.
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Each pass opens the file anew, because clearing uses up the blocks and a second call on the
    // same document would have none left to measure.
    for (auto _ : state) {
        state.PauseTiming();
        TWordReport report;
        report.Document().Open(file);
        report.Document().Docx("-").Length();  // the text map is built before the clock runs
        state.ResumeTiming();
        report.ClearTables();
        state.PauseTiming();
        report.Document().Close();
        // The clock has to run again before the pass ends, since the next one begins by pausing
        // it.
        state.ResumeTiming();
    }
    // An item is a block, so in linear time both sizes show about the same items per second.
    state.SetItemsProcessed(state.iterations() * blocks);
}
BENCHMARK(BM_ClearTables)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cvp
