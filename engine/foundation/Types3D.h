// Shared types of the CAD engine: vectors, matrices, planes, fence and frustum
// volumes, dynamic point and index arrays, the engine tolerances, the records in
// which intersection routines return their results, colour conversions, and the
// element vocabulary (element kinds and the other enumerations, element and display
// headers, settings records, event types, the bit-mask table).
//
// Every type is a plain value copied by value. Dynamic arrays are std::vector: a
// copy of a record owns copies of its arrays (no storage is shared on assignment).
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cvp {

// ---------------------------------------------------------------------------
// Tolerances and angle limits
// ---------------------------------------------------------------------------

// Lengths, parallelism and normalisation: a vector not longer than this is zero.
inline constexpr double LengthTolerance = 1e-7;
// Curve parameters and angles in radians: two values this close are one; a sweep this
// close to 2pi is a full turn.
inline constexpr double ParameterTolerance = 1e-7;
// Point coincidence, polygon angle sums, equality of directions, distances of a point
// from the curve or plane it should lie on.
inline constexpr double PointTolerance = 1e-4;
// Angles and sweeps compared coarsely: a sweep this close to 2pi closes an arc, angles
// this close are one axis direction.
inline constexpr double AngleTolerance = 1e-4;
// Curve parameters compared coarsely: a parameter this close to a span end is at it, a
// span shorter than this is empty, two parameters this close are one point.
inline constexpr double SpanTolerance = 1e-4;
// Relative differences: two radii (or a length and its expected value) whose difference
// is below this fraction of the larger are equal.
inline constexpr double RelativeTolerance = 1e-4;
// Loose checks of computed results: a point this far (or this fraction of a radius) off
// the curve or plane it was computed on, concentric centres, tangents parallel where two
// curves touch, the distance of a contour from its plane.
inline constexpr double CoarseTolerance = 0.001;
// Checks relaxed on purpose: joints and plane of a contour added unchecked, a point's
// distance from a conic's plane in the containment test, coplanarity of two lines.
inline constexpr double LooseTolerance = 0.01;
// Rounding noise of double arithmetic: discriminants, leading coefficients and cross
// products not above this are zero.
inline constexpr double RoundoffTolerance = 1e-12;
// Roots that closed forms place just outside 0..1 (or dash ends that meet) by rounding.
inline constexpr double RoundingSlack = 1e-9;
// Smallest divisor: a length divided by stays finite when the length is zero.
inline constexpr double DivisorFloor = 1e-300;
// Chord tolerance of the fine outline sampling that areas are computed from.
inline constexpr double AreaChordTolerance = 1e-5;
// Residual up to which a root of a cubic span intersection is accepted, per unit of the
// spans' size (at least one unit).
inline constexpr double SpanRootTolerance = 1e-5;
// A direction whose unit cross product with the view has a squared length below this
// is seen end-on.
inline constexpr double EndOnTolerance = 3e-4;
// 1e-40 held as a single (the subnormal 9.99994610111476e-41): a plane is normalised
// only when its normal is longer; also the discriminant threshold of CubicRootsTrig.
inline constexpr float PlaneNormalTolerance = std::bit_cast<float>(std::uint32_t{0x000116C2u});
// Smallest and largest angular step that curves request from curve tessellation.
inline constexpr double MinTessellationAngle = 0.02454369260617026;  // pi/128
inline constexpr double MaxTessellationAngle = 1.5707963267948966;   // pi/2

inline constexpr double Pi = 3.141592653589793;
inline constexpr double TwoPi = 6.283185307179586;

// ---------------------------------------------------------------------------
// Fixed-size vectors
// ---------------------------------------------------------------------------

struct TVector2D {
    double x = 0, y = 0;
    double& operator[](int i) { return i == 0 ? x : y; }
    const double& operator[](int i) const { return i == 0 ? x : y; }
    bool operator==(const TVector2D&) const = default;
};

struct TVector3D {
    double x = 0, y = 0, z = 0;
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    const double& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    bool operator==(const TVector3D&) const = default;
};

struct TVector4D {
    double x = 0, y = 0, z = 0, w = 0;
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    const double& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    bool operator==(const TVector4D&) const = default;
};

struct TVector3F {
    float x = 0, y = 0, z = 0;
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    const float& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    bool operator==(const TVector3F&) const = default;
};

// Four singles; as a colour, x y z w are red, green, blue and alpha in 0..1.
struct TVector4F {
    float x = 0, y = 0, z = 0, w = 0;
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    const float& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    bool operator==(const TVector4F&) const = default;
};

// An RGB colour of three bytes (the colours of editing grips).
struct TVector3B {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const TVector3B&) const = default;
};

using PVector3F = TVector3F*;
using PVector3D = TVector3D*;

// A viewport in pixels as OpenGL reports it: x, y, width, height.
using TViewport = std::array<std::int32_t, 4>;

// The plane a*x + b*y + c*z + d = 0; (a, b, c) is its normal.
struct TPlane {
    double a = 0, b = 0, c = 0, d = 0;
    bool operator==(const TPlane&) const = default;
};

// A 4x4 transformation, column by column: element (row r, column c) is m[4*c + r];
// columns 0..2 are the images of the axes, m[12..14] the translation. The product
// A*B applied to a point applies B first. The layout is the one OpenGL expects.
struct TMatrix4x4D {
    double m[16] = {};
    double& operator[](int i) { return m[i]; }
    const double& operator[](int i) const { return m[i]; }
    const double* data() const { return m; }
    bool operator==(const TMatrix4x4D&) const = default;
};

// The four side planes of the prism a fence rectangle sweeps along the view; a point
// is inside when its value is non-negative for every plane.
using TFenceVolume = std::array<TPlane, 4>;
// Six planes with inward normals: left, right, bottom, top, far, near.
using TFrustumVolume = std::array<TPlane, 6>;
// Entry i is the RGBA colour of colour index i.
using TColorTable = std::array<TVector4F, 256>;
// One tessellated primitive: the OpenGL primitive kind and its vertex count.
using TTessMode = std::array<std::uint32_t, 2>;

// ---------------------------------------------------------------------------
// Dynamic arrays
// ---------------------------------------------------------------------------

using TVector = std::vector<double>;    // polynomial coefficients and roots
using TDVector4F = std::vector<float>;  // a colour as R, G, B, A
using TVector2DArray = std::vector<TVector2D>;
using TVector3FArray = std::vector<TVector3F>;
using TVector3DArray = std::vector<TVector3D>;
// Points read in place, from a vector or from a geometry's vertex list.
using TVector3DSpan = std::span<const TVector3D>;
using TVector4DArray = std::vector<TVector4D>;
using TVector3FArray2 = std::vector<TVector3FArray>;
using TVector3DArray2 = std::vector<TVector3DArray>;
using TDRange3D = std::vector<double>;
using TBooleanArray = std::vector<bool>;
using TByteArray = std::vector<std::uint8_t>;
using TNativeIntArray = std::vector<std::intptr_t>;
using TNativeIntArray2 = std::vector<TNativeIntArray>;
using TWordArray = std::vector<std::uint16_t>;
using TWordArray2 = std::vector<TWordArray>;
using TInt64Array = std::vector<std::int64_t>;
using TSingleArray = std::vector<float>;
using TDoubleArray = std::vector<double>;
using TDoubleArray2 = std::vector<TDoubleArray>;
using TSingleArray2 = std::vector<TSingleArray>;
using TStringArray = std::vector<std::string>;
using TTessModeArray = std::vector<TTessMode>;

// ---------------------------------------------------------------------------
// Small records
// ---------------------------------------------------------------------------

// A construction context that a geometry object keeps: an object and data of its
// own. Neither reference owns what it points to.
struct TConstructData {
    void* Obj = nullptr;
    void* Data = nullptr;
};

struct TSurfaceData {
    TVector3D pt;  // a point on a surface
    TVector3F n;   // the surface normal there
    TVector3F uv;  // tangent direction along u
    TVector3F vv;  // tangent direction along v
};

struct T2DRectangle {
    std::array<TVector2D, 4> pt;   // the corners
    std::array<TVector2D, 4> dir;  // one direction per side
};

// Axis-aligned boxes; the all-zero range is the "empty" value.
struct TRange2D {
    double Xmin = 0, Ymin = 0, Xmax = 0, Ymax = 0;
    bool operator==(const TRange2D&) const = default;
};

struct TRange3D {
    double Xmin = 0, Ymin = 0, Zmin = 0, Xmax = 0, Ymax = 0, Zmax = 0;
    bool operator==(const TRange3D&) const = default;
};

// ---------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------

inline constexpr TVector2D ZeroVector2D{0, 0};
inline constexpr TVector3D ZeroVector3D{0, 0, 0};
inline constexpr TVector3D XAxis3D{1, 0, 0};
inline constexpr TVector3D YAxis3D{0, 1, 0};
inline constexpr TVector3D ZAxis3D{0, 0, 1};
inline constexpr TVector3F XAxis3F{1, 0, 0};
inline constexpr TVector3F YAxis3F{0, 1, 0};
inline constexpr TVector3F ZAxis3F{0, 0, 1};
inline constexpr TVector3F NegXAxis3F{-1, 0, 0};
inline constexpr TVector3F NegYAxis3F{0, -1, 0};
inline constexpr TVector3F NegZAxis3F{0, 0, -1};
inline constexpr TMatrix4x4D IdentityMatrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// ---------------------------------------------------------------------------
// Intersection results
// ---------------------------------------------------------------------------

// Intersection of two 2D operands: points with their parameters on both operands.
struct T2DIntersection {
    bool Intersect = false;
    bool Coincident = false;
    bool Touch = false;
    std::int32_t ICount = 0;
    TVector2DArray IPoints;
    TDoubleArray Params1;
    TDoubleArray Params2;

    void Create(std::int32_t ic);
    // Appends a point at position ICount; with check_range the parameters are
    // clamped to the curve parameter range 0..1.
    void Add(double p1, double p2, const TVector2D& ipt, bool check_range);
    // Exchanges Params1 and Params2 (the routine computed with its operands swapped).
    void ChangeParams();
};

// The same for 3D operands; Add takes its position from the length of IPoints.
struct T3DIntersection {
    bool Intersect = false;
    bool Coincident = false;
    bool Touch = false;
    std::int32_t ICount = 0;
    TVector3DArray IPoints;
    TDoubleArray Params1;
    TDoubleArray Params2;

    void Create(std::int32_t ic);
    void Add(double p1, double p2, const TVector3D& ipt, bool check_range);
    void ChangeParams();
    // Empties the arrays; flags and ICount stay.
    void Clear();
};

// A ray against a parametric surface.
struct TRaySurfaceIntersection {
    bool Intersect = false;
    bool Touch = false;
    bool Coincident = false;
    std::int32_t ICount = 0;
    double U_touch = 0;
    double V_touch = 0;
    TDoubleArray U_tang;
    TDoubleArray V_tang;
    TDoubleArray RDist;

    // Resets the flags and the count; arrays and the touch point stay.
    void Create(std::int32_t ic);
    void AddISPoint(double rd);
    void AddTouchPoint(double u, double v);
    void AddTangPoint(double u, double v);
};

// ---------------------------------------------------------------------------
// Constructors and conversions
// ---------------------------------------------------------------------------

inline constexpr TVector2D Vector2D(double x, double y) { return {x, y}; }
inline constexpr TVector3D Vector3D(double x, double y, double z) { return {x, y, z}; }
inline constexpr TVector4D Vector4D(double x, double y, double z, double w) { return {x, y, z, w}; }
inline constexpr TVector3F Vector3F(float x, float y, float z) { return {x, y, z}; }
inline constexpr TVector4F Vector4F(float x, float y, float z, float w) { return {x, y, z, w}; }
inline constexpr TVector3B Vector3B(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b}; }
// Each value rounded to single.
TVector4F Vector4FFromDoubles(double x, double y, double z, double w);
// The four values as a dynamic colour array (the payload of variant-typed settings).
TDVector4F Vector4FVariant(float x, float y, float z, float w);

inline constexpr TVector2D Vector3DTo2D(const TVector3D& v) { return {v.x, v.y}; }
inline constexpr TVector2D Vector3FTo2D(const TVector3F& v) { return {v.x, v.y}; }
inline constexpr TVector3D Vector2DTo3D(const TVector2D& v) { return {v.x, v.y, 0}; }
inline constexpr TVector3F Vector2DTo3F(const TVector2D& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), 0};
}
inline constexpr TVector3F Vector3DTo3F(const TVector3D& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
inline constexpr TVector3F Vector3DToVector3F(const TVector3D& v) { return Vector3DTo3F(v); }
inline constexpr TVector3D Vector3FTo3D(const TVector3F& v) { return {v.x, v.y, v.z}; }
inline constexpr TVector3D Vector3FToVector3D(const TVector3F& v) { return Vector3FTo3D(v); }
inline constexpr TVector3D Vector3DCopy(const TVector3D& v) { return v; }
inline constexpr TVector3D Vector3DAssign(const TVector3D& v) { return v; }
// B - A.
TVector2D Vector2DFromTo(const TVector2D& A, const TVector2D& B);
TVector3D Vector3DFromTo(const TVector3D& A, const TVector3D& B);
TVector3F Vector3FFromTo(const TVector3F& A, const TVector3F& B);

// ---------------------------------------------------------------------------
// Colours: a Windows colour value 0x00BBGGRR (red in the low byte)
// ---------------------------------------------------------------------------

using TColor = std::int32_t;

TVector4F ColorToVector4F(TColor c);
TDVector4F ColorToDVector4F(TColor c);
// Round(channel*255) per channel, ties to even, R + 256*G + 65536*B; alpha ignored,
// channels not clamped. With WhiteToBlack a near-white colour gives black (0).
TColor Vector4FToColor(const TVector4F& v, bool WhiteToBlack);
// v holds R, G, B (and A); missing elements read as 0.
TColor DVector4FToColor(const TDVector4F& v, bool WhiteToBlack);
// The first four elements; missing elements read as 0.
TVector4F DVector4FToVector4F(const TDVector4F& v);

// ===========================================================================
// Element vocabulary
// ===========================================================================

// Enumerations are stored in one byte and numbered from 0 in the order listed.

// Element kinds.
enum TElementType : std::uint8_t {
    etNotDefined,
    etPoint,
    etLine,
    etLineString,
    etArc,
    etShape,
    etCurve,
    etBSpline,
    etComplexChain,
    etComplexShape,
    etText,
    etSphere,
    etSlab,
    etConic,
    etTorus,
    etCell,
    etExtrudedElement,
    etRevolvedElement,
    etTextNode,
    etKM3TCell,
    etPort,
    etRectell,
    etPrism,
    etTable,
    etDimension,
    etCallout,
    etKR3TCell,
    etKW3TCell,
    etPattern,
    etBSplineSurface,
    etPyramid,
    etTransitionElement,
    etPIDPort,
    etPIDCell,
    etMesh
};
inline constexpr int ElementTypeCount = 35;

// A set of the Count members of an enumeration held as a bit mask: bit i stands for
// member i; the bits above the last member are always clear.
template <class E, class Bits, int Count>
struct TEnumSet {
    static_assert(Count > 0 && Count <= static_cast<int>(8 * sizeof(Bits)));
    static constexpr Bits AllMask = Count == static_cast<int>(8 * sizeof(Bits))
                                        ? static_cast<Bits>(~Bits{0})
                                        : static_cast<Bits>((Bits{1} << Count) - 1);
    Bits Mask = 0;

    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> members) {
        for (E e : members) Include(e);
    }
    // A set from a stored mask; bits that name no member are dropped.
    static constexpr TEnumSet FromMask(Bits mask) {
        TEnumSet s;
        s.Mask = static_cast<Bits>(mask & AllMask);
        return s;
    }
    constexpr void Include(E e) { Mask = static_cast<Bits>(Mask | Bit(e)); }
    constexpr void Exclude(E e) { Mask = static_cast<Bits>(Mask & ~Bit(e)); }
    constexpr bool Contains(E e) const { return (Mask & Bit(e)) != 0; }
    constexpr bool Empty() const { return Mask == 0; }
    constexpr bool operator==(const TEnumSet&) const = default;

private:
    // 0 for a value outside the enumeration.
    static constexpr Bits Bit(E e) {
        const auto i = static_cast<unsigned>(e);
        return i < static_cast<unsigned>(Count) ? static_cast<Bits>(Bits{1} << i) : Bits{0};
    }
};

// 8 bytes; bits 35 to 63 are always clear.
using TElementTypeSet = TEnumSet<TElementType, std::uint64_t, ElementTypeCount>;

enum TViewsArrangeType : std::uint8_t { vaTile, vaCascade, vaHorizontal, vaVertical };
enum TFileType : std::uint8_t { ft2D, ft3D, ftCellLibrary };
enum TViewWorkMode : std::uint8_t { vwAll, vwOnly2D, vwOnly3D, vwActiveFile };
enum TRenderMode : std::uint8_t { rmWireframe, rmVisibleEdges, rmFilledVisibleEdges, rmShaded };
using TRenderModeSet = TEnumSet<TRenderMode, std::uint8_t, rmShaded + 1>;
enum class TFillType : std::uint8_t { None, Opaque, Outline };
enum THatchObjectType : std::uint8_t { hotHatch, hotGradient };
enum TPatternType : std::uint8_t { ptCell, ptFromFile, ptUserDefined };
enum THatchStyle : std::uint8_t { hsNormal, hsAlternate, hsOuter };
enum TGradientType : std::uint8_t { gtLinear, gtCurved, gtCylindrical, gtSpherical, gtSemiSpherical };
enum TSnapType : std::uint8_t {
    stKeyPoint,
    stMiddle,
    stNearest,
    stCenter,
    stIntersection,
    stPort,
    stAxe,
    stCloudPoint,
    stAxeFromCloud
};
enum TObjectDirection : std::uint8_t { odClockWise, odCounterClockWise, odError };
enum TDimensionType : std::uint8_t { dtLinear, dtRadial, dtDiameter, dtAngular, dtAngleBetween, dtLinearSegment };
enum TDimensionAlignment : std::uint8_t { daView, daModel, daElement, daArbitrary };
enum TTextPlacement : std::uint8_t { tpAuto, tpManual };
enum TTextOrientation : std::uint8_t { toAlign, toHorizontal, toVertical };
enum TTextLocation : std::uint8_t { tlAbove, tlInline, tlOutside };
enum TAttachmentPoint : std::uint8_t {
    apCenter,
    apNearestEdge,
    apNearestPoint,
    apLeftOrRight,
    apTopOrBottom,
    apFirstStringTop,
    apFirstStringCenter,
    apFirstStringBottom,
    apLastStringCenter,
    apLastStringBottom
};
enum TAnglesFormat : std::uint8_t { afDecimal, afDegrees, afRadians };
enum TTerminatorType : std::uint8_t { ttNone, ttMark, ttArrow, ttTriangle, ttCircle, ttPoint };
enum TDimensionUnits : std::uint8_t { duMaster, duSub };
enum THorizontalAlignment : std::uint8_t { haLeft, haCenter, haRight };
enum TVerticalAlignment : std::uint8_t { vaBottom, vaCenter, vaTop };
enum class TAlignment : std::uint8_t {
    LeftBottom,
    LeftCenter,
    LeftTop,
    CenterBottom,
    CenterCenter,
    CenterTop,
    RightBottom,
    RightCenter,
    RightTop
};
enum TTxtPlacement : std::uint8_t { tpOrigin, tpAboveElement, tpBelowElement, tpOnElement };
enum TTablePartsPlacement : std::uint8_t { tppLeft, tppRight, tppBottom, tppTop };
enum TDrawType : std::uint8_t { dtViewing, dtModeling };
enum TViewOrientation : std::uint8_t { voCustom, voTop, voBottom, voFront, voBack, voLeft, voRight, voIso };
enum TViewNavigationMode : std::uint8_t { vnNone, vnRotating, vnMoving, vnSliding, vnElevating, vnZooming };
enum TGridOrientation : std::uint8_t { goTop, goFront, goRight, goView };
enum TElementOperationType : std::uint8_t {
    otModEHeader,
    otModDHeader,
    otModElement,
    otFullModElement,
    otEditAttributes,
    otNewElement,
    otDelElement
};
enum TFenceMode : std::uint8_t { fmInside, fmOutside, fmCrossInside, fmCrossOutside };
enum TAddAction : std::uint8_t { aaOverwrite, aaSkip, aaQuery };
enum TLeaderType : std::uint8_t { ltLinear, ltCurve };
enum TFrameType : std::uint8_t { ftNone, ftCircle, ftRectangle, ftTriangle, ftRhomb, ftHexagon, ftOctagon, ftCapsule };
enum TVertexType : std::uint8_t { ctSharp, ctRounded, ctChamfered };
enum TPAttributeType : std::uint8_t { atString, atInt, atFloat, atNull };
enum TSelectionMode : std::uint8_t { smNone, smAll, smNew, smAdd, smSubtract, smInvert };
enum THandleType : std::uint8_t {
    htGeneral,
    htVertex,
    ht3DElementVertex,
    htCenter,
    htOrigin,
    htKeyPoint,
    htAngle,
    htElementProperties,
    htPortExtend,
    htPortMove,
    htPortRotate,
    ht2DRotate,
    ht2DMirror,
    ht3DRotate,
    htClipVolumeVertex,
    htClipVolumePosition,
    htClipVolumeRotate,
    htPlanePosition,
    htText,
    htTable,
    htTableCell,
    htTableCellText,
    htTableRow,
    htTableColumn,
    htTableCellBorderH,
    htTableCellBorderV,
    htTablePartsPlacement,
    htTableBreak
};
using THandleTypeSet = TEnumSet<THandleType, std::uint32_t, htTableBreak + 1>;
enum TColorMode : std::uint8_t { cmRGB, cmGrayscale, cmMonochrome };
enum TContentKind : std::uint8_t { ctAux, ctElements, ctPoints, ctStructureGroups };
enum TFormatType : std::uint8_t { ftNumerical, ftDateTime, ftText };

// --- element header and display header (in memory) -----------------------------

// A short text of an element header (group, application code): one pointer, with storage only
// when the text is not empty, as most elements have none. Reads as a std::string.
class THeaderText {
public:
    THeaderText() = default;
    THeaderText(std::string_view s) { Assign(s); }
    THeaderText(const std::string& s) { Assign(s); }
    THeaderText(const char* s) { Assign(s); }
    THeaderText(const THeaderText& o) { Assign(o.str()); }
    THeaderText(THeaderText&& o) noexcept = default;
    THeaderText& operator=(const THeaderText& o) {
        if (this != &o) Assign(o.str());
        return *this;
    }
    THeaderText& operator=(THeaderText&& o) noexcept = default;
    THeaderText& operator=(std::string_view s) {
        Assign(s);
        return *this;
    }
    THeaderText& operator=(const std::string& s) { return *this = std::string_view(s); }
    THeaderText& operator=(const char* s) { return *this = std::string_view(s); }

    const std::string& str() const { return FText ? *FText : EmptyText(); }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }
    bool empty() const { return !FText; }
    std::size_t size() const { return str().size(); }
    const char* c_str() const { return str().c_str(); }
    std::string substr(std::size_t pos, std::size_t n = std::string::npos) const { return str().substr(pos, n); }

    friend bool operator==(const THeaderText& a, const THeaderText& b) { return a.str() == b.str(); }
    friend bool operator==(const THeaderText& a, std::string_view b) { return a.str() == b; }
    friend bool operator==(const THeaderText& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const THeaderText& a, const char* b) { return a.str() == b; }

private:
    static const std::string& EmptyText() {
        static const std::string empty;
        return empty;
    }
    void Assign(std::string_view s) {
        if (s.empty())
            FText.reset();
        else if (FText)
            FText->assign(s);
        else
            FText = std::make_unique<std::string>(s);
    }
    std::unique_ptr<std::string> FText;
};

// The small fields lie together (no padding between them): every element object holds one.
struct TPLElementHeader {
    std::int32_t ID = 0;         // identifier in the drawing file
    std::int32_t ComplexId = 0;  // the complex element that owns this one
    std::int32_t Size = 0;       // size of the element's record in the file
    std::uint16_t Level = 0;
    std::uint16_t Aspect = 0;
    TElementType ElementType = etNotDefined;
    bool Deleted = false;
    bool ReadOnly = false;
    std::intptr_t Tag = 0;  // free for the program's use
    THeaderText Group;
    THeaderText AppCode;
    TRange3D Range;  // bounding box
};

struct TPLDisplayHeader {
    std::uint8_t Color = 0;  // index into the colour table
    float AlphaValue = 0;
    std::uint8_t LineWidth = 0;   // line-width index
    std::uint16_t LineStyle = 0;  // line-style number
};

// --- platform values held by settings records ----------------------------------

// The fields of a Windows logical font; the face name is UTF-8 (at most 31 characters).
struct TLogFont {
    std::int32_t lfHeight = 0;
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    std::string lfFaceName;
};

// A rectangle in view pixels (left and top inclusive, right and bottom exclusive).
struct TPixelRect {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Mouse buttons, shift states and the close action of a form, as the engine's events
// receive them.
enum TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };
enum TShiftStateItem : std::uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TEnumSet<TShiftStateItem, std::uint8_t, ssDouble + 1>;
enum TCloseAction : std::uint8_t { caNone, caHide, caFree, caMinimize };

// --- settings and state records --------------------------------------------------

struct TLineStyle {
    std::string Name;
    std::string Description;
    std::uint16_t Pattern = 0;  // 16-step dash pattern, bit j for step j
    std::uint16_t AltPattern = 0;
    std::int32_t ScaleFactor = 0;
};
using TLineStylesCollection = std::vector<TLineStyle>;
using PLineStylesCollection = TLineStylesCollection*;

struct TSelElement {
    std::uintptr_t EAddr = 0;  // reference of a picked element
    float EDepth = 0;
};
using TSelectionBuffer = std::vector<TSelElement>;

struct TViewInfo {
    std::int32_t ElementsCount = 0;
    std::int32_t TrianglesCount = 0;
};

struct TOrigin {
    bool Active = false;
    TVector3D Position;
};

struct TFence {
    bool Active = false;
    std::int32_t View = 0;
    TVector3D LeftTop, RightTop, LeftBottom, RightBottom;  // corners in model space
    double Width = 0, Height = 0;
    TPixelRect ViewRect;
};

struct TLevelInfo {
    std::string Name;
    std::string Description;
    std::uint16_t Number = 0;
    bool Exist = false;
    bool Locked = false;
    bool GlobalDisplay = false;  // True exactly when all eight ViewVisible flags are set
    std::array<bool, 8> ViewVisible{};
};

struct TLevelsInfo {
    std::vector<TLevelInfo> Levels;
    std::uint16_t ActiveLevel = 0;
};

struct TDesignUnit {
    std::string Name;
    std::string ShortName;  // the unit's symbol
    double KWU = 0;         // size of one unit in millimetres
};
using TDesignUnitsCollection = std::vector<TDesignUnit>;

struct TDesignUnits {
    TDesignUnit Master;
    TDesignUnit Sub;
    double KMS = 0;  // ratio of master to sub units
};

struct TFontSettings {
    std::string StyleName;
    TLogFont FontParams;
    float SymbolHeight = 0, SymbolWidth = 0, LineSpace = 0, InterCharSpace = 0;
    bool Underline = false, FixedColor = false;
    TAlignment Alignment = TAlignment::LeftBottom;
    TFillType FillType = TFillType::None;
    std::uint8_t TextColor = 0, FillColor = 0;
    float SlantAngle = 0;
};

// One element affected by an undo operation.
struct TOperandInfo {
    std::int32_t EID = 0, ElementPos = 0, BlobPos = 0, ElementSize = 0, BlobSize = 0;
    TElementOperationType Operation = otModEHeader;
    std::int32_t UndoBlockPos = 0;
    bool IsUse = false;
};
using TOperandInfoArray = std::vector<TOperandInfo>;

struct TValueFormatSettings {
    TFormatType FormatType = ftNumerical;
    std::string FormatString, Prefix, Suffix;
    std::uint8_t IntegerDigits = 0, DecimalDigits = 0, Days = 0, Months = 0, Years = 0, Hours = 0, Minutes = 0,
                 Seconds = 0;
    bool CustomString = false, Thousands = false, TrailingZeros = false, Scientific = false, DateDelimeter = false,
         TimeDelimeter = false, AM_PM = false;
};

struct TDimensionSettings {
    std::string StyleName, TextStyle;
    TTextOrientation TextOrientation = toAlign;
    TTextLocation TextLocation = tlAbove;
    TPLDisplayHeader TextAttr, DimLinesAttr, ExtLinesAttr, TerminatorAttr;
    TTerminatorType TerminatorType = ttNone;
    float TerminatorWidth = 0, TerminatorHeight = 0, ExtLineOffset = 0, ExtLineExtension = 0, LabelVertOffset = 0,
          LabelHorizOffset = 0;
    TDimensionUnits Units = duMaster;
    TAnglesFormat AnglesFormat = afDecimal;
    std::int32_t UnitsPrecision = 0, AnglePrecision = 0;
    bool ShowLabel = false;
    std::string DiamSymbol;
    float Scale = 0;
    bool UseTxtSize = false, CalloutAsLabel = false;
};

struct TCallOutSettings {
    std::string StyleName, TextStyle;
    TTextOrientation TextOrientation = toAlign;
    TPLDisplayHeader LeaderLineAttr, TerminatorAttr, TextAttr, FrameAttr;
    TTerminatorType TerminatorType = ttNone;
    float TerminatorWidth = 0, TerminatorHeight = 0;
    TLeaderType LeaderType = ltLinear;
    bool InlineLeader = false;
    float InlineLeaderLength = 0, LabelVertOffset = 0, LabelHorizOffset = 0;
    TFrameType FrameType = ftNone;
    float FrameWidth = 0, FrameHeight = 0;
    bool FrameAutoSize = false, UseTxtSize = false, UnderlineText = false;
    TAttachmentPoint AttachmentPoint = apCenter;
};

struct TCellBorderAttr {
    bool Enable = false;
    TPLDisplayHeader Attr;
};

struct TTableCellSettings {
    std::string StyleName, TxtStyle, ValueFormat;
    THorizontalAlignment TextAlignmentH = haLeft;
    TVerticalAlignment TextAlignmentV = vaBottom;
    float HorizontalMargins = 0, VerticalMargins = 0, TxtAngle = 0;
    bool WordWrap = false, Filled = false, TxtColorOverride = false;
    std::uint8_t FillColor = 0, TextColor = 0;
    std::string Format;
    std::array<TCellBorderAttr, 2> InsideBorders{};
    std::array<TCellBorderAttr, 4> OutsideBorders{};
};

struct TTableSettings {
    std::string StyleName, TitleStyle, HeaderStyle, FooterStyle, DataStyle;
};

// The active graphic attributes for new elements.
struct TAppGraphicAttributes {
    std::uint8_t Color = 0, FillColor = 0, TextColor = 0, LineWidth = 0;
    std::uint16_t Level = 0, LineStyle = 0, Aspect = 0;
    TFillType FillType = TFillType::None;
    float Transparency = 0;
    TVector4F ColorValue, FillColorValue, TextColorValue;
};
using PAppGraphicAttributes = TAppGraphicAttributes*;

// The paper widths in millimetres of line widths 1 to 16 where none are set: the pen series of
// drawings (0.18 to 2 mm) for 1 to 8, then half a millimetre more a step, so that thin lines print
// thin and each heavier line heavier.
constexpr std::array<float, 16> DefaultLineWidthsMapping{0.18f, 0.25f, 0.35f, 0.5f, 0.7f, 1.0f, 1.4f, 2.0f,
                                                         2.5f,  3.0f,  3.5f,  4.0f, 4.5f, 5.0f, 5.5f, 6.0f};

struct TRenderSettings {
    std::int32_t Lod = 0;
    float GeometryTolerance = 0;
    double Scale = 0, cdx = 0, cdy = 0, cdz = 0;
    TVector4F SelectionColor, HiliteColor, GridColor;
    TDrawType DrawType = dtViewing;
    std::uint16_t Aspects = 0;
    // The paper width in millimetres of each line width 1 to 16.
    std::array<float, 16> LineWidthsMapping = DefaultLineWidthsMapping;
    PLineStylesCollection LineStyles = nullptr;  // not owned
};
using PRenderSettings = TRenderSettings*;

// The byte form of LineWidthsMapping kept in the settings store: 64 bytes, the sixteen
// singles in order, little-endian IEEE 754.
std::array<std::uint8_t, 64> LineWidthsMappingToBytes(const std::array<float, 16>& widths);
// False, with widths unchanged, unless exactly 64 bytes are given.
bool LineWidthsMappingFromBytes(const std::uint8_t* data, std::size_t size, std::array<float, 16>& widths);

struct TAppSettings {
    bool AutoSave = false, BackupFiles = false, FilterMode = false, Opengl11 = false;
    double BackupPeriod = 0;
    bool GridLock = false, DynamicGridSize = false;
    double GridSize = 0;
    TGridOrientation GridOrientation = goTop;
};

struct TCFGVar {
    std::string Name, Def, AppName;
    bool ReadOnly = false, notDeletable = false;
};
using TCFGVars = std::vector<TCFGVar>;

struct TGLMaterial {
    TVector4F Ambient, Diffuse, Specular;
};

struct TGLLight {
    bool Enabled = false;
    TVector4F Position;
    TGLMaterial Material;
};
using TGLLights = std::array<TGLLight, 2>;

struct TViewSettings {
    double dx = 0, dy = 0, dz = 0, AngleX = 0, AngleY = 0, PersAngle = 0, vNear = 0, vFar = 0, vLeft = 0, vRight = 0,
           vTop = 0, vBottom = 0, CenterDistance = 0, Min_vNear = 0;
    TViewOrientation ViewOrient = voCustom;
    TColor FColor = 0, FColorT = 0, FColorB = 0, TxtColor = 0, TxtColorG = 0;
    bool gradient = false, wiremode = false, silhuette = false, hiddenlines = false, perspective = false,
         ShowInfo = false, Fill = false, MultiSampling = false, Transparency = false, ShowAxes = false,
         ShowTextNodes = false, ShowLS = false, ShowLW = false, ShowGrid = false, Mode2D = false,
         AnimateRotation = false, UseClipVolume = false;
    std::int32_t NaviCubeLocation = 0;
};

// The state of one drawing pass of a view, handed to every element's drawing.
struct TViewOptions {
    TFrustumVolume Frustum{};
    double VPSize = 0, PersAngle = 0, Aspect = 0;
    std::int32_t VPPixelSize = 0;
    double PixPerUnit = 0;  // view pixels per model unit
    float LineWidthScaleFactor = 0;
    double DK = 0;
    bool Mode2D = false, Mode = false, HiddenLines = false, Silhouette = false, Perspective = false, Lighting = false,
         SelectionMode = false, ConstructionMode = false, ShowInformation = false, Fill = false, Multisampling = false,
         TransparentMode = false, ShowTextNodes = false, ShowLineStyles = false, ShowLineWeights = false,
         ShowAxes = false, ShowGlobalAxes = false, ShowGrid = false, SnapToGrid = false, UseClipVolume = false,
         GraphicsMode = false, ImageMode = false, MonoColorMode = false, FBO_Enabled = false, VBO_Enabled = false;
    std::int32_t PassNumber = 0, ElementsCount = 0, TransparentCount = 0, TrianglesCount = 0, ViewID = 0;
};
using PViewOptions = TViewOptions*;

struct TClipVolumeData {
    TVector3D Origin;
    TFrustumVolume Planes{};
    double FLength = 0, FWidth = 0, FHeight = 0;  // the box's extents
    double ax = 0, ay = 0, az = 0;                // its rotation angles
};

// --- event types ---------------------------------------------------------------------

class TPLElement;  // a drawing element

using TNotifyEvent = std::function<void(void* Sender)>;
using TCoordinateChange = std::function<void(double x, double y, double z)>;
using TInfoMessage = std::function<void(const std::string& Text)>;
using TVPMouseButtonEvent = std::function<void(void* Sender, TMouseButton Button, TShiftState Shift, std::int32_t vp_x,
                                               std::int32_t vp_y, double X, double Y, double Z)>;
using TVPMouseMoveEvent = std::function<void(void* Sender, TShiftState Shift, std::int32_t vp_x, std::int32_t vp_y,
                                             double X, double Y, double Z)>;
using TVPEvent = std::function<void(void* Sender)>;
using TPChangeListEvent = std::function<void()>;
using TViewEvent = std::function<void(std::int32_t view)>;
using TCloseViewEvent = std::function<void(std::int32_t view, TCloseAction& Action)>;
using TPLBeforeRegisterElementEvent = std::function<void(std::int32_t FileId, TPLElement*& e)>;
using TPLRegisterElementEvent = std::function<void(std::int32_t FileId, TPLElement*& e)>;
using TPLBeforeDeleteElementEvent = std::function<void(std::int32_t FileId, TPLElement*& e)>;
using TPLBeforeSaveElementEvent = std::function<void(std::int32_t FileId, TPLElement*& e, bool& saveSubElements)>;
using TPLSaveElementEvent = std::function<void(std::int32_t FileId, std::int32_t EID)>;
// OpData: the bytes of the operation's memory stream.
using TPLUndoRedoDataEvent = std::function<void(const std::string& OpName, std::vector<std::uint8_t>& OpData)>;
using TPLElementOperationEvent =
    std::function<void(TElementOperationType op_type, std::int32_t FileId, std::int32_t EId)>;
using TPLUndoRedoOperationEvent = std::function<void(std::int32_t opId)>;
using TPLKeyInExecuteEvent = std::function<void(const std::string& KeyIn)>;
using TPickColorProcedure = std::function<void()>;

// The handlers one window of the engine registers with the application object, which
// calls the assigned ones when a list or state changes.
class TAppFormEvents {
public:
    TNotifyEvent OnChangeFilesList;
    TNotifyEvent OnChangeLevelsList;
    TPChangeListEvent OnChangeLineStylesList;
    TPChangeListEvent OnChangeTextStylesList;
    TPChangeListEvent OnChangeTableCellStylesList;
    TPChangeListEvent OnChangeTableStylesList;
    TPChangeListEvent OnChangeDimensionStylesList;
    TPChangeListEvent OnChangeCalloutStylesList;
    TPChangeListEvent OnChangeFormatsList;
    TPChangeListEvent OnChangeGraphicAttributes;
    TPChangeListEvent OnChangeSnapModes;
    TPChangeListEvent OnChangeContentsList;
    TPChangeListEvent OnChangeCellLibraries;
    TPLKeyInExecuteEvent OnExecute;
    TViewEvent OnChangeSelection;
    bool NeedFile = false;  // the window needs an open file
};

// --- single-bit masks ------------------------------------------------------------------

// Entry i is 2^i.
inline constexpr std::array<std::uint64_t, 64> BitMasks = [] {
    std::array<std::uint64_t, 64> masks{};
    for (int i = 0; i < 63; ++i) masks[static_cast<std::size_t>(i)] = std::uint64_t{1} << i;
    masks[63] = 0x8000000000000000ull;
    return masks;
}();

}  // namespace cvp
