#pragma once
// Off-screen pictures of a model without a window: a small software rasteriser with a depth
// buffer (flat-shaded faces, filled 2D polygons, axis lines) and a PNG writer.
#include "standins/k3mb/K3mbModel.h"

#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <vector>

namespace cvp::k3mb {

inline constexpr int MaxSnapshotSide = 16384;
inline constexpr std::uint32_t DefaultElementColor = 0x00A0A0A0u;  // 0x00BBGGRR

struct TImage {
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Pixels;  // 0x00BBGGRR, rows from the top
    std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

enum class TProjection { Plan, Isometric };

struct TSnapshotSettings {
    TProjection Projection = TProjection::Plan;
    std::uint32_t Background = 0x00FFFFFFu;
    std::unordered_map<std::int32_t, std::uint32_t> Colors;  // by node id, for the node and below
};

// The nodes and everything below them, fitted into width x height with a margin; plan looks down
// the Z axis (X to the right, Y up). Sizes outside 1..MaxSnapshotSide raise `EK3mbStoreError`.
TImage RenderSnapshot(const TModel& model, const std::vector<const TNode*>& nodes, const TSnapshotSettings& settings,
                      int width, int height);
// Where a model point lands in the picture RenderSnapshot made of the same nodes and size.
std::array<double, 2> SnapshotPixelOf(const TModel& model, const std::vector<const TNode*>& nodes,
                                      TProjection projection, int width, int height, const TPoint3& p);

std::vector<std::uint8_t> EncodePng(const TImage& image);
// Writes the PNG beside the target and renames it over; false when that failed.
bool WritePng(const TImage& image, const std::filesystem::path& path);

}  // namespace cvp::k3mb
