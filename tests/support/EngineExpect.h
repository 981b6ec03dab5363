#pragma once
// GoogleTest support for the engine's value types: printers, so that a failing
// comparison shows the values ("TVector3D(1, 0.5, 0)"), and the one near-comparison of
// engine tests. Near(a, b, tol) holds when every component differs by at most tol and
// says by how much when not; ExpectNear reports a failure at the caller's line.
#include "engine/foundation/Types3D.h"

#include <gtest/gtest.h>

#include <ostream>
#include <source_location>
#include <string>
#include <type_traits>

namespace cvp {

// Found by GoogleTest through argument-dependent lookup.
void PrintTo(const TVector2D& v, std::ostream* os);
void PrintTo(const TVector3D& v, std::ostream* os);
void PrintTo(const TVector4D& v, std::ostream* os);
void PrintTo(const TVector3F& v, std::ostream* os);
void PrintTo(const TVector4F& v, std::ostream* os);
void PrintTo(const TVector3B& v, std::ostream* os);
void PrintTo(const TPlane& p, std::ostream* os);
void PrintTo(const TMatrix4x4D& m, std::ostream* os);
void PrintTo(const TRange2D& r, std::ostream* os);
void PrintTo(const TRange3D& r, std::ostream* os);

}  // namespace cvp

namespace cvp::test {

// The printed form of a value, as in failure messages.
template <class T>
std::string Printed(const T& v) {
    return ::testing::PrintToString(v);
}

::testing::AssertionResult Near(const TVector2D& a, const TVector2D& b, double tol);
::testing::AssertionResult Near(const TVector3D& a, const TVector3D& b, double tol);
::testing::AssertionResult Near(const TVector4D& a, const TVector4D& b, double tol);
::testing::AssertionResult Near(const TVector3F& a, const TVector3F& b, double tol);
::testing::AssertionResult Near(const TVector4F& a, const TVector4F& b, double tol);
::testing::AssertionResult Near(const TPlane& a, const TPlane& b, double tol);
::testing::AssertionResult Near(const TMatrix4x4D& a, const TMatrix4x4D& b, double tol);
::testing::AssertionResult Near(const TRange2D& a, const TRange2D& b, double tol);
::testing::AssertionResult Near(const TRange3D& a, const TRange3D& b, double tol);

namespace detail {
void FailAt(const std::source_location& at, const ::testing::AssertionResult& r);
}

// The tolerance of ExpectNear when none is given: 1e-12, 1e-6 for single types.
template <class T>
inline constexpr double DefaultNearTolerance = 1e-12;
template <>
inline constexpr double DefaultNearTolerance<TVector3F> = 1e-6;
template <>
inline constexpr double DefaultNearTolerance<TVector4F> = 1e-6;

template <class T>
void ExpectNear(const T& a, const T& b, double tol = DefaultNearTolerance<T>,
                std::source_location at = std::source_location::current()) {
    if (const ::testing::AssertionResult r = Near(a, b, tol); !r) detail::FailAt(at, r);
}

}  // namespace cvp::test
