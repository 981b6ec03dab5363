/*
 * Maps named settings onto section and key pairs of the ini file, where a getter supplies a
 * fallback and its setter writes the same pair. Window bounds go through one text value that
 * SaveBounds joins and LoadBounds splits, so both must keep the same order of numbers.
 * CvPAppSettings hands out the shared object.
 */
#include "planner/kit/CvP.App.Settings.h"

#include "planner/kit/CvP.App.Constant.h"

#include <charconv>

namespace cvp {

namespace {
constexpr std::string_view kSystem = "System";
constexpr std::string_view kDesktop = "Desktop";
constexpr std::string_view kPosition = "Position";

// Accepts a whole decimal int32 with spaces around it; on failure out stays untouched. from_chars
// reads a "-" but rejects a leading "+", so that sign is stripped first.
bool ParseInt(std::string_view text, int32_t& out) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    int32_t v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Text left after the number, as in "640x", or a value beyond int32 counts as failure.
    if (ec != std::errc() || ptr != text.data() + text.size()) return false;
    out = v;
    return true;
}
}  // namespace

std::string TCvPAppSettings::Browser() const { return ReadString(kSystem, "Browser", "Internet Explorer"); }
void TCvPAppSettings::SetBrowser(std::string_view value) { WriteString(kSystem, "Browser", value); }
std::string TCvPAppSettings::LastExportDir() const { return ReadString(kDesktop, "LastExportDirS", ""); }
void TCvPAppSettings::SetLastExportDir(std::string_view value) { WriteString(kDesktop, "LastExportDirS", value); }
std::string TCvPAppSettings::LastOpenedProject() const { return ReadString(kDesktop, "LastOpenedProject", ""); }
void TCvPAppSettings::SetLastOpenedProject(std::string_view value) {
    WriteString(kDesktop, "LastOpenedProject", value);
}
std::string TCvPAppSettings::LastProjectNode() const { return ReadString(kDesktop, "LastProjectNode", ""); }
void TCvPAppSettings::SetLastProjectNode(std::string_view value) { WriteString(kDesktop, "LastProjectNode", value); }
bool TCvPAppSettings::MainFormMaximized() const { return ReadBool(kDesktop, "MainFormMaximized", false); }
void TCvPAppSettings::SetMainFormMaximized(bool value) { WriteBool(kDesktop, "MainFormMaximized", value); }
bool TCvPAppSettings::SourceModelColors() const { return ReadBool(kDesktop, "SourceModelColors", false); }
void TCvPAppSettings::SetSourceModelColors(bool value) { WriteBool(kDesktop, "SourceModelColors", value); }

// With current 0,0,800,600 the text "100,,640x,480" gives 100,0,800,480: the empty part and the
// unreadable one keep their current values.
TFormBounds TCvPAppSettings::LoadBounds(std::string_view name, const TFormBounds& current) const {
    TFormBounds result = current;
    int32_t* fields[4] = {&result.Left, &result.Top, &result.Width, &result.Height};
    const std::string value = ReadString(name, kPosition, "");
    std::string_view rest = value;
    for (int i = 0; i < 4 && !value.empty(); ++i) {
        const auto comma = rest.find(',');
        int32_t v = 0;
        if (ParseInt(rest.substr(0, comma), v)) *fields[i] = v;
        // Leaving here matters: npos + 1 wraps to 0, so the last part would be read again into the
        // remaining fields.
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return result;
}

void TCvPAppSettings::SaveBounds(std::string_view name, const TFormBounds& b) {
    WriteString(name, kPosition,
                std::to_string(b.Left) + "," + std::to_string(b.Top) + "," + std::to_string(b.Width) + "," +
                    std::to_string(b.Height));
}

TCvPAppSettings& CvPAppSettings() {
    // Built on the first call, which also creates the data folder before the settings use it.
    static TCvPAppSettings settings(GetUserDataFolder() + "Settings.ini");
    return settings;
}

}  // namespace cvp
