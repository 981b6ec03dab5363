// The stored form of the main window's desktops: key names, view settings and bounds, and the
// list of tool windows shown (the window's side is FormMain.Desktops.cpp).
#include "engine/forms/main/Desktops.h"

#include "engine/app/seams/SettingsStore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace cvp {

namespace {

// One stored number of the view: its value name, the member it fills and the value used when the
// store has none. Writing and reading walk the same table, so a row added there takes part in
// both.
struct TFloatValue {
    const char* Name;
    double TViewSettings::*Field;
    double Default;
    // Written but not read back: ReadViewSettings derives these edges from the top edge and the
    // window's shape.
    bool WriteOnly;
};
// The names are the stored value names; changing one makes settings already saved under it read as
// the default.
constexpr TFloatValue FloatValues[] = {
    {"Dx", &TViewSettings::dx, 0, false},
    {"Dy", &TViewSettings::dy, 0, false},
    {"Dz", &TViewSettings::dz, 0, false},
    {"Ax", &TViewSettings::AngleX, 0, false},
    {"Ay", &TViewSettings::AngleY, 0, false},
    {"PANGLE", &TViewSettings::PersAngle, 0.267949, false},
    {"VNear", &TViewSettings::vNear, -100, false},
    {"VFar", &TViewSettings::vFar, 100, false},
    {"VLeft", &TViewSettings::vLeft, 0, true},
    {"VRight", &TViewSettings::vRight, 0, true},
    {"VBottom", &TViewSettings::vBottom, 0, true},
    {"VTop", &TViewSettings::vTop, 100, false},
    {"VDistance", &TViewSettings::CenterDistance, -100, false},
    {"PDIST", &TViewSettings::Min_vNear, 1, false},
};

// Has no default of its own: a colour missing from the store reads as 0.
struct TColorValue {
    const char* Name;
    TColor TViewSettings::*Field;
};
constexpr TColorValue ColorValues[] = {{"FColor", &TViewSettings::FColor},
                                       {"FColorT", &TViewSettings::FColorT},
                                       {"FColorB", &TViewSettings::FColorB},
                                       {"TxtColor", &TViewSettings::TxtColor},
                                       {"TxtColorG", &TViewSettings::TxtColorG}};

struct TBoolValue {
    const char* Name;
    bool TViewSettings::*Field;
    bool Default;
};
constexpr TBoolValue BoolValues[] = {
    {"Gradient", &TViewSettings::gradient, false},
    {"Wiremode", &TViewSettings::wiremode, true},
    {"Silhuette", &TViewSettings::silhuette, false},
    {"HiddenLines", &TViewSettings::hiddenlines, false},
    {"Perspective", &TViewSettings::perspective, false},
    {"PolygonFill", &TViewSettings::Fill, false},
    {"MultiSampling", &TViewSettings::MultiSampling, false},
    {"Transparency", &TViewSettings::Transparency, false},
    {"ShowTextNodes", &TViewSettings::ShowTextNodes, false},
    {"ShowLineWeights", &TViewSettings::ShowLW, true},
    {"ShowLineStyles", &TViewSettings::ShowLS, true},
    {"ShowInformation", &TViewSettings::ShowInfo, false},
    {"ShowAxes", &TViewSettings::ShowAxes, true},
    {"ShowGrid", &TViewSettings::ShowGrid, false},
    {"Mode2D", &TViewSettings::Mode2D, false},
    {"AnimateRotation", &TViewSettings::AnimateRotation, true},
    {"UseClipVolume", &TViewSettings::UseClipVolume, true},
};

// Tells bounds kept as 8-byte binary values from bounds kept as integers. A read that throws
// counts as not binary, so the caller goes on with the integer form.
bool IsBinary(const ISettingsStore& store, const std::string& key, const char* name) {
    try {
        return store.ReadBinary(key, name).size() == 8;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// Reads bounds stored either as whole pixels or as fractions of the panel; the form of Width
// decides for all four values. On a panel 800 wide, a Left of 0.25 and a Width of 0.5 give the
// edges 200 and 600.
TPixelRect ReadViewBounds(ISettingsStore& store, const std::string& key, std::int32_t panelWidth,
                          std::int32_t panelHeight) {
    // Sums of stored values in 64 bits, the edges held to what 32 bits keep.
    const auto edge = [](double v) {
        // Clamped before the cast, since converting a double outside the range of 32 bits is
        // undefined.
        return static_cast<std::int32_t>(
            std::clamp<double>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    };
    // With no Width stored the fractions below apply, and their defaults give the top left quarter
    // of the panel.
    if (store.ValueExists(key, "Width") && !IsBinary(store, key, "Width")) {
        // Widened to 64 bits so that l + w and t + h cannot overflow before they are clamped.
        const std::int64_t l = store.ReadIntegerDef(key, "Left", 0), t = store.ReadIntegerDef(key, "Top", 0);
        const std::int64_t w = store.ReadIntegerDef(key, "Width", 300), h = store.ReadIntegerDef(key, "Height", 200);
        return {edge(static_cast<double>(l)), edge(static_cast<double>(t)), edge(static_cast<double>(l + w)),
                edge(static_cast<double>(t + h))};
    }
    // Whole pixels of the present panel; the small bias keeps a stored 333 / 800 from becoming 332. A
    // fraction that is not a finite number counts as its default.
    const auto px = [](double f, double def, std::int32_t size) {
        constexpr double Bias = 1e-6;
        return std::floor((std::isfinite(f) ? f : def) * size + Bias);
    };
    const std::int32_t l = edge(px(store.ReadFloatDef(key, "Left", 0), 0, panelWidth));
    const std::int32_t t = edge(px(store.ReadFloatDef(key, "Top", 0), 0, panelHeight));
    const std::int32_t w = edge(px(store.ReadFloatDef(key, "Width", 0.5), 0.5, panelWidth));
    const std::int32_t h = edge(px(store.ReadFloatDef(key, "Height", 0.5), 0.5, panelHeight));
    // Right and bottom are sums of values already rounded down, so the size in pixels does not
    // change with the position.
    return {l, t, edge(static_cast<double>(l) + w), edge(static_cast<double>(t) + h)};
}

// Makes a desktop's name usable as one key name by writing the special bytes as % and two hex
// digits: A\B becomes A%5CB. The percent sign is escaped too, which lets DesktopNameOfKey restore
// the exact name. Bytes from 0x80 up pass through, so UTF-8 letters stay as they are.
std::string DesktopKeyName(const std::string& name) {
    std::string out;
    for (const char c : name) {
        // Unsigned, because where char is signed the bytes of UTF-8 letters would be negative,
        // pass the test for control characters and index hex out of range.
        const auto u = static_cast<unsigned char>(c);
        if (c == '%' || c == '\\' || c == '[' || c == ']' || u < 0x20 || u == 0x7F) {
            static constexpr char hex[] = "0123456789ABCDEF";
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// The reverse of DesktopKeyName: A%5CB becomes A\B. A percent sign without two hex digits after it
// is kept as it stands, so a key named 50% reads as 50%.
std::string DesktopNameOfKey(const std::string& key) {
    std::string out;
    // Gives -1 for anything but a hex digit. Small letters are accepted too, though DesktopKeyName
    // writes capitals.
    const auto digit = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                      : -1;
    };
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (key[i] == '%' && i + 2 < key.size() && digit(key[i + 1]) >= 0 && digit(key[i + 2]) >= 0) {
            out += static_cast<char>(digit(key[i + 1]) * 16 + digit(key[i + 2]));
            // Skips the two digits, so decoded text is not decoded again: %255C gives %5C and not
            // a backslash.
            i += 2;
        } else {
            out += key[i];
        }
    }
    return out;
}

void WriteViewSettings(ISettingsStore& store, const std::string& key, const TViewSettings& s) {
    for (const TFloatValue& v : FloatValues) store.WriteFloat(key, v.Name, s.*v.Field);
    store.WriteInteger(key, "CII", static_cast<std::int32_t>(s.ViewOrient));
    for (const TColorValue& v : ColorValues) store.WriteInteger(key, v.Name, s.*v.Field);
    for (const TBoolValue& v : BoolValues) store.WriteBool(key, v.Name, s.*v.Field);
    store.WriteInteger(key, "NaviCubeLocation", s.NaviCubeLocation);
}

// Reads what WriteViewSettings stored, with a default for each missing value. The aspect is the
// window's width over its height and shapes the parallel volume.
TViewSettings ReadViewSettings(ISettingsStore& store, const std::string& key, double aspect) {
    TViewSettings s;
    for (const TFloatValue& v : FloatValues)
        if (!v.WriteOnly) s.*v.Field = store.ReadFloatDef(key, v.Name, v.Default);
    const std::int32_t orient = store.ReadIntegerDef(key, "CII", 1);
    // A stored number outside the known orientations becomes the top view instead of an invalid
    // enum value.
    s.ViewOrient = orient >= voCustom && orient <= voIso ? static_cast<TViewOrientation>(orient) : voTop;
    for (const TColorValue& v : ColorValues) s.*v.Field = store.ReadIntegerDef(key, v.Name, 0);
    for (const TBoolValue& v : BoolValues) s.*v.Field = store.ReadBoolDef(key, v.Name, v.Default);
    s.NaviCubeLocation = store.ReadIntegerDef(key, "NaviCubeLocation", 0);
    // The parallel volume follows the top edge and the window's shape.
    s.vBottom = -s.vTop;
    // An aspect of zero or below counts as 1. With a top of 100 and an aspect of 1.5 the right
    // edge is 150, the left -150 and the bottom -100.
    s.vRight = s.vTop * (aspect > 0 ? aspect : 1);
    s.vLeft = -s.vRight;
    return s;
}

// Splits the list at the bars and drops empty parts: "A||B|" gives A and B, and an empty text
// gives an empty list.
std::vector<std::string> SplitVisibleDockForms(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    // from may equal the size after a trailing bar; find and substr allow that position, and the
    // empty part it yields is dropped.
    while (from <= text.size()) {
        const std::size_t bar = text.find('|', from);
        const std::string part = text.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        if (!part.empty()) out.push_back(part);
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    return out;
}

}  // namespace cvp
