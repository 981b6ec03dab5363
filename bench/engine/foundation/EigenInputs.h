#pragma once
// The shared inputs as Eigen's types, for the files of Eigen's baselines (each its own copy, as
// the files are built for different instruction sets).
#include <Eigen/Dense>
#include <vector>

#include "FoundationInputs.h"

namespace cvp::bench::eigen {
namespace {
inline const std::vector<Eigen::Vector3d>& EigenVectors() {
    static const std::vector<Eigen::Vector3d> v = [] {
        std::vector<Eigen::Vector3d> r;
        for (const auto& p : VectorInputs()) r.emplace_back(p[0], p[1], p[2]);
        return r;
    }();
    return v;
}

inline const std::vector<Eigen::Matrix4d>& EigenMatrices() {
    static const std::vector<Eigen::Matrix4d> m = [] {
        std::vector<Eigen::Matrix4d> r;
        for (const auto& M : MatrixInputs()) r.push_back(Eigen::Map<const Eigen::Matrix4d>(M.data()));
        return r;
    }();
    return m;
}

template <class Vec>
std::vector<Vec> ToEigenPolynomials(const std::vector<std::vector<double>>& polys) {
    std::vector<Vec> r;
    for (const std::vector<double>& c : polys) r.push_back(Eigen::Map<const Vec>(c.data()));
    return r;
}

}  // namespace
}  // namespace cvp::bench::eigen
