/*
 * Builds, combines and inverts transformation matrices stored column by column, so each axis and
 * the origin occupy consecutive doubles. The frame matrices end in one column packer, and
 * rotations about a given axis come from one routine whose nine values the 4x4, 3x3 and float
 * forms lay out or round. Alignment chains such rotations by matrix products, in which the right
 * factor acts first. Determinant and inverse choose between a two-lane and a four-lane kernel by a
 * constant flag set during static initialisation; the two must stay equal operation for operation.
 * Apart from that flag, calls share no state.
 */
#include "engine/foundation/MatrixArithmetic.h"

#include <immintrin.h>

#include <cmath>
#include <cstring>

#include "engine/foundation/VectorArithmetic.h"

namespace cvp {

namespace {

inline TVector3F F3(const TVector3D& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// Element (row r, column c).
inline double At(const TMatrix4x4D& M, int r, int c) { return M.m[4 * c + r]; }

// The bottom row is fixed at 0, 0, 0, 1. The axes go in as given, so a non-unit or skewed triple
// yields a matrix that scales or shears.
TMatrix4x4D FromColumns(const TVector3D& X, const TVector3D& Y, const TVector3D& Z, const TVector3D& O) {
    return {{X.x, X.y, X.z, 0, Y.x, Y.y, Y.z, 0, Z.x, Z.y, Z.z, 0, O.x, O.y, O.z, 1}};
}

// The nine rotation values m0, m1, m2, m4, m5, m6, m8, m9, m10 in this order.
void RotationValues(const TVector3D& k, double theta, double v[9]) {
    // Rodrigues' formula. For k = (0, 0, 1) and theta = Pi/2, c = 0, s = 1 and t = 1 up to
    // rounding, so v[1] = 1 and v[3] = -1: X turns onto Y and Y onto -X. A non-unit k distorts
    // instead of turning: k = (0, 0, 2) gives v[8] = c + 4t where 1 is needed.
    const double c = std::cos(theta), s = std::sin(theta), t = 1 - c;
    const double x = k.x, y = k.y, z = k.z;
    v[0] = c + t * x * x;
    v[1] = t * x * y + s * z;
    v[2] = t * x * z - s * y;
    v[3] = t * x * y - s * z;
    v[4] = c + t * y * y;
    v[5] = t * y * z + s * x;
    v[6] = t * x * z + s * y;
    v[7] = t * y * z - s * x;
    v[8] = c + t * z * z;
}

TVector3D Column(const TMatrix4x4D& M, int c) { return {M.m[4 * c], M.m[4 * c + 1], M.m[4 * c + 2]}; }

}  // namespace

// --- identity, translation and products ----------------------------------------------

TMatrix4x4D MatIdentity() { return IdentityMatrix; }

TMatrix4x4D MatTranslation(const TVector3D& T) {
    TMatrix4x4D M = IdentityMatrix;
    M.m[12] = T.x;
    M.m[13] = T.y;
    M.m[14] = T.z;
    return M;
}

TMatrix3x3D Mat3Identity() { return {{1, 0, 0, 0, 1, 0, 0, 0, 1}}; }
TMatrix3x3F Mat3FIdentity() { return {{1, 0, 0, 0, 1, 0, 0, 0, 1}}; }

TMatrix4x4D MatTranspose(const TMatrix4x4D& M) {
    TMatrix4x4D R;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) R.m[4 * c + r] = At(M, c, r);
    return R;
}

// Scaling the columns stretches along M's own axes before M places the result; the translation in
// 12..14 stays as it was.
TMatrix4x4D MatScaleAxes(const TMatrix4x4D& M, double sx, double sy, double sz) {
    TMatrix4x4D R = M;
    for (int i = 0; i < 3; ++i) {
        R.m[i] *= sx;
        R.m[4 + i] *= sy;
        R.m[8 + i] *= sz;
    }
    return R;
}

TVector3F MatTransformVector3F(const TMatrix4x4D& M, const TVector3F& V) {
    return F3(MatTransformVector(M, Vector3FTo3D(V)));
}

TVector3D Mat3MulVec3D(const TMatrix3x3D& M, const TVector3D& V) {
    const double* m = M.m;
    return {m[0] * V.x + m[3] * V.y + m[6] * V.z, m[1] * V.x + m[4] * V.y + m[7] * V.z,
            m[2] * V.x + m[5] * V.y + m[8] * V.z};
}

TVector3F Mat3FMulVec3F(const TMatrix3x3F& M, const TVector3F& V) {
    TMatrix3x3D D;
    // Widening to double makes each product of two floats exact, and the sums are rounded to float
    // only once, at the end.
    for (int i = 0; i < 9; ++i) D.m[i] = M.m[i];
    return F3(Mat3MulVec3D(D, Vector3FTo3D(V)));
}

TVector2D Mat2MulVec2D(const TMatrix2x2D& M, const TVector2D& V) {
    return {M.m[0] * V.x + M.m[2] * V.y, M.m[1] * V.x + M.m[3] * V.y};
}

// --- frames from axes -------------------------------------------------------------------

TMatrix4x4D MatFromAxes(const TVector3D& X, const TVector3D& Y, const TVector3D& Z) {
    return FromColumns(X, Y, Z, ZeroVector3D);
}

TMatrix4x4D MatFromAxes3F(const TVector3F& X, const TVector3F& Y, const TVector3F& Z) {
    return FromColumns(Vector3FTo3D(X), Vector3FTo3D(Y), Vector3FTo3D(Z), ZeroVector3D);
}

// Y has unit length only if X and Z are perpendicular unit vectors; at 60 degrees between them it
// would be about 0.866 long.
TMatrix4x4D MatFromXZ(const TVector3D& X, const TVector3D& Z) {
    return FromColumns(X, Vec3DCross(Z, X), Z, ZeroVector3D);
}

TMatrix4x4D MatFromXZ3F(const TVector3F& X, const TVector3F& Z) { return MatFromXZ(Vector3FTo3D(X), Vector3FTo3D(Z)); }

TMatrix4x4D MatFrameXZ(const TVector3D& O, const TVector3D& X, const TVector3D& Z) {
    return FromColumns(X, Vec3DCross(Z, X), Z, O);
}

TMatrix4x4D MatFrameXZ3F(const TVector3D& O, const TVector3F& X, const TVector3F& Z) {
    return MatFrameXZ(O, Vector3FTo3D(X), Vector3FTo3D(Z));
}

// The axes come back with whatever scale M carries; nothing is normalised and the translation is
// not returned.
void MatGetAxes(const TMatrix4x4D& M, TVector3D& X, TVector3D& Y, TVector3D& Z) {
    X = Column(M, 0);
    Y = Column(M, 1);
    Z = Column(M, 2);
}

void MatGetAxes3F(const TMatrix4x4D& M, TVector3F& X, TVector3F& Y, TVector3F& Z) {
    X = F3(Column(M, 0));
    Y = F3(Column(M, 1));
    Z = F3(Column(M, 2));
}

TMatrix4x4D MatFromNormal(const TVector3D& N) {
    const TVector3D Z = Vec3DNormalize(N);
    TVector3D X = Vec3DNormalize(Vec3DCross(ZAxis3D, Z));
    // For N along +Z or -Z the cross product vanishes and gives X no direction. The test works
    // because Vec3DNormalize is expected to return a near-zero vector then; a NaN would fail the
    // comparison and skip the fallback. N = (0, 0, -1) gives X = (1, 0, 0) and Y = (0, -1, 0),
    // still right-handed.
    if (Vec3DLength(X) < LengthTolerance) X = XAxis3D;
    return FromColumns(X, Vec3DCross(Z, X), Z, ZeroVector3D);
}

void ReorientFrame(const TVector3D& X0, const TVector3D& Y0, const TVector3D& Z0, const TVector3D& V, int Index,
                   TVector3D& X, TVector3D& Y, TVector3D& Z) {
    // Written as a negated greater-than so that a NaN length also keeps the old frame, not just a
    // V that is too short.
    if (!(Vec3DLength(V) > LengthTolerance)) {
        X = X0;
        Y = Y0;
        Z = Z0;
        return;
    }
    if (Index == 0) {
        X = Vec3DNormalize(V);
        Y = Vec3DNormalize(Vec3DCross(Z0, X));
        // V is parallel to Z0, so the old X axis, perpendicular to it, becomes Y. The outputs must
        // not be the same objects as the inputs: X has already been written when X0 is read here.
        if (Vec3DLength(Y) < LengthTolerance) Y = X0;
        Z = Vec3DCross(X, Y);
    } else if (Index == 1) {
        Y = Vec3DNormalize(V);
        X = Vec3DNormalize(Vec3DCross(Y, Z0));
        // With V along Z0 the old X axis is still perpendicular to the new Y and can be kept; Z
        // then becomes -Y0 for an orthonormal right-handed frame.
        if (Vec3DLength(X) < LengthTolerance) X = X0;
        Z = Vec3DCross(X, Y);
    } else {
        Z = Vec3DNormalize(V);
        // X is taken perpendicular to both Z axes, not closest to X0. In the standard frame, V =
        // (0, 1, 1) gives X = (-1, 0, 0), the reverse of X0.
        X = Vec3DNormalize(Vec3DCross(Z0, Z));
        if (Vec3DLength(X) < LengthTolerance) X = X0;
        Y = Vec3DCross(Z, X);
    }
}

TMatrix4x4D MatSnapUnits(const TMatrix4x4D& M, double Tol) {
    TMatrix4x4D R = M;
    // Each element is snapped on its own and the axes are not normalised again, so Tol should be
    // small. With Tol = 0.001, -0.9995 becomes -1 and 0.0004 becomes 0, while 0.5 is kept. The
    // comparisons are strict, so Tol = 0 changes nothing here.
    for (int i = 0; i < 12; ++i) {
        const double x = M.m[i];
        if (std::fabs(x) < Tol)
            R.m[i] = 0;
        else if (std::fabs(1 - std::fabs(x)) < Tol)
            R.m[i] = x < 0 ? -1 : 1;
    }
    R.m[15] = 1;
    return R;
}

// --- rotations ---------------------------------------------------------------------------

TMatrix4x4D MatRotation(const TVector3D& k, double theta) {
    double v[9];
    RotationValues(k, theta, v);
    return {{v[0], v[1], v[2], 0, v[3], v[4], v[5], 0, v[6], v[7], v[8], 0, 0, 0, 0, 1}};
}

TMatrix3x3D Mat3Rotation(const TVector3D& k, double theta) {
    TMatrix3x3D R;
    // The order of the nine values is exactly the column order of a 3x3 matrix, so they are
    // written straight into it.
    RotationValues(k, theta, R.m);
    return R;
}

TMatrix3x3F Mat3FRotation(const TVector3F& k, double theta) {
    double v[9];
    RotationValues(Vector3FTo3D(k), theta, v);
    TMatrix3x3F R;
    for (int i = 0; i < 9; ++i) R.m[i] = static_cast<float>(v[i]);
    return R;
}

TMatrix4x4D MatRotationAtPoint(const TVector3F& k, const TVector3D& P, double theta) {
    TMatrix4x4D R = MatRotation(Vector3FTo3D(k), theta);
    const double* m = R.m;
    // The translation is P - R*P, which leaves P fixed. For a quarter turn about Z and P = (1, 0,
    // 0), R*P = (0, 1, 0) and the translation is (1, -1, 0), which brings P back to itself. Only
    // 12..14 are written, so the elements read through m stay intact.
    R.m[12] = P.x - (m[0] * P.x + m[4] * P.y + m[8] * P.z);
    R.m[13] = P.y - (m[1] * P.x + m[5] * P.y + m[9] * P.z);
    R.m[14] = P.z - (m[2] * P.x + m[6] * P.y + m[10] * P.z);
    return R;
}

TMatrix4x4D MatRotateZ(const TMatrix4x4D& M, double theta) {
    const double c = std::cos(theta), s = std::sin(theta);
    TMatrix4x4D Rz = IdentityMatrix;
    Rz.m[0] = c;
    Rz.m[1] = s;
    Rz.m[4] = -s;
    Rz.m[5] = c;
    return MatMultiply(Rz, M);
}

TMatrix4x4D MatRotateAboutOwnX(const TMatrix4x4D& M, double theta) {
    // The column is normalised because M may be scaled, while the rotation needs a unit axis.
    // Multiplying from the left turns M's translation too, so an object away from the origin also
    // changes position.
    return MatMultiply(MatRotation(Vec3DNormalize(Column(M, 0)), theta), M);
}

TMatrix4x4D MatRotateAboutOwnY(const TMatrix4x4D& M, double theta) {
    return MatMultiply(MatRotation(Vec3DNormalize(Column(M, 1)), theta), M);
}

TVector3D Vec3DRotateAboutAxis(const TVector3D& V, const TVector3D& Axis, double Angle) {
    return Mat3MulVec3D(Mat3Rotation(Axis, Angle), V);
}

TVector3D RotatePointAboutAxis(const TVector3D& P, const TVector3D& C, const TVector3D& Axis, double Angle) {
    // The axis is narrowed to float on the way, so this turn is less precise than
    // Vec3DRotateAboutAxis, which keeps it in double.
    return MatTransformPoint(MatRotationAtPoint(F3(Axis), C, Angle), P);
}

// --- reflection and alignment ------------------------------------------------------------

TMatrix4x4D MatMirror(const TVector3D& P, const TVector3D& N) {
    TMatrix4x4D M = IdentityMatrix;
    // The linear part is I - 2*N*NT, symmetric, hence the paired assignments. It reverses
    // handedness, and a non-unit N would also scale.
    M.m[0] = 1 - 2 * N.x * N.x;
    M.m[1] = M.m[4] = -2 * N.x * N.y;
    M.m[2] = M.m[8] = -2 * N.x * N.z;
    M.m[5] = 1 - 2 * N.y * N.y;
    M.m[6] = M.m[9] = -2 * N.y * N.z;
    M.m[10] = 1 - 2 * N.z * N.z;
    // Shifts the mirror plane from the origin to P. For N = (0, 0, 1) and P = (0, 0, 3), k = 6 and
    // z maps to 6 - z, so 5 goes to 1 and 3 stays.
    const double k = 2 * Vec3DDot(P, N);
    M.m[12] = k * N.x;
    M.m[13] = k * N.y;
    M.m[14] = k * N.z;
    return M;
}

TMatrix4x4D MatAlignDirections(const TVector3D& A1, const TVector3D& B1, const TVector3D& A2, const TVector3D& B2) {
    // The plane normals. B1 must not be parallel to A1, nor B2 to A2, or the normal has no
    // direction.
    const TVector3D P1 = Vec3DNormalize(Vec3DCross(A1, B1));
    const TVector3D P2 = Vec3DNormalize(Vec3DCross(A2, B2));
    // With the first directions already equal, only a turn about A1 remains, measured between the
    // plane normals.
    if (Vec3DEqualTol(A1, A2, PointTolerance)) {
        if (Vec3DEqualTol(B1, B2, PointTolerance)) return MatIdentity();
        return MatRotation(A1, Vec3DAngle2Pi(P1, P2, A1));
    }
    // C and D are the directions in each plane perpendicular to A1 and A2, on the side of B1 and
    // B2. Once A1 lies on A2, carrying C onto D settles the remaining turn.
    TVector3D C = Vec3DCross(P1, A1);
    const TVector3D D = Vec3DCross(P2, A2);
    TVector3D K = Vec3DCross(A1, A2);
    TMatrix4x4D R;
    const double lenK = Vec3DLength(K);
    if (lenK < PointTolerance) {
        // A1 and A2 are not equal here, so a vanishing cross product means they are opposite. It
        // gives no axis, but P2 is perpendicular to A2, and half a turn about it reverses A1 onto
        // A2.
        R = MatRotation(P2, Pi);
    } else {
        K = Vec3DScale(K, 1 / lenK);
        R = MatRotation(K, Vec3DAngle2Pi(A1, A2, K));
    }
    C = MatTransformVector(R, C);
    if (Vec3DEqualTol(C, D, PointTolerance)) return R;
    // C and D differ, so if parallel they are opposite and half a turn is needed. Otherwise the
    // angle is measured about A2, which this second turn leaves in place. For A1 = X, B1 = Y, A2 =
    // Y, B2 = Z, the first turn takes C = Y to -X, and a quarter turn about Y takes that to D = Z.
    const double gamma = Vec3DLength(Vec3DCross(C, D)) < PointTolerance ? Pi : Vec3DAngle2Pi(C, D, A2);
    return MatMultiply(MatRotation(A2, gamma), R);
}

TMatrix4x4D MatAlignFrames(const TVector3D& P1, const TVector3D& P2, const TVector3D& A1, const TVector3D& B1,
                           const TVector3D& A2, const TVector3D& B2) {
    // Points go through p - P1, then the rotation, then + P2. Since the bottom row is 0, 0, 0, 1,
    // adding P2 to 12..14 equals a further product with a translation.
    TMatrix4x4D M = MatMultiply(MatAlignDirections(A1, B1, A2, B2), MatTranslation(Vec3DNegate(P1)));
    M.m[12] += P2.x;
    M.m[13] += P2.y;
    M.m[14] += P2.z;
    return M;
}

TMatrix4x4D MatAlignFrames3F(const TVector3D& P1, const TVector3D& P2, const TVector3F& A1, const TVector3F& B1,
                             const TVector3F& A2, const TVector3F& B2) {
    return MatAlignFrames(P1, P2, Vector3FTo3D(A1), Vector3FTo3D(B1), Vector3FTo3D(A2), Vector3FTo3D(B2));
}

// --- determinant and inverse ---------------------------------------------------------------

TMatrix3x3D MatMinor3(const TMatrix4x4D& M, int Col, int Row) {
    TMatrix3x3D R;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            // Indices at or past the removed one move up by one: Row = 1 reads rows 0, 2, 3. Row
            // and Col must lie in 0..3.
            const int rs = r < Row ? r : r + 1;
            const int cs = c < Col ? c : c + 1;
            R.m[3 * c + r] = At(M, rs, cs);
        }
    return R;
}

double Mat3Determinant(const TMatrix3x3D& M) {
    const double* m = M.m;
    // The expansion runs down the first column, m[0..2]. The kernels below repeat this order of
    // products and differences, so reordering it would break their bitwise agreement.
    return m[0] * (m[4] * m[8] - m[7] * m[5]) - m[1] * (m[3] * m[8] - m[6] * m[5]) + m[2] * (m[3] * m[7] - m[6] * m[4]);
}

namespace {

// Each kernel forms every value by the same operations in the same order as the minor
// expansion, one value a lane, so both give the expansion's results bit for bit.

// Both kernels stay out of line, so that the choice between them is a test and a jump.

// Two lanes (SSE2, every x86-64). dAB_RS: the 2x2 determinant of rows A, B and columns R, S.
using TPair = double __attribute__((vector_size(16)));

inline TPair Pair(double a, double b) { return TPair{a, b}; }

// (dAB_13, dAB_12)
inline TPair PairD13_12(const double* m, int a, int b) {
    return Pair(m[4 + a], m[4 + a]) * Pair(m[12 + b], m[8 + b]) - Pair(m[12 + a], m[8 + a]) * Pair(m[4 + b], m[4 + b]);
}

// The expansion along row 0: ((m0 n00 - m4 n10) + m8 n20) - m12 n30, from 0 as a sum would.
inline double PairExpand(const double* m, TPair a0, TPair b0) {
    const TPair t0 = Pair(m[0], m[4]) * a0, t1 = Pair(m[8], m[12]) * b0;
    // Starting from 0 turns a first term of -0 into +0, which can decide the sign of a zero
    // determinant and so of the infinities in an inverse.
    double det = 0;
    det += t0[0];
    det += -t0[1];
    det += t1[0];
    det += -t1[1];
    return det;
}

[[gnu::noinline]] double PairDeterminant(const TMatrix4x4D& M) {
    const double* m = M.m;
    const TPair p12 = PairD13_12(m, 1, 2), p13 = PairD13_12(m, 1, 3), p23 = PairD13_12(m, 2, 3);
    // (d12_23, d13_23); d23_23
    const TPair q = Pair(m[9], m[9]) * Pair(m[14], m[15]) - Pair(m[13], m[13]) * Pair(m[10], m[11]);
    const double d23_23 = m[10] * m[15] - m[14] * m[11];
    // Lane 0 is the minor without column 0 and lane 1 the one without column 1. Both use columns 2
    // and 3 for the 2x2 determinants and differ only in their first column.
    const TPair a0 = Pair(m[5], m[1]) * d23_23 - Pair(m[6], m[2]) * q[1] + Pair(m[7], m[3]) * q[0];
    // The minors without column 2 and without column 3 share first column 0, so one scalar serves
    // both lanes, and the (13, 12) lane order matches them.
    const TPair b0 = m[1] * p23 - m[2] * p13 + m[3] * p12;
    return PairExpand(m, a0, b0);
}

[[gnu::noinline]] TMatrix4x4D PairInverse(const TMatrix4x4D& M) {
    const double* m = M.m;
    // (dAB_13, dAB_12) for the six row pairs, and dAB_23 two at a time
    const TPair p01 = PairD13_12(m, 0, 1), p02 = PairD13_12(m, 0, 2), p03 = PairD13_12(m, 0, 3);
    const TPair p12 = PairD13_12(m, 1, 2), p13 = PairD13_12(m, 1, 3), p23 = PairD13_12(m, 2, 3);
    // Together with the pairs above, 18 different 2x2 determinants are each formed once and reused
    // by the 16 minors.
    const TPair q0 = Pair(m[8], m[8]) * Pair(m[13], m[14]) - Pair(m[12], m[12]) * Pair(m[9], m[10]);
    const TPair q1 = Pair(m[8], m[9]) * Pair(m[15], m[14]) - Pair(m[12], m[13]) * Pair(m[11], m[10]);
    const TPair q2 = Pair(m[9], m[10]) * Pair(m[15], m[15]) - Pair(m[13], m[14]) * Pair(m[11], m[11]);
    const double d01_23 = q0[0], d02_23 = q0[1], d03_23 = q1[0], d12_23 = q1[1], d13_23 = q2[0], d23_23 = q2[1];
    const TPair m40 = Pair(m[4], m[0]), m51 = Pair(m[5], m[1]), m62 = Pair(m[6], m[2]), m73 = Pair(m[7], m[3]);
    // (n0j, n1j) and (n2j, n3j): the minors of output column j
    const TPair a0 = m51 * d23_23 - m62 * d13_23 + m73 * d12_23;
    const TPair b0 = m[1] * p23 - m[2] * p13 + m[3] * p12;
    const TPair a1 = m40 * d23_23 - m62 * d03_23 + m73 * d02_23;
    const TPair b1 = m[0] * p23 - m[2] * p03 + m[3] * p02;
    const TPair a2 = m40 * d13_23 - m51 * d03_23 + m73 * d01_23;
    const TPair b2 = m[0] * p13 - m[1] * p03 + m[3] * p01;
    const TPair a3 = m40 * d12_23 - m51 * d02_23 + m62 * d01_23;
    const TPair b3 = m[0] * p12 - m[1] * p02 + m[2] * p01;
    const double det = PairExpand(m, a0, b0);
    // The signs alternate down each column and flip from one column to the next. Multiplying by 1
    // or -1 is exact, so the only rounding added here is that of the division.
    const TPair plusMinus = {1, -1}, minusPlus = {-1, 1}, dd = {det, det};
    const TPair r[8] = {a0 * plusMinus / dd, b0 * plusMinus / dd, a1 * minusPlus / dd, b1 * minusPlus / dd,
                        a2 * plusMinus / dd, b2 * plusMinus / dd, a3 * minusPlus / dd, b3 * minusPlus / dd};
    TMatrix4x4D R;
    std::memcpy(R.m, r, sizeof R.m);
    return R;
}

// Four lanes (AVX): lane i is the minor without column i, whose first column c0 and other
// columns c1, c2 are (1; 2, 3), (0; 2, 3), (0; 1, 3), (0; 1, 2). Row r gives the lanes'
// M(r, c0), M(r, c1) and M(r, c2), blended from broadcasts, so nothing is shuffled.
#define CVP_AVX __attribute__((target("avx"), always_inline)) inline

struct TQuadRow {
    __m256d C0, C1, C2;
};

CVP_AVX TQuadRow QuadRow(const double* m, int r) {
    // A set bit in a blend mask takes the lane from the second operand. Mask 0b0001 therefore
    // gives C0 column 1 in lane 0 and column 0 in lanes 1 to 3.
    const __m256d e0 = _mm256_broadcast_sd(m + r), e1 = _mm256_broadcast_sd(m + 4 + r);
    const __m256d e2 = _mm256_broadcast_sd(m + 8 + r), e3 = _mm256_broadcast_sd(m + 12 + r);
    return {_mm256_blend_pd(e0, e1, 0b0001), _mm256_blend_pd(e1, e2, 0b0011), _mm256_blend_pd(e2, e3, 0b0111)};
}

// dRS_c1c2 in each lane
CVP_AVX __m256d QuadD(const TQuadRow& r, const TQuadRow& s) {
    // Separate multiplications and a subtraction keep the rounding of PairD13_12; a fused
    // multiply-add would round once less and could change the last bit.
    return _mm256_sub_pd(_mm256_mul_pd(r.C1, s.C2), _mm256_mul_pd(r.C2, s.C1));
}

// The minors of rows r0 < r1 < r2 from their 2x2 determinants of rows (r1, r2), (r0, r2), (r0, r1).
CVP_AVX __m256d QuadMinors(const TQuadRow& r0, const TQuadRow& r1, const TQuadRow& r2, __m256d d12, __m256d d02,
                           __m256d d01) {
    return _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(r0.C0, d12), _mm256_mul_pd(r1.C0, d02)),
                         _mm256_mul_pd(r2.C0, d01));
}

// The expansion along row 0 of the minors without row 0, as PairExpand sums it.
CVP_AVX double QuadExpand(const double* m, __m256d n) {
    const __m128d n01 = _mm256_castpd256_pd128(n), n23 = _mm256_extractf128_pd(n, 1);
    double det = 0;
    det += m[0] * _mm_cvtsd_f64(n01);
    det += -(m[4] * _mm_cvtsd_f64(_mm_unpackhi_pd(n01, n01)));
    det += m[8] * _mm_cvtsd_f64(n23);
    det += -(m[12] * _mm_cvtsd_f64(_mm_unpackhi_pd(n23, n23)));
    return det;
}

__attribute__((target("avx"))) double QuadDeterminant(const TMatrix4x4D& M) {
    const double* m = M.m;
    const TQuadRow r1 = QuadRow(m, 1), r2 = QuadRow(m, 2), r3 = QuadRow(m, 3);
    return QuadExpand(m, QuadMinors(r1, r2, r3, QuadD(r2, r3), QuadD(r1, r3), QuadD(r1, r2)));
}

// Output column j holds the minors without row j; the signs (-1)^(i+j) go into the divisor,
// x / -d being -(x / d) exactly.
__attribute__((target("avx"))) TMatrix4x4D QuadInverse(const TMatrix4x4D& M) {
    const double* m = M.m;
    const TQuadRow r0 = QuadRow(m, 0), r1 = QuadRow(m, 1), r2 = QuadRow(m, 2), r3 = QuadRow(m, 3);
    const __m256d d23 = QuadD(r2, r3), d13 = QuadD(r1, r3), d12 = QuadD(r1, r2);
    const __m256d d03 = QuadD(r0, r3), d02 = QuadD(r0, r2), d01 = QuadD(r0, r1);
    // These minors serve twice: for the determinant and, divided by it, as output column 0.
    const __m256d n0 = QuadMinors(r1, r2, r3, d23, d13, d12);
    const double det = QuadExpand(m, n0);
    const __m256d even = _mm256_setr_pd(det, -det, det, -det), odd = _mm256_setr_pd(-det, det, -det, det);
    TMatrix4x4D R;
    // Lane i is row i of the output column, so each vector is stored directly and no transpose
    // follows. The unaligned store makes no demand on the alignment of R.
    _mm256_storeu_pd(R.m, _mm256_div_pd(n0, even));
    _mm256_storeu_pd(R.m + 4, _mm256_div_pd(QuadMinors(r0, r2, r3, d23, d03, d02), odd));
    _mm256_storeu_pd(R.m + 8, _mm256_div_pd(QuadMinors(r0, r1, r3, d13, d03, d01), even));
    _mm256_storeu_pd(R.m + 12, _mm256_div_pd(QuadMinors(r0, r1, r2, d12, d02, d01), odd));
    return R;
}
#undef CVP_AVX

// Set when the library's statics are initialised; a call before then takes the two lanes,
// whose results are the same.
const bool gAvx = [] {
    // Static constructors may run before the runtime has filled in its CPU data, so this must come
    // before the query.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();

}  // namespace

double MatDeterminant(const TMatrix4x4D& M) { return gAvx ? QuadDeterminant(M) : PairDeterminant(M); }

// The full 4x4 inverse is computed, with no shortcut for a bottom row of 0, 0, 0, 1, and no
// singularity test. Element 15 is thus a quotient that may miss 1 by rounding even for a rigid
// transform.
TMatrix4x4D MatInverse(const TMatrix4x4D& M) { return gAvx ? QuadInverse(M) : PairInverse(M); }

TMatrix4x4D MatInverse2(const TMatrix4x4D& M) { return MatInverse(M); }

}  // namespace cvp
