#include "engine/annotation/TableCellStyle.h"

namespace cvp {

namespace {

TTableCellSettings DefaultCellSettings() {
    TTableCellSettings s;
    s.TextAlignmentH = haCenter;
    s.TextAlignmentV = vaCenter;
    s.HorizontalMargins = 1.0f;
    s.VerticalMargins = 1.0f;
    for (auto& b : s.InsideBorders) b = {true, DefaultLineAttr()};
    for (auto& b : s.OutsideBorders) b = {true, DefaultLineAttr()};
    return s;
}

bool CellPropertyDiffers(int n, const TTableCellSettings& a, const TTableCellSettings& b) {
    switch (n) {
        case TTableCellStyle::pnTextStyle: return a.TxtStyle != b.TxtStyle;
        case TTableCellStyle::pnHorAlignment: return a.TextAlignmentH != b.TextAlignmentH;
        case TTableCellStyle::pnVertAlignment: return a.TextAlignmentV != b.TextAlignmentV;
        case TTableCellStyle::pnHorizontalMargins: return SingleDiffers(a.HorizontalMargins, b.HorizontalMargins);
        case TTableCellStyle::pnVerticalMargins: return SingleDiffers(a.VerticalMargins, b.VerticalMargins);
        case TTableCellStyle::pnTextAngle: return SingleDiffers(a.TxtAngle, b.TxtAngle);
        case TTableCellStyle::pnFilled: return a.Filled != b.Filled;
        case TTableCellStyle::pnTxtColorOverride: return a.TxtColorOverride != b.TxtColorOverride;
        case TTableCellStyle::pnFillColor: return a.FillColor != b.FillColor;
        case TTableCellStyle::pnTextColor: return a.TextColor != b.TextColor;
        case TTableCellStyle::pnCellFormat: return a.ValueFormat != b.ValueFormat;
        case TTableCellStyle::pnWordWrap: return a.WordWrap != b.WordWrap;
        default: return false;
    }
}

void WriteBorder(TStream& s, const TCellBorderAttr& b) {
    WriteBool(s, b.Enable);
    if (b.Enable) WriteLineAttr(s, b.Attr);
}

void ReadBorder(TStream& s, TCellBorderAttr& b) {
    b.Enable = ReadBool(s);
    b.Attr = DefaultLineAttr();
    if (b.Enable) ReadLineAttr(s, b.Attr);
}

}  // namespace

// --- TTableCellStyle ---------------------------------------------------------------------

TTableCellStyle::TTableCellStyle() : FSettings(DefaultCellSettings()) {}

TTableCellStyle::TTableCellStyle(const std::string& sname, const TTableCellSettings& settings) : FSettings(settings) {
    FSettings.StyleName = sname;
}

std::shared_ptr<TTableCellStyle> TTableCellStyle::CopyStyle() const {
    return std::make_shared<TTableCellStyle>(FSettings.StyleName, FSettings);
}

std::unique_ptr<TNamedObject> TTableCellStyle::MakeUndoCopy() const {
    return std::make_unique<TTableCellStyle>(FSettings.StyleName, FSettings);
}

void TTableCellStyle::UpdateModifiedBit(int n) {
    SetBit(n, FOriginal && CellPropertyDiffers(n, FSettings, Original<TTableCellStyle>().FSettings));
    FModified = Mod_mask != 0;
}

#define CVP_CELL_SETTER(Setter, Type, Field, Number, Changed) \
    void TTableCellStyle::Setter(Type v) {                    \
        if (!(Changed)) return;                               \
        EditProperty(Number, [&] { FSettings.Field = v; });   \
    }

CVP_CELL_SETTER(SetTextStyle, const std::string&, TxtStyle, pnTextStyle, v != FSettings.TxtStyle)
CVP_CELL_SETTER(SetHorAlignment, THorizontalAlignment, TextAlignmentH, pnHorAlignment, v != FSettings.TextAlignmentH)
CVP_CELL_SETTER(SetVertAlignment, TVerticalAlignment, TextAlignmentV, pnVertAlignment, v != FSettings.TextAlignmentV)
CVP_CELL_SETTER(SetHorizontalMargins, float, HorizontalMargins, pnHorizontalMargins,
                SingleChanged(v, FSettings.HorizontalMargins))
CVP_CELL_SETTER(SetVerticalMargins, float, VerticalMargins, pnVerticalMargins,
                SingleChanged(v, FSettings.VerticalMargins))
CVP_CELL_SETTER(SetTextAngle, float, TxtAngle, pnTextAngle, SingleChanged(v, FSettings.TxtAngle))
CVP_CELL_SETTER(SetFilled, bool, Filled, pnFilled, v != FSettings.Filled)
CVP_CELL_SETTER(SetTxtColorOverride, bool, TxtColorOverride, pnTxtColorOverride, v != FSettings.TxtColorOverride)
CVP_CELL_SETTER(SetFillColor, std::uint8_t, FillColor, pnFillColor, v != FSettings.FillColor)
CVP_CELL_SETTER(SetTextColor, std::uint8_t, TextColor, pnTextColor, v != FSettings.TextColor)
CVP_CELL_SETTER(SetCellFormat, const std::string&, ValueFormat, pnCellFormat, v != FSettings.ValueFormat)
CVP_CELL_SETTER(SetWordWrap, bool, WordWrap, pnWordWrap, v != FSettings.WordWrap)

#undef CVP_CELL_SETTER

const TCellBorderAttr& TTableCellStyle::GetInsBrdrAttr(int index) const {
    if (index < 0 || index > 1) throw Exception("inside border index out of range: " + std::to_string(index));
    return FSettings.InsideBorders[static_cast<std::size_t>(index)];
}

const TCellBorderAttr& TTableCellStyle::GetOutBrdrAttr(int index) const {
    if (index < 0 || index > 3) throw Exception("outside border index out of range: " + std::to_string(index));
    return FSettings.OutsideBorders[static_cast<std::size_t>(index)];
}

void TTableCellStyle::SetInsBrdrAttr(int index, const TCellBorderAttr& Value) {
    SetBorder(const_cast<TCellBorderAttr&>(GetInsBrdrAttr(index)), Value);
}

void TTableCellStyle::SetOutBrdrAttr(int index, const TCellBorderAttr& Value) {
    SetBorder(const_cast<TCellBorderAttr&>(GetOutBrdrAttr(index)), Value);
}

bool TTableCellStyle::BordersDifferFromOriginal() const {
    if (!FOriginal) return false;
    const TTableCellSettings& o = Original<TTableCellStyle>().FSettings;
    for (std::size_t i = 0; i < 2; ++i)
        if (!SameBorderAttr(FSettings.InsideBorders[i], o.InsideBorders[i])) return true;
    for (std::size_t i = 0; i < 4; ++i)
        if (!SameBorderAttr(FSettings.OutsideBorders[i], o.OutsideBorders[i])) return true;
    return false;
}

void TTableCellStyle::SetBorder(TCellBorderAttr& border, const TCellBorderAttr& Value) {
    if (SameBorderAttr(border, Value)) return;
    if (!FOriginal) {
        FOriginal = MakeUndoCopy();
        border = Value;
        brd_modified = true;
        FModified = true;
        return;
    }
    border = Value;
    brd_modified = BordersDifferFromOriginal();
    FModified = brd_modified || Mod_mask != 0;
}

void TTableCellStyle::SetSettings(const TTableCellSettings& Value) {
    if (!FOriginal) FOriginal = MakeUndoCopy();
    FSettings = Value;
    for (int n = pnTextStyle; n <= pnWordWrap; ++n) UpdateModifiedBit(n);
    brd_modified = BordersDifferFromOriginal();
    if (brd_modified) FModified = true;
}

void TTableCellStyle::SetName(const std::string& Value) {
    if (Value == FSettings.StyleName) return;
    FSettings.StyleName = Value;
    if (FOriginal) static_cast<TTableCellStyle&>(*FOriginal).FSettings.StyleName = Value;
}

void TTableCellStyle::Assign(const TNamedObject& source) {
    SetSettings(static_cast<const TTableCellStyle&>(source).FSettings);
}

void TTableCellStyle::Undo() {
    if (FIsNew || !FModified || !FOriginal) return;
    FSettings = Original<TTableCellStyle>().FSettings;
    FModified = false;
    brd_modified = false;
    FOriginal.reset();
}

bool TTableCellStyle::IsEqual(const TNamedObject& source) const {
    const TTableCellSettings& a = FOriginal ? Original<TTableCellStyle>().FSettings : FSettings;
    const TTableCellSettings& b = static_cast<const TTableCellStyle&>(source).FSettings;
    if (a.TxtStyle != b.TxtStyle || a.TextAlignmentH != b.TextAlignmentH || a.TextAlignmentV != b.TextAlignmentV ||
        SingleDiffers(a.HorizontalMargins, b.HorizontalMargins) ||
        SingleDiffers(a.VerticalMargins, b.VerticalMargins) || SingleDiffers(a.TxtAngle, b.TxtAngle) ||
        a.WordWrap != b.WordWrap || a.ValueFormat != b.ValueFormat || a.Filled != b.Filled ||
        a.TxtColorOverride != b.TxtColorOverride || a.FillColor != b.FillColor)
        return false;
    if (a.TxtColorOverride && b.TxtColorOverride && a.TextColor != b.TextColor) return false;
    for (std::size_t i = 0; i < 2; ++i)
        if (!SameBorderAttr(a.InsideBorders[i], b.InsideBorders[i])) return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (!SameBorderAttr(a.OutsideBorders[i], b.OutsideBorders[i])) return false;
    return true;
}

int TTableCellStyle::GetSize(int version) const {
    int size = 27 + ShortTextLength(FSettings.StyleName) + ShortTextLength(FSettings.TxtStyle) +
               ShortTextLength(FSettings.ValueFormat);
    if (FSettings.Filled) size += 1;
    if (FSettings.TxtColorOverride) size += 1;
    for (const auto& b : FSettings.InsideBorders)
        if (b.Enable) size += 4;
    if (IsCurrentStyleVersion(version))
        for (const auto& b : FSettings.OutsideBorders)
            if (b.Enable) size += 4;
    return size;
}

int TTableCellStyle::WriteToStream(TStream& Stream, int /*version*/) {
    const std::int64_t start = Stream.Position();
    WriteShortText(Stream, FSettings.StyleName);
    WriteShortText(Stream, FSettings.TxtStyle);
    WriteByte(Stream, FSettings.TextAlignmentH);
    WriteByte(Stream, FSettings.TextAlignmentV);
    WriteSingle(Stream, FSettings.HorizontalMargins);
    WriteSingle(Stream, FSettings.VerticalMargins);
    WriteSingle(Stream, FSettings.TxtAngle);
    WriteBool(Stream, FSettings.WordWrap);
    WriteShortText(Stream, FSettings.ValueFormat);
    WriteByte(Stream, static_cast<std::uint8_t>(ShortTextLength(FSettings.ValueFormat)));
    WriteBool(Stream, FSettings.Filled);
    if (FSettings.Filled) WriteByte(Stream, FSettings.FillColor);
    WriteBool(Stream, FSettings.TxtColorOverride);
    if (FSettings.TxtColorOverride) WriteByte(Stream, FSettings.TextColor);
    for (const auto& b : FSettings.InsideBorders) WriteBorder(Stream, b);
    for (const auto& b : FSettings.OutsideBorders) WriteBorder(Stream, b);
    FModified = false;
    brd_modified = false;
    return static_cast<int>(Stream.Position() - start);
}

int TTableCellStyle::ReadFromStream(TStream& Stream, int version) {
    const std::int64_t start = Stream.Position();
    TTableCellSettings s = FSettings;
    s.StyleName = ReadShortText(Stream);
    s.TxtStyle = ReadShortText(Stream);
    s.TextAlignmentH = ReadEnum<THorizontalAlignment>(Stream, 3, "horizontal alignment");
    s.TextAlignmentV = ReadEnum<TVerticalAlignment>(Stream, 3, "vertical alignment");
    s.HorizontalMargins = ReadSingle(Stream);
    s.VerticalMargins = ReadSingle(Stream);
    s.TxtAngle = ReadSingle(Stream);
    s.WordWrap = ReadBool(Stream);
    s.ValueFormat = ReadShortText(Stream);
    ReadByte(Stream);  // spare
    s.Filled = ReadBool(Stream);
    if (s.Filled) s.FillColor = ReadByte(Stream);
    s.TxtColorOverride = ReadBool(Stream);
    if (s.TxtColorOverride) s.TextColor = ReadByte(Stream);
    if (IsCurrentStyleVersion(version)) {
        for (auto& b : s.InsideBorders) ReadBorder(Stream, b);
        for (auto& b : s.OutsideBorders) ReadBorder(Stream, b);
    }
    FSettings = std::move(s);
    FIsNew = false;
    return static_cast<int>(Stream.Position() - start);
}

// --- TTableStyle ------------------------------------------------------------------------

TTableStyle::TTableStyle(const std::string& sname, const TTableSettings& settings) : FSettings(settings) {
    FSettings.StyleName = sname;
}

std::shared_ptr<TTableStyle> TTableStyle::CopyStyle() const {
    return std::make_shared<TTableStyle>(FSettings.StyleName, FSettings);
}

std::unique_ptr<TNamedObject> TTableStyle::MakeUndoCopy() const {
    return std::make_unique<TTableStyle>(FSettings.StyleName, FSettings);
}

void TTableStyle::UpdateModifiedBit(int n) {
    bool differs = false;
    if (FOriginal) {
        const TTableSettings& o = Original<TTableStyle>().FSettings;
        switch (n) {
            case pnTitleStyle: differs = FSettings.TitleStyle != o.TitleStyle; break;
            case pnHeaderStyle: differs = FSettings.HeaderStyle != o.HeaderStyle; break;
            case pnFooterStyle: differs = FSettings.FooterStyle != o.FooterStyle; break;
            case pnDataStyle: differs = FSettings.DataStyle != o.DataStyle; break;
            default: break;
        }
    }
    SetBit(n, differs);
    FModified = Mod_mask != 0;
}

void TTableStyle::SetText(int n, std::string& field, const std::string& v) {
    if (v == field) return;
    EditProperty(n, [&] { field = v; });
}

void TTableStyle::SetSettings(const TTableSettings& Value) {
    if (!FOriginal) FOriginal = MakeUndoCopy();
    FSettings = Value;
    for (int n = pnTitleStyle; n <= pnDataStyle; ++n) UpdateModifiedBit(n);
}

void TTableStyle::SetName(const std::string& Value) {
    if (Value == FSettings.StyleName) return;
    FSettings.StyleName = Value;
    if (FOriginal) static_cast<TTableStyle&>(*FOriginal).FSettings.StyleName = Value;
}

void TTableStyle::Assign(const TNamedObject& source) { SetSettings(static_cast<const TTableStyle&>(source).FSettings); }

void TTableStyle::Undo() {
    if (FIsNew || !FModified || !FOriginal) return;
    FSettings = Original<TTableStyle>().FSettings;
    FModified = false;
    FOriginal.reset();
}

bool TTableStyle::IsEqual(const TNamedObject& source) const {
    const TTableSettings& a = FOriginal ? Original<TTableStyle>().FSettings : FSettings;
    const TTableSettings& b = static_cast<const TTableStyle&>(source).FSettings;
    return a.DataStyle == b.DataStyle && a.TitleStyle == b.TitleStyle && a.HeaderStyle == b.HeaderStyle &&
           a.FooterStyle == b.FooterStyle;
}

int TTableStyle::GetSize(int version) const {
    if (IsCurrentStyleVersion(version))
        return 5 + ShortTextLength(FSettings.StyleName) + ShortTextLength(FSettings.TitleStyle) +
               ShortTextLength(FSettings.HeaderStyle) + ShortTextLength(FSettings.FooterStyle) +
               ShortTextLength(FSettings.DataStyle);
    int size = 25 + ShortTextLength(FSettings.StyleName) + lslen + ShortTextLength(FSettings.DataStyle);
    if (!FSettings.HeaderStyle.empty()) size += 1 + ShortTextLength(FSettings.HeaderStyle);
    return size;
}

int TTableStyle::WriteToStream(TStream& Stream, int /*version*/) {
    const std::int64_t start = Stream.Position();
    WriteShortText(Stream, FSettings.StyleName);
    WriteShortText(Stream, FSettings.TitleStyle);
    WriteShortText(Stream, FSettings.HeaderStyle);
    WriteShortText(Stream, FSettings.FooterStyle);
    WriteShortText(Stream, FSettings.DataStyle);
    FModified = false;
    return static_cast<int>(Stream.Position() - start);
}

int TTableStyle::ReadFromStream(TStream& Stream, int version) {
    const std::int64_t start = Stream.Position();
    TTableSettings s;
    std::uint8_t skipped = lslen;
    if (IsCurrentStyleVersion(version)) {
        s.StyleName = ReadShortText(Stream);
        s.TitleStyle = ReadShortText(Stream);
        s.HeaderStyle = ReadShortText(Stream);
        s.FooterStyle = ReadShortText(Stream);
        s.DataStyle = ReadShortText(Stream);
    } else {
        s.StyleName = ReadShortText(Stream);
        skipped = ReadByte(Stream);
        std::uint8_t buf[255];
        Stream.ReadBuffer(buf, skipped);
        s.DataStyle = ReadShortText(Stream);
        const bool header = ReadBool(Stream);
        s.HeaderStyle = header ? ReadShortText(Stream) : s.DataStyle;
        std::uint8_t tail[2 + 2 + 8 + 8 + 1];
        Stream.ReadBuffer(tail, sizeof tail);
    }
    FSettings = std::move(s);
    lslen = skipped;
    FIsNew = false;
    return static_cast<int>(Stream.Position() - start);
}

}  // namespace cvp
