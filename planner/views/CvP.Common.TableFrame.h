#pragma once
// `TCommonTableFrame`: the base of the planner's element tables — one tree-list grid with natural
// sorting, the shared look (expanded group rows on the table colour), the column fit on resize,
// export of every row to an Excel workbook, and the grid's top-level rows as a report table
// (`TFrameReportTable`) for the report generator.
#include "planner/kit/CvP.Common.Frame.h"
#include "planner/model/CvP.Util.ReportInterface.h"

#include <QColor>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace cvp {

// Background of an expanded group row: red 72, green 130, blue 170.
inline const QColor GroupRowColor{72, 130, 170};

// A table's caption as an Excel sheet may be named: at most 31 characters, the characters a
// sheet's name may not hold ([]:*?/\) as blanks, no blank or apostrophe at its ends.
std::string ExcelSheetName(const std::string& caption);

class TCommonTableFrame : public TCommonCvPFrame {
    Q_OBJECT
public:
    explicit TCommonTableFrame(QWidget* parent = nullptr);
    ~TCommonTableFrame() override;

    QTreeWidget* Grid() const { return FGrid; }

    virtual std::string GetTableName() = 0;
    virtual TReportTableType GetTableType() { return rttMandatory; }
    virtual void Rebuild() {}
    virtual void Save() = 0;
    virtual void Load() = 0;
    // A new report table over the grid's top-level rows as they are now.
    virtual std::shared_ptr<IReportTable> GetReportTable();

    // Asks for a file ("Сохранить в Excel", the name given the extension "xlsx" before the dialog asks
    // about replacing a file) and exports the grid to it; a failed export is shown.
    void SaveToExcel();
    // Every row (children under their groups, as outline levels) of the visible columns that show
    // some text (not the tick column: check boxes under a picture), with the column captions as the
    // first row (none where the header shows a picture), wrapped and whole in a row as high as the
    // grid's header shows them; values only, no colours or borders. The sheet is named after the
    // table (`ExcelSheetName` of `GetTableName`). A cell that reads as a number in the grid's format
    // (`NumberText`: "12 400", "1 350.0") is written as that number, other cells and those of text
    // columns as their text ("001").
    // The columns are as wide as the grid shows them (as many digits of the font wide).
    // A new file is made as the user's files are (umask), a replaced one keeps its permissions.
    // Raises on failure.
    void ExportToExcel(const std::filesystem::path& file);
    // Whether a column's cells are exported as text even where they read as numbers.
    virtual bool IsTextColumn(int /*column*/) const { return false; }
    // When the visible columns fall short of the grid's width and more than two are visible, the
    // third and later visible columns share what the first two leave.
    void FitColumns();
    // Whether an item is drawn as an expanded group row.
    static bool IsExpandedGroup(const QTreeWidgetItem& item);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int ColumnWidth(int logical) const;  // a hidden column's last width
    QTreeWidget* FGrid;
    std::map<int, int> FWidths;
};

// The grid's top-level rows through the report interface; columns by caption with line breaks
// as blanks. Two columns of one caption: the first one counts. The texts are copied when it is
// made (on the UI thread), so the report task reads it without touching the grid.
class TFrameReportTable : public IReportTable {
public:
    explicit TFrameReportTable(TCommonTableFrame* owner);
    std::string TableName() override;
    int32_t RowCount() override;
    // The cell's display text; Null for an unknown caption or a row outside 0..RowCount-1.
    TQsVariant Col(const std::string& name, int32_t row) override;
    TReportTableType GetType() override;

private:
    std::string FName;
    TReportTableType FType;
    std::map<std::string, int> FCols;
    std::vector<std::vector<std::string>> FRows;
};

}  // namespace cvp
