// Eigen's equivalents of the foundation's routines (FoundationBench.cpp) on the same inputs, built
// as the foundation's inline routines are (its 4x4 inverse and determinant, which take AVX at run
// time, have their baselines in EigenAvxBaselines.cpp).
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <unsupported/Eigen/Polynomials>
#include <vector>

#include "EigenInputs.h"

namespace {

using cvp::bench::kInputs;
using namespace cvp::bench::eigen;

void BM_EigenDot(benchmark::State& state) {
    const auto& v = EigenVectors();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(v[i].dot(v[(i + 1) % kInputs]));
        i = (i + 1) % kInputs;
    }
}
BENCHMARK(BM_EigenDot);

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

// Eigen's solver finds all complex roots through the eigenvalues of the companion
// matrix; its real roots are then read off.
template <int Degree>
void BM_EigenPolynomialSolver(benchmark::State& state, const std::vector<std::vector<double>>& polys) {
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

void BM_EigenCubicRoots(benchmark::State& state) { BM_EigenPolynomialSolver<3>(state, cvp::bench::CubicInputs()); }
BENCHMARK(BM_EigenCubicRoots);

void BM_EigenQuarticRoots(benchmark::State& state) { BM_EigenPolynomialSolver<4>(state, cvp::bench::QuarticInputs()); }
BENCHMARK(BM_EigenQuarticRoots);

}  // namespace
