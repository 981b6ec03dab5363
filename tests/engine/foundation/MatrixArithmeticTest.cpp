#include "engine/foundation/MatrixArithmetic.h"

#include <gtest/gtest.h>

#include "tests/support/EngineExpect.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>

#include "engine/foundation/VectorArithmetic.h"

namespace cvp {
namespace {

using test::ExpectNear;

// Rodrigues' formula for the rotation of v about the unit axis k.
TVector3D Rodrigues(const TVector3D& v, const TVector3D& k, double theta) {
    const TVector3D kxv = Vec3DCross(k, v);
    const double kv = Vec3DDot(k, v), c = std::cos(theta), s = std::sin(theta);
    return {v.x * c + kxv.x * s + k.x * kv * (1 - c), v.y * c + kxv.y * s + k.y * kv * (1 - c),
            v.z * c + kxv.z * s + k.z * kv * (1 - c)};
}

// Determinant by the Leibniz sum over all permutations, in long double.
long double LeibnizDeterminant(const TMatrix4x4D& M) {
    int p[4] = {0, 1, 2, 3};
    long double det = 0;
    do {
        int inversions = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                if (p[i] > p[j]) ++inversions;
        long double term = inversions % 2 ? -1 : 1;
        for (int r = 0; r < 4; ++r) term *= M[4 * p[r] + r];  // element (r, p[r])
        det += term;
    } while (std::next_permutation(p, p + 4));
    return det;
}

// Inverse by Gauss-Jordan elimination with partial pivoting, in long double.
TMatrix4x4D GaussJordanInverse(const TMatrix4x4D& M) {
    long double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = M[4 * c + r];
            a[r][c + 4] = r == c ? 1 : 0;
        }
    for (int i = 0; i < 4; ++i) {
        int pivot = i;
        for (int j = i + 1; j < 4; ++j)
            if (std::fabs(a[j][i]) > std::fabs(a[pivot][i])) pivot = j;
        for (int k = 0; k < 8; ++k) std::swap(a[i][k], a[pivot][k]);
        const long double d = a[i][i];
        for (int k = 0; k < 8; ++k) a[i][k] /= d;
        for (int j = 0; j < 4; ++j)
            if (j != i) {
                const long double f = a[j][i];
                for (int k = 0; k < 8; ++k) a[j][k] -= f * a[i][k];
            }
    }
    TMatrix4x4D R;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) R[4 * c + r] = static_cast<double>(a[r][c + 4]);
    return R;
}

TMatrix4x4D RandomMatrix(std::mt19937& rng) {
    std::uniform_real_distribution<double> d(-3, 3);
    TMatrix4x4D M;
    for (double& v : M.m) v = d(rng);
    return M;
}

TEST(MatrixArithmetic, ProductOrderAndTransform) {
    const TMatrix4x4D T = MatTranslation({1, 0, 0});
    const TMatrix4x4D R = MatRotation({0, 0, 1}, Pi / 2);
    ExpectNear(MatTransformPoint(MatMultiply(T, R), {1, 0, 0}), {1, 1, 0});
    ExpectNear(MatTransformPoint(MatMultiply(R, T), {1, 0, 0}), {0, 2, 0});
    ExpectNear(MatTransformPoint(R, {1, 0, 0}), {0, 1, 0});

    TMatrix4x4D M = IdentityMatrix;
    M[12] = 10;
    M[13] = 20;
    M[14] = 30;
    EXPECT_EQ(MatTransformPoint(M, {1, 2, 3}), (TVector3D{11, 22, 33}));
    EXPECT_EQ(MatTransformVector(M, {1, 2, 3}), (TVector3D{1, 2, 3}));
    EXPECT_EQ(MatTranslation({10, 20, 30}), M);

    // The product against its definition, element (r, c) = sum_k A(r, k) B(k, c).
    std::mt19937 rng(7);
    const TMatrix4x4D A = RandomMatrix(rng), B = RandomMatrix(rng);
    const TMatrix4x4D P = MatMultiply(A, B);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            long double s = 0;
            for (int k = 0; k < 4; ++k) s += static_cast<long double>(A[4 * k + r]) * B[4 * c + k];
            EXPECT_NEAR(P[4 * c + r], static_cast<double>(s), 1e-13);
        }
    // For affine transforms, transforming by the product equals transforming by B, then by A.
    TMatrix4x4D Aa = A, Ba = B;
    for (int i : {3, 7, 11}) Aa[i] = Ba[i] = 0;
    Aa[15] = Ba[15] = 1;
    ExpectNear(MatTransformPoint(MatMultiply(Aa, Ba), {0.3, -1.2, 2}),
               MatTransformPoint(Aa, MatTransformPoint(Ba, {0.3, -1.2, 2})), 1e-12);
    const TMatrix4x4D Tr = MatTranspose(A);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(Tr[4 * c + r], A[4 * r + c]);
}

TEST(MatrixArithmetic, RotationsMatchRodrigues) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> d(-1, 1);
    for (int n = 0; n < 20; ++n) {
        const TVector3D k = Vec3DNormalize({d(rng), d(rng), d(rng)});
        const double theta = 4 * d(rng);
        const TVector3D v{d(rng), d(rng), d(rng)};
        const TVector3D expected = Rodrigues(v, k, theta);
        ExpectNear(MatTransformPoint(MatRotation(k, theta), v), expected, 1e-14);
        ExpectNear(Mat3MulVec3D(Mat3Rotation(k, theta), v), expected, 1e-14);
        ExpectNear(Vec3DRotateAboutAxis(v, k, theta), expected, 1e-14);
        const TVector3F kf = Vector3DTo3F(k);
        const TVector3F vf = Vector3DTo3F(v);
        const TVector3F got = Mat3FMulVec3F(Mat3FRotation(kf, theta), vf);
        ExpectNear(Vector3FTo3D(got), Rodrigues(Vector3FTo3D(vf), Vector3FTo3D(kf), theta), 1e-6);
    }
}

TEST(MatrixArithmetic, RotationsAboutPointsAndOwnAxes) {
    ExpectNear(MatTransformPoint(MatRotationAtPoint({0, 0, 1}, {1, 1, 0}, Pi), {2, 1, 0}), {0, 1, 0});
    ExpectNear(RotatePointAboutAxis({2, 1, 0}, {1, 1, 0}, {0, 0, 1}, Pi / 2), {1, 2, 0});
    // Rz applied after M.
    const TMatrix4x4D M = MatTranslation({1, 0, 0});
    ExpectNear(MatTransformPoint(MatRotateZ(M, Pi / 2), {0, 0, 0}), {0, 1, 0});
    // A frame whose own X axis is global Y: turning about it moves Z towards -X... and
    // turns the translation too.
    const TMatrix4x4D F = MatFrameXZ({0, 0, 5}, {0, 2, 0}, {0, 0, 1});
    const TMatrix4x4D G = MatRotateAboutOwnX(F, Pi / 2);
    ExpectNear(MatTransformPoint(G, {0, 0, 0}), Rodrigues({0, 0, 5}, {0, 1, 0}, Pi / 2));
    const TMatrix4x4D H = MatRotateAboutOwnY(F, Pi / 2);
    ExpectNear(MatTransformPoint(H, {0, 0, 0}), Rodrigues({0, 0, 5}, {-1, 0, 0}, Pi / 2));
}

TEST(MatrixArithmetic, FramesFromAxes) {
    TVector3D X, Y, Z;
    MatGetAxes(MatFromXZ({1, 0, 0}, {0, 0, 1}), X, Y, Z);
    EXPECT_EQ(Y, (TVector3D{0, 1, 0}));
    const TMatrix4x4D F = MatFrameXZ({1, 2, 3}, {0, 1, 0}, {1, 0, 0});
    MatGetAxes(F, X, Y, Z);
    EXPECT_EQ(X, (TVector3D{0, 1, 0}));
    EXPECT_EQ(Y, (TVector3D{0, 0, 1}));
    EXPECT_EQ(Z, (TVector3D{1, 0, 0}));
    EXPECT_EQ(MatTransformPoint(F, {0, 0, 0}), (TVector3D{1, 2, 3}));
    EXPECT_EQ(F[3], 0);
    EXPECT_EQ(F[15], 1);
    // Axes are taken unchanged, not normalised.
    TVector3F Xf, Yf, Zf;
    MatGetAxes3F(MatFromAxes3F({2, 0, 0}, {0, 3, 0}, {0, 0, 4}), Xf, Yf, Zf);
    EXPECT_EQ(Yf, (TVector3F{0, 3, 0}));
    EXPECT_EQ(MatFromXZ3F({2, 0, 0}, {0, 0, 3}), MatFromAxes({2, 0, 0}, {0, 6, 0}, {0, 0, 3}));
    EXPECT_EQ(MatFrameXZ3F({1, 1, 1}, {1, 0, 0}, {0, 0, 1}), MatTranslation({1, 1, 1}));

    EXPECT_EQ(MatFromNormal({0, 0, 2}), IdentityMatrix);
    EXPECT_EQ(MatFromNormal({0, 0, -1}), MatFromAxes({1, 0, 0}, {0, -1, 0}, {0, 0, -1}));
    ExpectNear(MatFromNormal({1, 0, 0}), MatFromAxes({0, 1, 0}, {0, 0, 1}, {1, 0, 0}));
}

TEST(MatrixArithmetic, ReorientFrame) {
    const TVector3D X0{1, 0, 0}, Y0{0, 1, 0}, Z0{0, 0, 1};
    TVector3D X, Y, Z;
    ReorientFrame(X0, Y0, Z0, {0, 0, 5}, 0, X, Y, Z);  // V parallel to Z0
    EXPECT_EQ(X, (TVector3D{0, 0, 1}));
    EXPECT_EQ(Y, X0);
    ExpectNear(Z, Vec3DCross(X, Y));
    ReorientFrame(X0, Y0, Z0, {0, 1e-8, 0}, 2, X, Y, Z);  // too short: unchanged
    EXPECT_EQ(X, X0);
    EXPECT_EQ(Y, Y0);
    EXPECT_EQ(Z, Z0);
    ReorientFrame(X0, Y0, Z0, {0, 2, 0}, 0, X, Y, Z);
    ExpectNear(X, {0, 1, 0});
    ExpectNear(Y, {-1, 0, 0});
    ExpectNear(Z, {0, 0, 1});
    ReorientFrame(X0, Y0, Z0, {1, 1, 0}, 1, X, Y, Z);
    ExpectNear(Y, {std::sqrt(0.5), std::sqrt(0.5), 0});
    ExpectNear(X, {std::sqrt(0.5), -std::sqrt(0.5), 0});
    ExpectNear(Z, {0, 0, 1});
    ReorientFrame(X0, Y0, Z0, {0, -3, 0}, 2, X, Y, Z);
    ExpectNear(Z, {0, -1, 0});
    ExpectNear(X, {1, 0, 0});
    ExpectNear(Y, {0, 0, 1});
}

TEST(MatrixArithmetic, SnapUnits) {
    TMatrix4x4D M;
    M[0] = 0.9999999;
    M[1] = -1e-8;
    M[2] = 0.5;
    M[5] = -0.9999995;
    M[12] = 0.9999999;
    M[15] = 7;
    const TMatrix4x4D S = MatSnapUnits(M, 1e-6);
    EXPECT_EQ(S[0], 1);
    EXPECT_EQ(S[1], 0);
    EXPECT_EQ(S[2], 0.5);
    EXPECT_EQ(S[5], -1);
    EXPECT_EQ(S[12], 0.9999999);  // the translation is copied
    EXPECT_EQ(S[15], 1);
}

TEST(MatrixArithmetic, Mirror) {
    EXPECT_EQ(MatTransformPoint(MatMirror({0, 0, 5}, {0, 0, 1}), {1, 2, 3}), (TVector3D{1, 2, 7}));
    const TVector3D n = Vec3DNormalize({1, 1, 1});
    const TMatrix4x4D M = MatMirror({1, 0, 0}, n);
    // A point and its image have their midpoint on the plane and differ along n.
    const TVector3D p{3, -1, 2}, q = MatTransformPoint(M, p);
    EXPECT_NEAR(PointPlaneDistance3D(Vec3DMidPoint(p, q), n, {1, 0, 0}), 0, 1e-14);
    EXPECT_TRUE(Vec3DParallel(Vector3DFromTo(p, q), n, 1e-12));
    EXPECT_NEAR(MatDeterminant(M), -1, 1e-14);
}

TEST(MatrixArithmetic, DeterminantAndInverse) {
    EXPECT_EQ(MatDeterminant(MatScaleAxes(MatIdentity(), 2, 3, 4)), 24);
    std::mt19937 rng(3);
    for (int n = 0; n < 20; ++n) {
        const TMatrix4x4D M = RandomMatrix(rng);
        const long double det = LeibnizDeterminant(M);
        EXPECT_NEAR(MatDeterminant(M), static_cast<double>(det), 1e-12 * std::max(1.0L, std::fabs(det)));
        if (std::fabs(det) < 0.1) continue;
        ExpectNear(MatInverse(M), GaussJordanInverse(M), 1e-10);
        ExpectNear(MatMultiply(M, MatInverse2(M)), IdentityMatrix, 1e-12);
    }

    // A rigid transform: the inverse is R^T with translation -R^T T.
    const TMatrix4x4D R = MatRotation(Vec3DNormalize({1, 2, 3}), 0.7);
    TMatrix4x4D rigid = R;
    rigid[12] = 4;
    rigid[13] = -5;
    rigid[14] = 6;
    const TMatrix4x4D inv = MatInverse(rigid);
    const TMatrix4x4D Rt = MatTranspose(R);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(inv[4 * c + r], Rt[4 * c + r], 1e-15);
    ExpectNear(MatTransformPoint(inv, {0, 0, 0}), Vec3DNegate(MatTransformVector(Rt, {4, -5, 6})), 1e-14);
    EXPECT_NEAR(inv[15], 1, 1e-15);
    EXPECT_NEAR(inv[3], 0, 1e-15);

    // A singular matrix divides by a zero determinant: no element is finite.
    TMatrix4x4D singular = MatScaleAxes(MatIdentity(), 1, 0, 1);
    const TMatrix4x4D bad = MatInverse(singular);
    for (double v : bad.m) EXPECT_FALSE(std::isfinite(v));
}

TEST(MatrixArithmetic, InverseIsTheAdjugateOverTheDeterminantBitForBit) {
    // Element (i, j) is (-1)^(i+j) * det(minor without column i and row j) / det, and the
    // determinant is the expansion along row 0, exactly as written with the 3x3 helpers.
    std::mt19937 rng(29);
    for (int n = 0; n < 50; ++n) {
        const TMatrix4x4D M = RandomMatrix(rng);
        double det = 0;
        for (int i = 0; i < 4; ++i) {
            const double term = M[4 * i] * Mat3Determinant(MatMinor3(M, i, 0));
            det += i % 2 == 0 ? term : -term;
        }
        EXPECT_EQ(MatDeterminant(M), det);
        const TMatrix4x4D inv = MatInverse(M);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                const double minor = Mat3Determinant(MatMinor3(M, i, j));
                EXPECT_EQ(inv[4 * j + i], ((i + j) % 2 == 0 ? minor : -minor) / det);
            }
    }
}

// Matrices whose determinant and inverse are exact in doubles, given column by column, and
// singular ones, whose inverse has no finite element. Each result is also, bit for bit, the
// minor expansion's (infinities and NaN included).
TEST(MatrixArithmetic, DeterminantAndInverseOfHardCases) {
    constexpr double e = 0x1p-30, big = 0x1p30;
    struct TCase {
        const char* Name;
        TMatrix4x4D M;
        double Det;
        TMatrix4x4D Inverse;  // unused when Det is 0
    };
    const TCase cases[] = {
        {"scaled and translated",
         {{2, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 4, 0, 3, -5, 8, 1}},
         4,
         {{0.5, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0.25, 0, -1.5, 10, -2, 1}}},
        {"quarter turn and translated",
         {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 7, -2, 3, 1}},
         1,
         {{0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 2, 7, -3, 1}}},
        {"mirrored",
         {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 6, 1}},
         -1,
         {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 6, 1}}},
        {"perspective projection",
         {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -3, -1, 0, 0, -4, 0}},
         -4,
         {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, -0.25, 0, 0, -1, 0.75}}},
        {"projective last row with translation",
         {{1, 0, 0, 0.25, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1}},
         0.5,
         {{2, 0, 0, -0.5, 0, 1, 0, 0, 0, 0, 1, 0, -4, 0, 0, 2}}},
        {"near-singular",
         {{1, 1, 0, 0, 1, 1 + e, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
         e,
         {{big + 1, -big, 0, 0, -big, big, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}},
        {"two equal columns", {{1, 2, 3, 0, 1, 2, 3, 0, 0, 0, 1, 0, 4, 5, 6, 1}}, 0, {}},
        {"flat, translated", {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 4, -5, 6, 1}}, 0, {}},
        {"zero", {}, 0, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(MatDeterminant(c.M), c.Det);
        const TMatrix4x4D inv = MatInverse(c.M);
        for (int k = 0; k < 16; ++k) {
            if (c.Det == 0)
                EXPECT_FALSE(std::isfinite(inv[k])) << k;
            else
                EXPECT_EQ(inv[k], c.Inverse[k]) << k;
        }
        double det = 0;
        for (int i = 0; i < 4; ++i) {
            const double term = c.M[4 * i] * Mat3Determinant(MatMinor3(c.M, i, 0));
            det += i % 2 == 0 ? term : -term;
        }
        EXPECT_EQ(std::bit_cast<std::uint64_t>(MatDeterminant(c.M)), std::bit_cast<std::uint64_t>(det));
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                const double minor = Mat3Determinant(MatMinor3(c.M, i, j));
                EXPECT_EQ(std::bit_cast<std::uint64_t>(inv[4 * j + i]),
                          std::bit_cast<std::uint64_t>(((i + j) % 2 == 0 ? minor : -minor) / det))
                    << i << ", " << j;
            }
    }
}

TEST(MatrixArithmetic, Minor) {
    TMatrix4x4D M;
    for (int i = 0; i < 16; ++i) M[i] = i;
    const TMatrix3x3D m = MatMinor3(M, 1, 2);  // without column 1 and row 2
    // Entry (r, c) of the minor is M(r', c') with rows 0, 1, 3 and columns 0, 2, 3.
    const int rows[3] = {0, 1, 3}, cols[3] = {0, 2, 3};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) EXPECT_EQ(m[3 * c + r], M[4 * cols[c] + rows[r]]);
    EXPECT_EQ(Mat3Determinant(Mat3Identity()), 1);
    EXPECT_EQ(Mat3Determinant({{2, 0, 0, 0, 3, 0, 1, 1, 4}}), 24);
    EXPECT_EQ(Mat2MulVec2D({{1, 2, 3, 4}}, {1, 1}), (TVector2D{4, 6}));
    EXPECT_EQ(Mat3FMulVec3F(Mat3FIdentity(), {1, 2, 3}), (TVector3F{1, 2, 3}));
}

// The result carries A1 onto A2 and the normal of (A1, B1) onto that of (A2, B2).
void ExpectAligns(const TVector3D& A1, const TVector3D& B1, const TVector3D& A2, const TVector3D& B2) {
    const TMatrix4x4D M = MatAlignDirections(A1, B1, A2, B2);
    ExpectNear(MatTransformVector(M, A1), A2, 1e-9);
    ExpectNear(MatTransformVector(M, Vec3DNormalize(Vec3DCross(A1, B1))), Vec3DNormalize(Vec3DCross(A2, B2)), 1e-9);
    EXPECT_NEAR(MatDeterminant(M), 1, 1e-12);
}

TEST(MatrixArithmetic, AlignDirections) {
    EXPECT_EQ(MatAlignDirections({1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}), IdentityMatrix);
    ExpectAligns({1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1});   // same A, other plane
    ExpectAligns({1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 1, 0});  // opposite A
    ExpectAligns({1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    ExpectAligns({1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {-1, 0, 0});
    ExpectAligns({1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0});  // plane normal flips
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> d(-1, 1);
    for (int n = 0; n < 30; ++n) {
        const TVector3D A1 = Vec3DNormalize({d(rng), d(rng), d(rng)});
        const TVector3D A2 = Vec3DNormalize({d(rng), d(rng), d(rng)});
        ExpectAligns(A1, {d(rng), d(rng), d(rng)}, A2, {d(rng), d(rng), d(rng)});
        ExpectAligns(A1, {d(rng), d(rng), d(rng)}, Vec3DNegate(A1), {d(rng), d(rng), d(rng)});
    }
}

TEST(MatrixArithmetic, AlignFrames) {
    const TVector3D P1{1, 2, 3}, P2{-4, 0, 7};
    const TVector3D A1{1, 0, 0}, B1{0, 1, 0}, A2{0, 0, 1}, B2{1, 0, 0};
    const TMatrix4x4D M = MatAlignFrames(P1, P2, A1, B1, A2, B2);
    ExpectNear(MatTransformPoint(M, P1), P2);
    ExpectNear(MatTransformPoint(M, Vec3DAdd(P1, A1)), Vec3DAdd(P2, A2));
    ExpectNear(MatTransformVector(M, {0, 0, 1}), Vec3DNormalize(Vec3DCross(A2, B2)));
    ExpectNear(MatAlignFrames3F(P1, P2, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}), M, 0);
}

}  // namespace
}  // namespace cvp
