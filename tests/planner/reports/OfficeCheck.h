#pragma once
// The second look at a written report: LibreOffice (headless) opens it and converts it to PDF,
// pdftotext gives its text and pdftoppm renders pages to PNG files a person can open.
#include <filesystem>
#include <string>
#include <vector>

namespace cvp::test {

// The PDF of the document, written into `folder`; throws when LibreOffice cannot open it.
std::filesystem::path ConvertToPdf(const std::filesystem::path& docx, const std::filesystem::path& folder);
std::string PdfText(const std::filesystem::path& pdf);
int PdfPageCount(const std::filesystem::path& pdf);
// The number of pictures in the PDF (pdfimages -list).
int PdfImageCount(const std::filesystem::path& pdf);
// Pages first..last as <prefix>-<n>.png at the resolution; the files written.
std::vector<std::filesystem::path> RenderPages(const std::filesystem::path& pdf, const std::filesystem::path& prefix,
                                               int first, int last, int dpi = 60);

}  // namespace cvp::test
