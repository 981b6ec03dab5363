/*
 * Turns engine values into text and compares them component by component. In both halves a thin
 * overload per type lists the components and a shared helper does the work: PutAll for printing,
 * though the byte vector and the matrix write their own form, and Compare for nearness. A failed
 * Compare calls Printed on both values, which leads back to the PrintTo overloads here, so its
 * message shows values as GoogleTest's own messages do.
 */
#include "tests/support/EngineExpect.h"

#include <charconv>
#include <cmath>
#include <initializer_list>

namespace cvp {

namespace {

// The shortest text that reads back as the same double.
void Put(std::ostream& os, double v) {
    // The longest shortest form, such as -2.2250738585072014e-308, has 24 characters and fits.
    // to_chars adds no terminating zero, so r.ptr gives the length.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    os.write(buf, r.ptr - buf);
}

void PutAll(std::ostream& os, const char* name, std::initializer_list<double> values) {
    os << name << '(';
    bool first = true;
    for (double v : values) {
        if (!first) os << ", ";
        first = false;
        Put(os, v);
    }
    os << ')';
}

}  // namespace

void PrintTo(const TVector2D& v, std::ostream* os) { PutAll(*os, "TVector2D", {v.x, v.y}); }
void PrintTo(const TVector3D& v, std::ostream* os) { PutAll(*os, "TVector3D", {v.x, v.y, v.z}); }
void PrintTo(const TVector4D& v, std::ostream* os) { PutAll(*os, "TVector4D", {v.x, v.y, v.z, v.w}); }
// The floats widen to double before printing: 0.1f shows as 0.10000000149011612, while 0.5f stays
// 0.5.
void PrintTo(const TVector3F& v, std::ostream* os) { PutAll(*os, "TVector3F", {v.x, v.y, v.z}); }
void PrintTo(const TVector4F& v, std::ostream* os) { PutAll(*os, "TVector4F", {v.x, v.y, v.z, v.w}); }
// A byte streamed as it is would come out as a character, so each component becomes an int first.
void PrintTo(const TVector3B& v, std::ostream* os) {
    *os << "TVector3B(" << int{v.r} << ", " << int{v.g} << ", " << int{v.b} << ')';
}
void PrintTo(const TPlane& p, std::ostream* os) { PutAll(*os, "TPlane", {p.a, p.b, p.c, p.d}); }
void PrintTo(const TRange2D& r, std::ostream* os) { PutAll(*os, "TRange2D", {r.Xmin, r.Ymin, r.Xmax, r.Ymax}); }
void PrintTo(const TRange3D& r, std::ostream* os) {
    PutAll(*os, "TRange3D", {r.Xmin, r.Ymin, r.Zmin, r.Xmax, r.Ymax, r.Zmax});
}

// Row by row, as the matrix is written on paper (the storage is column by column).
void PrintTo(const TMatrix4x4D& m, std::ostream* os) {
    *os << "TMatrix4x4D[";
    for (int r = 0; r < 4; ++r) {
        if (r) *os << "; ";
        for (int c = 0; c < 4; ++c) {
            if (c) *os << ' ';
            // Column c starts at index 4 * c, so row 0 ends with m[12] and row 1 with m[13].
            Put(*os, m[4 * c + r]);
        }
    }
    *os << ']';
}

}  // namespace cvp

namespace cvp::test {

namespace {

// Both lists must have the same length, since the loop checks only the end of da.
template <class T>
::testing::AssertionResult Compare(const T& a, const T& b, double tol, std::initializer_list<double> da,
                                   std::initializer_list<double> db) {
    double worst = 0;
    std::size_t at = 0, i = 0;
    for (auto x = da.begin(), y = db.begin(); x != da.end(); ++x, ++y, ++i) {
        const double d = std::fabs(*x - *y);
        // NaN compares false with everything, so the test below would pass over it. Kept in worst,
        // it also makes worst <= tol false, whatever the tolerance. Two equal infinities end here
        // too, as their difference is NaN.
        if (std::isnan(d)) {  // never near
            worst = d, at = i;
            break;
        }
        // Strictly greater, so of equal differences the first component is named.
        if (d > worst) worst = d, at = i;
    }
    if (worst <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Printed(a) << " and " << Printed(b) << " differ by " << worst
                                         << " in component " << at << " (tolerance " << tol << ")";
}

}  // namespace

::testing::AssertionResult Near(const TVector2D& a, const TVector2D& b, double tol) {
    return Compare(a, b, tol, {a.x, a.y}, {b.x, b.y});
}
::testing::AssertionResult Near(const TVector3D& a, const TVector3D& b, double tol) {
    return Compare(a, b, tol, {a.x, a.y, a.z}, {b.x, b.y, b.z});
}
::testing::AssertionResult Near(const TVector4D& a, const TVector4D& b, double tol) {
    return Compare(a, b, tol, {a.x, a.y, a.z, a.w}, {b.x, b.y, b.z, b.w});
}
::testing::AssertionResult Near(const TVector3F& a, const TVector3F& b, double tol) {
    return Compare(a, b, tol, {a.x, a.y, a.z}, {b.x, b.y, b.z});
}
::testing::AssertionResult Near(const TVector4F& a, const TVector4F& b, double tol) {
    return Compare(a, b, tol, {a.x, a.y, a.z, a.w}, {b.x, b.y, b.z, b.w});
}
::testing::AssertionResult Near(const TPlane& a, const TPlane& b, double tol) {
    return Compare(a, b, tol, {a.a, a.b, a.c, a.d}, {b.a, b.b, b.c, b.d});
}
::testing::AssertionResult Near(const TRange2D& a, const TRange2D& b, double tol) {
    return Compare(a, b, tol, {a.Xmin, a.Ymin, a.Xmax, a.Ymax}, {b.Xmin, b.Ymin, b.Xmax, b.Ymax});
}
::testing::AssertionResult Near(const TRange3D& a, const TRange3D& b, double tol) {
    return Compare(a, b, tol, {a.Xmin, a.Ymin, a.Zmin, a.Xmax, a.Ymax, a.Zmax},
                   {b.Xmin, b.Ymin, b.Zmin, b.Xmax, b.Ymax, b.Zmax});
}
::testing::AssertionResult Near(const TMatrix4x4D& a, const TMatrix4x4D& b, double tol) {
    // The component in a failure message is the storage index: 12 means row 0, column 3, although
    // the matrix prints row by row.
    return Compare(
        a, b, tol,
        {a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13], a[14], a[15]},
        {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]});
}

void detail::FailAt(const std::source_location& at, const ::testing::AssertionResult& r) {
    ADD_FAILURE_AT(at.file_name(), static_cast<int>(at.line())) << r.message();
}

}  // namespace cvp::test
