/*
 * Moves engine values between memory and a little-endian byte stream, and keeps a few helpers for
 * settings, program versions and desktop file types. Most readers first ask the stream for a
 * pointer to the bytes with ReadInPlace and decode them there; when it gives none, they fall back
 * to copying reads that count what arrived. The element header is built from the plain transfers,
 * the fixed text fields and the range, so its fallback path and its in-memory path must agree on
 * widths and offsets. The version reader walks the section table of an ELF file with its own
 * bounds checks. The file type registration writes two files and then one entry that refers to the
 * second of them.
 */
#include "engine/foundation/StreamUtils.h"

#include "platform/AtomicFile.h"
#include "platform/Codepage.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace cvp {

namespace {

// Plain transfer of one value: the bytes moved; a short read leaves the value as it was.
template <class T>
int WritePlain(TStream& s, T v) {
    std::uint8_t b[sizeof(T)];
    StoreLE(b, v);
    return static_cast<int>(s.Write(b, sizeof b));
}

// Decodes from the stream's own memory when it offers a pointer, else through a local buffer. In
// the copying path v is assigned after a full read only: with 3 bytes left for a 4-byte value the
// answer is 3 and v keeps its old value.
template <class T>
int ReadPlain(TStream& s, T& v) {
    if (const std::uint8_t* p = s.ReadInPlace(sizeof(T))) {
        v = LoadLE<T>(p);
        return sizeof(T);
    }
    std::uint8_t b[sizeof(T)];
    const std::size_t n = s.Read(b, sizeof b);
    if (n == sizeof b) v = LoadLE<T>(b);
    return static_cast<int>(n);
}

// Goes through a byte so that a stored value such as 2 becomes true, instead of being copied into
// a bool that may hold just 0 or 1.
int ReadPlainBool(TStream& s, bool& v) {
    std::uint8_t b = 0;
    const int n = ReadPlain(s, b);
    if (n == 1) v = b != 0;
    return n;
}

double FiniteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

// A fixed text field as ReadFixedAnsi and utf8::Trim make it: the bytes up to the first 0 byte,
// from Windows-1251, without leading and trailing blanks and control characters. A blank field (most
// are) gives the empty text at once.
THeaderText TrimmedFixedAnsi(const std::uint8_t* p, std::size_t n) {
    // This pass only tells whether there is text at all: reaching the end or a 0 byte after
    // nothing but blanks and control characters means an empty field, and the search and
    // conversion below are skipped.
    std::size_t first = 0;
    while (first < n && p[first] != 0 && p[first] <= ' ') ++first;
    if (first == n || p[first] == 0) return {};
    const auto* c = reinterpret_cast<const char*>(p);
    // A field filled to its full width has no 0 byte, so all n bytes are then text.
    const auto* zero = static_cast<const char*>(std::memchr(c, 0, n));
    const std::string_view text(c, zero ? static_cast<std::size_t>(zero - c) : n);
    // The casts to unsigned matter where char is signed: Cyrillic bytes from 0x80 up would compare
    // as negative and be trimmed like blanks.
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    // Plain ASCII converts to itself: trimmed in place, without the conversion's copy.
    for (std::size_t k = b; k < e; ++k)
        if (static_cast<unsigned char>(text[k]) >= 0x80) return THeaderText(utf8::Trim(Cp1251ToUtf8(text)));
    return THeaderText(text.substr(b, e - b));
}

// The text of a fixed field of N bytes into t. The writer pads a field with spaces: an unused one
// is all spaces, told by one compare of N bytes.
template <std::size_t N>
void SetHeaderText(THeaderText& t, const std::uint8_t* p) {
    // The array must hold at least N spaces for the compare. Its size counts the closing 0 as
    // well, hence the strict "less than" in the assertion; the widest field used here is 16.
    static constexpr char Spaces[] = "                ";
    static_assert(N < sizeof Spaces);
    if (std::memcmp(p, Spaces, N) != 0)
        t = TrimmedFixedAnsi(p, N);
    else if (!t.empty())
        t = THeaderText();
}

}  // namespace

void WriteFixedAnsi(TStream& Stream, std::string_view Text, int N) {
    // Checked first, because the conversion to size_t below would turn a negative width into a
    // huge one.
    if (N < 0) throw EWriteError("Stream write error: negative text width");
    const std::u16string units = utf8::ToU16(Text);
    // The cut is made on UTF-16 units, before the conversion, so that N counts characters and not
    // UTF-8 bytes: a Cyrillic letter takes two bytes in UTF-8 but one in Windows-1251.
    const std::string ansi = Utf8ToCp1251(utf8::FromU16(std::u16string_view(units).substr(0, N)));
    std::string buf(static_cast<std::size_t>(N), ' ');
    // The text ends at its first 0 character, and never runs past the field even if the conversion
    // gives more than N bytes.
    const std::size_t len = std::min(std::strlen(ansi.c_str()), buf.size());
    std::memcpy(buf.data(), ansi.data(), len);
    // "AB" in a field of 5 becomes 'A', 'B', 0, space, space. A text that fills the field gets no
    // 0 byte, so readers must accept a field without one.
    if (!ansi.empty() && len < buf.size()) buf[len] = '\0';
    Stream.WriteBuffer(buf.data(), buf.size());
}

std::string ReadFixedAnsi(TStream& Stream, int N) {
    if (N < 0) throw EReadError("отрицательная длина текста (" + std::to_string(N) + ")");
    if (const std::uint8_t* p = Stream.ReadInPlace(static_cast<std::size_t>(N))) {
        const auto* c = reinterpret_cast<const char*>(p);
        return Cp1251ToUtf8(std::string_view(c, std::find(c, c + N, '\0') - c));
    }
    // Compared with what is left before the buffer is allocated, so that a wrong width in the data
    // ends in an error and not in a large allocation.
    if (N > Stream.Remaining()) throw EReadError(ReadPastEndText);
    std::string buf(static_cast<std::size_t>(N), '\0');
    Stream.ReadBuffer(buf.data(), buf.size());
    // A std::string is followed by a 0 of its own, so strlen stops at the end even when the field
    // holds none.
    buf.resize(std::strlen(buf.c_str()));
    return Cp1251ToUtf8(buf);
}

int WriteVector3D(const TVector3D& V, TStream& Stream) {
    return WritePlain(Stream, V.x) + WritePlain(Stream, V.y) + WritePlain(Stream, V.z);
}

int ReadVector3D(TVector3D& V, TStream& Stream) {
    // One request covers the three doubles. Without a pointer to all 24 bytes the component reads
    // below take over, and a component that arrives incomplete keeps its old value.
    if (const std::uint8_t* p = Stream.ReadInPlace(24)) {
        V = {LoadLE<double>(p), LoadLE<double>(p + 8), LoadLE<double>(p + 16)};
        return 24;
    }
    return ReadPlain(Stream, V.x) + ReadPlain(Stream, V.y) + ReadPlain(Stream, V.z);
}

int WriteVector3F(const TVector3F& V, TStream& Stream) {
    return WritePlain(Stream, V.x) + WritePlain(Stream, V.y) + WritePlain(Stream, V.z);
}

int ReadVector3F(TVector3F& V, TStream& Stream) {
    return ReadPlain(Stream, V.x) + ReadPlain(Stream, V.y) + ReadPlain(Stream, V.z);
}

// Rebuilds sign, exponent and significand from the bits of the double. The extended form has a
// 15-bit exponent with bias 16383 and stores the leading 1 that a double leaves implied, so the 52
// fraction bits move up by 11 and bit 63 is set. For zero both parts stay 0 and the sign is still
// carried over.
std::array<std::uint8_t, 10> DoubleToExtended(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    const std::uint16_t sign = (bits >> 63) ? 0x8000 : 0;
    const int exp = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t frac = bits & ((std::uint64_t(1) << 52) - 1);
    std::uint64_t significand = 0;
    int e = 0;
    if (exp == 0x7FF) {  // infinity or NaN (the payload kept, quiet bit set)
        e = 0x7FFF;
        significand = (std::uint64_t(1) << 63) | (frac << 11);
    } else if (exp != 0) {
        // Changes the bias from 1023 to 16383. For 1.0 the stored exponent 1023 becomes 16383
        // (0x3FFF) with significand 0x8000000000000000; for -2.0 it becomes 16384, and with the
        // sign the last two bytes hold 0xC000.
        e = exp - 1023 + 16383;
        significand = (std::uint64_t(1) << 63) | (frac << 11);
    } else if (frac != 0) {  // subnormal double: a normal extended value
        // The highest set bit is moved up to bit 63 and the exponent makes up for it. The smallest
        // subnormal has frac 1, so top is 0 and e is 16383 - 1074 = 15309, which stands for
        // 2^-1074 exactly.
        const int top = 63 - std::countl_zero(frac);
        significand = frac << (63 - top);
        e = 16383 + top - 1074;
    }
    std::array<std::uint8_t, 10> out{};
    // Significand in bytes 0 to 7, sign and exponent in bytes 8 and 9: ten bytes without padding.
    StoreLE(out.data(), significand);
    StoreLE(out.data() + 8, static_cast<std::uint16_t>(sign | e));
    return out;
}

// Needs ten readable bytes. The magnitude is worked out first in one of four cases and the sign
// applied at the end, so that negative zero and negative infinity come out with their sign.
double ExtendedToDouble(const std::uint8_t* bytes) {
    const auto significand = LoadLE<std::uint64_t>(bytes);
    const auto se = LoadLE<std::uint16_t>(bytes + 8);
    const bool negative = se & 0x8000;
    const int e = se & 0x7FFF;
    double v;
    // The shift drops the explicit leading bit; infinity is the case where nothing else is set. In
    // the normal range further down, a value too large for a double becomes infinity through
    // ldexp.
    if (e == 0x7FFF)
        v = (significand << 1) == 0 ? HUGE_VAL : std::nan("");
    else if (significand == 0)
        v = 0.0;
    else if (e - 16383 >= -1022)
        v = std::ldexp(static_cast<double>(significand), e - 16383 - 63);
    else {
        // Below the normal doubles: round the significand once, to a multiple of 2^-1074, so that
        // it is not rounded twice (to 53 bits and then to the subnormal's fewer bits).
        const int shift = -1011 - (e - 16383);
        // The value is significand * 2^(E - 63), with E the unbiased exponent; counted in units of
        // 2^-1074 that is a right shift by -1011 - E. This branch starts at E = -1023, so shift is
        // at least 12 and the half-unit below is well defined.
        std::uint64_t m = 0;
        // Shifting a 64-bit value by 64 or more is undefined, so those cases are kept apart.
        if (shift < 64) {
            m = significand >> shift;
            const std::uint64_t rest = significand & ((std::uint64_t(1) << shift) - 1);
            const std::uint64_t half = std::uint64_t(1) << (shift - 1);
            // Rounds to nearest with ties to even: a rest of exactly half raises only an odd m. A
            // carry up to 2^52 is fine, as it gives the smallest normal double.
            if (rest > half || (rest == half && (m & 1))) ++m;
        } else if (shift == 64 && significand > (std::uint64_t(1) << 63)) {
            // Here one unit is 2^64, so half is 2^63: anything above it rounds up to 1, while
            // exactly half goes to the even 0. With larger shifts the value is below half a unit
            // and m stays 0.
            m = 1;
        }
        // m is at most 2^52, so neither the conversion nor the scaling rounds again.
        v = std::ldexp(static_cast<double>(m), -1074);
    }
    return negative ? -v : v;
}

int WriteVector3Ext(const TVector3D& V, TStream& Stream) {
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        const auto b = DoubleToExtended(V[i]);
        n += static_cast<int>(Stream.Write(b.data(), b.size()));
    }
    return n;
}

int ReadVector3Ext(TVector3D& V, TStream& Stream) {
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        std::uint8_t b[10];
        const std::size_t got = Stream.Read(b, sizeof b);
        // Ten bytes make one component. A partial one is counted in the result but not decoded,
        // since its exponent bytes would be missing.
        if (got == sizeof b) V[i] = ExtendedToDouble(b);
        n += static_cast<int>(got);
    }
    return n;
}

int WriteRange3D(const TRange3D& R, TStream& Stream) {
    return WritePlain(Stream, R.Xmin) + WritePlain(Stream, R.Ymin) + WritePlain(Stream, R.Zmin) +
           WritePlain(Stream, R.Xmax) + WritePlain(Stream, R.Ymax) + WritePlain(Stream, R.Zmax);
}

int ReadRange3D(TRange3D& R, TStream& Stream) {
    // The 48 bytes are the three minima followed by the three maxima, the order that the element
    // header also relies on.
    if (const std::uint8_t* p = Stream.ReadInPlace(48)) {
        R = {LoadLE<double>(p),      LoadLE<double>(p + 8),  LoadLE<double>(p + 16),
             LoadLE<double>(p + 24), LoadLE<double>(p + 32), LoadLE<double>(p + 40)};
        return 48;
    }
    return ReadPlain(Stream, R.Xmin) + ReadPlain(Stream, R.Ymin) + ReadPlain(Stream, R.Zmin) +
           ReadPlain(Stream, R.Xmax) + ReadPlain(Stream, R.Ymax) + ReadPlain(Stream, R.Zmax);
}

int WriteMatrix(const TMatrix4x4D& M, TStream& Stream) {
    std::uint8_t b[128];
    for (int i = 0; i < 16; ++i) StoreLE(b + 8 * i, M[i]);
    return static_cast<int>(Stream.Write(b, sizeof b));
}

int ReadMatrix(TMatrix4x4D& M, TStream& Stream) {
    std::uint8_t b[128];
    const std::size_t n = Stream.Read(b, sizeof b);
    // Only whole doubles are taken over: after 20 bytes the first two elements are set, the other
    // 14 keep their values and the result is 20.
    for (std::size_t i = 0; i < n / 8; ++i) M[static_cast<int>(i)] = LoadLE<double>(b + 8 * i);
    return static_cast<int>(n);
}

namespace {
// Zero and negative versions count as the current layout, just like 10 and above.
bool IsOldHeaderLayout(int Version) { return Version >= 1 && Version <= 9; }
}  // namespace

// The fields before the group take 20 bytes, the group part 16, the read-only flag 1, the
// application code 5 and the range 48, which makes 90. Of Tag only the low 32 bits are stored. The
// text widths are added as constants because WriteFixedAnsi returns no count.
int WriteElementHeader(const TPLElementHeader& H, TStream& Stream, int Version) {
    int n = WritePlain(Stream, H.ID) + WritePlain(Stream, static_cast<std::uint8_t>(H.ElementType)) +
            WritePlain(Stream, static_cast<std::uint8_t>(H.Deleted ? 1 : 0)) + WritePlain(Stream, H.ComplexId) +
            WritePlain(Stream, H.Level) + WritePlain(Stream, H.Size) +
            WritePlain(Stream, static_cast<std::uint32_t>(static_cast<std::uint64_t>(H.Tag)));
    if (IsOldHeaderLayout(Version)) {
        WriteFixedAnsi(Stream, H.Group, 16);
        n += 16;
    } else {
        // The 14-byte group and the 2-byte aspect fill the same 16 bytes as the old group, so what
        // follows lies at the same offsets in both layouts. Changing one width without the other
        // would move the range away from ElementHeaderRangeOffset.
        WriteFixedAnsi(Stream, H.Group, 14);
        n += 14 + WritePlain(Stream, H.Aspect);
    }
    n += WritePlain(Stream, static_cast<std::uint8_t>(H.ReadOnly ? 1 : 0));
    WriteFixedAnsi(Stream, H.AppCode, 5);
    return n + 5 + WriteRange3D(H.Range, Stream);
}

int ReadElementHeader(TPLElementHeader& H, TStream& Stream, int Version) {
    // Both layouts are 90 bytes: read where they lie when the stream holds them in memory.
    static_assert(ElementHeaderSize == 90);
    // The offsets below are the running sums of the widths that WriteElementHeader writes, and
    // must change together with it and with the field-by-field path further down.
    if (const std::uint8_t* p = Stream.ReadInPlace(ElementHeaderSize)) {
        H.ID = LoadLE<std::int32_t>(p);
        H.ElementType = static_cast<TElementType>(p[4]);
        H.Deleted = p[5] != 0;
        H.ComplexId = LoadLE<std::int32_t>(p + 6);
        H.Level = LoadLE<std::uint16_t>(p + 10);
        H.Size = LoadLE<std::int32_t>(p + 12);
        // Replaces just the low half: a Tag of 0x100000005 in memory and a stored 7 give
        // 0x100000007.
        H.Tag = static_cast<std::intptr_t>((static_cast<std::uint64_t>(H.Tag) & 0xFFFFFFFF00000000ull) |
                                           LoadLE<std::uint32_t>(p + 16));
        if (IsOldHeaderLayout(Version)) {
            SetHeaderText<16>(H.Group, p + 20);
        } else {
            SetHeaderText<14>(H.Group, p + 20);
            H.Aspect = LoadLE<std::uint16_t>(p + 34);
        }
        H.ReadOnly = p[36] != 0;
        SetHeaderText<5>(H.AppCode, p + 37);
        const std::uint8_t* r = p + ElementHeaderRangeOffset;
        H.Range = {FiniteOrZero(LoadLE<double>(r)),      FiniteOrZero(LoadLE<double>(r + 8)),
                   FiniteOrZero(LoadLE<double>(r + 16)), FiniteOrZero(LoadLE<double>(r + 24)),
                   FiniteOrZero(LoadLE<double>(r + 32)), FiniteOrZero(LoadLE<double>(r + 40))};
        return ElementHeaderSize;
    }
    // Starts from the present type, so that a stream ending before this byte leaves ElementType as
    // it was when it is assigned back.
    std::uint8_t type = H.ElementType;
    std::uint32_t tag = 0;
    int n = ReadPlain(Stream, H.ID) + ReadPlain(Stream, type) + ReadPlainBool(Stream, H.Deleted) +
            ReadPlain(Stream, H.ComplexId) + ReadPlain(Stream, H.Level) + ReadPlain(Stream, H.Size);
    H.ElementType = static_cast<TElementType>(type);
    const int tagBytes = ReadPlain(Stream, tag);
    // Four bytes or nothing: a partial tag is counted, but the old value stays whole.
    if (tagBytes == 4)
        H.Tag = static_cast<std::intptr_t>((static_cast<std::uint64_t>(H.Tag) & 0xFFFFFFFF00000000ull) | tag);
    n += tagBytes;
    // Unlike the plain reads, the text reads raise EReadError when the stream ends inside them.
    // The fields read before that point have then already been changed in H.
    if (IsOldHeaderLayout(Version)) {
        H.Group = utf8::Trim(ReadFixedAnsi(Stream, 16));
        n += 16;
    } else {
        H.Group = utf8::Trim(ReadFixedAnsi(Stream, 14));
        n += 14 + ReadPlain(Stream, H.Aspect);
    }
    n += ReadPlainBool(Stream, H.ReadOnly);
    H.AppCode = utf8::Trim(ReadFixedAnsi(Stream, 5));
    n += 5 + ReadRange3D(H.Range, Stream);
    TRange3D& r = H.Range;
    // Runs whatever the range read returned, so a value that was kept because of a short stream is
    // also set to 0 if it is not finite.
    for (double* v : {&r.Xmin, &r.Ymin, &r.Zmin, &r.Xmax, &r.Ymax, &r.Zmax}) *v = FiniteOrZero(*v);
    return n;
}

int WriteDisplayHeader(TPLDisplayHeader& D, TStream& Stream) {
    // Corrected in D before writing, so that the record in memory and the stored one agree; this
    // is why D is not const.
    if (D.LineWidth == 0) D.LineWidth = 1;
    return WritePlain(Stream, D.Color) + WritePlain(Stream, D.AlphaValue) + WritePlain(Stream, D.LineWidth) +
           WritePlain(Stream, D.LineStyle);
}

int ReadDisplayHeader(TPLDisplayHeader& D, TStream& Stream) {
    // Packed without padding: colour at 0, alpha as a single at 1, width at 5 and style at 6, 8
    // bytes together.
    if (const std::uint8_t* p = Stream.ReadInPlace(DisplayHeaderSize)) {
        D.Color = p[0];
        D.AlphaValue = LoadLE<float>(p + 1);
        D.LineWidth = p[5] == 0 ? 1 : p[5];
        D.LineStyle = LoadLE<std::uint16_t>(p + 6);
        return DisplayHeaderSize;
    }
    const int n = ReadPlain(Stream, D.Color) + ReadPlain(Stream, D.AlphaValue) + ReadPlain(Stream, D.LineWidth) +
                  ReadPlain(Stream, D.LineStyle);
    // Also applies after a short read, when the 0 was already in D.
    if (D.LineWidth == 0) D.LineWidth = 1;
    return n;
}

std::int32_t SetIntBit(std::int32_t Value, int Bit, bool Flag) {
    // Works on unsigned values so that bit 31 can be set without signed overflow. SetIntBit(5, 1,
    // true) gives 7, and SetIntBit(7, 33, false) clears bit 1 again and gives 5.
    const std::uint32_t mask = std::uint32_t(1) << (Bit & 31);
    const auto u = static_cast<std::uint32_t>(Value);
    return static_cast<std::int32_t>(Flag ? (u | mask) : (u & ~mask));
}

std::string GetFileVersionText(const std::filesystem::path& FileName) {
    std::ifstream f(FileName, std::ios::binary);
    if (!f) return {};
    // Succeeds only when all n bytes were read. A failed read leaves the stream in its failed
    // state, which suits the callers: each returns the empty text at the first failure.
    auto readAt = [&](std::uint64_t off, void* buf, std::size_t n) {
        f.seekg(static_cast<std::streamoff>(off));
        return f && f.read(static_cast<char*>(buf), static_cast<std::streamsize>(n)) &&
               f.gcount() == std::streamsize(n);
    };
    std::error_code ec;
    const std::uint64_t fileSize = std::filesystem::file_size(FileName, ec);
    std::uint8_t eh[64];
    if (ec || !readAt(0, eh, sizeof eh) ||
        std::memcmp(eh,
                    "\x7f"
                    "ELF",
                    4) != 0 ||
        eh[4] != 2 || eh[5] != 1)
        return {};  // only 64-bit little-endian ELF files carry our note
    // Place, entry size and count of the section headers, and the index of the section that holds
    // their names, at the offsets of the 64-bit ELF header.
    const auto shoff = LoadLE<std::uint64_t>(eh + 0x28);
    const auto shentsize = LoadLE<std::uint16_t>(eh + 0x3A);
    const auto shnum = LoadLE<std::uint16_t>(eh + 0x3C);
    const auto shstrndx = LoadLE<std::uint16_t>(eh + 0x3E);
    // The offset is compared with the file size first, so the subtraction cannot wrap; comparing
    // offset + length instead could overflow with a huge offset.
    if (shentsize != 64 || shnum == 0 || shstrndx >= shnum || shoff > fileSize ||
        std::uint64_t(shnum) * 64 > fileSize - shoff)
        return {};
    std::vector<std::uint8_t> sh(std::size_t(shnum) * 64);
    if (!readAt(shoff, sh.data(), sh.size())) return {};
    const std::uint8_t* strHdr = sh.data() + std::size_t(shstrndx) * 64;
    const auto strOff = LoadLE<std::uint64_t>(strHdr + 0x18), strSize = LoadLE<std::uint64_t>(strHdr + 0x20);
    // The limit of 2^24 bytes (16 MiB) bounds the allocation below, whatever size the header
    // states.
    if (strOff > fileSize || strSize > fileSize - strOff || strSize > (1u << 24)) return {};
    // The extra 0 byte ends the last name, so that strcmp stays inside the buffer even when the
    // table is not terminated.
    std::vector<char> names(strSize + 1, '\0');
    if (strSize && !readAt(strOff, names.data(), strSize)) return {};
    for (std::size_t i = 0; i < shnum; ++i) {
        const std::uint8_t* h = sh.data() + i * 64;
        const auto nameOff = LoadLE<std::uint32_t>(h);
        if (nameOff >= strSize || std::strcmp(names.data() + nameOff, ".cvp_version") != 0) continue;
        const auto off = LoadLE<std::uint64_t>(h + 0x18), size = LoadLE<std::uint64_t>(h + 0x20);
        std::uint8_t v[8];
        // The first section with the right name decides: if its 8 bytes cannot be read, the search
        // ends with the empty text.
        if (size < 8 || off > fileSize || 8 > fileSize - off || !readAt(off, v, 8)) return {};
        // Each word carries two 16-bit numbers, the first in the high half: 0x00020005 and
        // 0x0001012C give "v2.5.1 build 300". With at most five digits per number the text is 30
        // characters, well within the buffer.
        const auto ms = LoadLE<std::uint32_t>(v), ls = LoadLE<std::uint32_t>(v + 4);
        char buf[64];
        std::snprintf(buf, sizeof buf, "v%u.%u.%u build %u", ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF);
        return buf;
    }
    return {};
}

// Works on the key that the caller has opened, as do the integer, float and bool forms below.
// After the first call the default is a stored value, so a later change of Default in the code no
// longer reaches a store that has it.
std::string RegReadStringDef(TRegistry& Registry, std::string_view Name, std::string_view Default) {
    if (Registry.ValueExists(Name)) return Registry.ReadString(Name);
    Registry.WriteString(Name, Default);
    return std::string(Default);
}

std::int32_t RegReadIntegerDef(TRegistry& Registry, std::string_view Name, std::int32_t Default) {
    if (Registry.ValueExists(Name)) return Registry.ReadInteger(Name);
    Registry.WriteInteger(Name, Default);
    return Default;
}

double RegReadFloatDef(TRegistry& Registry, std::string_view Name, double Default) {
    if (Registry.ValueExists(Name)) return Registry.ReadFloat(Name);
    Registry.WriteFloat(Name, Default);
    return Default;
}

bool RegReadBoolDef(TRegistry& Registry, std::string_view Name, bool Default) {
    if (Registry.ValueExists(Name)) return Registry.ReadBool(Name);
    Registry.WriteBool(Name, Default);
    return Default;
}

// Uses a registry object of its own, so no caller's root or open key is disturbed. Since the key
// is created when missing, even a read can leave a new key behind.
std::string RegReadUserString(std::string_view Key, std::string_view Name) {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    reg.OpenKey(Key, true);
    return reg.ReadString(Name);
}

// Changes the caller's object: afterwards its root is HKEY_CURRENT_USER and the key is closed, so
// a caller that was working in another key must open it again.
void RegWriteUserString(TRegistry& Registry, std::string_view Key, std::string_view Name, std::string_view Value) {
    Registry.SetRootKey(HKEY_CURRENT_USER);
    Registry.OpenKey(Key, true);
    Registry.WriteString(Name, Value);
    Registry.CloseKey();
}

namespace {

// One argument of a desktop entry's Exec line: quoted, with ", `, $ and \ escaped, then the
// value escaped once more for the string syntax of the file; "%" doubled.
std::string ExecArgument(const std::string& path) {
    // The path /opt/a$b becomes "/opt/a\$b" with its quotes after this pass, and "/opt/a\\$b"
    // after the next.
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    // Must follow the quoting, because the backslashes added there have to be doubled too: a
    // reader of the entry undoes the string escapes first and the quoting second. One backslash in
    // the path therefore ends up as four.
    std::string out;
    for (char c : quoted) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '%')
            out += "%%";
        else
            out += c;
    }
    return out;
}

void WriteTextFile(const std::filesystem::path& path, const std::string& text) {
    try {
        // The error code keeps create_directories from throwing; a folder that could not be made
        // is left for the write itself to report.
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        WriteFileAtomically(path, text);
    } catch (const EAtomicFileError& e) {
        throw EFileAssociationError("Cannot write \"" + path.string() + "\": " + e.Reason());
    }
}

}  // namespace

void RegisterFileAssociation(std::string_view Ext, const std::filesystem::path& ExePath) {
    // Ext goes unescaped into file names, XML and the desktop entry, so these checks are what
    // keeps those texts well formed. Allowing more characters would call for escaping below.
    if (Ext.empty() || Ext.size() > 32) throw EFileAssociationError("Bad file extension \"" + std::string(Ext) + "\"");
    for (char c : Ext)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'))
            throw EFileAssociationError("Bad file extension \"" + std::string(Ext) + "\"");
    // A line break would end the Exec line and turn the rest of the path into a line of its own.
    for (char c : ExePath.string())
        if (c == '\n' || c == '\r') throw EFileAssociationError("Bad program path");
    const std::string ext(Ext);
    // The MIME type and file names are in lower case, while the glob and the display names keep
    // the case given: "Abc" gives application/x-abc, cvp-abc.desktop and *.Abc. Extensions that
    // differ only in case therefore share their files, and the last call wins.
    const std::string mime = "application/x-" + utf8::Lower(ext);
    const std::string desktopName = "cvp-" + utf8::Lower(ext) + ".desktop";
    const std::filesystem::path data = RoamingAppDataFolder();
    WriteTextFile(data / "mime" / "packages" / ("cvp-" + utf8::Lower(ext) + ".xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                  "  <mime-type type=\"" +
                      mime +
                      "\">\n"
                      "    <comment>" +
                      ext +
                      "file</comment>\n"
                      "    <glob pattern=\"*." +
                      ext +
                      "\"/>\n"
                      "  </mime-type>\n"
                      "</mime-info>\n");
    // %f stands for one file, so the program gets a single path as its argument. NoDisplay keeps
    // the entry out of the menus while it still serves to open files.
    WriteTextFile(data / "applications" / desktopName,
                  "[Desktop Entry]\n"
                  "Type=Application\n"
                  "Name=" +
                      ext +
                      "file\n"
                      "Exec=" +
                      ExecArgument(ExePath.string()) +
                      " %f\n"
                      "MimeType=" +
                      mime +
                      ";\n"
                      "NoDisplay=true\n");
    // Comes last because it names the desktop entry written just before. An exception from an
    // earlier step leaves the default application unchanged, but files already written stay.
    try {
        std::error_code ec;
        std::filesystem::create_directories(ConfigFolder(), ec);
        TIniFile apps(ConfigFolder() / "mimeapps.list");
        apps.WriteString("Default Applications", mime, desktopName);
    } catch (const Exception& e) {
        throw EFileAssociationError("Cannot write the default application: " + e.Message());
    }
}

}  // namespace cvp
