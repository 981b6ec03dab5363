#pragma once
// The store-file format of the model-store stand-in (".k3mb"), little-endian:
//   "K3MB", u16 version (1), u16 0, u32 node count, then per node
//   i32 id (> 0, unique), i32 parent (0 for none, else a node earlier in the file),
//   u16 attribute count, per attribute u16 length + UTF-8 name, u16 length + UTF-8 value,
//   u32 mesh count, per mesh u32 vertex count, vertices as 3 f64, u32 face count,
//     per face u16 corner count (>= 3) and u32 vertex indices,
//   u32 polygon count, per 2D polygon f64 z, u32 point count (>= 3), points as 2 f64,
//   u32 axis count, per axis segment 6 f64 (start, end).
// The reader trusts nothing: every count is held against the bytes left, every index against
// its mesh, every number must be finite, no node lies deeper than `MaxNodeDepth`; a damaged file
// raises `EK3mbStoreError`.
#include "engine/foundation/Stream.h"
#include "platform/Exception.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cvp::k3mb {

CVP_DECLARE_EXCEPTION(EK3mbStoreError, Exception);

inline constexpr std::uint16_t StoreVersion = 1;
// The levels of nodes a file may hold, a node without parent on the first: as deep as the cells
// of a drawing are read back (the export makes a cell of every node and puts its parts below it),
// and shallow enough for any walk of the tree.
inline constexpr int MaxNodeDepth = 64;

using TPoint3 = std::array<double, 3>;
using TPoint2 = std::array<double, 2>;

struct TMesh {
    std::vector<TPoint3> Vertices;
    std::vector<std::vector<std::uint32_t>> Faces;
};

struct TPolygon2D {
    double Z = 0;
    std::vector<TPoint2> Points;
};

struct TAxis {
    TPoint3 Start{}, End{};
};

struct TNode {
    std::int32_t Id = 0;
    std::int32_t Parent = 0;
    std::vector<std::pair<std::string, std::string>> Attributes;
    std::vector<TMesh> Meshes;
    std::vector<TPolygon2D> Polygons;
    std::vector<TAxis> Axes;

    // The value of an attribute (names compared exactly); empty when absent.
    const std::string& Attribute(const std::string& name) const;
};

struct TStoreFile {
    std::vector<TNode> Nodes;
};

// Reads a whole store file from the stream's position to its end.
TStoreFile ReadStore(TStream& stream);
TStoreFile ReadStore(const void* data, std::size_t size);
// Writes the file; raises `EK3mbStoreError` for what the format cannot hold.
void WriteStore(const TStoreFile& file, TStream& stream);
std::vector<std::uint8_t> WriteStore(const TStoreFile& file);

// A closed box mesh (6 faces) between two corners.
TMesh BoxMesh(const TPoint3& min, const TPoint3& max);
// A closed cylinder mesh of `sides` faces round the axis from start to end.
TMesh CylinderMesh(const TPoint3& start, const TPoint3& end, double radius, int sides);

}  // namespace cvp::k3mb
