// The client's JSON reader against nlohmann's own ordered parse: the same success or failure on
// every text, the same value with its members in the same order, and the same text written back.
#include "infosystem/QsJson.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace cvp;

namespace {

// Deep values are compared only for success: comparing and writing them recurse.
bool Shallow(std::string_view text) {
    int depth = 0;
    for (char c : text) {
        if (c == '[' || c == '{') {
            if (++depth > 500) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TQsJson ours;
    const bool read = QsParseJson(text, ours);
    if (!read && !ours.is_null()) std::abort();

    // The whole text as one value: both must read it alike. (Text after a first value is
    // ignored by ours and refused by the strict parse.)
    TQsJson theirs = TQsJson::parse(text, nullptr, false);
    if (theirs.is_discarded()) return 0;
    if (!read) std::abort();
    if (!Shallow(text)) return 0;
    if (ours != theirs) std::abort();
    const std::string dumped = theirs.dump();
    if (ours.dump() != dumped) std::abort();
    std::string written;
    for (const auto& element : ours.is_structured() ? ours : TQsJson::array({ours})) {
        written.clear();
        QsJsonDump(element, written);
        if (written != element.dump()) std::abort();
    }
    return 0;
}
