#include "engine/foundation/KM3TAttrList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace cvp {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Text(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

TEST(StringDictTest, IdentifiersInOrderOfFirstAddition) {
    TStringDict d;
    EXPECT_EQ(d.addValue("A"), 1);
    EXPECT_EQ(d.addValue("B"), 2);
    EXPECT_EQ(d.addValue("A"), 1);
    EXPECT_EQ(d.GetValue(3), "");
    EXPECT_EQ(d.addValue("a"), 3);
    EXPECT_EQ(d.addValue(""), 4);
    EXPECT_EQ(d.GetValue(2), "B");
    EXPECT_EQ(d.GetValue(4), "");
    EXPECT_EQ(d.GetValue(0), "");
    // past the scan limit the halving search still finds every entry
    for (int i = 0; i < 200; ++i) d.addValue("k" + std::to_string(i));
    for (int i = 0; i < 200; ++i) EXPECT_EQ(d.addValue("k" + std::to_string(i)), 5 + i);
    EXPECT_EQ(d.GetValue(204), "k199");
    EXPECT_EQ(d.LastID(), 204);
}

// Readers look up names while one thread adds new ones and others add the same ones: every
// identifier answered is the one of its text, and each text gets a single identifier.
TEST(StringDictTest, ThreadsReadWhileAnotherAdds) {
    TStringDict d;
    constexpr int kNames = 3000;
    auto name = [](int i) { return "attr-" + std::to_string(i); };
    std::vector<std::int32_t> ids(kNames, 0);
    std::atomic<int> added{0};
    std::atomic<bool> wrong{false};
    std::thread writer([&] {
        for (int i = 0; i < kNames; ++i) {
            ids[static_cast<std::size_t>(i)] = d.addValue(name(i));
            added.store(i + 1, std::memory_order_release);
        }
    });
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&, t] {
            for (int n = 0; n < kNames;) {
                n = added.load(std::memory_order_acquire);
                for (int i = t; i < n; i += 7) {
                    const std::int32_t id = d.addValue(name(i));  // present: only looked up
                    if (d.GetValue(id) != name(i) || id > d.LastID()) wrong = true;
                }
            }
        });
    // another thread adds names the writer adds too
    std::vector<std::int32_t> racer(kNames, 0);
    std::thread adder([&] {
        for (int i = kNames - 1; i >= 0; --i) racer[static_cast<std::size_t>(i)] = d.addValue(name(i));
    });
    writer.join();
    adder.join();
    for (std::thread& r : readers) r.join();
    EXPECT_FALSE(wrong);
    EXPECT_EQ(d.LastID(), kNames);
    EXPECT_EQ(racer, ids);
    for (int i = 0; i < kNames; ++i) EXPECT_EQ(d.GetValue(ids[static_cast<std::size_t>(i)]), name(i));
}

TEST(KM3TAttributeTest, KindsFollowTheVariant) {
    TKM3TAttribute a("Тип", TVariant(12), TVariant(2.5));
    EXPECT_EQ(a.Name(), "Тип");
    EXPECT_EQ(a.KeyType(), atInt);
    EXPECT_EQ(a.ValueType(), atFloat);
    a.SetKey(TVariant("x"));
    a.SetValue(TVariant());
    EXPECT_EQ(a.KeyType(), atString);
    EXPECT_EQ(a.ValueType(), atNull);
    a.SetValue(TVariant(TVarDate{1}));
    EXPECT_EQ(a.ValueType(), atString);
    EXPECT_EQ(GlobalStringDict().GetValue(a.NameID()), "Тип");
}

TEST(KM3TAttributeTest, RecordBytesByVersion) {
    const TKM3TAttribute a("CLASS", TVariant(12), TVariant("Pump"));
    TMemoryStream v0, v1;
    EXPECT_EQ(a.WriteToStream(v0, 0), 19);
    EXPECT_EQ(v0.Bytes(), Concat({{5, 0}, Text("CLASS"), {1, 12, 0, 0, 0, 0, 4, 0}, Text("Pump")}));
    EXPECT_EQ(a.GetSize(0), 19);
    EXPECT_EQ(a.WriteToStream(v1, 1), 23);
    EXPECT_EQ(v1.Bytes(), Concat({{5, 0, 0, 0}, Text("CLASS"), {1, 12, 0, 0, 0, 0, 4, 0, 0, 0}, Text("Pump")}));
    EXPECT_EQ(a.GetSize(1), 23);

    TMemoryStream nulls;
    const TKM3TAttribute n("abc", TVariant(), TVariant());
    EXPECT_EQ(n.WriteToStream(nulls, 0), 7);
    EXPECT_EQ(nulls.Bytes(), Concat({{3, 0}, Text("abc"), {3, 3}}));

    TMemoryStream f;
    const TKM3TAttribute r("Вес", TVariant(1.5), TVariant(-1));
    EXPECT_EQ(r.WriteToStream(f, 0), 2 + 3 + 1 + 8 + 1 + 4);
    EXPECT_EQ(f.Bytes(),
              Concat({{3, 0, 0xC2, 0xE5, 0xF1, 2, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 1, 0xFF, 0xFF, 0xFF, 0xFF}}));
    f.SetPosition(0);
    TKM3TAttribute back;
    EXPECT_EQ(back.ReadFromStream(f, 0), 19);
    EXPECT_EQ(back.Name(), "Вес");
    EXPECT_EQ(back.Key(), TVariant(1.5));
    EXPECT_EQ(back.Value(), TVariant(-1));
}

TEST(KM3TAttributeTest, WriteRefusesWhatItsKindCannotHold) {
    TMemoryStream s;
    TKM3TAttribute big("n", TVariant(std::int64_t(1) << 40), TVariant());
    EXPECT_THROW(big.WriteToStream(s, 0), EVariantError);
    TKM3TAttribute longText("n", TVariant(), TVariant(std::string(70000, 'x')));
    EXPECT_THROW(longText.WriteToStream(s, 0), EAttributeError);
    TMemoryStream v1;
    EXPECT_EQ(longText.WriteToStream(v1, 1), 4 + 1 + 1 + 1 + 4 + 70000);
}

TEST(KM3TAttributeTest, UnknownKindReadsNoData) {
    TKM3TAttribute a("k", TVariant(5), TVariant("keep"));
    TMemoryStream s(Concat({{1, 0}, Text("k"), {9, 9}}));
    EXPECT_EQ(a.ReadFromStream(s, 0), 5);
    EXPECT_EQ(a.KeyType(), static_cast<TPAttributeType>(9));
    EXPECT_EQ(a.Key(), TVariant(5));
    EXPECT_EQ(a.Value(), TVariant("keep"));
}

TKM3TAttrList SampleList() {
    TKM3TAttrList l;
    l.AddAttribute("CATEGORY", TVariant("Оборудование"), TVariant(), false);
    l.AddAttribute("Mass", TVariant(), TVariant(12.5), false);
    l.AddAttribute("CLASS", TVariant(12), TVariant("Pump"), false);
    l.AddAttribute("Mass", TVariant(), TVariant("abc"), true);
    l.AddAttribute("Number", TVariant(), TVariant(" 42"), false);
    return l;
}

TEST(KM3TAttrListTest, StreamRoundTripBothWidths) {
    const TKM3TAttrList l = SampleList();
    for (int version : {0, 1, 12}) {
        TMemoryStream s;
        const int written = l.WriteToStream(s, version);
        EXPECT_EQ(written, s.Size());
        EXPECT_EQ(written, l.GetSize(version));
        EXPECT_EQ(s.Bytes()[0], 5);
        EXPECT_EQ(s.Bytes()[2], version == 1 ? 0 : 8);  // 32-bit count, or the first name length
        s.SetPosition(0);
        TKM3TAttrList back;
        back.Add();
        EXPECT_EQ(back.ReadFromStream(s, version), written);
        EXPECT_EQ(back.AsString(), l.AsString());
        EXPECT_EQ(back.GetAttrById(2).KeyType(), atInt);
    }
    TMemoryStream empty;
    EXPECT_EQ(TKM3TAttrList().WriteToStream(empty, 0), 2);
    EXPECT_EQ(empty.Bytes(), (Bytes{0, 0}));
}

TEST(KM3TAttrListTest, DamagedStreamsRaiseAndKeepTheList) {
    TKM3TAttrList l = SampleList();
    TMemoryStream s;
    l.WriteToStream(s, 0);
    const Bytes good = s.Bytes();
    const std::string before = l.AsString();
    // cut everywhere inside the data
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        TMemoryStream part(Bytes(good.begin(), good.begin() + cut));
        EXPECT_THROW(l.ReadFromStream(part, 0), Exception) << cut;
        EXPECT_EQ(l.AsString(), before);
    }
    // counts and lengths beyond the data
    TMemoryStream manyAttrs(Bytes{0xFF, 0xFF, 1, 0, 'a', 3, 3});
    EXPECT_THROW(l.ReadFromStream(manyAttrs, 0), EAttributeError);
    TMemoryStream longName(Bytes{1, 0, 0xFF, 0x7F, 'a'});
    EXPECT_THROW(l.ReadFromStream(longName, 0), EAttributeError);
    TMemoryStream negative(Bytes{0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_THROW(l.ReadFromStream(negative, 1), EAttributeError);
    TMemoryStream negativeName(Bytes{1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 3, 3});
    EXPECT_THROW(l.ReadFromStream(negativeName, 1), EAttributeError);
    EXPECT_EQ(l.AsString(), before);
}

// A counted text has no terminator: every byte of it is a character, so whatever a record holds
// reads back to the size it took and writes back to the same bytes.
TEST(KM3TAttrListTest, CountedTextsWriteBackByteForByte) {
    const Bytes records[] = {
        Concat({{1, 0, 5, 0}, Text("ab"), {0}, Text("cd"), {3, 3}}),                  // a 0 byte inside a name
        Concat({{1, 0, 5, 0}, Text("ab"), {0, ' ', ' ', 3, 0, 3, 0, 'k', 0x98, 0}}),  // padding, 0x98, a final 0
        Concat({{1, 0, 2, 0, 0xC6, 0xFF, 0, 2, 0, 0xB9, 0x88, 3}}),                   // Cyrillic, the numero sign
    };
    for (const Bytes& record : records) {
        SCOPED_TRACE(::testing::PrintToString(record));
        TMemoryStream in(record);
        TKM3TAttrList l;
        ASSERT_EQ(l.ReadFromStream(in, 0), static_cast<int>(record.size()));
        EXPECT_EQ(l.GetSize(0), static_cast<int>(record.size()));
        TMemoryStream out;
        EXPECT_EQ(l.WriteToStream(out, 0), static_cast<int>(record.size()));
        EXPECT_EQ(out.Bytes(), record);
    }
    TMemoryStream in(records[0]);
    TKM3TAttrList l;
    l.ReadFromStream(in, 0);
    EXPECT_EQ(l.GetAttrById(0).Name(), std::string("ab\0cd", 5));
}

TEST(KM3TAttrListTest, CharactersWithoutAByteAreWrittenAsQuestionMarks) {
    TKM3TAttrList l;
    l.AddAttribute("a\u2713b", TVariant(), TVariant("\U0001D11E"), false);  // a check mark, a clef
    TMemoryStream s;
    ASSERT_EQ(l.WriteToStream(s, 0), l.GetSize(0));
    EXPECT_EQ(s.Bytes(), Concat({{1, 0, 3, 0}, Text("a?b"), {3, 0, 2, 0}, Text("??")}));
    s.SetPosition(0);
    TKM3TAttrList back;
    EXPECT_EQ(back.ReadFromStream(s, 0), l.GetSize(0));
    EXPECT_EQ(back.AsString(), "a?b,null,??\r\n");
}

TEST(KM3TAttrListTest, BlobAndTextForms) {
    const TKM3TAttrList l = SampleList();
    const std::string blob = l.AsBlobString();
    for (std::size_t start = 0; start < blob.size();) {
        const std::size_t end = blob.find("\r\n", start);
        if (end == std::string::npos) {
            EXPECT_LE(blob.size() - start, 76u);
            break;
        }
        EXPECT_EQ(end - start, 76u);
        start = end + 2;
    }
    TKM3TAttrList back;
    EXPECT_TRUE(back.ReadFromBlobString(blob));
    EXPECT_EQ(back.AsString(), l.AsString());
    EXPECT_EQ(l.AsString(),
              "CATEGORY,Оборудование,null\r\nMass,null,12.5\r\nCLASS,12,Pump\r\nMass,null,abc\r\n"
              "Number,null, 42\r\n");
    EXPECT_EQ(TKM3TAttrList().AsString(), "");
    EXPECT_EQ(TKM3TAttrList().AsBlobString(), "AAA=");
    // the version-0 bytes of one attribute "CLASS",12,"Pump" in Base64, computed apart
    TKM3TAttrList one;
    one.AddAttribute("CLASS", TVariant(12), TVariant("Pump"), false);
    EXPECT_EQ(one.AsBlobString(), "AQAFAENMQVNTAQwAAAAABABQdW1w");
    EXPECT_THROW(back.ReadFromBlobString("AQA*"), EAttributeError);
    EXPECT_THROW(back.ReadFromBlobString("AQAFA"), EAttributeError);
    EXPECT_THROW(back.ReadFromBlobString("AQAF"), EAttributeError);  // valid Base64, cut list
    EXPECT_EQ(back.AsString(), l.AsString());
}

TEST(KM3TAttrListTest, SearchByName) {
    TKM3TAttrList l = SampleList();
    ASSERT_NE(l.AttrByName("class"), nullptr);
    EXPECT_EQ(l.AttrByName("class")->Name(), "CLASS");
    EXPECT_EQ(l.AttrByName("CLASS", true), nullptr);
    EXPECT_EQ(l.AttrByName("Mass", true)->Value(), TVariant(12.5));
    EXPECT_EQ(l.AttrByName("Mass", false, true)->Value(), TVariant("abc"));
    EXPECT_EQ(l.AttrByName("CLASS", false, true)->Key(), TVariant(12));
    EXPECT_EQ(l.AttrByName("CATEGORY", false, true), nullptr);
    EXPECT_EQ(l.AttrIndex("number"), 4);
    EXPECT_FALSE(l.IsAttrExists("Numbers"));
    // Cyrillic letters compare in their own case
    l.AddAttribute("Вес", TVariant(), TVariant(1), false);
    EXPECT_TRUE(l.IsAttrExists("Вес"));
    EXPECT_FALSE(l.IsAttrExists("ВЕС"));
}

TEST(KM3TAttrListTest, Values) {
    const TKM3TAttrList l = SampleList();
    EXPECT_EQ(l.AttrValue("Mass", atString), TVariant("12.5"));
    EXPECT_EQ(l.AttrValue("Mass", atInt), TVariant(12));  // 12.5 to the even neighbour
    EXPECT_EQ(l.AttrValue("Number", atInt), TVariant(42));
    EXPECT_EQ(l.AttrValue("CLASS", atInt), TVariant(0));  // "Pump"
    EXPECT_EQ(l.AttrValue("CLASS", atFloat), TVariant(0.0));
    EXPECT_EQ(l.AttrValue("missing", atString), TVariant(""));
    EXPECT_EQ(l.AttrValue("CATEGORY", atInt), TVariant(0));  // null value
    EXPECT_TRUE(l.AttrValue("Mass", atNull).IsNull());
}

TEST(KM3TAttrListTest, Editing) {
    TKM3TAttrList l = SampleList();
    l.AddAttribute("mass", TVariant(1), TVariant(2), false);
    EXPECT_EQ(l.Count(), 5);
    EXPECT_EQ(l.GetAttrById(1).Key(), TVariant(1));
    EXPECT_EQ(l.GetAttrById(1).Name(), "Mass");
    l.DeleteAttribute("MASS", false);  // the last of that name
    EXPECT_EQ(l.Count(), 4);
    EXPECT_EQ(l.GetAttrById(1).Value(), TVariant(2));
    l.AddAttribute("Mass", TVariant(), TVariant(3), true);
    l.AddAttribute("Mass", TVariant(), TVariant(4), true);
    l.DeleteAttribute("Mass", true);
    EXPECT_FALSE(l.IsAttrExists("Mass"));
    EXPECT_EQ(l.Count(), 3);

    TKM3TAttribute* ins = l.Insert(0);
    EXPECT_EQ(ins, &l.GetAttrById(0));
    EXPECT_EQ(ins->Name(), "");
    EXPECT_TRUE(ins->Key().IsNull());
    TKM3TAttribute* appended = l.Insert(99);
    EXPECT_EQ(appended, &l.GetAttrById(4));
    EXPECT_THROW(l.Insert(-1), EAttributeError);
    l.DeleteAttribute(4);
    l.DeleteAttribute(0);
    EXPECT_THROW(l.DeleteAttribute(3), EAttributeError);
    EXPECT_THROW(l.GetAttrById(-1), EAttributeError);

    l.MoveAttribute("Number", 0);
    EXPECT_EQ(l.GetAttrById(0).Name(), "Number");
    EXPECT_EQ(l.GetAttrById(1).Name(), "CATEGORY");
    l.MoveAttribute("none", 0);
    EXPECT_THROW(l.MoveAttribute("Number", 3), EAttributeError);

    TKM3TAttrList other;
    other.AddAttribute("CLASS", TVariant(), TVariant("Valve"), false);
    other.AddAttribute("New", TVariant(), TVariant(), false);
    l.AddAttributes(&other, false);
    l.AddAttributes(nullptr, false);
    EXPECT_EQ(l.Count(), 4);
    EXPECT_EQ(l.AttrByName("CLASS")->Value(), TVariant("Valve"));
    l.AddAttributes(&l, true);
    EXPECT_EQ(l.Count(), 8);

    l.Clear();
    for (int order : {3, 1, 2, 1}) {
        TKM3TAttribute* a = l.Add();
        a->Order = order;
        a->SetName("o" + std::to_string(l.Count()));
    }
    l.Sort();
    EXPECT_EQ(l.GetAttrById(0).Name(), "o2");
    EXPECT_EQ(l.GetAttrById(1).Name(), "o4");
    EXPECT_EQ(l.GetAttrById(2).Name(), "o3");
    EXPECT_EQ(l.GetAttrById(3).Name(), "o1");
}

}  // namespace
}  // namespace cvp
