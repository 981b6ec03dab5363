#include <gtest/gtest.h>

#include <random>

#include "engine/geometry/VertexList.h"

namespace cvp {
namespace {

TVector3D P(double k) { return {k, k + 0.25, -k}; }

void ExpectSame(const TVertexList& l, const TVector3DArray& v, int step) {
    ASSERT_EQ(l.size(), v.size()) << "step " << step;
    EXPECT_TRUE(l == v) << "step " << step;
    EXPECT_EQ(l.empty(), v.empty());
    EXPECT_GE(l.capacity(), l.size());
    EXPECT_EQ(l.ToArray(), v);
}

// Random edits applied to a list and to a std::vector end alike, across the step from points
// held in place to points on the heap and back to short lists.
TEST(VertexList, EditsMatchAVector) {
    std::mt19937 rng(40);
    TVertexList l;
    TVector3DArray v;
    for (int step = 0; step < 4000; ++step) {
        const int op = static_cast<int>(rng() % 9);
        const double k = step;
        const std::size_t n = v.size();
        switch (op) {
            case 0: l.push_back(P(k)), v.push_back(P(k)); break;
            case 1:
                if (n) l.pop_back(), v.pop_back();
                break;
            case 2: {
                const std::size_t m = rng() % 7;
                l.resize(m, P(k)), v.resize(m, P(k));
                break;
            }
            case 3: {
                const std::size_t at = n ? rng() % (n + 1) : 0;
                const TVector3DArray items{P(k), P(k + 1), P(k + 2)};
                l.insert(l.begin() + at, items.begin(), items.end());
                v.insert(v.begin() + at, items.begin(), items.end());
                break;
            }
            case 4:
                if (n) {
                    const std::size_t a = rng() % n, b = a + rng() % (n - a + 1);
                    l.erase(l.begin() + a, l.begin() + b), v.erase(v.begin() + a, v.begin() + b);
                }
                break;
            case 5: {
                const std::size_t m = rng() % 5;
                l.assign(m, P(k)), v.assign(m, P(k));
                break;
            }
            case 6: l.clear(), v.clear(); break;
            case 7:
                if (n) {
                    const std::size_t i = rng() % n;
                    l[i] = P(-k), v[i] = P(-k);
                }
                break;
            default: {
                TVertexList copy(l);
                l = std::move(copy);
                EXPECT_TRUE(copy.empty());
            }
        }
        ExpectSame(l, v, step);
    }
}

// Points of the list itself handed back to it stay valid while the list grows.
TEST(VertexList, OwnPointsAsArguments) {
    TVertexList l{P(0), P(1)};  // full in place: the next point moves the list to the heap
    l.push_back(l[0]);
    EXPECT_EQ(l.ToArray(), (TVector3DArray{P(0), P(1), P(0)}));
    l.insert(l.begin() + 1, l.begin(), l.end());
    EXPECT_EQ(l.ToArray(), (TVector3DArray{P(0), P(0), P(1), P(0), P(1), P(0)}));
    l.assign(l.begin() + 2, l.begin() + 4);
    EXPECT_EQ(l.ToArray(), (TVector3DArray{P(1), P(0)}));
    l.resize(5, l[0]);
    EXPECT_EQ(l.ToArray(), (TVector3DArray{P(1), P(0), P(1), P(1), P(1)}));
}

// Copies are independent; a moved-from list is empty and usable, held in place or not.
TEST(VertexList, CopyAndMove) {
    for (const std::size_t n : {std::size_t{0}, std::size_t{2}, std::size_t{9}}) {
        TVertexList a;
        for (std::size_t i = 0; i < n; ++i) a.push_back(P(static_cast<double>(i)));
        const TVector3DArray want = a.ToArray();
        TVertexList b = a;
        if (n) b[0] = P(99);
        EXPECT_EQ(a.ToArray(), want) << n;
        TVertexList c = std::move(a);
        EXPECT_EQ(c.ToArray(), want) << n;
        EXPECT_TRUE(a.empty()) << n;
        a.push_back(P(7));
        EXPECT_EQ(a.ToArray(), (TVector3DArray{P(7)})) << n;
        swap(a, c);
        EXPECT_EQ(a.ToArray(), want) << n;
        EXPECT_EQ(c.ToArray(), (TVector3DArray{P(7)})) << n;
        const TVector3DArray from(want);
        EXPECT_TRUE(TVertexList(from) == from) << n;
        TVector3DSpan s = a;
        EXPECT_EQ(TVector3DArray(s.begin(), s.end()), want) << n;
    }
}

}  // namespace
}  // namespace cvp
