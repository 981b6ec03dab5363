#include "engine/commands/place2d/PlaceSupport.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/app/snapping/SnapView.h"
#include "engine/app/snapping/SnapsCommand.h"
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

TCADApplication& App() { return *CADApplication(); }

TDrawAssistant* DrawAid() { return dynamic_cast<TDrawAssistant*>(App().DrawAssistant()); }

TDrawAssistant* ActiveDrawAid() {
    TDrawAssistant* da = DrawAid();
    return da && da->Active() ? da : nullptr;
}

void Unsnap() {
    if (auto* s = dynamic_cast<TSnapCommand*>(App().Snapper())) s->Unsnap();
}

TClickFrame ViewFrame(IView* view) {
    TClickFrame f;
    if (ISnapView* sv = SnapViewOf(view)) {
        f.X = sv->ViewXVector();
        f.Y = sv->ViewYVector();
        f.N = sv->ViewVector();
    }
    return f;
}

TClickFrame ActiveFrame(IView* view) {
    if (TDrawAssistant* da = ActiveDrawAid()) return {da->Axe_X(), da->Axe_Y(), da->Axe_Z()};
    return ViewFrame(view);
}

std::vector<std::int32_t> RegisterNewElements(const std::string& opName,
                                              std::vector<std::unique_ptr<TPLElement>> elems) {
    std::vector<std::int32_t> ids;
    TPLFile* f = App().ActiveFile();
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

void AddSetting(TCommandManager& cm, const std::string& name, const TVariant& value) {
    TPLVarList& v = cm.CommandsSettings;
    if (!v.IsVarExists(name)) v.AddVariable(name, value);
}

double NumberSetting(const std::string& name, double fallback) {
    const TPLVariable* v = App().CommandManager().CommandsSettings.VarByName(name);
    if (!v) return fallback;
    switch (v->Value().Kind()) {
        case vkInteger:
        case vkFloat: return VarToDouble(v->Value());
        default: return fallback;
    }
}

void StoreSetting(const std::string& name, const TVariant& value) {
    TPLVarList& v = App().CommandManager().CommandsSettings;
    if (TPLVariable* var = v.VarByName(name))
        var->SetValue(value);
    else
        v.AddVariable(name, value);
}

void Prompt(const std::string& text) { App().CommandManager().CommandMessage(text); }

}  // namespace cvp::place2d
