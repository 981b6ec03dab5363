/*
 * Reads and writes the binary form of a list of nodes, and builds box and cylinder meshes.
 * ReadStore checks the header and calls ReadNode for each node through a bounds-checked TReader;
 * WriteStore emits the same fields in the same order through TWriter, so a change to the layout
 * has to be made in both. TLevels applies the parent, depth and repeat rules in both directions,
 * which requires a parent to come before its children. Data that breaks a rule raises
 * EK3mbStoreError, and no partial result is returned.
 */
#include "standins/k3mb/K3mbStore.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <unordered_map>

namespace cvp::k3mb {

namespace {

constexpr char Magic[4] = {'K', '3', 'M', 'B'};

// Little-endian reads from a byte range; every read is checked against the end.
class TReader {
public:
    TReader(const std::uint8_t* p, std::size_t n) : FP(p), FEnd(p + n) {}

    std::size_t Left() const { return static_cast<std::size_t>(FEnd - FP); }
    // Compares sizes instead of advancing the pointer first, so a huge n cannot carry it past the
    // end.
    void Need(std::size_t n, const char* what) const {
        if (n > Left()) throw EK3mbStoreError(std::string("k3mb store: truncated ") + what);
    }
    // A count whose items take at least minBytes each must fit in what is left.
    std::uint32_t Count(std::uint32_t n, std::size_t minBytes, const char* what) const {
        // Runs before memory is reserved for the items, so a damaged count cannot ask for more
        // than the file could hold. Dividing avoids an overflowing product: with 100 bytes left
        // and 24 per vertex, 4 pass and 5 are refused.
        if (minBytes && n > Left() / minBytes)
            throw EK3mbStoreError(std::string("k3mb store: ") + what + " count " + std::to_string(n) +
                                  " exceeds the file");
        return n;
    }
    std::uint16_t U16(const char* what) {
        Need(2, what);
        // Put together from single bytes, so the result does not depend on the machine's byte
        // order or on alignment.
        const std::uint16_t v = static_cast<std::uint16_t>(FP[0] | (FP[1] << 8));
        FP += 2;
        return v;
    }
    std::uint32_t U32(const char* what) {
        Need(4, what);
        const std::uint32_t v = std::uint32_t(FP[0]) | (std::uint32_t(FP[1]) << 8) | (std::uint32_t(FP[2]) << 16) |
                                (std::uint32_t(FP[3]) << 24);
        FP += 4;
        return v;
    }
    std::int32_t I32(const char* what) { return static_cast<std::int32_t>(U32(what)); }
    double F64(const char* what) {
        Need(8, what);
        std::uint64_t bits = 0;
        // Goes from the last byte to the first, which leaves the first byte lowest, as
        // little-endian order needs.
        for (int i = 7; i >= 0; --i) bits = (bits << 8) | FP[i];
        FP += 8;
        const double v = std::bit_cast<double>(bits);
        // Refusing infinities and NaN here means that geometry read from a store has only finite
        // coordinates.
        if (!std::isfinite(v)) throw EK3mbStoreError(std::string("k3mb store: ") + what + " is not a finite number");
        return v;
    }
    // A 16-bit byte length followed by the bytes themselves, without a terminator; length 0 gives
    // an empty string.
    std::string Text(const char* what) {
        const std::uint16_t n = U16(what);
        Need(n, what);
        std::string s(reinterpret_cast<const char*>(FP), n);
        FP += n;
        return s;
    }
    void Bytes(void* out, std::size_t n, const char* what) {
        Need(n, what);
        std::memcpy(out, FP, n);
        FP += n;
    }

private:
    const std::uint8_t* FP;
    const std::uint8_t* FEnd;
};

// The counterpart of TReader: it appends little-endian values to a growing buffer and refuses what
// the reader could not take back.
class TWriter {
public:
    void U16(std::uint16_t v) {
        FB.push_back(static_cast<std::uint8_t>(v));
        FB.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) FB.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void F64(double v) {
        if (!std::isfinite(v)) throw EK3mbStoreError("k3mb store: a number to write is not finite");
        const auto bits = std::bit_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i) FB.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    void Text(const std::string& s) {
        // The length is stored in 16 bits, so a longer text would be cut to a wrong length without
        // this check.
        if (s.size() > 0xFFFF) throw EK3mbStoreError("k3mb store: a text is longer than 65535 bytes");
        U16(static_cast<std::uint16_t>(s.size()));
        FB.insert(FB.end(), s.begin(), s.end());
    }
    void Count(std::size_t n, std::size_t max = 0xFFFFFFFFu) {
        // Compared at full width before narrowing, since the cast alone would silently drop the
        // high bits.
        if (n > max) throw EK3mbStoreError("k3mb store: too many items to write");
        U32(static_cast<std::uint32_t>(n));
    }
    std::vector<std::uint8_t>& Bytes() { return FB; }

private:
    std::vector<std::uint8_t> FB;
};

// The level of each node written or read so far, by id; a node takes the level below its parent's.
class TLevels {
public:
    explicit TLevels(std::size_t count) { FLevel.reserve(count); }
    bool Known(std::int32_t id) const { return FLevel.count(id) != 0; }
    // Records the node; raises for a repeated id, an unknown parent or a node too deep.
    void Add(std::int32_t id, std::int32_t parent) {
        // Parent 0 marks a root at level 1. Any other parent must already be recorded, which also
        // rules out cycles and a node that names itself.
        int level = 1;
        if (parent != 0) {
            const auto it = FLevel.find(parent);
            if (it == FLevel.end())
                throw EK3mbStoreError("k3mb store: node " + std::to_string(id) + " names an unknown parent " +
                                      std::to_string(parent));
            level = it->second + 1;
        }
        if (level > MaxNodeDepth)
            throw EK3mbStoreError("k3mb store: node " + std::to_string(id) + " lies deeper than " +
                                  std::to_string(MaxNodeDepth) + " levels");
        if (!FLevel.emplace(id, level).second)
            throw EK3mbStoreError("k3mb store: node id " + std::to_string(id) + " repeats");
    }

private:
    std::unordered_map<std::int32_t, int> FLevel;
};

// Reads one node in file order: ids, attributes, meshes, polygons, axes. Each count is checked
// against the remaining bytes, using the smallest size of an item, before its vector grows.
TNode ReadNode(TReader& r, TLevels& levels) {
    TNode n;
    n.Id = r.I32("node id");
    if (n.Id <= 0) throw EK3mbStoreError("k3mb store: node id " + std::to_string(n.Id) + " is not positive");
    // Asked before the parent is read, so a repeated id is reported as such even if its parent is
    // unknown too.
    if (levels.Known(n.Id)) throw EK3mbStoreError("k3mb store: node id " + std::to_string(n.Id) + " repeats");
    n.Parent = r.I32("node parent");
    levels.Add(n.Id, n.Parent);
    const std::uint16_t attrs = r.U16("attribute count");
    // An attribute takes at least 4 bytes: two 16-bit lengths with empty texts.
    r.Count(attrs, 4, "attribute");
    n.Attributes.reserve(attrs);
    for (std::uint16_t i = 0; i < attrs; ++i) {
        std::string name = r.Text("attribute name");
        std::string value = r.Text("attribute value");
        n.Attributes.emplace_back(std::move(name), std::move(value));
    }
    // The smallest mesh is 8 bytes: a vertex count and a face count, both 0.
    const std::uint32_t meshes = r.Count(r.U32("mesh count"), 8, "mesh");
    n.Meshes.resize(meshes);
    for (TMesh& m : n.Meshes) {
        const std::uint32_t verts = r.Count(r.U32("vertex count"), 24, "vertex");
        m.Vertices.resize(verts);
        for (TPoint3& v : m.Vertices)
            for (double& c : v) c = r.F64("vertex");
        // A face takes at least 14 bytes: its corner count and three 32-bit vertex numbers.
        const std::uint32_t faces = r.Count(r.U32("face count"), 2 + 3 * 4, "face");
        m.Faces.resize(faces);
        for (auto& f : m.Faces) {
            const std::uint16_t corners = r.U16("corner count");
            if (corners < 3) throw EK3mbStoreError("k3mb store: a face has fewer than three corners");
            r.Count(corners, 4, "corner");
            f.resize(corners);
            for (std::uint32_t& idx : f) {
                idx = r.U32("corner");
                // Code that draws faces indexes the vertices without a check of its own, so this
                // test is what keeps it in range.
                if (idx >= verts) throw EK3mbStoreError("k3mb store: a face names a vertex beyond its mesh");
            }
        }
    }
    // At least 60 bytes: the level, the point count and three points of two doubles.
    const std::uint32_t polys = r.Count(r.U32("polygon count"), 8 + 4 + 3 * 16, "polygon");
    n.Polygons.resize(polys);
    for (TPolygon2D& p : n.Polygons) {
        p.Z = r.F64("polygon level");
        const std::uint32_t pts = r.Count(r.U32("point count"), 16, "point");
        if (pts < 3) throw EK3mbStoreError("k3mb store: a polygon has fewer than three points");
        p.Points.resize(pts);
        for (TPoint2& q : p.Points)
            for (double& c : q) c = r.F64("point");
    }
    // An axis has a fixed size of 48 bytes: two points of three doubles.
    const std::uint32_t axes = r.Count(r.U32("axis count"), 48, "axis");
    n.Axes.resize(axes);
    for (TAxis& a : n.Axes) {
        for (double& c : a.Start) c = r.F64("axis");
        for (double& c : a.End) c = r.F64("axis");
    }
    return n;
}

}  // namespace

// Searches in stored order, so the first of several equal names wins. A missing attribute gives a
// shared empty string, which the caller cannot tell from an attribute stored empty.
const std::string& TNode::Attribute(const std::string& name) const {
    static const std::string none;
    for (const auto& [k, v] : Attributes)
        if (k == name) return v;
    return none;
}

// The header is magic, version, a reserved field and the node count, 12 bytes in all. Each is
// checked before the next is used, so another kind of file fails before any node is read.
TStoreFile ReadStore(const void* data, std::size_t size) {
    TReader r(static_cast<const std::uint8_t*>(data), size);
    char magic[4];
    r.Bytes(magic, 4, "header");
    if (std::memcmp(magic, Magic, 4) != 0) throw EK3mbStoreError("k3mb store: not a store file");
    const std::uint16_t version = r.U16("header");
    if (version != StoreVersion)
        throw EK3mbStoreError("k3mb store: version " + std::to_string(version) + " is not supported");
    if (r.U16("header") != 0) throw EK3mbStoreError("k3mb store: the reserved header field is not 0");
    // the smallest node: id, parent, four counts
    const std::uint32_t count = r.Count(r.U32("node count"), 4 + 4 + 2 + 12, "node");
    TStoreFile file;
    file.Nodes.reserve(count);
    // One record for the whole file, because repeats and parents are judged across all its nodes.
    TLevels levels(count);
    for (std::uint32_t i = 0; i < count; ++i) file.Nodes.push_back(ReadNode(r, levels));
    // Leftover bytes mean that the count and the contents disagree, so the file is refused rather
    // than partly accepted.
    if (r.Left() != 0) throw EK3mbStoreError("k3mb store: bytes after the last node");
    return file;
}

// Loads all that remains in the stream. Since bytes after the last node are refused, the store
// must be the last thing in it.
TStoreFile ReadStore(TStream& stream) {
    const std::int64_t left = stream.Remaining();
    if (left < 0 || static_cast<std::uint64_t>(left) > std::numeric_limits<std::size_t>::max() / 2)
        throw EK3mbStoreError("k3mb store: the stream is too large");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(left));
    stream.ReadBuffer(bytes.data(), bytes.size());
    return ReadStore(bytes.data(), bytes.size());
}

// Applies the reader's rules while writing. The bytes collect in a local buffer, so an error
// midway hands nothing to the caller.
std::vector<std::uint8_t> WriteStore(const TStoreFile& file) {
    TWriter w;
    for (char c : Magic) w.Bytes().push_back(static_cast<std::uint8_t>(c));
    w.U16(StoreVersion);
    w.U16(0);
    w.Count(file.Nodes.size());
    TLevels levels(file.Nodes.size());
    for (const TNode& n : file.Nodes) {
        if (n.Id <= 0) throw EK3mbStoreError("k3mb store: node id " + std::to_string(n.Id) + " is not positive");
        // Raises if a node stands before its parent in the list; the nodes are not reordered here.
        levels.Add(n.Id, n.Parent);
        w.I32(n.Id);
        w.I32(n.Parent);
        if (n.Attributes.size() > 0xFFFF) throw EK3mbStoreError("k3mb store: too many attributes");
        w.U16(static_cast<std::uint16_t>(n.Attributes.size()));
        for (const auto& [k, v] : n.Attributes) {
            w.Text(k);
            w.Text(v);
        }
        w.Count(n.Meshes.size());
        for (const TMesh& m : n.Meshes) {
            w.Count(m.Vertices.size());
            for (const TPoint3& v : m.Vertices)
                for (double c : v) w.F64(c);
            w.Count(m.Faces.size());
            for (const auto& f : m.Faces) {
                // The corner count is written in 16 bits, hence the upper limit of 65535.
                if (f.size() < 3 || f.size() > 0xFFFF) throw EK3mbStoreError("k3mb store: a face of a bad size");
                w.U16(static_cast<std::uint16_t>(f.size()));
                for (std::uint32_t idx : f) {
                    if (idx >= m.Vertices.size()) throw EK3mbStoreError("k3mb store: a face names no vertex");
                    w.U32(idx);
                }
            }
        }
        w.Count(n.Polygons.size());
        for (const TPolygon2D& p : n.Polygons) {
            if (p.Points.size() < 3) throw EK3mbStoreError("k3mb store: a polygon of fewer than three points");
            w.F64(p.Z);
            w.Count(p.Points.size());
            for (const TPoint2& q : p.Points)
                for (double c : q) w.F64(c);
        }
        w.Count(n.Axes.size());
        for (const TAxis& a : n.Axes) {
            for (double c : a.Start) w.F64(c);
            for (double c : a.End) w.F64(c);
        }
    }
    // Bytes returns a reference to the writer's member, so without the move the whole buffer would
    // be copied.
    return std::move(w.Bytes());
}

void WriteStore(const TStoreFile& file, TStream& stream) {
    // Encoding finishes before the stream is touched, so an invalid file writes nothing to it.
    const std::vector<std::uint8_t> bytes = WriteStore(file);
    stream.WriteBuffer(bytes.data(), bytes.size());
}

// The bits of a vertex number choose its corner: bit 0 takes x from b, bit 1 y, bit 2 z, so vertex
// 5 is (b x, a y, b z). The windings face outward when a holds the lower value on each axis.
TMesh BoxMesh(const TPoint3& a, const TPoint3& b) {
    TMesh m;
    for (int i = 0; i < 8; ++i)
        m.Vertices.push_back({(i & 1) ? b[0] : a[0], (i & 2) ? b[1] : a[1], (i & 4) ? b[2] : a[2]});
    // outward windings
    m.Faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    return m;
}

TMesh CylinderMesh(const TPoint3& s, const TPoint3& e, double radius, int sides) {
    TMesh m;
    const double d[3] = {e[0] - s[0], e[1] - s[1], e[2] - s[2]};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // A cylinder without length, radius or enough sides gives an empty mesh rather than an error,
    // and the divisions by len below stay defined.
    if (len <= 0 || radius <= 0 || sides < 3) return m;
    const double z[3] = {d[0] / len, d[1] / len, d[2] / len};
    // a unit vector across the axis, then the third by the cross product
    double x[3] = {-z[1], z[0], 0};
    double xl = std::sqrt(x[0] * x[0] + x[1] * x[1]);
    // The first choice shrinks to nothing as the axis nears Z. Within 30 degrees of it the cross
    // product with X is used instead: for the axis (0, 0, 1) the first choice has length 0 and the
    // second is (0, -1, 0).
    if (xl < 0.5) {
        x[0] = 0, x[1] = -z[2], x[2] = z[1];
        xl = std::sqrt(x[1] * x[1] + x[2] * x[2]);
    }
    for (double& c : x) c /= xl;
    const double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    // The ring around s takes vertices 0 to sides - 1 and the ring around e the next ones, so the
    // vertex opposite i is n + i.
    for (int end = 0; end < 2; ++end) {
        const TPoint3& o = end ? e : s;
        for (int i = 0; i < sides; ++i) {
            const double t = 2 * std::numbers::pi * i / sides;
            const double cx = radius * std::cos(t), cy = radius * std::sin(t);
            m.Vertices.push_back(
                {o[0] + cx * x[0] + cy * y[0], o[1] + cx * x[1] + cy * y[1], o[2] + cx * x[2] + cy * y[2]});
        }
    }
    const auto n = static_cast<std::uint32_t>(sides);
    for (std::uint32_t i = 0; i < n; ++i) {
        // The remainder closes the ring: with 8 sides the last face, i = 7, has j = 0 and the
        // corners 7, 0, 8, 15.
        const std::uint32_t j = (i + 1) % n;
        m.Faces.push_back({i, j, n + j, n + i});
    }
    std::vector<std::uint32_t> bottom, top;
    for (std::uint32_t i = 0; i < n; ++i) {
        // The bottom runs backwards so that both caps face outward: with 4 sides it is 3, 2, 1, 0
        // and the top 4, 5, 6, 7.
        bottom.push_back(n - 1 - i);
        top.push_back(n + i);
    }
    m.Faces.push_back(bottom);
    m.Faces.push_back(top);
    return m;
}

}  // namespace cvp::k3mb
