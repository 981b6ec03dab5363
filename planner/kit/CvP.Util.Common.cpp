/*
 * Free functions that share no state except one set of number separators built on first use.
 * Opening an address looks up the named browser's command among the installed ones and turns to
 * the desktop's default handler when there is none; the check of the address itself is left to the
 * two launch functions. The text and file functions report input they cannot handle through their
 * result, as an empty text, an unchanged piece of text or false.
 */
#include "planner/kit/CvP.Util.Common.h"

#include "infosystem/uQsCustomTypes.h"
#include "infosystem/uQsSearchDef.h"
#include "planner/kit/CvP.App.Settings.h"
#include "planner/kit/CvP.Util.WebBrowsers.h"
#include "platform/DateTime.h"
#include "platform/FormatFloat.h"
#include "platform/Utf8.h"

#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>

namespace cvp {

bool OpenUrlInBrowser(const std::string& url, const std::string& browserName, const TWebBrowserList& browsers) {
    // Empty for a browser that is not listed and also for one whose entry has no command. A
    // command that is found but does not start is not followed by a try of the default handler.
    const std::string command = browsers.GetValue(browserName);
    if (!command.empty()) return OpenUrlWithCommand(command, url);
    return OpenUrlWithDefaultHandler(url);
}

bool OpenUrlInBrowser(const std::string& url) {
    // The list is read from disk on each call, so a browser installed meanwhile is found.
    return OpenUrlInBrowser(url, CvPAppSettings().Browser(), TWebBrowserList());
}

std::string ObjectWebUrl(const std::string& baseUrl, const std::string& guid) {
    if (!TSearchDef::IsStrGuid(guid)) return {};
    return baseUrl + "/" + "objects?id=" + guid;
}

std::string ObjectWebUrl(const std::string& guid) { return ObjectWebUrl(HostValueText(QsHostValue::BaseUrl), guid); }

std::string TimeStampText() {
    const TDateTimeParts p = DecodeDateTime(NowDateTime());
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d.%02d.%02d-%02d.%02d.%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second);
    return buf;
}

bool IsCtrlPressed() {
    if (!QGuiApplication::instance()) return false;
    // Asks for the keys held at this moment; keyboardModifiers() would give the state as of the
    // last event received.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

std::string ExpandEnvironmentText(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '%') {
            const auto close = text.find('%', i + 1);
            // "%%" encloses no name, so its first sign is copied and the second may still open a
            // name. With A unset and B set, "%A%B%" becomes "%A" followed by B's value.
            if (close != std::string_view::npos && close > i + 1) {
                const std::string name(text.substr(i + 1, close - i - 1));
                if (const char* value = std::getenv(name.c_str())) {
                    out += value;
                    i = close + 1;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    return out;
}

std::string CurrentExceptionMessage() {
    const std::exception_ptr error = std::current_exception();
    return error ? QsExceptionText(error) : std::string();
}

bool ForceDeleteFile(const std::string& fileName) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto status = fs::symlink_status(fileName, ec);
    // The status is that of a link itself, so a dangling link still counts as existing.
    // Directories are refused because fs::remove would delete an empty one.
    if (ec || !fs::exists(status) || fs::is_directory(status)) return false;
    fs::permissions(fileName, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    return fs::remove(fileName, ec);
}

int CompareNatural(std::string_view s1, std::string_view s2, bool ascending) {
    const std::u32string a = utf8::ToU32(s1), b = utf8::ToU32(s2);
    auto isDigit = [](char32_t c) { return c >= U'0' && c <= U'9'; };
    std::size_t i = 0, j = 0;
    int result = 0;
    while (result == 0 && i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            while (i < a.size() && a[i] == U'0') ++i;
            while (j < b.size() && b[j] == U'0') ++j;
            std::size_t ei = i, ej = j;
            while (ei < a.size() && isDigit(a[ei])) ++ei;
            while (ej < b.size() && isDigit(b[ej])) ++ej;
            // With leading zeros skipped, the longer run is the larger number, so runs of any
            // length compare without overflow: "10" beats "9" by two digits to one. "a07" and "a7"
            // give 0 though the texts differ.
            if (ei - i != ej - j)
                result = (ei - i < ej - j) ? -1 : 1;
            else
                for (std::size_t k = 0; k < ei - i && result == 0; ++k)
                    if (a[i + k] != b[j + k]) result = a[i + k] < b[j + k] ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        const char32_t ca = utf8::ToLower(a[i]), cb = utf8::ToLower(b[j]);
        if (ca != cb) result = ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (result == 0) {
        // One name is the start of the other, and the shorter comes first.
        const bool endA = i >= a.size(), endB = j >= b.size();
        if (endA != endB) result = endA ? -1 : 1;
    }
    return ascending ? result : -result;
}

const TFormatSettings& NumberTextSettings() {
    // Copied once: the process's own settings stay unchanged, and later changes to them do not
    // show here.
    static const TFormatSettings settings = [] {
        TFormatSettings s = FormatSettings();
        s.ThousandSeparator = ' ';
        return s;
    }();
    return settings;
}

std::string NumberText(std::string_view format, double value) {
    return FormatFloat(format, value, NumberTextSettings());
}

}  // namespace cvp
