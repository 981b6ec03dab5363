// A report template from outside: the package is read (an input that is no zip is taken as the
// main document's XML inside a package of the other parts, so that mutations reach the text), then worked on as the report does it
// (labels found and deleted, table blocks filled and cleared, text and a picture put in, fields
// and properties written) and saved; what was saved must read again.
#include "planner/reports/docx/DocxDocument.h"
#include "planner/reports/docx/DocxPackage.h"
#include "planner/reports/docx/JpegImage.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const std::string& Picture() {
    static const std::string jpeg = [] {
        cvp::TRgbImage img{8, 4, std::vector<uint8_t>(8 * 4 * 3, 128)};
        return cvp::EncodeJpeg(img, 90);
    }();
    return jpeg;
}

void Work(cvp::TDocxDocument& doc) {
    using cvp::TDocxRange;
    doc.Length();
    if (auto r = doc.Find("##ERROR_TEXT##", false)) {
        doc.InsertText(r->Start, "Ошибки:\r\n\tтаблица\nконец", r->Start);
    }
    if (auto r = doc.Find("##IMAGE_1.1##", false)) {
        doc.InsertPicture(r->End, Picture());
        doc.Delete(*r);
    }
    // Table blocks: the first one filled, the others removed with their markers.
    bool first = true;
    for (int guard = 0; guard < 64; ++guard) {
        auto b = doc.Find("##TABLE_BEGIN##*##", true);
        if (!b) break;
        auto e = doc.Find("##TABLE_END##*##", true, b->End);
        if (!e) {
            doc.Delete(*b);
            continue;
        }
        TDocxRange block{b->Start, e->End};
        std::vector<cvp::TDocxTable> tables = doc.Tables(block);
        if (first && tables.size() == 1) {
            cvp::TDocxTable& t = tables[0];
            int32_t row = t.RowCount() > 1 ? 1 : 0;
            if (t.RowCount() > 0 && t.RowCount() < 200) {
                t.InsertRowsBelow(row, 3);
                for (int32_t c = 0; c < t.ColumnCount() && c < 50; ++c)
                    for (int32_t j = 0; j < 4; ++j)
                        if (t.HasCell(row + j, c)) {
                            std::string old = t.CellText(row + j, c);
                            t.SetCellText(row + j, c, old.empty() ? "-" : "1\t" + old);
                        }
            }
            first = false;
            doc.Delete(*e);
            doc.RemoveEmptyParagraphAt(e->Start);
            doc.Delete(*b);
            doc.RemoveEmptyParagraphAt(b->Start);
        } else {
            doc.Delete(block);
            doc.RemoveEmptyParagraphAt(block.Start);
        }
    }
    cvp::TDocxCustomProperties& props = doc.CustomProperties();
    if (props.Count() > 0) {
        props.Set(0, props.Type(0), "42");
        props.Value(0);
    }
    props.Add("#Номер_Помещения", "101");
    doc.UpdateDocPropertyFields([&](const std::string& name) -> std::optional<std::string> {
        int32_t i = props.IndexOf(name);
        if (i < 0) return std::nullopt;
        return props.Value(i);
    });
    doc.SetHidden("w:hideSpellingErrors", false);
    doc.SetHidden("w:hideGrammaticalErrors", true);
    doc.Text(TDocxRange{0, doc.Length()});
}

std::string Package(std::string input) {
    if (input.rfind("PK", 0) == 0) return input;
    return cvp::TDocxPackage::Pack({
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"xml\" "
         "ContentType=\"application/xml\"/></Types>"},
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
         "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"word/document.xml\"/></Relationships>"},
        {"word/document.xml", std::move(input)},
        {"word/settings.xml",
         "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:zoom/>"
         "<w:hideSpellingErrors/></w:settings>"},
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string saved;
    try {
        cvp::TDocxDocument doc;
        doc.Load(Package(std::string(reinterpret_cast<const char*>(data), size)));
        Work(doc);
        saved = doc.Save();
    } catch (const cvp::Exception&) {
        return 0;
    }
    // What was written must be readable again.
    cvp::TDocxDocument again;
    again.Load(saved);
    again.Paragraphs();
    return 0;
}
