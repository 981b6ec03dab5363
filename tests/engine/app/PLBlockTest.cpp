/*
 * Checks the byte form of named blocks and the several ways of inflating zlib streams. The block
 * tests build bytes by hand or with WriteAll and feed them to TryLoadBlock, which takes one block
 * at a time from the stream's position. The inflate tests compress patterned bytes with zlib,
 * sometimes damage them, and compare the result with the original. The inflate calls differ in how
 * they fail: InflateWhole declines and leaves its image empty, DecompressToMemory throws, and the
 * chunked calls return false but keep the bytes won so far. TInflatedImage holds a result in
 * pieces that are given up as reading moves forward.
 */
#include "engine/app/document/PLBlock.h"

#include "engine/app/document/USERDEF.h"

#include "AppFakes.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <optional>

namespace cvp {
namespace {

// Writes the lowest byte first. The value is made unsigned before shifting, so a negative length
// such as -8 gives its two's complement bytes F8 FF FF FF.
void Put32(std::vector<std::uint8_t>& b, std::int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

// A block in its byte form, with the lengths given (so that they may lie).
std::vector<std::uint8_t> RawBlock(std::int32_t marker, const std::string& name, std::int32_t nameLen,
                                   std::int32_t version, const std::string& data, std::int32_t dataLen) {
    // The five numbers written here take 20 bytes, the fixed part that the round-trip test counts
    // for each block. The lengths are written as given and never taken from the strings, so a test
    // can claim more bytes than follow.
    std::vector<std::uint8_t> b;
    Put32(b, marker);
    Put32(b, nameLen);
    b.insert(b.end(), name.begin(), name.end());
    Put32(b, 0);
    Put32(b, version);
    Put32(b, dataLen);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

TEST(BlockListTest, BlocksRoundTripInOrderWithTheirTexts) {
    TPLBlockList list;
    TPLBlock* a = list.Add("FILE HEADER", true);
    a->Version = 1;
    a->Data.WriteBuffer("abc", 3);
    TPLBlock* b = list.Add("ZZZ", true);
    b->Description = "Блок программы";
    b->Version = 7;
    list.Add("EMPTY", true);
    // With false an existing block of that name is returned and no second one is made. With true
    // the old one would be dropped.
    EXPECT_EQ(list.Add("ZZZ", false), b);

    TMemoryStream image;
    list.WriteAll(image);
    // Each block takes 20 bytes plus its name, description and data. The description counts 14 for
    // its 14 characters, so it is stored with one byte per character and not as UTF-8, where it
    // would take 27.
    EXPECT_EQ(image.Size(), (20 + 11 + 3) + (20 + 3 + 14) + (20 + 5));

    TPLBlockList back;
    // Reading starts from the front again. The loop has to stop at the first refusal, since a
    // refused block rewinds the stream and Remaining would never reach 0.
    image.SetPosition(0);
    while (image.Remaining() > 0) ASSERT_TRUE(back.TryLoadBlock(image));
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back.getItem(0)->Name, "FILE HEADER");
    EXPECT_EQ(back.getItem(0)->DataSize, 3);
    EXPECT_EQ(back.getItem(0)->Data.Bytes(), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(back.getItem(1)->BlockDescription(), "Блок программы");
    EXPECT_EQ(back.getItem(1)->Version, 7);
    EXPECT_EQ(back.getItem(2)->Data.Size(), 0);
    // An index past the end gives null instead of failing.
    EXPECT_EQ(back.getItem(3), nullptr);
    EXPECT_EQ(back.BlockByName("zzz"), nullptr);  // names compare exactly

    // Overwriting drops the old block and appends a new one.
    TPLBlock* again = back.Add("FILE HEADER", true);
    EXPECT_EQ(again->Data.Size(), 0);
    // The header was at index 0. Dropping it moves the other two to 0 and 1, and the new block
    // goes to the end, at index 2, so indices taken before an overwriting Add no longer hold.
    EXPECT_EQ(back.getItem(2), again);
    EXPECT_TRUE(back.Remove("ZZZ"));
    EXPECT_FALSE(back.Remove("ZZZ"));
    back.RemoveAll();
    EXPECT_EQ(back.Count(), 0);
}

TEST(BlockListTest, DamagedBlocksAreRefusedAndTheStreamRewound) {
    // Each row breaks one thing only. The last one starts with the right marker, 0x83F1 being
    // 33777, but has three of its four bytes. The lengths are signed, so negative ones must be
    // refused as well as those that are too large.
    const struct {
        const char* why;
        std::vector<std::uint8_t> bytes;
    } rows[] = {
        {"bad marker", RawBlock(33778, "A", 1, 1, "x", 1)},
        {"name beyond the end", RawBlock(33777, "A", 1000, 1, "x", 1)},
        {"negative name length", RawBlock(33777, "A", -1, 1, "x", 1)},
        {"data beyond the end", RawBlock(33777, "A", 1, 1, "xyz", 4)},
        {"negative data size", RawBlock(33777, "A", 1, 1, "", -8)},
        {"cut in the head", {0xF1, 0x83, 0x00}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        TPLBlockList list;
        TMemoryStream s(r.bytes);
        EXPECT_FALSE(list.TryLoadBlock(s));
        // The stream goes back to where the block began, so the caller can still read the same
        // bytes in another way.
        EXPECT_EQ(s.Position(), 0);
        EXPECT_EQ(list.Count(), 0);
    }
}

TEST(BlockListTest, AReadBlockReplacesAnEarlierOneOfItsName) {
    std::vector<std::uint8_t> bytes = RawBlock(33777, "A", 1, 1, "1", 1);
    const std::vector<std::uint8_t> second = RawBlock(33777, "A", 1, 2, "22", 2);
    bytes.insert(bytes.end(), second.begin(), second.end());
    TPLBlockList list;
    list.Add("B", true);
    TMemoryStream s(bytes);
    ASSERT_TRUE(list.TryLoadBlock(s));
    ASSERT_TRUE(list.TryLoadBlock(s));
    // The list held B and the first A. The second A drops the first and is appended, so the count
    // stays 2 and index 1 now has version 2.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.getItem(1)->Version, 2);
    // A damaged block still drops the one of its name.
    TMemoryStream bad(RawBlock(33777, "B", 1, 1, "x", 5));
    // The data claims 5 bytes and has 1. By the time this is found the older B is already gone, so
    // a failed load can still change the list.
    EXPECT_FALSE(list.TryLoadBlock(bad));
    EXPECT_EQ(list.BlockByName("B"), nullptr);
}

// compressBound gives the worst-case size. compress2 takes n as the room available and returns in
// it the size used, hence the second resize.
std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& raw) {
    uLongf n = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> out(n);
    EXPECT_EQ(compress2(out.data(), &n, raw.data(), static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION), Z_OK);
    out.resize(n);
    return out;
}

// zlib's stream of raw with the given window bits and, when set, a preset dictionary.
std::vector<std::uint8_t> DeflateWith(const std::vector<std::uint8_t>& raw, int level, int windowBits,
                                      const std::string& dictionary = "") {
    // The zeroed structure makes zlib use its own allocator. Positive window bits give a zlib
    // header and check value, with 9 for a window of 512 bytes, and negative ones give a raw
    // deflate stream without either.
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    if (!dictionary.empty())
        deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()),
                             static_cast<uInt>(dictionary.size()));
    // The bound is asked for after deflateInit2, as it depends on the settings made there. With
    // that much room a single call with Z_FINISH can end the stream.
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(raw.size())));
    // zlib declares its input pointer without const but does not write through it.
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// zlib's image of a stream, or nothing when zlib refuses it.
std::optional<std::vector<std::uint8_t>> ZlibImage(const std::vector<std::uint8_t>& z, std::size_t limit) {
    // zlib's refusal comes in two forms, a false result and an exception, and both become an empty
    // optional here.
    TMemoryStream src(z), dst;
    try {
        if (!DecompressToMemory(src, dst, limit)) return std::nullopt;
    } catch (const EDecompressError&) {
        return std::nullopt;
    }
    return dst.Bytes();
}

// A stored block of 40000 bytes, then a fixed block copying 3 bytes from 32769 back (distance code
// 30, which no writer makes), and the check value of what libdeflate makes of it.
std::vector<std::uint8_t> FarDistanceStream() {
    std::vector<std::uint8_t> data(40000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 % 251);
    // The bytes at the head fit a stored block of exactly 40000 bytes, so the size of data cannot
    // be changed alone.
    std::vector<std::uint8_t> z = {0x78, 0x9c, 0x00, 0x40, 0x9c, 0xbf, 0x63};
    z.insert(z.end(), data.begin(), data.end());
    z.insert(z.end(), {0x03, 0x3e, 0x00, 0x00, 0x00});
    // Appends what the copy yields: the first byte comes from 40000 - 32769 = 7231, and as data
    // grows by one each time, the next two come from 7232 and 7233.
    for (int i = 0; i < 3; ++i) data.push_back(data[data.size() - 32769]);
    // The inner call gives the starting value of the checksum. A zlib stream ends with it highest
    // byte first, so the shifts below run from 24 down to 0.
    const uLong adler = adler32(adler32(0, nullptr, 0), data.data(), static_cast<uInt>(data.size()));
    for (int shift = 24; shift >= 0; shift -= 8) z.push_back(static_cast<std::uint8_t>(adler >> shift));
    return z;
}

// The one-call inflate takes a stream only when zlib gives the same image of it, and hands every
// other one (damaged, cut, beyond the limit, of another window or with a dictionary, or one that
// libdeflate decodes where zlib finds it invalid) back to zlib.
TEST(DecompressTest, InflatingInOneCallTakesOnlyWhatZlibInflatesToTheSameImage) {
    const std::size_t piece = TInflatedImage::PieceSize;
    std::vector<std::uint8_t> raw(piece + 4096);  // two pieces
    // The first term repeats every 251 bytes and the second changes every 1024, so bytes that land
    // in the wrong place do not pass for the right ones.
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>((i * 131) % 251 ^ (i >> 10));
    const std::vector<std::uint8_t> sound = DeflateWith(raw, Z_DEFAULT_COMPRESSION, 15);
    // Each change is made to a copy of the sound stream, so the rows do not affect each other.
    auto with = [&sound](auto change) {
        std::vector<std::uint8_t> z = sound;
        change(z);
        return z;
    };
    // Taken is false for sound streams too, such as the one with a small window: it means only
    // that the one-call way declines. The limit is inclusive, so raw.size() is accepted and one
    // byte less is not. Bytes after the end of the stream do not matter.
    const struct {
        const char* What;
        std::vector<std::uint8_t> Stream;
        std::size_t Limit;
        bool Taken;
    } rows[] = {
        {"stored", DeflateWith(raw, 0, 15), MaxDecompressedSize, true},
        {"fastest", DeflateWith(raw, 1, 15), MaxDecompressedSize, true},
        {"default", sound, MaxDecompressedSize, true},
        {"best", DeflateWith(raw, 9, 15), MaxDecompressedSize, true},
        {"bytes after the stream", with([](auto& z) {
             z.insert(z.end(), {1, 2, 3, 4, 5});
         }),
         MaxDecompressedSize, true},
        {"exactly at the limit", sound, raw.size(), true},
        {"one byte beyond the limit", sound, raw.size() - 1, false},
        {"a wrong check value", with([](auto& z) { z.back() ^= 0x40; }), MaxDecompressedSize, false},
        {"cut short", with([](auto& z) { z.resize(z.size() / 2); }), MaxDecompressedSize, false},
        {"a damaged block", with([](auto& z) { z[z.size() / 3] ^= 0xFF; }), MaxDecompressedSize, false},
        {"a 512-byte window", DeflateWith(raw, Z_DEFAULT_COMPRESSION, 9), MaxDecompressedSize, false},
        {"a preset dictionary", DeflateWith(raw, Z_DEFAULT_COMPRESSION, 15, "dictionary"), MaxDecompressedSize, false},
        {"a bad header check", with([](auto& z) { z[1] ^= 1; }), MaxDecompressedSize, false},
        {"raw deflate", DeflateWith(raw, Z_DEFAULT_COMPRESSION, -15), MaxDecompressedSize, false},
        {"one byte", {0x78}, MaxDecompressedSize, false},
        // streams with a right check value of what libdeflate makes of them, which zlib calls invalid
        {"a length code 287", {0x78, 0x9c, 0x73, 0x1c, 0x07, 0x00, 0x67, 0xf8, 0x41, 0xc4}, MaxDecompressedSize, false},
        {"a distance code 30", FarDistanceStream(), MaxDecompressedSize, false},
        {"the unused word of a one-word code",
         {0x78, 0x9c, 0x05, 0xc0, 0x81, 0x00, 0x00, 0x00, 0x00, 0x00, 0x90, 0xff, 0x6b, 0x02, 0x00, 0x00, 0x00, 0x01},
         MaxDecompressedSize,
         false},
        {"nothing", {}, MaxDecompressedSize, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        TInflatedImage image;
        const bool taken = InflateWhole(row.Stream, image, row.Limit);
        EXPECT_EQ(taken, row.Taken);
        // A declined stream must leave nothing in the image, so that another way of inflating can
        // start afresh.
        if (!taken) {
            EXPECT_EQ(image.Size(), 0);
            continue;
        }
        // For a stream that was taken, zlib inflates the same bytes under the same limit, and both
        // results must equal the original.
        const std::optional<std::vector<std::uint8_t>> byZlib = ZlibImage(row.Stream, row.Limit);
        ASSERT_TRUE(byZlib.has_value());
        EXPECT_EQ(image.Join(), *byZlib);
        EXPECT_EQ(*byZlib, raw);
    }
}

TEST(DecompressTest, WholeStreamsInflateAndDamageIsReported) {
    std::vector<std::uint8_t> raw(450000);
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>((i * 7919) % 251);
    TMemoryStream src(Deflate(raw)), dst;
    ASSERT_TRUE(DecompressToMemory(src, dst));
    EXPECT_EQ(dst.Bytes(), raw);
    // The result is left at its start, ready to be read.
    EXPECT_EQ(dst.Position(), 0);

    TMemoryStream empty;
    // An empty source is reported by false and not by an exception, and the 450000 bytes from the
    // call before are cleared.
    EXPECT_FALSE(DecompressToMemory(empty, dst));
    EXPECT_EQ(dst.Size(), 0);

    std::vector<std::uint8_t> cut = Deflate(raw);
    cut.resize(cut.size() / 2);
    TMemoryStream half(cut);
    // A cut stream throws and leaves no partial result, unlike the chunked call in the next test.
    EXPECT_THROW(DecompressToMemory(half, dst), EDecompressError);
    EXPECT_EQ(dst.Size(), 0);
}

TEST(DecompressTest, ChunkedInflateKeepsWhatCameBeforeTheDamage) {
    std::vector<std::uint8_t> raw(2000000);
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>((i * 131) % 256 ^ (i >> 9));
    std::vector<std::uint8_t> z = Deflate(raw);
    test::TRecordingUi ui;
    TMemoryStream whole(z), dst;
    EXPECT_TRUE(InflateInChunks(whole, dst, &ui));
    EXPECT_EQ(dst.Bytes(), raw);
    // The user interface must be given a turn at least once for every full 100000 bytes of the
    // compressed stream, not of the result.
    EXPECT_GE(ui.ProcessEventsCalls, static_cast<int>(z.size() / 100000));

    z.resize(z.size() * 3 / 4);
    TMemoryStream cut(z);
    // dst still holds the full image from before. Its smaller size below shows that it was
    // replaced, and the comparison that what is left is an exact beginning of raw.
    EXPECT_FALSE(InflateInChunks(cut, dst, &ui));
    ASSERT_GT(dst.Size(), 0);
    EXPECT_LT(dst.Size(), static_cast<std::int64_t>(raw.size()));
    EXPECT_TRUE(std::equal(dst.Bytes().begin(), dst.Bytes().end(), raw.begin()));
}

TEST(DecompressTest, AStreamThatInflatesBeyondTheLimitIsRefused) {
    const std::vector<std::uint8_t> zeros(8 << 20);
    TMemoryStream bomb(Deflate(zeros)), dst;
    // The stream is small but gives 8 MiB of zeros, and the limit is 1 MiB. The limit therefore
    // concerns the inflated bytes, whatever the size of the source.
    EXPECT_THROW(DecompressToMemory(bomb, dst, 1 << 20), EDecompressError);
    // No user interface is passed, which the chunked call accepts.
    EXPECT_FALSE(InflateInChunks(bomb, dst, nullptr, 1 << 20));
    EXPECT_LE(dst.Size(), 1 << 20);
}

TEST(DecompressTest, AnImageInPiecesIsReadForwardAndDroppedBehind) {
    // Over two pieces and a half, with the byte at each piece's end and start distinct.
    const std::size_t piece = TInflatedImage::PieceSize;
    // Two pieces and a half give two inner boundaries and a last piece that is only partly filled.
    std::vector<std::uint8_t> raw(piece * 5 / 2);
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>((i * 131) % 251 ^ (i >> 13));
    // Pieces of the heap (zlib) and slices of one mapping (the one-call inflate) alike.
    for (const bool oneCall : {false, true}) {
        SCOPED_TRACE(oneCall);
        TMemoryStream src(Deflate(raw));
        TInflatedImage image;
        // The one-call way takes the bytes and the other a stream, but both fill the same kind of
        // image, so the reads below must not be able to tell them apart.
        ASSERT_TRUE(oneCall ? InflateWhole(src.Bytes(), image) : DecompressToImage(src, image));
        ASSERT_EQ(image.Size(), static_cast<std::int64_t>(raw.size()));

        // One read across the first boundary, then the rest in odd steps.
        std::vector<std::uint8_t> back(raw.size());
        ASSERT_EQ(image.Read(back.data(), piece + 3), piece + 3);
        for (std::size_t at = piece + 3; at < raw.size();) {
            // The step is an odd number, so reads do not line up with the pieces, and the minimum
            // shortens the last one to what is left.
            const std::size_t n = std::min<std::size_t>(999983, raw.size() - at);
            ASSERT_EQ(image.Read(back.data() + at, n), n);
            at += n;
        }
        EXPECT_EQ(back, raw);
        // At the end Read returns 0 and does not throw, unlike ReadAppend.
        EXPECT_EQ(image.Read(back.data(), 1), 0u);
        // What was read is gone: the first pieces read nothing any more.
        image.SetPosition(10);
        EXPECT_EQ(image.Read(back.data(), 1), 0u);
    }

    // Joined, the same bytes as the memory image; a stream cut short keeps what came before.
    TMemoryStream again(Deflate(raw)), joined;
    ASSERT_TRUE(DecompressToMemory(again, joined));
    EXPECT_EQ(joined.Bytes(), raw);
    std::vector<std::uint8_t> z = Deflate(raw);
    z.resize(z.size() * 2 / 3);
    TMemoryStream cut(z);
    TInflatedImage part;
    EXPECT_FALSE(InflateImageInChunks(cut, part, nullptr));
    // More than one piece must have survived the cut, otherwise the read below would not cross a
    // boundary.
    ASSERT_GT(part.Size(), static_cast<std::int64_t>(piece));
    std::vector<std::uint8_t> first(static_cast<std::size_t>(part.Size()));
    ASSERT_EQ(part.Read(first.data(), first.size()), first.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), raw.begin()));
}

TEST(DecompressTest, AppendingReadsTakeExactRunsAndRefuseShortOnes) {
    const std::size_t piece = TInflatedImage::PieceSize;
    std::vector<std::uint8_t> raw(piece * 2 + 1000);
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>((i * 37) % 253 ^ (i >> 11));
    TMemoryStream src(Deflate(raw));
    TInflatedImage image;
    ASSERT_TRUE(DecompressToImage(src, image));

    // A run over both piece boundaries, appended to what the vector held.
    std::vector<std::uint8_t> got{7, 7};
    // Starting at 5, a run of two whole pieces crosses both boundaries and ends at piece * 2 + 5.
    // Of the piece * 2 + 1000 bytes 995 are then left, which is why 996 is refused below and 995
    // is the largest run that fits.
    image.SetPosition(5);
    image.ReadAppend(got, piece * 2);
    ASSERT_EQ(got.size(), piece * 2 + 2);
    EXPECT_TRUE(std::equal(got.begin() + 2, got.end(), raw.begin() + 5));
    EXPECT_EQ(got[0], 7);
    EXPECT_EQ(image.Position(), static_cast<std::int64_t>(piece * 2 + 5));
    // More than is left: refused, nothing appended, the position kept.
    EXPECT_THROW(image.ReadAppend(got, 996), EReadError);
    // The size still counts the two bytes held at first plus the one run that succeeded.
    EXPECT_EQ(got.size(), piece * 2 + 2);
    EXPECT_EQ(image.Position(), static_cast<std::int64_t>(piece * 2 + 5));
    image.ReadAppend(got, 995);
    EXPECT_TRUE(std::equal(got.begin() + 2, got.end(), raw.begin() + 5));
    // The pieces behind are gone: a run that starts there is refused.
    image.SetPosition(0);
    EXPECT_THROW(image.ReadAppend(got, 1), EReadError);

    // The same rules for a stream in memory: 3000 bytes from 100 end at 3100, and a request for
    // raw.size() bytes from there is more than is left.
    TMemoryStream mem(raw);
    mem.SetPosition(100);
    std::vector<std::uint8_t> m;
    mem.ReadAppend(m, 3000);
    EXPECT_TRUE(std::equal(m.begin(), m.end(), raw.begin() + 100));
    EXPECT_EQ(mem.Position(), 3100);
    EXPECT_THROW(mem.ReadAppend(m, raw.size()), EReadError);
    EXPECT_EQ(m.size(), 3000u);

    // A stream without its bytes in memory: the same run, and nothing kept of a short one.
    const auto path = std::filesystem::temp_directory_path() / ("cvp_append_" + std::to_string(::getpid()));
    {
        // The writer has its own scope so that the file is closed, with all its bytes written,
        // before it is opened for reading.
        TFileStream f(path, TFileStream::fmCreate);
        f.WriteBuffer(raw.data(), raw.size());
    }
    {
        TFileStream f(path, TFileStream::fmOpenRead);
        f.SetPosition(100);
        std::vector<std::uint8_t> fromFile{1};
        f.ReadAppend(fromFile, 3000);
        EXPECT_TRUE(std::equal(fromFile.begin() + 1, fromFile.end(), m.begin()));
        // The vector must be back at its first byte plus the 3000 of the good run, even if part of
        // the short run was read before the end was met.
        EXPECT_THROW(f.ReadAppend(fromFile, raw.size()), EReadError);
        EXPECT_EQ(fromFile.size(), 3001u);
    }
    // The reader's scope has ended, so the file is closed by the time it is removed.
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace cvp
