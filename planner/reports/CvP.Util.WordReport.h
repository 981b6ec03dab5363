#pragma once
// The report document of a technical passport: opens a copy of the template, finds its text
// markers, fills or deletes them, inserts pictures, fills the marker-delimited tables from report
// tables, removes unfilled table blocks, updates DOCPROPERTY fields and writes custom properties.
// Works on the .docx package itself (planner/reports/docx/DocxDocument.h); there is no application
// to start, so `Visible` and `Activate` only keep a flag. Failures raise `EReportEception`.
#include "planner/reports/docx/DocxDocument.h"

#include <filesystem>
#include <memory>
#include <string>

namespace cvp {

class IReportTable;

// The document layer's reason for a package it cannot read or write, in Russian with its own
// text after it: "файл не является архивом ZIP (not a zip package: Not a zip archive)".
std::string DocxReasonText(const std::string& reason);

// message + " \"" + description + "\"", or the message alone; with a reason:
// message + " \"" + item + "\": " + reason.
class EReportEception : public Exception {
public:
    explicit EReportEception(const std::string& message);
    EReportEception(const std::string& message, const std::string& description);
    EReportEception(const std::string& message, const std::string& item, const std::string& reason);
    const char* ClassName() const noexcept override { return "EReportEception"; }
};

using TWordRange = TDocxRange;
class TWordReport;

// The document's custom properties; indexes from 1.
class TWordReportCustomProperties {
public:
    explicit TWordReportCustomProperties(class TWordReportDocument* owner) : FOwner(owner) {}
    int32_t Count();
    bool Exist(const std::string& name);
    std::string GetName(int32_t index);
    std::string GetValue(int32_t index);
    std::string GetNamedValue(const std::string& name);
    void SetNamedValue(const std::string& name, const std::string& value);
    void SetValue(int32_t index, const std::string& value);
    void Add(const std::string& name, const std::string& value);
    void Delete(const std::string& name);

private:
    TDocxCustomProperties& Props();
    int32_t Index(const std::string& name);
    void TypedWrite(int32_t index0, const std::string& value);
    TWordReportDocument* FOwner;
};

class TWordReportDocument {
public:
    explicit TWordReportDocument(TWordReport* owner);
    ~TWordReportDocument();

    // A failure names `source` (the file the document is a copy of) when given, else the file,
    // with the reason in Russian (the document layer's own text after it).
    void Open(const std::filesystem::path& file, const std::filesystem::path& source = {});
    void Close();
    // A failure names `shown` when given, else the file.
    void Save(const std::filesystem::path& file, const std::filesystem::path& shown = {});
    bool IsOpen() const { return FDocument != nullptr; }
    TWordRange GetRange(int64_t start, int64_t stop);

    bool ShowGrammaticalErrors();
    void SetShowGrammaticalErrors(bool show);
    bool ShowSpellingErrors();
    void SetShowSpellingErrors(bool show);
    TWordReportCustomProperties& CustomProperties() { return FCustomProperties; }

    // The open document; without one raises `message` with "Документ не открыт".
    TDocxDocument& Docx(const char* message);

private:
    TWordReport* FOwner;
    std::unique_ptr<TDocxDocument> FDocument;
    TWordReportCustomProperties FCustomProperties;
};

class TWordReport {
public:
    TWordReport();
    ~TWordReport();

    TWordReportDocument& Document() { return FDocument; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible) { FVisible = visible; }
    void Activate() {}

    // Searches forward from the selection; on success the selection is the found text.
    bool Find(const std::string& label, bool wildcards);
    // Searches inside the range; on success the range shrinks to the found text.
    bool FindInRange(TWordRange& range, const std::string& label, bool wildcards);
    bool LabelExist(const std::string& label, bool wildcards);
    bool LabelExistInRange(const std::string& begin, const std::string& end, const std::string& label, bool wildcards);
    bool LabelExistInRange(TWordRange range, const std::string& label, bool wildcards);
    bool RangeExist(const std::string& beginLabel, const std::string& endLabel);
    // From the start of the begin label to the end of the end label, both searched from the start.
    TWordRange GetRange(const std::string& beginLabel, const std::string& endLabel, bool wildcards);
    TWordRange GetRangeInRange(const std::string& begin, const std::string& end, const std::string& labelBegin,
                               const std::string& labelEnd, bool wildcards);
    TWordRange GetRangeInRange(TWordRange range, const std::string& labelBegin, const std::string& labelEnd,
                               bool wildcards);
    TDocxTable GetTable(const std::string& sectionBegin, const std::string& sectionEnd, const std::string& tableName);
    TDocxTable GetTable(const std::string& sectionBegin, const std::string& sectionEnd, const std::string& labelBegin,
                        const std::string& labelEnd);
    bool TableExist(const std::string& sectionBegin, const std::string& sectionEnd, const std::string& name);
    void FillLabel(const std::string& label, const std::string& text);
    void DeleteLabel(const std::string& label, bool wildcards);
    void DeleteLabelInRange(const std::string& begin, const std::string& end, const std::string& label, bool wildcards);
    void DeleteLabelInRange(TWordRange range, const std::string& label, bool wildcards);
    void DeleteRange(TWordRange range);
    void DeleteRange(const std::string& begin, const std::string& end, bool wildcards);
    void InsertImage(const std::filesystem::path& file, const std::string& label, bool wildcards);
    void InsertImageInRange(const std::filesystem::path& file, const std::string& begin, const std::string& end,
                            const std::string& label, bool wildcards);
    void FillTable(const std::string& sectionBegin, const std::string& sectionEnd, IReportTable& table);
    void FillTable(const std::string& sectionBegin, const std::string& sectionEnd, const std::string& labelBegin,
                   const std::string& labelEnd, IReportTable& table);
    void FillTableData(TDocxTable& wordTable, IReportTable& table);
    void ClearTables();
    void UpdateFields();
    void CheckErrorLabel();

    TWordRange Selection() const { return FSelection; }

    static std::string TableBeginLabel(const std::string& name);
    static std::string TableEndLabel(const std::string& name);
    // The name inside a begin marker: "##TABLE_BEGIN##x##" gives "x".
    static std::string TableNameOfLabel(const std::string& label);

private:
    TDocxDocument& Doc();
    void ResetSelection() { FSelection = {}; }
    void DeleteAndTidy(TWordRange range);
    void RemoveEmptyParagraph();
    void Picture(const std::filesystem::path& file, int64_t pos);

    TWordReportDocument FDocument;
    TWordRange FSelection;
    bool FVisible = false;
};

}  // namespace cvp
