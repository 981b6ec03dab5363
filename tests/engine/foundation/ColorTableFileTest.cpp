/*
 * Checks the 768-byte colour table format, the loader that reads or creates such a file, the
 * tables derived from a palette, and the Russian wording of the loader's errors. A table of 256
 * float colours becomes three bytes per entry, written with entry 255 first and entries 0 to 254
 * after it, and is read back in that order. Alpha is not stored, so a table that has been through
 * a stream has alpha 1 throughout. The tests that touch the disk work in a temporary folder, and
 * those that feed short data check that the caller's table stays as it was.
 */
#include "engine/foundation/ColorTableFile.h"
#include "engine/foundation/RussianCount.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>

namespace cvp {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives the exact bytes a table is written as, so offsets can be checked without a file.
Bytes DataOf(const TColorTable& ct) {
    TMemoryStream s;
    WriteColorTable(s, ct);
    return s.Bytes();
}

// Scaling by 255 and rounding come first, then only the low 8 bits are kept, so a channel outside
// 0 to 1 wraps instead of being clamped. NaN has no integer value and gives 0.
TEST(ColorTableFileTest, ChannelBytes) {
    EXPECT_EQ(ColorChannelToByte(0.5f), 128);  // 127.5 to the even neighbour
    EXPECT_EQ(ColorChannelToByte(0.7f), 178);  // the single nearest 0.7 lies below it
    EXPECT_EQ(ColorChannelToByte(1.0f), 255);
    EXPECT_EQ(ColorChannelToByte(0.0f), 0);
    EXPECT_EQ(ColorChannelToByte(2.0f), 254);  // 510, low 8 bits
    EXPECT_EQ(ColorChannelToByte(-1.0f), 1);   // -255, low 8 bits
    EXPECT_EQ(ColorChannelToByte(std::nanf("")), 0);
}

TEST(ColorTableFileTest, DefaultPaletteBytes) {
    const TColorTable ct = DefaultColorTable();
    EXPECT_EQ(ct[3], (TVector4F{1, 1, 0, 0}));
    EXPECT_NEAR(ct[16].x, 0.9752, 1e-6);
    EXPECT_NEAR(ct[16].y, 0.041867, 1e-6);
    EXPECT_NEAR(ct[224].x, 0.6528, 1e-6);
    EXPECT_NEAR(ct[224].y, 0.586133, 1e-6);
    EXPECT_FLOAT_EQ(ct[241].x, 0.941f);
    // Default entries carry alpha 0, which tells them apart from entries read from a file.
    EXPECT_EQ(ct[100].w, 0);
    const Bytes d = DataOf(ct);
    ASSERT_EQ(d.size(), 768u);
    EXPECT_EQ(Bytes(d.begin(), d.begin() + 3), (Bytes{29, 29, 29}));     // entry 255 first
    EXPECT_EQ(Bytes(d.begin() + 3, d.begin() + 6), (Bytes{255, 0, 0}));  // entry 0
    // Entry 255 takes the first three bytes, so an entry i below 255 starts at 3 + 3 * i. Entry 16
    // starts at byte 51, and its red 0.9752 * 255 = 248.68 rounds to 249.
    const int e16 = 3 + 3 * 16, e224 = 3 + 3 * 224;
    EXPECT_EQ(Bytes(d.begin() + e16, d.begin() + e16 + 3), (Bytes{249, 11, 11}));
    EXPECT_EQ(Bytes(d.begin() + e224, d.begin() + e224 + 3), (Bytes{166, 149, 149}));
}

TEST(ColorTableFileTest, RoundTripAndOrder) {
    TColorTable ct = DefaultColorTable();
    ct[7] = {0.3f, 0.6f, 0.9f, 0.2f};
    TMemoryStream s;
    WriteColorTable(s, ct);
    s.SetPosition(0);
    TColorTable back;
    ReadColorTable(s, back);
    for (int i = 0; i < 256; ++i) {
        // The alpha 0.2 set on entry 7 does not survive, and colours return only as multiples of
        // 1/255: 0.6 is stored as 153 and read as 153 / 255.
        EXPECT_EQ(back[i].w, 1.0f);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_FLOAT_EQ(back[i][ch], static_cast<float>(ColorChannelToByte(ct[i][ch]) / 255.0)) << i;
    }
    Bytes raw(768, 0);
    // The first triple belongs to entry 255, so the fourth byte, 40, is the red of entry 0.
    raw[0] = 10, raw[1] = 20, raw[2] = 30, raw[3] = 40;
    TMemoryStream in(raw);
    ReadColorTable(in, back);
    EXPECT_EQ(back[255], (TVector4F{10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1}));
    EXPECT_EQ(back[0].x, 40 / 255.0f);
}

TEST(ColorTableFileTest, ShortDataRaisesAndKeepsTheTable) {
    TColorTable ct = DefaultColorTable();
    // One byte too few must fail before any entry of the caller's table is changed.
    TMemoryStream in(Bytes(767, 5));
    EXPECT_THROW(ReadColorTable(in, ct), EReadError);
    EXPECT_EQ(ct, DefaultColorTable());
}

TEST(ColorTableFileTest, LoadOrCreate) {
    test::TempDir dir;
    TColorTable ct{};
    ct[0] = {0.5f, 0.5f, 0.5f, 0.5f};
    const TColorTable before = ct;
    // With false as the last argument a missing file changes nothing, neither the table nor the
    // disk.
    EXPECT_FALSE(LoadColorTable(dir / "none.tbl", ct, false));
    EXPECT_EQ(ct, before);
    EXPECT_FALSE(std::filesystem::exists(dir / "none.tbl"));

    EXPECT_FALSE(LoadColorTable("", ct, true));
    EXPECT_EQ(ct, DefaultColorTable());

    const auto file = dir / "Tables" / "default.tbl";
    ct = before;
    // With true the missing folder and file are made from the default palette. The result is still
    // false because no table was read.
    EXPECT_FALSE(LoadColorTable(file, ct, true));
    EXPECT_EQ(ct, DefaultColorTable());
    ASSERT_EQ(std::filesystem::file_size(file), 768u);

    TColorTable loaded{};
    // The file now exists, so it is read and the result is true. Alpha 1 shows that the values
    // came from the file and not from the default palette.
    EXPECT_TRUE(LoadColorTable(file, loaded, true));
    EXPECT_EQ(loaded[255].x, 29 / 255.0f);
    EXPECT_EQ(loaded[255].w, 1.0f);

    // only one missing folder level is made
    EXPECT_THROW(LoadColorTable(dir / "a" / "b" / "c.tbl", ct, true), EFCreateError);
    // a truncated file reaches the caller as an error
    std::ofstream(dir / "short.tbl", std::ios::binary) << "abc";
    EXPECT_THROW(LoadColorTable(dir / "short.tbl", ct, true), EReadError);
}

// The refusals name their reason in Russian, with the count in its form, and a folder as a folder.
TEST(ColorTableFileTest, RefusalsSayWhyInRussian) {
    test::TempDir dir;
    TColorTable ct = DefaultColorTable();
    // The table is captured by reference, so the loop below can check it after each refused load.
    const auto reason = [&ct](const std::filesystem::path& file) -> std::string {
        try {
            LoadColorTable(file, ct, true);
        } catch (const EStreamError& e) {
            return e.what();
        }
        return "no error";
    };
    std::filesystem::create_directory(dir / "folder.tbl");
    EXPECT_EQ(reason(dir / "folder.tbl"), "это папка, а не файл таблицы цветов");
    const struct {
        std::size_t Size;
        const char* Why;
    } rows[] = {
        {0, "данные таблицы цветов занимают 0 байт вместо 768"},
        {1, "данные таблицы цветов занимают 1 байт вместо 768"},
        {3, "данные таблицы цветов занимают 3 байта вместо 768"},
        {12, "данные таблицы цветов занимают 12 байт вместо 768"},
        {767, "данные таблицы цветов занимают 767 байт вместо 768"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Size);
        const auto file = dir / ("short" + std::to_string(row.Size) + ".tbl");
        std::ofstream(file, std::ios::binary) << std::string(row.Size, 'x');
        EXPECT_EQ(reason(file), row.Why);
        EXPECT_EQ(ct, DefaultColorTable());
    }
    // The message names the folder that could not be made, not the table file inside it.
    EXPECT_EQ(reason(dir / "a" / "b" / "c.tbl"), "не удаётся создать папку \"" + (dir / "a" / "b").string() +
                                                     "\": файл или папка не найдены (No such file or directory)");
}

// The last two digits decide first: 11 to 14 take the third form, as in 111 and 112. Otherwise a
// last digit of 1 takes the first form, 2 to 4 the second, and the rest the third. The sign plays
// no part, and INT64_MIN is included because its negation does not fit in 64 bits.
TEST(RussianCountTest, EachNumberTakesItsForm) {
    const struct {
        std::int64_t N;
        const char* Text;
    } rows[] = {
        {0, "0 байт"},     {1, "1 байт"},        {2, "2 байта"},    {4, "4 байта"},
        {5, "5 байт"},     {11, "11 байт"},      {12, "12 байт"},   {14, "14 байт"},
        {21, "21 байт"},   {22, "22 байта"},     {101, "101 байт"}, {111, "111 байт"},
        {112, "112 байт"}, {1024, "1024 байта"}, {-3, "-3 байта"},  {INT64_MIN, "-9223372036854775808 байт"},
    };
    for (const auto& row : rows) EXPECT_EQ(RussianCount(row.N, BytesNoun), row.Text) << row.N;
    // For bytes the first and third forms are spelled alike, so a noun with three distinct forms
    // is tried as well.
    EXPECT_EQ(RussianCount(3, {"строка", "строки", "строк"}), "3 строки");
    EXPECT_EQ(RussianCount(25, {"строка", "строки", "строк"}), "25 строк");
}

TEST(ColorTableFileTest, GreyAndTwoColourTables) {
    TColorTable ct{};
    ct[0] = {0, 1, 0, 0.25f};
    ct[1] = {0, 0, 0, 0.5f};
    ct[2] = {0.0009f, 0, 0, 0.5f};
    ct[3] = {0.0011f, 0, 0, 0.5f};
    ct[4] = {0, 0, 0.001f, 0.5f};  // the single nearest 0.001 lies above it
    const TColorTable grey = GrayscaleColorTable(ct);
    EXPECT_EQ(grey[0], (TVector4F{0.587f, 0.587f, 0.587f, 0.25f}));
    // A colour counts as black while its channels stay below 0.001. Black entries keep their own
    // alpha, while the others become opaque white, or opaque black when the flag is true.
    const TColorTable white = MonochromeColorTable(ct, false);
    EXPECT_EQ(white[1], ct[1]);
    EXPECT_EQ(white[2], ct[2]);
    EXPECT_EQ(white[3], (TVector4F{1, 1, 1, 1}));
    EXPECT_EQ(white[4], (TVector4F{1, 1, 1, 1}));
    EXPECT_EQ(white[0], (TVector4F{1, 1, 1, 1}));
    EXPECT_EQ(MonochromeColorTable(ct, true)[0], (TVector4F{0, 0, 0, 1}));
}

TEST(ColorTableFileTest, LineStyleImages) {
    EXPECT_TRUE(LineStyleImages({}, 32, 16).empty());
    TLineStylesCollection styles(3);
    styles[0].Pattern = 0xFFFF;
    styles[0].Description = "Сплошная";
    styles[1].Pattern = 0;
    styles[2].Pattern = 0x0005;
    const auto images = LineStyleImages(styles, 32, 16);
    ASSERT_EQ(images.size(), 3u);
    // Pixels take four bytes each, row by row from the top. The first three are packed into one
    // number and the fourth is ignored.
    auto pixel = [](const TLineStyleImage& im, int x, int y) {
        const std::size_t p = (static_cast<std::size_t>(y) * im.Width + x) * 4;
        return std::uint32_t(im.Pixels[p]) << 16 | std::uint32_t(im.Pixels[p + 1]) << 8 | im.Pixels[p + 2];
    };
    const auto& solid = images[0];
    EXPECT_EQ(solid.Description, "Сплошная");
    EXPECT_EQ(solid.Value, 0xFFFF);
    EXPECT_EQ(solid.TransparentColor, 0xFF00FFu);
    int black = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) black += pixel(solid, x, y) == 0;
    // The line is two rows thick, rows 7 and 8, so a solid style paints 2 * 32 = 64 pixels.
    EXPECT_EQ(black, 64);
    for (int x = 0; x < 32; ++x) EXPECT_EQ(pixel(solid, x, 7) | pixel(solid, x, 8), 0u);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) EXPECT_EQ(pixel(images[1], x, y), images[1].TransparentColor);
    // Pattern bit x mod 16 decides column x. In 0x0005 bits 0 and 2 are set, so column 0 is
    // painted, column 1 is not, and column 18 is, since 18 mod 16 = 2.
    EXPECT_EQ(pixel(images[2], 0, 7), 0u);
    EXPECT_EQ(pixel(images[2], 1, 7), 0xFF00FFu);
    EXPECT_EQ(pixel(images[2], 18, 8), 0u);
    // narrow and short images are painted where they have pixels
    const auto small = LineStyleImages(styles, 8, 8);
    EXPECT_EQ(pixel(small[0], 7, 7), 0u);
    EXPECT_EQ(small[0].TransparentColor, 0u);  // pixel (0, 7) is painted
    // A negative size still yields an image for the style, but one without pixels.
    EXPECT_TRUE(LineStyleImages(styles, -3, 5)[0].Pixels.empty());
}

}  // namespace
}  // namespace cvp
