// Where text styles take their vector glyphs from: for a font description (face name,
// weight, italic) the outline and advance of a character and the font's metrics, at an
// em of 512 units. Outlines are closed polygons (the closing point not repeated), y up,
// baseline at 0, pen position at x 0, outer contours clockwise (the TrueType sense).
//
// One source serves the whole process (FreeType and fontconfig unless another is set);
// text styles use it on the thread that edits and draws the model.
#pragma once

#include "engine/foundation/Types3D.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

inline constexpr double GlyphEmUnits = 512;

struct TGlyphFont {
    std::string FaceName;  // UTF-8; empty for the platform's default face
    std::int32_t Weight = 400;
    bool Italic = false;
    bool operator==(const TGlyphFont&) const = default;
};

struct TGlyphOutline {
    std::vector<TVector2DArray> Contours;
    double Advance = 0;  // whole units
};

struct TGlyphFontMetrics {
    double Ascent = 0;      // typographic ascent
    double Descent = 0;     // typographic descent, negative below the baseline
    double CellAscent = 0;  // the text cell's top above the baseline (whole units)
};

class IGlyphSource {
public:
    virtual ~IGlyphSource() = default;
    // False when no font serves the description.
    virtual bool GetGlyph(const TGlyphFont& font, char32_t c, TGlyphOutline& out) = 0;
    virtual bool GetMetrics(const TGlyphFont& font, TGlyphFontMetrics& out) = 0;
};

// The process's glyph source (created on first use).
IGlyphSource& GlyphSource();
// Replaces it (tests); null restores the FreeType source. Answers the previous one.
std::shared_ptr<IGlyphSource> SetGlyphSource(std::shared_ptr<IGlyphSource> source);

// Makes a source current for the life of the scope.
class TGlyphSourceScope {
public:
    explicit TGlyphSourceScope(std::shared_ptr<IGlyphSource> source) : FPrevious(SetGlyphSource(std::move(source))) {}
    ~TGlyphSourceScope() { SetGlyphSource(std::move(FPrevious)); }
    TGlyphSourceScope(const TGlyphSourceScope&) = delete;
    TGlyphSourceScope& operator=(const TGlyphSourceScope&) = delete;

private:
    std::shared_ptr<IGlyphSource> FPrevious;
};

}  // namespace cvp
