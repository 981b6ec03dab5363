#pragma once
// A glyph source for the fuzz targets: every character a box, so that fonts play no part.
#include "engine/annotation/GlyphSource.h"

namespace cvp::fuzz {

class TBoxGlyphs : public IGlyphSource {
public:
    bool GetGlyph(const TGlyphFont&, char32_t c, TGlyphOutline& out) override {
        out = {};
        out.Advance = c == U' ' ? 200 : 300;
        if (c != U' ') out.Contours.push_back({{20, 0}, {20, 400}, {280, 400}, {280, 0}});
        return true;
    }
    bool GetMetrics(const TGlyphFont&, TGlyphFontMetrics& out) override {
        out = {450, -100, 460};
        return true;
    }
};

}  // namespace cvp::fuzz
