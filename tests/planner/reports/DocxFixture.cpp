/*
 * Builds a minimal .docx in memory from strings of WordprocessingML. Escape feeds Para and Table,
 * whose output callers join into the fixture's Body; Bytes then wraps Body and Settings in their
 * document parts, adds the content types and relationships that tie the parts together, and hands
 * the lot to TDocxPackage::Pack. Body, Settings and Extra go in verbatim, so text in them must
 * already be escaped.
 */
#include "DocxFixture.h"

#include <algorithm>

namespace cvp::test {

// Works in one pass, so the ampersand of an entity just written is not escaped again: a<b & c
// becomes a&lt;b &amp; c. Bytes of multi-byte UTF-8 characters match none of the cases and pass
// through, as does the apostrophe, so attribute values built with this must stand in double
// quotes.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// pPr is raw markup and goes directly after the opening tag, because the format wants paragraph
// properties ahead of the runs.
std::string Para(const std::vector<std::string>& runs, const std::string& pPr) {
    std::string p = "<w:p>" + pPr;
    for (const std::string& r : runs) {
        // A piece starting with '<' is taken as ready markup, so plain text with that first
        // character cannot be passed here as text. An empty piece still yields a run with empty
        // text; the empty() test also guards the look at r[0].
        if (!r.empty() && r[0] == '<')
            p += r;  // markup as it is
        else
            p += "<w:r><w:t xml:space=\"preserve\">" + Escape(r) + "</w:t></w:r>";
    }
    return p + "</w:p>";
}

std::string Para(const std::string& text) { return Para(std::vector<std::string>{text}); }

std::string Table(const std::vector<std::vector<std::string>>& rows, int cols) {
    std::size_t n = static_cast<std::size_t>(cols);
    // With cols 0, rows of 2, 3 and 1 cells give a grid of 3. A cols above 0 sets only the grid:
    // rows are neither padded nor cut, so cols 4 with two-cell rows gives four grid columns and
    // two cells in each row.
    if (cols == 0)
        for (const auto& r : rows) n = std::max(n, r.size());
    std::string t = "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid>";
    for (std::size_t i = 0; i < n; ++i) t += "<w:gridCol w:w=\"1000\"/>";
    t += "</w:tblGrid>";
    for (const auto& r : rows) {
        t += "<w:tr><w:trPr><w:trHeight w:val=\"300\"/></w:trPr>";
        // Unlike in Para, cell text is escaped whatever it begins with, so markup given as a cell
        // shows up as literal text.
        for (const std::string& c : r)
            t += "<w:tc><w:tcPr><w:tcW w:w=\"1000\" w:type=\"dxa\"/></w:tcPr><w:p><w:pPr><w:jc w:val=\"center\"/>"
                 "</w:pPr><w:r><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\">" +
                 Escape(c) + "</w:t></w:r></w:p></w:tc>";
        t += "</w:tr>";
    }
    return t + "</w:tbl>";
}

std::string TDocxFixture::Bytes() const {
    std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
        "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "<Override PartName=\"/word/settings.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>";
    // WithProperties decides in three places, the content type here, the relationship and the part
    // itself below. They must agree, or the package would declare a part it lacks or hold one
    // nothing points to.
    if (WithProperties)
        types +=
            "<Override PartName=\"/docProps/custom.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.custom-properties+xml\"/>";
    types += "</Types>";
    std::string rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/>";
    if (WithProperties)
        rels +=
            "<Relationship Id=\"rId2\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties\" "
            "Target=\"docProps/custom.xml\"/>";
    rels += "</Relationships>";
    std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>" +
        Body +
        "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" w:right=\"850\" w:bottom=\"1134\" "
        "w:left=\"1418\"/></w:sectPr></w:body></w:document>";
    std::string docRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" "
        "Target=\"settings.xml\"/></Relationships>";
    // Settings comes before defaultTabStop because the schema fixes the order of elements;
    // whatever a test puts there must belong ahead of it.
    std::string settings =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:settings "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" +
        Settings + "<w:defaultTabStop w:val=\"708\"/></w:settings>";
    std::vector<std::pair<std::string, std::string>> parts = {{"[Content_Types].xml", types},
                                                              {"_rels/.rels", rels},
                                                              {"word/document.xml", doc},
                                                              {"word/_rels/document.xml.rels", docRels},
                                                              {"word/settings.xml", settings}};
    if (WithProperties) {
        std::string custom =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Properties "
            "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
            "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">";
        // Custom property ids start at 2, since 0 and 1 are reserved; the second property gets 3.
        int pid = 2;
        for (const auto& [name, tv] : Properties)
            custom += "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"" + std::to_string(pid++) +
                      "\" name=\"" + Escape(name) + "\"><vt:" + tv.first + ">" + Escape(tv.second) +
                      "</vt:" + tv.first + "></property>";
        parts.emplace_back("docProps/custom.xml", custom + "</Properties>");
    }
    // Extra parts are appended in name order with no relationship to them. Their content type
    // comes from the extension defaults, which cover rels and xml.
    for (const auto& [name, bytes] : Extra) parts.emplace_back(name, bytes);
    return TDocxPackage::Pack(parts);
}

}  // namespace cvp::test
