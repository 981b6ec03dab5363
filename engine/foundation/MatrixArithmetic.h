// Matrix arithmetic of the CAD engine: the 4x4 transformation TMatrix4x4D (column by
// column, translation in elements 12..14, A*B applies B first) and small 3x3 and 2x2
// matrices: frames from axes, identity, translation, rotations, reflection, scaling of
// the axes, alignment of directions and frames, transforming points and directions,
// product, transpose, determinant and inverse. Angles are in radians, positive
// counter-clockwise seen from the tip of the axis. No function fails; a 4x4 matrix built
// here has elements 3, 7, 11 = 0 and 15 = 1 unless copied from an argument. The product,
// the transforms, the determinant and the inverse are inline (no multiply-add is
// contracted, so they give the same results wherever they are compiled).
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
inline TMatrix4x4D MatMultiply(const TMatrix4x4D& A, const TMatrix4x4D& B) {
    using TPair = double __attribute__((vector_size(16)));
    TMatrix4x4D R;
    for (int h = 0; h < 4; h += 2) {
        TPair a0, a1, a2, a3;
        std::memcpy(&a0, A.m + h, sizeof a0);
        std::memcpy(&a1, A.m + 4 + h, sizeof a1);
        std::memcpy(&a2, A.m + 8 + h, sizeof a2);
        std::memcpy(&a3, A.m + 12 + h, sizeof a3);
        for (int c = 0; c < 4; ++c) {
            const double* b = B.m + 4 * c;
            const TPair r = a0 * b[0] + a1 * b[1] + a2 * b[2] + a3 * b[3];
            std::memcpy(R.m + 4 * c + h, &r, sizeof r);
        }
    }
    return R;
}
TMatrix4x4D MatTranspose(const TMatrix4x4D& M);
// M*diag(sx, sy, sz, 1).
TMatrix4x4D MatScaleAxes(const TMatrix4x4D& M, double sx, double sy, double sz);
inline TVector3D MatTransformPoint(const TMatrix4x4D& M, const TVector3D& P) {
    const double* m = M.m;
    return {m[0] * P.x + m[4] * P.y + m[8] * P.z + m[12], m[1] * P.x + m[5] * P.y + m[9] * P.z + m[13],
            m[2] * P.x + m[6] * P.y + m[10] * P.z + m[14]};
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

// The determinant by the expansion along row 0 of the 3x3 minors, each minor expanded
// along its first column; the 2x2 determinants the minors share are formed once, in the
// form the minors expand them, so the result is that of the expansion bit for bit.
inline double MatDeterminant(const TMatrix4x4D& M) {
    const double* m = M.m;
    const double d12_12 = m[5] * m[10] - m[9] * m[6];
    const double d12_13 = m[5] * m[14] - m[13] * m[6];
    const double d12_23 = m[9] * m[14] - m[13] * m[10];
    const double d13_12 = m[5] * m[11] - m[9] * m[7];
    const double d13_13 = m[5] * m[15] - m[13] * m[7];
    const double d13_23 = m[9] * m[15] - m[13] * m[11];
    const double d23_12 = m[6] * m[11] - m[10] * m[7];
    const double d23_13 = m[6] * m[15] - m[14] * m[7];
    const double d23_23 = m[10] * m[15] - m[14] * m[11];
    const double n0 = m[5] * d23_23 - m[6] * d13_23 + m[7] * d12_23;
    const double n1 = m[1] * d23_23 - m[2] * d13_23 + m[3] * d12_23;
    const double n2 = m[1] * d23_13 - m[2] * d13_13 + m[3] * d12_13;
    const double n3 = m[1] * d23_12 - m[2] * d13_12 + m[3] * d12_12;
    double det = 0;
    det += m[0] * n0;
    det += -(m[4] * n1);
    det += m[8] * n2;
    det += -(m[12] * n3);
    return det;
}

// The adjugate over the determinant; a singular matrix gives infinities or NaN. Element
// (i, j) is (-1)^(i+j) times the minor without column i and row j, over the determinant,
// the minors formed from 18 shared 2x2 determinants.
inline TMatrix4x4D MatInverse(const TMatrix4x4D& M) {
    const double* m = M.m;
    const double d01_12 = m[4] * m[9] - m[8] * m[5];
    const double d01_13 = m[4] * m[13] - m[12] * m[5];
    const double d01_23 = m[8] * m[13] - m[12] * m[9];
    const double d02_12 = m[4] * m[10] - m[8] * m[6];
    const double d02_13 = m[4] * m[14] - m[12] * m[6];
    const double d02_23 = m[8] * m[14] - m[12] * m[10];
    const double d03_12 = m[4] * m[11] - m[8] * m[7];
    const double d03_13 = m[4] * m[15] - m[12] * m[7];
    const double d03_23 = m[8] * m[15] - m[12] * m[11];
    const double d12_12 = m[5] * m[10] - m[9] * m[6];
    const double d12_13 = m[5] * m[14] - m[13] * m[6];
    const double d12_23 = m[9] * m[14] - m[13] * m[10];
    const double d13_12 = m[5] * m[11] - m[9] * m[7];
    const double d13_13 = m[5] * m[15] - m[13] * m[7];
    const double d13_23 = m[9] * m[15] - m[13] * m[11];
    const double d23_12 = m[6] * m[11] - m[10] * m[7];
    const double d23_13 = m[6] * m[15] - m[14] * m[7];
    const double d23_23 = m[10] * m[15] - m[14] * m[11];
    const double n00 = m[5] * d23_23 - m[6] * d13_23 + m[7] * d12_23;
    const double n10 = m[1] * d23_23 - m[2] * d13_23 + m[3] * d12_23;
    const double n20 = m[1] * d23_13 - m[2] * d13_13 + m[3] * d12_13;
    const double n30 = m[1] * d23_12 - m[2] * d13_12 + m[3] * d12_12;
    const double n01 = m[4] * d23_23 - m[6] * d03_23 + m[7] * d02_23;
    const double n11 = m[0] * d23_23 - m[2] * d03_23 + m[3] * d02_23;
    const double n21 = m[0] * d23_13 - m[2] * d03_13 + m[3] * d02_13;
    const double n31 = m[0] * d23_12 - m[2] * d03_12 + m[3] * d02_12;
    const double n02 = m[4] * d13_23 - m[5] * d03_23 + m[7] * d01_23;
    const double n12 = m[0] * d13_23 - m[1] * d03_23 + m[3] * d01_23;
    const double n22 = m[0] * d13_13 - m[1] * d03_13 + m[3] * d01_13;
    const double n32 = m[0] * d13_12 - m[1] * d03_12 + m[3] * d01_12;
    const double n03 = m[4] * d12_23 - m[5] * d02_23 + m[6] * d01_23;
    const double n13 = m[0] * d12_23 - m[1] * d02_23 + m[2] * d01_23;
    const double n23 = m[0] * d12_13 - m[1] * d02_13 + m[2] * d01_13;
    const double n33 = m[0] * d12_12 - m[1] * d02_12 + m[2] * d01_12;
    double det = 0;
    det += m[0] * n00;
    det += -(m[4] * n10);
    det += m[8] * n20;
    det += -(m[12] * n30);
    TMatrix4x4D R;
    R.m[0] = n00 / det;
    R.m[4] = -n01 / det;
    R.m[8] = n02 / det;
    R.m[12] = -n03 / det;
    R.m[1] = -n10 / det;
    R.m[5] = n11 / det;
    R.m[9] = -n12 / det;
    R.m[13] = n13 / det;
    R.m[2] = n20 / det;
    R.m[6] = -n21 / det;
    R.m[10] = n22 / det;
    R.m[14] = -n23 / det;
    R.m[3] = -n30 / det;
    R.m[7] = n31 / det;
    R.m[11] = -n32 / det;
    R.m[15] = n33 / det;
    return R;
}
TMatrix4x4D MatInverse2(const TMatrix4x4D& M);

}  // namespace cvp
