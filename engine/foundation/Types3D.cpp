/*
 * Fills the records that collect intersection results and converts vectors, colours and line
 * widths between their forms. The 2D and 3D records share AddPoint, which keeps points and both
 * parameter lists at equal length, and SwapParams, which exchanges the two parameter lists. The
 * colour functions come down to one pair: ColorToVector4F splits a packed colour and
 * ChannelsToColor builds one, with the dynamic vectors read through At, so that missing elements
 * count as 0. The line-width functions are each other's inverse over a fixed 64-byte form.
 */
#include "engine/foundation/Types3D.h"

#include <algorithm>
#include <cmath>

namespace cvp {

namespace {

// The smallest normal single, 2^-126, as a double: the clamp bound of parameters.
constexpr double kParamBound = 1.1754943508222875e-38;

// Holds a parameter within 0 to 1: 1.2 gives 1 and -0.3 gives 0. Positive values below the bound
// also become exactly 0. A NaN fails both comparisons and is returned as it came.
double ClampParam(double p) {
    if (p - 1 > kParamBound) return 1;
    if (p < kParamBound) return 0;
    return p;
}

// The place of the next entry; a negative count is treated as an empty list, so it cannot turn
// into a huge index.
std::size_t NextSlot(std::int32_t count) { return count > 0 ? static_cast<std::size_t>(count) : 0; }

template <class Point>
void AddPoint(std::int32_t& count, std::vector<Point>& points, TDoubleArray& params1, TDoubleArray& params2, double p1,
              double p2, const Point& ipt, bool check_range) {
    // The count, not the length of the lists, decides the place. Resizing to slot + 1 drops
    // entries beyond it and fills a gap with default values: with a count of 2 and empty lists the
    // new point goes to index 2, after two filler entries.
    const std::size_t slot = NextSlot(count);
    points.resize(slot + 1);
    params1.resize(slot + 1);
    params2.resize(slot + 1);
    points[slot] = ipt;
    if (check_range) {
        p1 = ClampParam(p1);
        p2 = ClampParam(p2);
    }
    params1[slot] = p1;
    params2[slot] = p2;
    count = static_cast<std::int32_t>(slot + 1);
}

void SwapParams(std::int32_t count, TDoubleArray& params1, TDoubleArray& params2) {
    // Bounded by both lists as well as the count, since Create can set a count while the lists are
    // empty.
    const std::size_t n = std::min({NextSlot(count), params1.size(), params2.size()});
    for (std::size_t i = 0; i < n; ++i) std::swap(params1[i], params2[i]);
}

// Round(channel*255), ties to even, as the integer the sum of the colour is built from.
// A NaN channel counts as 0 and values beyond the 32-bit range are held at its ends,
// so that no conversion is undefined; the sum wraps like the 32-bit colour value.
std::int64_t ChannelByte(float channel) {
    // In the default rounding mode 0.5 gives 127.5 and then 128, the even neighbour.
    double v = std::nearbyint(static_cast<double>(channel) * 255.0);
    if (std::isnan(v)) return 0;
    // NaN has to be dealt with before this line, because clamp would pass it on to the integer
    // conversion.
    v = std::clamp(v, -2147483648.0, 2147483647.0);
    return static_cast<std::int64_t>(v);
}

TColor ChannelsToColor(float r, float g, float b, bool WhiteToBlack) {
    // A channel above 1 also counts as white here, since its difference is negative.
    if (WhiteToBlack && 1.0 - r < PointTolerance && 1.0 - g < PointTolerance && 1.0 - b < PointTolerance) return 0;
    // Red is in the low byte: (1, 0.5, 0) gives 255 + 256 * 128 = 33023, or 0x0080FF. The channels
    // are added and not masked, so one above 1 carries into the next: a red of 2.0 adds 510, which
    // is 0xFE in red and 1 in green. Unsigned arithmetic makes negative channels wrap in a defined
    // way.
    const std::uint64_t sum = static_cast<std::uint64_t>(ChannelByte(r)) +
                              256u * static_cast<std::uint64_t>(ChannelByte(g)) +
                              65536u * static_cast<std::uint64_t>(ChannelByte(b));
    return static_cast<TColor>(static_cast<std::uint32_t>(sum));
}

float At(const TDVector4F& v, std::size_t i) { return i < v.size() ? v[i] : 0.0f; }

}  // namespace

// --- intersection records ---------------------------------------------------

void T2DIntersection::Create(std::int32_t ic) {
    // The lists are emptied but the count is taken from ic, so with a nonzero ic the first Add
    // stores its point at index ic.
    Intersect = Coincident = Touch = false;
    ICount = ic;
    IPoints.clear();
    Params1.clear();
    Params2.clear();
}

void T2DIntersection::Add(double p1, double p2, const TVector2D& ipt, bool check_range) {
    AddPoint(ICount, IPoints, Params1, Params2, p1, p2, ipt, check_range);
    Intersect = true;
}

void T2DIntersection::ChangeParams() {
    if (Intersect) SwapParams(ICount, Params1, Params2);
}

void T3DIntersection::Create(std::int32_t ic) {
    Intersect = Coincident = Touch = false;
    ICount = ic;
    IPoints.clear();
    Params1.clear();
    Params2.clear();
}

void T3DIntersection::Add(double p1, double p2, const TVector3D& ipt, bool check_range) {
    // Takes the count from the list itself, so unlike the 2D record the new point always follows
    // the stored ones, whatever count Create was given.
    ICount = static_cast<std::int32_t>(IPoints.size());
    AddPoint(ICount, IPoints, Params1, Params2, p1, p2, ipt, check_range);
    Intersect = true;
}

void T3DIntersection::ChangeParams() {
    if (Intersect) SwapParams(ICount, Params1, Params2);
}

// Empties the lists only; the flags and ICount stay until the next Create or Add.
void T3DIntersection::Clear() {
    IPoints.clear();
    Params1.clear();
    Params2.clear();
}

// RDist is not emptied here. The next AddISPoint resizes it to ICount + 1, which drops older
// distances: after Create(0) the first one is stored at index 0 of a list of length 1.
void TRaySurfaceIntersection::Create(std::int32_t ic) {
    Intersect = Coincident = Touch = false;
    ICount = ic;
}

void TRaySurfaceIntersection::AddISPoint(double rd) {
    Intersect = true;
    const std::size_t slot = NextSlot(ICount);
    RDist.resize(slot + 1);
    RDist[slot] = rd;
    ICount = static_cast<std::int32_t>(slot + 1);
}

// Holds a single touch point, so a later call replaces the earlier one.
void TRaySurfaceIntersection::AddTouchPoint(double u, double v) {
    Touch = true;
    U_touch = u;
    V_touch = v;
}

void TRaySurfaceIntersection::AddTangPoint(double u, double v) {
    // Both lists take their new length from U_tang, which keeps each u and v at the same index.
    // Neither ICount nor the flags change.
    const std::size_t n = U_tang.size();
    U_tang.resize(n + 1);
    V_tang.resize(n + 1);
    U_tang[n] = u;
    V_tang[n] = v;
}

// --- constructors and conversions -------------------------------------------

TVector4F Vector4FFromDoubles(double x, double y, double z, double w) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(w)};
}

TDVector4F Vector4FVariant(float x, float y, float z, float w) { return {x, y, z, w}; }

TVector2D Vector2DFromTo(const TVector2D& A, const TVector2D& B) { return {B.x - A.x, B.y - A.y}; }

TVector3D Vector3DFromTo(const TVector3D& A, const TVector3D& B) { return {B.x - A.x, B.y - A.y, B.z - A.z}; }

TVector3F Vector3FFromTo(const TVector3F& A, const TVector3F& B) {
    // Subtracts in double and rounds to single once, at the end.
    return {static_cast<float>(static_cast<double>(B.x) - A.x), static_cast<float>(static_cast<double>(B.y) - A.y),
            static_cast<float>(static_cast<double>(B.z) - A.z)};
}

// --- colours ------------------------------------------------------------------

TVector4F ColorToVector4F(TColor c) {
    // The unsigned form makes the shifts plain bit moves. The top byte is ignored and the fourth
    // component is always 1: 0x0080FF gives about (1, 0.502, 0, 1), and Vector4FToColor turns that
    // back into the same colour.
    const auto u = static_cast<std::uint32_t>(c);
    return {static_cast<float>((u & 0xFFu) / 255.0), static_cast<float>(((u >> 8) & 0xFFu) / 255.0),
            static_cast<float>(((u >> 16) & 0xFFu) / 255.0), 1.0f};
}

TDVector4F ColorToDVector4F(TColor c) {
    const TVector4F v = ColorToVector4F(c);
    return {v.x, v.y, v.z, v.w};
}

TColor Vector4FToColor(const TVector4F& v, bool WhiteToBlack) { return ChannelsToColor(v.x, v.y, v.z, WhiteToBlack); }

TColor DVector4FToColor(const TDVector4F& v, bool WhiteToBlack) {
    return ChannelsToColor(At(v, 0), At(v, 1), At(v, 2), WhiteToBlack);
}

// A three-element vector gets a fourth component of 0, not 1.
TVector4F DVector4FToVector4F(const TDVector4F& v) { return {At(v, 0), At(v, 1), At(v, 2), At(v, 3)}; }

// --- byte form of the line-width mapping ---------------------------------------------

std::array<std::uint8_t, 64> LineWidthsMappingToBytes(const std::array<float, 16>& widths) {
    std::array<std::uint8_t, 64> bytes{};
    for (std::size_t i = 0; i < 16; ++i) {
        // Works on the bit pattern, so each value comes back exactly, and shifting fixes the byte
        // order whatever the machine's is: 1.0 is 0x3F800000 and is stored as 00 00 80 3F.
        const auto bits = std::bit_cast<std::uint32_t>(widths[i]);
        for (std::size_t b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<std::uint8_t>(bits >> (8 * b));
    }
    return bytes;
}

bool LineWidthsMappingFromBytes(const std::uint8_t* data, std::size_t size, std::array<float, 16>& widths) {
    // Sixteen singles of 4 bytes make 64. Any other size is refused before widths is touched, so
    // the caller's values stay as they were.
    if (data == nullptr || size != 64) return false;
    for (std::size_t i = 0; i < 16; ++i) {
        std::uint32_t bits = 0;
        for (std::size_t b = 0; b < 4; ++b) bits |= static_cast<std::uint32_t>(data[4 * i + b]) << (8 * b);
        widths[i] = std::bit_cast<float>(bits);
    }
    return true;
}

}  // namespace cvp
