// The whole report export over a template from outside: the input is the template (a package, or
// for input that is no zip, the main document's XML inside a package with the parts and the five
// properties a template has), exported for a room and tables whose texts are hostile (control
// characters, bytes that are no UTF-8, the template's markers) and the input's last bytes. A saved
// report must hold only characters XML 1.0 allows in each XML part, and read again.
#include "planner/reports/CvP.Util.ReportGenerator.h"
#include "planner/reports/docx/DocxDocument.h"
#include "planner/reports/docx/DocxPackage.h"
#include "planner/reports/docx/JpegImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace cvp;

// One 8 by 4 picture, 8 * 4 * 3 = 96 bytes all set to 200, encoded on the first call and kept, so
// that later inputs in the same process don't pay for the encoding.
const std::string& Jpeg() {
    static const std::string jpeg = [] {
        TRgbImage img{8, 4, std::vector<uint8_t>(8 * 4 * 3, 200)};
        return EncodeJpeg(img, 90);
    }();
    return jpeg;
}

// Truncates, because the same template path is written again for each input: a shorter one must
// not keep the end of a longer one. The stream closes on return, before the export opens the file.
void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One plan and one 3D image, whatever index, marks or size are asked for. The two export methods
// must leave a readable JPEG at the given path before they return.
class TImages : public IReportImages {
public:
    int32_t Get2DPlanCount() override { return 1; }
    std::string Get2DPlanFileName(int32_t) override { return "/cache/{A1}.qvmb"; }
    std::string Get2DPlanNames(const std::string&) override { return {}; }
    void ExportMark2DPlan(int32_t, const std::filesystem::path& f, int32_t, int32_t, uint32_t) override {
        WriteFile(f, Jpeg());
    }
    int32_t Get3DImageCount() override { return 1; }
    std::string Get3DImageFileName(int32_t) override { return "/cache/{B2}.qvmb"; }
    std::string Get3DImageNames(const std::string&) override { return {}; }
    void ExportRoom3DImage(int32_t, const std::filesystem::path& f, int32_t, int32_t) override { WriteFile(f, Jpeg()); }
};

class TProgress : public IReportProgress {
public:
    void Start(const std::string&, const std::string&, const std::string&) override {}
    void SetProgressMax(int32_t) override {}
    void IncProgressPos() override {}
    void SetLabelTitleCaption(const std::string&) override {}
    void SetLabelInfoCaption(const std::string&) override {}
    bool IsCanceled() override { return false; }
    void Stop() override {}
};

// One row for each text. Apart from the row number and the quantity, a column of any name gives
// the row's text, so the hostile texts reach whatever columns the template asks for.
class TTable : public IReportTable {
public:
    TTable(std::string name, std::vector<std::string> texts) : FName(std::move(name)), FTexts(std::move(texts)) {}
    std::string TableName() override { return FName; }
    int32_t RowCount() override { return static_cast<int32_t>(FTexts.size()); }
    TQsVariant Col(const std::string& col, int32_t row) override {
        // A row outside the table gives an empty variant instead of an index past FTexts.
        if (row < 0 || row >= RowCount()) return {};
        // Row 0 is numbered "1" as text, while its quantity is the integer 0, so the export meets
        // text, number and zero values.
        if (col == "№ п/п") return std::to_string(row + 1);
        if (col == "Кол-во, шт") return int64_t{row};
        return FTexts[static_cast<std::size_t>(row)];
    }
    TReportTableType GetType() override { return rttMandatory; }

private:
    std::string FName;
    std::vector<std::string> FTexts;
};

std::string Template(std::string input) {
    // rfind from position 0 can match only at the very start, so a "PK" further on in the XML does
    // not make the input a package.
    if (input.rfind("PK", 0) == 0) return input;
    std::string props;
    // Each property takes the next pid, so the five names get 2 to 6.
    int pid = 2;
    for (const char* name : {"#Номер_Помещения", "#Наименование_Помещения", "#Отметка_Помещения", "#Площадь_Помещения",
                             "#Объем_Помещения"})
        props += "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"" + std::to_string(pid++) +
                 "\" name=\"" + name + "\"><vt:lpwstr>-</vt:lpwstr></property>";
    // The input goes in as the part's raw bytes, unescaped, so it need not be well-formed XML.
    return TDocxPackage::Pack({
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"xml\" "
         "ContentType=\"application/xml\"/></Types>"},
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
         "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"word/document.xml\"/><Relationship Id=\"rId2\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties\" "
         "Target=\"docProps/custom.xml\"/></Relationships>"},
        {"word/document.xml", std::move(input)},
        {"word/settings.xml",
         "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:zoom/>"
         "<w:hideSpellingErrors/></w:settings>"},
        {"docProps/custom.xml",
         "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
         "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">" +
             props + "</Properties>"},
    });
}

// Only characters XML 1.0 allows: well-formed UTF-8 without U+FFFE, U+FFFF and control characters
// other than tab, line feed and carriage return, raw or as character references.
bool Xml10(const std::string& s) {
    // No step in the loop header: a single byte advances by 1, a sequence by its length n.
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
        // A reference such as "&#7;" is plain ASCII in the bytes, so its value needs a check of
        // its own. The scan then goes on from the '&' itself.
        if (c == '&' && i + 2 < s.size() && s[i + 1] == '#') {
            const bool hex = s[i + 2] == 'x';
            const std::size_t end = s.find(';', i);
            if (end == std::string::npos) return false;
            // For "&#x1F;" the cut is "1F;": strtoul stops at the ';' and gives 31, which is
            // refused. "&#10;" gives 10 and passes. A reference without digits gives 0 and one too
            // large for the type gives the maximum, so both are refused below.
            const unsigned long v =
                std::strtoul(s.substr(i + 2 + (hex ? 1 : 0), end - i - 2).c_str(), nullptr, hex ? 16 : 10);
            if ((v < 0x20 && v != 9 && v != 10 && v != 13) || (v >= 0xD800 && v <= 0xDFFF) || v == 0xFFFE ||
                v == 0xFFFF || v > 0x10FFFF)
                return false;
        }
        if (c < 0x80) {
            ++i;
            continue;
        }
        // 0 marks a byte that cannot start a sequence: a continuation byte, 0xC0 and 0xC1
        // (overlong forms only), or anything above 0xF4.
        const std::size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        // The shift leaves the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four. EF BF BF goes 0xF, 0x3FF, 0xFFFF and is refused at the end.
        uint32_t cp = c & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const unsigned char x = static_cast<unsigned char>(s[i + k]);
            if ((x & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (x & 0x3F);
        }
        // The smallest value that needs n bytes; E0 80 80 decodes to 0, below 0x800, and is
        // refused as overlong.
        const uint32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
        if (cp < least || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF || cp > 0x10FFFF) return false;
        i += n;
    }
    return true;
}

const std::filesystem::path& Folder() {
    static const std::filesystem::path dir = [] {
        std::string t = (std::filesystem::temp_directory_path() / "cvp-fuzz-report-XXXXXX").string();
        // mkdtemp replaces the X's in t itself, so t must be writable and is read only afterwards.
        // The folder is made once per process, so parallel runs do not share files.
        if (::mkdtemp(t.data()) == nullptr) std::abort();
        return std::filesystem::path(t);
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    // The last 24 bytes, or the whole input when it is shorter: 100 bytes start at 76, 5 bytes at
    // 0. The min keeps the subtraction from wrapping.
    const std::string tail = input.substr(input.size() - std::min<std::size_t>(input.size(), 24));
    const std::filesystem::path templ = Folder() / "template.docx", out = Folder() / "report.docx";
    // Only building the template may end in the client's exception. One that leaves the export or
    // the reading back is not caught and ends the process.
    try {
        WriteFile(templ, Template(input));
    } catch (const cvp::Exception&) {
        return 0;
    }
    TReportRoomInfo room;
    room.BuildingName = "Здание\x07";
    room.FloorName = tail;
    room.RoomName = "##TABLE_BEGIN##Кабели##";
    room.Chapter1Name = "1.";
    room.Chapter1Tag = "ROOM";
    room.Chapter3Name = "3.";
    // The same tag stands in the chapter-end marker inside BuildingVolume and the second table
    // text, so inserted text can look like the template's own markers.
    room.Chapter3Tag = "ELEMENTS";
    room.VariantName = "##ERROR_TEXT##\x0b";
    room.HasBuildingRoom = true;
    room.RoomNo = tail;
    room.Denomination = "##IMAGE_1.2##\x1b\xff";
    room.Elevation = "\xef\xbf\xbf+6";
    room.RoomArea = "12,5";
    room.BuildingVolume = "##CHAPTER_END##ELEMENTS##";
    // The third text ends in C3, a lead byte with nothing after it; the fourth carries an end
    // marker with the second table's name.
    const std::vector<std::string> texts = {tail, "##CHAPTER_END##ELEMENTS##", "a\x0c\x1f\xc3",
                                            "\t\r\n\v##TABLE_END##Кабели##"};
    std::vector<std::shared_ptr<IReportTable>> tables = {std::make_shared<TTable>("Трубопроводы", texts),
                                                         std::make_shared<TTable>("Кабели", texts)};
    // Both are handed to the export by address or reference, so they are declared before it and
    // outlive it.
    TImages images;
    TProgress progress;
    TReportExport exp(out, templ, tables, room, &images, progress);
    // Without a saved outcome there is nothing to check: report.docx may still be there from an
    // earlier input, since the path is the same each time.
    if (exp.Run() != TReportOutcome::roSaved) return 0;
    // What was saved is XML 1.0 in every part and reads again.
    TDocxPackage saved;
    saved.LoadFile(out);
    for (const std::string& name : saved.Names()) {
        // More than 4 characters means at least 5, so neither subtraction can wrap, even for a
        // name that is just ".rels".
        const bool xml = name.size() > 4 && (name.compare(name.size() - 4, 4, ".xml") == 0 ||
                                             name.compare(name.size() - 5, 5, ".rels") == 0);
        // The stored bytes are checked directly, not through the document reader, which could
        // accept more than XML 1.0 does.
        if (xml && !Xml10(saved.Read(name))) {
            std::fprintf(stderr, "%s holds characters XML 1.0 does not allow\n", name.c_str());
            std::abort();
        }
    }
    TDocxDocument again;
    again.LoadFile(out);
    again.Paragraphs();
    return 0;
}
