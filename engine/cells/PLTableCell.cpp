/*
 * Keeps a table cell's value and style in step with the text and background elements that show
 * them, and stores the cell in a binary record. A change of value or format runs through
 * UpdateText, a change of fill through BackgroundRule, and placement waits for UpdatePosition,
 * which needs the final size, origin and text. The elements are reached through raw pointers that
 * stay valid after the table takes ownership with TakeHeld. Saving and loading share one layout,
 * so GetSize, WriteToStream and ReadFromStream have to change together.
 */
#include "engine/cells/PLTableCell.h"

#include <cmath>
#include <limits>

#include "engine/annotation/FormatLanguage.h"
#include "engine/cells/CellRecordUtils.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/StreamUtils.h"

namespace cvp {

using enum TValueType;

namespace {

constexpr double ExactIntegerLimit = 9007199254740992.0;  // 2^53: doubles hold every integer up to it

bool FitsInt32(std::int64_t v) {
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

// A number of the value (integers, reals, dates by their day count, number texts).
double NumberOf(const TVariant& v) {
    switch (v.Kind()) {
        case vkInteger: return static_cast<double>(v.AsInt64());
        case vkFloat: return v.AsDouble();
        case vkDate: return v.AsDate().Value;
        default: return VarToDouble(v);
    }
}

// Tries the same conversion that WriteToStream performs later and takes an exception as "no".
// StoredType can thus choose a type whose conversion is known to succeed before a byte is written.
bool Converts(const TVariant& v, bool integer) {
    try {
        if (integer)
            VarToInt32(v);
        else
            NumberOf(v);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

TPLTableCell::TPLTableCell() = default;

std::unique_ptr<TPLTableCell> TPLTableCell::Create1(const TVariant& cell_value, double c_width, double c_height,
                                                    std::shared_ptr<TTableCellStyle> style, TStylesManager* sman) {
    auto c = std::make_unique<TPLTableCell>();
    c->FValue = cell_value;
    c->FWidth = c_width;
    c->FHeight = c_height;
    // A null style becomes a fresh default, so the later steps can read the style without a check.
    c->FStyle = style ? std::move(style) : std::make_shared<TTableCellStyle>();
    c->MakeElements(sman);
    return c;
}

void TPLTableCell::MakeElements(TStylesManager* sman) {
    FSM = sman;
    if (!FStyle) FStyle = std::make_shared<TTableCellStyle>();
    FTextHeld = std::make_unique<TPLText>();
    FText = FTextHeld.get();
    FText->SetStyles(sman);
    FText->SetLineStyle(65535);
    FText->SetLineWidth(1);
    // The text style goes in before the colour and angle, so the cell's own settings are the last
    // ones applied to the text.
    FText->SetTextStyle(sman ? sman->GetTextStyleInstance(FStyle->TextStyle()) : std::make_shared<TTxtStyle>());
    if (FStyle->TxtColorOverride()) FText->SetColor(FStyle->TextColor());
    if (std::fabs(FStyle->TextAngle()) > 0) FText->SetAngle(FStyle->TextAngle());
    UpdateText();
    // Both margins come off the wrapping width: a cell 40 wide with margins of 2 wraps its text at
    // 36.
    if (FStyle->WordWrap()) FText->SetTextWidth(FWidth - 2 * FStyle->HorizontalMargins());
    FBackgroundHeld.reset();
    FBackground = nullptr;
    if (FStyle->Filled()) {
        // The rectangle is built at zero here because the cell may not have been placed yet;
        // UpdatePosition rewrites its points from FOrigin.
        FBackgroundHeld = TPLShape::Rectangle(ZeroVector3D, XAxis3F, YAxis3F, FWidth, FHeight, TFillType::Opaque);
        FBackground = FBackgroundHeld.get();
        FBackground->SetColor(FStyle->FillColor());
        FBackground->SetStyles(sman);
    }
}

// The manager the text already uses wins over the one stored in the cell. The result can be null,
// and callers check it before looking up a style or format.
TStylesManager* TPLTableCell::Manager() const {
    if (FText)
        if (TStylesManager* m = FText->Manager()) return m;
    return FSM;
}

// Ownership moves out while FText or FBackground keeps pointing at the same object, so the cell
// goes on updating it. A second call for that element returns null, since the holder is empty by
// then; the test of e keeps a null argument from matching an empty holder.
std::unique_ptr<TPLElement> TPLTableCell::TakeHeld(const TPLElement* e) {
    if (e && e == FTextHeld.get()) return std::move(FTextHeld);
    if (e && e == FBackgroundHeld.get()) return std::move(FBackgroundHeld);
    return nullptr;
}

// Elements still held by the cell are destroyed here, while those the table has taken are merely
// forgotten.
void TPLTableCell::UnbindElements() {
    FText = nullptr;
    FBackground = nullptr;
    FTextHeld.reset();
    FBackgroundHeld.reset();
}

// --- value ----------------------------------------------------------------------------

void TPLTableCell::SetValue(const TVariant& value) {
    FValue = value;
    UpdateText();
}

void TPLTableCell::UpdateText() {
    // A cell that has just been read may have no text bound yet; the value is kept and there is
    // nothing to show.
    if (!FText || !FStyle) return;
    const std::string& format = FStyle->CellFormat();
    if (format.empty()) {
        FText->SetText(VarToStr(FValue));
        return;
    }
    switch (FValue.Kind()) {
        // A null value shows as empty text and leaves before the format's prefix and suffix could
        // be added.
        case vkNull: FText->SetText(std::string()); return;
        case vkInteger: FValueType = vtInteger; break;
        case vkFloat: FValueType = vtFloat; break;
        default: FValueType = vtString; break;
    }
    TStylesManager* sm = Manager();
    const std::shared_ptr<TValueFormat> vf = sm ? sm->GetValueFormat(format) : nullptr;
    if (!vf) return;
    std::string text;
    try {
        const TValueFormatLocale& fs = InvariantValueFormatLocale();
        if (FValueType == vtString)
            text = VarToStr(FValue);
        else if (vf->FormatType() == ftDateTime)
            text = FormatDateTime(vf->FormatString(), NumberOf(FValue), fs);
        else
            text = FormatFloat(vf->FormatString(), NumberOf(FValue), fs);
    } catch (const std::exception&) {
        // A value the format cannot take shows as it is.
        text = VarToStr(FValue);
    }
    // Prefix and suffix also surround a value that fell back to its plain form. With prefix "~"
    // and suffix " mm", the text "12" shows as "~12 mm".
    FText->SetText(vf->Prefix() + text + vf->Suffix());
}

// --- style ----------------------------------------------------------------------------

void TPLTableCell::DetachStyle() {
    // A style without a name is private already, so repeated setter calls copy it once at most.
    // Replacing the pointer leaves other cells that share the named style untouched, and clearing
    // the copy's name makes the record carry the whole style instead of a reference.
    if (!FStyle->Name().empty()) {
        FStyle = FStyle->CopyStyle();
        FStyle->SetName("");
    }
}

void TPLTableCell::SetCellStyle(std::shared_ptr<TTableCellStyle> Value) {
    if (!Value) return;
    FStyle = std::move(Value);
    if (!FText) return;
    TStylesManager* sm = Manager();
    // Without a manager, a text whose own style is unnamed keeps that style when the new cell
    // style names none. In the other cases the text style is replaced, so a named style from the
    // previous look does not linger.
    if (!FStyle->TextStyle().empty() || (FText->TextStyle() && !FText->TextStyle()->Name().empty()))
        FText->SetTextStyle(sm ? sm->GetTextStyleInstance(FStyle->TextStyle()) : std::make_shared<TTxtStyle>());
    else if (sm)
        FText->SetTextStyle(sm->GetTextStyleInstance(""));
    if (FStyle->TxtColorOverride()) FText->SetColor(FStyle->TextColor());
    FText->SetAngle(FStyle->TextAngle());
    BackgroundRule();
    UpdateText();
}

void TPLTableCell::MakeBackground() {
    // FOrigin is the top-left corner and the rectangle grows upwards, so it starts one height
    // lower. With the origin at (10, -5) and a height of 8 it starts at (10, -13). The new shape
    // is held here until the table takes it.
    FBackgroundHeld =
        TPLShape::Rectangle({FOrigin.x, FOrigin.y - FHeight, 0}, XAxis3F, YAxis3F, FWidth, FHeight, TFillType::Opaque);
    FBackground = FBackgroundHeld.get();
}

// Brings the background in line with the style's fill flag and can be called repeatedly: an
// existing shape is recoloured, a missing one made, an unwanted one released.
void TPLTableCell::BackgroundRule() {
    if (FStyle->Filled()) {
        if (!FBackground) MakeBackground();
        FBackground->SetColor(FStyle->FillColor());
        FBackground->SetStyles(Manager());
        return;
    }
    if (!FBackground) return;
    // A background the drawing knows is marked deleted for it; the cell lets go of it either way.
    if (FBackground->ID() != 0) FBackground->SetDeleted(true);
    // The shape is freed here if the cell still holds it; otherwise it belongs to the table, and
    // clearing the pointer is enough.
    if (FBackground == FBackgroundHeld.get()) FBackgroundHeld.reset();
    FBackground = nullptr;
}

void TPLTableCell::SetTextStyle(const std::string& v) {
    DetachStyle();
    FStyle->SetTextStyle(v);
    // Without a manager the new name is recorded in the style, but the text keeps its present text
    // style.
    if (FText)
        if (TStylesManager* sm = Manager()) FText->SetTextStyle(sm->GetTextStyleInstance(v));
}

void TPLTableCell::SetFilled(bool v) {
    DetachStyle();
    FStyle->SetFilled(v);
    BackgroundRule();
}

// Switching the override off has to give the text the colour of its text style again, because the
// cell's colour was written into the text itself.
void TPLTableCell::SetTextColorOverride(bool v) {
    DetachStyle();
    FStyle->SetTxtColorOverride(v);
    if (!FText) return;
    if (v)
        FText->SetColor(FStyle->TextColor());
    else if (FText->TextStyle())
        FText->SetColor(FText->TextStyle()->TextColor());
}

// Alignment and margins are inputs of UpdatePosition; setting them changes the style, and the text
// moves at the next call of that method.
void TPLTableCell::SetHorAlignment(THorizontalAlignment v) {
    DetachStyle();
    FStyle->SetHorAlignment(v);
}

void TPLTableCell::SetVertAlignment(TVerticalAlignment v) {
    DetachStyle();
    FStyle->SetVertAlignment(v);
}

void TPLTableCell::SetHorizontalMargins(float v) {
    DetachStyle();
    FStyle->SetHorizontalMargins(v);
}

void TPLTableCell::SetVerticalMargins(float v) {
    DetachStyle();
    FStyle->SetVerticalMargins(v);
}

void TPLTableCell::SetTextAngle(float v) {
    DetachStyle();
    FStyle->SetTextAngle(v);
    if (FText) FText->SetAngle(v);
}

void TPLTableCell::SetTextColor(std::uint8_t v) {
    DetachStyle();
    // The text is not recoloured at this point; UpdateGraphics passes the colour on when the
    // override is set.
    FStyle->SetTextColor(v);
}

void TPLTableCell::SetFillColor(std::uint8_t v) {
    DetachStyle();
    FStyle->SetFillColor(v);
    // The colour is remembered even when the cell is not filled, so a later SetFilled(true) finds
    // it through BackgroundRule.
    if (!FStyle->Filled()) return;
    if (!FBackground) MakeBackground();
    FBackground->SetColor(v);
    FBackground->SetStyles(Manager());
}

void TPLTableCell::SetCellFormat(const std::string& v) {
    DetachStyle();
    FStyle->SetCellFormat(v);
    UpdateText();
}

void TPLTableCell::SetWordWrap(bool v) {
    DetachStyle();
    FStyle->SetWordWrap(v);
}

void TPLTableCell::SetInsBrdrAttr(int index, const TCellBorderAttr& Value) {
    DetachStyle();
    FStyle->SetInsBrdrAttr(index, Value);
}

void TPLTableCell::SetOutBrdrAttr(int index, const TCellBorderAttr& Value) {
    DetachStyle();
    FStyle->SetOutBrdrAttr(index, Value);
}

// --- what the table calls -------------------------------------------------------------

std::unique_ptr<TPLTableCell> TPLTableCell::CopyCell() const {
    // A named style is shared with the copy, while a private one is duplicated; otherwise an edit
    // of either cell would change both.
    std::shared_ptr<TTableCellStyle> style = FStyle->Name().empty() ? FStyle->CopyStyle() : FStyle;
    auto c = Create1(FValue, FWidth, FHeight, std::move(style), Manager());
    // Set after Create1, because UpdateText determines the type just for styles that have a format
    // and would leave the copy at the default.
    c->FValueType = FValueType;
    if (FMerged) {
        c->FMerged = true;
        c->FRowsNumber = FRowsNumber;
        c->FColumnsNumber = FColumnsNumber;
    }
    // The origin is not copied, so whoever places the copy sets FOrigin and calls UpdatePosition
    // again.
    c->UpdatePosition();
    return c;
}

void TPLTableCell::SetStyles(TStylesManager* manager) {
    FSM = manager;
    // A style that was already resolved is kept; the lookup by stored name runs for a missing or
    // pending one once a manager is available.
    if ((!FStyle || FStylePending) && manager) {
        FStyle = manager->GetTableCellStyle(SName);
        FStylePending = false;
    }
    if (!FStyle) FStyle = std::make_shared<TTableCellStyle>();
    UpdateGraphics();
}

void TPLTableCell::UpdateGraphics() {
    if (!FText || !FStyle) return;
    FText->SetAngle(FStyle->TextAngle());
    if (FStyle->TxtColorOverride()) FText->SetColor(FStyle->TextColor());
    FText->SetLineStyle(65535);
    FText->SetLineWidth(1);
    BackgroundRule();
}

// Computes where the text's anchor must go so that its box sits in the cell as the style's
// alignment and margins ask. It depends on the text, style, size and origin, so it has to run
// after any of them changes.
void TPLTableCell::UpdatePosition() {
    if (!FText || !FStyle) return;
    const int al = FText->TextStyle() ? static_cast<int>(FText->TextStyle()->Alignment()) : 0;
    const double W = FText->MaxStringWidth(), H = FText->AllStringsHeight();
    // The text style's alignment packs two choices into one number: the quotient by 3 is
    // horizontal and the remainder vertical. A value of 5 gives hp = 1 and vp = 2, so the anchor
    // lies at half the width and the full height of the text box.
    const int hp = al / 3, vp = al % 3;
    const double a = hp == 0 ? 0 : hp == 1 ? W / 2 : W;
    const double b = vp == 0 ? 0 : vp == 1 ? H / 2 : H;
    const float angle = static_cast<float>(FStyle->TextAngle() * Pi / 180);
    const double s = std::sin(angle), c = std::cos(angle);
    // The anchor offset is turned by the text angle together with the box, since the text rotates
    // about its anchor.
    const double ax = a * c - b * s, by = a * s + b * c;
    TRange2D R = Range2DFromPoint({0, 0});
    Range2DAddPoint(R, {W * c - H * s, W * s + H * c});
    const double hm = FStyle->HorizontalMargins(), vm = FStyle->VerticalMargins();
    double dx = 0, dy = 0;
    switch (FStyle->HorAlignment()) {
        case haLeft: dx = hm + ax - R.Xmin; break;
        // For a cell 50 wide and an unrotated text 20 wide anchored at its middle, dx = (50 + 0 -
        // 20) / 2 + 10 - 0 = 25, the middle of the cell.
        case haCenter: dx = (FWidth + R.Xmin - R.Xmax) / 2 + ax - R.Xmin; break;
        default: dx = FWidth - hm + ax - R.Xmax; break;
    }
    switch (FStyle->VertAlignment()) {
        case vaBottom: dy = vm - FHeight + by - R.Ymin; break;
        // Vertical offsets run downwards from the top edge. With a cell 10 high and a text 4 high
        // anchored at its top, dy = -(10 + 4) / 2 + 4 = -3, which leaves 3 above and 3 below.
        case vaCenter: dy = -(FHeight + R.Ymax - R.Ymin) / 2 + by - R.Ymin; break;
        default: dy = by - vm - R.Ymax; break;
    }
    FText->SetOrigin({FOrigin.x + dx, FOrigin.y + dy, 0});
    if (FBackground) {
        // The points are rewritten in place, so the shape keeps its identity while following a new
        // cell size or origin.
        FBackground->PolylineGeometry()->SetData(
            RectanglePoints({FOrigin.x, FOrigin.y - FHeight, 0}, XAxis3F, YAxis3F, FWidth, FHeight, false), true, true);
        FBackground->OnChange(nullptr);
    }
}

// --- record ---------------------------------------------------------------------------

TValueType TPLTableCell::StoredType() const {
    switch (FValueType) {
        case vtNull: return vtNull;
        case vtString: return vtString;
        case vtInteger:
            if (FValue.Kind() == vkInteger) {
                const std::int64_t v = FValue.AsInt64();
                if (FitsInt32(v)) return vtInteger;
                // 3000000000 does not fit 32 bits and goes out as a double; 2^60 is above the
                // limit and goes out as text.
                return std::fabs(static_cast<double>(v)) <= ExactIntegerLimit ? vtFloat : vtString;
            }
            // A value of another kind is tried as a 32-bit integer, then as a double, and ends as
            // text if neither conversion works.
            return Converts(FValue, true) ? vtInteger : Converts(FValue, false) ? vtFloat : vtString;
        default: return Converts(FValue, false) ? vtFloat : vtString;
    }
}

int TPLTableCell::GetSize() const {
    // The 2 covers the merge flag and the type byte, the 4 both spans. A merged cell with a real
    // value and an 8-character style name takes 2 + 4 + 8 + 1 + 8 = 23 bytes.
    int n = 2 + (FMerged ? 4 : 0);
    switch (StoredType()) {
        case vtInteger: n += 4; break;
        case vtFloat: n += 8; break;
        case vtString: n += 4 + static_cast<int>(AnsiLength(VarToStr(FValue), INT32_MAX)); break;
        default: break;
    }
    const std::string name = FStylePending ? SName : FStyle->Name();
    if (!name.empty()) return n + 1 + static_cast<int>(AnsiLength(name, 255));
    return n + FStyle->GetSize(0);
}

int TPLTableCell::WriteToStream(TStream& Stream, int version) const {
    const std::int64_t start = Stream.Position();
    WriteValue<std::uint8_t>(Stream, FMerged ? 1 : 0);
    if (FMerged) {
        WriteValue<std::uint16_t>(Stream, FRowsNumber);
        WriteValue<std::uint16_t>(Stream, FColumnsNumber);
    }
    const TValueType t = StoredType();
    WriteValue<std::uint8_t>(Stream, static_cast<std::uint8_t>(t));
    switch (t) {
        case vtInteger:
            WriteValue<std::int32_t>(
                Stream, FValue.Kind() == vkInteger ? static_cast<std::int32_t>(FValue.AsInt64()) : VarToInt32(FValue));
            break;
        case vtFloat: WriteValue<double>(Stream, NumberOf(FValue)); break;
        case vtString: {
            const std::string s = VarToStr(FValue);
            const auto n = static_cast<std::int32_t>(AnsiLength(s, INT32_MAX));
            WriteValue<std::int32_t>(Stream, n);
            WriteFixedAnsi(Stream, s, n);
            break;
        }
        default: break;
    }
    const std::string name = FStylePending ? SName : FStyle->Name();
    if (!name.empty()) {
        const std::int64_t n = AnsiLength(name, INT32_MAX);
        // The length has one byte, so a longer name raises an error instead of being cut to a
        // different name. The flag and value are already in the stream by then.
        if (n > 255) throw EWriteError("table cell: the style name \"" + name + "\" is longer than 255 characters");
        WriteValue<std::uint8_t>(Stream, static_cast<std::uint8_t>(n));
        WriteFixedAnsi(Stream, name, static_cast<int>(n));
    } else {
        // No length byte precedes a private style; ReadFromStream recognises it by a zero first
        // byte, which belongs to the style's own record.
        FStyle->WriteToStream(Stream, version);
    }
    return static_cast<int>(Stream.Position() - start);
}

int TPLTableCell::ReadFromStream(TStream& Stream, TStylesManager* StylesManager, int version, std::int64_t recordEnd) {
    const std::int64_t start = Stream.Position();
    // Has to be called before each read with the bytes that read needs. It compares with the space
    // left instead of adding n to the position, and refuses the negative lengths a damaged record
    // can contain.
    auto need = [&](std::int64_t n, const char* what) {
        if (n < 0 || n > recordEnd - Stream.Position())
            throw EReadError(std::string("table cell: ") + what + " runs past the record");
    };
    need(2, "the cell");
    FMerged = ReadValue<std::uint8_t>(Stream) != 0;
    if (FMerged) {
        // Two spans of two bytes and the type byte that follows them, which makes five.
        need(5, "the merge span");
        FRowsNumber = ReadValue<std::uint16_t>(Stream);
        FColumnsNumber = ReadValue<std::uint16_t>(Stream);
    }
    const std::uint8_t t = ReadValue<std::uint8_t>(Stream);
    // vtNull is the last enumerator, so a larger byte has no meaning; it is refused before the
    // cast.
    if (t > static_cast<std::uint8_t>(vtNull))
        throw EReadError("table cell: value type " + std::to_string(t) + " is unknown");
    FValueType = static_cast<TValueType>(t);
    switch (FValueType) {
        case vtInteger:
            need(4, "the integer value");
            FValue = TVariant(static_cast<std::int64_t>(ReadValue<std::int32_t>(Stream)));
            break;
        case vtFloat:
            need(8, "the real value");
            FValue = TVariant(ReadValue<double>(Stream));
            break;
        case vtString: {
            need(4, "the text length");
            const std::int32_t n = ReadValue<std::int32_t>(Stream);
            need(n, "the text value");
            FValue = TVariant(ReadFixedAnsi(Stream, n));
            break;
        }
        default: break;
    }
    need(1, "the style name length");
    const std::uint8_t len = ReadValue<std::uint8_t>(Stream);
    if (len != 0) {
        need(len, "the style name");
        SName = ReadFixedAnsi(Stream, len);
        FStyle = StylesManager ? StylesManager->GetTableCellStyle(SName) : nullptr;
        // The name stays in SName, and SetStyles repeats the lookup when a manager arrives.
        FStylePending = !FStyle;
        if (!FStyle) FStyle = std::make_shared<TTableCellStyle>();
    } else {
        // The zero just read is the first byte of the style's record, so the position goes back
        // for the style to read it.
        Stream.SetPosition(Stream.Position() - 1);
        auto style = std::make_shared<TTableCellStyle>();
        const std::int64_t at = Stream.Position();
        // The style reads from a copy of the record's remaining bytes and so cannot run into the
        // data after recordEnd. The size is at least 1, as the check before the length byte
        // passed.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(recordEnd - at));
        Stream.ReadBuffer(bytes.data(), bytes.size());
        TMemoryStream window(std::move(bytes));
        style->ReadFromStream(window, version);
        // The real stream advances by what the style consumed: from 100, a style of 37 bytes
        // leaves it at 137.
        Stream.SetPosition(at + window.Position());
        FStyle = std::move(style);
    }
    FSM = StylesManager;
    return static_cast<int>(Stream.Position() - start);
}

}  // namespace cvp
