#include "engine/geometry/Tessellation.h"

#include <GL/glu.h>

#include <cmath>
#include <vector>

#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/P_ComplexLinearGeometry.h"
#include "engine/geometry/PG_BSplineCurve.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Point.h"
#include "engine/geometry/PG_Polyline.h"
#include "platform/gl/GLApi.h"

namespace cvp {
namespace {

enum class TCombineKind { Keep, None };

struct TTessState {
    GLUtesselator* Tess = nullptr;
    int Count = 0;
    TTessModeArray Modes;
    TNativeIntArray2 Addresses;
    TTessCombineEvent OnCombine;
    bool Direct = true;
    TCombineKind Combine = TCombineKind::Keep;
    // Combine vertices nobody took over; freed at the next reset.
    std::vector<std::unique_ptr<TVector3D>> Unclaimed;

    ~TTessState() {
        if (Tess) gluDeleteTess(Tess);
    }
};

TTessState& State() {
    static TTessState state;
    return state;
}

using TCallback = void(GLAPIENTRY*)();

void GLAPIENTRY OnError(GLenum) {}

void GLAPIENTRY OnDirectBegin(GLenum type) { CurrentGL().Begin(type); }
void GLAPIENTRY OnDirectVertex(void* data) { CurrentGL().Vertex3dv(static_cast<const double*>(data)); }
void GLAPIENTRY OnDirectEnd() { CurrentGL().End(); }

void GLAPIENTRY OnRecordBegin(GLenum type) {
    TTessState& s = State();
    ++s.Count;
    s.Modes.push_back({static_cast<std::uint32_t>(type), 0});
    s.Addresses.emplace_back();
}

void GLAPIENTRY OnRecordVertex(void* data) {
    TTessState& s = State();
    if (s.Modes.empty()) return;
    s.Modes.back()[1] += 1;
    s.Addresses.back().push_back(reinterpret_cast<std::intptr_t>(data));
}

void GLAPIENTRY OnRecordEnd() {}

void GLAPIENTRY OnCombine(GLdouble coords[3], void* /*vertexData*/[4], GLfloat /*weight*/[4], void** outData) {
    TTessState& s = State();
    if (s.Combine == TCombineKind::None) {
        *outData = nullptr;
        return;
    }
    auto v = std::make_unique<TVector3D>(TVector3D{coords[0], coords[1], coords[2]});
    *outData = v.get();
    if (!s.Direct && s.OnCombine)
        s.OnCombine(std::move(v));
    else
        s.Unclaimed.push_back(std::move(v));
}

GLUtesselator* Tess() {
    InitTessellator();
    return State().Tess;
}

void SetCallbacks(bool direct, TCombineKind combine) {
    TTessState& s = State();
    GLUtesselator* t = Tess();
    s.Direct = direct;
    s.Combine = combine;
    gluTessCallback(t, GLU_TESS_BEGIN, reinterpret_cast<TCallback>(direct ? OnDirectBegin : OnRecordBegin));
    gluTessCallback(t, GLU_TESS_VERTEX, reinterpret_cast<TCallback>(direct ? OnDirectVertex : OnRecordVertex));
    gluTessCallback(t, GLU_TESS_END, reinterpret_cast<TCallback>(direct ? OnDirectEnd : OnRecordEnd));
    gluTessCallback(t, GLU_TESS_COMBINE, reinterpret_cast<TCallback>(OnCombine));
}

void ResetResult() {
    TTessState& s = State();
    s.Count = 0;
    s.Modes.clear();
    s.Addresses.clear();
    s.Unclaimed.clear();
}

// Feeds the contours with the data pointer of vertex k at Data(k).
template <class F>
void FeedContours(const TVector3DArray2& Contours, F Data) {
    TessBeginPolygon();
    std::size_t k = 0;
    for (const TVector3DArray& contour : Contours) {
        TessBeginContour();
        for (const TVector3D& v : contour) TessVertex(v, Data(k++));
        TessEndContour();
    }
    TessEndPolygon();
}

// Calls f(a, b, c) for every triangle of the recorded primitives, in order.
template <class F>
void ForEachTriangle(const TTessModeArray& Modes, const TNativeIntArray2& Addresses, F f) {
    for (std::size_t p = 0; p < Modes.size() && p < Addresses.size(); ++p) {
        const TNativeIntArray& a = Addresses[p];
        const std::size_t m = std::min<std::size_t>(Modes[p][1], a.size());
        auto P = [&](std::size_t i) -> const TVector3D& { return *reinterpret_cast<const TVector3D*>(a[i]); };
        switch (Modes[p][0]) {
            case GL_TRIANGLES:
                for (std::size_t i = 0; i + 2 < m; i += 3) f(P(i), P(i + 1), P(i + 2));
                break;
            case GL_TRIANGLE_STRIP:
                for (std::size_t i = 0; i + 2 < m; ++i) f(P(i), P(i + 1), P(i + 2));
                break;
            case GL_TRIANGLE_FAN:
                for (std::size_t i = 0; i + 2 < m; ++i) f(P(0), P(i + 1), P(i + 2));
                break;
            case GL_QUADS:
                for (std::size_t i = 0; i + 4 <= m; i += 4) {
                    f(P(i), P(i + 1), P(i + 2));
                    f(P(i), P(i + 2), P(i + 3));
                }
                break;
            case GL_QUAD_STRIP:
                for (std::size_t i = 0; i + 4 <= m; i += 2) {
                    f(P(i), P(i + 1), P(i + 2));
                    f(P(i + 1), P(i + 2), P(i + 3));
                }
                break;
            default: break;
        }
    }
}

template <class T>
void IntersectIntervals(std::vector<T>& A, const std::vector<T>& B) {
    std::vector<T> R;
    for (std::size_t i = 0; i + 1 < A.size(); i += 2) {
        const T s = A[i], e = A[i + 1];
        if (!(e - s > SpanTolerance)) continue;
        bool open = false;
        for (std::size_t j = 0; j + 1 < B.size(); j += 2) {
            const T b0 = B[j], b1 = B[j + 1];
            if (!open) {
                if (s >= b0 && b1 > s) {
                    R.push_back(s);
                    open = true;
                } else if (b0 > s && e > b0) {
                    R.push_back(b0);
                    open = true;
                }
            }
            if (open) {
                if (b1 > s && e > b1) {
                    R.push_back(b1);
                    open = false;
                } else if (e > b0 && b1 >= e) {
                    R.push_back(e);
                    open = false;
                }
            }
            if (b1 > e) break;
        }
    }
    A = std::move(R);
}

}  // namespace

void InitTessellator() {
    TTessState& s = State();
    if (s.Tess) return;
    s.Tess = gluNewTess();
    gluTessCallback(s.Tess, GLU_TESS_ERROR, reinterpret_cast<TCallback>(OnError));
    SetCallbacks(true, TCombineKind::Keep);
}

void FreeTessellator() {
    TTessState& s = State();
    if (s.Tess) gluDeleteTess(s.Tess);
    s.Tess = nullptr;
    ResetResult();
}

void SetTessellationMode(bool Direct) {
    if (!Direct) ResetResult();
    SetCallbacks(Direct, TCombineKind::Keep);
}

TTessCombineEvent& OnTessCombine() { return State().OnCombine; }

void GetTessellationResult(TTessModeArray& Modes, TNativeIntArray2& Addresses) {
    Modes = State().Modes;
    Addresses = State().Addresses;
}

const TTessModeArray& TessModes() { return State().Modes; }
const TNativeIntArray2& TessAddresses() { return State().Addresses; }
int TessCount() { return State().Count; }

void TessBeginPolygon() { gluTessBeginPolygon(Tess(), nullptr); }
void TessBeginContour() { gluTessBeginContour(Tess()); }
void TessVertex(const TVector3D& Coords, const void* Data) {
    // GLU copies the coordinates; it takes them through a non-const pointer.
    gluTessVertex(Tess(), const_cast<GLdouble*>(&Coords.x), const_cast<void*>(Data));
}
void TessEndContour() { gluTessEndContour(Tess()); }
void TessEndPolygon() { gluTessEndPolygon(Tess()); }

void TessellatePolygon(const TVector3DArray2& Contours, const std::uint16_t* Indices) {
    ResetResult();
    SetCallbacks(false, TCombineKind::None);
    FeedContours(Contours, [&](std::size_t k) { return Indices + k; });
}

void TessellateContours(TNativeIntArray& Faces, const TVector3DArray2& Contours) {
    ResetResult();
    SetCallbacks(false, TCombineKind::None);
    std::size_t total = 0;
    for (const TVector3DArray& c : Contours) total += c.size();
    TNativeIntArray numbers(total);
    for (std::size_t k = 0; k < total; ++k) numbers[k] = static_cast<std::intptr_t>(k + 1);
    FeedContours(Contours, [&](std::size_t k) { return &numbers[k]; });

    Faces.clear();
    const TTessState& s = State();
    for (std::size_t p = 0; p < s.Modes.size(); ++p) {
        const TNativeIntArray& a = s.Addresses[p];
        const std::size_t m = a.size();
        auto v = [&](std::size_t j) { return *reinterpret_cast<const std::intptr_t*>(a[j]); };
        auto face = [&](std::intptr_t x, std::intptr_t y, std::intptr_t z) { Faces.insert(Faces.end(), {x, y, z, x}); };
        switch (s.Modes[p][0]) {
            case GL_TRIANGLES:
                for (std::size_t j = 0; j + 2 < m; j += 3) face(v(j), v(j + 1), v(j + 2));
                break;
            case GL_TRIANGLE_STRIP:
                // One triangle per face, each wound like the strip's first: two strip triangles
                // merged into a quadrilateral need not be convex.
                for (std::size_t j = 0; j + 2 < m; ++j)
                    if (j % 2 == 0)
                        face(v(j), v(j + 1), v(j + 2));
                    else
                        face(v(j + 1), v(j), v(j + 2));
                break;
            case GL_TRIANGLE_FAN:
                for (std::size_t j = 0; j + 2 < m; ++j) face(v(0), v(j + 1), v(j + 2));
                break;
            default: break;
        }
    }
    ResetResult();
}

double TessellationArea(const TTessModeArray& Modes, const TNativeIntArray2& Addresses) {
    double area = 0;
    ForEachTriangle(Modes, Addresses, [&](const TVector3D& a, const TVector3D& b, const TVector3D& c) {
        area += TriangleArea3D(a, b, c);
    });
    return area;
}

TVector3D TessellationCentroid(const TTessModeArray& Modes, const TNativeIntArray2& Addresses, double& Area) {
    Area = 0;
    TVector3D C;
    ForEachTriangle(Modes, Addresses, [&](const TVector3D& a, const TVector3D& b, const TVector3D& c) {
        const double t = TriangleArea3D(a, b, c);
        Area += t;
        C = Vec3DAdd(C, Vec3DScale(TriangleCentroid(a, b, c), t));
    });
    return Area > LengthTolerance ? Vec3DScale(C, 1 / Area) : C;
}

double TessellationStepAngle(double ratio, double MinAngle, double MaxAngle) {
    // A tolerance of nothing (a NaN or non-positive ratio) gets the finest step.
    if (std::isnan(ratio) || ratio <= 0) return MinAngle;
    if (ratio > 1) return MaxAngle;
    const double a = 2 * std::acos(1 - ratio);
    if (MinAngle - a > LengthTolerance) return MinAngle;
    while (MaxAngle - MinAngle > LengthTolerance) {
        if (MaxAngle < a) return MaxAngle;
        MaxAngle /= 2;
    }
    return a;
}

TVector3FArray CirclePoints3F(double R, double Sweep, int Count) {
    if (Count < 3) Count = 4;
    TVector3FArray result(static_cast<std::size_t>(Count));
    for (int i = 0; i < Count; ++i) {
        const double phi = Sweep / Count * i;
        result[static_cast<std::size_t>(i)] = {static_cast<float>(R * std::cos(phi)),
                                               static_cast<float>(R * std::sin(phi)), 0};
    }
    return result;
}

TVector3FArray CircleTangents3F(int Count) {
    if (Count < 3) Count = 4;
    TVector3FArray result(static_cast<std::size_t>(Count));
    for (int i = 0; i < Count; ++i) {
        const double phi = TwoPi / Count * i;
        result[static_cast<std::size_t>(i)] = {static_cast<float>(-std::sin(phi)), static_cast<float>(std::cos(phi)),
                                               0};
    }
    return result;
}

TVector3F PolygonNormal3F(const TVector3DArray& Points, bool& Linear, bool& Planar, bool& SelfIntersect) {
    Linear = true;
    Planar = true;
    SelfIntersect = false;
    const int n = static_cast<int>(Points.size());
    if (n < 3) return {};
    auto P = [&](int i) -> const TVector3D& { return Points[static_cast<std::size_t>(((i % n) + n) % n)]; };
    auto same = [&](int a, int b) { return Vec3DEqualTol(P(a), P(b), PointTolerance); };

    // The normal: the first edge, then the first later vertex off its line.
    TVector3F N;
    int i = 0;
    while (i < n && same(i, i + 1)) ++i;
    if (i >= n) return {};
    const int j = i + 1;
    const TVector3D e1 = Vector3DFromTo(P(i), P(j));
    bool found = false;
    for (; i < n; ++i) {
        const int k = i + 2;
        if (same(k, j)) continue;
        const TVector3D c = Vec3DCross(e1, Vector3DFromTo(P(j), P(k)));
        const double len = Vec3DLength(c);
        if (len > LengthTolerance) {
            N = Vector3DTo3F(Vec3DScale(c, 1 / len));
            found = true;
            break;
        }
    }
    if (!found) return {};
    Linear = false;

    // The turning sum about N.
    double sum = 0;
    for (i = 0; i < n && Planar; ++i) {
        if (same(i, i + 1)) continue;
        const int a = i + 1;
        const TVector3D u1 = Vec3DNormalize(Vector3DFromTo(P(i), P(a)));
        while (i < n && same(i + 2, a)) ++i;
        const TVector3D u2 = Vec3DNormalize(Vector3DFromTo(P(a), P(i + 2)));
        bool parallel = false;
        sum += Vec3DSignedAngleChecked(u1, u2, N, parallel);
        Planar = parallel;
    }
    if (!Planar) return {};
    if (std::isnan(N.x) || std::isnan(N.y) || std::isnan(N.z)) {
        Planar = false;
        return {};
    }
    if (std::fabs(sum + TwoPi) <= PointTolerance) return Vec3FNegate(N);
    if (std::fabs(std::fabs(sum) - TwoPi) > PointTolerance) SelfIntersect = true;
    return N;
}

void IntersectParamIntervals(TSingleArray& A, const TSingleArray& B) { IntersectIntervals(A, B); }
void IntersectParamIntervals(TDoubleArray& A, const TDoubleArray& B) { IntersectIntervals(A, B); }

void GeometryKindName(std::string& Name, const TP_Geometry* Geometry) {
    if (dynamic_cast<const TPG_Point*>(Geometry))
        Name = "Точка";
    else if (dynamic_cast<const TPG_Line*>(Geometry))
        Name = "Отрезок";
    else if (auto* p = dynamic_cast<const TPG_Polyline*>(Geometry))
        Name = p->Closed() ? "Многоугольник" : "Ломаная";
    else if (auto* c = dynamic_cast<const TPG_ConicCurve*>(Geometry))
        Name = !c->Closed() ? "Дуга"
                            : (std::fabs(c->Radius1() - c->Radius2()) < LengthTolerance ? "Окружность" : "Эллипс");
    else if (dynamic_cast<const TPG_BSplineCurve*>(Geometry))
        Name = "Сплайн";
    else if (auto* g = dynamic_cast<const TP_ComplexLinearGeometry*>(Geometry))
        Name = g->Closed() ? "Составная область" : "Составная линия";
}

}  // namespace cvp
