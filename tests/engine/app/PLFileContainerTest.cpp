#include "engine/app/document/PLFileContainer.h"

#include "AppFakes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <zlib.h>

namespace cvp {
namespace {

namespace fs = std::filesystem;

TPLBlockList Sample(std::size_t dataSize) {
    TPLBlockList list;
    for (const char* name : {"FILE HEADER", "ZZZ", "IDC", "MNC"}) {
        TPLBlock* b = list.Add(name, true);
        b->Version = 3;
        std::vector<std::uint8_t> data(dataSize);
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>((i * 37 + name[0]) % 253);
        b->Data.WriteBuffer(data.data(), data.size());
    }
    return list;
}

std::vector<std::uint8_t> FileBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

TEST(FileContainerTest, BlocksRoundTripAtEveryCompressionLevel) {
    test::TempDir dir;
    const fs::path file = dir / "план.qvdr";
    const TPLBlockList blocks = Sample(70000);
    for (TCompressionLevel level : {clNone, clFastest, clDefault, clMax}) {
        SCOPED_TRACE(int(level));
        WriteBlockContainer(file, blocks, level);
        TPLBlockList back;
        const TContainerRead r = ReadBlockContainer(file, back, nullptr);
        EXPECT_TRUE(r.Exists);
        EXPECT_FALSE(r.BlockError);
        ASSERT_EQ(back.Count(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(back.getItem(i)->Name, blocks.getItem(i)->Name);
            EXPECT_EQ(back.getItem(i)->Data.Bytes(), blocks.getItem(i)->Data.Bytes());
        }
    }
    // Only the file itself is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator{}), 1);
}

TEST(FileContainerTest, ASavedFileKeepsItsPermissions) {
    test::TempDir dir;
    const fs::path file = dir / "a.qvdr";
    WriteBlockContainer(file, Sample(10), clDefault);
    ::chmod(file.c_str(), 0640);
    WriteBlockContainer(file, Sample(20), clDefault);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(FileContainerTest, DamagedFilesYieldTheBlocksBeforeTheDamage) {
    test::TempDir dir;
    const fs::path file = dir / "a.qvdr";
    WriteBlockContainer(file, Sample(300000), clNone);  // stored: a cut keeps the first blocks whole
    std::vector<std::uint8_t> bytes = FileBytes(file);
    bytes.resize(bytes.size() / 2);
    const fs::path cut = dir / "cut.qvdr";
    std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    test::TRecordingUi ui;
    TPLBlockList back;
    const TContainerRead r = ReadBlockContainer(cut, back, &ui);
    EXPECT_TRUE(r.Exists);
    EXPECT_TRUE(r.BlockError);
    ASSERT_GE(back.Count(), 1);
    EXPECT_LT(back.Count(), 4);
    EXPECT_EQ(back.getItem(0)->Name, "FILE HEADER");
    EXPECT_GT(ui.ProcessEventsCalls, 0);

    const fs::path garbage = dir / "garbage.qvdr";
    std::ofstream(garbage, std::ios::binary) << "not a drawing at all";
    TPLBlockList none;
    EXPECT_EQ(ReadBlockContainer(garbage, none, nullptr).BlockError, false);
    EXPECT_EQ(none.Count(), 0);

    EXPECT_FALSE(ReadBlockContainer(dir / "missing.qvdr", none, nullptr).Exists);
    EXPECT_FALSE(ReadBlockContainer(dir.Path(), none, nullptr).Exists);  // a folder is no drawing
}

// The compressed bytes as the file format makes them: the image of the blocks passed to zlib in
// reads of 1 000 000 bytes.
std::vector<std::uint8_t> Compressed(const TPLBlockList& blocks, TCompressionLevel level) {
    TMemoryStream image;
    blocks.WriteAll(image);
    const std::vector<std::uint8_t>& in = image.Bytes();
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, ZlibLevel(level), Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<std::uint8_t> result, out(1000000 + 1000000 / 8 + 64);
    std::size_t at = 0;
    int rc = Z_OK;
    do {
        const std::size_t n = std::min<std::size_t>(1000000, in.size() - at);
        z.next_in = const_cast<Bytef*>(in.data() + at);
        z.avail_in = static_cast<uInt>(n);
        at += n;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            rc = deflate(&z, at == in.size() ? Z_FINISH : Z_NO_FLUSH);
            result.insert(result.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0);
    } while (rc != Z_STREAM_END);
    deflateEnd(&z);
    return result;
}

// Blocks of bytes that deflate to about three quarters of their size: megabytes of output.
TPLBlockList Noisy(std::size_t dataSize) {
    TPLBlockList list;
    std::uint32_t x = 12345;
    for (const char* name : {"FILE HEADER", "IDC", "MNC"}) {
        std::vector<std::uint8_t> data(dataSize);
        for (std::uint8_t& c : data) c = static_cast<std::uint8_t>((x = x * 1103515245 + 12345) >> 26);
        list.Add(name, true)->Data.WriteBuffer(data.data(), data.size());
    }
    return list;
}

TEST(FileContainerTest, LargeBlocksKeepTheirBytesAndADamageKeepsTheBlocksBeforeIt) {
    // Four blocks of 3 MiB: the compressor's reads and the inflated pieces both cross blocks; and
    // blocks whose deflated bytes fill many output rooms at every level.
    test::TempDir dir;
    const fs::path file = dir / "big.qvdr";
    const TPLBlockList blocks = Sample(3 << 20);
    const TPLBlockList noisy = Noisy(1000000);
    for (const TPLBlockList* sample : {&blocks, &noisy}) {
        for (TCompressionLevel level : {clNone, clFastest, clDefault, clMax}) {
            SCOPED_TRACE(std::to_string(sample->Count()) + " blocks, level " + std::to_string(int(level)));
            WriteBlockContainer(file, *sample, level);
            EXPECT_EQ(FileBytes(file), Compressed(*sample, level));
            TPLBlockList back;
            EXPECT_FALSE(ReadBlockContainer(file, back, nullptr).BlockError);
            ASSERT_EQ(back.Count(), sample->Count());
            for (int i = 0; i < back.Count(); ++i)
                EXPECT_EQ(back.getItem(i)->Data.Bytes(), sample->getItem(i)->Data.Bytes());
        }
    }
    // Stored and cut in the third block: the first two come back whole, the third not at all.
    WriteBlockContainer(file, blocks, clNone);
    std::vector<std::uint8_t> bytes = FileBytes(file);
    bytes.resize(bytes.size() * 6 / 10);
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    TPLBlockList back;
    EXPECT_TRUE(ReadBlockContainer(file, back, nullptr).BlockError);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.getItem(1)->Data.Bytes(), blocks.getItem(1)->Data.Bytes());
}

TEST(FileContainerTest, PiecewiseSavesAreOneZlibStreamWhateverTheThreads) {
    // Less than a piece, and pieces that cross blocks with the last one shorter.
    test::TempDir dir;
    const fs::path file = dir / "pieces.qvdr";
    for (std::size_t size : {std::size_t{10}, std::size_t{3} << 20}) {
        const TPLBlockList blocks = Sample(size);
        TMemoryStream image;
        blocks.WriteAll(image);
        for (TCompressionLevel level : {clNone, clFastest, clDefault, clMax}) {
            SCOPED_TRACE(std::to_string(size) + " bytes, level " + std::to_string(int(level)));
            WriteBlockContainer(file, blocks, level, 1);
            const std::vector<std::uint8_t> one = FileBytes(file);
            WriteBlockContainer(file, blocks, level, 7);
            EXPECT_EQ(FileBytes(file), one);
            // zlib itself: header, every piece, the combined adler-32, nothing behind the stream
            std::vector<std::uint8_t> raw(image.Bytes().size() + 1);
            uLongf rawSize = raw.size();
            uLong used = one.size();
            ASSERT_EQ(uncompress2(raw.data(), &rawSize, one.data(), &used), Z_OK);
            EXPECT_EQ(used, one.size());
            raw.resize(rawSize);
            EXPECT_TRUE(raw == image.Bytes());
            TPLBlockList back;
            EXPECT_FALSE(ReadBlockContainer(file, back, nullptr).BlockError);
            ASSERT_EQ(back.Count(), 4);
            for (int i = 0; i < 4; ++i) EXPECT_EQ(back.getItem(i)->Data.Bytes(), blocks.getItem(i)->Data.Bytes());
        }
    }
}

TEST(FileContainerTest, AFailedSaveLeavesNoFile) {
    test::TempDir dir;
    EXPECT_THROW(WriteBlockContainer(dir / "no" / "such" / "a.qvdr", Sample(10), clDefault), EWriteError);
    EXPECT_FALSE(fs::exists(dir / "no"));
}

TEST(FileContainerTest, AWriteFailingBehindTheDeflateFailsTheSaveAndKeepsTheOldFile) {
    // The file is written by a thread of its own: a write that fails once all is deflated, or
    // while the deflate still has megabytes to go, or only at the trailer that thread writes last,
    // is a failed save all the same.
    test::TempDir dir;
    const fs::path file = dir / "a.qvdr";
    WriteBlockContainer(file, Sample(10), clDefault);
    const std::vector<std::uint8_t> old = FileBytes(file);
    constexpr rlim_t AllButTheTrailer = 0;
    const struct {
        std::size_t Size;
        TCompressionLevel Level;
        rlim_t Limit;
    } rows[] = {{50000, clNone, 150000},
                {3 << 20, clNone, 1 << 20},
                {3 << 20, clDefault, AllButTheTrailer},
                {10, clNone, AllButTheTrailer}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.Size) + " bytes a block, level " + std::to_string(int(row.Level)) + ", limit " +
                     (row.Limit == AllButTheTrailer ? std::string("all but the trailer") : std::to_string(row.Limit)));
        const TPLBlockList blocks = Sample(row.Size);
        rlim_t bytes = row.Limit;
        if (bytes == AllButTheTrailer) {
            // two bytes short of the whole file: the check sum's write is cut
            WriteBlockContainer(dir / "whole.qvdr", blocks, row.Level);
            bytes = fs::file_size(dir / "whole.qvdr") - 2;
            fs::remove(dir / "whole.qvdr");
        }
        {
            test::FileSizeLimit limit(bytes);
            try {
                WriteBlockContainer(file, blocks, row.Level);
                ADD_FAILURE() << "the save went through";
            } catch (const EWriteError& e) {
                EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
            }
        }
        EXPECT_EQ(FileBytes(file), old);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator{}), 1);
        // the same blocks without the limit: the failure was the write's
        WriteBlockContainer(file, blocks, row.Level);
        TPLBlockList back;
        EXPECT_FALSE(ReadBlockContainer(file, back, nullptr).BlockError);
        EXPECT_EQ(back.Count(), 4);
        WriteBlockContainer(file, Sample(10), clDefault);
    }
}

}  // namespace
}  // namespace cvp
