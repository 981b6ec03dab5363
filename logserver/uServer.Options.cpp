/*
 * Looks each known switch up in the argument list and stores its value; other arguments are passed
 * over without an error.
 */
#include "logserver/uServer.Options.h"

#include "platform/Utf8.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace cvp {

namespace {

std::optional<std::string> SwitchValue(const std::vector<std::string>& args, std::string_view name) {
    // Stops before the last argument, which has no value after it. Written as i + 1, the test also
    // holds for an empty list, where size() - 1 would wrap around.
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() > 1 && (a[0] == '-' || a[0] == '/') && utf8::SameText(std::string_view(a).substr(1), name))
            return args[i + 1];
    }
    return std::nullopt;
}

}  // namespace

void TServerOptions::LoadCmd(const std::vector<std::string>& args) {
    if (auto v = SwitchValue(args, "pid")) {
        uint64_t pid = 0;
        auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), pid);
        // The whole text must convert: "12x" stops at the x, so end falls short and the pid is not
        // taken.
        if (ec == std::errc() && end == v->data() + v->size()) OwnerHandle = pid;
    }
    if (auto v = SwitchValue(args, "server")) ServerName = *v;
    if (auto v = SwitchValue(args, "transport")) Transport = *v;
}

}  // namespace cvp
