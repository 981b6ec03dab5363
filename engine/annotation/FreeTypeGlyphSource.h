// The glyph source on FreeType 2 and fontconfig: the face name, weight and italic are
// matched with fontconfig (or taken from font files registered by name), outlines come
// unhinted in font units, are scaled to the 512-unit em and flattened to polygons within
// a quarter of a unit, PostScript-oriented contours are reversed, and a missing bold or
// italic face is synthesised (emboldened outline, sheared outline). Faces are cached.
#pragma once

#include "engine/annotation/GlyphSource.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace cvp {

class TFreeTypeGlyphSource : public IGlyphSource {
public:
    TFreeTypeGlyphSource();
    ~TFreeTypeGlyphSource() override;
    TFreeTypeGlyphSource(const TFreeTypeGlyphSource&) = delete;
    TFreeTypeGlyphSource& operator=(const TFreeTypeGlyphSource&) = delete;

    // Serves the face name (any case) in that weight class and style from a font file,
    // before fontconfig is asked. A description without its own registration takes the
    // upright regular one; the file's own weight and style decide what is synthesised.
    void RegisterFontFile(const std::string& faceName, bool bold, bool italic, const std::filesystem::path& file,
                          int faceIndex = 0);
    // The family name of the face that serves the description, empty when none does.
    std::string ResolvedFamily(const TGlyphFont& font);

    bool GetGlyph(const TGlyphFont& font, char32_t c, TGlyphOutline& out) override;
    bool GetMetrics(const TGlyphFont& font, TGlyphFontMetrics& out) override;

    // Flattening tolerance in em units.
    static constexpr double FlatnessTolerance = 0.25;

private:
    struct TFace;
    TFace* FaceFor(const TGlyphFont& font);
    std::unique_ptr<TFace> OpenFace(const std::filesystem::path& file, int index, const TGlyphFont& font);

    std::mutex FLock;
    void* FLibrary = nullptr;  // FT_Library
    std::map<std::tuple<std::string, bool, bool>, std::pair<std::filesystem::path, int>> FRegistered;
    std::map<std::tuple<std::string, int, bool>, std::unique_ptr<TFace>> FFaces;
};

}  // namespace cvp
