// Named command variables: name rule, places, kinds and the record form.
#include <gtest/gtest.h>

#include "engine/elements/PLVarList.h"

namespace cvp {
namespace {

TEST(VarList, NamesIgnoreOnlyLatinCase) {
    TPLVarList l;
    l.AddVariable("ActiveXScale", 2.5);
    l.AddVariable("Шаг", 1);
    ASSERT_TRUE(l.VarByName("activexscale"));
    EXPECT_EQ(l.VarByName("ACTIVEXSCALE")->ValueType(), pvtFloat);
    EXPECT_TRUE(l.IsVarExists("Шаг"));
    EXPECT_FALSE(l.IsVarExists("шаг"));  // Cyrillic case counts
}

TEST(VarList, ReplacingKeepsThePlaceAndDeletingLeavesOne) {
    TPLVarList l;
    l.AddVariable("a", 1);
    l.AddVariable("b", "text");
    l.AddVariable("c", TVariant());
    l.AddVariable("A", 2.0);
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l.Variable(0)->ValueType(), pvtFloat);
    l.DeleteVariable("a");
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l.Variable(0), nullptr);
    l.AddVariable("d", 4);
    EXPECT_EQ(l.Count(), 4);
    TMemoryStream s;
    l.WriteToStream(s, 0);
    EXPECT_EQ(LoadLE<std::uint16_t>(s.Bytes().data()), 3);
}

TEST(VarList, RecordFormOfEachKind) {
    TPLVarList l;
    l.AddVariable("s", "abc");
    l.AddVariable("n", TVariant());
    l.AddBlobVariable("b", {});
    l.AddVariable("i", -7);
    l.AddVariable("f", 0.5);
    l.AddBlobVariable("blob", {1, 2, 3});
    TMemoryStream s;
    const int n = l.WriteToStream(s, 0);
    const std::vector<std::uint8_t> expected = {6,         0,                                           // count
                                                pvtString, 3,    0,    'a',  'b',  'c',                 // text
                                                pvtNull,                                                // null
                                                pvtBlob,   0,    0,    0,    0,                         // empty blob
                                                pvtInt,    0xF9, 0xFF, 0xFF, 0xFF,                      // -7
                                                pvtFloat,  0,    0,    0,    0,    0,   0, 0xE0, 0x3F,  // 0.5
                                                pvtBlob,   3,    0,    0,    0,    1,   2, 3};
    EXPECT_EQ(s.Bytes(), expected);
    EXPECT_EQ(n, static_cast<int>(expected.size()));
    s.SetPosition(0);
    TPLVarList r;
    EXPECT_EQ(r.ReadFromStream(s, 0), n);
    ASSERT_EQ(r.Count(), 6);
    EXPECT_EQ(r.Variable(0)->Value(), TVariant("abc"));
    EXPECT_EQ(r.Variable(0)->Name(), "");
    EXPECT_EQ(r.Variable(3)->Value(), TVariant(-7));
    EXPECT_EQ(r.Variable(5)->BlobData(), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(VarList, CyrillicTextsGoAsAnsiAndCutRecordsRaise) {
    TPLVarList l;
    l.AddVariable("t", "Да");
    TMemoryStream s;
    l.WriteToStream(s, 0);
    EXPECT_EQ(s.Bytes(), (std::vector<std::uint8_t>{1, 0, pvtString, 2, 0, 0xC4, 0xE0}));
    auto cut = s.Bytes();
    cut.pop_back();
    TMemoryStream c(cut);
    TPLVarList r;
    EXPECT_THROW(r.ReadFromStream(c, 0), EReadError);
    TMemoryStream hugeBlob(std::vector<std::uint8_t>{1, 0, pvtBlob, 0xFF, 0xFF, 0xFF, 0x7F});
    EXPECT_THROW(r.ReadFromStream(hugeBlob, 0), EReadError);
}

TEST(VarList, AddVariablesCopiesValuesAndBlobs) {
    TPLVarList a, b;
    a.AddVariable("x", 1);
    a.AddBlobVariable("y", {9});
    b.AddVariable("X", 5);
    b.AddVariables(a);
    EXPECT_EQ(b.Count(), 2);
    EXPECT_EQ(b.VarByName("x")->Value(), TVariant(1));
    EXPECT_EQ(b.VarByName("y")->BlobData(), (std::vector<std::uint8_t>{9}));
}

}  // namespace
}  // namespace cvp
