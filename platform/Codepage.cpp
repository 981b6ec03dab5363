#include "platform/Codepage.h"

#include "platform/Exception.h"

#include <iconv.h>

#include "platform/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace cvp {

namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : FHandle(iconv_open(to, from)) {
        if (FHandle == reinterpret_cast<iconv_t>(-1))
            throw Exception(std::string("iconv cannot convert from ") + from + " to " + to);
    }
    ~Converter() { iconv_close(FHandle); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts all of `in`; each input sequence that cannot be converted is skipped
    // (`skipLen` bytes of it) and replaced by "?".
    std::string Run(std::string_view in, std::size_t (*skipLen)(std::string_view)) {
        std::string out;
        out.reserve(in.size() * 2);
        char buf[4096];
        char* src = const_cast<char*>(in.data());
        std::size_t left = in.size();
        iconv(FHandle, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state for every text
        while (left > 0) {
            char* dst = buf;
            std::size_t room = sizeof buf;
            std::size_t rc = iconv(FHandle, &src, &left, &dst, &room);
            out.append(buf, dst - buf);
            if (rc == static_cast<std::size_t>(-1)) {
                if (errno == E2BIG) continue;
                // EILSEQ or EINVAL: an unconvertible or truncated sequence.
                std::size_t n = skipLen(std::string_view(src, left));
                src += n;
                left -= n;
                out += '?';
            }
        }
        return out;
    }

private:
    iconv_t FHandle;
};

std::size_t SkipOneByte(std::string_view) { return 1; }

// Length of the UTF-8 sequence at the start of s (1 for a malformed byte).
std::size_t SkipUtf8Char(std::string_view s) {
    auto b = static_cast<unsigned char>(s[0]);
    std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (len > s.size()) return 1;
    for (std::size_t k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) return 1;
    return len;
}

// Plain ASCII is the same text in both code pages (the common case of record fields).
bool IsAscii(std::string_view s) {
    for (char ch : s)
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
    return true;
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view text) {
    if (IsAscii(text)) return std::string(text);
    thread_local Converter c("UTF-8", "CP1251");  // opening a converter costs more than most texts
    return c.Run(text, SkipOneByte);
}

std::string Utf8ToCp1251(std::string_view text) {
    if (IsAscii(text)) return std::string(text);
    thread_local Converter c("CP1251", "UTF-8");
    return c.Run(text, SkipUtf8Char);
}

}  // namespace cvp

namespace cvp {

std::string Cp1251Unstorable(std::string_view text) {
    if (IsAscii(text)) return {};
    std::vector<char32_t> met;
    std::string out;
    for (char32_t c : utf8::ToU32(text)) {
        if (c < 0x80 || std::find(met.begin(), met.end(), c) != met.end()) continue;
        const std::string ch = utf8::FromCodePoint(c);
        // a character held converts to one byte other than "?"
        if (Utf8ToCp1251(ch) != "?") continue;
        met.push_back(c);
        if (!out.empty()) out += ", ";
        out += ch;
    }
    return out;
}

}  // namespace cvp
