/*
 * Keeps a polygon mesh as a list of parts in local coordinates, where part 0 is the reference
 * geometry and the later parts are alternatives that drawing picks by tolerance. The matrix FCM,
 * free of translation, and FOrigin place all parts together, so most moves change the frame and
 * leave the vertices alone. Topo holds edges and faces laid over part 0; it is read from a record,
 * copied from another mesh or derived by RecognizeTopology, and part 0 must be in place before
 * each of these. Writing, wireframe drawing, picking and hidden-line removal then work from Topo
 * when it has faces.
 */
#include "engine/solids/PG_Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/brep/HiddenLineCutting.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/StreamUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_Line.h"
#include "engine/solids/SweepMeshes.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

// Being noreturn, it lets the callers go on using a pointer or number right after the check that
// calls it, as CheckWire does with md.
[[noreturn]] void Refuse(const std::string& what) { throw EMeshRecordError("Damaged mesh record: " + what); }

// The low 13 bits of a strip word hold its count, so a run has at most 8191 points. The upper
// three bits are masked off: 0x2005 counts 5.
constexpr std::uint16_t StripCountMask = 0x1FFF;
// The share of a node's reach that its bound may fall short by through rounding.
constexpr double ReachSlack = 1e-6;

// A count of the record that is followed by at least bytesEach bytes per item.
std::int32_t ReadCheckedCount(TStream& s, std::int64_t bytesEach, const char* what) {
    const auto n = ReadValue<std::int32_t>(s);
    // The product is taken in 64 bits, since a count such as 2^30 with 16 bytes each would
    // overflow 32. Refusing here, before the caller reserves or loops, keeps a damaged count from
    // asking for memory that the rest of the stream could not fill.
    if (n < 0 || static_cast<std::int64_t>(n) * bytesEach > s.Remaining())
        Refuse(std::string(what) + " count " + std::to_string(n) + " does not fit the record");
    return n;
}

template <class T>
std::vector<T> ReadRaw(TStream& s, std::size_t n) {
    // The caller must have checked that n items fit the stream, because the buffer is allocated
    // before the read. Items are then loaded one by one as little-endian values, whatever the byte
    // order of the machine.
    std::vector<std::uint8_t> raw(n * sizeof(T));
    if (!raw.empty()) s.ReadBuffer(raw.data(), raw.size());
    std::vector<T> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = LoadLE<T>(raw.data() + i * sizeof(T));
    return out;
}

// Versions 1 to 13 have no topology section, while 0 counts as having one. Writing, reading and
// GetSize share this test; if one of them decided otherwise, the stream position after the mesh
// would be wrong.
bool HasTopologySection(int version) { return version == 0 || version >= 14; }

// The loops of either kind of mesh face.
const std::vector<std::vector<TPT_WEdge*>>* FaceLoops(const TPT_Face& f) {
    // Any other kind of face gives null, which the callers take as a face without loops.
    if (const auto* p = dynamic_cast<const TPT_MeshPlanarFace*>(&f)) return &p->Loops;
    if (const auto* m = dynamic_cast<const TPT_MeshFace*>(&f)) return &m->Loops;
    return nullptr;
}

// Opens an empty loop that the following AddEdge calls are meant to fill, so it is called once
// before the edges of each loop.
void NewLoop(TPT_Face& f) {
    if (auto* p = dynamic_cast<TPT_MeshPlanarFace*>(&f)) p->Loops.emplace_back();
    if (auto* m = dynamic_cast<TPT_MeshFace*>(&f)) m->Loops.emplace_back();
}

// Packs a directed pair, so that (1, 2) and (2, 1) give different keys. The lookups rely on this
// to find the polygon that runs along the same side in the other direction.
std::uint64_t Key(std::uint32_t a, std::uint32_t b) { return (static_cast<std::uint64_t>(a) << 32) | b; }

// A directed side by the positions of its ends (equal Singles are equal positions).
using TSideKey = std::array<float, 6>;
// Hashes the bits of the six floats. Keys that compare equal must hash alike, and -0 equals 0
// while its bits differ, hence the addition of zero below. A NaN coordinate equals nothing, so a
// side that has one is not found again.
struct TSideKeyHash {
    std::size_t operator()(const TSideKey& k) const {
        std::uint64_t h = 1469598103934665603ull;
        for (float f : k) {
            const float z = f + 0.0f;  // -0 and 0 alike
            std::uint32_t u;
            std::memcpy(&u, &z, sizeof u);
            h = (h ^ u) * 1099511628211ull;
        }
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

}  // namespace

// A mesh without parts is invalid; AddMesh lifts this with the first part it accepts.
TPG_Mesh::TPG_Mesh() { FInvalid = true; }

TPG_Mesh::~TPG_Mesh() { ClearTopology(); }

// Takes ownership and appends. The first part added becomes part 0, which topology, ranges and
// picking refer to. A null part is ignored and leaves the invalid flag as it was.
void TPG_Mesh::AddMesh(std::unique_ptr<TPG_MeshData> md) {
    if (!md) return;
    FMeshList.push_back(std::move(md));
    FInvalid = false;
}

// Index 0 on an empty mesh gives null, and much of the class uses just that to ask whether there
// is a reference part.
TPG_MeshData* TPG_Mesh::GetMeshData(int ind) const {
    if (ind < 0 || ind >= GetMeshCount()) return nullptr;
    return FMeshList[static_cast<std::size_t>(ind)].get();
}

void TPG_Mesh::SetMeshMatrix(const TMatrix4x4D& value) {
    FCM = value;
    // The position lives in FOrigin alone, so a translation left in the matrix would be applied
    // twice by PlacementMatrix. The axes are refreshed with the matrix because the record stores
    // them instead of FCM.
    FCM[12] = FCM[13] = FCM[14] = 0;
    MatGetAxes3F(FCM, FX_Axe, FY_Axe, FZ_Axe);
}

TMatrix4x4D TPG_Mesh::PlacementMatrix() const {
    // Local to model coordinates: the axes come from FCM and the origin goes into elements 12 to
    // 14, the translation of a column-major matrix.
    TMatrix4x4D m = FCM;
    m[12] = FOrigin.x;
    m[13] = FOrigin.y;
    m[14] = FOrigin.z;
    return m;
}

TVector3D TPG_Mesh::TransformVertex3F(const TVector3F& v) const {
    return MatTransformPoint(PlacementMatrix(), Vector3FTo3D(v));
}

// Fills the view with pointers into part 0 and copies no arrays, so the view is good only while
// that part lives and its arrays stay as they are. On false the view is left untouched.
bool TPG_Mesh::Part0(TMeshPartView& view) const {
    const TPG_MeshData* md = GetMeshData(0);
    if (!md) return false;
    view.Vertices = &md->Vertices;
    view.Normals = &md->Normals;
    view.Indexes = &md->Indexes;
    view.Corners = md->FIC;
    view.PCount = md->PCount;
    view.WordsPerCorner = md->WordsPerCorner();
    view.SimpleIndex = md->FSimpleIndex;
    return true;
}

void TPG_Mesh::SetWire(std::vector<float> vertices, std::vector<std::uint16_t> strips) {
    FWireVertices = std::move(vertices);
    FWireStrips = std::move(strips);
    // The record keeps both counts in 16 bits, so 70000 vertices are cut to 65535. The arrays are
    // then resized to the counts, which also drops a trailing incomplete vertex: 10 floats leave 3
    // vertices and 9 floats.
    FWireVertexCount = static_cast<std::uint16_t>(std::min<std::size_t>(FWireVertices.size() / 3, 0xFFFF));
    FWireStripCount = static_cast<std::uint16_t>(std::min<std::size_t>(FWireStrips.size(), 0xFFFF));
    FWireVertices.resize(static_cast<std::size_t>(FWireVertexCount) * 3);
    FWireStrips.resize(FWireStripCount);
}

std::vector<TVector3FArray> TPG_Mesh::WireRuns() const {
    std::vector<TVector3FArray> runs;
    // The strip words have two layouts. With wire vertices of their own, each word is the length
    // of a run and the runs use up the vertices in order: 3, 2 takes vertices 0 to 2, then 3 and
    // 4. Without them, each group is a count followed by vertex numbers of part 0: 3, 7, 8, 9, 2,
    // 4, 5 gives the runs 7-8-9 and 4-5.
    if (FWireVertexCount > 0) {
        std::size_t at = 0;
        for (std::uint16_t w : FWireStrips) {
            const std::size_t n = w & StripCountMask;
            TVector3FArray r;
            for (std::size_t k = 0; k < n && (at + k) * 3 + 2 < FWireVertices.size(); ++k) {
                const std::size_t i = (at + k) * 3;
                r.push_back({FWireVertices[i], FWireVertices[i + 1], FWireVertices[i + 2]});
            }
            // Advances by the full count even if the run was cut short at the end of the vertices,
            // so later runs come out empty and don't pick up wrong points.
            at += n;
            runs.push_back(std::move(r));
        }
        return runs;
    }
    const TPG_MeshData* md = GetMeshData(0);
    for (std::size_t i = 0; i < FWireStrips.size();) {
        const std::size_t n = FWireStrips[i] & StripCountMask;
        TVector3FArray r;
        for (std::size_t k = 1; k <= n && i + k < FWireStrips.size(); ++k)
            if (md) r.push_back(md->GetVertex(FWireStrips[i + k]));
        runs.push_back(std::move(r));
        // Steps over the count word and its numbers. A group with count 0 still moves on by one
        // word, so the loop ends.
        i += n + 1;
    }
    return runs;
}

// Applies the same two layouts as WireRuns. It has to run after the parts are read, since the
// second layout names vertices of part 0.
void TPG_Mesh::CheckWire() const {
    if (FWireStripCount == 0) return;
    if (FWireVertexCount > 0) {
        std::size_t total = 0;
        for (std::uint16_t w : FWireStrips) total += w & StripCountMask;
        if (total > FWireVertexCount) Refuse("wire strips need more vertices than the record has");
        return;
    }
    const TPG_MeshData* md = GetMeshData(0);
    if (!md) Refuse("wire strips without a mesh part");
    for (std::size_t i = 0; i < FWireStrips.size();) {
        const std::size_t n = FWireStrips[i] & StripCountMask;
        // The last number of the group stands at i + n. For the words 3, 7, 8 that is index 3 of 3
        // words, so the group is refused.
        if (i + n >= FWireStrips.size()) Refuse("wire strip group runs past the strip words");
        for (std::size_t k = 1; k <= n; ++k)
            if (FWireStrips[i + k] >= md->FVC) Refuse("wire strip vertex out of range");
        i += n + 1;
    }
}

namespace {

// The edges of the loops as the record numbers them: each by the place where a loop first holds
// it, in face and loop order.
class TEdgeNumbers {
public:
    explicit TEdgeNumbers(const TFaceList& faces) {
        for (const auto& f : faces)
            if (const auto* loops = FaceLoops(*f))
                for (const auto& l : *loops) FMet.insert(FMet.end(), l.begin(), l.end());
        // An edge between two faces is met twice in the loops. The sorted copy holds it once and
        // serves as the lookup table, while the met order is kept for the numbering.
        FSorted = FMet;
        // std::less gives a total order for pointers into different allocations, which the plain
        // operator does not promise. The addresses decide only the slots; the numbers come from
        // the loop order, so the record does not depend on where the edges lie in memory.
        std::sort(FSorted.begin(), FSorted.end(), std::less<>());
        FSorted.erase(std::unique(FSorted.begin(), FSorted.end()), FSorted.end());
    }
    std::size_t Count() const { return FSorted.size(); }
    // The edges in the order of their numbers.
    std::vector<TPT_MEdge*> Ordered() {
        // Walks the loops and gives the next number to each edge not yet numbered: A, B, B, C
        // become 0, 1, 2. The downcast holds because this class adds its topology edges as
        // TPT_MEdge.
        FNumber.assign(FSorted.size(), -1);
        std::vector<TPT_MEdge*> out;
        out.reserve(FSorted.size());
        for (TPT_WEdge* e : FMet) {
            std::int32_t& n = FNumber[Slot(e)];
            if (n >= 0) continue;
            n = static_cast<std::int32_t>(out.size());
            out.push_back(static_cast<TPT_MEdge*>(e));
        }
        return out;
    }
    // After Ordered: the number of an edge a loop holds.
    std::int32_t Number(const TPT_WEdge* e) const { return FNumber[Slot(e)]; }

private:
    // The edge must be one held by a loop: the binary search does not check for a match and would
    // return the slot of some other edge, or one past the end.
    std::size_t Slot(const TPT_WEdge* e) const {
        return static_cast<std::size_t>(std::lower_bound(FSorted.begin(), FSorted.end(), e, std::less<>()) -
                                        FSorted.begin());
    }
    std::vector<TPT_WEdge*> FMet;     // every loop's edges, in order
    std::vector<TPT_WEdge*> FSorted;  // each once, by address
    std::vector<std::int32_t> FNumber;
};

}  // namespace

// The order and widths here must match ReadBody, and the sizes must match GetSize. FCM itself is
// not written, since the three axes carry it, scale included. Returns the number of bytes written.
int TPG_Mesh::WriteToStream(TStream& Stream, int version) const {
    const std::int64_t start = Stream.Position();
    WriteVector3D(FOrigin, Stream);
    WriteVector3F(FX_Axe, Stream);
    WriteVector3F(FY_Axe, Stream);
    WriteVector3F(FZ_Axe, Stream);
    WriteValue<std::uint16_t>(Stream, FWireVertexCount);
    if (FWireVertexCount) WriteValues(Stream, FWireVertices, static_cast<std::size_t>(FWireVertexCount) * 3);
    WriteValue<std::uint16_t>(Stream, FWireStripCount);
    if (FWireStripCount) WriteValues(Stream, FWireStrips, FWireStripCount);
    // One byte of part count: the levels of detail beyond 255 are not stored.
    const auto p = static_cast<std::uint8_t>(std::min<std::size_t>(FMeshList.size(), 255));
    WriteValue<std::uint8_t>(Stream, p);
    for (std::size_t i = 0; i < p; ++i) FMeshList[i]->WriteToStream(Stream);
    if (HasTopologySection(version)) WriteTopology(Stream);
    return static_cast<int>(Stream.Position() - start);
}

// Writes the face count, the edge table, then each face with its loops as numbers into that table.
// With no faces the count 0 ends the section, and ReadTopology stops there too.
void TPG_Mesh::WriteTopology(TStream& Stream) const {
    WriteValue<std::int32_t>(Stream, static_cast<std::int32_t>(Topo.Faces.size()));
    if (Topo.Faces.empty()) return;
    TEdgeNumbers number(Topo.Faces);
    // Ordered must run before any call of Number, because it fills in the numbers. Edges that no
    // loop holds are not part of the table.
    const std::vector<TPT_MEdge*> edges = number.Ordered();
    WriteValue<std::int32_t>(Stream, static_cast<std::int32_t>(edges.size()));
    for (const TPT_MEdge* e : edges)
        for (int v : {e->LF_svi, e->LF_evi, e->RF_svi, e->RF_evi}) WriteValue<std::int32_t>(Stream, v);
    for (const auto& f : Topo.Faces) {
        WriteValue<std::int32_t>(Stream, static_cast<std::int32_t>(f->SType));
        // Planar faces store normal and distance, 20 bytes; the others store their corner range, 8
        // bytes. The reader chooses between the two by the kind written just before.
        if (const auto* pf = dynamic_cast<const TPT_MeshPlanarFace*>(f.get())) {
            WriteVector3F(pf->FNormal, Stream);
            WriteValue<double>(Stream, pf->FDist);
        } else {
            const auto* mf = static_cast<const TPT_MeshFace*>(f.get());
            WriteValue<std::int32_t>(Stream, mf->st_ind);
            WriteValue<std::int32_t>(Stream, mf->e_ind);
        }
        const auto* loops = FaceLoops(*f);
        WriteValue<std::int32_t>(Stream, loops ? static_cast<std::int32_t>(loops->size()) : 0);
        if (loops)
            for (const auto& l : *loops) {
                WriteValue<std::int32_t>(Stream, static_cast<std::int32_t>(l.size()));
                for (const TPT_WEdge* e : l) WriteValue<std::int32_t>(Stream, number.Number(e));
            }
    }
}

int TPG_Mesh::GetSize(int version) const {
    // 65 is the fixed part: origin 24, three axes 36, two wire counts 4 and the part count 1. Each
    // wire vertex adds three floats and each strip word two bytes.
    int n = 65 + 12 * FWireVertexCount + 2 * FWireStripCount;
    const std::size_t p = std::min<std::size_t>(FMeshList.size(), 255);
    for (std::size_t i = 0; i < p; ++i) n += FMeshList[i]->GetSize();
    if (!HasTopologySection(version)) return n;
    n += 4;
    if (Topo.Faces.empty()) return n;
    // The edge count and four 32-bit numbers for each edge. Each face then adds its kind and loop
    // count (8), its plane (20) or corner range (8), and its loops. One planar face with a single
    // loop of 4 edges makes 4 + 4 + 64 + 28 + 20 = 120 bytes of topology.
    n += 4 + 16 * static_cast<int>(TEdgeNumbers(Topo.Faces).Count());
    for (const auto& f : Topo.Faces) {
        n += 8 + (dynamic_cast<const TPT_MeshPlanarFace*>(f.get()) ? 20 : 8);
        if (const auto* loops = FaceLoops(*f))
            for (const auto& l : *loops) n += 4 + 4 * static_cast<int>(l.size());
    }
    return n;
}

// Any exception on the way empties parts, wire and topology, marks the mesh invalid and goes on to
// the caller. Validate runs only once the whole body has been read. Returns the number of bytes
// consumed.
int TPG_Mesh::ReadFromStream(TStream& Stream, int version) {
    const std::int64_t start = Stream.Position();
    try {
        ReadBody(Stream, version);
    } catch (...) {
        // Nothing of a damaged record is kept.
        ClearTopology();
        FMeshList.clear();
        FWireVertices.clear();
        FWireStrips.clear();
        FWireVertexCount = FWireStripCount = 0;
        FInvalid = true;
        throw;
    }
    Validate();
    return static_cast<int>(Stream.Position() - start);
}

void TPG_Mesh::ReadBody(TStream& Stream, int version) {
    ClearTopology();
    FMeshList.clear();
    ReadVector3D(FOrigin, Stream);
    ReadVector3F(FX_Axe, Stream);
    ReadVector3F(FY_Axe, Stream);
    ReadVector3F(FZ_Axe, Stream);
    FCM = MatFromAxes3F(FX_Axe, FY_Axe, FZ_Axe);
    // True for a left-handed frame, where the stored Z axis does not run along X x Y. With X =
    // (1,0,0), Y = (0,1,0) and Z = (0,0,-1) the cross product is (0,0,1), so the flag is set.
    FCW = !Vec3FSameDirection(FZ_Axe, Vec3FCross(FX_Axe, FY_Axe), LengthTolerance);
    FWireVertexCount = ReadValue<std::uint16_t>(Stream);
    // Checked before ReadRaw allocates its buffer. A vertex takes 12 bytes, three floats.
    if (static_cast<std::int64_t>(FWireVertexCount) * 12 > Stream.Remaining())
        Refuse("wire vertices beyond the record");
    FWireVertices = ReadRaw<float>(Stream, static_cast<std::size_t>(FWireVertexCount) * 3);
    FWireStripCount = ReadValue<std::uint16_t>(Stream);
    if (static_cast<std::int64_t>(FWireStripCount) * 2 > Stream.Remaining()) Refuse("wire strips beyond the record");
    FWireStrips = ReadRaw<std::uint16_t>(Stream, FWireStripCount);
    const auto p = ReadValue<std::uint8_t>(Stream);
    for (int i = 0; i < p; ++i) {
        auto md = std::make_unique<TPG_MeshData>();
        md->ReadFromStream(Stream);
        FMeshList.push_back(std::move(md));
    }
    // Both remaining steps check their numbers against part 0, so they must come after the parts.
    CheckWire();
    if (HasTopologySection(version)) ReadTopology(Stream);
}

// Makes one edge between vertices a and b of part 0 with the right side numbers rs and re, where
// -1 stands for no right side. The caller must have made sure that part 0 exists. The line is made
// from the part's vertices, so it is in local coordinates.
TPT_MEdge* TPG_Mesh::NewTopologyEdge(int a, int b, int rs, int re) {
    const TPG_MeshData& md = *GetMeshData(0);
    // Side numbers are accepted up to the larger of the vertex and normal counts, so a number in
    // range for either list passes.
    const int sideLimit = std::max(md.FVC, md.FNC);
    if (a < 0 || a >= md.FVC || b < 0 || b >= md.FVC) Refuse("edge vertex out of range");
    if (rs < -1 || rs >= sideLimit || re < -1 || re >= sideLimit) Refuse("edge side number out of range");
    TP_LinearGeometry* line =
        AddEdge(std::make_unique<TPG_Line>(Vector3FTo3D(md.GetVertex(a)), Vector3FTo3D(md.GetVertex(b))));
    return static_cast<TPT_MEdge*>(Topo.WEdges.Add(std::make_unique<TPT_MEdge>(line, a, b, rs, re)));
}

// A planar face uses normal and dist and ignores st and e; the other kind uses the inclusive
// corner range st to e and ignores the plane. The face keeps a plain pointer back to this mesh.
TPT_Face* TPG_Mesh::NewTopologyFace(bool planar, const TVector3F& normal, double dist, std::int32_t st,
                                    std::int32_t e) {
    if (planar) {
        auto pf = std::make_unique<TPT_MeshPlanarFace>();
        pf->mo = this;
        pf->FNormal = normal;
        pf->FDist = dist;
        return AddFace(std::move(pf));
    }
    // A start above the end, such as 0 and -1, is an empty range and is accepted. Any other range
    // must lie within 0 to FIC - 1.
    if (st <= e && (st < 0 || e >= GetMeshData(0)->FIC)) Refuse("face corner range out of the mesh part");
    auto mf = std::make_unique<TPT_MeshFace>();
    mf->mo = this;
    mf->st_ind = st;
    mf->e_ind = e;
    return AddFace(std::move(mf));
}

// Rebuilds what WriteTopology stored, with edges first because the loops refer to them by their
// position in the table. A bad number throws and leaves the cleaning up to ReadFromStream.
void TPG_Mesh::ReadTopology(TStream& Stream) {
    // A face record takes at least 16 bytes (kind, two numbers, its loop count).
    const std::int32_t f = ReadCheckedCount(Stream, 16, "face");
    if (f == 0) return;
    if (!GetMeshData(0)) Refuse("a topology without a mesh part");
    const std::int32_t e = ReadCheckedCount(Stream, 16, "edge");
    std::vector<TPT_MEdge*> edges;
    edges.reserve(static_cast<std::size_t>(e));
    for (std::int32_t i = 0; i < e; ++i) {
        // The declarators of one statement are evaluated from left to right, so a is read before
        // b. Making these reads arguments of a single call would leave their order open.
        const auto a = ReadValue<std::int32_t>(Stream), b = ReadValue<std::int32_t>(Stream);
        const auto rs = ReadValue<std::int32_t>(Stream), re = ReadValue<std::int32_t>(Stream);
        edges.push_back(NewTopologyEdge(a, b, rs, re));
    }
    for (std::int32_t i = 0; i < f; ++i) {
        // Only the low byte decides the kind, and 0 means planar; 256 would therefore also be read
        // as planar.
        const auto kind = static_cast<std::uint8_t>(ReadValue<std::int32_t>(Stream) & 0xFF);
        TPT_Face* F = nullptr;
        if (kind == 0) {
            TVector3F n;
            ReadVector3F(n, Stream);
            F = NewTopologyFace(true, n, ReadValue<double>(Stream), 0, -1);
        } else {
            // Read in its own statement, ahead of the end number, since the order in which call
            // arguments are evaluated is not fixed. The normal of the planar branch is read first
            // for the same reason.
            const auto st = ReadValue<std::int32_t>(Stream);
            F = NewTopologyFace(false, {}, 0, st, ReadValue<std::int32_t>(Stream));
        }
        const std::int32_t loops = ReadCheckedCount(Stream, 4, "loop");
        for (std::int32_t l = 0; l < loops; ++l) {
            NewLoop(*F);
            const std::int32_t n = ReadCheckedCount(Stream, 4, "loop edge");
            for (std::int32_t k = 0; k < n; ++k) {
                const auto num = ReadValue<std::int32_t>(Stream);
                if (num < 0 || num >= e) Refuse("edge number out of range");
                // The last argument marks the last edge of the loop. A loop with a count of 0
                // stays open and empty.
                F->AddEdge(edges[static_cast<std::size_t>(num)], false, k == n - 1);
            }
        }
    }
    SetOwner(Owner());
}

// The copy gets its own parts, wire and frame, but CopyData carries neither the topology nor
// FSolid. Those come through CopyTopology, called once the parts are there.
std::unique_ptr<TP_Geometry> TPG_Mesh::Clone() const {
    auto m = std::make_unique<TPG_Mesh>();
    m->CopyData(*this);
    return m;
}

void TPG_Mesh::CopyTopology(const TPG_Mesh& from) {
    // from must be another mesh: the own topology goes first, so copying from itself would find no
    // faces left.
    ClearTopology();
    FSolid = from.FSolid;
    if (from.Topo.Faces.empty()) return;
    // Held at false during the build, so that an exception cannot leave a half-made mesh marked as
    // solid. The real value is set once all faces are in.
    FSolid = false;
    // Made as reading from's record makes it: the edges in the record's order, then the faces
    // with their loops, each planar face looking out as from's does (that is not in the record).
    try {
        if (!GetMeshData(0)) Refuse("a topology without a mesh part");
        // The numbering turns from's edge pointers into positions, and the same positions index
        // the new edges. The copy thus shares no edge or face with from, and an edge between two
        // faces stays one edge.
        TEdgeNumbers numbers(from.Topo.Faces);
        std::vector<TPT_MEdge*> edges;
        edges.reserve(numbers.Count());
        for (const TPT_MEdge* e : numbers.Ordered())
            edges.push_back(NewTopologyEdge(e->LF_svi, e->LF_evi, e->RF_svi, e->RF_evi));
        for (const auto& f : from.Topo.Faces) {
            TPT_Face* F = nullptr;
            if (const auto* pf = dynamic_cast<const TPT_MeshPlanarFace*>(f.get())) {
                F = NewTopologyFace(true, pf->FNormal, pf->FDist, 0, -1);
                static_cast<TPT_MeshPlanarFace*>(F)->Outward = pf->Outward;
            } else {
                const auto* mf = static_cast<const TPT_MeshFace*>(f.get());
                F = NewTopologyFace(false, {}, 0, mf->st_ind, mf->e_ind);
            }
            if (const auto* loops = FaceLoops(*f))
                for (const auto& l : *loops) {
                    NewLoop(*F);
                    for (std::size_t k = 0; k < l.size(); ++k)
                        F->AddEdge(edges[static_cast<std::size_t>(numbers.Number(l[k]))], false, k + 1 == l.size());
                }
        }
    } catch (...) {
        ClearTopology();
        throw;
    }
    FSolid = from.FSolid;
    SetOwner(Owner());
}

void TPG_Mesh::CopyData(const TPG_Mesh& m) {
    FCM = m.FCM;
    FX_Axe = m.FX_Axe;
    FY_Axe = m.FY_Axe;
    FZ_Axe = m.FZ_Axe;
    FOrigin = m.FOrigin;
    FWireVertexCount = m.FWireVertexCount;
    FWireStripCount = m.FWireStripCount;
    FCW = m.FCW;
    FWireVertices = m.FWireVertices;
    FWireStrips = m.FWireStrips;
    // Deep copies are appended to the list and nothing already there is removed, so this suits a
    // fresh mesh such as the one Clone makes.
    for (const auto& md : m.FMeshList) FMeshList.push_back(md->Clone());
    Validate();
}

// The range is that of part 0 in local coordinates, without the placement; the two bounding
// methods rely on this and place the box themselves. An empty mesh gives a cleared range.
TRange3D TPG_Mesh::GetRange() const {
    const TPG_MeshData* md = GetMeshData(0);
    if (!md) {
        TRange3D r;
        Range3DClear(r);
        return r;
    }
    return md->GetRange();
}

TRange3D TPG_Mesh::CalcRealRange(const TMatrix4x4D& tm) const {
    TRange3D r;
    Range3DClear(r);
    const TPG_MeshData* md = GetMeshData(0);
    if (!md) return r;
    const TMatrix4x4D M = MatMultiply(tm, PlacementMatrix());
    // Transforms the corners themselves, not the local box, so the range stays tight under
    // rotation. A square with corners (±1,0) and (0,±1) turned by 45 degrees gives ±0.707, where
    // its turned box would give ±1.414. Vertices that no corner uses do not count.
    for (int k = 0; k < md->FIC; ++k) {
        const TVector3D p = MatTransformPoint(M, Vector3FTo3D(md->GetVertex(md->CornerVertex(k))));
        // The first corner replaces the cleared range, and the rest extend it.
        if (k == 0)
            r = Range3DFromPoint(p);
        else
            Range3DAddPoint(r, p);
    }
    return r;
}

double TPG_Mesh::GetArea(bool) const {
    const TPG_MeshData* md = GetMeshData(0);
    return md ? md->GetArea() : 0;
}

// The origin takes the full matrix, the axes only its linear part, because SetMeshMatrix drops the
// translation. A plain move therefore changes FOrigin alone, and the vertices of the parts stay as
// they are.
void TPG_Mesh::Transform(const TMatrix4x4D& mat) {
    FOrigin = MatTransformPoint(mat, FOrigin);
    SetMeshMatrix(MatMultiply(mat, FCM));
}

void TPG_Mesh::ScaleUniform(double value, const TVector3D& point) {
    // Scaling by 2 about (1,0,0) takes an origin at (3,0,0) to (5,0,0) and doubles the axes. As
    // axes may have any length after this, code that needs directions normalizes them first.
    FOrigin = ScalePointUniform3D(FOrigin, point, value);
    // The axes carry the scale, so that the record keeps it.
    SetMeshMatrix(MatScaleAxes(FCM, value, value, value));
}

void TPG_Mesh::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) {
    TMatrix4x4D S = IdentityMatrix;
    S[0] = x_scale;
    S[5] = y_scale;
    S[10] = z_scale;
    FOrigin = ScalePoint3D(FOrigin, point, x_scale, y_scale, z_scale);
    // S stands on the left and so scales along the model's axes, not the mesh's own. For a turned
    // mesh with unequal factors the resulting axes may no longer be perpendicular.
    SetMeshMatrix(MatMultiply(S, FCM));
}

void TPG_Mesh::SetTransformation(const TVector3D& orgn, const TVector3F& z, const TVector3F& x) {
    // A zero axis gives no direction to align with, so the call is ignored. OrientZAxe does the
    // same.
    if (Vec3FLength(z) < LengthTolerance || Vec3FLength(x) < LengthTolerance) return;
    if (Vec3DEqualTol(orgn, FOrigin, LengthTolerance) && Vec3FEqualTol(z, FZ_Axe, LengthTolerance) &&
        Vec3FEqualTol(x, FX_Axe, LengthTolerance))
        return;
    // Unit axes on both sides make the alignment a pure rotation and move. The scale held in the
    // lengths of the present axes then survives.
    Transform(MatAlignFrames3F(FOrigin, orgn, Vec3FNormalize(FZ_Axe), Vec3FNormalize(FX_Axe), Vec3FNormalize(z),
                               Vec3FNormalize(x)));
}

void TPG_Mesh::OrientZAxe(const TVector3F& axe) {
    if (Vec3FLength(axe) < LengthTolerance) return;
    const TVector3F A = Vec3FNormalize(axe), Z = Vec3FNormalize(FZ_Axe);
    if (Vec3FEqualTol(A, Z, LengthTolerance)) return;
    // The new X axis is chosen perpendicular to the world Z axis and the target. For A = (1,0,0)
    // it is (0,1,0). If A runs along world Z the cross product vanishes, and the world X axis is
    // used. The origin stays where it is.
    const TVector3F x = Vec3FCross(ZAxis3F, A);
    const TVector3F X = Vec3FLength(x) < LengthTolerance ? XAxis3F : Vec3FNormalize(x);
    Transform(MatAlignFrames3F(FOrigin, FOrigin, Z, Vec3FNormalize(FX_Axe), A, X));
}

void TPG_Mesh::Mirror(const TVector3D& point, const TVector3D& direction) {
    const TMatrix4x4D M = MatMirror(point, direction);
    FOrigin = MatTransformPoint(M, FOrigin);
    // The reflection goes into the parts (their local y flipped, windings reversed); the
    // frame stays right-handed and keeps its scale.
    TMatrix4x4D R = M;
    R[12] = R[13] = R[14] = 0;
    // Reflection and y flip each change the handedness, so together they keep it. Mirroring an
    // identity frame in x gives the axes (-1,0,0), (0,-1,0) and (0,0,1). The local point (1,2,3)
    // is stored as (1,-2,3) and lands at (-1,2,3), just where the mirror puts it.
    SetMeshMatrix(MatMultiply(R, MatScaleAxes(FCM, 1, -1, 1)));
    const TMatrix4x4D Sy = MatMirror(ZeroVector3D, YAxis3D);
    for (auto& md : FMeshList) {
        md->TransformData(Sy);
        md->InvertFaces();
    }
    // The edges and faces were made from the vertices before the flip and no longer fit the parts.
    // The topology has to be recognized again if it is needed.
    ClearTopology();
}

void TPG_Mesh::TransformData(const TMatrix4x4D& tm) {
    DropRenderMesh();
    for (auto& md : FMeshList) md->TransformData(tm);
    Transform(tm);
}

void TPG_Mesh::InvertFaces() {
    // A stored render mesh holds the old windings and normals, so it is dropped along with the
    // change.
    DropRenderMesh();
    for (auto& md : FMeshList) md->InvertFaces();
}

// Searches from the last part down for one that has vertices and whose FTT exceeds the tolerance.
// With FTT 4 for part 1 and 1 for part 2, a tolerance of 0.5 gives part 2, 2 gives part 1 and 5
// gives part 0. The fallback 0 is returned for an empty list too, so the caller must know that
// there are parts.
int TPG_Mesh::LevelOfDetail(double tlr) const {
    for (int i = GetMeshCount() - 1; i >= 1; --i) {
        const TPG_MeshData* md = GetMeshData(i);
        if (md->FTT > tlr && md->FVC > 0) return i;
    }
    return 0;
}

void TPG_Mesh::Draw(bool Wireframe, bool, bool Construction, double tlr, bool DynLOD) const {
    GLApi& gl = CurrentGL();
    if (Construction) LoadName(NameOf(&CData));
    // Everything below is drawn in local coordinates and depends on this matrix. The translation
    // comes first, so that FCM acts about the origin of the mesh. The pop at the end is reached on
    // every normal path.
    gl.PushMatrix();
    gl.Translated(FOrigin.x, FOrigin.y, FOrigin.z);
    gl.MultMatrixd(FCM.data());
    // Wireframe takes the best source there is: topology edges, else the stored wire strips, else
    // the sides of the polygons. PickSegments follows the same order, so what is drawn is also
    // what can be picked.
    if (Wireframe && !Topo.Faces.empty()) {
        for (const auto& e : Edges) e->Draw(Wireframe, false, Construction, tlr, DynLOD);
    } else if (Wireframe && FWireStripCount > 0) {
        for (const TVector3FArray& run : WireRuns()) {
            gl.Begin(GL_LINE_STRIP);
            for (const TVector3F& v : run) gl.Vertex3fv(&v.x);
            gl.End();
        }
    } else if (!FMeshList.empty()) {
        const int lod = LevelOfDetail(tlr);
        std::optional<TMeshDrawState> state;
        if (!Wireframe) {
            // FCM may carry a scale, which would change the length of the normals and with it the
            // lighting.
            gl.Enable(GL_NORMALIZE);
            // The current matrix holds the mesh matrix: a left-handed frame turns the front face.
            state.emplace(gl, IdentityMatrix, lod == 0 && rm && rm->closed);
        }
        FMeshList[static_cast<std::size_t>(lod)]->Draw(Wireframe);
        if (!Wireframe) {
            // Ends the draw state while the matrix and settings it was made under are still in
            // force.
            state.reset();
            gl.Disable(GL_NORMALIZE);
        }
    }
    gl.PopMatrix();
    if (Construction) PopName();
}

std::shared_ptr<TP_RenderMesh> TPG_Mesh::PrepareRenderMesh(TVOManager& rdm, int, double, double, double,
                                                           bool external_store) {
    if (FInvalid) {
        if (!external_store) DropRenderMesh();
        return nullptr;
    }
    auto mesh = AcquireRenderMesh(external_store);
    mesh->tm = PlacementMatrix();
    // Every side of part 0 met by a side running the other way (RecognizeTopology), wound
    // counter-clockwise seen from outside.
    mesh->closed = FSolid && !FMeshList.empty() && FMeshList.front()->GetVolume() > 0;
    const bool shaded = rdm.rms.Contains(rmShaded), wire = rdm.rms.Contains(rmWireframe);
    bool strips = false;
    if (wire && FWireStripCount > 0) {
        for (const TVector3FArray& run : WireRuns()) {
            // A run of fewer than two points makes no line.
            if (run.size() < 2) continue;
            std::vector<std::uint32_t> idx(run.size());
            for (std::size_t k = 0; k < run.size(); ++k) idx[k] = static_cast<std::uint32_t>(k);
            AddRenderPrimitive(*mesh, rmShaded, GL_LINE_STRIP, IndividualFloats(rdm, satVertex, VectorFloats(run)),
                               nullptr, IndividualIndices(rdm, idx));
            // Once a stored strip is in, the polygon sides further down are left out, or the
            // wireframe would show both.
            strips = true;
        }
    }
    // The reference part only: the levels of detail are alternatives, not layers.
    const TPG_MeshData& md = *FMeshList.front();
    if (md.FVC <= 0 || md.FIC <= 0) return mesh;
    std::vector<float> v, n;
    std::vector<std::uint32_t> idx;
    // In the simple layout one number names both vertex and normal, so the arrays can be handed on
    // as they are. Normals are passed only if there is one for each vertex; otherwise the
    // primitive goes without.
    if (md.FSimpleIndex) {
        v.assign(md.Vertices.begin(), md.Vertices.begin() + static_cast<std::ptrdiff_t>(md.FVC) * 3);
        if (md.FNC >= md.FVC)
            n.assign(md.Normals.begin(), md.Normals.begin() + static_cast<std::ptrdiff_t>(md.FVC) * 3);
        idx.assign(md.Indexes.begin(), md.Indexes.begin() + md.FIC);
    } else if (md.FCC == 2) {
        // Here a corner names its vertex and its normal separately, while a render primitive has
        // one index for both. Each corner therefore becomes a vertex of its own: a cube of 6 quads
        // gives 24 vertices instead of 8, numbered 0 to 23.
        for (int k = 0; k < md.FIC; ++k) {
            const TVector3F p = md.GetVertex(md.CornerVertex(k)), q = md.GetNormal(md.CornerNormal(k));
            v.insert(v.end(), {p.x, p.y, p.z});
            n.insert(n.end(), {q.x, q.y, q.z});
            idx.push_back(static_cast<std::uint32_t>(k));
        }
    } else {
        return mesh;
    }
    const ISimpleArray va = IndividualFloats(rdm, satVertex, v);
    const ISimpleArray na = n.empty() ? nullptr : IndividualFloats(rdm, satNormal, n);
    if (shaded)
        AddRenderPrimitive(*mesh, rmShaded, md.FQuadMode ? GL_QUADS : GL_TRIANGLES, va, na,
                           IndividualIndices(rdm, idx));
    if (wire && !strips) {
        // Each polygon's sides as separate lines (a strip through all corners would join
        // neighbouring polygons).
        std::vector<std::uint32_t> lines;
        const auto K = static_cast<std::size_t>(md.PCount);
        // A quad with corners 0 to 3 gives the pairs 0-1, 1-2, 2-3 and 3-0, the modulus closing
        // the polygon. An incomplete polygon at the end of the indices is skipped.
        for (std::size_t k = 0; k + K <= idx.size(); k += K)
            for (std::size_t j = 0; j < K; ++j) lines.insert(lines.end(), {idx[k + j], idx[k + (j + 1) % K]});
        AddRenderPrimitive(*mesh, rmWireframe, GL_LINES, va, nullptr, IndividualIndices(rdm, lines));
    }
    return mesh;
}

std::unique_ptr<TBoundingObject> TPG_Mesh::GetBoundingObject() const {
    auto bo = std::make_unique<TBoundingObject>(false);
    bo->SetOrigin(FOrigin);
    if (FInvalid) return bo;
    const TRange3D r = GetRange();
    const TVector3D lo{r.Xmin, r.Ymin, r.Zmin}, hi{r.Xmax, r.Ymax, r.Zmax};
    // Corner 0 holds all minima and corner 6 all maxima. The distances below depend on this order.
    const TVector3D c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                            {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    bo->Points.clear();
    // The corners are turned and scaled as vectors, without the origin, because the object has
    // been given the origin separately.
    for (const TVector3D& p : c) bo->Points.push_back(MatTransformVector(FCM, p));
    // The planes of the frame through the corners (outward for any orientation and scale).
    const TVector3D X = Vec3DNormalize(Vector3FTo3D(FX_Axe)), Y = Vec3DNormalize(Vector3FTo3D(FY_Axe)),
                    Z = Vec3DNormalize(Vector3FTo3D(FZ_Axe));
    bo->Normals = {Vec3DNegate(X), X, Vec3DNegate(Y), Y, Vec3DNegate(Z), Z};
    bo->Distances.assign(6, 0);
    // Even planes face the negative directions and pass through corner 0, odd ones through corner
    // 6. For a box from 0 to 2 along X with an identity frame, the distances are 0 for the normal
    // (-1,0,0) and -2 for (1,0,0).
    for (std::size_t i = 0; i < 6; ++i) bo->Distances[i] = -Vec3DDot(bo->Normals[i], bo->Points[i % 2 == 0 ? 0 : 6]);
    return bo;
}

std::unique_ptr<TBoundingMeshObject> TPG_Mesh::GetBoundingMesh(int, double, bool bplanes_only) const {
    auto bm = std::make_unique<TBoundingMeshObject>();
    if (FInvalid) return bm;
    bm->BOType = boMesh;
    const TRange3D r = GetRange();
    const TVector3D lo{r.Xmin, r.Ymin, r.Zmin}, hi{r.Xmax, r.Ymax, r.Zmax};
    // Box, planes and faces are all set up in local coordinates, and the single Transform at the
    // end places them together. Anything added after that call would stay unplaced.
    bm->BPoints = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                   {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    bm->BPNormals = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    bm->BPDistances.assign(6, 0);
    for (std::size_t i = 0; i < 6; ++i)
        bm->BPDistances[i] = -Vec3DDot(bm->BPNormals[i], bm->BPoints[i % 2 == 0 ? 0 : 6]);
    // The faces of part 0 are copied only on request; with bplanes_only the result holds the box
    // and its planes.
    if (!bplanes_only) {
        const TPG_MeshData& md = *FMeshList.front();
        TBMMeshPart part;
        part.Vertices = md.Vertices;
        part.Indexes.assign(md.Indexes.begin(), md.Indexes.end());
        part.SimpleIndex = md.FSimpleIndex;
        part.QuadMode = md.FQuadMode;
        part.CC = md.WordsPerCorner();
        bm->CreateFacesFromMesh(part);
    }
    bm->Transform(PlacementMatrix());
    return bm;
}

// Returns segments in local coordinates, which the caller has to place. When they come from the
// polygons, a side shared by two of them is listed twice.
std::vector<std::pair<TVector3D, TVector3D>> TPG_Mesh::PickSegments() const {
    std::vector<std::pair<TVector3D, TVector3D>> s;
    if (!Topo.Faces.empty()) {
        for (const auto& e : Edges) s.emplace_back(e->GetVertex(0), e->GetVertex(1));
        return s;
    }
    if (FWireStripCount > 0) {
        for (const TVector3FArray& run : WireRuns())
            for (std::size_t k = 0; k + 1 < run.size(); ++k)
                s.emplace_back(Vector3FTo3D(run[k]), Vector3FTo3D(run[k + 1]));
        return s;
    }
    const TPG_MeshData* md = GetMeshData(0);
    if (!md) return s;
    const int K = md->PCount;
    for (int k = 0; k + K <= md->FIC; k += K)
        for (int j = 0; j < K; ++j)
            s.emplace_back(Vector3FTo3D(md->GetVertex(md->CornerVertex(k + j))),
                           Vector3FTo3D(md->GetVertex(md->CornerVertex(k + (j + 1) % K))));
    return s;
}

bool TPG_Mesh::GetNearestSegment(const TVector3D& ray_point, const TVector3D& ray_dir, TVector3D& s1, TVector3D& s2,
                                 TVector3D& np) const {
    // The callback supplies the model matrix; without it the ray cannot be brought into the mesh's
    // frame, and the search finds nothing.
    if (!OnGetModelTM) return false;
    const std::vector<std::pair<TVector3D, TVector3D>> segs = PickSegments();
    if (segs.empty()) return false;
    const TMatrix4x4D W = OnGetModelTM(), Wi = MatInverse(W), Mi = MatInverse(FCM);
    // Undoes the placement in reverse order: model matrix, then origin, then axes. The distances
    // compared below are thus measured in local units; only the result is taken back out.
    const TVector3D L = MatTransformPoint(Mi, MatTransformPoint(Wi, ray_point) - FOrigin);
    const TVector3D D = Vec3DNormalize(MatTransformVector(Mi, MatTransformVector(Wi, ray_dir)));
    if (Vec3DLength(D) < LengthTolerance) return false;
    auto lineDist = [&](const TVector3D& p) { return PointLineDistance3D(L, D, p); };
    // Starts from the start point of the first segment, which is no nearer to the ray's line than
    // the segment itself, so the first one normally passes the test below. Segments within the
    // tolerance of the best replace it, so of two that tie the later wins.
    double best = lineDist(segs.front().first);
    bool found = false;
    TVector3D a, b, n;
    for (const auto& [A, B] : segs) {
        const TVector3D u = Vec3DNormalize(B - A);
        double dist;
        TVector3D near;
        // Along a parallel segment the distance is the same everywhere, so one end serves. The end
        // further along D is reported.
        if (Vec3DLength(Vec3DCross(u, D)) < LengthTolerance) {
            dist = lineDist(A);
            near = Vec3DDot(B - L, D) > Vec3DDot(A - L, D) ? A : B;
        } else {
            // The plane through L with normal m holds both the ray and the common perpendicular of
            // the two lines, so it cuts the segment where it is closest to the ray. With D =
            // (0,0,1) and u = (1,0,0), m is (-1,0,0); for L at zero the segment (-1,3,0) to
            // (1,3,0) is cut at (0,3,0), at distance 3. If the cut misses the segment, the closest
            // point is one of its ends.
            const TVector3D m = Vec3DCross(D, Vec3DNormalize(Vec3DCross(D, u)));
            TVector3D I;
            if (IntersectSegmentPlane(L, m, A, B, I)) {
                dist = lineDist(I);
                near = I;
            } else {
                // The nearer end.
                const double da = lineDist(A), db = lineDist(B);
                dist = std::min(da, db);
                near = da <= db ? A : B;
            }
        }
        if (dist < best + PointTolerance) {
            best = dist;
            a = A;
            b = B;
            n = near;
            found = true;
        }
    }
    if (!found) return false;
    const TMatrix4x4D P = MatMultiply(W, PlacementMatrix());
    s1 = MatTransformPoint(P, a);
    s2 = MatTransformPoint(P, b);
    np = MatTransformPoint(P, n);
    return true;
}

void TPG_Mesh::CalcVisibleEdges(const TVector3D& ViewDir, const TMatrix4x4D& ViewTM, double Tol) {
    if (FInvalid || Topo.Faces.empty()) return;
    const TVector3D V = SnapToAxes(ViewDir, Tol);
    // The faces hold local normals, so their visibility is decided with the view direction brought
    // into the local frame. The cutting and hiding below use V.
    const TVector3D Vl = Vec3DNormalize(MatTransformVector(MatInverse(FCM), V));
    // Fresh projections for all edges, so nothing of an earlier view remains. Every face is
    // projected before the cutting starts, since each edge is compared with the faces that come
    // after it as well.
    for (int i = 0; i < Topo.WEdges.Count(); ++i) Topo.WEdges[i]->pe = std::make_unique<TEdge2D>();
    auto& F = Topo.Faces;
    for (auto& f : F) {
        f->IsVisible = false;
        f->CalcVisibility(Vl, FSolid, Tol);
        f->Project(ViewTM);
    }
    for (auto& f : F) f->SetProcessed(false);
    // True when two edges are linked end to end. Such edges meet at a vertex and do not cross, so
    // they must not cut each other there. Silhouette edges keep their links on their own side,
    // hence the test with both E and G in that role.
    auto neighbours = [](const TPT_Edge& E, const TPT_Edge& G) {
        if (const auto* w = dynamic_cast<const TPT_WEdge*>(&E))
            if (&G == w->LFPrev || &G == w->LFNext || &G == w->RFPrev || &G == w->RFNext) return true;
        for (const TPT_Edge* x : {&E, &G})
            if (const auto* s = dynamic_cast<const TPT_MSEdge*>(x)) {
                const TPT_Edge* o = x == &E ? &G : &E;
                if (o == s->StEdge || o == s->EndEdge || o == s->StEdge2 || o == s->EndEdge2) return true;
            }
        return false;
    };
    for (auto& fF : F) {
        TPT_Face* Fp = fF.get();
        if (!Fp->IsVisible) continue;
        std::vector<TPT_Edge*> own;
        if (const auto* loops = FaceLoops(*Fp))
            for (const auto& l : *loops)
                for (TPT_WEdge* e : l) own.push_back(e);
        // Curved faces also have silhouette edges, which belong to no loop and have to be gathered
        // separately.
        if (!Fp->Planar())
            for (auto& s : Fp->SilEdges) own.push_back(s.get());
        for (TPT_Edge* E : own) {
            if (E->Processed || !E->pe) continue;
            auto* WE = dynamic_cast<TPT_WEdge*>(E);
            for (auto& gG : F) {
                TPT_Face* G = gG.get();
                if (!G->IsVisible) continue;
                const auto* loops = FaceLoops(*G);
                if (!loops) continue;
                const bool ownFace = G == Fp;
                for (const auto& l : *loops)
                    for (TPT_WEdge* g : l) {
                        if (g == E || neighbours(*E, *g) || !g->pe) continue;
                        // In a planar face, edges that also bound Fp do not cut. A curved face can
                        // fold over itself in the view, so its edges are tested even against its
                        // own.
                        if (G->Planar() && (ownFace || g->LFace == Fp || g->RFace == Fp)) continue;
                        CutVisibleEdgeProjections(*E, *g, Fp, G, V, !ownFace);
                    }
                if (!G->Planar())
                    for (auto& s : G->SilEdges)
                        if (s.get() != E && !neighbours(*E, *s) && s->pe)
                            CutVisibleEdgeProjections(*E, *s, Fp, G, V, !ownFace);
            }
            for (auto& gG : F)
                if (gG.get() != Fp) gG->SetProcessed(false);
            for (auto& kK : F) {
                TPT_Face* K = kK.get();
                if (!K->IsVisible) continue;
                // A planar face cannot hide an edge lying in its own plane, be it its own or one
                // it shares. A curved face can hide its own edges, so it stays in the test.
                if (K == Fp && Fp->Planar()) continue;
                if (K->Planar() && WE && (WE->LFace == K || WE->RFace == K)) continue;
                K->HideEdge(*E, V, true);
            }
            E->pe->ClearHiddenParts(false);
            E->pe->VBParts = E->pe->VisibleParts;
            E->Processed = true;
        }
    }
    for (auto& f : F) f->SetProcessed(false);
}

// ---------------------------------------------------------------------------
// Topology recognition
// ---------------------------------------------------------------------------

namespace {

// One edge with the two polygon sides that meet on it. The left side runs from a to b, the right
// side back from b to a. rs and re still follow the edge, with rs at a and re at b, so a walk
// along the right side begins with re and ends with rs. All the searches below depend on this.
struct TWorkRecord {
    int a = 0, b = 0;      // vertices at the edge's start and end
    int ls = 0, le = 0;    // left side numbers
    int rs = -1, re = -1;  // right side numbers (-1 without)
    int lc = -1, rc = -1;  // corner positions of the sides
    TPT_MEdge* e = nullptr;
};

// The vertices of a part in a tree of boxes, to ask whether any lies in front of a plane
// without visiting those far behind it. It decides exactly as a scan of every vertex with
// PointPlaneDistance3F: a box is passed over only when it lies behind the limit by more than
// that distance's rounding can reach; vertices are measured one by one.
class TVertexBoxTree {
public:
    explicit TVertexBoxTree(const TPG_MeshData& md) {
        for (int v = 0; v < md.FVC; ++v) {
            // Infinite or undefined coordinates would spoil the bounds of the boxes. Those
            // vertices are kept apart and measured one by one in each query.
            const TVector3F p = md.GetVertex(v);
            (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) ? FPoints : FOdd).push_back(p);
        }
        if (!FPoints.empty()) Build(0, static_cast<int>(FPoints.size()));
    }

    bool AnyInFront(const TVector3F& N, const TVector3F& Q, double limit) const {
        for (const TVector3F& p : FOdd)
            if (PointPlaneDistance3F(p, N, Q) > limit) return true;
        if (FNodes.empty()) return false;
        int stack[64];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const TNode& node = FNodes[static_cast<std::size_t>(stack[--top])];
            // The largest distance over the box, and what rounding can add to a vertex's.
            double most = 0, reach = 0;
            for (int i = 0; i < 3; ++i) {
                const double n = (&N.x)[i], q = (&Q.x)[i];
                // On each axis the larger of the two products belongs to the box corner furthest
                // in front, and their sum is the largest distance in the box. With N = (0,0,1), Q
                // at height 5 and a box from 0 to 4 in z, that is -1, so for a limit of 0 no
                // vertex inside needs to be visited.
                const double lo = n * (node.lo[i] - q), hi = n * (node.hi[i] - q);
                most += std::max(lo, hi);
                reach += std::max(std::fabs(lo), std::fabs(hi));
            }
            if (most + ReachSlack * reach + RoundoffTolerance <= limit) continue;
            if (node.left < 0) {
                for (int k = node.begin; k < node.end; ++k)
                    if (PointPlaneDistance3F(FPoints[static_cast<std::size_t>(k)], N, Q) > limit) return true;
                continue;
            }
            stack[top++] = node.left;
            stack[top++] = node.left + 1;
        }
        return false;
    }

private:
    struct TNode {
        float lo[3], hi[3];
        // A half-open stretch of FPoints. The children split their parent's stretch, so sorting
        // inside a child leaves the parent's stretch valid.
        int begin, end;
        int left = -1;  // the two children stand at left and left + 1
    };
    static constexpr int kLeaf = 16;

    // Boxes the points [begin, end) into the node at `at`; halves on the longest side.
    void Build(int begin, int end) {
        struct TTask {
            int at, begin, end, depth;
        };
        FNodes.push_back({});
        std::vector<TTask> tasks{{0, begin, end, 0}};
        while (!tasks.empty()) {
            const TTask t = tasks.back();
            tasks.pop_back();
            // Filled in as a local copy and stored at the end, since adding the children can move
            // FNodes and would leave a reference into it dangling.
            TNode node;
            node.begin = t.begin;
            node.end = t.end;
            for (int i = 0; i < 3; ++i) {
                node.lo[i] = (&FPoints[static_cast<std::size_t>(t.begin)].x)[i];
                node.hi[i] = node.lo[i];
            }
            for (int k = t.begin; k < t.end; ++k)
                for (int i = 0; i < 3; ++i) {
                    const float c = (&FPoints[static_cast<std::size_t>(k)].x)[i];
                    node.lo[i] = std::min(node.lo[i], c);
                    node.hi[i] = std::max(node.hi[i], c);
                }
            // The depth bound keeps the search stack (two entries a level) within its size.
            if (t.end - t.begin > kLeaf && t.depth < 30) {
                int axis = 0;
                for (int i = 1; i < 3; ++i)
                    if (node.hi[i] - node.lo[i] > node.hi[axis] - node.lo[axis]) axis = i;
                // Splitting by count shrinks both halves even when all points coincide: 40 points
                // become 20 and 20, then leaves of 10. nth_element only sorts as far as needed to
                // put the lower half in front.
                const int mid = t.begin + (t.end - t.begin) / 2;
                std::nth_element(
                    FPoints.begin() + t.begin, FPoints.begin() + mid, FPoints.begin() + t.end,
                    [axis](const TVector3F& a, const TVector3F& b) { return (&a.x)[axis] < (&b.x)[axis]; });
                node.left = static_cast<int>(FNodes.size());
                FNodes.push_back({});
                FNodes.push_back({});
                tasks.push_back({node.left, t.begin, mid, t.depth + 1});
                tasks.push_back({node.left + 1, mid, t.end, t.depth + 1});
            }
            FNodes[static_cast<std::size_t>(t.at)] = node;
        }
    }

    std::vector<TVector3F> FPoints;  // finite vertices, in tree order
    std::vector<TVector3F> FOdd;     // vertices with an infinite or undefined coordinate
    std::vector<TNode> FNodes;
};

}  // namespace

// Works in three steps on part 0: find the edges where polygons meet at a crease or end at a
// border, chain their free sides into loops, and hand the loops to planar or curved faces. The old
// topology is discarded first, even if the mesh then turns out to have nothing to recognize.
void TPG_Mesh::RecognizeTopology() {
    ClearTopology();
    if (FInvalid || FMeshList.empty()) return;
    const TPG_MeshData& md = *FMeshList.front();
    // A part without vertices names none: it has no edges.
    if (md.FVC <= 0) return;
    // Assumed until make meets an edge without a right side. A closed smooth mesh can therefore be
    // solid without having a single edge.
    FSolid = true;
    const int K = md.PCount;
    const bool simple = md.FSimpleIndex;
    auto vert = [&](int v) { return md.GetVertex(v); };
    // The next corner within the same polygon, going round at its end: with K = 4, 5 leads to 6
    // and 7 back to 4.
    auto next = [&](int k) { return k % K == K - 1 ? k - (K - 1) : k + 1; };
    std::vector<TWorkRecord> work;
    auto make = [&](int a, int b, int ls, int le, int rs, int re, int lc, int rc) {
        TP_LinearGeometry* line = AddEdge(std::make_unique<TPG_Line>(Vector3FTo3D(vert(a)), Vector3FTo3D(vert(b))));
        // In the tuple layout rs and re are normal numbers, which the chaining below needs. The
        // edge itself gets the vertex numbers a and b instead, while -1 is kept in both layouts.
        auto* e = static_cast<TPT_MEdge*>(Topo.WEdges.Add(
            std::make_unique<TPT_MEdge>(line, a, b, simple ? rs : (rs < 0 ? -1 : a), simple ? re : (re < 0 ? -1 : b))));
        TWorkRecord w{a, b, ls, le, rs, re, lc, rc, e};
        work.push_back(w);
        if (rs < 0) FSolid = false;
    };
    // Drops an incomplete polygon at the end: 14 corners with K = 4 count as 12.
    const int corners = md.FIC - md.FIC % K;
    if (simple) {
        // Corners by directed vertex numbers, and by directed welded positions.
        std::unordered_map<std::uint64_t, int> byNumber;
        std::unordered_map<TSideKey, int, TSideKeyHash> byPosition;
        byNumber.reserve(static_cast<std::size_t>(corners));
        byPosition.reserve(static_cast<std::size_t>(corners));
        auto pos = [&](int v) { return vert(v); };
        for (int k = 0; k < corners; ++k) {
            const int a = md.CornerVertex(k), b = md.CornerVertex(next(k));
            // emplace keeps the first corner when the same directed side occurs again, so the
            // result follows the corner order and not the hashing.
            byNumber.emplace(Key(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)), k);
            const TVector3F p = pos(a), q = pos(b);
            byPosition.emplace(TSideKey{p.x, p.y, p.z, q.x, q.y, q.z}, k);
        }
        std::unordered_map<std::uint64_t, int> rightSides;
        for (int k = 0; k < corners; ++k) {
            const int a = md.CornerVertex(k), b = md.CornerVertex(next(k));
            // This side has already become the right side of an earlier edge; a second edge in its
            // place would double it.
            if (rightSides.count(Key(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)))) continue;
            // The neighbour uses the same two vertices and thus the same normals, so the surface
            // runs on smoothly and there is no edge.
            if (byNumber.count(Key(static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(a)))) continue;
            const TVector3F pa = pos(a), pb = pos(b);
            const auto it = byPosition.find({pb.x, pb.y, pb.z, pa.x, pa.y, pa.z});
            if (it != byPosition.end()) {
                const int r = it->second, x = md.CornerVertex(r), y = md.CornerVertex(next(r));
                // Both corner pairs lie at equal positions, a with y and b with x. One pair with
                // equal normals is enough to call the side smooth. In a cube with 24 vertices
                // every partner is found by position with a perpendicular normal, so its 24 sides
                // become 12 edges.
                const bool same = Vec3FEqualTol(md.GetNormal(a), md.GetNormal(y), LengthTolerance) ||
                                  Vec3FEqualTol(md.GetNormal(b), md.GetNormal(x), LengthTolerance);
                if (same) continue;  // a smooth seam between two polygons
                make(a, b, a, b, y, x, k, r);
                // The reverse corner x -> y is this edge's right side.
                rightSides.emplace(Key(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)), 1);
            } else {
                make(a, b, a, b, -1, -1, k, -1);
            }
        }
    } else {
        // The tuple layout: by vertex numbers; a crease where the normal numbers differ.
        std::unordered_map<std::uint64_t, int> first;
        for (int k = 0; k < corners; ++k)
            first.emplace(Key(static_cast<std::uint32_t>(md.CornerVertex(k)),
                              static_cast<std::uint32_t>(md.CornerVertex(next(k)))),
                          k);
        for (int k = 0; k < corners; ++k) {
            const int a = md.CornerVertex(k), b = md.CornerVertex(next(k));
            const auto it = first.find(Key(static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(a)));
            const int n = md.CornerNormal(k);
            if (it == first.end()) {
                make(a, b, n, n, -1, -1, k, -1);
            } else if (it->second > k) {
                const int rn = md.CornerNormal(it->second);
                if (rn != n) make(a, b, n, n, rn, rn, k, it->second);
            }
        }
    }
    // Chains of free sides, found through ordered sets keyed by the side numbers.
    const std::size_t W = work.size();
    // The keys follow the edge, not the walk. A walk going forward enters a left side through
    // leftStart and a right side through rightEnd; going backward it uses leftEnd and rightStart.
    // The sets are ordered, so the lowest record is found first.
    std::unordered_map<int, std::set<std::size_t>> leftStart, leftEnd, rightStart, rightEnd;
    for (std::size_t i = 0; i < W; ++i) {
        leftStart[work[i].ls].insert(i);
        leftEnd[work[i].le].insert(i);
        if (work[i].rs >= 0) {
            rightStart[work[i].rs].insert(i);
            rightEnd[work[i].re].insert(i);
        }
    }
    std::vector<bool> leftFree(W, true), rightFree(W);
    for (std::size_t i = 0; i < W; ++i) rightFree[i] = work[i].rs >= 0;
    // A side leaves both of its indexes when it is used, so no later search can return it.
    // takeRight does the same for the other side.
    auto takeLeft = [&](std::size_t i) {
        leftFree[i] = false;
        leftStart[work[i].ls].erase(i);
        leftEnd[work[i].le].erase(i);
    };
    auto takeRight = [&](std::size_t i) {
        rightFree[i] = false;
        rightStart[work[i].rs].erase(i);
        rightEnd[work[i].re].erase(i);
    };
    struct TStep {
        std::size_t rec;
        bool left;  // the side walked
    };
    // The lowest free record with this number, or -1. Skipping the head and tail records keeps the
    // walk from turning straight back along the other side of the edge it has just used.
    auto lookup = [](std::unordered_map<int, std::set<std::size_t>>& m, int key, std::size_t skip1,
                     std::size_t skip2) -> std::ptrdiff_t {
        const auto it = m.find(key);
        if (it == m.end()) return -1;
        for (std::size_t i : it->second)
            if (i != skip1 && i != skip2) return static_cast<std::ptrdiff_t>(i);
        return -1;
    };
    // Takes the side in walking order and compares the plane at its start with that at its end.
    // The side is planar if normals and distances agree and the normal is not zero; n and d are
    // set in any case. A normal (0,0,1) at height 5 gives d = -5.
    const auto planarSide = [&](const TWorkRecord& w, bool left, TVector3F& n, double& d) {
        const int s = left ? w.ls : w.re, e = left ? w.le : w.rs;
        const TVector3F va = vert(left ? w.a : w.b), vb = vert(left ? w.b : w.a);
        const TVector3F n1 = md.GetNormal(s), n2 = md.GetNormal(e);
        const double d1 = -Vec3FDot(n1, va), d2 = -Vec3FDot(n2, vb);
        n = n1;
        d = d1;
        return std::fabs(d2 - d1) <= RelativeTolerance * std::max(std::fabs(d1), std::fabs(d2)) &&
               Vec3FEqualTol(n1, n2, LengthTolerance) && Vec3FLength(n1) > LengthTolerance;
    };
    TPT_Face* Q = nullptr;
    TPT_Face* Fc = nullptr;
    bool planarFlag = true;
    TVector3F pn;
    double pd = 0;
    auto widen = [&](TPT_MeshFace* mf, int c) {
        if (c < 0) return;
        mf->st_ind = std::min(mf->st_ind, c);
        mf->e_ind = std::max(mf->e_ind, c);
    };
    // Widens the corner range to whole polygons: with K = 3 the corners 4 to 7 become 3 to 8. An
    // empty range is left alone.
    auto roundOut = [&](TPT_MeshFace* mf) {
        if (mf->st_ind > mf->e_ind) return;
        mf->st_ind -= mf->st_ind % K;
        mf->e_ind = mf->e_ind - mf->e_ind % K + K - 1;
    };
    auto handTo = [&](TPT_Face* face, const std::vector<TStep>& chain) {
        NewLoop(*face);
        auto* mf = dynamic_cast<TPT_MeshFace*>(face);
        for (std::size_t i = 0; i < chain.size(); ++i) {
            TWorkRecord& w = work[chain[i].rec];
            face->AddEdge(w.e, false, i + 1 == chain.size());
            // AddEdge has to come first: the side's corner is chosen by which face the edge then
            // has on its left.
            if (mf) widen(mf, w.e->LFace == face ? w.lc : w.rc);
        }
        if (mf) roundOut(mf);
    };
    auto newCurved = [&]() {
        auto f = std::make_unique<TPT_MeshFace>();
        f->mo = this;
        return AddFace(std::move(f));
    };
    std::size_t cursor = 0;
    bool stopAll = false;
    while (!stopAll) {
        // Start: the first free left side, else the first free right side.
        std::ptrdiff_t startRec = -1;
        bool startLeft = true;
        // The cursor need not go back, because a left side that has been taken does not become
        // free again.
        for (; cursor < W && !leftFree[cursor]; ++cursor) {}
        if (cursor < W) {
            startRec = static_cast<std::ptrdiff_t>(cursor);
        } else {
            for (std::size_t i = 0; i < W; ++i)
                if (rightFree[i]) {
                    startRec = static_cast<std::ptrdiff_t>(i);
                    startLeft = false;
                    break;
                }
        }
        if (startRec < 0) break;
        std::vector<TStep> chain;
        auto rec = static_cast<std::size_t>(startRec);
        bool left = startLeft;
        const TWorkRecord& w0 = work[rec];
        // The numbers at the two open ends of the chain, in walking order. A step forward moves
        // endNum and tailRec, a step backward startNum and headRec.
        int startNum = left ? w0.ls : w0.re, endNum = left ? w0.le : w0.rs;
        std::size_t headRec = rec, tailRec = rec;
        bool ended = false;
        // The first step is the start record itself.
        bool first = true;
        while (true) {
            if (!first) {
                // Extend forward from the end, else backward from the start.
                std::ptrdiff_t f = lookup(leftStart, endNum, headRec, tailRec);
                std::ptrdiff_t g = simple ? lookup(rightEnd, endNum, headRec, tailRec) : -1;
                if (!simple) {
                    // Forward only, by the end vertex too.
                    const TWorkRecord& t = work[tailRec];
                    // In this layout a normal number can be shared by many sides, so the number
                    // alone does not tell which comes next. The side must also begin at the vertex
                    // where the last step ended.
                    const int endVertex = chain.back().left ? t.b : t.a;
                    f = -1;
                    for (const auto& m : {&leftStart, &rightEnd}) {
                        const auto it = m->find(endNum);
                        if (it == m->end()) continue;
                        for (std::size_t i : it->second) {
                            if (i == tailRec) continue;
                            const bool isLeft = m == &leftStart;
                            if ((isLeft ? work[i].a : work[i].b) != endVertex) continue;
                            // Of the left and right candidates the lower record wins, the left one
                            // on a tie. g is reused here to remember which it was: 0 for left, 1
                            // for right.
                            if (f < 0 || static_cast<std::ptrdiff_t>(i) < f) {
                                f = static_cast<std::ptrdiff_t>(i);
                                g = isLeft ? 0 : 1;
                            }
                            break;
                        }
                    }
                    if (f < 0) {
                        stopAll = true;  // the remaining free sides get no faces
                        break;
                    }
                    const bool isLeft = g == 0;
                    rec = static_cast<std::size_t>(f);
                    left = isLeft;
                    endNum = isLeft ? work[rec].le : work[rec].rs;
                    tailRec = rec;
                } else {
                    std::ptrdiff_t pick = -1;
                    bool pickLeft = true, forward = true;
                    if (f >= 0 && (g < 0 || f < g)) {
                        pick = f;
                    } else if (g >= 0) {
                        pick = g;
                        pickLeft = false;
                    } else {
                        // Nothing continues the end, so the chain is extended at its start, by a
                        // side that ends there.
                        const std::ptrdiff_t bf = lookup(leftEnd, startNum, headRec, tailRec);
                        const std::ptrdiff_t bg = lookup(rightStart, startNum, headRec, tailRec);
                        forward = false;
                        if (bf >= 0 && (bg < 0 || bf < bg)) {
                            pick = bf;
                        } else if (bg >= 0) {
                            pick = bg;
                            pickLeft = false;
                        }
                    }
                    if (pick < 0) {
                        ended = true;
                        break;
                    }
                    rec = static_cast<std::size_t>(pick);
                    left = pickLeft;
                    bool already = false;
                    for (const TStep& s : chain) already = already || (s.rec == rec && s.left == left);
                    if (already) {
                        ended = true;
                        break;
                    }
                    if (forward) {
                        endNum = left ? work[rec].le : work[rec].rs;
                        tailRec = rec;
                    } else {
                        startNum = left ? work[rec].ls : work[rec].re;
                        headRec = rec;
                    }
                }
            }
            first = false;
            if (simple && (planarFlag || chain.empty())) {
                TVector3F n;
                double d = 0;
                if (!planarSide(work[rec], left, n, d)) {
                    // A curved side gives up the current faces, so the loop being walked goes to a
                    // new curved face. While the flag stays false, the remaining sides of the loop
                    // are not tested.
                    if (planarFlag) Q = Fc = nullptr;
                    planarFlag = false;
                } else if (!Q && chain.empty()) {
                    pn = n;
                    pd = d;
                    planarFlag = true;
                } else if (std::fabs(pd - d) > LooseTolerance || !Vec3FEqualTol(n, pn, LengthTolerance)) {
                    pn = n;
                    pd = d;
                    Q = Fc = nullptr;
                } else if (Q) {
                    // A loop in the same plane joins Q only if it overlaps Q's range. The rim of a
                    // hole does and becomes another loop of the face, while a separate patch at
                    // the same height gets a face of its own.
                    const auto* loops = FaceLoops(*Q);
                    if (loops && !loops->empty() && !Range3DOverlap(Q->rng, work[rec].e->CalcRange(), LengthTolerance))
                        Q = Fc = nullptr;
                }
            }
            // Take the side so that no later search finds it again.
            if (left)
                takeLeft(rec);
            else
                takeRight(rec);
            // A step forward has just set tailRec to rec and goes to the back; a step backward
            // goes to the front. The chain thus stays in walking order, as handTo needs it.
            if (chain.empty() || tailRec == rec)
                chain.push_back({rec, left});
            else
                chain.insert(chain.begin(), {rec, left});
            // In the simple layout the numbers are vertices: 0-1, 1-2, 2-3, 3-0 closes when endNum
            // is back at 0. The size test keeps a lone side with equal numbers at both ends from
            // counting as a loop.
            if (chain.size() > 1 && startNum == endNum) {
                if (!simple) {
                    // Planar faces only, one per normal number.
                    const int nn = work[chain.front().rec].ls;
                    auto* pq = dynamic_cast<TPT_MeshPlanarFace*>(Q);
                    if (!pq || pq->FNormal.x != md.GetNormal(nn).x || pq->FNormal.y != md.GetNormal(nn).y ||
                        pq->FNormal.z != md.GetNormal(nn).z) {
                        auto f = std::make_unique<TPT_MeshPlanarFace>();
                        f->mo = this;
                        f->FNormal = md.GetNormal(nn);
                        const TWorkRecord& w = work[chain.front().rec];
                        // The plane passes through the vertex where the chain begins, which is a
                        // for a left side and b for a right side.
                        f->FDist = -Vec3FDot(f->FNormal, vert(chain.front().left ? w.a : w.b));
                        Q = AddFace(std::move(f));
                    }
                    handTo(Q, chain);
                } else if (planarFlag) {
                    if (!Q) {
                        auto f = std::make_unique<TPT_MeshPlanarFace>();
                        f->mo = this;
                        f->FNormal = pn;
                        f->FDist = pd;
                        Q = AddFace(std::move(f));
                        Fc = Q;
                    }
                    handTo(Q, chain);
                } else {
                    // Loops that are not planar gather in the same curved face until it is given
                    // up, so the wall of a tube can take both of its rims.
                    if (!Fc) Fc = newCurved();
                    handTo(Fc, chain);
                }
                chain.clear();
                break;
            }
        }
        if (stopAll) break;
        if (ended && !chain.empty()) {
            // An open chain goes to a curved face even if its sides were planar. Fc may still be
            // the last planar face, hence the test of its type.
            if (!Fc || dynamic_cast<TPT_MeshPlanarFace*>(Fc)) Fc = newCurved();
            handTo(Fc, chain);
            planarFlag = false;
        }
    }
    // A planar face faces out unless a vertex of the part lies in front of it.
    std::unique_ptr<TVertexBoxTree> tree;
    for (auto& f : Topo.Faces)
        if (auto* p = dynamic_cast<TPT_MeshPlanarFace*>(f.get())) {
            if (!tree) tree = std::make_unique<TVertexBoxTree>(md);
            // The plane's point is the normal times -FDist: (0,0,1) with -5 gives (0,0,5). The
            // tolerance keeps vertices on the plane itself from counting as in front. All faces of
            // a convex solid wound outwards thus face out, while the wall of a pocket with part of
            // the body before it does not.
            p->Outward = !tree->AnyInFront(p->FNormal, Vec3FScale(p->FNormal, -p->FDist), PointTolerance);
        }
    SetOwner(Owner());
}

}  // namespace cvp
