/*
 * Checks the sorted key collections, with and without attached objects, and the variant values
 * that can serve as keys. Adding keeps the keys unique and in the chosen direction, and the object
 * list moves in step with the key list. Lookups are tried on small and larger collections, since
 * the way of searching changes with size. The last test covers the conversions and the comparison
 * that variant keys depend on.
 */
#include "engine/foundation/Int64Collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace cvp {
namespace {

using Keys = std::vector<std::int64_t>;

TEST(Int64CollectionTest, AscendingAndDescendingSets) {
    TInt64Collection inc(cInc), dec(cDec);
    // The second 3 is ignored because each key is held once.
    for (std::int64_t k : {5, 1, 3, 3}) {
        inc.Add(k);
        dec.Add(k);
    }
    EXPECT_EQ(inc.Items(), (Keys{1, 3, 5}));
    EXPECT_EQ(dec.Items(), (Keys{5, 3, 1}));
    EXPECT_EQ(inc.getIndex(3), 1);
    EXPECT_EQ(inc.getIndex(4), -1);
    EXPECT_EQ(dec.getIndex(1), 2);
    // Removing an absent key or an index outside the collection does nothing.
    inc.Remove(4);
    inc.RemoveByIndex(-1);
    inc.RemoveByIndex(inc.count());
    EXPECT_EQ(inc.count(), 3);
    inc.Remove(3);
    EXPECT_EQ(inc.Items(), (Keys{1, 5}));
    inc.Clear();
    EXPECT_EQ(inc.count(), 0);
}

TEST(Int64CollectionTest, FindPositionsBySearchAndByHalving) {
    TInt64Collection c;
    for (int i = 25; i >= 1; --i) c.Add(i * 10);
    ASSERT_EQ(c.count(), 25);
    std::ptrdiff_t pos = 0;
    // On failure pos is the zero-based insertion point: 15 belongs after 10, at index 1. On
    // success pos is the 1-based position, so a caller must subtract 1 to get an index.
    EXPECT_FALSE(c.isFind(15, pos));
    EXPECT_EQ(pos, 1);
    EXPECT_FALSE(c.isFind(245, pos));
    EXPECT_EQ(pos, 24);
    EXPECT_FALSE(c.isFind(5, pos));
    EXPECT_EQ(pos, 0);
    EXPECT_FALSE(c.isFind(999, pos));
    EXPECT_EQ(pos, 25);
    // every key is found at its 1-based position, every gap gives the insertion point
    for (int i = 1; i <= 25; ++i) {
        EXPECT_TRUE(c.isFind(i * 10, pos));
        EXPECT_EQ(pos, i);
        EXPECT_FALSE(c.isFind(i * 10 + 1, pos));
        EXPECT_EQ(pos, i);
    }
    std::ptrdiff_t untouched = 7;
    // An empty collection leaves the output argument unwritten, so callers must not read it then.
    EXPECT_FALSE(TInt64Collection().isFind(1, untouched));
    EXPECT_EQ(untouched, 7);
}

// A pseudo-random sequence of adds and removes across the scan/halving boundary agrees with a
// sorted reference.
TEST(Int64CollectionTest, AgreesWithSortedReference) {
    for (TSortType st : {cInc, cDec}) {
        TInt64Collection c(st);
        std::vector<std::int64_t> ref;
        std::uint32_t seed = 12345;
        for (int step = 0; step < 2000; ++step) {
            // Unsigned arithmetic wraps modulo 2^32, which makes the sequence the same on every
            // platform.
            seed = seed * 1103515245u + 12345u;
            // The cast comes before the subtraction, which in unsigned arithmetic would wrap. Keys
            // run from -30 to 29, so repeats are frequent.
            const std::int64_t key = static_cast<std::int64_t>((seed >> 8) % 60) - 30;
            if ((seed >> 4) % 4 == 0) {
                c.Remove(key);
                std::erase(ref, key);
            } else {
                c.Add(key);
                if (std::find(ref.begin(), ref.end(), key) == ref.end()) ref.push_back(key);
            }
            std::sort(ref.begin(), ref.end());
            if (st == cDec) std::reverse(ref.begin(), ref.end());
            ASSERT_EQ(c.Items(), ref) << "step " << step;
        }
    }
}

// Counts living instances, which shows whether a collection has deleted its objects.
struct Counted {
    static int Alive;
    Counted() { ++Alive; }
    ~Counted() { --Alive; }
};
int Counted::Alive = 0;

TEST(Int64DataCollectionTest, ReplaceAddAndFree) {
    TInt64DataCollection<Counted> c;
    Counted a, b;
    c.Add(7, &a);
    // Adding an existing key replaces its object without deleting the old one.
    c.Add(7, &b);
    ASSERT_EQ(c.count(), 1);
    EXPECT_EQ(c.Objects()[0], &b);
    EXPECT_EQ(c.Add2(7, &a), 0);
    EXPECT_EQ(c.Add2(9, &b), 1);
    EXPECT_EQ(c.Add2(1, &b), 0);
    EXPECT_EQ(c.Items(), (Keys{1, 7, 9}));
    c.Remove(7);
    EXPECT_EQ(c.Items(), (Keys{1, 9}));
    EXPECT_EQ(c.Objects(), (std::vector<Counted*>{&b, &b}));
    c.Add(4);
    EXPECT_EQ(c.Objects()[1], nullptr);
    c.RemoveByIndex(0);
    EXPECT_EQ(c.Objects().size(), 2u);
    // Clear only forgets the pointers. It has to come before ClearAndFreeObjects is used, because
    // deleting the stack objects a and b would be undefined behaviour.
    c.Clear();
    EXPECT_EQ(Counted::Alive, 2);

    c.Add(1, new Counted);
    c.Add(2, nullptr);
    c.Add(3, new Counted);
    EXPECT_EQ(Counted::Alive, 4);
    // Both heap objects are deleted and the null entry does no harm.
    c.ClearAndFreeObjects();
    EXPECT_EQ(Counted::Alive, 2);
    EXPECT_EQ(c.count(), 0);
}

// Upper-case letters have smaller codes than lower-case ones, so B sorts before a. Lookup is
// case-sensitive too, and a number cannot be compared with text keys.
TEST(VariantDataCollectionTest, TextKeysSortByCodeUnit) {
    TVariantDataCollection<int> c;
    int x = 0;
    for (const char* k : {"b", "a", "B"}) c.Add(TVariant(k), &x);
    ASSERT_EQ(c.count(), 3);
    EXPECT_EQ(c.Items()[0], TVariant("B"));
    EXPECT_EQ(c.Items()[1], TVariant("a"));
    EXPECT_EQ(c.Items()[2], TVariant("b"));
    EXPECT_TRUE(c.isString);
    EXPECT_FALSE(c.isDiffTypes);
    EXPECT_EQ(c.getIndex("a"), 1);
    EXPECT_EQ(c.getIndex("A"), -1);
    EXPECT_THROW(c.getIndex(TVariant(3)), EVariantError);
}

TEST(VariantDataCollectionTest, NumbersOfMixedKindsAndHalving) {
    TVariantDataCollection<int> c(cDec);
    int x = 0;
    for (int i = 0; i < 30; ++i) c.Add(TVariant(i), &x);
    c.Add(TVariant(2.5), &x);
    EXPECT_EQ(c.ColType, vkInteger);
    EXPECT_FALSE(c.isString);
    EXPECT_TRUE(c.isDiffTypes);
    ASSERT_EQ(c.count(), 31);
    EXPECT_EQ(c.Items().front(), TVariant(29));
    // In descending order 29 has index 0 and 3 has index 26, so 2.5 falls at 27 and pushes 2 to
    // 28.
    EXPECT_EQ(c.getIndex(TVariant(2.5)), 27);
    EXPECT_EQ(c.getIndex(TVariant(2.0)), 28);  // numbers compare by value
    EXPECT_EQ(c.Add2(TVariant(3), nullptr), 26);
    EXPECT_EQ(c.Objects()[26], nullptr);
    c.Remove(TVariant(29));
    c.RemoveByIndex(-1);
    EXPECT_EQ(c.count(), 30);
    EXPECT_EQ(c.Items().front(), TVariant(28));
    c.Clear();
    c.Add("z", &x);
    EXPECT_TRUE(c.isString);
    EXPECT_TRUE(c.isDiffTypes);  // cleared only at creation
}

TEST(VariantTest, ConversionsAndComparison) {
    EXPECT_EQ(VarToStr(TVariant()), "");
    EXPECT_EQ(VarToStr(TVariant(12)), "12");
    EXPECT_EQ(VarToStr(TVariant(0.1)), "0.1");
    // The whole part counts days from 1899-12-30 and the fraction is the time of day, so .5 is
    // noon.
    EXPECT_EQ(VarToStr(TVariant(TVarDate{45000.5})), "2023-03-15 12:00:00");
    EXPECT_EQ(VarToInt32(TVariant(" 42 ")), 42);
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(VarToInt32(TVariant(2.5)), 2);
    EXPECT_EQ(VarToInt32(TVariant("3.5")), 4);
    EXPECT_THROW(VarToInt32(TVariant("abc")), EVariantError);
    EXPECT_THROW(VarToInt32(TVariant()), EVariantError);
    EXPECT_THROW(VarToInt32(TVariant(std::int64_t(1) << 40)), EVariantError);
    EXPECT_THROW(VarToInt32(TVariant(1e10)), EVariantError);
    EXPECT_DOUBLE_EQ(VarToDouble(TVariant("1,25")), 1.25);
    EXPECT_THROW(VarToDouble(TVariant("1.2.3")), EVariantError);
    EXPECT_LT(VarCompare(TVariant(1), TVariant(1.5)), 0);
    EXPECT_EQ(VarCompare(TVariant(), TVariant()), 0);
    EXPECT_THROW(VarCompare(TVariant(), TVariant(1)), EVariantError);
    EXPECT_THROW(VarCompare(TVariant("1"), TVariant(1)), EVariantError);
}

}  // namespace
}  // namespace cvp
