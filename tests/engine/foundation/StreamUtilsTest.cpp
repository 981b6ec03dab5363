/*
 * Tests the binary stream helpers, the file version lookup and the registry and file association
 * helpers. The stream tests write values to a memory stream, compare the bytes with a layout
 * spelled out by hand, then rewind and read them back; some repeat this on a file stream to show
 * that both kinds agree. Truncated input is covered as well: some readers report a short count,
 * others raise EReadError. The registry tests run in a fixture that points the XDG directories at
 * a temporary directory, so they must go through its SetUp and TearDown.
 */
#include "engine/foundation/StreamUtils.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>

// Puts a version into this test program itself; FileVersionText reads it back from the running
// executable, so these four numbers and the text expected there must change together.
CVP_FILE_VERSION(3, 1, 7, 412);

namespace cvp {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the writer on an empty stream and returns the bytes by value, so the result outlives the
// stream.
Bytes Written(const std::function<void(TStream&)>& write) {
    TMemoryStream s;
    write(s);
    return s.Bytes();
}

// One row: the text in UTF-8, the field width n in bytes, and the exact field expected.
struct FixedCase {
    const char* text;
    int n;
    Bytes bytes;
};

TEST(StreamUtilsTest, FixedAnsiFields) {
    // A text shorter than the field gets a zero and then blanks, one that fills the field gets no
    // zero, and a longer one is cut. The empty text is the exception: blanks only, without a zero.
    const FixedCase cases[] = {
        {"abc", 5, {0x61, 0x62, 0x63, 0x00, 0x20}},
        {"abc", 3, {0x61, 0x62, 0x63}},
        {"", 4, {0x20, 0x20, 0x20, 0x20}},
        {"abcdef", 5, {0x61, 0x62, 0x63, 0x64, 0x65}},
        {"Ж", 3, {0xC6, 0x00, 0x20}},           // Windows-1251
        {"Жук€", 4, {0xC6, 0xF3, 0xEA, 0x88}},  // four characters, four bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(Written([&](TStream& s) { WriteFixedAnsi(s, c.text, c.n); }), c.bytes) << c.text << " " << c.n;

    // Eleven bytes for fields of 5, 5 and 1. The first text ends at its zero, yet the two bytes
    // after it are consumed too, or the second field would not start at the blanks. Those blanks
    // are kept, and the read after the last byte throws.
    TMemoryStream in(Bytes{0x61, 0x62, 0x00, 0x63, 0x64, 0x20, 0x20, 0x20, 0x20, 0x20, 0xC6});
    EXPECT_EQ(ReadFixedAnsi(in, 5), "ab");
    EXPECT_EQ(ReadFixedAnsi(in, 5), "     ");
    EXPECT_EQ(ReadFixedAnsi(in, 1), "Ж");
    EXPECT_THROW(ReadFixedAnsi(in, 1), EReadError);
    EXPECT_THROW(ReadFixedAnsi(in, -1), EReadError);
}

TEST(StreamUtilsTest, ExtendedValuesExact) {
    // Each value takes ten bytes: a 64-bit significand with an explicit leading one, then sign and
    // exponent, low byte first. For 1.5 the significand's top byte is C0 and the exponent 3FFF;
    // for -2 they are 80 and 4000, with the sign bit making C000.
    const Bytes want = {0, 0, 0,    0,    0,    0, 0, 0xC0, 0xFF, 0x3F, 0, 0, 0, 0, 0,
                        0, 0, 0x80, 0x00, 0xC0, 0, 0, 0,    0,    0,    0, 0, 0, 0, 0};
    EXPECT_EQ(Written([](TStream& s) { EXPECT_EQ(WriteVector3Ext({1.5, -2, 0}, s), 30); }), want);
    TMemoryStream in(want);
    // Filled with nines so that the zero in z has to come from the stream.
    TVector3D v{9, 9, 9};
    EXPECT_EQ(ReadVector3Ext(v, in), 30);
    EXPECT_EQ(v, (TVector3D{1.5, -2, 0}));
    // every double round-trips through its 80-bit form, subnormals and infinities included
    for (double d : {0.1, -1e300, 1e-310, std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
                     -0.0, HUGE_VAL, -HUGE_VAL}) {
        const auto e = DoubleToExtended(d);
        // Compared as bits because -0.0 == 0.0 would hide a lost sign.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(ExtendedToDouble(e.data())), std::bit_cast<std::uint64_t>(d)) << d;
    }
    EXPECT_TRUE(std::isnan(ExtendedToDouble(DoubleToExtended(std::nan("")).data())));
    // 1 + 2^-60 in 80 bits rounds to 1; 2^-16400 underflows to 0; 2^16000 overflows
    const std::uint8_t nearOne[10] = {0x10, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    EXPECT_EQ(ExtendedToDouble(nearOne), 1.0);
    const std::uint8_t tiny[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x00};
    EXPECT_EQ(ExtendedToDouble(tiny), 0.0);
    // below the normal doubles the significand is rounded once: 0x80000000000017FF * 2^-1086 lies
    // under the midpoint between two subnormals and goes down (rounding to 53 bits first would
    // make it a tie and round it up)
    const std::uint8_t sub[10] = {0xFF, 0x17, 0, 0, 0, 0, 0, 0x80, 0x00, 0x3C};
    // One subnormal step is 2^-1074, so the significand is divided by 2^12: the quotient is
    // 0x0008000000000001 and the remainder 0x7FF, just under the half, 0x800. Rounded to 53 bits
    // first, the low part 0x17FF would become 0x1800, a tie that goes up to the even ...2.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(ExtendedToDouble(sub)), 0x0008000000000001ull);
    const std::uint8_t halfMin[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xCC, 0x3B};  // 2^-1075: a tie, to even 0
    EXPECT_EQ(ExtendedToDouble(halfMin), 0.0);
    // The lowest significand bit lifts the value just above the tie, so it must round up. A
    // conversion that drops low bits before rounding would give 0 here.
    const std::uint8_t aboveHalfMin[10] = {1, 0, 0, 0, 0, 0, 0, 0x80, 0xCC, 0x3B};
    EXPECT_EQ(ExtendedToDouble(aboveHalfMin), std::numeric_limits<double>::denorm_min());
    // The exponent field 0x7E7F less the bias 16383 is 16000, far above the 1023 a double can
    // hold: the result is infinity, not an error.
    const std::uint8_t huge[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0x7F, 0x7E};
    EXPECT_EQ(ExtendedToDouble(huge), HUGE_VAL);
}

TEST(StreamUtilsTest, VectorsRangesMatricesAndShortStreams) {
    TMemoryStream s;
    const TVector3D v{1, -2.5, 1e-300};
    const TVector3F f{0.5f, -1, 3};
    const TRange3D r{-1, -2, -3, 4, 5, 6};
    TMatrix4x4D m;
    // Runs from -1 to 2.75 in steps that are exact in binary, with all sixteen values different,
    // so a swapped or transposed element shows.
    for (int i = 0; i < 16; ++i) m[i] = i * 0.25 - 1;
    EXPECT_EQ(WriteVector3D(v, s), 24);
    EXPECT_EQ(WriteVector3F(f, s), 12);
    EXPECT_EQ(WriteRange3D(r, s), 48);
    EXPECT_EQ(WriteMatrix(m, s), 128);
    // 24 + 12 + 48 + 128: the values follow each other without padding.
    ASSERT_EQ(s.Size(), 212);
    // little-endian doubles: 1.0 is 00 .. 00 F0 3F
    EXPECT_EQ(Bytes(s.Bytes().begin(), s.Bytes().begin() + 8), (Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    // The writes left the position at the end, so it has to go back before reading.
    s.SetPosition(0);
    TVector3D v2;
    TVector3F f2;
    TRange3D r2;
    TMatrix4x4D m2;
    EXPECT_EQ(ReadVector3D(v2, s), 24);
    EXPECT_EQ(ReadVector3F(f2, s), 12);
    EXPECT_EQ(ReadRange3D(r2, s), 48);
    EXPECT_EQ(ReadMatrix(m2, s), 128);
    EXPECT_EQ(v2, v);
    EXPECT_EQ(f2, f);
    EXPECT_EQ(r2, r);
    EXPECT_EQ(m2, m);

    // a stream ending inside the second value: the count is short, later fields keep their values
    TMemoryStream shortStream(Bytes(s.Bytes().begin(), s.Bytes().begin() + 12));
    // Twelve bytes are the whole of x and half of y. The count includes the four bytes of the
    // half, but y keeps its 8.
    TVector3D keep{7, 8, 9};
    EXPECT_EQ(ReadVector3D(keep, shortStream), 12);
    EXPECT_EQ(keep, (TVector3D{1, 8, 9}));
}

// Values picked to expose layout mistakes: ID and Tag have a different value in each byte, Tag
// needs more than 32 bits, Level has its top bit set, and Group is longer than the field of either
// layout.
TPLElementHeader SampleHeader() {
    TPLElementHeader h;
    h.ID = 0x01020304;
    h.ElementType = static_cast<TElementType>(7);
    h.Deleted = true;
    h.ComplexId = -1;
    h.Level = 0xBEEF;
    h.Size = 1234;
    h.Tag = static_cast<std::intptr_t>(0x1122334455667788ll);
    h.Group = "ABCDEFGHIJKLMNOPQRST";
    h.Aspect = 0x0A0B;
    h.ReadOnly = true;
    h.AppCode = "PUMP";
    h.Range = {-1, -2, -3, 1, 2, 3};
    return h;
}

TEST(StreamUtilsTest, ElementHeaderCurrentLayout) {
    const TPLElementHeader h = SampleHeader();
    TMemoryStream s;
    // The last argument selects the layout: 0 here and 12 in the read below both mean the current
    // one, while 5 in the next test means the old one.
    EXPECT_EQ(WriteElementHeader(h, s, 0), 90);
    const Bytes& b = s.Bytes();
    ASSERT_EQ(b.size(), 90u);
    // ID at 0, type at 4, Deleted at 5, ComplexId at 6, Level at 10, Size at 12 (1234 is 0x04D2)
    // and Tag at 16. Tag has only four bytes in the stream, so just its low half, 0x55667788, is
    // stored.
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 20), (Bytes{0x04, 0x03, 0x02, 0x01, 7, 1, 0xFF, 0xFF, 0xFF, 0xFF,
                                                       0xEF, 0xBE, 0xD2, 0x04, 0, 0, 0x88, 0x77, 0x66, 0x55}));
    EXPECT_EQ(std::string(b.begin() + 20, b.begin() + 34), "ABCDEFGHIJKLMN");
    EXPECT_EQ(b[34], 0x0B);
    EXPECT_EQ(b[35], 0x0A);
    EXPECT_EQ(b[36], 1);
    EXPECT_EQ(Bytes(b.begin() + 37, b.begin() + 42), (Bytes{'P', 'U', 'M', 'P', 0}));
    // the range at offset 42: -1.0 is 00 .. 00 F0 BF
    EXPECT_EQ(Bytes(b.begin() + ElementHeaderRangeOffset, b.begin() + 50), (Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0xBF}));

    s.SetPosition(0);
    TPLElementHeader r;
    // The stream can't supply the high half of Tag, so the reader leaves the one already in the
    // header. It is set here to tell keeping it from clearing it.
    r.Tag = static_cast<std::intptr_t>(0x7F00000100000000ll);
    EXPECT_EQ(ReadElementHeader(r, s, 12), 90);
    EXPECT_EQ(r.ID, h.ID);
    EXPECT_EQ(r.ElementType, h.ElementType);
    EXPECT_TRUE(r.Deleted);
    EXPECT_EQ(r.ComplexId, -1);
    EXPECT_EQ(r.Level, 0xBEEF);
    EXPECT_EQ(r.Size, 1234);
    EXPECT_EQ(static_cast<std::uint64_t>(r.Tag), 0x7F00000155667788ull);  // high half kept
    EXPECT_EQ(r.Group, "ABCDEFGHIJKLMN");
    EXPECT_EQ(r.Aspect, 0x0A0B);
    EXPECT_TRUE(r.ReadOnly);
    EXPECT_EQ(r.AppCode, "PUMP");
    EXPECT_EQ(r.Range, h.Range);
}

TEST(StreamUtilsTest, ElementHeaderOldLayout) {
    TPLElementHeader h = SampleHeader();
    TMemoryStream s;
    EXPECT_EQ(WriteElementHeader(h, s, 5), 90);
    // The old layout gives Group sixteen bytes, 20 to 35. These cover the place of Aspect, which
    // therefore isn't stored, while everything from offset 36 on stays where it was and the total
    // remains 90.
    EXPECT_EQ(std::string(s.Bytes().begin() + 20, s.Bytes().begin() + 36), "ABCDEFGHIJKLMNOP");
    s.SetPosition(0);
    TPLElementHeader r;
    // A mark the reader must leave alone, since the old layout has no Aspect to read.
    r.Aspect = 77;
    EXPECT_EQ(ReadElementHeader(r, s, 5), 90);
    EXPECT_EQ(r.Group, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(r.Aspect, 77);
    EXPECT_EQ(r.AppCode, "PUMP");
    EXPECT_EQ(r.Range, h.Range);
}

TEST(StreamUtilsTest, ElementHeaderDamagedInput) {
    TPLElementHeader h = SampleHeader();
    h.Group = " \tG1 ";
    // NaN and both infinities come back as 0, each on its own: the finite 2, 4 and 6 beside them
    // are kept.
    h.Range = {std::nan(""), 2, HUGE_VAL, 4, -HUGE_VAL, 6};
    TMemoryStream s;
    WriteElementHeader(h, s, 0);
    s.SetPosition(0);
    TPLElementHeader r;
    ReadElementHeader(r, s, 0);
    EXPECT_EQ(r.Group, "G1");
    EXPECT_EQ(r.Range, (TRange3D{0, 2, 0, 4, 0, 6}));
    // a stream ending inside the group text raises
    TMemoryStream cut(Bytes(s.Bytes().begin(), s.Bytes().begin() + 25));
    EXPECT_THROW(ReadElementHeader(r, cut, 0), EReadError);
    // ending inside the range reads short
    TMemoryStream shortRange(Bytes(s.Bytes().begin(), s.Bytes().begin() + 60));
    // The range starts at offset 42, so 18 of its 48 bytes are there. Numeric fields cut off this
    // way only shorten the count, unlike the group text above.
    EXPECT_EQ(ReadElementHeader(r, shortRange, 0), 60);
}

// A memory stream is read where its bytes lie, a file stream field by field: both give the same
// fields, texts outside ASCII and blanks around them included. The bytes handed out in place move
// the position past them; a request beyond the end, and any file stream, get none.
TEST(StreamUtilsTest, InPlaceAndCopiedReadsAgree) {
    TPLElementHeader h = SampleHeader();
    // In the stream a letter such as Щ takes one byte, in this source two. The blank and the tab
    // at the ends must be gone after reading.
    h.Group = " Щит 1\t";
    h.AppCode = "Ж";
    TPLDisplayHeader d{3, 0.25f, 4, 0x0F0F};
    TMemoryStream m;
    WriteElementHeader(h, m, 0);
    WriteDisplayHeader(d, m);
    WriteVector3D({1.5, -2, 3}, m);
    WriteValue<std::int32_t>(m, -7);
    WriteFixedAnsi(m, "Ёлка", 6);
    test::TempDir dir;
    const auto path = dir / "fields.bin";
    // The temporary ofstream is destroyed at the end of this statement, which flushes and closes
    // the file before it is opened for reading.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(m.Bytes().data()), m.Size());
    TFileStream f(path, TFileStream::fmOpenRead);
    m.SetPosition(0);
    // The list type is spelled out because the two pointers have different types. Both streams
    // start at position 0, and each pass must consume its stream exactly to the end.
    for (TStream* s : std::initializer_list<TStream*>{&m, &f}) {
        SCOPED_TRACE(s == &m ? "memory" : "file");
        TPLElementHeader r;
        TPLDisplayHeader rd;
        TVector3D v;
        EXPECT_EQ(ReadElementHeader(r, *s, 0), 90);
        EXPECT_EQ(r.Group, "Щит 1");
        EXPECT_EQ(r.AppCode, "Ж");
        EXPECT_EQ(r.Level, h.Level);
        EXPECT_EQ(r.Range, h.Range);
        EXPECT_EQ(ReadDisplayHeader(rd, *s), 8);
        EXPECT_EQ(rd.AlphaValue, 0.25f);
        EXPECT_EQ(rd.LineStyle, 0x0F0F);
        EXPECT_EQ(ReadVector3D(v, *s), 24);
        EXPECT_EQ(v.y, -2);
        EXPECT_EQ(ReadValue<std::int32_t>(*s), -7);
        EXPECT_EQ(ReadFixedAnsi(*s, 6), "Ёлка");
        EXPECT_EQ(s->Remaining(), 0);
        EXPECT_THROW(ReadValue<std::int32_t>(*s), EReadError);
    }

    TMemoryStream bytes(Bytes{1, 2, 3, 4, 5});
    const std::uint8_t* p = bytes.ReadInPlace(3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[2], 3);
    EXPECT_EQ(bytes.Position(), 3);
    // Two bytes are left and three are asked for: the caller gets null and the position stays at
    // 3, so it can still fall back to a copying read.
    EXPECT_EQ(bytes.ReadInPlace(3), nullptr);
    EXPECT_EQ(bytes.Position(), 3);
    std::uint8_t two[3] = {};
    EXPECT_THROW(bytes.ReadBuffer(two, 3), EReadError);  // the two left move, then the error
    EXPECT_EQ(two[1], 5);
    // Back to the start so that bytes are available: the null comes from the kind of stream, not
    // from its end.
    f.SetPosition(0);
    EXPECT_EQ(f.ReadInPlace(1), nullptr);
    EXPECT_EQ(f.Position(), 0);
}

// Writes at the end, across it and inside give the same bytes on a memory stream as on a file;
// the room reserved takes the writes without moving the bytes held, and a write beyond it grows
// the stream with every byte kept.
TEST(StreamUtilsTest, MemoryAndFileWritesAgreeAndReservedRoomKeepsTheBytesInPlace) {
    // The first value gives 01 02 03 04. Four nines from position 2 make it 01 02 09 09 09 09, and
    // the 7 then replaces the second byte without changing the size. The seek to Size() is needed
    // because the position is then 2, and the arrays would overwrite the nines.
    const auto writes = [](TStream& s) {
        WriteValue<std::int32_t>(s, 0x04030201);
        s.SetPosition(2);
        const std::uint8_t nines[4] = {9, 9, 9, 9};
        s.WriteBuffer(nines, 4);  // two over bytes held, two past the end
        s.SetPosition(1);
        WriteValue<std::uint8_t>(s, 7);
        EXPECT_EQ(s.Position(), 2);
        s.SetPosition(s.Size());
        // The last argument is the number of elements to write, whatever the vector holds: two
        // given and three asked for adds a zero element.
        WriteValues(s, std::vector<std::uint16_t>{0x0A0B, 0x0C0D}, 3);  // the third a zero
        WriteValues(s, std::vector<float>{1.0f}, 1);
        WriteValues(s, std::vector<float>{}, 0);
    };
    const Bytes expected = {1, 7, 9, 9, 9, 9, 0x0B, 0x0A, 0x0D, 0x0C, 0, 0, 0x00, 0x00, 0x80, 0x3F};
    TMemoryStream m;
    writes(m);
    EXPECT_EQ(m.Bytes(), expected);
    test::TempDir dir;
    {
        // The enclosing block ends the stream's life, so the file is closed before it is read back
        // below.
        TFileStream f(dir / "writes.bin", TFileStream::fmCreate);
        writes(f);
        EXPECT_EQ(f.Size(), static_cast<std::int64_t>(expected.size()));
    }
    std::ifstream in(dir / "writes.bin", std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), expected);

    // a room large enough to be taken in large pages, filled and then passed
    TMemoryStream r;
    // One byte written before Reserve checks that reserving keeps what is held. It also shifts the
    // pieces, so piece i starts at 1 + i * 999.
    WriteValue<std::uint8_t>(r, 42);
    r.Reserve(std::size_t{16} << 20);
    ASSERT_GE(r.Capacity(), std::size_t{16} << 20);
    // Taken after Reserve, which may itself move the bytes; from here until the room is full the
    // address must not change.
    const std::uint8_t* at = r.Bytes().data();
    Bytes piece(999);
    // Whole pieces that fit after the first byte. With a capacity of exactly 16 MiB that is 16794,
    // with 9 bytes to spare.
    const std::size_t fits = (r.Capacity() - 1) / piece.size();
    auto put = [&](std::size_t i) {
        std::fill(piece.begin(), piece.end(), static_cast<std::uint8_t>(i % 251));
        r.WriteBuffer(piece.data(), piece.size());
    };
    for (std::size_t i = 0; i < fits; ++i) put(i);
    EXPECT_EQ(r.Bytes().data(), at) << "the reserved room moved";
    for (std::size_t i = fits; i < fits + 200; ++i) put(i);  // beyond the room
    ASSERT_EQ(r.Size(), static_cast<std::int64_t>(1 + (fits + 200) * 999));
    EXPECT_EQ(r.Bytes()[0], 42);
    // The first piece, one inside, the last within the room, the first beyond it and the very
    // last: a mistake made while growing would show around fits.
    for (std::size_t i : {std::size_t{0}, std::size_t{57}, fits - 1, fits, fits + 199}) {
        SCOPED_TRACE(i);
        // The first and last byte of piece i; for i = 57 these are at 56944 and 57942.
        EXPECT_EQ(r.Bytes()[1 + i * 999], i % 251);
        EXPECT_EQ(r.Bytes()[i * 999 + 999], i % 251);
    }
}

TEST(StreamUtilsTest, DisplayHeader) {
    // The width of 0 is the point: the writer stores 1 instead and also changes the caller's
    // header, hence the check on d.LineWidth.
    TPLDisplayHeader d{3, 0.5f, 0, 0x0102};
    TMemoryStream s;
    EXPECT_EQ(WriteDisplayHeader(d, s), 8);
    EXPECT_EQ(d.LineWidth, 1);
    EXPECT_EQ(s.Bytes(), (Bytes{3, 0, 0, 0, 0x3F, 1, 0x02, 0x01}));
    // Colour in one byte, alpha as a four-byte float (1.0), width in one byte, style in two. The
    // stored width of 0 is raised to 1 on reading too.
    TMemoryStream zero(Bytes{9, 0, 0, 0x80, 0x3F, 0, 5, 0});
    TPLDisplayHeader r;
    EXPECT_EQ(ReadDisplayHeader(r, zero), 8);
    EXPECT_EQ(r.Color, 9);
    EXPECT_EQ(r.AlphaValue, 1.0f);
    EXPECT_EQ(r.LineWidth, 1);
    EXPECT_EQ(r.LineStyle, 5);
}

TEST(StreamUtilsTest, SetIntBit) {
    // The bit number wraps at 32, so 33 acts as bit 1 and gives 2. Bit 31 is the sign: clearing it
    // in -1 leaves the largest value, and setting it in 0 gives the smallest.
    EXPECT_EQ(SetIntBit(0, 33, true), 2);
    EXPECT_EQ(SetIntBit(-1, 31, false), 2147483647);
    EXPECT_EQ(SetIntBit(0, 31, true), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(SetIntBit(6, 1, false), 4);
}

TEST(StreamUtilsTest, FileVersionText) {
    // On Linux this path is the running program, which carries the version set at the top. The
    // files below have none and must give an empty text, not an exception.
    EXPECT_EQ(GetFileVersionText("/proc/self/exe"), "v3.1.7 build 412");
    test::TempDir dir;
    EXPECT_EQ(GetFileVersionText(dir / "missing"), "");
    std::ofstream(dir / "text") << "not a program";
    EXPECT_EQ(GetFileVersionText(dir / "text"), "");
    // an ELF header whose section table lies past the end
    std::string elf(64, '\0');
    // The literal is split because E is a hex digit and would be read as part of the escape. The 2
    // and 1 after the name mean 64-bit and little-endian.
    elf.replace(0, 6,
                "\x7f"
                "ELF\x02\x01");
    // The section table is put at offset 127 with three entries of 64 bytes, while the whole file
    // has only 64 bytes. A reader that trusted the header would go past the end.
    elf[0x28] = '\x7f';
    elf[0x3A] = 64;
    elf[0x3C] = 3;
    std::ofstream(dir / "bad", std::ios::binary) << elf;
    EXPECT_EQ(GetFileVersionText(dir / "bad"), "");
}

// Points the configuration and data directories at FDir for the length of one test, so the user's
// own settings and file associations aren't touched. The environment belongs to the whole process,
// so TearDown must restore it for later tests.
class RegistryHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        FOldConfig = old ? old : "";
        // Separates a variable that was unset from one that was empty; the first has to be removed
        // again, not set to an empty text.
        FHadConfig = old != nullptr;
        const char* oldData = std::getenv("XDG_DATA_HOME");
        FOldData = oldData ? oldData : "";
        FHadData = oldData != nullptr;
        setenv("XDG_CONFIG_HOME", (FDir / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (FDir / "data").c_str(), 1);
    }
    void TearDown() override {
        FHadConfig ? setenv("XDG_CONFIG_HOME", FOldConfig.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
        FHadData ? setenv("XDG_DATA_HOME", FOldData.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    }
    // Gives an empty text for a file that can't be opened, so the searches in it fail instead of
    // throwing.
    static std::string Text(const std::filesystem::path& p) {
        std::ifstream f(p);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    test::TempDir FDir;
    std::string FOldConfig, FOldData;
    bool FHadConfig = false, FHadData = false;
};

TEST_F(RegistryHelpersTest, ReadersWriteTheDefaultBack) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Tavrel\\RuZovovez\\Settings", true));
    // The first read finds nothing and stores its default. The second passes 99 and still gets 25,
    // which proves the value was written.
    EXPECT_EQ(RegReadIntegerDef(reg, "Grid", 25), 25);
    EXPECT_TRUE(reg.ValueExists("Grid"));
    EXPECT_EQ(RegReadIntegerDef(reg, "Grid", 99), 25);
    EXPECT_EQ(RegReadStringDef(reg, "Folder", "/tmp"), "/tmp");
    EXPECT_EQ(RegReadStringDef(reg, "Folder", "x"), "/tmp");
    EXPECT_EQ(RegReadFloatDef(reg, "Scale", 0.3), 0.3);
    EXPECT_EQ(RegReadFloatDef(reg, "Scale", 1), 0.3);
    EXPECT_FALSE(RegReadBoolDef(reg, "Snap", false));
    EXPECT_FALSE(RegReadBoolDef(reg, "Snap", true));
    // Folder holds "/tmp": a value of the wrong type raises an error and isn't replaced by the
    // default.
    EXPECT_THROW(RegReadIntegerDef(reg, "Folder", 1), ERegistryException);
    // The key path gives the directory below config, and the root key names the file.
    EXPECT_TRUE(std::filesystem::exists(FDir / "config/Tavrel/RuZovovez/HKEY_CURRENT_USER.ini"));
}

TEST_F(RegistryHelpersTest, UserStrings) {
    TRegistry reg;
    // Starts from another root to show that RegWriteUserString switches to the current user's and
    // leaves no key open. A caller that goes on using reg must set its root and open its key
    // again.
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    RegWriteUserString(reg, "Software\\Tavrel\\RuZovovez\\Paths", "Last", "/home/u/чертёж.qvdr");
    EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
    EXPECT_FALSE(reg.HasCurrentKey());
    EXPECT_EQ(RegReadUserString("Software\\Tavrel\\RuZovovez\\Paths", "Last"), "/home/u/чертёж.qvdr");
    EXPECT_EQ(RegReadUserString("Software\\Tavrel\\RuZovovez\\Paths", "None"), "");
}

TEST_F(RegistryHelpersTest, FileAssociation) {
    RegisterFileAssociation("qvdr", "/opt/My Apps/CvP$1");
    const std::string desktop = Text(FDir / "data/applications/cvp-qvdr.desktop");
    // The path is quoted for its blank. The $ gets two backslashes in the file, since the desktop
    // format removes escapes twice: once for the string, once for the quoted argument.
    EXPECT_NE(desktop.find("Exec=\"/opt/My Apps/CvP\\\\$1\" %f\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("MimeType=application/x-qvdr;"), std::string::npos);
    const std::string mime = Text(FDir / "data/mime/packages/cvp-qvdr.xml");
    EXPECT_NE(mime.find("<glob pattern=\"*.qvdr\"/>"), std::string::npos);
    EXPECT_NE(Text(FDir / "config/mimeapps.list").find("application/x-qvdr=cvp-qvdr.desktop"), std::string::npos);
    // written again at every call
    RegisterFileAssociation("qvdr", "/usr/bin/cvp");
    EXPECT_NE(Text(FDir / "data/applications/cvp-qvdr.desktop").find("Exec=\"/usr/bin/cvp\" %f"), std::string::npos);
    // The extension becomes part of file names and of the XML, so a slash, a quote or an empty
    // text is refused.
    EXPECT_THROW(RegisterFileAssociation("a/b", "/x"), EFileAssociationError);
    EXPECT_THROW(RegisterFileAssociation("", "/x"), EFileAssociationError);
    EXPECT_THROW(RegisterFileAssociation("x\"y", "/x"), EFileAssociationError);
}

}  // namespace
}  // namespace cvp
