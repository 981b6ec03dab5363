/*
 * Completes a typed file name with a default extension. Only the part after the last slash is
 * examined, and the folder part passes through unchanged. Extensions compare without regard to
 * ASCII case, so one that already matches keeps the spelling typed.
 */
#include "engine/app/seams/AppUi.h"

#include <algorithm>
#include <cctype>

namespace cvp {

namespace {

bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::string WithDefaultExtension(const std::string& typed, const std::string& defaultExt, TDefaultExtension rule) {
    if (defaultExt.empty() || typed.empty()) return typed;
    // Dots in folder names must not count: "v1.2/plan" has no extension and becomes
    // "v1.2/plan.qvdr" for "qvdr".
    const std::size_t slash = typed.find_last_of('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::string_view name = std::string_view(typed).substr(start);
    if (name.empty() || name == "." || name == "..") return typed;
    // The extension: after the last dot that does not open the name.
    const std::size_t dot = name.size() > 1 ? name.find_last_of('.') : std::string_view::npos;
    const bool has = dot != std::string_view::npos && dot > 0 && dot + 1 < name.size();
    if (has && SameLetters(name.substr(dot + 1), defaultExt)) return typed;
    if (dot == 0 && SameLetters(name.substr(1), defaultExt)) return typed;  // ".qvdr": the extension alone
    std::string out = typed;
    if (has && rule == TDefaultExtension::Force) {
        // dot counts from the start of the name, so start is added: in "a/plan.txt" it is 2 + 4,
        // which leaves "a/plan".
        out.erase(start + dot);
    } else if (has) {
        return typed;
    } else {
        while (out.size() > start && out.back() == '.') out.pop_back();  // "plan." as "plan"
        // A name of dots alone, such as "...", has nothing left to extend.
        if (out.size() == start) return typed;
    }
    return out + "." + defaultExt;
}

}  // namespace cvp
