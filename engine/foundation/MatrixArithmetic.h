// Matrix arithmetic of the CAD engine: the 4x4 transformation TMatrix4x4D (column by
// column, translation in elements 12..14, A*B applies B first) and small 3x3 and 2x2
// matrices: frames from axes, identity, translation, rotations, reflection, scaling of
// the axes, alignment of directions and frames, transforming points and directions,
// product, transpose, determinant and inverse. Angles are in radians, positive
// counter-clockwise seen from the tip of the axis. No function fails; a 4x4 matrix built
// here has elements 3, 7, 11 = 0 and 15 = 1 unless copied from an argument. The product
// and the transforms are inline (no multiply-add is contracted, so they give the same
// results wherever they are compiled).
#pragma once

#include <cstring>

#include "engine/foundation/Types3D.h"

namespace cvp {

// Nine doubles column by column: element (row r, column c) is m[3*c + r].
struct TMatrix3x3D {
    double m[9] = {};
    double& operator[](int i) { return m[i]; }
    const double& operator[](int i) const { return m[i]; }
    bool operator==(const TMatrix3x3D&) const = default;
};

struct TMatrix3x3F {
    float m[9] = {};
    float& operator[](int i) { return m[i]; }
    const float& operator[](int i) const { return m[i]; }
    bool operator==(const TMatrix3x3F&) const = default;
};

// Four doubles column by column: v maps to (m0*x + m2*y, m1*x + m3*y).
struct TMatrix2x2D {
    double m[4] = {};
    double& operator[](int i) { return m[i]; }
    const double& operator[](int i) const { return m[i]; }
    bool operator==(const TMatrix2x2D&) const = default;
};

// --- identity, translation and products ------------------------------------------

TMatrix4x4D MatIdentity();
TMatrix4x4D MatTranslation(const TVector3D& T);
TMatrix3x3D Mat3Identity();
TMatrix3x3F Mat3FIdentity();
// Rows are computed in pairs (two lanes of one vector operation, each lane the same sum in
// the same order as the plain expression, so the results are those of the scalar form).
// The result is gathered in pairs and copied out whole, so that nothing zeroes it first.
inline TMatrix4x4D MatMultiply(const TMatrix4x4D& A, const TMatrix4x4D& B) {
    using TPair = double __attribute__((vector_size(16)));
    TPair a[8];  // the columns of A, two rows a pair
    std::memcpy(a, A.m, sizeof a);
    TPair r[8];
    for (int c = 0; c < 4; ++c) {
        const double* b = B.m + 4 * c;
        r[2 * c] = a[0] * b[0] + a[2] * b[1] + a[4] * b[2] + a[6] * b[3];
        r[2 * c + 1] = a[1] * b[0] + a[3] * b[1] + a[5] * b[2] + a[7] * b[3];
    }
    TMatrix4x4D R;
    std::memcpy(R.m, r, sizeof R.m);
    return R;
}
TMatrix4x4D MatTranspose(const TMatrix4x4D& M);
// M*diag(sx, sy, sz, 1).
TMatrix4x4D MatScaleAxes(const TMatrix4x4D& M, double sx, double sy, double sz);
// x and y as the two lanes of one vector operation, each the plain sum in its order.
inline TVector3D MatTransformPoint(const TMatrix4x4D& M, const TVector3D& P) {
    using TPair = double __attribute__((vector_size(16)));
    const double* m = M.m;
    TPair c0, c1, c2, c3;
    std::memcpy(&c0, m, sizeof c0);
    std::memcpy(&c1, m + 4, sizeof c1);
    std::memcpy(&c2, m + 8, sizeof c2);
    std::memcpy(&c3, m + 12, sizeof c3);
    const TPair xy = c0 * P.x + c1 * P.y + c2 * P.z + c3;
    return {xy[0], xy[1], m[2] * P.x + m[6] * P.y + m[10] * P.z + m[14]};
}
inline TVector3D MatTransformVector(const TMatrix4x4D& M, const TVector3D& V) {
    const double* m = M.m;
    return {m[0] * V.x + m[4] * V.y + m[8] * V.z, m[1] * V.x + m[5] * V.y + m[9] * V.z,
            m[2] * V.x + m[6] * V.y + m[10] * V.z};
}
TVector3F MatTransformVector3F(const TMatrix4x4D& M, const TVector3F& V);
TVector3D Mat3MulVec3D(const TMatrix3x3D& M, const TVector3D& V);
TVector3F Mat3FMulVec3F(const TMatrix3x3F& M, const TVector3F& V);
TVector2D Mat2MulVec2D(const TMatrix2x2D& M, const TVector2D& V);

// --- frames from axes (axes taken unchanged; Y = Z x X where not given) ------------

TMatrix4x4D MatFromAxes(const TVector3D& X, const TVector3D& Y, const TVector3D& Z);
TMatrix4x4D MatFromAxes3F(const TVector3F& X, const TVector3F& Y, const TVector3F& Z);
TMatrix4x4D MatFromXZ(const TVector3D& X, const TVector3D& Z);
TMatrix4x4D MatFromXZ3F(const TVector3F& X, const TVector3F& Z);
TMatrix4x4D MatFrameXZ(const TVector3D& O, const TVector3D& X, const TVector3D& Z);
TMatrix4x4D MatFrameXZ3F(const TVector3D& O, const TVector3F& X, const TVector3F& Z);
void MatGetAxes(const TMatrix4x4D& M, TVector3D& X, TVector3D& Y, TVector3D& Z);
void MatGetAxes3F(const TMatrix4x4D& M, TVector3F& X, TVector3F& Y, TVector3F& Z);
// A frame whose Z axis is unit(N); X falls back to XAxis3D when N is vertical.
TMatrix4x4D MatFromNormal(const TVector3D& N);
// Replaces axis Index (0 X, 1 Y, other Z) of the frame (X0, Y0, Z0) by V and rebuilds
// the other two.
void ReorientFrame(const TVector3D& X0, const TVector3D& Y0, const TVector3D& Z0, const TVector3D& V, int Index,
                   TVector3D& X, TVector3D& Y, TVector3D& Z);
// Elements 0..11 snapped to 0 or +-1 within Tol; 12..14 copied; 15 set to 1.
TMatrix4x4D MatSnapUnits(const TMatrix4x4D& M, double Tol);

// --- rotations (the axis is taken as a unit vector, not normalised) -----------------

TMatrix4x4D MatRotation(const TVector3D& k, double theta);
TMatrix3x3D Mat3Rotation(const TVector3D& k, double theta);
TMatrix3x3F Mat3FRotation(const TVector3F& k, double theta);
// The rotation about the axis k through P.
TMatrix4x4D MatRotationAtPoint(const TVector3F& k, const TVector3D& P, double theta);
// Rz*M: M followed by a rotation about the global Z axis.
TMatrix4x4D MatRotateZ(const TMatrix4x4D& M, double theta);
// M followed by a rotation about M's own X (Y) axis through the origin.
TMatrix4x4D MatRotateAboutOwnX(const TMatrix4x4D& M, double theta);
TMatrix4x4D MatRotateAboutOwnY(const TMatrix4x4D& M, double theta);
TVector3D Vec3DRotateAboutAxis(const TVector3D& V, const TVector3D& Axis, double Angle);
// P turned about the axis through the centre C.
TVector3D RotatePointAboutAxis(const TVector3D& P, const TVector3D& C, const TVector3D& Axis, double Angle);

// --- reflection and alignment --------------------------------------------------------------

// The reflection in the plane through P with unit normal N.
TMatrix4x4D MatMirror(const TVector3D& P, const TVector3D& N);
// The rotation carrying the unit direction A1 onto A2 and the plane of (A1, B1) onto
// the plane of (A2, B2).
TMatrix4x4D MatAlignDirections(const TVector3D& A1, const TVector3D& B1, const TVector3D& A2, const TVector3D& B2);
// The rigid transform carrying the frame (P1; A1, B1) onto (P2; A2, B2).
TMatrix4x4D MatAlignFrames(const TVector3D& P1, const TVector3D& P2, const TVector3D& A1, const TVector3D& B1,
                           const TVector3D& A2, const TVector3D& B2);
TMatrix4x4D MatAlignFrames3F(const TVector3D& P1, const TVector3D& P2, const TVector3F& A1, const TVector3F& B1,
                             const TVector3F& A2, const TVector3F& B2);

// --- determinant and inverse -------------------------------------------------------------

// M without column Col and row Row.
TMatrix3x3D MatMinor3(const TMatrix4x4D& M, int Col, int Row);
double Mat3Determinant(const TMatrix3x3D& M);

// The determinant by the expansion along row 0 of the 3x3 minors, each minor expanded along its
// first column: the result is that of the expansion bit for bit.
double MatDeterminant(const TMatrix4x4D& M);
// The adjugate over the determinant; a singular matrix gives infinities or NaN. Element (i, j)
// is (-1)^(i+j) times the minor without column i and row j, over the determinant, each value
// bit for bit that of the expansion.
TMatrix4x4D MatInverse(const TMatrix4x4D& M);
TMatrix4x4D MatInverse2(const TMatrix4x4D& M);

}  // namespace cvp
