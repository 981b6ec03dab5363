// TPLTable: the table element (etTable). A grid of styled cells in a plane of the drawing: an
// optional title row, header, data and footer rows, cells merged over rectangles, and an
// optional break of a tall table into parts placed beside, below or above each other, with
// the header and footer rows repeated in every part.
//
// Structure: the table owns its cells; rows and columns (TPLTableCellsCollection) list them,
// a merged cell standing in every position it covers. What the drawing shows are the
// table's sub-elements, in this order: each new cell's text and background (row by row),
// the border lines, the repeated texts, the repeated backgrounds. Everything lies in the
// table's local frame (x along X_Axe, y along Normal x X_Axe, the table growing towards -y
// from its top-left corner FOrigin).
//
// Layout: FitColumnWidth and FitRowHeight grow sizes to the texts, PlaceCells places the cells
// and breaks the table into parts, BuildBorders joins equal border segments into lines and
// rebuilds the sub-element list, UpdateRange sets the range. Edits run them at once, or once
// at EndUpdate inside BeginUpdate ... EndUpdate.
//
// Record: the complex part, origin, axes, the table style (its name or its record), the
// counts, the parts settings, the row heights and kinds, the column widths, the number of
// border lines and the records of the new cells. Every count, span and length read is
// checked against the record; a damaged table record is refused.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/cells/PLTableCell.h"
#include "engine/elements/PLComplexElement.h"
#include "engine/elements/PLLine.h"

namespace cvp {

class TPLTextNode;

enum TCellsCollectionType : std::uint8_t { cctTitleRow, cctHeaderRow, cctDataRow, cctFooterRow, cctColumn };

// One row or one column: the cells in order (not owned), its kind and its size.
class TPLTableCellsCollection {
public:
    int Count() const { return static_cast<int>(FCells.size()); }
    TCellsCollectionType CellsType() const { return FType; }
    void SetCellsType(TCellsCollectionType t) { FType = t; }
    double CellsHeight() const { return FSize; }
    double CellsWidth() const { return FSize; }
    // |val|; nothing within 1e-7 of the size; otherwise the size and every entry's height (width).
    void SetCellsHeight(double val);
    void SetCellsWidth(double val);
    // Sets the cell's height (row) or width (column) to the size; answers its index.
    int AddCell(TPLTableCell* cell);
    std::unique_ptr<TPLTableCellsCollection> CloneEmpty() const;
    // The style itself when named, else a private copy per entry.
    void SetCellsStyle(const std::shared_ptr<TTableCellStyle>& style);
    TPLTableCell* GetCell(int ind) const;
    void SetCell(int ind, TPLTableCell* value);
    bool BreakRow() const { return FBreakRow; }

    std::vector<TPLTableCell*> FCells;
    TCellsCollectionType FType = cctTitleRow;
    double FSize = 0;
    bool FBreakRow = false;
};

class TPLTable : public TPLComplexElement {
public:
    TPLTable();
    TPLTable(const std::string& table_name, const TVector3D& origin, const TVector3F& normal, const TVector3F& x_axe,
             int col_number, int row_number, int rows_height, double columns_width, std::shared_ptr<TTableStyle> style,
             TCellsCollectionType r1_type, TCellsCollectionType r2_type, TCellsCollectionType r3_type,
             TStylesManager* sman);
    ~TPLTable() override;

    // --- access ---------------------------------------------------------------------------
    const std::string& Name() const { return FTableName; }
    const std::shared_ptr<TTableStyle>& Style() const { return FStyle; }
    const TVector3D& Origin() const { return FOrigin; }
    void SetOrigin(const TVector3D& v) { FOrigin = v; }
    const TVector3F& Normal() const { return FNormal; }
    void SetNormal(const TVector3F& v) { FNormal = v; }
    const TVector3F& X_Axe() const { return FX_Axe; }
    const TMatrix4x4D& ModMatrix() const { return Mod_Mat; }
    int RowsNumber() const { return static_cast<int>(FRows.size()); }
    int ColumnsNumber() const { return static_cast<int>(FColumns.size()); }
    double Width() const { return FWidth; }
    double Height() const { return FHeight; }
    int PartsCount() const { return FPartsCount; }
    bool BreakToParts() const { return FBreakToParts; }
    double BreakHeight() const { return FBreakHeight; }
    double PartsOffset() const { return FPartsOffset; }
    bool RepeatHeaders() const { return FRepeatHeaders; }
    bool RepeatFooters() const { return FRepeatFooters; }
    TTablePartsPlacement PartsPlacement() const { return FPartsPlacement; }
    bool Completed() const { return FCompleted; }
    const std::vector<TPLLine*>& Borders() const { return FBorders; }
    const std::vector<TPLText*>& RepeatedTexts() const { return FRepeatTxt; }
    const std::vector<TPLShape*>& RepeatedBackgrounds() const { return FRepeatBG; }
    // The step from one part to the next.
    TVector2D PartStep() const { return {pdx, pdy}; }

    TPLTableCellsCollection* GetRow(int index) const;
    TPLTableCellsCollection* GetColumn(int index) const;
    TPLTableCell* GetCell(int row, int clmn) const;
    TVariant GetCellValue(int row, int column) const;
    double GetColumnWidth(int column) const { return FColumns.at(static_cast<std::size_t>(column))->FSize; }
    double GetRowHeight(int row) const { return FRows.at(static_cast<std::size_t>(row))->FSize; }
    bool ColumnByName(const std::string& name, int& c_index) const;
    bool FindCell(const TPLText* te, int& ri, int& ci) const;
    // Position (r, c) holds a new cell: r is 0 or the entry differs from the one above.
    bool IsNewCell(int r, int c) const;

    // --- editing ------------------------------------------------------------------------
    void BeginUpdate() { FUpdating = true; }
    void EndUpdate();
    int AddRow();
    int AddColumn();
    void InsertRow(int ind);
    void InsertColumn(int ind);
    void DeleteRow(int ind);
    void DeleteColumn(int ind);
    void SetRowsNumber(int Value);
    void SetColumnsNumber(int Value);
    void SetColumnWidth(int ind, double Value);
    void SetRowHeight(int ind, double Value);
    void SetCellValue(int ri, int ci, const TVariant& value);
    // False when the rectangle leaves the table, is empty or touches a merged cell.
    bool MergeCells(int start_column, int start_row, int columns, int rows);
    // False unless (cell_row, cell_column) is the first position of a merged cell.
    bool SplitCell(int cell_column, int cell_row);
    void SetBreakToParts(bool Value);
    void SetBreakHeight(double Value);
    void SetPartsOffset(double Value);
    void SetPartsPlacement(TTablePartsPlacement Value);
    void SetRepeatHeaders(bool Value);
    void SetRepeatFooters(bool Value);
    void SetRotateMatrix(const TMatrix4x4D& rm);
    void SetStyle(std::shared_ptr<TTableStyle> Value);
    void Rebuild(bool cells_size);
    // A private copy of the table style in place of a named one.
    void DetachStyle();
    // The named styles of the table and of its cells (cell styles and the text styles they
    // name) are made known to sm (added when sm has none of that name); the table and the
    // cells then hold sm's objects.
    void UseDocumentStyles(TStylesManager& sm);
    // Each cell once, row by row.
    std::vector<TPLTableCell*> CellList() const;

    // --- layout -------------------------------------------------------------------------
    void FitColumnWidth(int index, bool forced);
    void FitRowHeight(int index, bool forced);
    void PlaceCells();
    void BuildBorders();
    void UpdateRange();
    // The offset of the header copies in part `part` (0 for part 0) and of the footer copies
    // in part `part` (0 for the last part), in the table's frame.
    TVector2D HeaderOffset(int part) const;
    TVector2D FooterOffset(int part) const;

    // --- element ------------------------------------------------------------------------
    TMatrix4x4D GetModelMatrix() const override;
    TVector3D OwnPointToModel(const TVector3D& v, const TP_Geometry* g) const override;
    TVector3D OwnAxeToModel(const TVector3D& v) const override;
    TMatrix4x4D OwnRealMatrix(const TMatrix4x4D& m) const override;
    void OnChange(TPLElement* Sender) override;
    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    std::unique_ptr<TPLElement> CopyElement() const override;
    std::unique_ptr<TPLElement> CopyElement2() const override { return CopyElement(); }
    bool CalcElementRange(const TMatrix4x4D& tm, std::uint16_t aspects, TRange3D& rng) const override;
    void GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) override;
    void GenerateGraphics() override;
    void Translate(const TVector3D& value, bool OwnerCall) override;
    void Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall) override;
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall) override;
    void ScaleUniform(double value, const TVector3D& point, bool OwnerCall) override;
    void Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) override;
    void Transform(const TMatrix4x4D& mat, bool OwnerCall) override;
    void Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) override;
    void SetStyles(TElementStyles* sman) override;
    void ProjectToXYPlane(bool OwnerCall) override;
    const char* KindWord() const override { return "Table"; }
    void FillKindProperties(TKindProperties& p) const override;

    TStylesManager* Manager() const { return FSM ? FSM->NamedStyles() : nullptr; }

private:
    TPLTableCell* NewCell(const TVariant& value, double w, double h, const std::shared_ptr<TTableCellStyle>& style);
    // Frees a cell of the grid with its text and background.
    void FreeCell(TPLTableCell* cell);
    std::unique_ptr<TPLTableCellsCollection> CreateRow(int cell_number, double r_height,
                                                       const std::shared_ptr<TTableCellStyle>& row_style);
    void BuildCells(int col_number, int row_number, int rows_height, double columns_width,
                    const std::vector<std::string>& headers, TCellsCollectionType r1_type, TCellsCollectionType r2_type,
                    TCellsCollectionType r3_type);
    std::string RowStyleName(TCellsCollectionType kind) const;
    std::shared_ptr<TTableCellStyle> RowStyle(TCellsCollectionType kind) const;
    double LinesHeight(TCellsCollectionType kind, int lines) const;
    void AfterEdit(bool modified);
    void MoveRowUp(int r, double s);
    // The top of row r, and the top of part `part` below its repeated headers (table frame).
    double topOfRow(int r) const;
    double partTop(int part) const;
    void DrawParts(const TRenderSettings& rs, TViewOptions& VO, bool flag, int mode);
    // Binds the sub-elements attached after reading; false when they do not fit the grid.
    bool BindReadElements();
    bool TitleFromNode(TPLTextNode& node);
    // New texts and backgrounds for every cell (a table whose stored parts do not fit).
    void RemakeCellElements();
    void CheckNewCellSpans(TStream& Stream, int r, int c, const TPLTableCell& cell) const;
    void ReadCells(TStream& Stream, int version);

    std::shared_ptr<TTableStyle> FStyle;
    std::vector<std::unique_ptr<TPLTableCellsCollection>> FRows;
    std::vector<std::unique_ptr<TPLTableCellsCollection>> FColumns;
    std::unordered_map<const TPLTableCell*, std::unique_ptr<TPLTableCell>> FCellStore;
    std::string FTableName;
    double FWidth = 0, FHeight = 0;
    double FBreakHeight = 0, FPartsOffset = 0;
    double pdx = 0, pdy = 0, fh = 0;
    TVector3D FOrigin;
    TVector3F FNormal{0, 0, 1};
    TVector3F FX_Axe{1, 0, 0};
    TMatrix4x4D Mod_Mat = IdentityMatrix;
    std::uint8_t la = 0;
    bool FCompleted = false;
    bool FUpdating = false;
    bool FEditMode = false;
    bool FLayingOut = false;
    bool FBreakToParts = false;
    bool FRepeatHeaders = false, FRepeatFooters = false;
    TTablePartsPlacement FPartsPlacement = tppBottom;
    int FPartsCount = 1;
    std::vector<TPLLine*> FBorders;    // owned as sub-elements
    std::vector<TPLText*> FRepeatTxt;  // owned as sub-elements
    std::vector<TPLShape*> FRepeatBG;  // owned as sub-elements
    // Per row: its top in the table's frame and its part (set by PlaceCells).
    std::vector<double> FRowTop;
    std::vector<int> FRowPart;
    TRange3D FLocalRange;
};

}  // namespace cvp
