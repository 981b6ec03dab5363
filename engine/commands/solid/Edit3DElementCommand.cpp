/*
 * Runs the editing of a picked solid as a loop between two states: picking while FId is 0, and a
 * filled panel while FId holds an element's id. Picked moves from the first to the second by
 * copying the element's parameters into panel rows and keeping a snapshot of them in pars.
 * ApplyParams compares the panel with that snapshot, writes when something differs, and goes
 * through Close back to StartPicking. The element is kept by drawing and id and looked up again at
 * each use, so no pointer outlives the pick.
 */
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
#include "engine/elements/SolidParameters.h"
#include "infrastructure/uloc.h"

#include <cmath>
#include <functional>

namespace cvp {

using namespace commands;
using namespace solid;

namespace {

constexpr const char* EditCaption = "Редактирование 3Д элемента";
constexpr const char* ModifyOperation = "Модифицирование 3Д элемента";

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
            // The handler and the pushed cursor exist only while an element is on the panel, so
            // they are dropped under the same test. FId goes back to 0 last, so a later activation
            // starts from the picking state.
            FPanel->OnApplyParams = nullptr;
            FPanel->DeleteControls();
            FCursors.Pop();
            FId = 0;
        }
    };
    ev.OnPickElement = [this] { Picked(); };
    ev.OnReset = [this](bool& brk) {
        brk = true;
        // A reset steps back one level: with an element on the panel it cancels the edit and picks
        // again, and only while picking does it remove the command.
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

// Gives null as well when another drawing is active or the id no longer finds an element, so
// callers must test the result even while FId is set.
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
    const TSolidParameters k = e->SolidParameters();
    // An element that gives no word for its kind has no parameters to show; picking simply goes
    // on.
    if (!k.Word) return;
    auto& loc = LocStrings();
    FFile = e->FileId();
    FId = e->ID();
    IsSolid = e->IsSolidBody();
    FPanel->DeleteControls();
    FPanel->AddSolidCombo(IsSolid);
    for (std::size_t i = 0; i < k.Labels.size(); ++i) {
        // Latitude rows need the range because it keeps the sign: -30 stays -30 there, while the
        // other rows turn an entered -30 into 30.
        if (i < k.Latitude.size() && k.Latitude[i])
            FPanel->AddSpinEdit(loc.L(k.Labels[i]), false, false, k.Values[i], 0, -90, 90);
        else
            FPanel->AddCalcEdit(loc.L(k.Labels[i]), false, false, k.Values[i], 0);
    }
    FPanel->AddButtons();
    // The snapshot is taken after all rows are in, so its indexes match the panel's rows and the
    // labels.
    pars = FPanel->params;
    EndPick();
    FPanel->OnApplyParams = [this](int tag) { ApplyParams(tag); };
    FCursors.Push(IdleCursor);
    Prompt("Введите значения параметров");
    FPanel->SetCaption(loc.L(std::string("Редактирование ") + loc.L(k.Word)));
    FPanel->UpdatePSize();
}

void TEdit3DElementCommand::ApplyParams(int tag) {
    TPLElement* e = Edited();
    // Tag 1, or an element that can no longer be found, skips the writing and only closes the
    // panel.
    if (tag == 2 && e) {
        const bool solid = FPanel->SolidChosen();
        bool changed = solid != IsSolid;
        IsSolid = solid;
        // The loop stops at the first difference and does not run at all when the type changed. A
        // value going from 10 to 10.0005 counts as unchanged, to 10.002 as changed.
        for (std::size_t i = 0; !changed && i < pars.size() && i < FPanel->params.size(); ++i)
            changed = std::abs(pars[i] - FPanel->params[i]) > 0.001;
        if (changed) {
            pars = FPanel->params;
            const TSolidParameters k = e->SolidParameters();
            // The parameters are read afresh from the element, and the write needs at least one
            // value for each label.
            if (k.Write && pars.size() >= k.Labels.size())
                edit::ChangeInPlace(LocStrings().L(ModifyOperation), {e}, false,
                                    [&](TPLElement&, std::size_t) { k.Write(pars, IsSolid); });
        }
    }
    Close();
}

// Pops the cursor pushed in Picked, so it must run once for each filled panel. StartPicking comes
// last because it clears FId, which marks the edit as ended.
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
