#include "engine/commands/place2d/PlaceSupport.h"

#include "engine/app/document/PLFile.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/elements/PLElement.h"

#include <cmath>

namespace cvp::place2d {

TVector3D Unit(const TVector3D& a) {
    const double l = Len(a);
    return l <= 1e-7 ? TVector3D{} : a * (1 / l);
}

TVector3D Proj(const TVector3D& d, const TVector3D& v) {
    const double dd = Dot(d, d);
    return dd <= 0 ? TVector3D{} : d * (Dot(d, v) / dd);
}

bool SamePoint(const TVector3D& a, const TVector3D& b, double tol) {
    return std::abs(a.x - b.x) < tol && std::abs(a.y - b.y) < tol && std::abs(a.z - b.z) < tol;
}

std::vector<std::int32_t> RegisterNewElements(const std::string& opName,
                                              std::vector<std::unique_ptr<TPLElement>> elems) {
    std::vector<std::int32_t> ids;
    TPLFile* f = commands::ActiveFile();
    if (!f || elems.empty()) return ids;
    const std::int32_t op = f->StartUndoRedoOperation(opName);
    for (auto& e : elems) {
        if (!e) continue;
        const std::int32_t obj = f->SaveUndoRedoBeforeOperation(op, otNewElement, 0);
        const std::int32_t id = f->RegisterElement(e);
        f->SaveUndoRedoAfterOperation(op, obj, id);
        ids.push_back(id);
    }
    f->FinishUndoRedoOperation(op);
    return ids;
}

std::int32_t RegisterNewElement(const std::string& opName, std::unique_ptr<TPLElement> elem) {
    std::vector<std::unique_ptr<TPLElement>> v;
    v.push_back(std::move(elem));
    const auto ids = RegisterNewElements(opName, std::move(v));
    return ids.empty() ? 0 : ids.front();
}

}  // namespace cvp::place2d
