// Text styles: font settings, the scale from font units to drawing units, metrics and a
// lazy cache of vector glyphs (`TSymbol`: a filled planar region of polygon contours in
// drawing units, baseline at y 0, pen at x 0, and the advance). Glyphs come from the
// process's glyph source; a change of size alone rescales cached glyphs in place, a change
// of face, weight, italic or slant builds them again.
//
// Glyphs are shared (std::shared_ptr): a layout that still refers to a glyph replaced by a
// rebuild keeps a valid one, and GlyphGeneration tells it that it is out of date.
#pragma once

#include "engine/annotation/GlyphSource.h"
#include "engine/annotation/NamedObject.h"
#include "engine/geometry/P_ComplexLinearGeometry.h"

#include <cfloat>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace cvp {

class TSymbol {
public:
    std::unique_ptr<TP_ComplexLinearGeometry> CS;
    double width = 0;  // the advance in drawing units
    // The extent of the outline points; a glyph without points keeps the empty extent.
    double Xmin = DBL_MAX, Xmax = -DBL_MAX, Ymin = DBL_MAX, Ymax = -DBL_MAX;

    bool HasOutline() const { return Xmin <= Xmax; }
    std::shared_ptr<TSymbol> Clone() const;
};
using TSymbolPtr = std::shared_ptr<TSymbol>;

class TTxtStyle : public TNamedObject {
public:
    enum : int {
        pnFontName = 1,
        pnWeight,
        pnItalic,
        pnSymbolHeight,
        pnSymbolWidth,
        pnLineSpace,
        pnInterCharSpace,
        pnUnderline,
        pnFixedColor,
        pnAlignment,
        pnFillType,
        pnTextColor,
        pnFillColor,
        pnStyleName,
        pnSlantAngle
    };

    // The default style: "Arial" 400 upright, height 10, width 8, opaque fill.
    TTxtStyle();
    TTxtStyle(const std::string& sname, const TFontSettings& fs);
    static TFontSettings DefaultSettings();

    // The glyph of the first character of s (or of c), built on first use.
    TSymbolPtr GetSymbol(std::string_view s);
    TSymbolPtr GetSymbol(char32_t c);
    // Drops all cached glyphs.
    void Clear();
    // Settings, metrics and a clone of every cached glyph; new, unmodified, no undo copy.
    std::shared_ptr<TTxtStyle> CopyStyle() const;
    // Settings and metrics with only the glyphs that Value needs (none for an empty text).
    std::shared_ptr<TTxtStyle> CopyPartial(std::string_view Value) const;

    const TFontSettings& Settings() const { return FFontSettings; }
    void SetSettings(const TFontSettings& Value);

    std::string FontName() const { return FFontSettings.FontParams.lfFaceName; }
    void SetFontName(const std::string& v);
    std::int32_t Weight() const { return FFontSettings.FontParams.lfWeight; }
    void SetWeight(std::int32_t v);
    std::uint8_t Italic() const { return FFontSettings.FontParams.lfItalic; }
    void SetItalic(std::uint8_t v);
    float SymbolHeight() const { return FFontSettings.SymbolHeight; }
    // Values of 0 or less are refused.
    void SetSymbolHeight(float v);
    float SymbolWidth() const { return FFontSettings.SymbolWidth; }
    void SetSymbolWidth(float v);
    float LineSpace() const { return FFontSettings.LineSpace; }
    void SetLineSpace(float v);
    float InterCharSpace() const { return FFontSettings.InterCharSpace; }
    void SetInterCharSpace(float v);
    bool Underline() const { return FFontSettings.Underline; }
    void SetUnderline(bool v);
    bool FixedColor() const { return FFontSettings.FixedColor; }
    void SetFixedColor(bool v);
    TAlignment Alignment() const { return FFontSettings.Alignment; }
    void SetAlignment(TAlignment v);
    TFillType FillType() const { return FFontSettings.FillType; }
    void SetFillType(TFillType v);
    std::uint8_t TextColor() const { return FFontSettings.TextColor; }
    // Only while FixedColor is set.
    void SetTextColor(std::uint8_t v);
    std::uint8_t FillColor() const { return FFontSettings.FillColor; }
    // Only while FillType is Outline.
    void SetFillColor(std::uint8_t v);
    float SlantAngle() const { return FFontSettings.SlantAngle; }
    void SetSlantAngle(float v);
    // The fill a text record keeps beside its private style (no undo copy, not modified).
    void SetRecordFill(TFillType type, std::uint8_t color);

    double SpaceWidth() const { return FSpaceWidth; }
    double Ascent() const { return FAscent; }
    double Descent() const { return FDescent; }
    double YScale() const { return y_scale; }
    double Aspect() const { return s_aspect; }
    int MaxY() const { return max_y; }
    const std::map<char32_t, TSymbolPtr>& Symbols() const { return FSymbols; }
    // Grows whenever glyphs are rebuilt, rescaled or dropped.
    std::uint32_t GlyphGeneration() const { return FGeneration; }

    std::string Name() const override { return FFontSettings.StyleName; }
    void SetName(const std::string& Value) override;
    std::shared_ptr<TNamedObject> Clone() const override { return CopyStyle(); }
    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    bool IsEqual(const TNamedObject& source) const override;
    void Assign(const TNamedObject& source) override { SetSettings(static_cast<const TTxtStyle&>(source).Settings()); }
    void Accept() override;
    void Undo() override;

protected:
    std::string ReplacePhrase() const override { return "Стиль текста"; }
    std::string DeletePhrase() const override { return "Удалить стиль текста"; }
    std::unique_ptr<TNamedObject> MakeUndoCopy() const override;
    void UpdateModifiedBit(int n) override;

private:
    struct TNoMetrics {};
    TTxtStyle(const TFontSettings& fs, TNoMetrics);
    void CopyScaleFrom(const TTxtStyle& other);

    TGlyphFont Font(bool upright) const;
    bool Slanted() const;
    void ComputeMetrics();
    TSymbolPtr BuildSymbol(char32_t c) const;
    void RebuildAll();
    void Rescale(double H, double W);
    template <class T>
    void SetSetting(int n, T& field, const T& v) {
        if (v == field) return;
        EditProperty(n, [&] { field = v; });
    }
    void SetSingle(int n, float& field, float v) {
        if (!SingleChanged(v, field)) return;
        EditProperty(n, [&] { field = v; });
    }

    TFontSettings FFontSettings;
    std::map<char32_t, TSymbolPtr> FSymbols;
    double s_aspect = 0.8;
    double y_scale = 0;
    double FSpaceWidth = 0;
    double FAscent = 0, FDescent = 0;
    int max_y = 0;
    std::uint32_t FGeneration = 0;
};

using TTxtStylesCollection = TStylesCollectionOf<TTxtStyle>;

}  // namespace cvp
