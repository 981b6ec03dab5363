// Eigen's 4x4 inverse and determinant beside the foundation's (FoundationBench.cpp), this file
// built for AVX: the instruction set the foundation's own inverse and determinant take at run time
// (where the processor has it), so Eigen vectorises with the same registers.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>

#include "EigenInputs.h"

namespace {

using cvp::bench::kInputs;
using namespace cvp::bench::eigen;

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

void BM_EigenDeterminant(benchmark::State& state) {
    const auto& m = EigenMatrices();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m[i].determinant());
        i = (i + 1) % kInputs;
    }
}
BENCHMARK(BM_EigenDeterminant);

}  // namespace
