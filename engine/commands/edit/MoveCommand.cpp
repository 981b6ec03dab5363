/*
 * Runs a two-point move as a small state machine in which the step tells whether the next data
 * point is a base or a destination. The elements come from the selection on activation or from one
 * accepted pick. The base point builds preview copies in the dynamic list, pointer movement shifts
 * their common drawing offset, and a destination point translates elements and copies together. A
 * reset steps back while dragging and otherwise ends the command.
 */
#include "engine/commands/edit/MoveCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/edit/EditSupport.h"
#include "infrastructure/uloc.h"

namespace cvp {

using namespace commands;
using namespace edit;

namespace {
constexpr const char* MoveName = "Перемещение элементов";
}  // namespace

TMoveCommand::TMoveCommand() {
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnDeactivateCommand = [this] { Deactivate(); };
    ev.OnChangeActiveFile = [this](bool&) {
        App().Listener().RemoveCommand(CommandId());
        CM().DrawAll();
    };
    ev.OnPickElement = [this] { Picked(); };
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) { DataPoint(pt); };
    ev.OnMouse_Move = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) { MouseMove(pt); };
    ev.OnReset = [this](bool&) { Reset(); };
}

TMoveCommand::~TMoveCommand() = default;

void TMoveCommand::Activate() {
    FElements = SelectedOfAllFiles();
    if (FElements.empty()) {
        StartPick(true, "", true);
        return;
    }
    selected = true;
    FCursors.Push(FirstPointCursor);
    App().Listener().ACPromptMessage = StartPrompt;
}

// A refused element shows its message and leaves pick mode running, so another one can be picked.
void TMoveCommand::Picked() {
    const std::string refusal = PickRefusal(*PickedElement, true);
    if (!refusal.empty()) {
        CM().InfoMessage(refusal);
        return;
    }
    FElements = {PickedElement};
    if (auto* da = commands::ActiveDrawAid()) da->SetOrigin(PickPoint);
    EndPick();
    picked = true;
    FCursors.Push(FirstPointCursor);
    CM().CommandMessage(StartPrompt);
    CM().DrawAll();
}

void TMoveCommand::DataPoint(const TVector3D& pt) {
    if (FElements.empty()) return;
    TCommandManager& cm = CM();
    if (FStep == TVectorStep::BasePoint) {
        // A picked element has already passed PickRefusal, so the filter is for a selection. It
        // can empty the list; the step then stays at BasePoint and no drag starts.
        if (selected) {
            const std::string msg = FElements.Filter(true, true);
            if (!msg.empty()) cm.InfoMessage(msg);
        }
        PreviewCopies(FElements);
        if (!FElements.empty()) {
            StartVectorBand(FCursors, EndPrompt);
            FStep = TVectorStep::EndPoint;
        }
        last_point = pt;
        return;
    }
    // The vector runs from the previous point, so moves chain: base (0,0,0) and point (5,0,0) move
    // by 5, then point (8,0,0) moves by a further 3.
    const TVector3D d = Vector3DFromTo(last_point, pt);
    FStep = TVectorStep::BasePoint;
    ChangeInPlace(MoveName, FElements, true, [&](TPLElement& e, std::size_t i) {
        e.Translate(d, false);
        // The i-th preview copy belongs to the i-th element and takes the same shift, so it stays
        // on its element as the base of the next move.
        if (TPLElement* copy = cm.GetDynamicElement(static_cast<std::int32_t>(i))) copy->Translate(d, false);
    });
    // The copies now carry the shift themselves; an offset left here would show them displaced
    // twice.
    cm.Origin = {};
    cm.DrawAll();
    FStep = TVectorStep::EndPoint;
    last_point = pt;
}

void TMoveCommand::MouseMove(const TVector3D& pt) {
    if (FStep == TVectorStep::EndPoint) CM().Origin = Vector3DFromTo(last_point, pt);
}

void TMoveCommand::Reset() {
    if (FStep == TVectorStep::BasePoint) {
        App().Listener().RemoveCommand(CommandId());
        return;
    }
    TCommandManager& cm = CM();
    FCursors.Pop();
    FStep = TVectorStep::BasePoint;
    EndVectorBand();
    // After a pick the cursor that Picked pushed must go too, because picking starts over. A
    // selection is kept and waits for a new base point.
    if (picked) {
        picked = false;
        FElements.clear();
        FCursors.Pop();
        StartPick(true, "", true);
    }
    cm.DrawAll();
    App().Listener().ACPromptMessage = StartPrompt;
}

void TMoveCommand::Deactivate() {
    FElements.clear();
    EndVectorBand();
    if (PickMode()) EndPick();
    FCursors.PopAll();
}

void RegisterMoveCommand(TCommandManager& cm) {
    cm.RegisterCommand(
        TCommandDef::CreateCommandDef(CommandClassOf<TMoveCommand>(), "Move Elements",
                                      LocStrings().L(OperationsCategory), LocStrings().L(MoveName), true),
        true);
}

}  // namespace cvp
