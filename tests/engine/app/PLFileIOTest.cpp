// Loading, repairing and saving drawing files and cell libraries: round trips, version rules and
// upgrades, and the damaged files of tests/data/engine/app (made by tests/data/make_drawing_fixtures.py).
#include "engine/app/DocumentSupport.h"

#include "engine/app/document/PLFileContainer.h"
#include "engine/elements/PLBSpline.h"
#include "engine/elements/PLConicElement.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLShape.h"
#include "engine/elements/PLSlab.h"
#include "engine/elements/PLSphere.h"
#include "engine/elements/PLTorus.h"
#include "engine/foundation/ColorTableFile.h"
#include "platform/AtomicFile.h"
#include "support/EngineExpect.h"
#include "support/TempDir.h"

#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include <zlib.h>

namespace cvp::test {
namespace {

// The files it names are shared between tests, so tests only read them; a test that saves, damages
// or repairs a drawing works in its own TempDir.
std::string Fixture(const std::string& name) { return std::string(CVP_TEST_DATA_DIR) + "/engine/app/" + name; }

// The names keep the order of the blocks in the document, so comparing two of these lists checks
// the order as well as the presence of every block.
std::vector<std::string> BlockNames(TPLFile& f) {
    std::vector<std::string> names;
    for (int i = 0; i < f.Blocks().Count(); ++i) names.push_back(f.Blocks().getItem(i)->Name);
    return names;
}

// Drops the kind of each message and keeps order and number. Comparing the whole vector with an
// expected one therefore also proves that no further message was shown.
std::vector<std::string> Texts(const TRecordingUi& ui) {
    std::vector<std::string> t;
    for (const auto& m : ui.Messages) t.push_back(m.Text);
    return t;
}

// Fills a document with one of each thing a file has to carry (a level, a deleted element, a blob,
// variables, a reference, a block of a foreign name), saves it and compares a second document with
// the first. The comparison is by record bytes per id, then by the lists around the elements.
TEST(DocumentFileTest, ADocumentSavedAndLoadedBackIsEqual) {
    TempDir dir;
    const std::string path = (dir / "plan.qvdr").string();
    Doc d;
    d.File.SetFileCompressionLevel(clMax);
    const std::int32_t line = d.Add(Line(1, 2, 3, 4));
    const std::int32_t chain = d.Add(Chain(3, 0, 7));
    const int walls = d.File.AddLevel("Walls");
    d.File.GetElement(line)->SetLevel(static_cast<std::uint16_t>(walls));
    // The level is set on the object and the object is then put back with SaveElement; the loaded
    // copy is asked for this level further down.
    d.File.SaveElement(*d.File.GetElement(line), false);
    d.Add(Line(0, 0, 5, 5));
    // The line just added goes again, so the file holds an id that is no longer alive. It has to
    // stay out of the count (2) and of the file range: its end at x = 5 would otherwise move the
    // expected upper x bound of 3.
    d.File.DeleteElement(d.File.LastId());
    TMemoryStream blob(std::vector<std::uint8_t>{9, 8, 7});
    ASSERT_TRUE(d.File.AddBlobSegment(chain, 3, blob));
    d.File.VarList().AddVariable("Author", TVariant("Иванов"));
    d.File.VarList().AddVariable("Count", TVariant(std::int64_t{42}));
    TReference* ref = d.File.RefList().AddRef();
    ref->isEnable = true;
    ref->FileName = "/plans/base.qvdr";
    ref->Matrix = IdentityMatrix;
    // A block name the document has no use for. It must come back with its name, its own version
    // and its raw bytes, and at the same place in the block order.
    TPLBlock* extra = d.File.Blocks().Add("ZZZ", false);
    extra->Version = 3;
    extra->Data.WriteBuffer("abc", 3);
    d.File.SelectElement(line, false);

    ASSERT_TRUE(d.File.SaveToFile(path));
    EXPECT_TRUE(d.File.FileSaved());
    EXPECT_FALSE(d.File.isNeedSave());
    // Saving leaves the user's selection alone.
    EXPECT_TRUE(d.File.ElementSelected(line));
    std::vector<std::string> saved = BlockNames(d.File);
    // 17 is the 15 blocks of a new document, the ZZZ block added above and REVISION, which stands
    // after ZZZ because the save puts it at the end.
    EXPECT_EQ(saved.size(), 17u);
    EXPECT_EQ(saved.back(), "REVISION");
    EXPECT_EQ(d.File.GetRevision(), 1);

    Doc back;
    ASSERT_TRUE(back.File.LoadFromFile(path, false, true));
    EXPECT_EQ(BlockNames(back.File), saved);
    EXPECT_EQ(back.File.GetRevision(), 1);
    EXPECT_EQ(back.File.FileCompressionLevel(), clMax);
    EXPECT_EQ(back.File.LastId(), d.File.LastId());
    EXPECT_EQ(back.File.Count(), 2);  // the live top-level elements
    // Walks the ids and not the top-level elements, so the parts of the chain and the deleted line
    // are compared too. Whether an id exists has to agree first; record bytes are then read just
    // for the living ones.
    for (std::int32_t id = 1; id <= d.File.LastId(); ++id) {
        SCOPED_TRACE(id);
        ASSERT_EQ(back.File.ElementExist(id), d.File.ElementExist(id));
        if (d.File.ElementExist(id)) {
            EXPECT_EQ(RecordBytes(back.File, id), RecordBytes(d.File, id));
        }
    }
    EXPECT_EQ(back.File.GetElement(line)->Level(), walls);
    EXPECT_EQ(dynamic_cast<TPLComplexElement*>(back.File.GetElement(chain))->Count(), 3);
    TMemoryStream seg;
    ASSERT_TRUE(back.File.ReadBlobSegment(chain, 3, seg));
    EXPECT_EQ(seg.Bytes(), blob.Bytes());
    // The level was added as "Walls" and is asked for as "walls": the lookup ignores case.
    EXPECT_EQ(back.File.LevelByName("walls"), walls);
    EXPECT_EQ(back.File.VarList().VarByName("Author")->Value().AsString(), "Иванов");
    EXPECT_EQ(back.File.VarList().VarByName("Count")->Value().AsInt64(), 42);
    ASSERT_EQ(back.File.RefList().Count(), 1);
    EXPECT_EQ(back.File.RefList().getItem(0)->FileName, "/plans/base.qvdr");
    const TPLBlock* zzz = back.File.Blocks().BlockByName("ZZZ");
    ASSERT_NE(zzz, nullptr);
    EXPECT_EQ(zzz->Version, 3);
    EXPECT_EQ(zzz->Data.Bytes(), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
    ExpectNear(back.File.FileRange(), TRange3D{0, 0, 0, 3, 8, 0});
    EXPECT_TRUE(back.Ui.Messages.empty());
    EXPECT_FALSE(back.Ui.ProgressVisible);
    // The caption names the file without its folder, and it can still be read after the progress
    // display has been hidden.
    EXPECT_EQ(back.Ui.ProgressCaption, "Открытие файла \"plan.qvdr\"");

    // Saving without a path goes to the file that was loaded. The revision rises from 1 to 2, and
    // the unchanged name list shows that the existing REVISION block is used again and no second
    // one is appended.
    ASSERT_TRUE(back.File.Save());
    EXPECT_EQ(back.File.GetRevision(), 2);
    EXPECT_EQ(BlockNames(back.File), saved);
}

// The bytes the saving code wrote when the fixtures were made: saving is byte for byte the same,
// whether the document was made in memory or loaded and saved again (the second revision), and
// every element read from such a file writes back the record it was read from.
TEST(DocumentFileTest, SavedFilesKeepTheirBytes) {
    TempDir dir;
    const struct {
        TCompressionLevel Level;
        const char* File;
    } rows[] = {{clDefault, "every_kind.qvdr"}, {clNone, "every_kind_stored.qvdr"}, {clMax, "every_kind_max.qvdr"}};
    // The same content at three compression levels. Equal bytes here depend on the output of the
    // zlib in use as well as on the saving code, so a difference in the compressed rows alone
    // points to the compressor first.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.File);
        const std::string path = (dir / row.File).string();
        Doc d;
        d.File.SetFileCompressionLevel(row.Level);
        FillEveryKind(d.File);
        ASSERT_TRUE(d.File.SaveToFile(path));
        EXPECT_EQ(FileBytes(path), FileBytes(Fixture(row.File)));
    }

    Doc back;
    ASSERT_TRUE(back.File.LoadFromFile(Fixture("every_kind.qvdr"), false, false));
    EXPECT_TRUE(back.Ui.Messages.empty());
    const std::string again = (dir / "again.qvdr").string();
    ASSERT_TRUE(back.File.SaveToFile(again));
    EXPECT_EQ(FileBytes(again), FileBytes(Fixture("every_kind_resaved.qvdr")));
    // Counts the elements really compared. Ids without an object are skipped, so without the check
    // for 12 at the end the loop would also pass on a drawing that gave no elements at all.
    int read = 0;
    for (std::int32_t id = 1; id <= back.File.LastId(); ++id) {
        TPLElement* e = back.File.GetElement(id);
        if (!e) continue;
        SCOPED_TRACE(id);
        TMemoryStream s;
        // Writes the object afresh in the current layout, so the comparison proves that reading
        // lost no field of the record, which merely copying the stored bytes would not show.
        e->WriteToStream(s, CurrentRecordVersion);
        const std::vector<std::uint8_t> stored = RecordBytes(back.File, id);
        EXPECT_EQ(s.Bytes(), stored);
        ++read;
    }
    EXPECT_EQ(read, 12);
}

// Three outcomes share one table: refused without a message, refused with a plain message, and
// refused with a load error that ends in a reason. In each case the document must end up like a
// new one: no elements, 15 blocks, one level and no file name.
TEST(DocumentFileTest, DamagedFilesAreRefusedAndLeaveTheDocumentNew) {
    const std::string unsupported = "Версия открываемого файла не поддерживается. Обновите приложение!";
    // Why: the load error's text after the file's name (empty: no load error but Messages).
    const struct {
        const char* File;
        std::vector<std::string> Messages;
        const char* Why = "";
    } rows[] = {
        {"no_header.qvdr", {}},
        {"no_table_styles.qvdr", {}},
        {"no_idc.qvdr", {}},
        {"no_mnc.qvdr", {}},
        {"no_atc.qvdr", {}},
        {"header_v2.qvdr", {unsupported}},
        {"mnc_v15.qvdr", {unsupported}},
        {"bad_marker.qvdr", {}, "блок 3 с байта 142 распакованных данных: метка блока 12345 вместо 33777"},
        {"truncated.qvdr",
         {},
         "блок 3 с байта 142 распакованных данных: \"COLOR TABLE\": длина 768 больше оставшихся данных (146 байт); "
         "сжатые данные обрываются: "
         "файл кончается на байте 239; распаковано 319 байт"},
        {"lastid_beyond_idc.qvdr", {}, "последний номер элемента лежит за концом индекса (IDC)"},
        {"record_beyond_mnc.qvdr", {}, "элемент 1: его запись начинается за концом блока записей (MNC)"},
        {"record_size_beyond_mnc.qvdr", {}, "элемент 1: размер его записи выходит за конец блока записей (MNC)"},
        {"segment_size_zero.qvdr", {}, "элемент 1: часть его двоичных данных неверного размера"},
        {"blob_beyond_atc.qvdr", {}, "элемент 1: его двоичные данные лежат за концом блока двоичных данных (ATC)"},
        {"zlib_bomb.qvdr", {}, "сжатые данные распаковываются сверх предела"},
        {"length_code_287.qvdr",
         {},
         "блок 3 с байта 142 распакованных данных: \"COLOR TABLE\": длина 768 больше оставшихся данных (256 байт); "
         "сжатые данные повреждены у байта 356 из 479: неверный код сжатых данных; распаковано 429 байт"},
        {"not_a_drawing.qvdr", {}, "данные файла не являются сжатым чертежом (неверный заголовок сжатых данных)"},
        {"empty.qvdr", {}, "файл пуст"},
        {"not_there.qvdr", {"Файл " + Fixture("not_there.qvdr") + " не найден"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.File);
        const std::string path = Fixture(row.File);
        // Taken before the load and compared after it: refusing a file must not change it on disk.
        const std::vector<std::uint8_t> bytes = FileBytes(path);
        Doc d;
        // 1 << 20 is 1048576 bytes. It has to be set before the load, since it bounds how far the
        // data may be inflated; the row that expects "сверх предела" rests on it.
        d.File.SetDecompressLimit(1 << 20);
        // Gives the document content of its own, so the zeros expected for LastId and Count show
        // that a refused load also clears what was there before.
        d.Add(Line(0, 0, 1, 1));
        EXPECT_FALSE(d.File.LoadFromFile(path, false, true));
        // The numbers in the reasons fit together: "truncated" has 319 bytes unpacked with 146
        // left, "length_code_287" has 429 with 256 left, and both differences are 173. That is
        // where the data of COLOR TABLE begins, 31 bytes after its block starts at 142. A change
        // to the block head or to the blocks before it shifts all of them.
        if (*row.Why) {
            // The fixed text, then the file and the reason.
            EXPECT_EQ(Texts(d.Ui), std::vector<std::string>{"Error loading file\nОшибка загрузки файла \"" + path +
                                                            "\": " + row.Why});
        } else {
            EXPECT_EQ(Texts(d.Ui), row.Messages);
        }
        EXPECT_EQ(d.File.LastId(), 0);
        EXPECT_EQ(d.File.Count(), 0);
        EXPECT_EQ(d.File.Blocks().Count(), 15);
        EXPECT_EQ(d.File.LevelsInfo().Levels.size(), 1u);
        EXPECT_EQ(d.File.FileName(), "");
        EXPECT_FALSE(d.Ui.ProgressVisible);
        EXPECT_EQ(FileBytes(path), bytes);
    }
}

// A drawing with one bit flipped is refused with where in the file zlib found the damage and what
// it found, in Russian.
TEST(DocumentFileTest, ABitFlippedDrawingNamesWhereAndWhatInRussian) {
    TempDir dir;
    const std::vector<std::uint8_t> sound = FileBytes(Fixture("minimal.qvdr"));
    // The byte numbers in the rows and the "из 479" in the expected text hold for exactly this
    // file. If the fixture is made again with another size, the test stops here and the rows have
    // to be worked out anew.
    ASSERT_EQ(sound.size(), 479u);
    // Bytes 0 and 1 are the zlib header, so byte 2 starts the first deflate block: bit 0 is its
    // last-block flag, bits 1 and 2 its type. The type here is 01, fixed codes. Flipping bit 2
    // gives 11, which is no valid type; flipping bit 1 gives 00, a stored block whose length
    // fields then do not match. The later rows damage the coded data itself.
    const struct {
        std::size_t Byte;
        int Bit;
        const char* What;
    } rows[] = {
        {2, 2, "неверный тип сжатого блока"},        {2, 1, "неверная длина несжатого блока"},
        {3, 5, "ссылка назад дальше начала данных"}, {12, 4, "неверный код сжатых данных"},
        {35, 3, "неверный код сжатых данных"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.Byte) + "." + std::to_string(row.Bit));
        // Each row starts from the sound bytes, so exactly one bit differs from the fixture
        // however many rows ran before.
        std::vector<std::uint8_t> flipped = sound;
        flipped[row.Byte] ^= static_cast<std::uint8_t>(1u << row.Bit);
        const std::string path = (dir / "flipped.qvdr").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(flipped.data()), static_cast<std::streamsize>(flipped.size()));
        Doc d;
        EXPECT_FALSE(d.File.LoadFromFile(path, false, true));
        const std::vector<std::string> texts = Texts(d.Ui);
        ASSERT_EQ(texts.size(), 1u);
        const std::string& text = texts[0];
        // Damage inside the stream must not be told as a file that is no drawing at all.
        EXPECT_EQ(text.find("no compressed drawing"), std::string::npos) << text;
        const std::size_t at = text.find("сжатые данные повреждены у байта ");
        ASSERT_NE(at, std::string::npos) << text;
        // The byte zlib stopped at lies at or after the flipped one, within the file.
        const std::size_t where = std::stoul(text.substr(at + std::string("сжатые данные повреждены у байта ").size()));
        // The message gives a count of bytes taken, while row.Byte is an index from 0. Damage at
        // index 2 can be noticed at byte 3 at the earliest, hence greater and not greater or
        // equal.
        EXPECT_GT(where, row.Byte) << text;
        EXPECT_LE(where, sound.size()) << text;
        EXPECT_NE(text.find(" из 479: " + std::string(row.What) + "; распаковано "), std::string::npos) << text;
    }
}

// A drawing whose blocks all come before the damage (here its check value) is used, and the
// damage is told all the same: where and what, in Russian beside the fixed text.
TEST(DocumentFileTest, ADamageAfterTheLastBlockIsToldAndTheDrawingUsed) {
    TempDir dir;
    std::vector<std::uint8_t> bytes = FileBytes(Fixture("minimal.qvdr"));
    // The last byte belongs to the checksum that ends a zlib stream. The drawing before it is
    // untouched and unpacks to its full 1267 bytes; the mismatch shows only when the stream is
    // finished.
    bytes.back() ^= 0x10;
    const std::string path = (dir / "checked.qvdr").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    Doc d;
    EXPECT_TRUE(d.File.LoadFromFile(path, false, false));
    EXPECT_EQ(Texts(d.Ui), std::vector<std::string>{"Error loading file\nОшибка загрузки файла \"" + path +
                                                    "\": сжатые данные повреждены у байта 479 из 479: не сходится "
                                                    "контрольная сумма распакованных данных; распаковано 1267 байт"});
    EXPECT_EQ(d.File.FileName(), path);
}

// A whole, readable drawing followed by zeros that inflate past the limit: the file is refused,
// not read up to the limit, and the stream is not inflated a second time in chunks.
TEST(DocumentFileTest, AFileThatInflatesBeyondTheLimitIsRefusedWhole) {
    TempDir dir;
    const std::string path = (dir / "bomb.qvdr").string();
    {
        TMemoryStream packed(FileBytes(Fixture("minimal.qvdr"))), image;
        ASSERT_TRUE(DecompressToMemory(packed, image));
        std::vector<std::uint8_t> raw = image.Bytes();
        // Appends 3145728 zero bytes to the 1267 of the drawing. The total lies between the two
        // limits used below, 8 MiB and 1 MiB, and packs into a very small file.
        raw.resize(raw.size() + (3 << 20));
        // compress2 takes the room available in size and returns the length used in it, so the
        // buffer starts at the worst case and is cut to the real length afterwards.
        uLongf size = compressBound(static_cast<uLong>(raw.size()));
        std::vector<std::uint8_t> z(size);
        ASSERT_EQ(compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
        z.resize(size);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(z.data()), z.size());
    }
    // The same file loads under the larger limit, so the zeros after the blocks do no harm by
    // themselves and the refusal below comes from the limit alone.
    Doc fits;
    fits.File.SetDecompressLimit(8 << 20);
    EXPECT_TRUE(fits.File.LoadFromFile(path, false, true));

    Doc d;
    d.File.SetDecompressLimit(1 << 20);
    EXPECT_FALSE(d.File.LoadFromFile(path, false, true));
    EXPECT_EQ(Texts(d.Ui), std::vector<std::string>{"Error loading file\nОшибка загрузки файла \"" + path +
                                                    "\": сжатые данные распаковываются сверх предела"});
    EXPECT_EQ(d.Ui.ProcessEventsCalls, 0);
    EXPECT_EQ(d.File.FileName(), "");
}

// A drawing of lines, chains (whose parts are no top-level elements) and deleted ids, saved.
void SaveMixedDrawing(const std::string& path) {
    Doc d;
    // Gives the numbers the load test expects: 6 lines, 6 chains and the final line are 13
    // top-level elements, and deleting id 5 leaves 12. The last chain starts at x = 50 and is 3
    // wide, which makes Xmax 53.
    for (int i = 0; i < 6; ++i) {
        d.Add(Line(i, -i, i + 2, 3 * i));
        d.Add(Chain(3, 10 * i, -5));
    }
    // This line reaches from -50 to 90 in both directions. If deleted elements were counted into
    // the range, every bound the load test checks would be wrong.
    ASSERT_TRUE(d.File.DeleteElement(d.Add(Line(-50, -50, 90, 90))));
    ASSERT_TRUE(d.File.DeleteElement(5));
    d.Add(Line(1, 1, 2, 2));
    ASSERT_TRUE(d.File.SaveToFile(path));
}

// The load's one walk over the store gives the count and file range that the separate passes
// give, and builds an object for exactly the top-level live ids.
TEST(DocumentFileTest, TheLoadWalkCountsAndRangesAsTheSeparatePasses) {
    TempDir dir;
    const std::string path = (dir / "mixed.qvdr").string();
    SaveMixedDrawing(path);
    Doc d;
    ASSERT_TRUE(d.File.LoadFromFile(path, false, false));
    // Count and range are copied before the two separate passes run, because those replace the
    // values that the load left in the document.
    const std::int32_t walkedCount = d.File.Count();
    const TRange3D walkedRange = d.File.FileRange();
    d.File.RecountElements();
    d.File.CalcFileRange();
    EXPECT_EQ(walkedCount, d.File.Count());
    EXPECT_EQ(walkedRange, d.File.FileRange());
    EXPECT_EQ(walkedCount, 12);
    EXPECT_EQ(walkedRange.Xmin, 0);
    EXPECT_EQ(walkedRange.Ymin, -5);
    EXPECT_EQ(walkedRange.Xmax, 53);
    // A part of a chain exists but has a complex id other than 0, and a deleted id does not exist;
    // for both, GetElement has to return null.
    for (std::int32_t id = 1; id <= d.File.LastId(); ++id) {
        SCOPED_TRACE(id);
        const bool topLevel = d.File.ElementExist(id) && d.File.GetElementComplexId(id) == 0;
        EXPECT_EQ(d.File.GetElement(id) != nullptr, topLevel);
    }
}

// Each index entry is checked in that walk: a damage at the last id, after every other element
// was read, still refuses the whole file and leaves the document as new.
TEST(DocumentFileTest, ADamagedLastEntryRefusesTheFileAfterItsOtherElementsWereRead) {
    TempDir dir;
    const std::string good = (dir / "good.qvdr").string();
    SaveMixedDrawing(good);
    // The blocks are taken out of a sound file, changed and packed again, so the container and its
    // compression stay valid and the load fails on the index or record check that is meant.
    TPLBlockList blocks;
    ASSERT_FALSE(ReadBlockContainer(good, blocks, nullptr).BlockError);
    TMemoryStream& idc = blocks.BlockByName("IDC")->Data;
    // An IDC entry has 8 bytes: the offset of the record in MNC, then at +4 the offset of the blob
    // data in ATC. The entry of id n stands at (n - 1) * 8, so the size divided by 8 is the
    // highest id.
    const std::int64_t last = blocks.BlockByName("IDC")->Data.Size() / 8;
    const auto mncSize = static_cast<std::int32_t>(blocks.BlockByName("MNC")->Data.Size());
    const auto atcSize = static_cast<std::int32_t>(blocks.BlockByName("ATC")->Data.Size());
    const std::int32_t lastRecord = LoadLE<std::int32_t>(idc.Bytes().data() + (last - 1) * 8);
    // The size of a block is the first offset past its end, the smallest one that must be refused.
    // For the size field, at +12 in the record, the same value is too large because the last
    // record does not start at 0.
    const struct {
        const char* What;
        const char* Block;
        std::int64_t At;
        std::int32_t Value;
        const char* Why;
    } rows[] = {
        {"record beyond the records", "IDC", (last - 1) * 8, mncSize,
         "его запись начинается за концом блока записей (MNC)"},
        {"record size beyond the records", "MNC", lastRecord + 12, mncSize,
         "размер его записи выходит за конец блока записей (MNC)"},
        {"blob beyond the blobs", "IDC", (last - 1) * 8 + 4, atcSize,
         "его двоичные данные лежат за концом блока двоичных данных (ATC)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        // Read again for each row, so that a damage does not add to the one before and each
        // message has a single cause.
        TPLBlockList damaged;
        ASSERT_FALSE(ReadBlockContainer(good, damaged, nullptr).BlockError);
        TMemoryStream& data = damaged.BlockByName(row.Block)->Data;
        // Overwrites four bytes in place; the size of the block and the offsets of all other
        // entries stay as they were.
        data.SetPosition(row.At);
        WriteValue<std::int32_t>(data, row.Value);
        const std::string bad = (dir / "bad.qvdr").string();
        WriteBlockContainer(bad, damaged, clDefault);
        Doc d;
        EXPECT_FALSE(d.File.LoadFromFile(bad, false, true));
        EXPECT_EQ(Texts(d.Ui), std::vector<std::string>{"Error loading file\nОшибка загрузки файла \"" + bad +
                                                        "\": элемент " + std::to_string(last) + ": " + row.Why});
        EXPECT_EQ(d.File.LastId(), 0);
        EXPECT_EQ(d.File.Count(), 0);
        // Element 1 is sound and comes before the damaged entry. It must be gone as well: no part
        // of a refused file stays in the document.
        EXPECT_EQ(d.File.GetElement(1), nullptr);
        EXPECT_EQ(d.File.FileName(), "");
        EXPECT_FALSE(d.Ui.ProgressVisible);
    }
}

// Unlike the refused files, the damage here sits in a block after those the drawing needs. The
// load succeeds, shows the reason and leaves the damaged block out: its length claims 1 << 30
// bytes where 3 are left.
TEST(DocumentFileTest, ADamagedLastBlockIsReportedAndTheBlocksBeforeItAreUsed) {
    Doc d;
    ASSERT_TRUE(d.File.LoadFromFile(Fixture("block_too_long.qvdr"), false, false));
    EXPECT_EQ(Texts(d.Ui),
              std::vector<std::string>{"Error loading file\nОшибка загрузки файла \"" + Fixture("block_too_long.qvdr") +
                                       "\": блок 15 с байта 1267 распакованных данных: \"ZZZ\": длина 1073741824 "
                                       "больше оставшихся данных (3 байта)"});
    EXPECT_EQ(d.File.Blocks().BlockByName("ZZZ"), nullptr);
    EXPECT_NE(d.File.Blocks().BlockByName("ATC"), nullptr);
}

// Every one of these files lacks DESIGN UNITS and two lack one block more. Filling in such a block
// is silent, and the added blocks follow the stored ones, in the order listed.
TEST(DocumentFileTest, MissingOptionalBlocksAreAddedAtTheEnd) {
    const struct {
        const char* File;
        std::vector<std::string> Added;
    } rows[] = {
        {"minimal.qvdr", {"DESIGN UNITS"}},
        {"no_levels.qvdr", {"LEVELS INFO", "DESIGN UNITS"}},
        {"no_colors.qvdr", {"COLOR TABLE", "DESIGN UNITS"}},
        {"unknown_block.qvdr", {"DESIGN UNITS"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.File);
        Doc d;
        ASSERT_TRUE(d.File.LoadFromFile(Fixture(row.File), false, false));
        EXPECT_TRUE(d.Ui.Messages.empty());
        std::vector<std::string> names = BlockNames(d.File);
        ASSERT_GE(names.size(), row.Added.size());
        // Compares the tail of the name list, as long as the row's list. The size is cast to a
        // signed type before it is subtracted from the iterator; the check above makes sure the
        // list is long enough.
        EXPECT_EQ(std::vector<std::string>(names.end() - static_cast<std::ptrdiff_t>(row.Added.size()), names.end()),
                  row.Added);
        EXPECT_EQ(names.front(), "FILE HEADER");
        ASSERT_FALSE(d.File.LevelsInfo().Levels.empty());
        EXPECT_EQ(d.File.LevelsInfo().Levels[0].Name, "Level 0");
    }
    Doc d;
    ASSERT_TRUE(d.File.LoadFromFile(Fixture("no_colors.qvdr"), false, false));
    // A missing colour table is filled with the default colours and not left empty.
    EXPECT_EQ(d.File.StylesManager().ColorTable, DefaultColorTable());
}

// Level numbers in the old table may have gaps; after the upgrade a level's number is its place in
// the list. The level named L7 gets number 2, and the active level is translated along with it.
// The block is then at version 2, and the second load shows that the upgraded table can be saved
// and read.
TEST(DocumentFileTest, AVersionOneLevelTableIsUpgraded) {
    TempDir dir;
    Doc d;
    ASSERT_TRUE(d.File.LoadFromFile(Fixture("levels_v1.qvdr"), false, false));
    const auto& levels = d.File.LevelsInfo().Levels;
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[1].Name, "L3");
    EXPECT_EQ(levels[2].Name, "L7");
    EXPECT_EQ(levels[2].Number, 2);
    EXPECT_EQ(d.File.LevelsInfo().ActiveLevel, 1);  // the stored active level 3 is now level 1
    EXPECT_EQ(d.File.Blocks().BlockByName("LEVELS INFO")->Version, 2);
    ASSERT_TRUE(d.File.SaveToFile((dir / "up.qvdr").string()));
    Doc again;
    ASSERT_TRUE(again.File.LoadFromFile((dir / "up.qvdr").string(), false, false));
    EXPECT_EQ(again.File.LevelsInfo().Levels.size(), 3u);
}

// A file whose records are in an older layout: they are rewritten record by record.
TEST(DocumentFileTest, AnOldRecordBlockIsRewrittenInTheCurrentLayout) {
    TempDir dir;
    const std::string path = (dir / "old.qvdr").string();
    {
        Doc d;
        d.Add(Line(0, 0, 1, 0));
        d.Add(Line(0, 0, 2, 0));
        ASSERT_TRUE(d.File.SaveToFile(path));
    }
    // Turns the file just saved into an old one: both records are written again in layout 9, the
    // index is pointed at them and the block is marked with that version.
    TPLBlockList blocks;
    ReadBlockContainer(path, blocks, nullptr);
    TPLBlock* mnc = blocks.BlockByName("MNC");
    TMemoryStream& idc = blocks.BlockByName("IDC")->Data;
    TMemoryStream old;
    for (int i = 0; i < 2; ++i) {
        TPLLine l(0, 0, 0, i + 1.0, 0, 0);
        // The old records carry 0 here, while the loaded elements must have an aspect of 1: the
        // upgrade sets the value and does not simply copy it.
        l.ElementHeaderRef().Aspect = 0;
        idc.SetPosition(i * 8);
        // The offset is taken before the record is written, so it is where that record will start:
        // 0 for the first, the length of the first for the second. The blob offset at +4 of the
        // entry is left alone.
        WriteValue<std::int32_t>(idc, static_cast<std::int32_t>(old.Size()));
        l.WriteToStream(old, 9);
    }
    mnc->Data = std::move(old);
    // Data and version have to change together, since the version tells the load which layout to
    // read the records in.
    mnc->Version = 9;
    WriteBlockContainer(path, blocks, clDefault);

    Doc d;
    ASSERT_TRUE(d.File.LoadFromFile(path, false, false));
    EXPECT_EQ(d.File.Blocks().BlockByName("MNC")->Version, 14);
    for (std::int32_t id : {1, 2}) {
        SCOPED_TRACE(id);
        TPLElement* e = d.File.GetElement(id);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Aspect(), 1);
        ExpectNear(EndOf(e), TVector3D{static_cast<double>(id), 0, 0});
    }
}

// Ids 2 and 4 are both made unreadable, one in the middle and one at the end, because repair
// treats them differently: the end of the id range is cut back to the last readable element, while
// an id below it stays.
TEST(DocumentFileTest, RepairMarksUnreadableElementsDeletedAndSaves) {
    TempDir dir;
    const std::string path = (dir / "broken.qvdr").string();
    {
        Doc d;
        for (int i = 0; i < 4; ++i) d.Add(Line(0, 0, i + 1, 0));
        ASSERT_TRUE(d.File.SaveToFile(path));
    }
    TPLBlockList blocks;
    ReadBlockContainer(path, blocks, nullptr);
    TMemoryStream& mnc = blocks.BlockByName("MNC")->Data;
    const TMemoryStream& idc = blocks.BlockByName("IDC")->Data;
    for (int i : {1, 3}) {  // ids 2 and 4: a kind without a class
        // The byte at +4 of a record holds the kind of the element. The index gives the record's
        // offset, and entry i belongs to id i + 1.
        mnc.SetPosition(LoadLE<std::int32_t>(idc.Bytes().data() + i * 8) + 4);
        WriteValue<std::uint8_t>(mnc, 0);
    }
    WriteBlockContainer(path, blocks, clDefault);

    RecordingMessages quiet;
    Doc d;
    ASSERT_TRUE(d.File.Restore(path));
    // Id 4 was unreadable and last, so the range shrinks to 3 and the error log names id 4 alone.
    EXPECT_EQ(d.File.LastId(), 3);
    EXPECT_FALSE(d.File.ElementExist(4));
    EXPECT_EQ(d.Errors, std::vector<std::string>{"Ошибка загрузки элемента eid:4"});
    Doc back;
    ASSERT_TRUE(back.File.LoadFromFile(path, false, false));
    EXPECT_EQ(back.File.LastId(), 3);
    // The three are ids 1, 2 and 3: the unreadable id 2 still counts although it yields no object.
    EXPECT_EQ(back.File.Count(), 3);
    EXPECT_NE(back.File.GetElement(3), nullptr);
    // Id 2 was below the highest readable one: it is kept, and the display list leaves it empty.
    EXPECT_EQ(back.File.GetElement(2), nullptr);
    EXPECT_TRUE(back.File.ElementExist(2));
}

// A save that fails, on a value the file cannot hold or on a write the system refuses, keeps the last
// good file and its revision, leaves nothing beside it and says why; a later sound save goes through.
TEST(DocumentFileTest, AFailedSaveKeepsTheLastGoodFile) {
    for (const bool writeFails : {false, true}) {
        SCOPED_TRACE(writeFails ? "the write fails" : "a value the file cannot hold");
        TempDir dir;
        const std::string path = (dir / "keep.qvdr").string();
        Doc d;
        d.Add(Line(0, 0, 1, 0));
        ASSERT_TRUE(d.File.SaveToFile(path));
        const std::vector<std::uint8_t> good = FileBytes(path);
        d.Add(Line(0, 0, 2, 0));
        // 1 << 40 does not fit in 32 bits. The save fails while the content is being prepared,
        // with no help from the system, which makes this the other way to fail.
        if (!writeFails) d.File.VarList().AddVariable("Huge", TVariant(std::int64_t{1} << 40));
        {
            // The limit of 64 bytes lives just as long as this block. It is gone before the file
            // is compared and before the second save, which needs to write freely.
            std::optional<FileSizeLimit> limit;
            if (writeFails) limit.emplace(64);
            EXPECT_FALSE(d.File.Save());
        }
        EXPECT_EQ(FileBytes(path), good);
        // Two entries per failed save: the cause first, then the line that names the file.
        ASSERT_EQ(d.Errors.size(), 2u);
        if (writeFails) {
            EXPECT_EQ(d.Errors[0], "Cannot write \"" + path + "\": File too large");
        }
        EXPECT_EQ(d.Errors[1], "Error in SaveFile, file:" + path);
        EXPECT_TRUE(d.File.isNeedSave());
        EXPECT_EQ(d.File.GetRevision(), 1);
        // The drawing is the single entry in the folder, so the temporary of the failed save has
        // been removed.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
        // Tried again in this case alone, as the other document still holds the variable that
        // cannot be saved. The revision becomes 2 and not 3: the failed attempt used up no number.
        if (writeFails) {
            ASSERT_TRUE(d.File.Save());
            EXPECT_EQ(d.File.GetRevision(), 2);
        }
    }
}

// A save killed part-way leaves its marked temporary beside the drawing; the next save and the next
// open of that drawing remove such leftovers, and nothing else: not a save still under way (its
// temporary locked), not a fresh one, not the copies a user keeps beside the drawing, however old.
TEST(DocumentFileTest, TheNextSaveOrOpenRemovesTheTemporariesOfKilledSaves) {
    TempDir dir;
    const std::string path = (dir / "plan.qvdr").string();
    Doc d;
    d.Add(Line(0, 0, 1, 0));
    ASSERT_TRUE(d.File.SaveToFile(path));
    // Sets access and modification time back, by an hour unless told otherwise, so a file can look
    // abandoned without the test waiting.
    auto age = [](const std::filesystem::path& file, std::time_t seconds = 3600) {
        const struct timeval old[2] = {{std::time(nullptr) - seconds, 0}, {std::time(nullptr) - seconds, 0}};
        ASSERT_EQ(::utimes(file.c_str(), old), 0) << file;
    };
    // Lists everything beside the drawing, the user's files included; the loop below subtracts the
    // names that were there before it started.
    auto temporaries = [&] {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            if (e.path().filename() != "plan.qvdr") names.insert(e.path().filename().string());
        return names;
    };
    // A process that starts a save and waits in it (the temporary made and partly written), until
    // it is killed: one save under way, then two abandoned.
    auto startSave = [&] {
        // The pipe makes the parent wait until the child has created its temporary and written to
        // it. Without that, the child could be killed or the folder listed too early.
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            auto* file = new TAtomicFile(path);  // never ended, as a killed save
            file->Write("partly written");
            [[maybe_unused]] ssize_t n = ::write(ready[1], "x", 1);
            ::pause();
            ::_exit(0);
        }
        char c = 0;
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        return pid;
    };
    auto kill = [](pid_t pid) {
        ::kill(pid, SIGKILL);
        // Waits for the child to end, so that the system has let go of its open file and any lock
        // on it before the test goes on.
        int status = 0;
        ::waitpid(pid, &status, 0);
    };
    // Names that come close to a temporary of this drawing without being one: other endings,
    // six-character endings, the marker with one character too many, and the marker on another
    // drawing's name.
    const std::set<std::string> others = {
        "plan.qvdr.bak",    "plan.qvdr.ABC",    "plan.qvdr.ABCDEFG",          "plan.qvdr.AB-DEF",
        "plan.qvdr.tmp",    "plan.qvdr.backup", "plan.qvdr.BACKUP",           "plan.qvdr.copy01",
        "plan.qvdr.123456", "plan.qvdr.old001", "plan.qvdr.~cvp-abcdef.tmp1", "other.qvdr.~cvp-abcdef.tmp"};
    // The ages double from one hour and stop at 31 days: 3600, 7200, 14400 seconds and so on. The
    // twelve names thus cover a wide span, and no age gives a user's file away to the cleaning.
    std::time_t older = 3600;
    for (const auto& name : others) {
        std::ofstream(dir / name) << "not ours";
        age(dir / name, older);
        older = std::min<std::time_t>(older * 2, 31 * 24 * 3600);
    }
    // A folder whose name fits the pattern of a six-letter ending; it has to survive as well.
    std::filesystem::create_directory(dir / "plan.qvdr.FOLDER");
    const std::set<std::string> before = temporaries();
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "the next open" : "the next save");
        const pid_t running = startSave();
        std::set<std::string> left;
        for (int i = 0; i < 2; ++i) kill(startSave());
        for (const auto& name : temporaries())
            if (!before.count(name)) left.insert(name);
        ASSERT_EQ(left.size(), 3u) << "each save made its temporary";
        // The temporary of the running save is made old too. Age alone would condemn it, so what
        // keeps it is that its process is still alive and holds it.
        for (const auto& name : left) age(dir / name);
        // one more, killed just now: too fresh to tell from a save that is starting
        const pid_t fresh = startSave();
        kill(fresh);
        if (open) {
            Doc reader;
            ASSERT_TRUE(reader.File.LoadFromFile(path, false, false));
        } else {
            d.Add(Line(0, 0, 2, 0));
            ASSERT_TRUE(d.File.Save());
        }
        std::set<std::string> after;
        for (const auto& name : temporaries())
            if (!before.count(name)) after.insert(name);
        // Of four new temporaries, the two old ones with dead owners go. The running one and the
        // one too young to judge remain.
        EXPECT_EQ(after.size(), 2u) << "the save under way and the fresh one stay";
        for (const auto& name : others) EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
        EXPECT_TRUE(std::filesystem::is_directory(dir / "plan.qvdr.FOLDER"));
        // Ends the running save and removes both remaining files, so that the second round again
        // finds exactly three new names.
        kill(running);
        for (const auto& name : after) std::filesystem::remove(dir / name);
    }
}

// Uses the failing save to get inside one: each line written to the error log calls Save again.
// The inner call has to return false at once, as one that ran would fail and log in its turn,
// without end.
TEST(DocumentFileTest, ASaveEnteredAgainWhileSavingReturnsAtOnce) {
    TempDir dir;
    const std::string path = (dir / "again.qvdr").string();
    Doc d;
    // Gives the document its name and revision 1, so the inner saves need no dialog and the
    // revision at the end shows that none of them went through.
    d.File.SaveToFile(path);
    d.File.VarList().AddVariable("Huge", TVariant(std::int64_t{1} << 40));
    std::vector<bool> inner;
    // The error log is told of the failure while the save still runs.
    d.File.ToErrorLogProcedure = [&](const std::string&) { inner.push_back(d.File.Save()); };
    EXPECT_FALSE(d.File.Save());
    // Two entries because a failed save logs twice, the cause and the file.
    EXPECT_EQ(inner, (std::vector<bool>{false, false}));
    EXPECT_EQ(d.File.GetRevision(), 1);
}

// The name from the dialog has no extension and gets the one for drawings. The second document has
// no answer prepared, which stands for a cancelled dialog: nothing is saved and the result is
// false.
TEST(DocumentFileTest, ASaveWithoutANameAsksForOne) {
    TempDir dir;
    Doc d;
    d.Ui.NextFile = (dir / "chosen").string();
    ASSERT_TRUE(d.File.Save());
    EXPECT_EQ(d.File.FileName(), (dir / "chosen.qvdr").string());
    EXPECT_TRUE(std::filesystem::exists(dir / "chosen.qvdr"));
    Doc cancelled;
    EXPECT_FALSE(cancelled.File.Save());
}

TEST(DocumentFileTest, ACellLibraryListsItsCellsByName) {
    RegisterNamedCell();
    TempDir dir;
    const std::string path = (dir / "cells.qvcl").string();
    {
        Doc lib(ftCellLibrary);
        EXPECT_EQ(lib.File.CellList()->GetCount(), 0);
        std::unique_ptr<TPLElement> c = std::make_unique<NamedCell>("Door");
        // RegisterElement gets the pointer as an lvalue, thus by reference; the variable is given
        // a new object before each further call.
        lib.File.RegisterElement(c);
        c = std::make_unique<NamedCell>("DOOR");
        lib.File.RegisterElement(c);
        c = std::make_unique<NamedCell>("Bed");
        lib.File.RegisterElement(c);
        EXPECT_EQ(lib.File.Count(), 6);
        ASSERT_TRUE(lib.File.SaveToFile(path));
    }
    // Opened as a drawing: the document follows the type the file holds.
    Doc d(ft3D);
    ASSERT_TRUE(d.File.LoadFromFile(path, false, true));
    EXPECT_EQ(d.File.FileType(), ftCellLibrary);
    EXPECT_EQ(d.File.GraphicList(), nullptr);
    ASSERT_NE(d.File.CellList(), nullptr);
    // "Door" and "DOOR" differ in case alone and make one entry, so three cells give two names,
    // sorted. The first one registered is kept, as the spelling and the id 2 show.
    ASSERT_EQ(d.File.CellList()->GetCount(), 2);
    EXPECT_EQ(d.File.CellList()->NameAt(0), "Bed");
    EXPECT_EQ(d.File.CellList()->NameAt(1), "Door");
    ASSERT_NE(d.File.CellList()->CellByName("door"), nullptr);
    EXPECT_EQ(d.File.CellList()->CellByName("door")->ID(), 2);
    EXPECT_EQ(d.File.CellList()->CellByName("Window"), nullptr);
    // Index 2 is one past the end and gives null, just like a name that is not found.
    EXPECT_EQ(d.File.CellList()->CellByIndex(2), nullptr);
    // A cell library is not repaired.
    Doc r(ftCellLibrary);
    EXPECT_FALSE(r.File.Restore(path));
}

// A save that fails tells the user what failed and why, in Russian and whole, and the drawing keeps
// the name it had: a save under another name takes it once the file is written.
TEST(DocumentFileTest, ASaveThatFailsIsToldAndKeepsTheName) {
    TempDir dir;
    const std::string path = (dir / "keep.qvdr").string();
    struct TCase {
        const char* what;
        std::string target;
        std::string told;
    };
    const std::string missing = (dir / "none" / "plan.qvdr").string();
    // 260 letters and the five characters of the extension are 265 bytes, above the 255 that a
    // file name may have.
    const std::string tooLong = (dir / (std::string(260, 'x') + ".qvdr")).string();
    const TCase cases[] = {
        {"a folder that does not exist", missing,
         "Не удалось записать файл \"" + missing + "\": файл или папка не найдены (No such file or directory)"},
        {"a name the file system refuses", tooLong,
         "Не удалось записать файл \"" + tooLong + "\": слишком длинное имя (File name too long)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        Doc d;
        d.Add(Line(0, 0, 1, 0));
        // This save succeeds and gives the document the name it must still have after both
        // failures.
        ASSERT_TRUE(d.File.SaveToFile(path));
        EXPECT_FALSE(d.File.SaveToFile(c.target));
        EXPECT_EQ(d.File.FileName(), path);
        ASSERT_EQ(d.Ui.Messages.size(), 1u);
        EXPECT_EQ(d.Ui.Messages[0].Kind, TMessageKind::Error);
        EXPECT_EQ(d.Ui.Messages[0].Text, c.told);
        // through the save dialog the same
        d.Ui.Messages.clear();
        d.Ui.NextFile = c.target;
        EXPECT_FALSE(d.File.SaveAs());
        EXPECT_EQ(d.File.FileName(), path);
        ASSERT_EQ(d.Ui.Messages.size(), 1u);
        EXPECT_EQ(d.Ui.Messages[0].Text, c.told);
    }
    // a write that fails on the drawing's own name (Ctrl+S)
    Doc d;
    d.Add(Line(0, 0, 1, 0));
    ASSERT_TRUE(d.File.SaveToFile(path));
    d.Add(Line(0, 0, 2, 0));
    {
        // Confined to a block, so the limit is lifted again before anything else is written.
        FileSizeLimit limit(64);
        EXPECT_FALSE(d.File.Save());
    }
    ASSERT_EQ(d.Ui.Messages.size(), 1u);
    EXPECT_EQ(d.Ui.Messages[0].Text, "Не удалось записать файл \"" + path + "\": файл слишком велик (File too large)");
}

// A drawing whose name nears the system's limit of 255 bytes (118 Cyrillic letters and more) saves
// and saves again: the temporary beside it keeps within the limit.
TEST(DocumentFileTest, ADrawingOfALongNameSaves) {
    TempDir dir;
    // The letter takes two bytes in UTF-8: 118 of them with the extension are 241 bytes, 125 are
    // exactly 255. The second name leaves no room at all for a temporary that simply adds to it.
    for (std::size_t letters : {118u, 125u}) {
        std::string name;
        for (std::size_t i = 0; i < letters; ++i) name += "ф";
        name += ".qvdr";
        SCOPED_TRACE(std::to_string(name.size()) + " bytes");
        const std::string path = (dir / name).string();
        Doc d;
        d.Add(Line(0, 0, 1, 0));
        ASSERT_TRUE(d.File.SaveToFile(path)) << (d.Errors.empty() ? "" : d.Errors[0]);
        // The second save replaces an existing file, which the first did not; both have to manage
        // with a name this long.
        d.Add(Line(0, 0, 2, 0));
        ASSERT_TRUE(d.File.Save());
        EXPECT_TRUE(d.Ui.Messages.empty());
        TPLFile back(ft3D);
        ASSERT_TRUE(back.LoadFromFile(path, true, false));
        EXPECT_EQ(back.Count(), 2);
        // Checks that no temporary is left. This works for the second name because the first
        // drawing is removed at the end of its round.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
        std::filesystem::remove(path);
    }
}

}  // namespace
}  // namespace cvp::test
