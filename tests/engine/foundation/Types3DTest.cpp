/*
 * Exercises intersection records, packed colours, value-type conversions and element codes. The
 * record tests follow one order of calls: Create sets the starting count, Add stores a point with
 * its two parameters, and later calls swap or restart what has been gathered. The colour tests go
 * from float channels to a packed integer and back, while the vocabulary tests fix enum values,
 * set masks and byte layouts. No test depends on another having run. Where values are compared
 * exactly, a changed rounding step or bit position fails the test.
 */
#include "engine/foundation/Types3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace cvp {
namespace {

TEST(IntersectionRecord, AddClampsParametersOnlyWhenAsked) {
    struct Case {
        double p;
        double clamped;
    };
    // 1e-40 already lies between 0 and 1, yet the clamped result is exactly 0, so the lower limit
    // snaps tiny positive values and is not a plain comparison with zero.
    const Case cases[] = {{1.0000001, 1}, {-0.25, 0}, {1e-40, 0}, {0.5, 0.5}, {1, 1}, {0, 0}};
    for (const Case& c : cases) {
        T3DIntersection r;
        r.Create(0);
        // Both calls go into one record: index 0 holds the clamped pair and index 1 the raw pair,
        // which shows that clamping one entry leaves the next alone.
        r.Add(c.p, c.p, {1, 2, 3}, true);
        r.Add(c.p, c.p, {1, 2, 3}, false);
        ASSERT_EQ(r.ICount, 2);
        EXPECT_EQ(r.Params1[0], c.clamped) << c.p;
        EXPECT_EQ(r.Params2[0], c.clamped) << c.p;
        EXPECT_EQ(r.Params1[1], c.p) << c.p;
    }
}

TEST(IntersectionRecord, TwoDAddsCountAndSwapParameters) {
    T2DIntersection r;
    r.Create(0);
    EXPECT_FALSE(r.Intersect);
    r.Add(0.1, 0.9, {1, 1}, false);
    r.Add(0.2, 0.8, {2, 2}, false);
    r.Add(0.3, 0.7, {3, 3}, false);
    EXPECT_TRUE(r.Intersect);
    ASSERT_EQ(r.ICount, 3);
    ASSERT_EQ(r.IPoints.size(), 3u);
    ASSERT_EQ(r.Params1.size(), 3u);
    ASSERT_EQ(r.Params2.size(), 3u);
    EXPECT_EQ(r.IPoints[2], (TVector2D{3, 3}));
    // The swap exchanges the two parameter arrays as a whole, as if the intersected curves had
    // changed places; the points and their order are not part of it.
    r.ChangeParams();
    EXPECT_EQ(r.Params1, (TDoubleArray{0.9, 0.8, 0.7}));
    EXPECT_EQ(r.Params2, (TDoubleArray{0.1, 0.2, 0.3}));

    // Create resets flags and arrays; ChangeParams does nothing without Intersect.
    r.Create(0);
    EXPECT_FALSE(r.Intersect);
    EXPECT_TRUE(r.IPoints.empty());
    // The arrays are filled by hand because Add would also set Intersect. With the flag still
    // false, the unchanged Params1 shows that the flag, not the array contents, decides whether a
    // swap happens.
    r.Params1 = {1};
    r.Params2 = {2};
    r.ChangeParams();
    EXPECT_EQ(r.Params1, (TDoubleArray{1}));
}

TEST(IntersectionRecord, TwoDAddWritesAtICount) {
    // The 2D record takes its position from ICount as Create left it.
    T2DIntersection r;
    // Create(2) leaves ICount at 2, so the next Add writes index 2, the arrays grow to three
    // entries and the count becomes 3. A caller that wants an empty record has to pass 0.
    r.Create(2);
    r.Add(0.5, 0.25, {7, 8}, false);
    EXPECT_EQ(r.ICount, 3);
    ASSERT_EQ(r.IPoints.size(), 3u);
    EXPECT_EQ(r.IPoints[2], (TVector2D{7, 8}));
    EXPECT_EQ(r.Params1[2], 0.5);
    // A negative count starts at position 0 rather than failing.
    r.Create(-4);
    r.Add(0.5, 0.25, {7, 8}, false);
    EXPECT_EQ(r.ICount, 1);
    EXPECT_EQ(r.IPoints.size(), 1u);
}

TEST(IntersectionRecord, ThreeDClearRestartsAtZero) {
    T3DIntersection r;
    r.Create(0);
    r.Add(0.1, 0.2, {1, 0, 0}, false);
    r.Add(0.3, 0.4, {2, 0, 0}, false);
    r.Coincident = true;
    // Clear defers its effect: the flags and ICount keep their old values, and it is the next Add
    // that starts again at index 0. Until then ICount still reads 2, so it must not be taken as
    // the number of new points.
    r.Clear();
    EXPECT_TRUE(r.Intersect);
    EXPECT_TRUE(r.Coincident);
    EXPECT_EQ(r.ICount, 2);
    r.Add(0.5, 0.6, {3, 0, 0}, false);
    EXPECT_EQ(r.ICount, 1);
    ASSERT_EQ(r.IPoints.size(), 1u);
    EXPECT_EQ(r.IPoints[0], (TVector3D{3, 0, 0}));
    EXPECT_EQ(r.Params2, (TDoubleArray{0.6}));
}

// The three kinds of result are stored differently. Surface points append to RDist and raise
// ICount, tangent points append to their own arrays without counting, and a touch point overwrites
// the previous one. U_touch survives Create, so it has meaning only while Touch is true.
TEST(IntersectionRecord, RaySurface) {
    TRaySurfaceIntersection r;
    r.AddTouchPoint(0.1, 0.2);
    r.Create(0);
    EXPECT_FALSE(r.Touch);
    EXPECT_EQ(r.U_touch, 0.1);  // Create keeps the touch point
    r.AddISPoint(2.5);
    r.AddISPoint(4.0);
    EXPECT_TRUE(r.Intersect);
    EXPECT_EQ(r.ICount, 2);
    EXPECT_EQ(r.RDist, (TDoubleArray{2.5, 4.0}));
    r.AddTouchPoint(0.3, 0.4);
    r.AddTouchPoint(0.5, 0.6);
    EXPECT_TRUE(r.Touch);
    EXPECT_EQ(r.U_touch, 0.5);
    EXPECT_EQ(r.V_touch, 0.6);
    r.AddTangPoint(1, 2);
    r.AddTangPoint(3, 4);
    EXPECT_EQ(r.U_tang, (TDoubleArray{1, 3}));
    EXPECT_EQ(r.V_tang, (TDoubleArray{2, 4}));
    EXPECT_EQ(r.ICount, 2);
}

// Red sits in the lowest byte and blue in the third: 0.6, 0.4 and 0.2 times 255 are 153, 102 and
// 51, or 0x99, 0x66 and 0x33, giving 0x00336699. With whiteToBlack set, a colour within 1e-4 of
// white becomes 0; 0.99995 is about 5e-5 away and qualifies.
TEST(Colors, Vector4FToColor) {
    struct Case {
        TVector4F v;
        bool whiteToBlack;
        TColor expected;
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, false, 0x00FFFFFF},
        {{1, 1, 1, 1}, true, 0},
        {{0.99995f, 1, 1, 1}, true, 0},
        // The single 0.9999 is 0.99989998..., so 1 - R exceeds 1e-4.
        {{0.9999f, 1, 1, 1}, true, 0x00FFFFFF},
        {{0.6f, 0.4f, 0.2f, 0}, false, 0x00336699},
        // 0.5*255 = 127.5 and 1.5*255 = 382.5 round to the even neighbour.
        {{0.5f, 0, 0, 1}, false, 128},
        {{1.5f, 0, 0, 1}, false, 382},
        // Channels are not clamped: red 306 spills into green.
        {{1.2f, 0, 0, 1}, false, 306},
        // Alpha is ignored.
        {{0, 0, 1, 0.3f}, false, 0x00FF0000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vector4FToColor(c.v, c.whiteToBlack), c.expected) << c.v.x << " " << c.v.y << " " << c.v.z;
}

TEST(Colors, NonFiniteChannelsGiveNoUndefinedConversion) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The NaN red channel contributes 0 and leaves green intact at 0xFF in the second byte.
    EXPECT_EQ(Vector4FToColor({nan, 1, 0, 1}, false), 0x0000FF00);
    EXPECT_EQ(Vector4FToColor({0, 0, 0, 1}, false), 0);
    // Huge values wrap like the 32-bit colour value instead of being undefined.
    const TColor big = Vector4FToColor({std::numeric_limits<float>::infinity(), 0, 0, 1}, false);
    // Infinite red ends as the largest signed 32-bit value; green and blue are zero here and add
    // no bits.
    EXPECT_EQ(big, 2147483647);
}

TEST(Colors, ColorToVectorAndDynamicForms) {
    const TVector4F v = ColorToVector4F(0x00336699);
    // The division by 255 is done in double and narrowed once, so the expected values must be
    // formed the same way for an exact match.
    EXPECT_EQ(v.x, static_cast<float>(0x99 / 255.0));
    EXPECT_EQ(v.y, static_cast<float>(0x66 / 255.0));
    EXPECT_EQ(v.z, static_cast<float>(0x33 / 255.0));
    EXPECT_EQ(v.w, 1.0f);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.2f);
    EXPECT_EQ(ColorToDVector4F(0x00336699), (TDVector4F{v.x, v.y, v.z, 1.0f}));
    // The high byte of the colour value is not a channel.
    EXPECT_EQ(ColorToVector4F(0x7F000000).x, 0.0f);

    // Every byte value survives the round trip.
    for (int b = 0; b < 256; ++b) {
        // Each channel gets its own pattern so that swapped channels would show: b = 200 packs red
        // 200, green 55 and blue 100. The trip back is exact because the float error of b/255,
        // scaled by 255, stays far below the half step that rounding tolerates.
        const TColor c = b | ((255 - b) << 8) | (b / 2) << 16;
        EXPECT_EQ(Vector4FToColor(ColorToVector4F(c), false), c);
        EXPECT_EQ(DVector4FToColor(ColorToDVector4F(c), false), c);
    }
    EXPECT_EQ(DVector4FToColor({1, 1, 1}, true), 0);
    EXPECT_EQ(DVector4FToColor({1}, false), 255);  // missing channels read as 0
    EXPECT_EQ(DVector4FToVector4F({0.1f, 0.2f, 0.3f, 0.4f}), (TVector4F{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(DVector4FToVector4F({}), (TVector4F{}));
    EXPECT_EQ(Vector4FVariant(1, 2, 3, 4), (TDVector4F{1, 2, 3, 4}));
}

TEST(ValueTypes, ConversionsRoundToSingle) {
    const TVector3F f = Vector3DTo3F({0.1, 1e40, -1.0 / 3});
    EXPECT_EQ(f.x, 0.1f);
    // 1e40 is beyond the range of a single, so narrowing overflows to infinity instead of stopping
    // at the largest finite value.
    EXPECT_TRUE(std::isinf(f.y));
    EXPECT_EQ(f.z, static_cast<float>(-1.0 / 3));
    // Widening is exact but does not restore lost digits: the result is the double value of 0.1f,
    // which differs from 0.1.
    EXPECT_EQ(Vector3FTo3D({0.1f, 0, 0}).x, static_cast<double>(0.1f));
    EXPECT_EQ(Vector4FFromDoubles(0.1, 0.2, 0.3, 0.4), (TVector4F{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(Vector2DTo3D({1, 2}), (TVector3D{1, 2, 0}));
    EXPECT_EQ(Vector3DTo2D({1, 2, 3}), (TVector2D{1, 2}));
    // The FromTo functions subtract the first argument from the second, so swapping the arguments
    // reverses the vector.
    EXPECT_EQ(Vector3DFromTo({1, 2, 3}, {4, 6, 8}), (TVector3D{3, 4, 5}));
    EXPECT_EQ(Vector2DFromTo({1, 2}, {0, 0}), (TVector2D{-1, -2}));
    // The difference of two singles is formed in double and rounded once.
    const TVector3F d = Vector3FFromTo({16777216.0f, 0, 0}, {1.0f, 0, 0});
    EXPECT_EQ(d.x, -16777215.0f);
}

TEST(ValueTypes, ConstantsAndLayout) {
    // The bit pattern has a zero exponent field, so this is a subnormal single: 0x116C2 is 71362
    // steps of 2^-149, just under 1e-40. Arithmetic that flushes subnormals would turn it into 0.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(PlaneNormalTolerance), 0x000116C2u);
    EXPECT_DOUBLE_EQ(static_cast<double>(PlaneNormalTolerance), 9.99994610111476e-41);
    EXPECT_EQ(MinTessellationAngle, Pi / 128);
    EXPECT_EQ(MaxTessellationAngle, Pi / 2);
    // In a flat 4x4 array the diagonal falls on indices 0, 5, 10 and 15, the multiples of 5,
    // whether rows or columns come first.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(IdentityMatrix[i], (i % 5 == 0) ? 1.0 : 0.0) << i;
    // Equal sizes mean there is no padding between or after the components.
    static_assert(sizeof(TMatrix4x4D) == 16 * sizeof(double));
    static_assert(sizeof(TVector3F) == 3 * sizeof(float));
    static_assert(sizeof(TFrustumVolume) == 24 * sizeof(double));
    TVector3D v{1, 2, 3};
    // Indexing gives access to the named members themselves, so a write through v[2] is read back
    // as z.
    v[2] = 7;
    EXPECT_EQ(v.z, 7);
    EXPECT_EQ(v[0], 1);
}

TEST(ElementVocabulary, CodesAndSets) {
    static_assert(sizeof(TElementType) == 1);
    static_assert(sizeof(TElementTypeSet) == 8);
    static_assert(sizeof(TRenderModeSet) == 1);
    static_assert(sizeof(THandleTypeSet) == 4);
    // Codes as stored in drawing files.
    EXPECT_EQ(etLine, 2);
    EXPECT_EQ(etComplexShape, 9);
    EXPECT_EQ(etSlab, 12);
    EXPECT_EQ(etCell, 15);
    EXPECT_EQ(etKM3TCell, 19);
    EXPECT_EQ(etTable, 23);
    EXPECT_EQ(etKR3TCell, 26);
    EXPECT_EQ(etBSplineSurface, 29);
    EXPECT_EQ(etPIDPort, 32);
    EXPECT_EQ(etMesh, 34);
    // The count is tied to the last kind, so a kind added after etMesh has to move this
    // expectation along with it.
    EXPECT_EQ(ElementTypeCount, etMesh + 1);
    EXPECT_EQ(htTableBreak, 27);
    EXPECT_EQ(stAxeFromCloud, 8);
    EXPECT_EQ(otDelElement, 6);
    EXPECT_EQ(fmCrossOutside, 3);
    EXPECT_EQ(static_cast<int>(TAlignment::RightTop), 8);
    EXPECT_EQ(static_cast<int>(TFillType::Outline), 2);

    TElementTypeSet s{etLine, etMesh};
    // A code is also its bit position in the mask. etMesh is bit 34, which is why the 1 must be 64
    // bits wide before it is shifted.
    EXPECT_EQ(s.Mask, (std::uint64_t{1} << 2) | (std::uint64_t{1} << 34));
    EXPECT_TRUE(s.Contains(etMesh));
    EXPECT_FALSE(s.Contains(etArc));
    s.Exclude(etLine);
    s.Include(etPoint);
    EXPECT_EQ(s.Mask, (std::uint64_t{1} << 1) | (std::uint64_t{1} << 34));
    EXPECT_EQ(TElementTypeSet::FromMask(s.Mask), s);
    THandleTypeSet h{htTableBreak};
    EXPECT_EQ(h.Mask, 1u << 27);
    // Bits 35 to 63 name no element kind and stay clear; so does a value past the last kind.
    EXPECT_EQ(TElementTypeSet::FromMask(~std::uint64_t{0}).Mask, (std::uint64_t{1} << 35) - 1);
    TElementTypeSet t;
    t.Include(static_cast<TElementType>(40));
    EXPECT_TRUE(t.Empty());
    EXPECT_FALSE(TElementTypeSet::FromMask(~std::uint64_t{0}).Contains(static_cast<TElementType>(63)));
}

TEST(ElementVocabulary, BitMasks) {
    EXPECT_EQ(BitMasks[0], 1u);
    EXPECT_EQ(BitMasks[15], 0x8000u);
    EXPECT_EQ(BitMasks[63], 0x8000000000000000ull);
    // Powers of two up to 2^63 are exact in a double, so comparing the integer mask with ldexp
    // loses nothing.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(BitMasks[static_cast<std::size_t>(i)], std::ldexp(1.0, i)) << i;
    const std::uint16_t pattern = 0xF0F0;
    for (int j = 0; j < 16; ++j) {
        // The pattern 0xF0F0 has bits 4 to 7 and 12 to 15 set, the same positions the expected
        // expression lists.
        const bool set = (BitMasks[static_cast<std::size_t>(j)] & pattern) == BitMasks[static_cast<std::size_t>(j)];
        EXPECT_EQ(set, (j >= 4 && j <= 7) || j >= 12) << j;
    }
}

TEST(ElementVocabulary, HeaderTextsAreValuesOfTheirOwn) {
    TPLElementHeader a;
    EXPECT_TRUE(a.Group.empty());
    EXPECT_EQ(a.Group, "");
    EXPECT_EQ(a.AppCode.str(), std::string());
    a.Group = "Pump";
    a.AppCode = std::string("KM3");
    // A copy owns its texts: changing or clearing one side leaves the other as it was.
    TPLElementHeader b = a;
    b.Group = "Tee";
    b.AppCode = "";
    EXPECT_EQ(a.Group, "Pump");
    EXPECT_EQ(a.AppCode, "KM3");
    EXPECT_EQ(b.Group, "Tee");
    EXPECT_TRUE(b.AppCode.empty());
    a = b;
    b.Group = "Щит 1";
    EXPECT_EQ(a.Group, "Tee");
    // Sizes count bytes, not letters. In UTF-8 each of the three Cyrillic letters takes two bytes,
    // so the text is 8 bytes long and the two-byte prefix below is one whole letter.
    EXPECT_EQ(b.Group.size(), std::string("Щит 1").size());
    const std::string& text = b.Group;
    EXPECT_EQ(text, "Щит 1");
    EXPECT_EQ(std::string_view(b.Group).substr(0, 2), "Щ");
    TPLElementHeader moved = std::move(b);
    EXPECT_EQ(moved.Group, "Щит 1");
}

// The paper widths start as the pen series, each line width heavier than the one before.
TEST(ElementVocabulary, LineWidthsDefaultToThePenSeriesAndKeepTheirByteForm) {
    TRenderSettings rs;
    EXPECT_EQ(rs.LineWidthsMapping, DefaultLineWidthsMapping);
    EXPECT_FLOAT_EQ(rs.LineWidthsMapping[0], 0.18f);
    EXPECT_FLOAT_EQ(rs.LineWidthsMapping[5], 1.0f);
    // Starting at 1 lets each width be compared with its predecessor; equal neighbours would fail
    // too.
    for (std::size_t i = 1; i < rs.LineWidthsMapping.size(); ++i)
        EXPECT_LT(rs.LineWidthsMapping[i - 1], rs.LineWidthsMapping[i]) << i;
    // These values are exact in binary, so their bytes are known in advance. Width i occupies
    // bytes 4*i to 4*i+3, which puts index 1 at bytes 4 to 7 and index 15 at 60 to 63.
    rs.LineWidthsMapping[0] = 1.0f;
    rs.LineWidthsMapping[1] = 0.25f;
    rs.LineWidthsMapping[15] = -2.5f;
    const std::array<std::uint8_t, 64> bytes = LineWidthsMappingToBytes(rs.LineWidthsMapping);
    // 1.0f is 0x3F800000, stored low byte first.
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[2], 0x80);
    EXPECT_EQ(bytes[3], 0x3F);
    EXPECT_EQ(bytes[7], 0x3E);   // 0.25f is 0x3E800000
    EXPECT_EQ(bytes[63], 0xC0);  // -2.5f is 0xC0200000
    EXPECT_EQ(bytes[62], 0x20);
    std::array<float, 16> back{};
    ASSERT_TRUE(LineWidthsMappingFromBytes(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back, rs.LineWidthsMapping);
    // A value of another size is refused and leaves the widths as they were.
    std::array<float, 16> kept{};
    // The value 3 marks the output so that a partial write to the first entry would be seen. The
    // refused inputs are too short, too long, and null with the right length of 64.
    kept.fill(3);
    EXPECT_FALSE(LineWidthsMappingFromBytes(bytes.data(), 40, kept));
    EXPECT_FALSE(LineWidthsMappingFromBytes(bytes.data(), 65, kept));
    EXPECT_FALSE(LineWidthsMappingFromBytes(nullptr, 64, kept));
    EXPECT_EQ(kept[0], 3.0f);
}

}  // namespace
}  // namespace cvp
