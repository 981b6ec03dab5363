/*
 * Joins the nodes of several store files into one tree and measures parts of it. Add moves the
 * nodes into FNodes and indexes pointers to them by id, by parent and as roots, which Find,
 * Children and the tree walks then use. ExtentsOf grows one box over the geometry such a walk
 * meets.
 */
#include "standins/k3mb/K3mbModel.h"

#include <algorithm>

namespace cvp::k3mb {

std::uint32_t OwnColor(const TNode& n, std::uint32_t fallback) {
    const std::string& text = n.Attribute("COLOR");
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return fallback;
    const auto rgb = static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
    // Red and blue change places: "FF8000" parses to 0xFF8000 and comes back as 0x0080FF.
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16);
}

void TModel::Clear() {
    FNodes.clear();
    FById.clear();
    FChildren.clear();
    FRoots.clear();
}

void TModel::Add(TStoreFile file) {
    // All ids are checked before the first node is moved, so a clash leaves the model as it was.
    for (const TNode& n : file.Nodes)
        if (FById.count(n.Id))
            throw EK3mbStoreError("k3mb store: node id " + std::to_string(n.Id) + " is held by a file opened before");
    for (TNode& n : file.Nodes) {
        // A deque does not move its elements when it grows at the end, so the indexed pointers
        // survive later calls.
        const TNode& kept = FNodes.emplace_back(std::move(n));
        FById.emplace(kept.Id, &kept);
        if (kept.Parent == 0)
            FRoots.push_back(&kept);
        else
            FChildren[kept.Parent].push_back(&kept);
    }
}

const TNode* TModel::Find(std::int32_t id) const {
    auto it = FById.find(id);
    return it == FById.end() ? nullptr : it->second;
}

const std::vector<const TNode*>& TModel::Children(std::int32_t id) const {
    static const std::vector<const TNode*> none;
    auto it = FChildren.find(id);
    return it == FChildren.end() ? none : it->second;
}

void TExtents::Add(const TPoint3& p) {
    // The first point replaces the initial zeros, which would otherwise pull the box towards the
    // origin.
    if (Empty) {
        Min = Max = p;
        Empty = false;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        Min[i] = std::min(Min[i], p[i]);
        Max[i] = std::max(Max[i], p[i]);
    }
}

TExtents ExtentsOf(const TModel& model, const std::vector<const TNode*>& nodes) {
    TExtents e;
    VisitTree(model, nodes, [&](const TNode& n) {
        for (const TMesh& m : n.Meshes)
            for (const TPoint3& v : m.Vertices) e.Add(v);
        for (const TPolygon2D& p : n.Polygons)
            for (const TPoint2& q : p.Points) e.Add({q[0], q[1], p.Z});
        for (const TAxis& a : n.Axes) {
            e.Add(a.Start);
            e.Add(a.End);
        }
    });
    return e;
}

}  // namespace cvp::k3mb
