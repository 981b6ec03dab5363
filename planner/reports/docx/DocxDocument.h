#pragma once
// The main story of a .docx document as text: body paragraphs and table cells in document
// order, each paragraph's end counting as one character, so that a position is one integer
// and ranges may span paragraphs and whole tables. On top of it: case-insensitive find across
// runs (with the wildcards "?" and "*"), deletion with paragraph merging, text insertion,
// tables, inline JPEG pictures, DOCPROPERTY fields, custom properties and the proofing flags
// of the settings part. Untouched parts of the package are written back as they were; the parts
// written hold only characters XML 1.0 allows. Text put in by the document's own operations is
// inserted data: Find never matches it, so that data cannot stand for a template's label.
#include "planner/reports/docx/DocxPackage.h"
#include "planner/reports/docx/NodeSet.h"

#include <pugixml.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cvp {

CVP_DECLARE_EXCEPTION(EDocxError, Exception);

// [Start, End) in story characters.
struct TDocxRange {
    int64_t Start = 0;
    int64_t End = 0;
    bool operator==(const TDocxRange&) const = default;
};

// One Word table: rows in order, cells of a row in their order, columns of the table grid.
class TDocxDocument;
class TDocxTable {
public:
    TDocxTable(pugi::xml_node tbl, TDocxDocument* owner);

    int32_t RowCount() const { return static_cast<int32_t>(FRows.size()); }
    int32_t ColumnCount() const;
    bool HasCell(int32_t row, int32_t col) const;
    // Text of the cell's paragraphs joined by CR; a missing cell raises EDocxError.
    std::string CellText(int32_t row, int32_t col) const;
    // The cell becomes one paragraph (the first one's properties) with one run (the first run's).
    void SetCellText(int32_t row, int32_t col, const std::string& text);
    // `count` copies of the row after it, emptied of text, formatting kept.
    void InsertRowsBelow(int32_t row, int32_t count);
    pugi::xml_node Node() const { return FTbl; }

private:
    pugi::xml_node Cell(int32_t row, int32_t col) const;
    void Index();
    void Touch();
    pugi::xml_node FTbl;
    TDocxDocument* FOwner;
    std::vector<pugi::xml_node> FRows;
    std::vector<std::vector<pugi::xml_node>> FCells;
};

// docProps/custom.xml; indexes from 0 here.
class TDocxCustomProperties {
public:
    int32_t Count() const;
    int32_t IndexOf(const std::string& name) const;  // lower-case comparison; -1 when absent
    std::string Name(int32_t index) const;
    std::string Value(int32_t index) const;
    // The variant type's element name without prefix ("lpwstr", "i4", "bool", "filetime", "r8").
    std::string Type(int32_t index) const;
    void Set(int32_t index, const std::string& type, const std::string& value);
    void Add(const std::string& name, const std::string& value);  // text property
    void Delete(int32_t index);

private:
    friend class TDocxDocument;
    pugi::xml_node Property(int32_t index) const;
    std::vector<pugi::xml_node> List() const;
    pugi::xml_document* FXml = nullptr;
    std::function<pugi::xml_document*()> FCreate;  // makes the part when the first property is added
    bool* FChanged = nullptr;
};

class TDocxDocument {
public:
    // Limits of a parsed part against damaged or hostile packages: its size, its elements and
    // attributes ("<" and "=" counted before the parse) and how deep its elements nest.
    static constexpr std::size_t MaxXmlPartSize = 32u << 20;
    static constexpr std::size_t MaxXmlMarkup = 2000000;
    static constexpr int MaxDepth = 256;

    TDocxDocument();
    ~TDocxDocument();
    TDocxDocument(const TDocxDocument&) = delete;
    TDocxDocument& operator=(const TDocxDocument&) = delete;

    // Reads a package; a damaged one raises EDocxPackageError or EDocxError.
    void Load(std::string bytes);
    void LoadFile(const std::filesystem::path& file);
    std::string Save();
    // Written as TDocxPackage::SaveFile writes.
    void SaveFile(const std::filesystem::path& file);

    // --- text of the main story
    int64_t Length();
    std::string Text(TDocxRange range);  // paragraph ends as CR
    std::vector<std::string> Paragraphs();
    // The first match at or after `from` ending at or before `to`, inside one paragraph.
    // Letter case is ignored; with `wildcards`, "?" is any one character and "*" the shortest run.
    std::optional<TDocxRange> Find(const std::string& what, bool wildcards, int64_t from = 0, int64_t to = INT64_MAX);
    // Removes the text of the range; paragraphs it spans merge, keeping the last one's properties.
    void Delete(TDocxRange range);
    // Delete of each range (ranges that overlap or touch count as one), each followed by up to
    // `emptyParagraphs` removals of RemoveEmptyParagraphAt at its start; the text map is mended
    // once, so many ranges take linear time.
    void DeleteRanges(std::vector<TDocxRange> ranges, int emptyParagraphs);
    // When the paragraph at `pos` is empty and `pos` is at its end, removes it, unless it must stay
    // (last in its cell or story, holds a section break, or keeps two tables apart).
    // True when a paragraph was removed.
    bool RemoveEmptyParagraphAt(int64_t pos);
    // Inserts text at `pos` with the run properties of `styleFrom`'s first character
    // (the character at `pos` when negative). CR LF, CR and LF start new paragraphs, TAB is a tab.
    void InsertText(int64_t pos, const std::string& text, int64_t styleFrom = -1);
    // Tables inside the range, outermost first in document order.
    std::vector<TDocxTable> Tables(TDocxRange range);
    // Inline picture from JPEG bytes at `pos`, embedded in the package; no wider than the text column.
    void InsertPicture(int64_t pos, const std::string& jpeg);

    // --- fields and properties
    // Sets the result of every DOCPROPERTY field of the story whose property `value` knows.
    void UpdateDocPropertyFields(const std::function<std::optional<std::string>(const std::string&)>& value);
    TDocxCustomProperties& CustomProperties() { return FProps; }
    // w:hideSpellingErrors / w:hideGrammaticalErrors of the settings part.
    bool Hidden(const char* flag);
    void SetHidden(const char* flag, bool hidden);

    // The main document part, for tests and tools.
    const pugi::xml_document& Xml() const { return FDoc; }

private:
    friend class TDocxTable;
    struct TItem;
    struct TPara;
    void BuildMap();
    void WalkBlocks(pugi::xml_node container);
    void WalkInline(pugi::xml_node container, TPara& para);
    void WalkRun(pugi::xml_node run, TPara& para);
    uint64_t FoldParagraph(std::size_t i);
    void EnsureMap();
    void Changed();
    void Rewalk(std::size_t para);
    void Renumber(std::size_t from);
    std::size_t ParaAt(int64_t pos);
    void DeleteInPara(std::size_t para, std::size_t a, std::size_t b);
    // Deletes from (p1, o1) to (p2, o2) of two paragraphs of one parent and joins what is left of
    // p1 into p2; the text map is the caller's to mend.
    void JoinParagraphs(std::size_t p1, std::size_t o1, std::size_t p2, std::size_t o2);
    pugi::xml_node SplitAt(std::size_t para, std::size_t offset);
    pugi::xml_node RunPropsAt(int64_t pos);
    pugi::xml_document& Part(const std::string& name, bool create = false);
    std::string MainPartName() const;
    void AddRelationship(const std::string& type, const std::string& target, std::string& id);
    void EnsureDefaultContentType(const std::string& ext, const std::string& type);

    TDocxPackage FPackage;
    std::string FMainPart;
    pugi::xml_document FDoc;
    pugi::xml_node FBody;
    std::vector<std::pair<std::string, std::unique_ptr<pugi::xml_document>>> FParts;  // other parsed parts
    std::vector<std::string> FChangedParts;
    bool FDocChanged = false;
    bool FPropsChanged = false;
    TDocxCustomProperties FProps;
    pugi::xml_document FScratch;
    std::vector<TPara> FParas;
    TNodeSet FDataText;            // the w:t elements of inserted text
    std::vector<uint64_t> FMasks;  // per paragraph: one bit per small letter's low six bits (Find's quick test)
    bool FMapValid = false;
    std::size_t FNewParagraphs = 0;  // about how many paragraphs were added since the map was built
};

// Width, height and density of a JPEG from its header; nullopt when it is not one.
struct TJpegInfo {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t DpiX = 0;  // 0: unknown
    int32_t DpiY = 0;
};
std::optional<TJpegInfo> ReadJpegInfo(const std::string& bytes);

}  // namespace cvp
