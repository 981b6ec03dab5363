/*
 * Runs an interactive edit of one picked text, as a small state machine driven by the listener's
 * events. A pick makes a copy of the text, which the command manager draws while the mouse moves;
 * the picked text itself stays unchanged until the next data click. That click applies the move or
 * the width through ChangeElement. Finishing, resetting and a change of active file all go through
 * Abandon, which takes the preview down and returns to the pick step.
 */
#include "engine/commands/annotate/ModifyTextCommand.h"

#include "engine/annotation/PLText.h"
#include "engine/annotation/PLTextNode.h"
#include "engine/annotation/StylesManager.h"
#include "engine/app/application/ElementsManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/ViewSeam.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/commands/annotate/CommandSupport.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/elements/PLHandle.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"

#include <algorithm>
#include <cmath>

namespace cvp {

TModifyTextCommand::TModifyTextCommand() {
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnPickElement = [this] { PickElement(); };
    ev.OnMouse_Move = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) { MouseMove(pt); };
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool& handled) {
        DataPoint(pt, handled);
    };
    ev.OnReset = [this](bool& handled) {
        handled = true;
        Abandon();
        commands::App().Listener().RemoveCommand(CommandId());
    };
    // The picked text is held by a plain pointer and belongs to the file being left, so it is
    // dropped before a new pick starts.
    ev.OnChangeActiveFile = [this](bool&) {
        Abandon();
        if (!PickMode()) StartTextPick();
    };
}

TModifyTextCommand::~TModifyTextCommand() {
    // The listener may be gone already (the program ends): only what the command holds.
    if (DynamicTE) commands::App().CommandManager().ClearDList();
    // The display list holds the preview by raw pointer, so it was emptied above, before the
    // member's own destruction frees the copy.
    FCursors.PopAll();
}

void TModifyTextCommand::StartTextPick() {
    stype = stAll;
    FPickFilter = {etText};
    StartPick(false, "", false);
}

// With a text already picked, or a pick already running, activation leaves the state as it is.
void TModifyTextCommand::Activate() {
    if (!OriginalTE && !PickMode()) StartTextPick();
}

void TModifyTextCommand::PickDataPoint(IView* Sender, TShiftState Shift, std::int32_t vp_x, std::int32_t vp_y,
                                       TVector3D& pt, bool& Handled) {
    // Stored before the base class handles the click, so that a PickElement raised from it already
    // finds this click's pixel.
    FPickPixel = {static_cast<double>(vp_x), static_cast<double>(vp_y)};
    TPickElementCommand::PickDataPoint(Sender, Shift, vp_x, vp_y, pt, Handled);
}

// Compares distances in view pixels. With the insertion point 40 pixels from the click and a
// vertex grip 8 away, the answer is true; a tie or a missing view gives false, which means a move.
bool TModifyTextCommand::PickedAtWidthGrip(TPLText& text) const {
    const IView* view = commands::App().GetView(PickView);
    if (!view) return false;
    auto pixels = [&](const TVector3D& p) {
        const TVector2D v = view->GlobalPointToViewPoint(p);
        return std::hypot(v.x - FPickPixel.x, v.y - FPickPixel.y);
    };
    const double toOrigin = pixels(text.Origin());
    std::vector<std::unique_ptr<TPLHandle>> grips;
    text.GetHandles(grips);
    return std::any_of(grips.begin(), grips.end(),
                       [&](const auto& g) { return g->HandleType() == htVertex && pixels(g->Origin()) < toOrigin; });
}

void TModifyTextCommand::PickElement() {
    TCADApplication& app = commands::App();
    auto* text = dynamic_cast<TPLText*>(PickedElement);
    // Returning before EndPick rejects the element without ending the pick.
    if (!text || !InActiveFile(app, *text)) return;
    const TVector3D at = PickPoint;
    const bool width = PickedAtWidthGrip(*text);
    EndPick();
    OriginalTE = text;
    TVector3F ax, ay, az;
    MatGetAxes3F(text->ModMatrix(), ax, ay, az);
    sx = Vec3DNormalize(Vector3FTo3D(ax));
    sy = Vec3DNormalize(Vector3FTo3D(ay));
    FStep = width ? TModifyTextStep::Width : TModifyTextStep::Move;
    // The reference point differs by mode: a move is measured from where the text was grabbed, a
    // width from the insertion point. FStep must therefore be set first.
    pt1 = MoveMode() ? at : text->Origin();

    TCommandManager& cm = app.CommandManager();
    auto copy = text->CopyElement();
    DynamicTE.reset(static_cast<TPLText*>(copy.release()));
    FCursors.Push(commands::RubberBandCursor);
    cm.AddDynamicElement(DynamicTE.get(), true);
    cm.Origin = {};
    cm.ModMatrix = IdentityMatrix;
    if (auto* da = commands::DrawAid()) {
        da->SetOrigin(pt1);
        da->Orient(sx, sy);
        if (ResizeMode()) da->FixCS(true);
        da->Start();
    }
    // A move leaves the copy as it is and shifts it through the manager's Origin; a width change
    // reshapes the copy itself, with Origin left at zero.
    cm.DynamicPlace = MoveMode();
    app.Listener().DynamicDraw = true;
}

// Projects onto the unit row direction, so movement across the rows has no effect. From pt1 (10,
// 0) with sx (1, 0), a pointer at (40, 5) gives 30; one behind pt1 gives a negative value.
double TModifyTextCommand::WidthAt(const TVector3D& p) const { return Vec3DDot(Vector3DFromTo(pt1, p), sx); }

void TModifyTextCommand::MouseMove(const TVector3D& p) {
    if (!DynamicTE) return;
    if (MoveMode())
        commands::App().CommandManager().Origin = Vector3DFromTo(pt1, p);
    else if (ResizeMode())
        DynamicTE->SetTextWidth(WidthAt(p));
}

void TModifyTextCommand::DataPoint(const TVector3D& p, bool& Handled) {
    if (!OriginalTE) return;
    Handled = true;
    TCADApplication& app = commands::App();
    TPLFile* file = app.ActiveFile();
    const TVector3D d = Vector3DFromTo(pt1, p);
    // A click within the tolerance of pt1 changes nothing, yet still ends the command below.
    if (file && Vec3DLength(d) > LengthTolerance) {
        TPLText* text = OriginalTE;
        const bool move = MoveMode();
        const double w = WidthAt(p);
        ChangeElement(*file, "Изменение текстового элемента", *text, otFullModElement, false, [&] {
            if (move)
                text->Translate(d, false);
            else
                text->SetTextWidth(w);
        });
    }
    Abandon();
    app.Listener().RemoveCommand(CommandId());
}

void TModifyTextCommand::Abandon() {
    TCADApplication& app = commands::App();
    TCommandManager& cm = app.CommandManager();
    // The manager, listener and drawing aid are reset only while a preview exists, so a repeated
    // call does no harm. The list is cleared before the copy it points to is freed.
    if (DynamicTE) {
        cm.ClearDList();
        DynamicTE.reset();
        cm.DynamicPlace = false;
        cm.Origin = {};
        app.Listener().DynamicDraw = false;
        if (auto* da = commands::DrawAid()) da->FixCS(false);
    }
    FCursors.PopAll();
    OriginalTE = nullptr;
    FStep = TModifyTextStep::Pick;
}

}  // namespace cvp
