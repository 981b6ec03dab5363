#include "planner/model/gui/CvP.Util.ColorManager.h"

#include "infosystem/uQsObject.h"
#include "planner/kit/CvP.App.Constant.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/gui/CvP.Dialogs.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>
#include <vector>

namespace cvp {

namespace {

std::mt19937& Random() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}
double RandomUnit() { return std::uniform_real_distribution<double>(0.0, 1.0)(Random()); }
int RandomInt(int from, int to) { return std::uniform_int_distribution<int>(from, to)(Random()); }

double HueToChannel(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

uint32_t Channel(double value) { return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255)); }

std::string GuidOf(const TCvPObject& Obj) { return Obj.Obj() ? Obj.Obj()->guidText() : std::string(); }

}

TColor AlphaColorToColor(TAlphaColor value) {
    return ((value >> 16) & 0xFF) | (value & 0xFF00) | ((value & 0xFF) << 16);
}

TAlphaColor ColorToAlphaColor(TColor value) {
    const auto c = static_cast<uint32_t>(value);
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

TAlphaColor HSLToAlphaColor(double hue, double saturation, double lightness) {
    double r = lightness, g = lightness, b = lightness;
    if (saturation > 0) {
        double q = lightness < 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
        double p = 2 * lightness - q;
        r = HueToChannel(p, q, hue + 1.0 / 3);
        g = HueToChannel(p, q, hue);
        b = HueToChannel(p, q, hue - 1.0 / 3);
    }
    return 0xFF000000u | (Channel(r) << 16) | (Channel(g) << 8) | Channel(b);
}

PUColor TColorCategory::Get(const TCvPObject& Obj) {
    auto& slot = FColors[GuidOf(Obj)];
    if (!slot) slot = std::make_unique<TUColor>(TUColor{RandomColor()});
    return slot.get();
}

void TColorCategory::Update(const TCvPObject& Obj, TAlphaColor ANewColor) {
    auto& slot = FColors[GuidOf(Obj)];
    if (!slot) slot = std::make_unique<TUColor>();
    slot->Value = ANewColor;
}

TAlphaColor TColorCategory::RandomColor() { return HSLToAlphaColor(RandomUnit() * 0.999999, 0.67, 0.71); }

TAlphaColor TProjectTreeColorCategory::RandomColor() {
    return HSLToAlphaColor(RandomUnit() * 0.999999, (600 + RandomInt(0, 400)) / 1000.0,
                           (400 + RandomInt(0, 200)) / 1000.0);
}

void TColorCategory::LoadFromFile(const std::string& FileName) {
    try {
        TMemIniFile ini(FileName);
        std::vector<std::string> keys = ini.ReadSection(SectionName());
        FColors.clear();
        for (const auto& key : keys) {
            std::string text = ini.ReadString(SectionName(), key, "");
            int64_t number = 4294967295LL;
            const char* end = text.data() + text.size();
            auto [ptr, ec] = std::from_chars(text.data(), end, number);
            if (ec != std::errc() || ptr != end || text.empty()) number = 4294967295LL;
            FColors[key] = std::make_unique<TUColor>(TUColor{static_cast<TAlphaColor>(number & 0xFFFFFFFFLL)});
        }
    } catch (const std::exception&) {
        ShowInfoMessage("Не могу прочитать данные из файла\r\n" + FileName);
    }
}

void TColorCategory::WriteTo(TCustomIniFile& ini) const {
    for (const auto& [guid, color] : FColors) ini.WriteInteger(SectionName(), guid, static_cast<int32_t>(color->Value));
}

namespace {

// The categories' sections in one file, written once; errors are shown to the user, never raised.
void SaveCategories(const std::string& FileName, const std::vector<const TColorCategory*>& categories) {
    try {
        TMemIniFile ini(FileName);
        for (const TColorCategory* category : categories) category->WriteTo(ini);
        ini.UpdateFile();
    } catch (const std::exception&) {
        ShowInfoMessage("Не могу сохранить данные в файл\r\n" + FileName);
    }
}

}  // namespace

void TColorCategory::SaveToFile(const std::string& FileName) { SaveCategories(FileName, {this}); }

TColorManager::TColorManager() {
    FCategories[cckProjectTree] = std::make_unique<TProjectTreeColorCategory>();
    FCategories[cckWasteFlow] = std::make_unique<TColorCategory>();
    FColors[scEngineerSystems] = 15128749;
}

void TColorManager::LoadFromFile(const std::string& FileName) {
    for (auto& [kind, category] : FCategories) category->LoadFromFile(FileName);
}

void TColorManager::SaveToFile(const std::string& FileName) {
    std::vector<const TColorCategory*> categories;
    for (const auto& [kind, category] : FCategories) categories.push_back(category.get());
    SaveCategories(FileName, categories);
}

std::string ColorsFileName() { return GetUserDataFolder() + "TavColors.ini"; }

TColorManager& ColorManager() {
    static TColorManager* manager = [] {
        static TColorManager instance;
        instance.LoadFromFile(ColorsFileName());
        return &instance;
    }();
    return *manager;
}

void SaveColorManager() { ColorManager().SaveToFile(ColorsFileName()); }

}
