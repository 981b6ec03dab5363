#include "infrastructure/uloc.h"

#include "infrastructure/CvLogs.h"
#include "platform/IniFile.h"
#include "platform/Utf8.h"

namespace cvp {

namespace {

std::string AfterFirstEquals(const std::string& line) {
    auto eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

}  // namespace

std::string EncodeLocText(std::string_view text) {
    std::string out;
    for (char16_t unit : utf8::ToU16(text)) {
        out += '#';
        out += std::to_string(static_cast<unsigned>(unit));
    }
    return out;
}

TLocStrings::TLocStrings() = default;

TLocForm& TLocStrings::Entry(std::string_view form) {
    for (auto& f : LocForms)
        if (f.form == form) return f;
    LocForms.push_back({std::string(form), {}, {}});
    return LocForms.back();
}

std::map<std::string, std::string>& TLocStrings::strdict(std::string_view form) { return Entry(form).str; }
std::map<std::string, std::string>& TLocStrings::compdict(std::string_view form) { return Entry(form).comp; }

void TLocStrings::Clear() { LocForms.clear(); }

void TLocStrings::Tell(const std::string& text) {
    if (OnMessage)
        OnMessage(text);
    else
        Log::Warning("TLocStrings.loadStrings", "duplicate key: " + text);
}

void TLocStrings::loadStrings(const std::filesystem::path& fname) {
    Clear();
    TMemIniFile ini(fname);
    for (const std::string& form : ini.ReadSection("forms")) {
        auto lines = ini.ReadSectionValues(form + ".TXT");
        for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
            std::string key = AfterFirstEquals(lines[i]);
            std::string translation = AfterFirstEquals(lines[i + 1]);
            auto& dict = strdict(form);
            if (!dict.emplace(key, translation).second) Tell(key + " , " + translation);
        }
        for (const std::string& key : ini.ReadSection(form)) {
            std::string value = ini.ReadString(form, key, "");
            auto& dict = compdict(form);
            if (!dict.emplace(key, value).second) Tell(key + " , " + value);
        }
    }
}

std::string TLocStrings::L(std::string_view s) { return L("TLF", s); }

std::string TLocStrings::L(std::string_view formName, std::string_view s) {
    if (formName.empty()) formName = "TLF";
    auto& dict = strdict(formName);
    auto it = dict.find(EncodeLocText(s));
    return it == dict.end() ? std::string(s) : it->second;
}

TLocStrings& LocStrings() {
    static TLocStrings strings;
    return strings;
}

}  // namespace cvp
