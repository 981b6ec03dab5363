#include "standins/k3mb/K3mbExport.h"

#include "engine/annotation/PLText.h"
#include "engine/app/document/PLFile.h"
#include "engine/cells/CellElementKinds.h"
#include "engine/cells/KM3TCell.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLShape.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/Tessellation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

namespace cvp::k3mb {

namespace {

TVector3D V(const TPoint3& p) { return {p[0], p[1], p[2]}; }

// Vertices one part can address with its 16-bit index words.
constexpr std::size_t MaxPartVertices = 65536;

// The polygon's normal by Newell's sum, unit length; zero for a polygon without area.
TVector3D FaceNormal(const TVector3DArray& p) {
    TVector3D n{};
    for (std::size_t i = 0; i < p.size(); ++i) {
        const TVector3D& a = p[i];
        const TVector3D& b = p[(i + 1) % p.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    const double len = Vec3DLength(n);
    return len > 0 ? TVector3D{n.x / len, n.y / len, n.z / len} : TVector3D{};
}

// The triangles of a face as corner numbers, wound as the face: a fan for a convex face, the
// engine's tessellator for any other.
std::vector<std::array<std::uint16_t, 3>> FaceTriangles(const TVector3DArray& p, const TVector3D& n) {
    std::vector<std::array<std::uint16_t, 3>> out;
    const std::size_t c = p.size();
    bool convex = true;
    for (std::size_t i = 0; i < c && convex; ++i) {
        const TVector3D& a = p[i];
        const TVector3D& b = p[(i + 1) % c];
        const TVector3D& d = p[(i + 2) % c];
        const TVector3D turn = Vec3DCross({b.x - a.x, b.y - a.y, b.z - a.z}, {d.x - b.x, d.y - b.y, d.z - b.z});
        convex = Vec3DDot(turn, n) >= 0;
    }
    if (convex) {
        for (std::size_t k = 1; k + 1 < c; ++k)
            out.push_back({0, static_cast<std::uint16_t>(k), static_cast<std::uint16_t>(k + 1)});
        return out;
    }
    TNativeIntArray faces;
    TessellateContours(faces, {p});
    // one contour comes back wound as it went in
    for (std::size_t f = 0; f + 3 < faces.size(); f += 4)
        out.push_back({static_cast<std::uint16_t>(faces[f] - 1), static_cast<std::uint16_t>(faces[f + 1] - 1),
                       static_cast<std::uint16_t>(faces[f + 2] - 1)});
    return out;
}

// The engine refuses to read elements beyond its model's extent, so they are not written.
void CheckInDrawing(const TNode& n) {
    auto check = [&](double c) {
        if (!(std::fabs(c) <= MaxRecordCoordinate))
            throw EK3mbStoreError("element " + std::to_string(n.Id) + " lies beyond the extent of a drawing");
    };
    for (const TMesh& m : n.Meshes)
        for (const TPoint3& p : m.Vertices) check(p[0]), check(p[1]), check(p[2]);
    for (const TPolygon2D& p : n.Polygons) {
        check(p.Z);
        for (const TPoint2& q : p.Points) check(q[0]), check(q[1]);
    }
    for (const TAxis& a : n.Axes)
        for (const TPoint3* p : {&a.Start, &a.End}) check((*p)[0]), check((*p)[1]), check((*p)[2]);
}

std::unique_ptr<TKM3TCell> CellOf(const TModel& model, const TNode& n, TTopologyCache& known) {
    CheckInDrawing(n);
    std::string name = n.Attribute("NAME");
    if (name.empty()) name = n.Attribute("CLASS");
    if (name.empty()) name = std::to_string(n.Id);
    auto cell = std::make_unique<TKM3TCell>(name, TVector3D{});
    cell->ModelID = n.Id;
    for (const auto& [key, value] : n.Attributes)
        cell->Attributes().AddAttribute(key, TVariant(), TVariant(value), true);
    for (const TMesh& m : n.Meshes)
        for (auto& e : MeshElements(m, &known)) cell->AddSubElement(std::move(e), false);
    for (const TPolygon2D& p : n.Polygons) {
        TVector3DArray verts;
        for (const TPoint2& q : p.Points) verts.push_back({q[0], q[1], p.Z});
        cell->AddSubElement(std::make_unique<TPLShape>(std::move(verts), TFillType::Opaque), false);
    }
    for (const TAxis& a : n.Axes) cell->AddSubElement(std::make_unique<TPLLine>(V(a.Start), V(a.End)), false);
    for (const TNode* child : model.Children(n.Id)) cell->AddSubElement(CellOf(model, *child, known), false);
    cell->AssignIDs();
    cell->CollectPorts();
    return cell;
}

// Parts kept for their topology, as bytes of their records: some thousands of distinct shapes.
constexpr std::size_t MaxKnownPartBytes = std::size_t{16} << 20;

}  // namespace

void TTopologyCache::Recognize(TPG_Mesh& mesh) {
    const TPG_MeshData* part = mesh.GetMeshData(0);
    if (!part) return mesh.RecognizeTopology();
    TMemoryStream record;
    record.Reserve(static_cast<std::size_t>(part->GetSize()));
    part->WriteToStream(record);
    const std::string_view bytes(reinterpret_cast<const char*>(record.Bytes().data()), record.Bytes().size());
    if (const auto it = FSeen.find(bytes); it != FSeen.end()) return mesh.CopyTopology(*it->second);
    mesh.RecognizeTopology();
    if (FBytes + bytes.size() > MaxKnownPartBytes) return;
    std::string key(bytes);
    auto kept = std::make_unique<TPG_Mesh>();
    kept->AddMesh(part->Clone());
    kept->Rebuild();
    kept->CopyTopology(mesh);
    FBytes += key.size();
    FSeen.emplace(std::move(key), std::move(kept));
}

std::vector<std::unique_ptr<TPLMesh>> MeshElements(const TMesh& mesh, TTopologyCache* known) {
    std::vector<std::unique_ptr<TPLMesh>> out;
    if (mesh.Vertices.empty()) return out;
    // Singles near the origin keep the precision that model coordinates would lose.
    TVector3D o = V(mesh.Vertices.front());
    for (const TPoint3& p : mesh.Vertices) o = {std::min(o.x, p[0]), std::min(o.y, p[1]), std::min(o.z, p[2])};
    std::unique_ptr<TPG_MeshData> part;
    auto finish = [&] {
        if (!part) return;
        part->FSimpleIndex = true;
        part->UpdateCounts();
        auto e = std::make_unique<TPLMesh>();
        e->Mesh()->AddMesh(std::move(part));
        e->Mesh()->SetOrigin(o);
        e->Mesh()->Rebuild();
        if (known)
            known->Recognize(*e->Mesh());
        else
            e->Mesh()->RecognizeTopology();
        e->RecalcRange();
        out.push_back(std::move(e));
    };
    TVector3DArray p;
    for (const auto& f : mesh.Faces) {
        p.clear();
        for (std::uint32_t i : f) p.push_back(V(mesh.Vertices[i]));
        const TVector3D n = FaceNormal(p);
        if (Vec3DLength(n) == 0) continue;
        const auto triangles = FaceTriangles(p, n);
        if (triangles.empty()) continue;
        if (part && part->Vertices.size() / 3 + p.size() > MaxPartVertices) finish();
        if (!part) part = std::make_unique<TPG_MeshData>();
        const auto base = static_cast<std::uint16_t>(part->Vertices.size() / 3);
        for (const TVector3D& q : p) {
            part->Vertices.insert(part->Vertices.end(), {static_cast<float>(q.x - o.x), static_cast<float>(q.y - o.y),
                                                         static_cast<float>(q.z - o.z)});
            part->Normals.insert(part->Normals.end(),
                                 {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)});
        }
        for (const auto& t : triangles)
            for (std::uint16_t k : t) part->Indexes.push_back(static_cast<std::uint16_t>(base + k));
    }
    finish();
    return out;
}

bool ExportDrawing(const TModel& model, const std::vector<const TNode*>& nodes, const std::filesystem::path& path,
                   std::string& error) {
    if (nodes.empty()) {
        error = "no element to export";
        return false;
    }
    static std::once_flag kinds;
    std::call_once(kinds, [] {
        RegisterAnnotationElementKinds(true);
        RegisterCellElementKinds(true);
    });
    try {
        TPLFile file(ft3D);
        // Many alike nodes: the fastest deflate takes half the time of the default one, for a
        // file about a third larger; every reader inflates either.
        file.SetFileCompressionLevel(clFastest);
        TTopologyCache known;
        std::size_t all = 0, first = 0;
        VisitTree(model, nodes, [&](const TNode&) { ++all; });
        VisitTree(model, {nodes.front()}, [&](const TNode&) { ++first; });
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const TNode* n = nodes[i];
            std::unique_ptr<TPLElement> cell = CellOf(model, *n, known);
            // Room for every node's records at the first tree's size a node, taken once, with a
            // quarter more for nodes that take more (longer names, more parts): room never
            // written costs no memory, and growing past the room copies every record.
            if (i == 0) file.ReserveLike(*cell, 1.25 * static_cast<double>(all) / static_cast<double>(first));
            // A node that names a level goes onto it (made on first use); others stay on the first.
            if (const std::string level = n->Attribute("LEVEL"); !level.empty()) {
                const int number = file.LevelByName(level);
                cell->SetLevel(static_cast<std::uint16_t>(number >= 0 ? number : file.AddLevel(level)));
            }
            cell->GenerateGraphics();
            // The drawing is only written: no display object is made of the element, and the
            // element itself goes once its records are written.
            if (file.AppendElement(*cell) <= 0) {
                error = "element " + std::to_string(n->Id) + " could not be stored";
                return false;
            }
        }
        if (!file.SaveToFile(path.string())) {
            error = "the drawing could not be saved to " + path.string();
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace cvp::k3mb
