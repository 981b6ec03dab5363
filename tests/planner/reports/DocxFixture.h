#pragma once
// Small .docx packages for the report tests: a body of WordprocessingML, the parts a template
// has, and helpers to write runs, marker paragraphs and tables without repeating the markup.
#include "planner/reports/docx/DocxPackage.h"

#include <map>
#include <string>
#include <vector>

namespace cvp::test {

struct TDocxFixture {
    std::string Body;  // inside w:body, before the section properties
    std::string Settings = "<w:zoom w:percent=\"100\"/><w:hideSpellingErrors/><w:hideGrammaticalErrors/>";
    // name → (type, value)
    std::vector<std::pair<std::string, std::pair<std::string, std::string>>> Properties = {
        {"#Номер_Помещения", {"lpwstr", "-"}}};
    bool WithProperties = true;
    std::map<std::string, std::string> Extra;  // further parts, copied as they are

    std::string Bytes() const;
};

// Paragraph with runs; each piece becomes its own run (labels split over runs).
std::string Para(const std::vector<std::string>& runs, const std::string& pPr = "");
std::string Para(const std::string& text);
// A table of rows of cell texts, with a grid of `cols` columns (the widest row when 0).
std::string Table(const std::vector<std::vector<std::string>>& rows, int cols = 0);
std::string Escape(const std::string& text);

}  // namespace cvp::test
