#include "engine/commands/solid/Edit3DElementCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/edit/EditSupport.h"
#include "engine/commands/common/VectorSupport.h"
#include "engine/commands/solid/FormParams3DElement.h"
#include "engine/commands/solid/Place3DCommand.h"
#include "engine/elements/PLConicElement.h"
#include "engine/elements/PLExtrudedElement.h"
#include "engine/elements/PLPrism.h"
#include "engine/elements/PLRectPyramid.h"
#include "engine/elements/PLRectell.h"
#include "engine/elements/PLRevolvedElement.h"
#include "engine/elements/PLSlab.h"
#include "engine/elements/PLSphere.h"
#include "engine/elements/PLTorus.h"
#include "engine/elements/PLTransitionElement.h"
#include "infrastructure/uloc.h"

#include <cmath>
#include <functional>

namespace cvp {

using namespace commands;
using namespace solid;

namespace {

constexpr const char* EditCaption = "Редактирование 3Д элемента";
constexpr const char* ModifyOperation = "Модифицирование 3Д элемента";

// What the panel shows of a kind: the word of the caption, the rows (a latitude row keeps its
// sign within -90 to 90), the values read and the write of the values entered.
struct TKindRows {
    const char* word = nullptr;
    std::vector<const char*> labels;
    std::vector<double> values;
    std::vector<bool> latitude;
    std::function<void(const std::vector<double>& p, bool solid)> write;
};

template <class T>
void Frame(const T& e, TVector3D& o, TVector3F& z, TVector3F& x) {
    o = e.Origin();
    z = e.Z_Axe();
    x = e.X_Axe();
}

TKindRows RowsOf(TPLElement& el) {
    TKindRows k;
    TVector3D o;
    TVector3F z, x;
    if (auto* e = dynamic_cast<TPLSphere*>(&el)) {
        Frame(*e, o, z, x);
        k = {"сферы",
             {"Радиус1", "Радиус2", "Радиус3", "Широта1", "Широта2"},
             {e->Radius1(), e->Radius2(), e->Radius3(), e->Latitude1(), e->Latitude2()},
             {false, false, false, true, true},
             [e, o, z, x](const std::vector<double>& p, bool s) {
                 e->SetParams(o, z, x, p[0], p[1], p[2], p[3], p[4], s);
             }};
    } else if (auto* e = dynamic_cast<TPLSlab*>(&el)) {
        Frame(*e, o, z, x);
        k = {"параллелепипеда",
             {"Длина", "Ширина", "Высота", "Смещение X", "Смещение Y"},
             {e->Length(), e->Width(), e->Height(), e->DeltaX(), e->DeltaY()},
             {},
             [e, o, z, x](const std::vector<double>& p, bool s) {
                 e->SetParams(o, z, x, p[0], p[1], p[0], p[1], p[2], p[3], p[4], s);
             }};
    } else if (auto* e = dynamic_cast<TPLConicElement*>(&el)) {
        Frame(*e, o, z, x);
        k = {"конуса",
             {"Радиус1", "Радиус2", "Высота", "Смещение X", "Смещение Y"},
             {e->Radius1(), e->Radius2(), e->Height(), e->DeltaX(), e->DeltaY()},
             {},
             [e, o, z, x](const std::vector<double>& p, bool s) {
                 e->SetParams(o, z, x, p[0], p[1], p[2], p[3], p[4], 0, 0, s);
             }};
    } else if (auto* e = dynamic_cast<TPLTorus*>(&el)) {
        Frame(*e, o, z, x);
        k = {"тора",
             {"Радиус1", "Радиус2", "Угол"},
             {e->Radius1(), e->Radius2(), e->Angle()},
             {},
             [e, o, z, x](const std::vector<double>& p, bool s) { e->SetParams(o, z, x, p[0], p[1], p[2], s); }};
    } else if (auto* e = dynamic_cast<TPLExtrudedElement*>(&el)) {
        k = {"элемента вытягивания",
             {"Дистанция", "Смещение X", "Смещение Y"},
             {e->Distance(), e->DeltaX(), e->DeltaY()},
             {},
             [e](const std::vector<double>& p, bool s) {
                 e->SetDistance(p[0]);
                 e->SetDeltaX(p[1]);
                 e->SetDeltaY(p[2]);
                 e->SetSolid(s);
             }};
    } else if (auto* e = dynamic_cast<TPLRevolvedElement*>(&el)) {
        k = {"элемента вращения", {"Угол"}, {e->Angle()}, {}, [e](const std::vector<double>& p, bool s) {
                 e->SetAngle(p[0]);
                 e->SetSolid(s);
             }};
    } else if (auto* e = dynamic_cast<TPLRectell*>(&el)) {
        Frame(*e, o, z, x);
        k = {"кольца",
             {"Радиус1", "Радиус2", "Высота", "Угол"},
             {e->Radius1(), e->Radius2(), e->Height(), e->Angle()},
             {},
             [e, o, z, x](const std::vector<double>& p, bool s) { e->SetParams(o, z, x, p[0], p[1], p[2], p[3], s); }};
    } else if (auto* e = dynamic_cast<TPLPrism*>(&el)) {
        Frame(*e, o, z, x);
        const bool inscribed = e->Inscribed();
        k = {"призмы",
             {"Высота", "Радиус", "Угол", "Смещение X", "Смещение Y", "Кол-во вершин"},
             {e->Height(), e->Radius(), e->Angle(), e->DeltaX(), e->DeltaY(), double(e->EdgeCount())},
             {},
             [e, o, z, x, inscribed](const std::vector<double>& p, bool s) {
                 // The nearest whole number, a half to the even one.
                 const auto edges = static_cast<std::uint16_t>(std::nearbyint(p[5]));
                 e->SetParams(o, z, x, p[0], p[1], p[2], p[3], p[4], edges, s, inscribed);
             }};
    } else if (auto* e = dynamic_cast<TPLRectPyramid*>(&el)) {
        Frame(*e, o, z, x);
        k = {"пирамиды",
             {"Длина1", "Ширина1", "Длина2", "Ширина2", "Высота", "Смещение X", "Смещение Y"},
             {e->BaseLength(), e->BaseWidth(), e->TopLength(), e->TopWidth(), e->Height(), e->DeltaX(), e->DeltaY()},
             {},
             [e, o, z, x](const std::vector<double>& p, bool s) {
                 e->SetParams(o, z, x, p[0], p[1], p[2], p[3], p[4], p[5], p[6], s);
             }};
    } else if (auto* e = dynamic_cast<TPLTransitionElement*>(&el)) {
        Frame(*e, o, z, x);
        k = {"переходного элемента",
             {"Длина", "Ширина", "Диаметр1", "Диаметр2", "Высота", "Смещение X", "Смещение Y"},
             {e->BaseLength(), e->BaseWidth(), e->Diameter1(), e->Diameter2(), e->Height(), e->DeltaX(), e->DeltaY()},
             {},
             [e, o, z, x](const std::vector<double>& p, bool s) {
                 e->SetParams(o, z, x, p[0], p[1], p[2], p[3], p[4], p[5], p[6], s);
             }};
    }
    return k;
}

bool SolidFlag(const TPLElement& e) {
    if (const auto* s = dynamic_cast<const TP3DElement*>(&e)) return s->Solid();
    if (const auto* c = dynamic_cast<const TP3DComplexElement*>(&e)) return c->Solid();
    return false;
}

}  // namespace

TEdit3DElementCommand::TEdit3DElementCommand() {
    auto panel = std::make_unique<TParams3DElementForm>(LocStrings().L(EditCaption), 200, 5);
    FPanel = panel.get();
    SetUserForm(std::move(panel));
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { StartPicking(); };
    ev.OnDeactivateCommand = [this] {
        if (PickMode()) EndPick();
        // Left while an element is on the panel: the element stays as it is.
        if (FId != 0) {
            FPanel->OnApplyParams = nullptr;
            FPanel->DeleteControls();
            FCursors.Pop();
            FId = 0;
        }
    };
    ev.OnPickElement = [this] { Picked(); };
    ev.OnReset = [this](bool& brk) {
        brk = true;
        if (FId != 0) {
            ApplyParams(1);
            return;
        }
        CM().DrawAll();
        App().Listener().RemoveCommand(CommandId());
    };
    // The element belongs to the drawing that was active: another one gives it up.
    ev.OnChangeActiveFile = [this](bool&) {
        if (FId != 0) ApplyParams(1);
    };
}

TEdit3DElementCommand::~TEdit3DElementCommand() = default;

TPLElement* TEdit3DElementCommand::Edited() const {
    TPLFile* f = App().ActiveFile();
    return FId != 0 && f && f->FileId() == FFile ? f->GetElement(FId) : nullptr;
}

void TEdit3DElementCommand::StartPicking() {
    FPickFilter = {etSphere,          etSlab,    etConic, etTorus,   etExtrudedElement,
                   etRevolvedElement, etRectell, etPrism, etPyramid, etTransitionElement};
    stype = stAll;
    FId = 0;
    StartPick(true, "", true);
}

void TEdit3DElementCommand::Picked() {
    TPLElement* e = PickedElement;
    if (!e) return;
    // Only elements of the active drawing, of loaded application codes, are changed.
    const std::string refusal = edit::PickRefusal(*e, true);
    if (!refusal.empty()) {
        CM().InfoMessage(refusal);
        return;
    }
    const TKindRows k = RowsOf(*e);
    if (!k.word) return;
    auto& loc = LocStrings();
    FFile = e->FileId();
    FId = e->ID();
    IsSolid = SolidFlag(*e);
    FPanel->DeleteControls();
    FPanel->AddSolidCombo(IsSolid);
    for (std::size_t i = 0; i < k.labels.size(); ++i) {
        if (i < k.latitude.size() && k.latitude[i])
            FPanel->AddSpinEdit(loc.L(k.labels[i]), false, false, k.values[i], 0, -90, 90);
        else
            FPanel->AddCalcEdit(loc.L(k.labels[i]), false, false, k.values[i], 0);
    }
    FPanel->AddButtons();
    pars = FPanel->params;
    EndPick();
    FPanel->OnApplyParams = [this](int tag) { ApplyParams(tag); };
    FCursors.Push(IdleCursor);
    Prompt("Введите значения параметров");
    FPanel->SetCaption(loc.L(std::string("Редактирование ") + loc.L(k.word)));
    FPanel->UpdatePSize();
}

void TEdit3DElementCommand::ApplyParams(int tag) {
    TPLElement* e = Edited();
    if (tag == 2 && e) {
        const bool solid = FPanel->SolidChosen();
        bool changed = solid != IsSolid;
        IsSolid = solid;
        for (std::size_t i = 0; !changed && i < pars.size() && i < FPanel->params.size(); ++i)
            changed = std::abs(pars[i] - FPanel->params[i]) > 0.001;
        if (changed) {
            pars = FPanel->params;
            const TKindRows k = RowsOf(*e);
            if (k.write && pars.size() >= k.labels.size())
                edit::ChangeInPlace(LocStrings().L(ModifyOperation), {e}, false,
                                    [&](TPLElement&, std::size_t) { k.write(pars, IsSolid); });
        }
    }
    Close();
}

void TEdit3DElementCommand::Close() {
    FPanel->OnApplyParams = nullptr;
    FPanel->DeleteControls();
    pars.clear();
    FPanel->SetCaption(LocStrings().L(EditCaption));
    FPanel->UpdatePSize();
    FCursors.Pop();
    CM().DrawAll();
    StartPicking();
}

}  // namespace cvp
