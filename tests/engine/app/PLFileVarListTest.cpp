/*
 * Checks the binary forms of the tables a drawing keeps beside its elements: variables,
 * references, the file header, design units and levels. Most tests write into a memory stream, set
 * its position back to 0 and read again, so that writer and reader are checked as a pair. Byte
 * arrays written by hand pin the layout itself, with the low byte of a number first, and show what
 * damaged input does. Variables and references are appended to the list they are read into, so a
 * list that was already filled grows instead of being replaced.
 */
#include "engine/app/document/PLFileVarList.h"

#include "engine/app/document/PLFileBlocks.h"

#include <gtest/gtest.h>

namespace cvp {
namespace {

TEST(FileVarListTest, DeletedAndClearedVariablesLeaveSlots) {
    TPLFileVarList vars;
    vars.AddVariable("A", TVariant(1));
    vars.AddVariable("B", TVariant(2.5));
    vars.AddVariable("C", TVariant("текст"));
    // The lower-case name finds "B". Its slot stays behind as null, so the indexes of the other
    // variables do not move.
    vars.DeleteVariable("b");
    EXPECT_EQ(vars.Count(), 3);
    EXPECT_EQ(vars.GetVariable(1), nullptr);
    EXPECT_EQ(vars.GetVariable(3), nullptr);
    EXPECT_EQ(vars.GetVariable(-1), nullptr);

    TMemoryStream s;
    // The count takes 4 bytes. "A" takes 4 for the name length, 1 for the name, 1 for the type and
    // 4 for the value; "C" has a text length and 5 letters at one byte each. That makes 4 + 10 +
    // 15 = 29, so the deleted slot is not written.
    EXPECT_EQ(vars.WriteToStream(s), 4 + (4 + 1 + 1 + 4) + (4 + 1 + 1 + 4 + 5));
    s.SetPosition(0);
    // The result leaves out the 4 bytes of the count: 25 of the 29 here.
    EXPECT_EQ(vars.ReadFromStream(s), s.Size() - 4);
    // The three cleared slots stay, then A and C follow.
    ASSERT_EQ(vars.Count(), 5);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(vars.GetVariable(i), nullptr);
    EXPECT_EQ(vars.GetVariable(3)->Name(), "A");
    EXPECT_EQ(vars.GetVariable(3)->ValueType(), vtInt);
    EXPECT_EQ(vars.GetVariable(3)->Value().AsInt64(), 1);
    EXPECT_EQ(vars.GetVariable(4)->Value().AsString(), "текст");
    EXPECT_EQ(vars.VarByName("c"), vars.GetVariable(4));
}

TEST(FileVarListTest, ValuesOfEachTypeRoundTrip) {
    TPLFileVarList vars;
    vars.AddVariable("TextNodeNumber", TVariant(17));
    vars.AddVariable("Scale", TVariant(0.1));
    // The whole part counts days and the fraction is the time of day, so .5 is noon. The date
    // turns into text as it is added, before anything is stored.
    vars.AddVariable("Stamp", TVariant(TVarDate{46000.5}));
    vars.AddVariable("Empty", TVariant());
    vars.AddVariable("scale", TVariant(-2.0));  // replaces, keeping the first spelling
    EXPECT_EQ(vars.Count(), 4);
    EXPECT_EQ(vars.VarByName("STAMP")->ValueType(), vtString);
    TMemoryStream s;
    vars.WriteToStream(s);
    s.SetPosition(0);
    TPLFileVarList back;
    back.ReadFromStream(s);
    ASSERT_EQ(back.Count(), 4);
    EXPECT_EQ(back.VarByName("textnodenumber")->Value().AsInt64(), 17);
    EXPECT_EQ(back.VarByName("Scale")->Value().AsDouble(), -2.0);
    EXPECT_EQ(back.VarByName("Scale")->Name(), "Scale");
    EXPECT_EQ(back.VarByName("Stamp")->Value().AsString(), "2025-12-09 12:00:00");
    EXPECT_EQ(back.VarByName("Empty")->ValueType(), vtNull);

    TPLFileVarList more;
    more.AddVariable("Scale", TVariant(1));
    more.AddVariables(back);
    // The variable both lists have is overwritten, changing from integer to float, and the other
    // three are added: 1 + 3 = 4.
    EXPECT_EQ(more.Count(), 4);
    EXPECT_EQ(more.VarByName("Scale")->ValueType(), vtFloat);
}

TEST(FileVarListTest, ValuesThatCannotBeStoredOrReadAreErrors) {
    TPLFileVarList big;
    // Integers are stored in 4 bytes, and 2^40 does not fit; writing must throw rather than cut
    // the value.
    big.AddVariable("Huge", TVariant(std::int64_t{1} << 40));
    TMemoryStream s;
    EXPECT_THROW(big.WriteToStream(s), EFileVariableError);

    // Layout of a row: a 4-byte count, then for each variable a 4-byte name length, the name, a
    // type byte and the value. Type 0 is a text with its own length, 1 a 4-byte integer, and 3 has
    // no value. The first row therefore holds one complete variable, and fails on the second of
    // the five it promises.
    const struct {
        const char* why;
        std::vector<std::uint8_t> bytes;
    } rows[] = {
        {"count beyond the data", {5, 0, 0, 0, 1, 0, 0, 0, 'A', 3}},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"name beyond the data", {1, 0, 0, 0, 50, 0, 0, 0, 'A', 3}},
        {"text value cut", {1, 0, 0, 0, 1, 0, 0, 0, 'A', 0, 9, 0, 0, 0, 'x'}},
        {"integer value cut", {1, 0, 0, 0, 1, 0, 0, 0, 'A', 1, 7}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        TMemoryStream in(r.bytes);
        TPLFileVarList vars;
        EXPECT_THROW(vars.ReadFromStream(in), EReadError);
    }
    // An unknown type byte reads no value: the next bytes are the next variable.
    TMemoryStream odd(std::vector<std::uint8_t>{2, 0, 0, 0, 1, 0, 0, 0, 'A', 9, 1, 0, 0, 0, 'B', 3});
    TPLFileVarList vars;
    vars.ReadFromStream(odd);
    ASSERT_EQ(vars.Count(), 2);
    EXPECT_TRUE(vars.VarByName("A")->Value().IsNull());
    EXPECT_EQ(vars.VarByName("B")->ValueType(), vtNull);
}

TEST(FileVarListTest, ModelDatabaseNamesFollowTheSiteTable) {
    // The first name begins with the second, so a path with "Проект1" in it contains both. The
    // earlier, longer entry is the one expected to win.
    const TModelDbTable table{{"Проект1", "\\\\server\\db1"}, {"Проект", "\\\\server\\db2"}};
    TPLFileVarList vars;
    FixModelDbName(vars, table);
    // Without the variable the call does nothing; it does not create one.
    EXPECT_EQ(vars.Count(), 0);
    vars.AddVariable("KM3T_MODELDBNAME", TVariant("C:\\Проект1\\model"));
    FixModelDbName(vars, table);
    EXPECT_EQ(vars.VarByName("KM3T_MODELDBNAME")->Value().AsString(), "\\\\server\\db1");
    vars.AddVariable("KM3T_MODELDBNAME", TVariant("проект"));  // case matters
    FixModelDbName(vars, table);
    EXPECT_EQ(vars.VarByName("KM3T_MODELDBNAME")->Value().AsString(), "проект");
}

TEST(ReferenceListTest, ReferencesRoundTripAndAppend) {
    TReferenceList refs;
    TReference* a = refs.AddRef();
    a->isEnable = true;
    a->FileName = "/data/Здание/план.qvdr";
    a->Matrix = IdentityMatrix;
    a->Matrix[12] = 5;
    TReference* b = refs.AddRef();
    b->FileName = "C:\\old\\b.qvdr";
    // The file id lives in memory and is not part of the stored record, so the copy read back has
    // 0.
    b->FileId = 4;
    TMemoryStream s;
    const std::int32_t written = refs.WriteToStream(s);
    // The count takes 2 bytes. Each record has 1 byte for the flag, 2 for the name length and 128
    // for the matrix of 16 doubles, then the name at one byte a letter: 22 and 13 here, 299 in
    // all.
    EXPECT_EQ(written, 2 + 2 * (1 + 2 + 128) + 22 + 13);
    EXPECT_EQ(written, s.Size());
    s.SetPosition(0);
    // Unlike the variable list, this result includes the bytes of the count.
    EXPECT_EQ(refs.ReadFromStream(s), written);
    ASSERT_EQ(refs.Count(), 4);
    EXPECT_TRUE(refs.getItem(2)->isEnable);
    // The short name is what follows the last separator, and both kinds of slash count.
    EXPECT_EQ(refs.getItem(2)->ShortName, "план.qvdr");
    EXPECT_EQ(refs.getItem(2)->Matrix[12], 5);
    EXPECT_EQ(refs.getItem(3)->ShortName, "b.qvdr");
    EXPECT_EQ(refs.getItem(3)->FileId, 0);
    EXPECT_EQ(refs.ReferenceByFileId(4), b);
    // The argument is a file id, not an index: the four items have indexes 0 to 3, yet one of them
    // goes.
    refs.DeleteRef(4);
    EXPECT_EQ(refs.ReferenceByFileId(4), nullptr);
    EXPECT_EQ(refs.Count(), 3);

    // Promises three records, but the first ends after its two-letter name, where the matrix
    // should begin.
    TMemoryStream lying(std::vector<std::uint8_t>{3, 0, 1, 2, 0, 'a', 'b'});
    EXPECT_THROW(refs.ReadFromStream(lying), EReadError);
}

TEST(FileBlocksTest, HeaderAndDesignUnitsRoundTrip) {
    TPLFileHeader h;
    h.FileType = ftCellLibrary;
    h.Compression = clMax;
    h.LastId = 1234;
    h.Range = {-1, -2, -3, 4, 5, 6};
    TMemoryStream s;
    WriteFileHeader(s, h);
    EXPECT_EQ(s.Size(), FileHeaderSize);
    s.SetPosition(0);
    const TPLFileHeader back = ReadFileHeader(s);
    EXPECT_EQ(back.FileType, ftCellLibrary);
    EXPECT_EQ(back.Compression, clMax);
    EXPECT_EQ(back.LastId, 1234);
    EXPECT_EQ(back.Range, h.Range);
    // A full header is 54 bytes: file type, compression, a 4-byte last id and 48 bytes of range.
    // The first three rows have that length and fail on a value, while the last is one byte short
    // with valid values.
    const struct {
        const char* why;
        std::vector<std::uint8_t> head;
        std::size_t padding;
    } bad[] = {{"file type", {3, 0}, 52},
               {"compression", {1, 4}, 52},
               {"negative id", {1, 1, 0xFF, 0xFF, 0xFF, 0xFF}, 48},
               {"cut", {1, 1, 0, 0, 0, 0}, 47}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.why);
        std::vector<std::uint8_t> bytes = b.head;
        bytes.resize(bytes.size() + b.padding);
        TMemoryStream in(bytes);
        EXPECT_THROW(ReadFileHeader(in), EReadError);
    }

    TDesignUnits u{{"Метр", "м", 1000}, {"Миллиметр", "мм", 1}, 1000};
    TMemoryStream us;
    WriteDesignUnits(us, u);
    us.SetPosition(0);
    const TDesignUnits ub = ReadDesignUnits(us);
    EXPECT_EQ(ub.Master.ShortName, "м");
    EXPECT_EQ(ub.Sub.Name, "Миллиметр");
    EXPECT_EQ(ub.KMS, 1000);
}

// Leaves the number unset, since reading a table gives each level its index as number.
TLevelInfo Level(const std::string& name, bool exist = true) {
    TLevelInfo l;
    l.Name = name;
    l.Exist = exist;
    l.GlobalDisplay = true;
    l.ViewVisible.fill(true);
    return l;
}

TEST(FileBlocksTest, LevelTablesReadBackWithUniqueNamesAndAValidActiveLevel) {
    TLevelsInfo levels;
    levels.Levels = {Level("Level 0"), Level("A"), Level("a"), Level("A"), Level("level 0"), Level("Gone", false)};
    levels.Levels[2].Locked = true;
    levels.Levels[2].ViewVisible[7] = false;
    // This number must not survive: the level reads back with 3, its place in the table.
    levels.Levels[3].Number = 40;
    levels.ActiveLevel = 5;  // does not exist: the first existing level becomes active
    TMemoryStream s;
    WriteLevelsInfo(s, levels);
    s.SetPosition(0);
    TLevelsInfo back;
    ReadLevelsInfo(s, back);
    ASSERT_EQ(back.Levels.size(), 6u);
    EXPECT_EQ(back.ActiveLevel, 0);
    // Names clash without regard to case; level 0 takes no part.
    const char* names[] = {"Level 0", "A", "a2", "A22", "level 0", "Gone"};
    // "a" clashes with "A" and becomes "a2". For the second "A", "A2" would clash with "a2", so
    // another 2 is added. "level 0" keeps its name although it equals the first one but for case.
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(back.Levels[i].Name, names[i]);
        EXPECT_EQ(back.Levels[i].Number, i);
    }
    EXPECT_TRUE(back.Levels[2].Locked);
    EXPECT_FALSE(back.Levels[2].ViewVisible[7]);
    EXPECT_FALSE(back.Levels[5].Exist);

    // The unique names are stable across another save and load.
    TMemoryStream again;
    WriteLevelsInfo(again, back);
    again.SetPosition(0);
    TLevelsInfo third;
    ReadLevelsInfo(again, third);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(third.Levels[i].Name, names[i]);

    // A table cut short keeps the levels before the damage.
    std::vector<std::uint8_t> cut = s.Bytes();
    cut.resize(cut.size() - 10);  // inside the last level
    TMemoryStream damaged(cut);
    TLevelsInfo partial;
    // Must return without throwing, unlike the variable and reference lists, which reject cut
    // data.
    ReadLevelsInfo(damaged, partial);
    EXPECT_EQ(partial.Levels.size(), 5u);
}

// Writes a text as its length in bytes and then the bytes, with no terminator.
void PutText32(TMemoryStream& s, const std::string& t) {
    WriteValue<std::int32_t>(s, static_cast<std::int32_t>(t.size()));
    s.WriteBuffer(t.data(), t.size());
}

TEST(FileBlocksTest, VersionOneLevelTablesKeepTheirExistingLevels) {
    TMemoryStream s;
    WriteValue<std::int32_t>(s, 7);  // active: old level 7
    // The reader has to pass over these 256 bytes; a filler other than zero makes a wrong offset
    // show up in the levels.
    const std::vector<std::uint8_t> skipped(256, 0xAA);
    s.WriteBuffer(skipped.data(), skipped.size());
    // The old table has 256 slots whether used or not, so the unused ones are written too, with
    // empty names.
    for (int i = 0; i < 256; ++i) {
        const bool exist = i == 0 || i == 3 || i == 7;
        PutText32(s, exist ? "L" + std::to_string(i) : "");
        PutText32(s, "");
        // After the number come the exist and locked flags, and the last byte is the visibility in
        // view 7. It is 0 in every slot, which the test checks on a level that was read.
        const std::uint8_t rest[] = {static_cast<std::uint8_t>(i), exist, i == 3, 1, 1, 1, 1, 1, 1, 1, 1, 0};
        s.WriteBuffer(rest, sizeof rest);
    }
    s.SetPosition(0);
    TLevelsInfo levels;
    // The list already has its level 0, and the old one adds no second. Old levels 3 and 7 move up
    // to 1 and 2, and the active level follows its level from 7 to 2.
    levels.Levels = {Level("Level 0")};
    ReadLevelsInfoV1(s, levels);
    ASSERT_EQ(levels.Levels.size(), 3u);
    EXPECT_EQ(levels.Levels[1].Name, "L3");
    EXPECT_EQ(levels.Levels[2].Number, 2);
    EXPECT_TRUE(levels.Levels[1].Locked);
    EXPECT_FALSE(levels.Levels[2].ViewVisible[7]);
    EXPECT_EQ(levels.ActiveLevel, 2);
}

}  // namespace
}  // namespace cvp
