#pragma once
// Off-screen pictures of a model without a window: a small software rasteriser with a depth
// buffer (flat-shaded faces, filled 2D polygons, axis lines) and a PNG writer.
#include "standins/k3mb/K3mbModel.h"

#include <cstdint>
#include <filesystem>
#include <optional>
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

// A camera placed by the caller: the eye, the azimuth of the view direction (degrees from X towards
// Y) and its elevation (degrees, -90 straight down), the distance to the target and the field of
// view (degrees), which spans the picture's shorter side. The picture's up direction lies in the
// vertical plane of the view; looking straight down it is the azimuth.
struct TCamera {
    TPoint3 Eye{};
    double Azimuth = 0, Elevation = 0, Distance = 1, FieldOfView = 45;
};
// False for values that place no camera: not finite, distance not above 0, field of view outside
// 0..180 degrees (both excluded).
bool CameraIsUsable(const TCamera& camera);

struct TSnapshotSettings {
    TProjection Projection = TProjection::Plan;
    std::uint32_t Background = 0x00FFFFFFu;
    std::unordered_map<std::int32_t, std::uint32_t> Colors;  // by node id, for the node and below
    // When set (and usable), a perspective view from it instead of the fitted projection.
    std::optional<TCamera> Camera;
};

// The nodes and everything below them, seen from the settings' camera or else fitted into width x
// height with a margin; plan looks down the Z axis (X to the right, Y up). What lies behind the
// camera's near plane (a thousandth of its distance) is not drawn. Sizes outside
// 1..MaxSnapshotSide raise `EK3mbStoreError`.
TImage RenderSnapshot(const TModel& model, const std::vector<const TNode*>& nodes, const TSnapshotSettings& settings,
                      int width, int height);
// Where a model point lands in the picture RenderSnapshot made of the same nodes, settings and size;
// not finite behind a camera's near plane.
std::array<double, 2> SnapshotPixelOf(const TModel& model, const std::vector<const TNode*>& nodes,
                                      const TSnapshotSettings& settings, int width, int height, const TPoint3& p);

std::vector<std::uint8_t> EncodePng(const TImage& image);
// Writes the PNG beside the target and renames it over; false when that failed.
bool WritePng(const TImage& image, const std::filesystem::path& path);

}  // namespace cvp::k3mb
