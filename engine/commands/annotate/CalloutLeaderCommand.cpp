/*
 * Adds a leader to a callout in two phases: the user draws it on a copy of the picked callout, and
 * a reset then repeats the drawn points on the original as one undo operation. FStep goes from
 * Pick to FirstPoint to NextPoint and decides what a move, a click and a reset do. The copy is
 * shown through the dynamic list, which is cleared before the copy is destroyed. Finishing a
 * leader, or a reset before its first point, leads back to the pick; a reset during the pick ends
 * the command.
 */
#include "engine/commands/annotate/CalloutLeaderCommand.h"

#include "engine/annotation/CalloutStyle.h"
#include "engine/annotation/PLCallOut.h"
#include "engine/annotation/PLLeader.h"
#include "engine/annotation/StylesManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/commands/annotate/CommandSupport.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/foundation/VectorArithmetic.h"
#include "infrastructure/uloc.h"

namespace cvp {

TAddCalloutLeaderCommand::TAddCalloutLeaderCommand() {
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnPickElement = [this] { PickElement(); };
    ev.OnMouse_Move = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) { MouseMove(pt); };
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool& handled) {
        DataPoint(pt, handled);
    };
    ev.OnReset = [this](bool& handled) { Reset(handled); };
    ev.OnDeactivateCommand = [this] { DropPreview(); };
    ev.OnChangeActiveFile = [this](bool&) {
        // The callout belongs to the drawing that was active: the leader is abandoned.
        DropPreview();
        // A pick already running simply goes on; a new one is started when a leader was being
        // drawn, since PickElement had ended the pick.
        if (!PickMode()) StartCalloutPick();
    };
}

TAddCalloutLeaderCommand::~TAddCalloutLeaderCommand() {
    // The listener may be gone already (the program ends): only what the command holds.
    if (Callout_Element) commands::App().CommandManager().ClearDList();
    FCursors.PopAll();
}

void TAddCalloutLeaderCommand::StartCalloutPick() {
    FPickFilter = {etCallout};
    ParentFilter = {};
    stype = stAll;
    StartPick(false, "", false);
}

void TAddCalloutLeaderCommand::Activate() {
    FStep = TLeaderStep::Pick;
    if (!PickMode()) StartCalloutPick();
}

// A pick that is not a callout of the active drawing, or whose copy refuses another leader,
// returns before EndPick, so the user can pick again.
void TAddCalloutLeaderCommand::PickElement() {
    TCADApplication& app = commands::App();
    auto* callout = dynamic_cast<TPLCallOut*>(TopOwnerOf(PickedElement));
    if (!callout || !InActiveFile(app, *callout)) return;
    auto copy = callout->CopyElement();
    std::unique_ptr<TPLCallOut> preview(static_cast<TPLCallOut*>(copy.release()));
    TPLLeader* leader = preview->AddLeader();
    if (!leader) {
        app.CommandManager().InfoMessage("Выноска с текстом вдоль выносной линии не принимает новых линий");
        return;
    }
    Original = callout;
    Callout_Element = std::move(preview);
    // Points into the copy now held by Callout_Element, so it has to be cleared whenever that copy
    // goes.
    Leader = leader;
    Origin = Callout_Element->FrameCenter();
    lp = Leader->EndPoint();
    TCommandManager& cm = app.CommandManager();
    cm.AddDynamicElement(Callout_Element.get(), true);
    FStep = TLeaderStep::FirstPoint;
    EndPick();
    if (auto* da = commands::ActiveDrawAid()) {
        da->SetOrigin(Origin);
        da->Orient(Vector3FTo3D(Callout_Element->X_Axe()), Vector3FTo3D(Callout_Element->Y_Axe()));
    }
    cm.CommandMessage("Укажите следующую точку или Сброс для завершения");
    FCursors.Push(commands::RubberBandCursor);
    app.Listener().DynamicDraw = true;
}

void TAddCalloutLeaderCommand::MouseMove(const TVector3D& p) {
    if (FStep == TLeaderStep::Pick || !Leader) return;
    // With the pointer on the last fixed point (the frame centre before the first click) the
    // moving point stays where it was, so the stretch being drawn does not shrink to nothing.
    if (Vec3DEqualTol(p, FStep == TLeaderStep::NextPoint ? lp : Origin, PointTolerance)) return;
    Leader->SetStartPoint(p);
}

// The leader's start is its moving point. A click fixes it at p and puts a new start 0.001 beside
// it: after clicks A and B the leader reads moving point, B, A, end.
void TAddCalloutLeaderCommand::DataPoint(const TVector3D& p, bool& Handled) {
    if (FStep == TLeaderStep::Pick || !Leader) return;
    Handled = true;
    if (Vec3DEqualTol(p, Origin, PointTolerance)) return;
    FStep = TLeaderStep::NextPoint;
    Leader->SetStartPoint(p);
    lp = p;
    Leader->AddPoint(Vec3DAdd(p, LeaderNudge), false);
}

void TAddCalloutLeaderCommand::Finish() {
    TCADApplication& app = commands::App();
    TPLFile* file = app.ActiveFile();
    if (file && Original && Leader) {
        Leader->DeletePoint(true);  // the moving point
        // After clicks A and B the points left are B, A, end, so n = 3. The new leader's start is
        // set to pts[1] = A, then the loop adds pts[0] = B in front of it, which gives the drawn
        // order again.
        const int n = Leader->PointCount();
        std::vector<TVector3D> pts;
        for (int i = 0; i < n; ++i) pts.push_back(Leader->GetPoint(i));
        TPLCallOut* target = Original;
        ChangeElement(*file, "Добавление выносной линии", *target, otFullModElement, true, [&] {
            TPLLeader* added = target->AddLeader();
            if (!added || n < 2) return;
            // Every point of the drawn leader but its end, which the callout attaches itself.
            added->SetStartPoint(pts[static_cast<std::size_t>(n - 2)]);
            for (int i = n - 3; i >= 0; --i) added->AddPoint(pts[static_cast<std::size_t>(i)], false);
        });
    }
    DropPreview();
    app.CommandManager().DrawAll();
    StartCalloutPick();
}

// Works at any step, also with nothing begun. The dynamic list holds a bare pointer to the copy,
// so it is emptied first. Original is cleared here as well, which is why Finish changes the
// callout before calling this.
void TAddCalloutLeaderCommand::DropPreview() {
    TCADApplication& app = commands::App();
    if (Callout_Element) {
        app.CommandManager().ClearDList();
        Callout_Element.reset();
        app.Listener().DynamicDraw = false;
    }
    FCursors.PopAll();
    Leader = nullptr;
    Original = nullptr;
    FStep = TLeaderStep::Pick;
}

void TAddCalloutLeaderCommand::Reset(bool& Handled) {
    Handled = true;
    if (FStep == TLeaderStep::NextPoint) {
        Finish();
        return;
    }
    if (FStep == TLeaderStep::FirstPoint) {
        DropPreview();
        StartCalloutPick();
        commands::App().CommandManager().DrawAll();
        return;
    }
    commands::App().Listener().RemoveCommand(CommandId());
}

}  // namespace cvp
