#pragma once
// Colours of their own for project objects that survive restarts: a random colour per object
// GUID, made on the first request and kept per category in "TavColors.ini" of the user's data
// folder; plus the process's special colours, which are not stored.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace cvp {

class TCustomIniFile;

class TCvPObject;

// 32 bits: alpha in the high byte, then red, green, blue.
using TAlphaColor = uint32_t;
// A Windows colour 0x00BBGGRR, the engine's drawing colour type.
using TColor = std::int32_t;

// The Windows colour of red, green and blue in 0..255.
constexpr TColor Rgb(int r, int g, int b) { return static_cast<TColor>(r | (g << 8) | (b << 16)); }

// The alpha colour as a Windows colour (alpha dropped).
TColor AlphaColorToColor(TAlphaColor value);
// The Windows colour as an opaque alpha colour.
TAlphaColor ColorToAlphaColor(TColor value);
// Hue, saturation and lightness in 0..1 as an opaque alpha colour.
TAlphaColor HSLToAlphaColor(double hue, double saturation, double lightness);

struct TUColor {
    TAlphaColor Value = 0;
    operator TAlphaColor() const { return Value; }
    TColor ToColor() const { return AlphaColorToColor(Value); }
};
// A colour owned by its category; valid while the category lives.
using PUColor = TUColor*;

enum TColorCategoryKind { cckProjectTree, cckWasteFlow };
enum TSpecialColor { scEngineerSystems };

class TColorCategory {
public:
    TColorCategory() = default;
    virtual ~TColorCategory() = default;
    TColorCategory(const TColorCategory&) = delete;
    TColorCategory& operator=(const TColorCategory&) = delete;

    // The colour of the object's GUID; a random one is stored first when it has none.
    PUColor Get(const TCvPObject& Obj);
    // Sets the object's colour, storing a new record when it has none.
    void Update(const TCvPObject& Obj, TAlphaColor ANewColor);

    virtual TAlphaColor RandomColor();
    // The section named after the category; errors are shown to the user, never raised.
    virtual void SaveToFile(const std::string& FileName);
    virtual void LoadFromFile(const std::string& FileName);
    // The category's section written into an open file (saved by the caller).
    void WriteTo(TCustomIniFile& ini) const;
    // The name of the category's section in the file.
    virtual std::string SectionName() const { return "TColorCategory"; }

private:
    std::map<std::string, std::unique_ptr<TUColor>> FColors;
};

class TProjectTreeColorCategory : public TColorCategory {
public:
    TAlphaColor RandomColor() override;
    std::string SectionName() const override { return "TProjectTreeColorCategory"; }
};

class TColorManager {
public:
    TColorManager();
    TColorCategory& Category(TColorCategoryKind AKind) const { return *FCategories.at(AKind); }
    TColor Colors(TSpecialColor AIndex) const { return FColors[AIndex]; }
    void SetColors(TSpecialColor AIndex, TColor value) { FColors[AIndex] = value; }
    // Every category loads from / saves to the same file (saved once, for all of them).
    void LoadFromFile(const std::string& FileName);
    void SaveToFile(const std::string& FileName);

private:
    std::map<TColorCategoryKind, std::unique_ptr<TColorCategory>> FCategories;
    std::array<TColor, 1> FColors{};
};

// The path of "TavColors.ini" in the user's data folder.
std::string ColorsFileName();
// The process-wide manager: made and loaded from the file on first use; `SaveColorManager`
// writes it back at the end of a normal run.
TColorManager& ColorManager();
void SaveColorManager();

}
