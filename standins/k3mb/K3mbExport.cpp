#include "standins/k3mb/K3mbExport.h"

#include "engine/annotation/PLText.h"
#include "engine/app/document/PLFile.h"
#include "engine/cells/CellElementKinds.h"
#include "engine/cells/KM3TCell.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLShape.h"

#include <mutex>

namespace cvp::k3mb {

namespace {

TVector3D V(const TPoint3& p) { return {p[0], p[1], p[2]}; }

std::unique_ptr<TKM3TCell> CellOf(const TModel& model, const TNode& n) {
    std::string name = n.Attribute("NAME");
    if (name.empty()) name = n.Attribute("CLASS");
    if (name.empty()) name = std::to_string(n.Id);
    auto cell = std::make_unique<TKM3TCell>(name, TVector3D{});
    cell->ModelID = n.Id;
    for (const auto& [key, value] : n.Attributes)
        cell->Attributes().AddAttribute(key, TVariant(), TVariant(value), true);
    // the engine's mesh element is not available: each face becomes a filled shape
    for (const TMesh& m : n.Meshes)
        for (const auto& f : m.Faces) {
            TVector3DArray verts;
            verts.reserve(f.size());
            for (std::uint32_t i : f) verts.push_back(V(m.Vertices[i]));
            cell->AddSubElement(std::make_unique<TPLShape>(std::move(verts), TFillType::Opaque), false);
        }
    for (const TPolygon2D& p : n.Polygons) {
        TVector3DArray verts;
        for (const TPoint2& q : p.Points) verts.push_back({q[0], q[1], p.Z});
        cell->AddSubElement(std::make_unique<TPLShape>(std::move(verts), TFillType::Opaque), false);
    }
    for (const TAxis& a : n.Axes) cell->AddSubElement(std::make_unique<TPLLine>(V(a.Start), V(a.End)), false);
    for (const TNode* child : model.Children(n.Id)) cell->AddSubElement(CellOf(model, *child), false);
    cell->AssignIDs();
    cell->CollectPorts();
    return cell;
}

}  // namespace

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
        for (const TNode* n : nodes) {
            std::unique_ptr<TPLElement> cell = CellOf(model, *n);
            cell->GenerateGraphics();
            if (file.RegisterElement(cell) <= 0) {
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
