/*
 * Gives the solid commands their common machinery: free helpers that turn frames, drive the
 * drawing aid, judge a profile and register elements, and a base class that runs a placement from
 * the parameter panel. A derived command adds its rows and then calls BindPanel, which routes
 * panel and pointer events to the virtual handlers. PtsCount carries the stage: FirstPoint sets it
 * to 1, the derived class advances it and AfterElement returns it to 0. Activate and Deactivate
 * bracket a run, balancing the cursors and saving the rows at its end.
 */
#include "engine/commands/solid/Place3DCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/edit/EditSupport.h"
#include "engine/commands/common/VectorSupport.h"
#include "engine/elements/PComplexLinearElement.h"
#include "engine/elements/PLinearElement.h"
#include "engine/elements/P3DElement.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "infrastructure/uloc.h"

namespace cvp {

using namespace commands;

namespace solid {

TFrame TurnFrame(const TFrame& f, const TVector3D& v, int index) {
    TFrame r;
    ReorientFrame(f.X, f.Y, f.Z, v, index, r.X, r.Y, r.Z);
    return r;
}

TFrame AidFrameAlong(IView* view, const TVector3D& v, int index) {
    const TClickFrame c = ActiveFrame(view);
    return TurnFrame({c.X, c.Y, c.N}, v, index);
}

void AidRotateOnDP(bool on) {
    if (TDrawAssistant* da = DrawAid()) da->SetRotateOnDP(on);
}

void AidFixCS(bool on) {
    if (TDrawAssistant* da = DrawAid()) da->FixCS(on);
}

void AidPlace(const TVector3D& origin, const TVector3D& x, const TVector3D& y, bool fixPlane) {
    TDrawAssistant* da = DrawAid();
    if (!da) return;
    da->SetOrigin(origin);
    da->Orient(x, y);
    if (fixPlane)
        da->FixPlane(true);
    else
        da->FixCS(true);
}

TCommandDef* RegisterSolidDef(TCommandManager& cm, const TPLCommandClass* cls, const std::string& key,
                              const std::string& category, const std::string& description) {
    auto cd = TCommandDef::CreateCommandDef(cls, key, category, LocStrings().L(description), true);
    cd->Only3DMode = true;
    return cm.RegisterCommand(std::move(cd), true);
}

// isPlanar fills normal while it tests the element, so normal is meaningful only when the returned
// string is empty. An element that is neither linear nor complex linear leaves planar false and
// gets the same message as a bent one.
std::string ProfileRefusal(const TPLElement& e, TVector3F& normal) {
    std::string refusal = edit::PickRefusal(e, true);
    if (!refusal.empty()) return refusal;
    double d = 0;
    bool planar = false;
    if (const TPLinearElement* le = e.AsLinear())
        planar = le->isPlanar(normal, d);
    else if (const TPComplexLinearElement* ce = e.AsComplexLinear())
        planar = ce->isPlanar(normal, d);
    return planar ? std::string() : LocStrings().L("Элемент не плоский");
}

std::int32_t RegisterFromProfile(const std::string& opName, std::int32_t profileId, bool keepProfile,
                                 std::unique_ptr<TPLElement> made) {
    TPLFile* f = ActiveFile();
    if (!f || !made) return 0;
    TChangeScope scope(*f, opName);
    // Removal and addition share one scope, so a single undo restores the profile and takes the
    // new element away. A null made has already returned above, which keeps the profile from being
    // deleted with nothing to replace it.
    if (!keepProfile && f->GetElement(profileId)) scope.Remove(profileId);
    // The solid keeps the look of its profile.
    const std::int32_t id = AddNewElement(scope, made, TTakes::Level);
    scope.Commit();
    return id;
}

IView* ViewById(std::int32_t id) { return App().GetView(id); }

void AddElementTypeSetting(TCommandManager& cm) { AddSetting(cm, ElementTypeVar, 1); }

}  // namespace solid

using namespace solid;

TPlace3DCommand::TPlace3DCommand(const std::string& caption, int minHeight) {
    auto panel = std::make_unique<TParams3DElementForm>(caption, 185, minHeight);
    // The raw pointer is taken before the move: afterwards the user form owns the panel and FPanel
    // merely refers to it.
    FPanel = panel.get();
    SetUserForm(std::move(panel));
    IsSolid = BoolSetting(ElementTypeVar, true);
    FPanel->AddSolidCombo(IsSolid);
}

TPlace3DCommand::~TPlace3DCommand() = default;

// FVars grows in step with the panel's rows and StoreRows pairs them by index, so a row added
// without its variable would shift the values stored after it. A stored 250 opens the row fixed at
// 250; a stored 0 leaves it to be measured.
void TPlace3DCommand::AddLengthRow(const std::string& caption, const std::string& var) {
    const double v = NumberSetting(var, 0);
    FPanel->AddCalcEdit(caption, true, v > LengthTolerance, v, 0);
    FVars.push_back(var);
}

void TPlace3DCommand::BindPanel(const std::string& prompt, bool preview, bool dynamic) {
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this, prompt, preview, dynamic] { Activate(prompt, preview, dynamic); };
    ev.OnDeactivateCommand = [this] { Deactivate(); };
    ev.OnDataMBDown = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool& brk) {
        brk = true;
        DataPoint(v, pt);
    };
    ev.OnMouse_Move = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        MouseMove(v, pt);
    };
    ev.OnReset = [this](bool& brk) {
        brk = true;
        Reset();
    };
    const auto changed = [this](int row) {
        ParamChanged(row);
        App().Listener().RepeatDynam();
    };
    FPanel->OnChangeParam = changed;
    FPanel->OnFixParam = changed;
    FPanel->OnChangeSolid = [this] {
        IsSolid = FPanel->SolidChosen();
        Preview().SetSolid(IsSolid);
        App().Listener().RepeatDynam();
    };
}

void TPlace3DCommand::Activate(const std::string& prompt, bool preview, bool dynamic) {
    TCommandManager& cm = App().CommandManager();
    // Started again by its key while it runs: the element under way is dropped and the cursors
    // are not pushed twice.
    if (FActive) {
        // Popped in the reverse order of pushing, as the rubber cursor lies above the idle one.
        PopRubber();
        FCursors.Pop();
        PtsCount = 0;
    }
    FActive = true;
    cm.ClearDList();
    FCursors.Push(IdleCursor);
    Prompt(prompt);
    if (preview) cm.AddDynamicElement(&Preview(), true);
    if (dynamic) App().Listener().DynamicDraw = true;
}

void TPlace3DCommand::Deactivate() {
    TCommandManager& cm = App().CommandManager();
    FActive = false;
    App().Listener().DynamicDraw = false;
    cm.ClearDList();
    PopRubber();
    FCursors.Pop();
    StoreRows();
    cm.DrawAll();
}

void TPlace3DCommand::FirstPoint(const TVector3D& pt, const std::string& prompt) {
    Preview().SetOrigin(pt);
    PushRubber();
    Prompt(prompt);
    AidRotateOnDP(true);
    App().Listener().DynamicDraw = true;
    PtsCount = 1;
}

void TPlace3DCommand::AfterElement(const std::string& prompt, bool hide) {
    // Cleared before the dynamics are repeated, so that a handler reached from here on sees no
    // element under way.
    PtsCount = 0;
    AidFixCS(false);
    AidRotateOnDP(false);
    PopRubber();
    App().Listener().RepeatDynam();
    App().CommandManager().DrawAll();
    if (hide) App().Listener().DynamicDraw = false;
    Prompt(prompt);
}

// FRubber makes a second push or pop do nothing, so AfterElement, Activate and Deactivate can call
// PopRubber without knowing the stage.
void TPlace3DCommand::PushRubber() {
    if (!FRubber) FCursors.Push(RubberCursor);
    FRubber = true;
}

void TPlace3DCommand::PopRubber() {
    if (FRubber) FCursors.Pop();
    FRubber = false;
}

void TPlace3DCommand::EndCommand() { App().Listener().RemoveCommand(CommandId()); }

void TPlace3DCommand::ShowMeasured(int i, double v) {
    if (!Fixed(i)) FPanel->SetCEValue(i, v);
}

void TPlace3DCommand::ShowParams() {
    for (int i = 0; i < FPanel->Count(); ++i) FPanel->SetCEValue(i, Par(i));
}

// An unfixed row is stored as 0 even when it shows a measurement, because AddLengthRow takes a
// value above the tolerance as fixed. A row fixed at 2.5 comes back fixed at 2.5; one that merely
// measured 2.5 comes back open.
void TPlace3DCommand::StoreRows() {
    for (std::size_t i = 0; i < FVars.size(); ++i)
        StoreSetting(FVars[i], Fixed(static_cast<int>(i)) ? TVariant(Par(static_cast<int>(i))) : TVariant(0));
    StoreSetting(ElementTypeVar, IsSolid ? 1 : 0);
}

// A copy is registered, so the preview stays with the command and serves the next element.
void TPlace3DCommand::CreateCopy(const std::string& opName, bool attributes) {
    RegisterNewElement(opName, Preview().CopyElement(), attributes ? TTakes::LevelAndLook : TTakes::Level);
}

}  // namespace cvp
