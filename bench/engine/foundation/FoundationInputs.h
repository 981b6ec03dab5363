#pragma once
// The inputs the foundation's benchmarks and their Eigen baselines share, as plain doubles, so the
// baselines' file (built for the instruction set of the foundation's run-time path) includes no
// header of the foundation whose inline routines it would build differently.
#include <array>
#include <cstddef>
#include <vector>

namespace cvp::bench {

constexpr std::size_t kInputs = 1024;  // a ring of inputs, so nothing folds to a constant

const std::vector<std::array<double, 3>>& VectorInputs();
const std::vector<std::array<double, 16>>& MatrixInputs();  // column-major
const std::vector<std::vector<double>>& CubicInputs();      // coefficients in ascending powers
const std::vector<std::vector<double>>& QuarticInputs();

}  // namespace cvp::bench
