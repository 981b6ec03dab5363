#pragma once
// A glyph source with fixed numbers, so that tests do not depend on a font: every
// character but the blank is one box (20,0)-(280,400) of advance 300 (400 high, like a
// capital I), the blank has no outline and advance 200; ascent 450, descent -100, cell
// ascent 460. Characters in `Missing` have no glyph at all. It counts its calls.
#include "engine/annotation/GlyphSource.h"

#include <set>

namespace cvp::test {

class TSyntheticGlyphSource : public IGlyphSource {
public:
    int GlyphCalls = 0;
    std::set<char32_t> Missing;
    TGlyphFont LastFont;

    bool GetGlyph(const TGlyphFont& font, char32_t c, TGlyphOutline& out) override {
        ++GlyphCalls;
        LastFont = font;
        out = {};
        if (Missing.count(c)) return false;
        if (c == U' ') {
            out.Advance = 200;
            return true;
        }
        // Clockwise with y up.
        out.Contours.push_back({{20, 0}, {20, 400}, {280, 400}, {280, 0}});
        out.Advance = 300;
        return true;
    }
    bool GetMetrics(const TGlyphFont&, TGlyphFontMetrics& out) override {
        out = {450, -100, 460};
        return true;
    }
};

}  // namespace cvp::test
