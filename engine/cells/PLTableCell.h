// TPLTableCell: one cell of the table element. A value, the table cell style that decides
// how it looks (a named style shared with the styles manager, or a private copy), the text
// element that shows the value, an optional filled background, the cell's size and top-left
// corner in the table's frame, and its merge span. It is a plain object, not an element: the
// table owns the cells, and the cell's text and background become the table's sub-elements
// (until the table takes them, the cell holds them).
//
// Setters of the look copy a named style first (copy on write), so a named style is never
// changed through one cell.
//
// Record (inside the table record): merge flag, spans when merged, value type and value,
// then the style name (one length byte) or, for a private style, the style's own record.
// An integer value outside 32 bits is stored as a double, or as text when a double would
// lose digits, so that no value is corrupted.
#pragma once

#include <memory>
#include <string>

#include "engine/annotation/PLText.h"
#include "engine/annotation/StylesManager.h"
#include "engine/elements/PLShape.h"
#include "engine/foundation/Variant.h"

namespace cvp {

// Scoped: the file variables of a drawing name their kinds alike.
enum class TValueType : std::uint8_t { vtString, vtInteger, vtFloat, vtNull };

class TPLTableCell {
public:
    TPLTableCell();
    // A new cell with its text (and a background when the style is filled); the style is
    // taken as it is (a named one shared, an unnamed one the cell's own).
    static std::unique_ptr<TPLTableCell> Create1(const TVariant& cell_value, double c_width, double c_height,
                                                 std::shared_ptr<TTableCellStyle> style, TStylesManager* sman);

    const TVariant& Value() const { return FValue; }
    TValueType ValueType() const { return FValueType; }
    void SetValue(const TVariant& value);
    void UpdateText();

    const std::shared_ptr<TTableCellStyle>& CellStyle() const { return FStyle; }
    void SetCellStyle(std::shared_ptr<TTableCellStyle> Value);
    // Holds Value in place of the current style, the look left as it is (a drawing's own
    // object for a style of the same name).
    void BindStyle(std::shared_ptr<TTableCellStyle> Value) {
        if (Value) FStyle = std::move(Value);
    }
    // A private copy in place of a named style.
    void DetachStyle();
    const std::string& StoredStyleName() const { return SName; }
    TPLText* Text() const { return FText; }
    TPLShape* Background() const { return FBackground; }
    // Hands over the text or background while the cell still holds it (null otherwise).
    std::unique_ptr<TPLElement> TakeHeld(const TPLElement* e);
    // Binds elements the table owns (after reading).
    void BindText(TPLText* t) { FText = t; }
    // Shows t (owned by the table) instead of the text the cell made.
    void AdoptText(TPLText* t) {
        FTextHeld.reset();
        FText = t;
    }
    void BindBackground(TPLShape* s) { FBackground = s; }
    // Drops the references to both (the table frees them).
    void UnbindElements();
    // A new text (and a background when the style is filled), held until the table takes them.
    void MakeElements(TStylesManager* sman);

    const TVector2D& Origin() const { return FOrigin; }
    double Width() const { return FWidth; }
    double Height() const { return FHeight; }
    bool IsMerged() const { return FMerged; }
    std::uint16_t RowsNumber() const { return FRowsNumber; }
    std::uint16_t ColumnsNumber() const { return FColumnsNumber; }

    // --- the look (copy on write) --------------------------------------------------------
    const std::string& TextStyle() const { return FStyle->TextStyle(); }
    void SetTextStyle(const std::string& v);
    bool Filled() const { return FStyle->Filled(); }
    void SetFilled(bool v);
    bool TextColorOverride() const { return FStyle->TxtColorOverride(); }
    void SetTextColorOverride(bool v);
    THorizontalAlignment HorAlignment() const { return FStyle->HorAlignment(); }
    void SetHorAlignment(THorizontalAlignment v);
    TVerticalAlignment VertAlignment() const { return FStyle->VertAlignment(); }
    void SetVertAlignment(TVerticalAlignment v);
    float HorizontalMargins() const { return FStyle->HorizontalMargins(); }
    void SetHorizontalMargins(float v);
    float VerticalMargins() const { return FStyle->VerticalMargins(); }
    void SetVerticalMargins(float v);
    float TextAngle() const { return FStyle->TextAngle(); }
    void SetTextAngle(float v);
    std::uint8_t TextColor() const { return FStyle->TextColor(); }
    void SetTextColor(std::uint8_t v);
    std::uint8_t FillColor() const { return FStyle->FillColor(); }
    void SetFillColor(std::uint8_t v);
    const std::string& CellFormat() const { return FStyle->CellFormat(); }
    void SetCellFormat(const std::string& v);
    bool WordWrap() const { return FStyle->WordWrap(); }
    void SetWordWrap(bool v);
    const TCellBorderAttr& GetInsBrdrAttr(int index) const { return FStyle->GetInsBrdrAttr(index); }
    const TCellBorderAttr& GetOutBrdrAttr(int index) const { return FStyle->GetOutBrdrAttr(index); }
    void SetInsBrdrAttr(int index, const TCellBorderAttr& Value);
    void SetOutBrdrAttr(int index, const TCellBorderAttr& Value);

    // --- what the table calls ------------------------------------------------------------
    std::unique_ptr<TPLTableCell> CopyCell() const;
    // Resolves a missing style by the stored name, then UpdateGraphics.
    void SetStyles(TStylesManager* manager);
    void UpdateGraphics();
    void UpdatePosition();
    int WriteToStream(TStream& Stream, int version) const;
    // Reads no byte at or past recordEnd; raises EReadError for a damaged record.
    int ReadFromStream(TStream& Stream, TStylesManager* StylesManager, int version, std::int64_t recordEnd);
    int GetSize() const;

    // The table lays out and merges cells through these.
    TVector2D FOrigin;
    double FWidth = 0;
    double FHeight = 0;
    bool FMerged = false;
    std::uint16_t FRowsNumber = 1;
    std::uint16_t FColumnsNumber = 1;

private:
    void BackgroundRule();
    void MakeBackground();
    TStylesManager* Manager() const;
    // The stored form of the value: its type and the value itself.
    TValueType StoredType() const;

    TVariant FValue;
    TValueType FValueType = TValueType::vtString;
    std::string SName;
    std::shared_ptr<TTableCellStyle> FStyle;
    TPLText* FText = nullptr;         // owned by the table, or by FTextHeld
    TPLShape* FBackground = nullptr;  // owned by the table, or by FBackgroundHeld
    std::unique_ptr<TPLText> FTextHeld;
    std::unique_ptr<TPLShape> FBackgroundHeld;
    TStylesManager* FSM = nullptr;  // not owned
    // The style named in the record waits for a styles manager (a default stands in until then).
    bool FStylePending = false;
};

}  // namespace cvp
