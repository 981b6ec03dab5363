/*
 * Turns a font description and a character into flattened polygons and an advance. A request takes
 * the lock, gets a face from the cache or opens one from a registered file or fontconfig's match,
 * loads the glyph in font units, applies the synthetic bold and slant, and feeds the outline
 * through callbacks into a flattener that scales it to em units. The cached faces and the FreeType
 * library are shared state guarded by one lock, and the faces must be released before the library.
 */
#include "engine/annotation/FreeTypeGlyphSource.h"

#include "platform/Utf8.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>

namespace cvp {

// Owns the FreeType face, so dropping the cache entry, or leaving OpenFace early, closes it.
struct TFreeTypeGlyphSource::TFace {
    FT_Face Face = nullptr;
    double Scale = 1;  // em units per font unit
    bool SynthBold = false;
    bool SynthItalic = false;
    std::string Family;
    ~TFace() {
        if (Face) FT_Done_Face(Face);
    }
};

namespace {

FT_Library Lib(void* p) { return static_cast<FT_Library>(p); }

// Zero or a negative weight means regular, 400; others are held to 1 to 1000, so 1200 becomes
// 1000.
int ClampWeight(int w) { return w <= 0 ? 400 : std::clamp(w, 1, 1000); }

// Collects the flattened contours of an outline, in em units.
struct TFlattener {
    double Scale;
    double Tolerance;  // in em units
    std::vector<TVector2DArray> Contours;
    // The pen position: callbacks pass just the control and end points, so the next segment starts
    // here.
    TVector2D Last;

    TVector2D P(const FT_Vector* v) const { return {v->x * Scale, v->y * Scale}; }
    // Needs a contour already opened by MoveTo, since back() on an empty list is undefined.
    void Add(const TVector2D& p) {
        Contours.back().push_back(p);
        Last = p;
    }
    // Splitting a curve into n equal parameter steps divides its distance from the chords by n
    // squared, hence the square root: a deviation of 4 at tolerance 0.25 gives sqrt(16) = 4
    // segments. The negated test also sends NaN to a single segment, and 256 caps the cost of huge
    // curves.
    static int SegmentsFor(double deviation, double tol) {
        if (!(deviation > tol)) return 1;
        return std::min(256, static_cast<int>(std::ceil(std::sqrt(deviation / tol))));
    }
    // A quadratic strays from its chord by |s - 2c + e| / 4 at most. From (0,0) through control
    // (8,8) to (16,0) that is 16 / 4 = 4 units. The start is copied because Add overwrites Last.
    void Conic(const TVector2D& c, const TVector2D& e) {
        const TVector2D s = Last;
        const double dx = s.x - 2 * c.x + e.x, dy = s.y - 2 * c.y + e.y;
        const int n = SegmentsFor(std::hypot(dx, dy) / 4, Tolerance);
        for (int i = 1; i <= n; ++i) {
            const double t = double(i) / n, u = 1 - t;
            Add({u * u * s.x + 2 * u * t * c.x + t * t * e.x, u * u * s.y + 2 * u * t * c.y + t * t * e.y});
        }
    }
    // The larger second difference of the control points, times 6/8, bounds the deviation of a
    // cubic, so the step count may be higher than strictly needed but keeps the tolerance below
    // the cap.
    void Cubic(const TVector2D& c1, const TVector2D& c2, const TVector2D& e) {
        const TVector2D s = Last;
        const double d1 = std::hypot(s.x - 2 * c1.x + c2.x, s.y - 2 * c1.y + c2.y);
        const double d2 = std::hypot(c1.x - 2 * c2.x + e.x, c1.y - 2 * c2.y + e.y);
        const int n = SegmentsFor(0.75 * std::max(d1, d2), Tolerance);
        for (int i = 1; i <= n; ++i) {
            const double t = double(i) / n, u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, cc = 3 * u * t * t, d = t * t * t;
            Add({a * s.x + b * c1.x + cc * c2.x + d * e.x, a * s.y + b * c1.y + cc * c2.y + d * e.y});
        }
    }
};

// The callbacks return 0 to let FreeType go on; another value would stop the decomposition.
int MoveTo(const FT_Vector* to, void* user) {
    auto* f = static_cast<TFlattener*>(user);
    f->Contours.emplace_back();
    f->Add(f->P(to));
    return 0;
}
int LineTo(const FT_Vector* to, void* user) {
    auto* f = static_cast<TFlattener*>(user);
    f->Add(f->P(to));
    return 0;
}
int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
    auto* f = static_cast<TFlattener*>(user);
    f->Conic(f->P(c), f->P(to));
    return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* f = static_cast<TFlattener*>(user);
    f->Cubic(f->P(c1), f->P(c2), f->P(to));
    return 0;
}

}  // namespace

// If FreeType does not start, FLibrary stays null, OpenFace then yields no face and requests
// answer false.
TFreeTypeGlyphSource::TFreeTypeGlyphSource() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) == 0) FLibrary = lib;
}

TFreeTypeGlyphSource::~TFreeTypeGlyphSource() {
    // FT_Done_FreeType also destroys the faces still open, so clearing the cache afterwards would
    // free them twice.
    FFaces.clear();
    if (FLibrary) FT_Done_FreeType(Lib(FLibrary));
}

void TFreeTypeGlyphSource::RegisterFontFile(const std::string& faceName, bool bold, bool italic,
                                            const std::filesystem::path& file, int faceIndex) {
    std::lock_guard lock(FLock);
    FRegistered[{utf8::Upper(faceName), bold, italic}] = {file, faceIndex};
    // Any cached description might now resolve to the new file, including cached failures, so the
    // whole cache goes. The file itself is opened on the first request.
    FFaces.clear();
}

std::unique_ptr<TFreeTypeGlyphSource::TFace> TFreeTypeGlyphSource::OpenFace(const std::filesystem::path& file,
                                                                            int index, const TGlyphFont& font) {
    if (!FLibrary) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(Lib(FLibrary), file.c_str(), index, &face) != 0) return nullptr;
    auto f = std::make_unique<TFace>();
    f->Face = face;
    // The face already belongs to f, so this return closes it. Bitmap fonts have no outlines, and
    // a zero em would be a division by zero below.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return nullptr;
    // A face of 2048 units per em gets the scale 512 / 2048 = 0.25.
    f->Scale = GlyphEmUnits / face->units_per_EM;
    f->Family = face->family_name ? face->family_name : "";
    const bool faceBold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    const bool faceItalic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    f->SynthBold = ClampWeight(font.Weight) >= 600 && !faceBold;
    f->SynthItalic = font.Italic && !faceItalic;
    return f;
}

// Callers hold FLock and must finish with the pointer before releasing it, because
// RegisterFontFile empties the cache.
TFreeTypeGlyphSource::TFace* TFreeTypeGlyphSource::FaceFor(const TGlyphFont& font) {
    const std::string upper = utf8::Upper(font.FaceName);
    const int weight = ClampWeight(font.Weight);
    const bool bold = weight >= 600;
    auto key = std::make_tuple(upper, weight, font.Italic);
    if (auto it = FFaces.find(key); it != FFaces.end()) return it->second.get();

    std::unique_ptr<TFace> face;
    // From the closest registration to the plainest: for bold italic that is bold italic, bold,
    // italic, regular. A file that fails to open falls through to the next.
    for (const auto& k : {std::make_tuple(upper, bold, font.Italic), std::make_tuple(upper, bold, false),
                          std::make_tuple(upper, false, font.Italic), std::make_tuple(upper, false, false)}) {
        if (auto r = FRegistered.find(k); r != FRegistered.end()) {
            face = OpenFace(r->second.first, r->second.second, font);
            if (face) break;
        }
    }
    if (!face) {
        FcPattern* pat = FcPatternCreate();
        if (!font.FaceName.empty())
            FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(font.FaceName.c_str()));
        FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(weight));
        FcPatternAddInteger(pat, FC_SLANT, font.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
        // Both substitutions have to run before FcFontMatch. The match is the nearest font, so its
        // family may differ from the requested one.
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pat, &result);
        if (match) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                // The file name belongs to the match, so the face is opened before the pattern is
                // destroyed.
                face = OpenFace(reinterpret_cast<const char*>(file), index, font);
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pat);
    }
    TFace* raw = face.get();
    // A null face is cached too, which spares a repeated search for a description that nothing
    // serves.
    FFaces[key] = std::move(face);
    return raw;
}

std::string TFreeTypeGlyphSource::ResolvedFamily(const TGlyphFont& font) {
    std::lock_guard lock(FLock);
    TFace* f = FaceFor(font);
    return f ? f->Family : std::string();
}

bool TFreeTypeGlyphSource::GetGlyph(const TGlyphFont& font, char32_t c, TGlyphOutline& out) {
    std::lock_guard lock(FLock);
    out = {};
    TFace* f = FaceFor(font);
    if (!f) return false;
    FT_Face face = f->Face;
    // A character the font lacks gives index 0, its missing-glyph shape, and the call still
    // succeeds.
    const FT_UInt index = FT_Get_Char_Index(face, c);
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    double advance = slot->metrics.horiAdvance;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline& outline = slot->outline;
        if (f->SynthBold) {
            // With 2048 units per em the strength is 85 font units, and the advance grows by the
            // same amount so that thickened letters do not crowd.
            const FT_Pos strength = face->units_per_EM / 24;
            FT_Outline_Embolden(&outline, strength);
            advance += strength;
        }
        if (f->SynthItalic) {
            // In 16.16 fixed point this adds about 0.21 of y to x, so points on the baseline stay
            // put and the advance is unchanged.
            FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
            FT_Outline_Transform(&outline, &shear);
        }
        const bool reverse = FT_Outline_Get_Orientation(&outline) == FT_ORIENTATION_POSTSCRIPT;
        TFlattener fl{f->Scale, FlatnessTolerance, {}, {}};
        FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
        FT_Outline_Decompose(&outline, &funcs, &fl);
        for (TVector2DArray& contour : fl.Contours) {
            // The closing point is implied.
            while (contour.size() > 1 && contour.back() == contour.front()) contour.pop_back();
            if (contour.size() < 3) continue;
            // Reversing from the second point on turns the direction while keeping the contour's
            // start point.
            if (reverse) std::reverse(contour.begin() + 1, contour.end());
            out.Contours.push_back(std::move(contour));
        }
    }
    out.Advance = std::round(advance * f->Scale);
    return true;
}

bool TFreeTypeGlyphSource::GetMetrics(const TGlyphFont& font, TGlyphFontMetrics& out) {
    std::lock_guard lock(FLock);
    TFace* f = FaceFor(font);
    if (!f) return false;
    FT_Face face = f->Face;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks an absent OS/2 table with version 0xFFFF; fonts without one use the face's
    // general ascender and descender.
    if (os2 && os2->version != 0xFFFF) {
        out.Ascent = os2->sTypoAscender * f->Scale;
        out.Descent = os2->sTypoDescender * f->Scale;
        out.CellAscent = std::round(os2->usWinAscent * f->Scale);
    } else {
        out.Ascent = face->ascender * f->Scale;
        out.Descent = face->descender * f->Scale;
        out.CellAscent = std::round(face->ascender * f->Scale);
    }
    return true;
}

}  // namespace cvp
