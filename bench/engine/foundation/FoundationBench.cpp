// Vector and matrix products, the inverse, and cubic and quartic roots of the engine's
// foundation, each beside the nearest Eigen equivalent on the same inputs.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <random>
#include <unsupported/Eigen/Polynomials>
#include <vector>

#include "engine/foundation/EquationSolvers.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"

namespace {

using namespace cvp;

constexpr std::size_t kInputs = 1024;  // a ring of inputs, so nothing folds to a constant

std::mt19937& Rng() {
    static std::mt19937 rng(42);
    return rng;
}

double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(Rng()); }

const std::vector<TVector3D>& Vectors() {
    static const std::vector<TVector3D> v = [] {
        std::vector<TVector3D> r(kInputs);
        for (TVector3D& p : r) p = {Uniform(-10, 10), Uniform(-10, 10), Uniform(-10, 10)};
        return r;
    }();
    return v;
}

const std::vector<Eigen::Vector3d>& EigenVectors() {
    static const std::vector<Eigen::Vector3d> v = [] {
        std::vector<Eigen::Vector3d> r;
        for (const TVector3D& p : Vectors()) r.emplace_back(p.x, p.y, p.z);
        return r;
    }();
    return v;
}

// Rigid transforms with a translation: invertible and well conditioned.
const std::vector<TMatrix4x4D>& Matrices() {
    static const std::vector<TMatrix4x4D> m = [] {
        std::vector<TMatrix4x4D> r(kInputs);
        for (TMatrix4x4D& M : r) {
            M = MatRotation(Vec3DNormalize({Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)}), Uniform(-3, 3));
            M = MatScaleAxes(M, Uniform(0.5, 2), Uniform(0.5, 2), Uniform(0.5, 2));
            M[12] = Uniform(-100, 100);
            M[13] = Uniform(-100, 100);
            M[14] = Uniform(-100, 100);
        }
        return r;
    }();
    return m;
}

const std::vector<Eigen::Matrix4d>& EigenMatrices() {
    static const std::vector<Eigen::Matrix4d> m = [] {
        std::vector<Eigen::Matrix4d> r;
        for (const TMatrix4x4D& M : Matrices()) r.push_back(Eigen::Map<const Eigen::Matrix4d>(M.m));  // column-major
        return r;
    }();
    return m;
}

// Polynomials with all roots real and distinct, from their roots.
std::vector<TVector> PolynomialsFromRoots(int degree) {
    std::vector<TVector> r(kInputs);
    for (TVector& c : r) {
        c = {1};
        for (int i = 0; i < degree; ++i) {
            const double root = Uniform(-5, 5) + 11 * i;
            TVector next(c.size() + 1, 0);
            for (std::size_t k = 0; k < c.size(); ++k) {
                next[k + 1] += c[k];
                next[k] -= c[k] * root;
            }
            c = next;
        }
    }
    return r;
}

const std::vector<TVector>& Cubics() {
    static const std::vector<TVector> c = PolynomialsFromRoots(3);
    return c;
}

const std::vector<TVector>& Quartics() {
    static const std::vector<TVector> c = PolynomialsFromRoots(4);
    return c;
}

template <class Vec>
std::vector<Vec> ToEigenPolynomials(const std::vector<TVector>& polys) {
    std::vector<Vec> r;
    for (const TVector& c : polys) r.push_back(Eigen::Map<const Vec>(c.data()));
    return r;
}

// --- vectors -----------------------------------------------------------------------

void BM_Vec3DDot(benchmark::State& state) {
    const auto& v = Vectors();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Vec3DDot(v[i], v[(i + 1) % kInputs]));
        i = (i + 1) % kInputs;
    }
}
BENCHMARK(BM_Vec3DDot);

void BM_EigenDot(benchmark::State& state) {
    const auto& v = EigenVectors();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(v[i].dot(v[(i + 1) % kInputs]));
        i = (i + 1) % kInputs;
    }
}
BENCHMARK(BM_EigenDot);

void BM_Vec3DCross(benchmark::State& state) {
    const auto& v = Vectors();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Vec3DCross(v[i], v[(i + 1) % kInputs]));
        i = (i + 1) % kInputs;
    }
}
BENCHMARK(BM_Vec3DCross);

void BM_EigenCross(benchmark::State& state) {
    const auto& v = EigenVectors();
    std::size_t i = 0;
    for (auto _ : state) {
        Eigen::Vector3d c = v[i].cross(v[(i + 1) % kInputs]);
        benchmark::DoNotOptimize(c);
        i = (i + 1) % kInputs;
    }
}
BENCHMARK(BM_EigenCross);

void BM_Vec3DNormalize(benchmark::State& state) {
    const auto& v = Vectors();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Vec3DNormalize(v[i]));
        i = (i + 1) % kInputs;
    }
}
BENCHMARK(BM_Vec3DNormalize);

void BM_EigenNormalized(benchmark::State& state) {
    const auto& v = EigenVectors();
    std::size_t i = 0;
    for (auto _ : state) {
        Eigen::Vector3d n = v[i].normalized();
        benchmark::DoNotOptimize(n);
        i = (i + 1) % kInputs;
    }
}
BENCHMARK(BM_EigenNormalized);

// --- matrices ------------------------------------------------------------------------

void BM_MatMultiply(benchmark::State& state) {
    const auto& m = Matrices();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MatMultiply(m[i], m[(i + 1) % kInputs]));
        i = (i + 1) % kInputs;
    }
}
BENCHMARK(BM_MatMultiply);

void BM_EigenMatrixProduct(benchmark::State& state) {
    const auto& m = EigenMatrices();
    std::size_t i = 0;
    for (auto _ : state) {
        Eigen::Matrix4d p = m[i] * m[(i + 1) % kInputs];
        benchmark::DoNotOptimize(p);
        i = (i + 1) % kInputs;
    }
}
BENCHMARK(BM_EigenMatrixProduct);

void BM_MatTransformPoint(benchmark::State& state) {
    const auto& m = Matrices();
    const auto& v = Vectors();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MatTransformPoint(m[i], v[i]));
        i = (i + 1) % kInputs;
    }
}
BENCHMARK(BM_MatTransformPoint);

void BM_EigenAffinePoint(benchmark::State& state) {
    const auto& m = EigenMatrices();
    const auto& v = EigenVectors();
    std::size_t i = 0;
    for (auto _ : state) {
        Eigen::Vector3d p = m[i].topLeftCorner<3, 3>() * v[i] + m[i].topRightCorner<3, 1>();
        benchmark::DoNotOptimize(p);
        i = (i + 1) % kInputs;
    }
}
BENCHMARK(BM_EigenAffinePoint);

void BM_MatInverse(benchmark::State& state) {
    const auto& m = Matrices();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MatInverse(m[i]));
        i = (i + 1) % kInputs;
    }
}
BENCHMARK(BM_MatInverse);

void BM_EigenInverse(benchmark::State& state) {
    const auto& m = EigenMatrices();
    std::size_t i = 0;
    for (auto _ : state) {
        Eigen::Matrix4d inv = m[i].inverse();
        benchmark::DoNotOptimize(inv);
        i = (i + 1) % kInputs;
    }
}
BENCHMARK(BM_EigenInverse);

void BM_MatDeterminant(benchmark::State& state) {
    const auto& m = Matrices();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MatDeterminant(m[i]));
        i = (i + 1) % kInputs;
    }
}
BENCHMARK(BM_MatDeterminant);

void BM_EigenDeterminant(benchmark::State& state) {
    const auto& m = EigenMatrices();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m[i].determinant());
        i = (i + 1) % kInputs;
    }
}
BENCHMARK(BM_EigenDeterminant);

// --- polynomial roots ------------------------------------------------------------------

template <TVector (*Solve)(const TVector&)>
void BM_Roots(benchmark::State& state, const std::vector<TVector>& polys) {
    std::size_t i = 0;
    for (auto _ : state) {
        TVector r = Solve(polys[i]);
        benchmark::DoNotOptimize(r.data());
        i = (i + 1) % kInputs;
    }
}

void BM_CubicRoots(benchmark::State& state) { BM_Roots<CubicRoots>(state, Cubics()); }
BENCHMARK(BM_CubicRoots);

void BM_CubicRootsTrig(benchmark::State& state) { BM_Roots<CubicRootsTrig>(state, Cubics()); }
BENCHMARK(BM_CubicRootsTrig);

void BM_QuarticRoots(benchmark::State& state) { BM_Roots<QuarticRoots>(state, Quartics()); }
BENCHMARK(BM_QuarticRoots);

// Eigen's solver finds all complex roots through the eigenvalues of the companion
// matrix; its real roots are then read off.
template <int Degree>
void BM_EigenPolynomialSolver(benchmark::State& state, const std::vector<TVector>& polys) {
    using Vec = Eigen::Matrix<double, Degree + 1, 1>;
    const std::vector<Vec> coeffs = ToEigenPolynomials<Vec>(polys);
    Eigen::PolynomialSolver<double, Degree> solver;
    std::vector<double> real;
    std::size_t i = 0;
    for (auto _ : state) {
        solver.compute(coeffs[i]);
        real.clear();
        solver.realRoots(real);
        benchmark::DoNotOptimize(real.data());
        i = (i + 1) % kInputs;
    }
}

void BM_EigenCubicRoots(benchmark::State& state) { BM_EigenPolynomialSolver<3>(state, Cubics()); }
BENCHMARK(BM_EigenCubicRoots);

void BM_EigenQuarticRoots(benchmark::State& state) { BM_EigenPolynomialSolver<4>(state, Quartics()); }
BENCHMARK(BM_EigenQuarticRoots);

}  // namespace
