// Vector and matrix products, the inverse, and cubic and quartic roots of the engine's
// foundation on the inputs their Eigen baselines (EigenBaselines.cpp) take too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/foundation/EquationSolvers.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"

#include "FoundationInputs.h"

namespace {

using namespace cvp;

using bench::kInputs;

// One generator with a fixed seed feeds all the inputs, so the values depend on the order in which
// the input sets are first asked for: running a subset of the benchmarks can give a set other
// numbers. Within one process the Eigen baselines still see the same values, as they copy these
// sets.
std::mt19937& Rng() {
    static std::mt19937 rng(42);
    return rng;
}

double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(Rng()); }

// Built at the first call and kept. The benchmarks fetch the reference before their loop, so the
// building is not timed.
const std::vector<TVector3D>& Vectors() {
    static const std::vector<TVector3D> v = [] {
        std::vector<TVector3D> r(kInputs);
        for (TVector3D& p : r) p = {Uniform(-10, 10), Uniform(-10, 10), Uniform(-10, 10)};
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
            // The factors stay between 0.5 and 2, away from zero, so no axis collapses and the
            // matrix keeps an inverse.
            M = MatScaleAxes(M, Uniform(0.5, 2), Uniform(0.5, 2), Uniform(0.5, 2));
            // Elements 12 to 14 are the first three rows of the last column in column-major
            // storage, the translation.
            M[12] = Uniform(-100, 100);
            M[13] = Uniform(-100, 100);
            M[14] = Uniform(-100, 100);
        }
        return r;
    }();
    return m;
}

// Polynomials with all roots real and distinct, from their roots.
std::vector<TVector> PolynomialsFromRoots(int degree) {
    std::vector<TVector> r(kInputs);
    for (TVector& c : r) {
        // Starts from the constant 1 and multiplies by (x - root) once per root, which leaves
        // degree + 1 coefficients in ascending powers with a leading 1.
        c = {1};
        for (int i = 0; i < degree; ++i) {
            // Root i falls in its own band from 11i - 5 to 11i + 5: -5 to 5, 6 to 16, 17 to 27.
            // Neighbouring bands are 1 apart, so no two roots coincide.
            const double root = Uniform(-5, 5) + 11 * i;
            TVector next(c.size() + 1, 0);
            for (std::size_t k = 0; k < c.size(); ++k) {
                // Multiplying by x moves a coefficient up one power, and multiplying by -root
                // keeps its power. For c = {-2, 1} and root 6, next becomes {12, -8, 1}, which is
                // (x - 2)(x - 6).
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

// --- vectors -----------------------------------------------------------------------

void BM_Vec3DDot(benchmark::State& state) {
    const auto& v = Vectors();
    std::size_t i = 0;
    for (auto _ : state) {
        // Each vector is paired with its successor, and the last, 1023, wraps round to 0. Stepping
        // the index is timed too, but the Eigen loops step the same way.
        benchmark::DoNotOptimize(Vec3DDot(v[i], v[(i + 1) % kInputs]));
        i = (i + 1) % kInputs;
    }
}
BENCHMARK(BM_Vec3DDot);

void BM_Vec3DCross(benchmark::State& state) {
    const auto& v = Vectors();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Vec3DCross(v[i], v[(i + 1) % kInputs]));
        i = (i + 1) % kInputs;
    }
}
BENCHMARK(BM_Vec3DCross);

void BM_Vec3DNormalize(benchmark::State& state) {
    const auto& v = Vectors();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Vec3DNormalize(v[i]));
        i = (i + 1) % kInputs;
    }
}
BENCHMARK(BM_Vec3DNormalize);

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

void BM_MatInverse(benchmark::State& state) {
    const auto& m = Matrices();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MatInverse(m[i]));
        i = (i + 1) % kInputs;
    }
}
BENCHMARK(BM_MatInverse);

void BM_MatDeterminant(benchmark::State& state) {
    const auto& m = Matrices();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MatDeterminant(m[i]));
        i = (i + 1) % kInputs;
    }
}
BENCHMARK(BM_MatDeterminant);

// --- polynomial roots ------------------------------------------------------------------

template <TVector (*Solve)(const TVector&)>
void BM_Roots(benchmark::State& state, const std::vector<TVector>& polys) {
    std::size_t i = 0;
    for (auto _ : state) {
        // Solve is a template argument, so the call is direct, not through a run-time pointer. The
        // result is a new vector each time, so its allocation and release are part of the measured
        // cost.
        TVector r = Solve(polys[i]);
        benchmark::DoNotOptimize(r.data());
        i = (i + 1) % kInputs;
    }
}

void BM_CubicRoots(benchmark::State& state) { BM_Roots<CubicRoots>(state, Cubics()); }
BENCHMARK(BM_CubicRoots);

// Takes the same cubics as BM_CubicRoots, so the two times differ by the solver alone.
void BM_CubicRootsTrig(benchmark::State& state) { BM_Roots<CubicRootsTrig>(state, Cubics()); }
BENCHMARK(BM_CubicRootsTrig);

void BM_QuarticRoots(benchmark::State& state) { BM_Roots<QuarticRoots>(state, Quartics()); }
BENCHMARK(BM_QuarticRoots);

}  // namespace

namespace cvp::bench {

// Copies the set the foundation's benchmarks use instead of drawing new numbers, which would give
// the baselines other inputs.
const std::vector<std::array<double, 3>>& VectorInputs() {
    static const std::vector<std::array<double, 3>> v = [] {
        std::vector<std::array<double, 3>> r;
        for (const TVector3D& p : Vectors()) r.push_back({p.x, p.y, p.z});
        return r;
    }();
    return v;
}

const std::vector<std::array<double, 16>>& MatrixInputs() {
    static const std::vector<std::array<double, 16>> m = [] {
        std::vector<std::array<double, 16>> r(kInputs);
        // The 16 doubles go over in storage order without a transpose; Eigen's default layout is
        // column-major too, so element 12 arrives at row 0, column 3.
        for (std::size_t i = 0; i < kInputs; ++i) std::copy(Matrices()[i].m, Matrices()[i].m + 16, r[i].begin());
        return r;
    }();
    return m;
}

// Returns the foundation's own set without a copy, which compiles only while TVector is the same
// type as std::vector<double>.
const std::vector<std::vector<double>>& CubicInputs() { return Cubics(); }
const std::vector<std::vector<double>>& QuarticInputs() { return Quartics(); }

}  // namespace cvp::bench
