#include "engine/annotation/TxtStyle.h"

#include "engine/foundation/StreamUtils.h"
#include "engine/geometry/PG_Polyline.h"
#include "platform/Utf8.h"

#include <cmath>

namespace cvp {

namespace {

constexpr TVector3F GlyphNormal{0, 0, -1};

std::string CutFaceName(std::string_view name) { return utf8::Substr(name, 0, 31); }

// A usable size: positive and finite.
bool GoodSize(double v) { return v > 0 && std::isfinite(v); }

char32_t FirstChar(std::string_view s) {
    if (s.empty()) return 0;
    const std::u32string u = utf8::ToU32(s.substr(0, std::min<std::size_t>(4, s.size())));
    return u.empty() ? 0 : u[0];
}

}  // namespace

std::shared_ptr<TSymbol> TSymbol::Clone() const {
    auto s = std::make_shared<TSymbol>();
    if (CS) s->CS.reset(static_cast<TP_ComplexLinearGeometry*>(CS->Clone().release()));
    s->width = width;
    s->Xmin = Xmin;
    s->Xmax = Xmax;
    s->Ymin = Ymin;
    s->Ymax = Ymax;
    return s;
}

TFontSettings TTxtStyle::DefaultSettings() {
    TFontSettings fs;
    TLogFont& f = fs.FontParams;
    f.lfHeight = -512;
    f.lfWeight = 400;
    f.lfCharSet = 1;
    f.lfOutPrecision = 7;
    f.lfFaceName = "Arial";
    fs.SymbolHeight = 10.0f;
    fs.SymbolWidth = 8.0f;
    fs.Alignment = TAlignment::LeftBottom;
    fs.FillType = TFillType::Opaque;
    return fs;
}

TTxtStyle::TTxtStyle() : TTxtStyle(std::string(), DefaultSettings()) {}

TTxtStyle::TTxtStyle(const std::string& sname, const TFontSettings& fs) : FFontSettings(fs) {
    FFontSettings.StyleName = sname;
    FFontSettings.FontParams.lfFaceName = CutFaceName(FFontSettings.FontParams.lfFaceName);
    if (!GoodSize(FFontSettings.SymbolHeight)) FFontSettings.SymbolHeight = 10.0f;
    if (!GoodSize(FFontSettings.SymbolWidth)) FFontSettings.SymbolWidth = FFontSettings.SymbolHeight * 0.8f;
    ComputeMetrics();
}

TTxtStyle::TTxtStyle(const TFontSettings& fs, TNoMetrics) : FFontSettings(fs) {}

void TTxtStyle::CopyScaleFrom(const TTxtStyle& o) {
    s_aspect = o.s_aspect;
    y_scale = o.y_scale;
    max_y = o.max_y;
    FSpaceWidth = o.FSpaceWidth;
    FAscent = o.FAscent;
    FDescent = o.FDescent;
}

TGlyphFont TTxtStyle::Font(bool upright) const {
    const TLogFont& f = FFontSettings.FontParams;
    return {f.lfFaceName, f.lfWeight, !upright && f.lfItalic != 0};
}

bool TTxtStyle::Slanted() const {
    return FFontSettings.FontParams.lfItalic == 1 && std::abs(FFontSettings.SlantAngle) > LengthTolerance;
}

void TTxtStyle::ComputeMetrics() {
    const double SH = FFontSettings.SymbolHeight, SW = FFontSettings.SymbolWidth;
    s_aspect = SW / SH;
    if (y_scale == 0) y_scale = SH / GlyphEmUnits;
    IGlyphSource& src = GlyphSource();
    const TGlyphFont font = Font(Slanted());
    TGlyphOutline I;
    if (!src.GetGlyph(font, U'I', I)) return;
    double lo = DBL_MAX, hi = -DBL_MAX;
    for (const auto& c : I.Contours)
        for (const TVector2D& p : c) lo = std::min(lo, p.y), hi = std::max(hi, p.y);
    if (!(hi > lo)) return;
    y_scale = SH / (hi - lo);
    TGlyphOutline blank;
    if (!src.GetGlyph(font, U' ', blank)) return;
    FSpaceWidth = blank.Advance * s_aspect * y_scale;
    TGlyphFontMetrics m;
    if (!src.GetMetrics(font, m)) return;
    FAscent = m.Ascent * y_scale;
    FDescent = m.Descent * y_scale;
    max_y = static_cast<int>(m.CellAscent);
}

TSymbolPtr TTxtStyle::BuildSymbol(char32_t c) const {
    auto sym = std::make_shared<TSymbol>();
    sym->CS = TP_ComplexLinearGeometry::Region();
    const bool slant = Slanted();
    const double t = slant ? std::tan(FFontSettings.SlantAngle * Pi / 180.0) : 0.0;
    const double sx = s_aspect * y_scale;
    TGlyphOutline o;
    if (GlyphSource().GetGlyph(Font(slant), c, o)) {
        for (const TVector2DArray& contour : o.Contours) {
            TVector3DArray pts;
            pts.reserve(contour.size());
            for (const TVector2D& p : contour) {
                const double y = p.y * y_scale;
                const double x = p.x * sx + y * t;
                pts.push_back({x, y, 0});
                sym->Xmin = std::min(sym->Xmin, x);
                sym->Xmax = std::max(sym->Xmax, x);
                sym->Ymin = std::min(sym->Ymin, y);
                sym->Ymax = std::max(sym->Ymax, y);
            }
            std::vector<std::unique_ptr<TP_LinearGeometry>> curves;
            curves.push_back(TPG_Polyline::Polygon(std::move(pts), false));
            sym->CS->AppendOwnedContour(std::move(curves));
        }
        sym->width = o.Advance * sx;
    }
    sym->CS->SetData(GlyphNormal, 0, true, true, true);
    return sym;
}

TSymbolPtr TTxtStyle::GetSymbol(char32_t c) {
    auto it = FSymbols.find(c);
    if (it != FSymbols.end()) return it->second;
    TSymbolPtr sym = BuildSymbol(c);
    FSymbols.emplace(c, sym);
    return sym;
}

TSymbolPtr TTxtStyle::GetSymbol(std::string_view s) { return GetSymbol(FirstChar(s)); }

void TTxtStyle::Clear() {
    FSymbols.clear();
    ++FGeneration;
}

void TTxtStyle::RebuildAll() {
    ComputeMetrics();
    for (auto& [code, sym] : FSymbols) sym = BuildSymbol(code);
    ++FGeneration;
}

void TTxtStyle::Rescale(double H, double W) {
    const double fx = W / FFontSettings.SymbolWidth, fy = H / FFontSettings.SymbolHeight;
    TMatrix4x4D m = IdentityMatrix;
    m[0] = fx;
    m[5] = fy;
    for (auto& [code, sym] : FSymbols) {
        if (sym->CS) sym->CS->Transform(m);
        sym->width *= fx;
        // The extent follows the outline, so that text ranges stay true.
        if (sym->HasOutline()) {
            sym->Xmin *= fx;
            sym->Xmax *= fx;
            sym->Ymin *= fy;
            sym->Ymax *= fy;
        }
    }
    y_scale *= fy;
    FSpaceWidth *= fx;
    FFontSettings.SymbolHeight = static_cast<float>(H);
    FFontSettings.SymbolWidth = static_cast<float>(W);
    s_aspect = W / H;
    ++FGeneration;
}

std::shared_ptr<TTxtStyle> TTxtStyle::CopyStyle() const {
    auto s = std::shared_ptr<TTxtStyle>(new TTxtStyle(FFontSettings, TNoMetrics{}));
    s->CopyScaleFrom(*this);
    for (const auto& [code, sym] : FSymbols) s->FSymbols.emplace(code, sym->Clone());
    return s;
}

std::shared_ptr<TTxtStyle> TTxtStyle::CopyPartial(std::string_view Value) const {
    auto s = std::shared_ptr<TTxtStyle>(new TTxtStyle(FFontSettings, TNoMetrics{}));
    s->CopyScaleFrom(*this);
    for (char32_t c : utf8::ToU32(Value)) {
        if (c == U'\n' || c == U'\r' || c == U' ' || s->FSymbols.count(c)) continue;
        auto it = FSymbols.find(c);
        s->FSymbols.emplace(c, it != FSymbols.end() ? it->second->Clone() : BuildSymbol(c));
    }
    return s;
}

std::unique_ptr<TNamedObject> TTxtStyle::MakeUndoCopy() const {
    auto s = std::unique_ptr<TTxtStyle>(new TTxtStyle(FFontSettings, TNoMetrics{}));
    s->CopyScaleFrom(*this);
    return s;
}

// --- edits ----------------------------------------------------------------------------------

void TTxtStyle::UpdateModifiedBit(int n) {
    bool d = false;
    if (FOriginal) {
        const TFontSettings& a = FFontSettings;
        const TFontSettings& b = Original<TTxtStyle>().FFontSettings;
        switch (n) {
            case pnFontName: d = a.FontParams.lfFaceName != b.FontParams.lfFaceName; break;
            case pnWeight: d = a.FontParams.lfWeight != b.FontParams.lfWeight; break;
            case pnItalic: d = a.FontParams.lfItalic != b.FontParams.lfItalic; break;
            case pnSymbolHeight: d = SingleDiffers(a.SymbolHeight, b.SymbolHeight); break;
            case pnSymbolWidth: d = SingleDiffers(a.SymbolWidth, b.SymbolWidth); break;
            case pnLineSpace: d = SingleDiffers(a.LineSpace, b.LineSpace); break;
            case pnInterCharSpace: d = SingleDiffers(a.InterCharSpace, b.InterCharSpace); break;
            case pnUnderline: d = a.Underline != b.Underline; break;
            case pnFixedColor: d = a.FixedColor != b.FixedColor; break;
            case pnAlignment: d = a.Alignment != b.Alignment; break;
            case pnFillType: d = a.FillType != b.FillType; break;
            case pnTextColor: d = a.TextColor != b.TextColor; break;
            case pnFillColor: d = a.FillColor != b.FillColor; break;
            case pnStyleName: d = a.StyleName != b.StyleName; break;
            case pnSlantAngle: d = SingleDiffers(a.SlantAngle, b.SlantAngle); break;
            default: break;
        }
    }
    SetBit(n, d);
    FModified = Mod_mask != 0;
}

void TTxtStyle::SetFontName(const std::string& v) {
    const std::string name = CutFaceName(v);
    SetSetting(pnFontName, FFontSettings.FontParams.lfFaceName, name);
}
void TTxtStyle::SetWeight(std::int32_t v) { SetSetting(pnWeight, FFontSettings.FontParams.lfWeight, v); }
void TTxtStyle::SetItalic(std::uint8_t v) { SetSetting(pnItalic, FFontSettings.FontParams.lfItalic, v); }
void TTxtStyle::SetSymbolHeight(float v) {
    if (GoodSize(v)) SetSingle(pnSymbolHeight, FFontSettings.SymbolHeight, v);
}
void TTxtStyle::SetSymbolWidth(float v) {
    if (GoodSize(v)) SetSingle(pnSymbolWidth, FFontSettings.SymbolWidth, v);
}
void TTxtStyle::SetLineSpace(float v) { SetSingle(pnLineSpace, FFontSettings.LineSpace, v); }
void TTxtStyle::SetInterCharSpace(float v) { SetSingle(pnInterCharSpace, FFontSettings.InterCharSpace, v); }
void TTxtStyle::SetUnderline(bool v) { SetSetting(pnUnderline, FFontSettings.Underline, v); }
void TTxtStyle::SetFixedColor(bool v) { SetSetting(pnFixedColor, FFontSettings.FixedColor, v); }
void TTxtStyle::SetAlignment(TAlignment v) { SetSetting(pnAlignment, FFontSettings.Alignment, v); }
void TTxtStyle::SetFillType(TFillType v) { SetSetting(pnFillType, FFontSettings.FillType, v); }
void TTxtStyle::SetTextColor(std::uint8_t v) {
    if (FFontSettings.FixedColor) SetSetting(pnTextColor, FFontSettings.TextColor, v);
}
void TTxtStyle::SetFillColor(std::uint8_t v) {
    if (FFontSettings.FillType == TFillType::Outline) SetSetting(pnFillColor, FFontSettings.FillColor, v);
}
void TTxtStyle::SetSlantAngle(float v) { SetSingle(pnSlantAngle, FFontSettings.SlantAngle, v); }

void TTxtStyle::SetName(const std::string& Value) { SetSetting(pnStyleName, FFontSettings.StyleName, Value); }

void TTxtStyle::SetSettings(const TFontSettings& Value) {
    if (!FOriginal) FOriginal = MakeUndoCopy();
    TFontSettings N = Value;
    N.FontParams.lfFaceName = CutFaceName(N.FontParams.lfFaceName);
    // Sizes of 0 or less would give infinite glyph coordinates: the current ones stay.
    if (!GoodSize(N.SymbolHeight)) N.SymbolHeight = FFontSettings.SymbolHeight;
    if (!GoodSize(N.SymbolWidth)) N.SymbolWidth = FFontSettings.SymbolWidth;
    const TLogFont& a = FFontSettings.FontParams;
    const TLogFont& b = N.FontParams;
    const bool fontChanged = a.lfFaceName != b.lfFaceName || a.lfWeight != b.lfWeight || a.lfItalic != b.lfItalic ||
                             (b.lfItalic == 1 && SingleDiffers(N.SlantAngle, FFontSettings.SlantAngle));
    if (fontChanged) {
        FFontSettings = N;
        RebuildAll();
    } else if (SingleDiffers(N.SymbolHeight, FFontSettings.SymbolHeight) ||
               SingleDiffers(N.SymbolWidth, FFontSettings.SymbolWidth)) {
        Rescale(N.SymbolHeight, N.SymbolWidth);
        FFontSettings = N;
    } else {
        FFontSettings = N;
    }
    for (int n = pnFontName; n <= pnSlantAngle; ++n) UpdateModifiedBit(n);
}

void TTxtStyle::Accept() {
    if (FOriginal) {
        const TFontSettings& o = Original<TTxtStyle>().FFontSettings;
        const TFontSettings& s = FFontSettings;
        // The slant counts as well: with italic 1 it shapes the glyphs.
        if (s.FontParams.lfFaceName != o.FontParams.lfFaceName || s.FontParams.lfWeight != o.FontParams.lfWeight ||
            s.FontParams.lfItalic != o.FontParams.lfItalic || SingleDiffers(s.SymbolHeight, o.SymbolHeight) ||
            SingleDiffers(s.SymbolWidth, o.SymbolWidth) ||
            ((s.FontParams.lfItalic == 1 || o.FontParams.lfItalic == 1) && SingleDiffers(s.SlantAngle, o.SlantAngle)))
            RebuildAll();
    }
    TNamedObject::Accept();
}

void TTxtStyle::Undo() {
    if (FIsNew || !FModified || !FOriginal) return;
    FFontSettings = Original<TTxtStyle>().FFontSettings;
    FModified = false;
    RebuildAll();
    FOriginal.reset();
}

bool TTxtStyle::IsEqual(const TNamedObject& source) const {
    const TFontSettings& a = FOriginal ? Original<TTxtStyle>().FFontSettings : FFontSettings;
    const TFontSettings& b = static_cast<const TTxtStyle&>(source).FFontSettings;
    return a.FontParams.lfFaceName == b.FontParams.lfFaceName && a.FontParams.lfWeight == b.FontParams.lfWeight &&
           a.FontParams.lfItalic == b.FontParams.lfItalic && !SingleDiffers(a.SymbolHeight, b.SymbolHeight) &&
           !SingleDiffers(a.SymbolWidth, b.SymbolWidth) && !SingleDiffers(a.LineSpace, b.LineSpace) &&
           !SingleDiffers(a.InterCharSpace, b.InterCharSpace) && a.Underline == b.Underline &&
           a.FixedColor == b.FixedColor && a.Alignment == b.Alignment && a.FillType == b.FillType &&
           a.TextColor == b.TextColor && a.FillColor == b.FillColor;
}

void TTxtStyle::SetRecordFill(TFillType type, std::uint8_t color) {
    FFontSettings.FillType = type;
    FFontSettings.FillColor = color;
}

// --- record ---------------------------------------------------------------------------------

int TTxtStyle::WriteToStream(TStream& Stream, int version) {
    const std::int64_t start = Stream.Position();
    const TFontSettings& s = FFontSettings;
    WriteShortText(Stream, s.StyleName);
    WriteFixedAnsi(Stream, s.FontParams.lfFaceName, 32);
    WriteSingle(Stream, s.SymbolHeight);
    WriteSingle(Stream, s.SymbolWidth);
    WriteValue<std::int32_t>(Stream, s.FontParams.lfWeight);
    WriteByte(Stream, s.FontParams.lfItalic);
    WriteBool(Stream, s.Underline);
    WriteSingle(Stream, s.LineSpace);
    WriteSingle(Stream, s.InterCharSpace);
    WriteByte(Stream, static_cast<std::uint8_t>(s.Alignment));
    if (version >= 1 && version <= 4) WriteByte(Stream, 0);
    if (IsCurrentStyleVersion(version)) {
        WriteSingle(Stream, s.SlantAngle);
        WriteBool(Stream, s.FixedColor);
        if (s.FixedColor) {
            WriteByte(Stream, s.TextColor);
            WriteByte(Stream, static_cast<std::uint8_t>(s.FillType));
            if (s.FillType == TFillType::Outline) WriteByte(Stream, s.FillColor);
        }
    }
    FModified = false;
    return static_cast<int>(Stream.Position() - start);
}

int TTxtStyle::ReadFromStream(TStream& Stream, int version) {
    const std::int64_t start = Stream.Position();
    TFontSettings s = FFontSettings;
    s.StyleName = ReadShortText(Stream);
    // An empty face name is stored as blanks; blanks never end a face name.
    // Cut first: a blank that the cut leaves at the end is trimmed as well.
    std::string face = CutFaceName(ReadFixedAnsi(Stream, 32));
    while (!face.empty() && face.back() == ' ') face.pop_back();
    s.FontParams.lfFaceName = face;
    s.SymbolHeight = ReadSingle(Stream);
    s.SymbolWidth = ReadSingle(Stream);
    s.FontParams.lfWeight = ReadValue<std::int32_t>(Stream);
    s.FontParams.lfItalic = ReadByte(Stream);
    s.Underline = ReadBool(Stream);
    s.LineSpace = ReadSingle(Stream);
    s.InterCharSpace = ReadSingle(Stream);
    s.Alignment = ReadEnum<TAlignment>(Stream, 9, "alignment");
    if (version >= 1 && version <= 4) ReadByte(Stream);
    if (IsCurrentStyleVersion(version)) {
        s.SlantAngle = ReadSingle(Stream);
        if (!(s.SlantAngle >= -89 && s.SlantAngle <= 89)) s.SlantAngle = 0;
        s.FixedColor = ReadBool(Stream);
        if (s.FixedColor) {
            s.TextColor = ReadByte(Stream);
            s.FillType = ReadEnum<TFillType>(Stream, 3, "fill type");
            if (s.FillType == TFillType::Outline) s.FillColor = ReadByte(Stream);
        }
    } else {
        s.SlantAngle = 0;
    }
    if (!std::isfinite(s.LineSpace)) s.LineSpace = 0;
    if (!std::isfinite(s.InterCharSpace)) s.InterCharSpace = 0;
    if (!GoodSize(s.SymbolHeight) && !GoodSize(s.SymbolWidth)) {
        s.SymbolHeight = 0.1f;
        s.SymbolWidth = 0.08f;
    } else if (!GoodSize(s.SymbolHeight)) {
        s.SymbolHeight = s.SymbolWidth;
    } else if (!GoodSize(s.SymbolWidth)) {
        s.SymbolWidth = s.SymbolHeight * 0.8f;
    }
    FFontSettings = std::move(s);
    RebuildAll();
    FIsNew = false;
    return static_cast<int>(Stream.Position() - start);
}

}  // namespace cvp
