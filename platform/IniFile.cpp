#include "platform/IniFile.h"

#include "platform/AtomicFile.h"
#include "platform/Format.h"
#include "platform/Utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

namespace cvp {

namespace {

struct TLine {
    std::string Raw;  // the line as read or written, without its end
    bool IsKey = false;
    std::string Key;    // trimmed, for key lines
    std::string Value;  // trimmed, for key lines
};

struct TSection {
    std::string Name;
    std::vector<TLine> Lines;
};

TLine ParseLine(std::string raw) {
    TLine line;
    std::string t = utf8::Trim(raw);
    if (!t.empty() && t[0] != ';') {
        auto eq = t.find('=');
        if (eq != std::string::npos) {
            line.IsKey = true;
            line.Key = utf8::Trim(std::string_view(t).substr(0, eq));
            line.Value = utf8::Trim(std::string_view(t).substr(eq + 1));
        }
    }
    line.Raw = std::move(raw);
    return line;
}

bool IsBlankOrComment(const TLine& l) {
    std::string t = utf8::Trim(l.Raw);
    return t.empty() || t[0] == ';';
}

void CheckName(std::string_view what, std::string_view name, std::string_view forbidden) {
    if (name.find_first_of("\r\n") != std::string_view::npos || name.find_first_of(forbidden) != std::string_view::npos)
        throw EIniFileError("Invalid ini " + std::string(what) + " \"" + std::string(name) + "\"");
}

}  // namespace

struct TCustomIniFile::TData {
    mutable std::mutex Lock;
    std::vector<std::string> Preamble;  // lines before the first section
    std::vector<TSection> Sections;
    std::string Eol = "\n";
    // Identity of the file content last read or written: a save renames a new file over it.
    struct TStamp {
        dev_t Dev = 0;
        ino_t Ino = 0;
        int64_t MTimeNs = 0;
        off_t Size = -1;
        bool operator==(const TStamp&) const = default;
    } Stamp;

    static TStamp StampOf(const std::filesystem::path& file) {
        struct stat st {};
        if (stat(file.c_str(), &st) != 0) return {};
        return {st.st_dev, st.st_ino, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, st.st_size};
    }

    TSection* Find(std::string_view name) {
        for (auto& s : Sections)
            if (utf8::SameText(s.Name, name)) return &s;
        return nullptr;
    }
    const TSection* Find(std::string_view name) const { return const_cast<TData*>(this)->Find(name); }

    const TLine* FindKey(std::string_view section, std::string_view key) const {
        const TSection* s = Find(section);
        if (!s) return nullptr;
        for (auto& l : s->Lines)
            if (l.IsKey && utf8::SameText(l.Key, key)) return &l;
        return nullptr;
    }

    void Parse(std::string_view text) {
        Preamble.clear();
        Sections.clear();
        Eol.assign(1, '\n');
        // Every leading byte-order mark: the text written back carries none, so one left here
        // would be taken for the mark on the next read and change what the file says.
        while (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        if (text.find("\r\n") != std::string_view::npos) Eol.assign("\r\n", 2);
        TSection* current = nullptr;
        std::size_t pos = 0;
        while (pos < text.size()) {
            auto end = text.find('\n', pos);
            std::string raw(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
            pos = end == std::string_view::npos ? text.size() : end + 1;
            if (!raw.empty() && raw.back() == '\r') raw.pop_back();
            std::string t = utf8::Trim(raw);
            if (!t.empty() && t[0] == '[') {
                auto close = t.find(']');
                std::string name = utf8::Trim(
                    std::string_view(t).substr(1, close == std::string::npos ? std::string::npos : close - 1));
                current = Find(name);
                if (!current) {
                    Sections.push_back({name, {}});
                    current = &Sections.back();
                }
                continue;
            }
            if (current)
                current->Lines.push_back(ParseLine(std::move(raw)));
            else
                Preamble.push_back(std::move(raw));
        }
    }

    std::string Text() const {
        std::string out;
        for (auto& l : Preamble) out += l + Eol;
        for (auto& s : Sections) {
            out += "[" + s.Name + "]" + Eol;
            for (auto& l : s.Lines) out += l.Raw + Eol;
        }
        return out;
    }
};

TCustomIniFile::TCustomIniFile(std::filesystem::path fileName, bool followFile)
    : FFileName(std::move(fileName)), FData(std::make_unique<TData>()), FFollowFile(followFile) {
    Load();
}

void TCustomIniFile::Load() {
    FData->Stamp = {};
    if (FFileName.empty()) return;
    std::error_code ec;
    if (!std::filesystem::exists(FFileName, ec)) {
        FData->Parse("");
        return;
    }
    TData::TStamp stamp = TData::StampOf(FFileName);
    std::ifstream in(FFileName, std::ios::binary);
    if (!in) throw EIniFileError("Cannot read the ini file " + FFileName.string());
    std::stringstream ss;
    ss << in.rdbuf();
    FData->Parse(ss.str());
    FData->Stamp = stamp;
}

std::unique_lock<std::mutex> TCustomIniFile::Access() const {
    std::unique_lock lock(FData->Lock);
    if (FFollowFile && !FFileName.empty() && !(TData::StampOf(FFileName) == FData->Stamp)) {
        try {
            const_cast<TCustomIniFile*>(this)->Load();
        } catch (const EIniFileError&) {
            // Unreadable now: go on with what was read before.
        }
    }
    return lock;
}

TCustomIniFile::~TCustomIniFile() = default;

std::string TCustomIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view def) const {
    auto lock = Access();
    const TLine* l = FData->FindKey(section, ident);
    return l ? l->Value : std::string(def);
}

int32_t TCustomIniFile::ReadInteger(std::string_view section, std::string_view ident, int32_t def) const {
    std::string s = ReadString(section, ident, "");
    std::string_view v = s;
    bool negative = false;
    if (!v.empty() && (v[0] == '-' || v[0] == '+')) {
        negative = v[0] == '-';
        v.remove_prefix(1);
    }
    int base = 10;
    if (!v.empty() && v[0] == '$') {
        base = 16;
        v.remove_prefix(1);
    } else if (v.size() > 1 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
        base = 16;
        v.remove_prefix(2);
    }
    // Digits only from here: one sign at most, and none after the hexadecimal prefix.
    uint64_t u = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), u, base);
    if (v.empty() || ec != std::errc() || p != v.data() + v.size()) return def;
    constexpr uint64_t kMinMagnitude = uint64_t{1} << 31;  // |INT32_MIN|
    if (negative) return u <= kMinMagnitude ? static_cast<int32_t>(-static_cast<int64_t>(u)) : def;
    // Hexadecimal up to 32 bits is the bit pattern ("$FFFFFFFF" is -1).
    if (base == 16 && u <= UINT32_MAX) return static_cast<int32_t>(static_cast<uint32_t>(u));
    return u <= static_cast<uint64_t>(INT32_MAX) ? static_cast<int32_t>(u) : def;
}

bool TCustomIniFile::ReadBool(std::string_view section, std::string_view ident, bool def) const {
    std::string s = ReadString(section, ident, "");
    if (utf8::SameText(s, "true")) return true;
    if (utf8::SameText(s, "false")) return false;
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

double TCustomIniFile::ReadFloat(std::string_view section, std::string_view ident, double def) const {
    double v = def;
    return TryStrToFloat(ReadString(section, ident, ""), v) ? v : def;
}

void TCustomIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value) {
    CheckName("section name", section, "]");
    CheckName("key name", ident, "=");
    CheckName("value", value, "");
    {
        auto lock = Access();
        std::string key = utf8::Trim(ident), val = utf8::Trim(value);
        TSection* s = FData->Find(section);
        if (!s) {
            FData->Sections.push_back({utf8::Trim(section), {}});
            s = &FData->Sections.back();
        }
        TLine* found = nullptr;
        for (auto& l : s->Lines)
            if (l.IsKey && utf8::SameText(l.Key, key)) {
                found = &l;
                break;
            }
        if (found) {
            found->Value = val;
            found->Raw = found->Key + "=" + val;
        } else {
            // New keys go after the last non-blank line of the section.
            std::size_t at = s->Lines.size();
            while (at > 0 && utf8::Trim(s->Lines[at - 1].Raw).empty()) --at;
            s->Lines.insert(s->Lines.begin() + at, ParseLine(key + "=" + val));
        }
    }
    Changed();
}

void TCustomIniFile::WriteInteger(std::string_view section, std::string_view ident, int32_t value) {
    WriteString(section, ident, std::to_string(value));
}

void TCustomIniFile::WriteBool(std::string_view section, std::string_view ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

void TCustomIniFile::WriteFloat(std::string_view section, std::string_view ident, double value) {
    WriteString(section, ident, Format("%g", value));
}

std::vector<std::string> TCustomIniFile::ReadSection(std::string_view section) const {
    auto lock = Access();
    std::vector<std::string> out;
    if (const TSection* s = FData->Find(section))
        for (auto& l : s->Lines)
            if (l.IsKey) out.push_back(l.Key);
    return out;
}

std::vector<std::string> TCustomIniFile::ReadSections() const {
    auto lock = Access();
    std::vector<std::string> out;
    for (auto& s : FData->Sections) out.push_back(s.Name);
    return out;
}

std::vector<std::string> TCustomIniFile::ReadSectionValues(std::string_view section) const {
    auto lock = Access();
    std::vector<std::string> out;
    if (const TSection* s = FData->Find(section))
        for (auto& l : s->Lines)
            if (l.IsKey) out.push_back(l.Key + "=" + l.Value);
    return out;
}

std::vector<std::string> TCustomIniFile::ReadSectionLines(std::string_view section) const {
    auto lock = Access();
    std::vector<std::string> out;
    if (const TSection* s = FData->Find(section))
        for (auto& l : s->Lines)
            if (!IsBlankOrComment(l)) out.push_back(l.Raw);
    return out;
}

bool TCustomIniFile::SectionExists(std::string_view section) const {
    auto lock = Access();
    return FData->Find(section) != nullptr;
}

bool TCustomIniFile::ValueExists(std::string_view section, std::string_view ident) const {
    auto lock = Access();
    return FData->FindKey(section, ident) != nullptr;
}

void TCustomIniFile::EraseSection(std::string_view section) {
    {
        auto lock = Access();
        auto& v = FData->Sections;
        std::erase_if(v, [&](const TSection& s) { return utf8::SameText(s.Name, section); });
    }
    Changed();
}

void TCustomIniFile::DeleteKey(std::string_view section, std::string_view ident) {
    {
        auto lock = Access();
        TSection* s = FData->Find(section);
        if (!s) return;
        std::erase_if(s->Lines, [&](const TLine& l) { return l.IsKey && utf8::SameText(l.Key, ident); });
    }
    Changed();
}

std::string TCustomIniFile::GetText() const {
    auto lock = Access();
    return FData->Text();
}

void TCustomIniFile::SetText(std::string_view text) {
    {
        auto lock = Access();
        FData->Parse(text);
    }
    Changed();
}

void TCustomIniFile::UpdateFile() {
    if (!FFileName.empty()) Save();
}

void TCustomIniFile::Save() const {
    std::unique_lock lock(FData->Lock);
    try {
        std::error_code ec;
        if (FFileName.has_parent_path()) std::filesystem::create_directories(FFileName.parent_path(), ec);
        // A file that already holds the text is left alone: no write, no sync.
        WriteFileAtomicallyIfChanged(FFileName, FData->Text());
    } catch (const EAtomicFileError& e) {
        throw EIniFileError("Cannot save the ini file " + FFileName.string() + ": " + e.Reason());
    }
    FData->Stamp = TData::StampOf(FFileName);
}

void TIniFile::BeginUpdate() {
    if (FUpdating++ == 0) SetFollowFile(false);
}

void TIniFile::EndUpdate() {
    if (FUpdating == 0 || --FUpdating > 0) return;
    SetFollowFile(true);
    if (!FPending) return;
    UpdateFile();
    FPending = false;
}

void TIniFile::Changed() {
    if (FUpdating > 0)
        FPending = true;
    else
        UpdateFile();
}

}  // namespace cvp
