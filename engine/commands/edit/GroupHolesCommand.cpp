#include "engine/commands/edit/GroupHolesCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/edit/EditSupport.h"
#include "engine/elements/PLComplexShape.h"
#include "engine/foundation/VectorArithmetic.h"
#include "infrastructure/uloc.h"

#include <algorithm>

namespace cvp {

using namespace commands;
using namespace edit;

namespace {

constexpr const char* OperationName = "Создание комплексного элемента";

std::unique_ptr<TPLElement> PartCopy(const TPLElement& e) {
    std::unique_ptr<TPLElement> c = e.CopyElement();
    c->ClearAllID();
    return c;
}

// The contours of a closed element, made of copies: a shape or curve is one, a complex shape gives
// one per contour of its geometry, of copies of the parts in the contour's order.
std::vector<std::vector<std::unique_ptr<TPLElement>>> ContoursOf(const TPLElement& e) {
    std::vector<std::vector<std::unique_ptr<TPLElement>>> out;
    if (const TPComplexLinearElement* region = e.AsComplexLinear()) {
        for (const TContour& curves : region->ComplexGeometry()->Contours()) {
            std::vector<std::unique_ptr<TPLElement>> contour;
            for (const TP_LinearGeometry* g : curves)
                if (const auto* part = dynamic_cast<const TPLElement*>(g->Owner())) contour.push_back(PartCopy(*part));
            out.push_back(std::move(contour));
        }
        return out;
    }
    out.emplace_back();
    out.back().push_back(PartCopy(e));
    return out;
}

// The element's plane; false when it is not planar (a curve always is).
bool PlaneOf(const TPLElement& e, TVector3F& n, double& d) {
    if (const TPLinearElement* s = e.AsLinear()) return s->isPlanar(n, d);
    if (const TPComplexLinearElement* r = e.AsComplexLinear()) return r->isPlanar(n, d);
    return false;
}

}  // namespace

TGroupHoles::TPanel::TPanel() : TPlacePanel(LocStrings().L("Комплексный элемент"), 200, 65) {}

TGroupHoles::TGroupHoles() {
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnDeactivateCommand = [this] { Deactivate(); };
    // The elements taken belong to the drawing that was active.
    ev.OnChangeActiveFile = [this](bool&) {
        Discard();
        App().Listener().RemoveCommand(CommandId());
    };
    ev.OnPickElement = [this] { Picked(); };
    ev.OnReset = [this](bool&) { Reset(); };
    auto panel = std::make_unique<TPanel>();
    FPanel = panel.get();
    FPanel->FillHost.Adopt();
    FPanel->FillHost.ShowWithForm();
    SetUserForm(std::move(panel));
}

TGroupHoles::~TGroupHoles() = default;

void TGroupHoles::Activate() {
    App().ElementsManager().ClearSelection(true);
    FPanel->FillHost.ShowWithForm();
    stype = stAll;
    FPickFilter = {etShape, etCurve, etComplexShape};
    Discard();
    AccumulateHL = true;
    StartPick(true, "", true);
}

void TGroupHoles::Deactivate() {
    if (PickMode()) EndPick();
    if (se_count >= 2)
        Finish();
    else
        Discard();
    CM().DrawAll();
}

void TGroupHoles::Discard() {
    complex_shape.reset();
    source_elements.clear();
    se_count = 0;
    FFile = -1;
}

void TGroupHoles::Picked() {
    TPLElement* e = PickedElement;
    if (!e) return;
    auto& loc = LocStrings();
    const std::string refusal = PickRefusal(*e, true);
    if (!refusal.empty()) {
        CM().InfoMessage(refusal);
        return;
    }
    // An element goes in once.
    if (std::find(source_elements.begin(), source_elements.end(), e->ID()) != source_elements.end()) return;
    TVector3F n{0, 0, 1};
    double d = 0;
    const bool planar = PlaneOf(*e, n, d);
    if (!planar) {
        CM().InfoMessage(loc.L("Элемент не плоский"));
        return;
    }
    if (complex_shape && !Vec3FEqualAbsTol(b_normal, n, b_dist, d, LengthTolerance)) {
        CM().InfoMessage(loc.L("Элемент не лежит в заданной плоскости"));
        return;
    }
    // All of the element's contours, or none: they go into a copy of the shape first.
    std::unique_ptr<TPLComplexShape> next;
    if (complex_shape)
        next.reset(static_cast<TPLComplexShape*>(complex_shape->CopyElement().release()));
    else
        next = std::make_unique<TPLComplexShape>();
    for (auto& contour : ContoursOf(*e))
        if (contour.empty() || !next->AddContour(contour, true)) return;
    if (!complex_shape) {
        b_normal = n;
        b_dist = d;
        FFile = e->FileId();
    }
    complex_shape = std::move(next);
    source_elements.push_back(e->ID());
    ++se_count;
    // Taken: it stays highlighted, and a reset now ends the shape rather than this pick.
    PickedElement = nullptr;
    PickedGeometry = nullptr;
}

void TGroupHoles::Finish() {
    HLElements.Clear();
    TPLFile* f = ActiveFile();
    if (!f || f->FileId() != FFile || !complex_shape) {
        Discard();
        return;
    }
    TChangeScope scope(*f, OperationName);
    std::unique_ptr<TPLElement> shape = std::move(complex_shape);
    // The sources go only once the shape holds their contours.
    if (AddNewElement(scope, shape) > 0)
        for (const std::int32_t eid : source_elements) scope.Remove(eid);
    scope.Commit();
    Discard();
}

void TGroupHoles::Reset() {
    CM().DrawAll();
    if (se_count >= 2) {
        Finish();
        CM().DrawAll();
        StartPick(true, "", true);
        return;
    }
    Discard();
    App().Listener().RemoveCommand(CommandId());
}

void RegisterGroupHolesCommand(TCommandManager& cm) {
    auto& loc = LocStrings();
    auto cd = TCommandDef::CreateCommandDef(CommandClassOf<TGroupHoles>(), "Group Holes", loc.L("Создание элементов"),
                                            loc.L(OperationName), true);
    cm.RegisterCommand(std::move(cd), true);
}

}  // namespace cvp
