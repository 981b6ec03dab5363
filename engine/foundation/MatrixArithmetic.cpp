#include "engine/foundation/MatrixArithmetic.h"

#include <cmath>

#include "engine/foundation/VectorArithmetic.h"

namespace cvp {

namespace {

inline TVector3F F3(const TVector3D& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// Element (row r, column c).
inline double At(const TMatrix4x4D& M, int r, int c) { return M.m[4 * c + r]; }

TMatrix4x4D FromColumns(const TVector3D& X, const TVector3D& Y, const TVector3D& Z, const TVector3D& O) {
    return {{X.x, X.y, X.z, 0, Y.x, Y.y, Y.z, 0, Z.x, Z.y, Z.z, 0, O.x, O.y, O.z, 1}};
}

// The nine rotation values m0, m1, m2, m4, m5, m6, m8, m9, m10 in this order.
void RotationValues(const TVector3D& k, double theta, double v[9]) {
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
    if (Vec3DLength(X) < LengthTolerance) X = XAxis3D;
    return FromColumns(X, Vec3DCross(Z, X), Z, ZeroVector3D);
}

void ReorientFrame(const TVector3D& X0, const TVector3D& Y0, const TVector3D& Z0, const TVector3D& V, int Index,
                   TVector3D& X, TVector3D& Y, TVector3D& Z) {
    if (!(Vec3DLength(V) > LengthTolerance)) {
        X = X0;
        Y = Y0;
        Z = Z0;
        return;
    }
    if (Index == 0) {
        X = Vec3DNormalize(V);
        Y = Vec3DNormalize(Vec3DCross(Z0, X));
        if (Vec3DLength(Y) < LengthTolerance) Y = X0;
        Z = Vec3DCross(X, Y);
    } else if (Index == 1) {
        Y = Vec3DNormalize(V);
        X = Vec3DNormalize(Vec3DCross(Y, Z0));
        if (Vec3DLength(X) < LengthTolerance) X = X0;
        Z = Vec3DCross(X, Y);
    } else {
        Z = Vec3DNormalize(V);
        X = Vec3DNormalize(Vec3DCross(Z0, Z));
        if (Vec3DLength(X) < LengthTolerance) X = X0;
        Y = Vec3DCross(Z, X);
    }
}

TMatrix4x4D MatSnapUnits(const TMatrix4x4D& M, double Tol) {
    TMatrix4x4D R = M;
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
    return MatMultiply(MatRotation(Vec3DNormalize(Column(M, 0)), theta), M);
}

TMatrix4x4D MatRotateAboutOwnY(const TMatrix4x4D& M, double theta) {
    return MatMultiply(MatRotation(Vec3DNormalize(Column(M, 1)), theta), M);
}

TVector3D Vec3DRotateAboutAxis(const TVector3D& V, const TVector3D& Axis, double Angle) {
    return Mat3MulVec3D(Mat3Rotation(Axis, Angle), V);
}

TVector3D RotatePointAboutAxis(const TVector3D& P, const TVector3D& C, const TVector3D& Axis, double Angle) {
    return MatTransformPoint(MatRotationAtPoint(F3(Axis), C, Angle), P);
}

// --- reflection and alignment ------------------------------------------------------------

TMatrix4x4D MatMirror(const TVector3D& P, const TVector3D& N) {
    TMatrix4x4D M = IdentityMatrix;
    M.m[0] = 1 - 2 * N.x * N.x;
    M.m[1] = M.m[4] = -2 * N.x * N.y;
    M.m[2] = M.m[8] = -2 * N.x * N.z;
    M.m[5] = 1 - 2 * N.y * N.y;
    M.m[6] = M.m[9] = -2 * N.y * N.z;
    M.m[10] = 1 - 2 * N.z * N.z;
    const double k = 2 * Vec3DDot(P, N);
    M.m[12] = k * N.x;
    M.m[13] = k * N.y;
    M.m[14] = k * N.z;
    return M;
}

TMatrix4x4D MatAlignDirections(const TVector3D& A1, const TVector3D& B1, const TVector3D& A2, const TVector3D& B2) {
    const TVector3D P1 = Vec3DNormalize(Vec3DCross(A1, B1));
    const TVector3D P2 = Vec3DNormalize(Vec3DCross(A2, B2));
    if (Vec3DEqualTol(A1, A2, PointTolerance)) {
        if (Vec3DEqualTol(B1, B2, PointTolerance)) return MatIdentity();
        return MatRotation(A1, Vec3DAngle2Pi(P1, P2, A1));
    }
    TVector3D C = Vec3DCross(P1, A1);
    const TVector3D D = Vec3DCross(P2, A2);
    TVector3D K = Vec3DCross(A1, A2);
    TMatrix4x4D R;
    const double lenK = Vec3DLength(K);
    if (lenK < PointTolerance) {
        R = MatRotation(P2, Pi);
    } else {
        K = Vec3DScale(K, 1 / lenK);
        R = MatRotation(K, Vec3DAngle2Pi(A1, A2, K));
    }
    C = MatTransformVector(R, C);
    if (Vec3DEqualTol(C, D, PointTolerance)) return R;
    const double gamma = Vec3DLength(Vec3DCross(C, D)) < PointTolerance ? Pi : Vec3DAngle2Pi(C, D, A2);
    return MatMultiply(MatRotation(A2, gamma), R);
}

TMatrix4x4D MatAlignFrames(const TVector3D& P1, const TVector3D& P2, const TVector3D& A1, const TVector3D& B1,
                           const TVector3D& A2, const TVector3D& B2) {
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
            const int rs = r < Row ? r : r + 1;
            const int cs = c < Col ? c : c + 1;
            R.m[3 * c + r] = At(M, rs, cs);
        }
    return R;
}

double Mat3Determinant(const TMatrix3x3D& M) {
    const double* m = M.m;
    return m[0] * (m[4] * m[8] - m[7] * m[5]) - m[1] * (m[3] * m[8] - m[6] * m[5]) + m[2] * (m[3] * m[7] - m[6] * m[4]);
}

TMatrix4x4D MatInverse2(const TMatrix4x4D& M) { return MatInverse(M); }

}  // namespace cvp
