#pragma once
// The second look at a written report: LibreOffice (headless) opens it and converts it to PDF,
// pdftotext gives its text and pdftoppm renders pages to PNG files a person can open; Info-ZIP
// unzip unpacks it and xmllint (libxml2) reads each XML part as XML 1.0.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace cvp::test {

// The package unpacked into `folder` by unzip, every XML part (.xml, .rels) checked by xmllint;
// throws with xmllint's complaint. The parts checked, by name.
std::vector<std::string> CheckXmlParts(const std::filesystem::path& docx, const std::filesystem::path& folder);
// The PDF of the document, written into `folder`, after CheckXmlParts has read its parts (into
// `folder`/<stem>-parts); throws when xmllint refuses a part or LibreOffice cannot open it.
std::filesystem::path ConvertToPdf(const std::filesystem::path& docx, const std::filesystem::path& folder);
std::string PdfText(const std::filesystem::path& pdf);
// The document's text as LibreOffice exports it (UTF-8, a paragraph or table cell a line), written into `folder`.
std::string OfficeText(const std::filesystem::path& docx, const std::filesystem::path& folder);
// What the document's text (OfficeText) lacks of the tables, given by name with the element each
// one's row names: each table's heading on a line of its own, then its element's row before the
// next table's heading. Empty when every table holds.
std::vector<std::string> TablesMissingFrom(std::string text, const std::map<std::string, std::string>& expected);
int PdfPageCount(const std::filesystem::path& pdf);
// The number of pictures in the PDF (pdfimages -list).
int PdfImageCount(const std::filesystem::path& pdf);
// Pages first..last as <prefix>-<n>.png at the resolution; the files written.
std::vector<std::filesystem::path> RenderPages(const std::filesystem::path& pdf, const std::filesystem::path& prefix,
                                               int first, int last, int dpi = 60);

}  // namespace cvp::test
