/*
 * Reads and writes UTF-8 through two private functions: Next decodes the code point at a byte
 * index and moves the index on, Append encodes one code point at the end of a string. The
 * conversions, Upper and Lower chain the two or use one of them, while Length, Substr and
 * CompareText only step with Next. WholePrefix and the trims look at bytes directly. The case maps
 * turn one code point into exactly one, and no state is kept between calls.
 */
#include "platform/Utf8.h"

namespace cvp::utf8 {

namespace {

// Decodes one code point at s[i] and advances i; malformed input gives U+FFFD for one byte.
char32_t Next(std::string_view s, std::size_t& i) {
    // The caller makes sure that i is below s.size(). At least one byte is consumed on each path,
    // which is what ends the loops that call this.
    auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
    // The length is checked before the later bytes are read, so a character cut off by the end of
    // the text is not read past it. Only one byte is skipped, so decoding resumes at the very next
    // one.
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the payload bits of the lead byte, and each later byte adds six. E2 82 AC:
    // 0xE2 & 0x0F = 2, then (2 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
    char32_t c = b0 & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // A code point spelled with more bytes than it needs is refused: E0 80 AF would give 0x2F,
    // which is below 0x800. Two-byte forms need no test, as leads 0xC0 and 0xC1 have already been
    // turned away.
    bool overlong = (len == 3 && c < 0x800) || (len == 4 && c < 0x10000);
    if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += len;
    return c;
}

void Append(std::string& out, char32_t c) {
    // Surrogates have no UTF-8 form, so a lone one is written as U+FFFD (EF BF BD).
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+044F gives 0xC0 | 0x11 = D1 and 0x80 | 0x0F = 8F.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c <= 0x10FFFF) {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // The replacement fits the three-byte branch, so this recursion goes one level deep.
        Append(out, 0xFFFD);
    }
}

}  // namespace

std::u32string ToU32(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) out += Next(s, i);
    return out;
}

std::string FromU32(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) Append(out, c);
    return out;
}

std::string FromCodePoint(char32_t c) {
    std::string out;
    Append(out, c);
    return out;
}

std::u16string ToU16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t c = Next(s, i);
        if (c >= 0x10000) {
            // Splits the 20 bits left after the subtraction into two halves of ten. U+1F600:
            // 0xF600 >> 10 = 0x3D gives D83D, and 0xF600 & 0x3FF = 0x200 gives DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string FromU16(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // A high surrogate is joined only with a low one right behind it; an unpaired half falls
        // through to Append and becomes U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        Append(out, c);
    }
    return out;
}

std::size_t Length(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) Next(s, i);
    return n;
}

std::size_t WholePrefix(std::string_view s, std::size_t limit) {
    if (s.size() <= limit) return s.size();
    // The byte behind the cut continues a character: the cut goes before that character's lead
    // byte when the character does not end within the limit.
    const auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    // s is longer than limit here, so s[limit] exists. With the bytes 61 E2 82 AC and limit 3,
    // back steps over AC and 82 to 2 and the lead is E2; its length 3 exceeds 2, so the answer is
    // 1.
    std::size_t back = 0;
    while (back < 3 && back < limit && continuation(s[limit - back])) ++back;
    // Either the cut already falls before a character, or no lead byte was found within three
    // steps back and the bytes are not UTF-8.
    if (back == 0 || continuation(s[limit - back])) return limit;
    const auto lead = static_cast<unsigned char>(s[limit - back]);
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xC2 && lead < 0xE0  ? 2
                                                              : 1;
    return length > back ? limit - back : limit;
}

std::string Substr(std::string_view s, std::size_t start, std::size_t count) {
    std::size_t i = 0;
    // Positions are found by decoding from the start, so the cost grows with start. The bytes are
    // then copied as they stand, malformed ones included.
    for (std::size_t k = 0; k < start && i < s.size(); ++k) Next(s, i);
    std::size_t begin = i;
    for (std::size_t k = 0; k < count && i < s.size(); ++k) Next(s, i);
    return std::string(s.substr(begin, i - begin));
}

char32_t ToUpper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    if (c < 0x80) return c;
    // 0xF7 is the division sign, which sits among the letters and has no capital.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7))  // Latin-1 letters
        return c - 32;
    if (c == 0xFF) return 0x178;
    // The excluded code points have no partner next to them, so the even/odd rule would turn them
    // into unrelated letters.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latin Extended-A: pairs (upper, lower), even/odd, with the run 0x139..0x148 and 0x179..0x17E shifted by one
        bool shifted = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        bool lower = shifted ? (c % 2 == 0) : (c % 2 == 1);
        return lower ? c - 1 : c;
    }
    if (c >= 0x430 && c <= 0x44F)  // а..я
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)  // ѐ..џ (ё, ї, і, ў ...)
        return c - 0x50;
    // Capitals are even here: 0x461 becomes 0x460. The gap 0x482..0x489 holds signs rather than
    // letters.
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) return c % 2 == 1 ? c - 1 : c;
    return c;
}

char32_t ToLower(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c < 0x80) return c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    // Must come before the range below, where the even 0x178 would pass for a capital and become
    // 0x179.
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        bool shifted = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        bool upper = shifted ? (c % 2 == 1) : (c % 2 == 0);
        return upper ? c + 1 : c;
    }
    if (c >= 0x410 && c <= 0x42F)  // А..Я
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)  // Ѐ..Џ
        return c + 0x50;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) return c % 2 == 0 ? c + 1 : c;
    return c;
}

std::string Upper(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    // A malformed byte comes out as the three bytes of U+FFFD, so the result can be longer than
    // the reserved size.
    for (std::size_t i = 0; i < s.size();) Append(out, ToUpper(Next(s, i)));
    return out;
}

std::string Lower(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) Append(out, ToLower(Next(s, i)));
    return out;
}

int CompareText(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t ca = ToLower(Next(a, i));
        char32_t cb = ToLower(Next(b, j));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // The shared part is equal, so the longer text is the greater: "ab" sorts before "ABC".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

bool SameText(std::string_view a, std::string_view b) { return CompareText(a, b) == 0; }

std::string Trim(std::string_view s) {
    // Bytes are compared as unsigned because char may be signed, and the bytes of a Cyrillic
    // letter would then be negative and trimmed away as blanks.
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

void TrimInPlace(std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    // The tail goes first because e counts from the untrimmed start. For a text of blanks b equals
    // e, and the erase leaves it empty.
    s.resize(e);
    s.erase(0, b);
}

}  // namespace cvp::utf8
