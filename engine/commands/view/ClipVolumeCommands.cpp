/*
 * Defines and edits the application's single clip box from a picked element, two or four points,
 * its grips or a panel. App().ClipVolume holds both the clip data and the box: dragging changes
 * the box first and SetDataFromSlab carries it into the data, while a range or the panel sets the
 * data directly. The resident manager creates the panel, keeps it in step with the data and starts
 * the other two commands from its buttons. Those commands lock the panel's parameters while they
 * run. A mode must be set before the defining command is activated, because activation chooses its
 * path by it.
 */
#include "engine/commands/view/ClipVolumeCommands.h"

#include "engine/app/application/ElementsManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/view/FormClipVolumes.h"
#include "engine/elements/PLHandle.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"
#include "engine/views/ContentManager.h"
#include "infrastructure/uloc.h"
#include "platform/Utf8.h"

#include <cmath>
#include <memory>

namespace cvp {

using namespace commands;

namespace {

constexpr std::int32_t PointsCursor = 9;
constexpr std::int32_t EditCursor = 7;
// Shown at the start and again when a reset gives up the points taken so far.
constexpr const char* StartPrompt = "Укажите начальную точку";

// The one owner of the panel. It is filled by the manager's Activate and emptied by its
// destructor, so it can be null at other times.
std::unique_ptr<TClipVolumesForm>& FormSlot() {
    static std::unique_ptr<TClipVolumesForm> form;
    return form;
}

// The box takes its axes in single precision, while its origin and sizes stay in double.
TVector3F F3(const TVector3D& v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }

// A reference to the live box, not a copy: a change made through it is at once a change of the
// shown volume.
TClipBox& Box() { return App().ClipVolume.ClipSlab(); }

// Does nothing without a panel, so the commands can also run from key-ins alone.
void PanelParameters(bool enabled) {
    if (TClipVolumesForm* f = ClipVolumesForm()) f->SetParametersAbility(enabled);
}

// Drops the grips of a selected box.
void UnselectBox(bool redraw) {
    TClipBox& b = Box();
    // The handle list belongs to the application, so it is cleared only when the box was selected;
    // otherwise grips of other elements would vanish.
    if (!b.IsSelected) return;
    App().ClearHandles();
    b.IsSelected = false;
    // Callers that change the volume next pass false and save a drawing of the old state.
    if (redraw) App().CommandManager().DrawAll();
}

}  // namespace

// Null when there is no panel. The pointer should be fetched anew for each use, since the manager
// frees the form.
TClipVolumesForm* ClipVolumesForm() { return FormSlot().get(); }
void FreeClipVolumesForm() { FormSlot().reset(); }

// --- "Select ClipElement" ------------------------------------------------------------------------------

TSelectVolumeElementCommand::TSelectVolumeElementCommand() {
    // The panel is locked first, so its fields cannot change the volume during the pick.
    Events().OnActivateCommand = [this] {
        PanelParameters(false);
        StartPick(true, "", false);
    };
    Events().OnDeactivateCommand = [this] {
        if (TClipVolumesForm* f = ClipVolumesForm()) {
            f->SetParametersAbility(true);
            f->ResetButtons();
        }
        // The command may be ended after the pick mode is already over, so it is closed only when
        // still on.
        if (FPickMode) EndPick();
    };
    Events().OnPickElement = [this] {
        if (!PickedElement) return;
        // The grips stand on the old box and have to go before the volume takes its new size.
        UnselectBox(false);
        // The volume becomes the range of the element, which is not the same as its exact shape.
        // This handler does not end the command; the reset handler does.
        App().ClipVolume.SetDataFromRange(PickedElement->Range(), true);
    };
    Events().OnReset = [this](bool& handled) {
        // Set before the removal, because the listener owns the command and may free it there.
        handled = true;
        App().Listener().RemoveCommand(CommandId());
    };
}

// --- "Define ClipVolume" -------------------------------------------------------------------------------

TDefineClipVolumeCommand::TDefineClipVolumeCommand() {
    Events().OnActivateCommand = [this] { Activate(); };
    Events().OnDeactivateCommand = [this] { Deactivate(); };
    // The handled flag is passed on for data points and resets but not for moves, which leave it
    // as it came.
    Events().OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool& h) {
        DataPoint(pt, h);
    };
    Events().OnMouse_Move = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        MouseMove(pt);
    };
    Events().OnReset = [this](bool& h) { Reset(h); };
}

// At most one of these flags may be set, as the other methods test them in turn and take the first
// that fits. The point count is not touched; Activate clears it.
void TDefineClipVolumeCommand::ClearModes() {
    EditMode = MovePlaneMode = MoveMode = RotateMode = From2PointMode = From4PointMode = false;
}

// Expects the word in upper case. It does not clear the grip modes, so it must be used on a new
// command or after Deactivate.
void TDefineClipVolumeCommand::SetModeWord(const std::string& w) {
    From2PointMode = w == "FROM2POINTS";
    From4PointMode = w == "FROM4POINTS";
}

// Prepares a command for a dragged grip and must run before the command is added to the listener.
// Everything needed is copied, since the caller clears the application's handles right afterwards.
void TDefineClipVolumeCommand::StartFromHandle(const TPLHandle& h, const TVector3D& pickPoint) {
    pt1 = h.Origin();
    pt2 = h.Apoint();
    VIndex = h.HIndex();
    sx = h.XAxe();
    sy = h.YAxe();
    sz = h.ZAxe();
    PickPoint = pickPoint;
    ClearModes();
    switch (h.HandleType()) {
        case htClipVolumeVertex: EditMode = true; break;
        case htPlanePosition: MovePlaneMode = true; break;
        case htClipVolumePosition: MoveMode = true; break;
        case htClipVolumeRotate: RotateMode = true; break;
        // Without a mode the later points and moves are ignored.
        default: break;
    }
}

void TDefineClipVolumeCommand::Activate() {
    TCADApplication& app = App();
    TCommandManager& cm = app.CommandManager();
    PtsCount = 0;
    PanelParameters(false);
    TClipBox& box = Box();
    if (From2PointMode || From4PointMode) {
        // A definition by points starts a new box, so the grips of the old one are dropped and
        // redrawn away at once.
        UnselectBox(true);
        FCursors.Push(PointsCursor);
        cm.CommandMessage(StartPrompt);
    } else {
        FCursors.Push(EditCursor);
        // For a grip the existing box itself is shown as the dynamic element and changed in place.
        cm.AddDynamicElement(&box, false);
        app.ClipVolume.Defined = false;
        // The box carries its own position, so the origin and matrix of the manager are made
        // neutral; a leftover from another command would shift the picture.
        cm.Origin = {};
        cm.ModMatrix = IdentityMatrix;
        cm.DynamicPlace = true;
        // The frame at the start of the drag. Rotation is worked out from it at each move, not
        // from the last position, so rounding errors do not add up.
        slo = box.Origin();
        slx = Vector3FTo3D(box.X_Axe());
        sly = Vector3FTo3D(box.Y_Axe());
        slz = Vector3FTo3D(box.Z_Axe());
        // Moves write into the clip data as well, so Reset needs this copy to get back.
        OData = app.ClipVolume.Data();
        TDrawAssistant* da = commands::DrawAid();
        if (RotateMode) {
            // The second point of the handle is the centre of rotation; from here on pt1 means
            // that centre.
            pt1 = pt2;
            if (da) {
                da->SetRotateElementMode(true, pt1, sz, sx);
                da->FixCS(false);
                da->SetStarted(false);
            }
        } else if (da) {
            if (MovePlaneMode) {
                // For a face the plane is set by its normal sz and sx and passes through the
                // picked point, so that movement along the normal can be shown.
                da->Orient(sz, sx);
                da->SetOrigin(PickPoint);
            } else {
                // For a corner or a move the first two axes of the box replace those of the
                // handle, and EditBox then measures along them. The face branch keeps the handle's
                // axes, on which its origin formulas depend.
                sx = slx;
                sy = sly;
                da->Orient(sx, sy);
                da->SetOrigin(pt1);
            }
            da->FixCS(true);
            da->Start();
        }
    }
    // The box does not count as selected during the command; EndWithGrips and Reset select it
    // again.
    box.IsSelected = false;
    app.Listener().DynamicDraw = true;
}

void TDefineClipVolumeCommand::Deactivate() {
    TCADApplication& app = App();
    // During shutdown the listener may already be gone, and then there is no command state left to
    // restore.
    if (!app.ListenerAlive()) return;
    TCommandManager& cm = app.CommandManager();
    PanelParameters(true);
    cm.Origin = {};
    cm.ModMatrix = IdentityMatrix;
    cm.DynamicPlace = false;
    // Takes the box out of the dynamic list, which was given its address.
    cm.ClearDList();
    // A definition ended after its first point holds the points cursor under the edit cursor.
    FCursors.PopAll();
    app.Listener().DynamicDraw = false;
    // Clears the mode too, so a command that is activated again needs its mode set after this call
    // and not before.
    ClearModes();
}

// The origin is a corner of the box, not its centre. No y axis is passed, since z and x already
// settle it; they should be perpendicular unit vectors.
void TDefineClipVolumeCommand::SetBox(const TVector3D& o, const TVector3D& z, const TVector3D& x, double l, double w,
                                      double h) {
    Box().SetParams(o, F3(z), F3(x), l, w, l, w, h, 0, 0, false);
}

// Ends a definition by points and leaves the box without grips. The data are written before the
// removal, after which this object may no longer exist.
void TDefineClipVolumeCommand::EndWithBox() {
    App().ClipVolume.SetDataFromSlab(true);
    App().Listener().RemoveCommand(CommandId());
}

// Ends a drag with the box selected, so that the next grip can be taken at once. The handles are
// built from the final box, so this must follow EditBox.
void TDefineClipVolumeCommand::EndWithGrips(bool& handled) {
    TCADApplication& app = App();
    Box().GetHandles(app.Handles);
    Box().IsSelected = true;
    handled = true;
    app.Listener().RemoveCommand(CommandId());
}

// Serves both the moving preview and the accepted point; take adds the prompts and the drawing
// plane for the next step. False means the point is too close to give a size, and the caller then
// must not count it. The count itself is raised in DataPoint.
bool TDefineClipVolumeCommand::FourPointStep(const TVector3D& P, bool take) {
    TDrawAssistant* da = commands::DrawAid();
    TCommandManager& cm = App().CommandManager();
    if (PtsCount == 1) {
        const TVector3D D = P - pt1;
        if (Vec3DLength(D) < PointTolerance) return false;
        sl = Vec3DLength(D);
        // Without a drawing assistant the box stands on the global Z axis.
        const TVector3D zOld = da ? da->Axe_Z() : TVector3D{0, 0, 1};
        sx = Vec3DNormalize(D);
        sy = Vec3DNormalize(Vec3DCross(zOld, sx));
        // The normal is rebuilt because the length may rise out of the plane. From (0,0,0) to
        // (3,0,4) with z (0,0,1), sl is 5, sx is (0.6,0,0.8), sy is (0,1,0) and sz is
        // (-0.8,0,0.6).
        sz = Vec3DCross(sx, sy);
        // Width and height are not known yet, so 1 stands in to keep the box visible.
        SetBox(pt1, sz, sx, sl, 1, 1);
        if (take) {
            cm.CommandMessage("Укажите ширину");
            if (da) {
                da->SetOrigin(pt1);
                da->Orient(sx, sy);
                da->FixCS(true);
            }
        }
        return true;
    }
    if (PtsCount == 2) {
        // Projected onto the plane through pt1 across the length, so a point given further along
        // the box adds nothing to the width.
        const TVector3D Q = ProjectPointToPlaneAt(P, sx, pt1);
        const TVector3D D = Q - pt1;
        if (Vec3DLength(D) < PointTolerance) return false;
        sw = Vec3DLength(D);
        // The normal follows the side of the width point. With sx (1,0,0) and D (0,-3,0) it
        // becomes (0,0,-1), and the box then extends towards negative y with width 3.
        sz = Vec3DNormalize(Vec3DCross(sx, D));
        SetBox(pt1, sz, sx, sl, sw, 1);
        if (take) {
            if (da) {
                da->SetOrigin(pt1 + sx * sl + sy * sw);
                // Stands the drawing plane upright, along the length and the normal, so a height
                // can be pointed at.
                da->Orient(sx, sz);
            }
            cm.CommandMessage("Укажите высоту");
            App().Listener().BreakAcceptDataPointEvent = true;
        }
        return true;
    }
    // A signed distance from the base plane, measured along sz.
    const double h = PointPlaneDistance3D(P, sz, pt1);
    if (std::abs(h) < PointTolerance) return false;
    // The height must not be negative, so a point below the base moves the origin down instead:
    // with h of -2 the box starts at pt1 - 2 * sz and is 2 high.
    SetBox(h < 0 ? pt1 + (sz * h) : pt1, sz, sx, sl, sw, std::abs(h));
    return true;
}

// Applies the current grip mode to the box for one cursor point, for moves and for the final click
// alike. The clip data are left to the caller.
void TDefineClipVolumeCommand::EditBox(const TVector3D& P) {
    TClipBox& box = Box();
    if (MoveMode) {
        const double L = box.Length(), W = box.Width(), H = box.Height();
        // Puts the centre of the box on the point by stepping back half of each size. With global
        // axes, sizes 4, 2 and 6 and the point (10,10,10), the origin becomes (8,9,7).
        box.SetOrigin(P - slx * (L / 2) - sly * (W / 2) - slz * (H / 2));
    } else if (RotateMode) {
        const TVector3D D = Vec3DNormalize(P - pt1);
        // The angle runs from the handle's sx about sz over a full turn, so it is the total turn
        // since the start of the drag.
        const double a = Vec3DAngle2Pi(sx, D, sz);
        TVector3D o = slo, x = slx, z = slz;
        // For a tiny angle the starting frame is set back as it was, without passing through a
        // matrix.
        if (std::abs(a) > LengthTolerance) {
            const TMatrix4x4D R = MatRotationAtPoint(F3(sz), pt1, a);
            x = MatTransformVector(R, slx);
            z = MatTransformVector(R, slz);
            // The origin is turned as a point about pt1, while the axes are turned as directions
            // and take no shift.
            o = MatTransformPoint(R, slo);
        }
        box.SetTransformation(o, F3(z), F3(x));
    } else if (EditMode) {
        // pt2 is the corner that stays, and the size is the distance from it to the cursor along
        // each axis.
        const TVector3D D = P - pt2;
        const double dx = Vec3DDot(D, sx), dy = Vec3DDot(D, sy), dz = Vec3DDot(D, sz);
        // Dragging past the fixed corner is allowed: with pt2 at zero, global axes and P at
        // (-3,2,5), the origin becomes (-3,0,0) and the sizes 3, 2 and 5.
        const TVector3D corner = (pt2 + sx * std::min(dx, 0.0) + sy * std::min(dy, 0.0) + sz * std::min(dz, 0.0));
        SetBox(corner, Vector3FTo3D(box.Z_Axe()), Vector3FTo3D(box.X_Axe()), std::abs(dx), std::abs(dy), std::abs(dz));
    } else if (MovePlaneMode) {
        // Measured from the opposite face along the normal of the dragged one. The limit at zero
        // stops a face from passing through its opposite.
        const double d = std::max(Vec3DDot(P - pt2, sz), 0.0);
        // Indexes 1 and 2 change the length, 3 and 4 the width, 5 and 6 the height.
        switch (VIndex) {
            case 1:
            case 2: box.SetLength(d); break;
            case 3:
            case 4: box.SetWidth(d); break;
            case 5:
            case 6: box.SetHeight(d); break;
            default: return;
        }
        // Read again after the change, so the dragged size is already the new one.
        const double L = box.Length(), W = box.Width(), H = box.Height();
        // The even faces lie on the side of the origin, so the origin has to move with them; for
        // the odd ones it stays.
        switch (VIndex) {
            // pt2 is the middle of the fixed face. With sz (-1,0,0), sx (0,-1,0), sy (0,0,1), pt2
            // (6,1,2) and sizes 4, 2 and 4, the origin becomes (2,0,0). The signs differ between
            // the cases because each face's handle has its own sx and sy.
            case 2: box.SetOrigin(pt2 + sz * L + sx * (W / 2) - sy * (H / 2)); break;
            case 4: box.SetOrigin(pt2 + sz * W - sx * (L / 2) - sy * (H / 2)); break;
            case 6: box.SetOrigin(pt2 + sz * H - sx * (L / 2) + sy * (W / 2)); break;
            default: break;
        }
    }
}

void TDefineClipVolumeCommand::DataPoint(const TVector3D& P, bool& handled) {
    TCADApplication& app = App();
    TCommandManager& cm = app.CommandManager();
    if (From2PointMode || From4PointMode) {
        // The first point is the same for both ways; they part at the second.
        if (PtsCount == 0) {
            pt1 = P;
            SetBox(pt1, {0, 0, 1}, {1, 0, 0}, 1, 1, 1);
            // Lies over the points cursor, so Reset can show that one again with a single Pop.
            FCursors.Push(EditCursor);
            cm.CommandMessage(From2PointMode ? "Укажите размеры объёма отсечения" : "Укажите длину");
            if (TDrawAssistant* da = commands::DrawAid()) da->SetRotateOnDP(From4PointMode);
            PtsCount = 1;
            // Emptied first, so the box is not listed twice when a definition starts over after a
            // reset.
            cm.ClearDList();
            cm.AddDynamicElement(&Box(), false);
            app.ClipVolume.Defined = false;
            handled = true;
            return;
        }
        if (From2PointMode) {
            // The two points may be any opposite corners: (5,0,0) and (2,3,4) give the origin
            // (2,0,0) and the sizes 3, 3 and 4. The sides follow the global axes.
            const TVector3D c{std::min(P.x, pt1.x), std::min(P.y, pt1.y), std::min(P.z, pt1.z)};
            SetBox(c, {0, 0, 1}, {1, 0, 0}, std::abs(P.x - pt1.x), std::abs(P.y - pt1.y), std::abs(P.z - pt1.z));
            // Written before EndWithBox, which may free this command.
            handled = true;
            EndWithBox();
            return;
        }
        if (!FourPointStep(P, true)) return;  // ignored, left unhandled
        // The count is still 3 while the fourth point, the height, is handled, so the box is
        // complete here.
        if (PtsCount == 3) {
            EndWithBox();
            return;
        }
        ++PtsCount;
        handled = true;
        return;
    }
    if (!(MoveMode || RotateMode || EditMode || MovePlaneMode)) return;
    EditBox(P);
    app.ClipVolume.SetDataFromSlab(true);
    // The assistant's rotate mode was switched on in Activate and is not switched off in
    // Deactivate, so each way out of a rotation has to do it.
    if (RotateMode)
        if (TDrawAssistant* da = commands::DrawAid()) da->SetRotateElementMode(false, pt1, sz, sx);
    EndWithGrips(handled);
}

// Repeats the calculation of DataPoint without counting the point or ending the command. Before
// the first point there is nothing to show.
void TDefineClipVolumeCommand::MouseMove(const TVector3D& P) {
    TCADApplication& app = App();
    if (From2PointMode) {
        if (PtsCount != 1) return;
        const TVector3D c{std::min(P.x, pt1.x), std::min(P.y, pt1.y), std::min(P.z, pt1.z)};
        SetBox(c, {0, 0, 1}, {1, 0, 0}, std::abs(P.x - pt1.x), std::abs(P.y - pt1.y), std::abs(P.z - pt1.z));
        // While points are being given only the box changes; the clip data keep the old volume
        // until the last point, which is what lets Reset restore it.
        return;
    }
    if (From4PointMode) {
        if (PtsCount >= 1) FourPointStep(P, false);
        return;
    }
    if (!(MoveMode || RotateMode || EditMode || MovePlaneMode)) return;
    EditBox(P);
    // A dragged grip also changes the data at each move, so the clipping follows the cursor.
    app.ClipVolume.SetDataFromSlab(false);
    app.CommandManager().DrawAll();
}

// Works in two stages for a definition by points: the first reset returns to the start prompt and
// the next one leaves the command. A drag with a grip is undone and left at once.
void TDefineClipVolumeCommand::Reset(bool& handled) {
    TCADApplication& app = App();
    TCommandManager& cm = app.CommandManager();
    // The count rises only in the point modes, so a grip edit never enters here.
    if (PtsCount > 0) {
        // The first point pushed the edit cursor over the points cursor, which shows again.
        FCursors.Pop();
        cm.ClearDList();
        // The data were not touched by the points so far, so the box gets its former shape back
        // from them.
        app.ClipVolume.UpdateSlabFromData();
        PtsCount = 0;
        if (TDrawAssistant* da = commands::DrawAid()) {
            da->SetRotateOnDP(false);
            da->FixCS(false);
        }
        cm.CommandMessage(StartPrompt);
        return;
    }
    handled = true;
    if (From2PointMode || From4PointMode) {
        app.ClipVolume.Defined = true;
        // Called directly to bring the panel's values and buttons back in line, since no data were
        // set on this way out.
        if (app.ClipVolume.OnChangeData) app.ClipVolume.OnChangeData(this);
    } else {
        // The data come first, then the box from the data, then the grips from the box; in another
        // order the grips would stand on the abandoned shape.
        app.ClipVolume.SetData(OData, false);
        app.ClipVolume.UpdateSlabFromData();
        Box().GetHandles(app.Handles);
        Box().IsSelected = true;
        app.ClipVolume.Defined = true;
        if (TDrawAssistant* da = commands::DrawAid()) da->SetRotateElementMode(false, pt1, sz, sx);
        cm.DynamicPlace = false;
    }
    app.Listener().RemoveCommand(CommandId());
}

// --- the manager ------------------------------------------------------------------------------------------

TClipVolumesManager::TClipVolumesManager() {
    FPriority = cpLow;
    FResident = true;
    Events().OnActivateCommand = [this] { Activate(); };
    TClipVolume& cv = App().ClipVolume;
    // The form is looked up at the time of the call, so these handlers also work before the panel
    // exists and after it is freed.
    cv.OnStartEdit = [](void*) {
        if (TClipVolumesForm* f = ClipVolumesForm()) f->SetParametersAbility(false);
    };
    cv.OnFinishEdit = [](void*) {
        if (TClipVolumesForm* f = ClipVolumesForm()) f->SetParametersAbility(true);
    };
    cv.OnChangeData = [this](void*) {
        if (TClipVolumesForm* f = ClipVolumesForm()) {
            // Filling in the fields could look like an edit by the user and lead back through
            // ChangeParams into the data, so the handler is taken off meanwhile.
            f->OnChangeParams = nullptr;
            f->SetParameters(App().ClipVolume.Data());
            f->OnChangeParams = [this](const TClipVolumesForm::TSender&) { ChangeParams(); };
            f->ResetButtons();
        }
        // The data may change while no listener exists, when there is nothing to draw through.
        if (App().ListenerAlive()) App().CommandManager().DrawAll();
    };
}

TClipVolumesManager::~TClipVolumesManager() {
    // The application may already be gone at shutdown. If it is alive its handlers must be
    // cleared, as one of them holds a pointer to this manager.
    if (TCADApplication* app = CADApplication()) {
        TClipVolume& cv = app->ClipVolume;
        cv.OnStartEdit = cv.OnFinishEdit = cv.OnChangeData = nullptr;
    }
    // The handlers of the form also hold this manager, so the form must not outlive it.
    FreeClipVolumesForm();
}

void TClipVolumesManager::Activate() {
    TCADApplication& app = App();
    auto& slot = FormSlot();
    // An existing panel is used again, with its state, when the command is activated once more.
    if (!slot) slot = std::make_unique<TClipVolumesForm>(app.Store(), app.Ui(), app.AppRegistryKey());
    TClipVolumesForm& f = *slot;
    f.OnChangeDefininiton = [this](const TClipVolumesForm::TSender& s) { ChangeDefinition(s.Tag); };
    f.OnChangeParams = [this](const TClipVolumesForm::TSender&) { ChangeParams(); };
    if (IToolWindow* w = app.GetDialogForm("TClipVolumesForm", true)) w->Show();
    f.Show();
}

void TClipVolumesManager::ChangeParams() {
    TCADApplication& app = App();
    TClipVolumesForm* f = ClipVolumesForm();
    if (!f) return;
    app.ClipVolume.SetData(f->Data(), false);
    // The grips still stand where the old volume was, so they are cleared and made anew; an
    // unselected box has none to renew.
    if (Box().IsSelected) {
        app.ClearHandles();
        Box().GetHandles(app.Handles);
    }
    app.CommandManager().DrawAll();
}

void TClipVolumesManager::EndDefiningCommand() {
    TPLListener& l = App().Listener();
    TPLCommand* c = nullptr;
    // Both commands change the same box. The test stops at the first one found, and c then points
    // to the one to remove.
    if (l.isCommandExist("Select ClipElement", c) || l.isCommandExist("Define ClipVolume", c))
        l.RemoveCommand(c->CommandId());
}

void TClipVolumesManager::SetFromRange(const TRange3D& rng) {
    TCADApplication& app = App();
    // Read before the volume is changed, so the decision below rests on the state the user saw.
    const bool selected = Box().IsSelected;
    app.ClipVolume.SetDataFromRange(rng, true);
    if (TClipVolumesForm* f = ClipVolumesForm()) f->ResetButtons();
    Box().Located = false;
    if (selected) UnselectBox(true);
}

// Handles a button of the panel by its tag. The ways of setting a volume directly first end a
// running definition, which would otherwise go on changing the same box.
void TClipVolumesManager::ChangeDefinition(std::int32_t tag) {
    TCADApplication& app = App();
    TClipVolumesForm* f = ClipVolumesForm();
    if (!f) return;
    TClipVolume& cv = app.ClipVolume;
    switch (tag) {
        case TClipVolumesForm::tagSwitches: {
            // The switches share one tag, so all four are copied whichever was clicked.
            cv.Active = f->ClipActive;
            cv.ClipElements = f->ClipModel;
            cv.ClipPointsClouds = f->ClipClouds;
            cv.DrawBox = f->ShowVolume;
            // The element layer keeps its own flag; a layer of another type is left alone.
            if (auto* layer = dynamic_cast<TContentManager*>(app.ContentLayers().Elements))
                layer->SetUseClip(f->ClipModel);
            // A box that is not drawn must not keep grips that could still be dragged.
            if (!f->ShowVolume) {
                Box().IsSelected = false;
                Box().Located = false;
                app.ClearHandles();
            }
            app.CommandManager().DrawAll();
            break;
        }
        case TClipVolumesForm::tagFitted: {
            EndDefiningCommand();
            TRange3D rng{};
            // With nothing visible there is no range, and the present volume stays.
            if (app.GetVisibleRange(rng)) SetFromRange(rng);
            break;
        }
        case TClipVolumesForm::tagFromClouds:
            EndDefiningCommand();
            if (cv.OnFitClouds) {
                cv.OnFitClouds(this);
                if (Box().IsSelected) {
                    app.ClearHandles();
                    Box().IsSelected = false;
                    Box().Located = false;
                    app.CommandManager().DrawAll();
                }
            }
            // Released whether or not a cloud handler is set, so the button does not stay pressed.
            f->ResetButtons();
            break;
        case TClipVolumesForm::tagFromElement: {
            TRange3D rng{};
            // Selected elements are used at once; without a selection the user is asked to pick
            // one.
            if (app.ElementsManager().GetRangeFromSelectedElems(rng)) {
                EndDefiningCommand();
                SetFromRange(rng);
            } else {
                TPLCommand* c = nullptr;
                // A second click during the pick must not start the command again.
                if (!app.Listener().isCommandExist("Select ClipElement", c))
                    app.CommandManager().Execute("Select ClipElement");
            }
            break;
        }
        // Started as a key-in, so the procedure registered below also deals with a definition that
        // is already running.
        case TClipVolumesForm::tagFrom2Points: app.CommandManager().Execute("Define ClipVolume From2Points"); break;
        case TClipVolumesForm::tagFrom4Points: app.CommandManager().Execute("Define ClipVolume From4Points"); break;
        default: break;
    }
}

// --- registration ------------------------------------------------------------------------------------------

void RegisterClipVolumeCommands(TCommandManager& cm) {
    auto& loc = LocStrings();
    const std::string cat = "Объемы отсечения";
    // Holds the manager by reference and is copied into two definitions, so the manager has to
    // outlive them.
    auto launch = [&cm](const TStringArray& pars, TCommandDef& cd) { cm.LaunchCommand(pars, cd); };

    auto sel = TCommandDef::CreateCommandDef(CommandClassOf<TSelectVolumeElementCommand>(), "Select ClipElement", cat,
                                             loc.L("Выбрать элемент отсечения"), false);
    sel->CP = launch;
    cm.RegisterCommand(std::move(sel), true);

    auto def = TCommandDef::CreateCommandDef(CommandClassOf<TDefineClipVolumeCommand>(), "Define ClipVolume", cat,
                                             loc.L("Задать объём отсечения"), false);
    // Does not use the common launch, because a running definition is switched to the new way
    // instead of being started a second time.
    def->CP = [](const TStringArray& pars, TCommandDef& cd) {
        if (pars.empty()) return;
        const std::string w = utf8::Upper(pars[0]);
        TPLListener& l = App().Listener();
        TPLCommand* running = nullptr;
        if (l.isCommandExist("Define ClipVolume", running))
            if (auto* c = dynamic_cast<TDefineClipVolumeCommand*>(running)) {
                // The order matters: deactivation clears the modes, the word sets the new one, and
                // activation reads it. Setting the word first would lose it.
                if (c->Events().OnDeactivateCommand) c->Events().OnDeactivateCommand();
                c->SetModeWord(w);
                c->UpdateDescription(cd, pars[0]);
                if (c->Events().OnActivateCommand) c->Events().OnActivateCommand();
                return;
            }
        std::unique_ptr<TPLCommand> c = TPLCommand::CreateFromDef(cd, pars[0]);
        // Set before AddCommand, so that the mode is there when the command is activated.
        if (auto* d = dynamic_cast<TDefineClipVolumeCommand*>(c.get())) d->SetModeWord(w);
        l.AddCommand(std::move(c), &cd);
    };
    // Starts the command from a grip. While a definition is running the grip is ignored, so two
    // commands cannot change the box together.
    def->HLP = [](TCommandDef& cd, TPLHandle* h, TSelectionMode, const TVector3D& pt) {
        if (!h) return;
        TPLListener& l = App().Listener();
        TPLCommand* running = nullptr;
        if (l.isCommandExist("Define ClipVolume", running)) return;
        std::unique_ptr<TPLCommand> c = TPLCommand::CreateFromDef(cd, "");
        if (auto* d = dynamic_cast<TDefineClipVolumeCommand*>(c.get())) d->StartFromHandle(*h, pt);
        // Must come after StartFromHandle, since h may be one of the handles cleared here.
        App().ClearHandles();
        l.AddCommand(std::move(c), &cd);
    };
    // StartFromHandle has a mode for each of these types; a type added here needs a case there.
    def->SupportedHTypes = {htClipVolumeVertex, htClipVolumePosition, htClipVolumeRotate, htPlanePosition};
    def->SupportedElTypes = {etSlab};
    TParameterDef p;
    p.Name = loc.L("Способ");
    // Values and descriptions belong together by position, so both lists must be changed alike.
    p.Values = {"From2Points", "From4Points", "Position", "Rotation", "Size"};
    p.Descriptions = {"Задать объём по 2 точкам", "Задать объём по 4 точкам", "Задать позицию объёма отсечения",
                      "Задать поворот объема отсечения", "Задать размер объема отсечения"};
    def->Parameters = {p};
    cm.RegisterCommand(std::move(def), true);

    auto mgr = TCommandDef::CreateCommandDef(CommandClassOf<TClipVolumesManager>(), "ClipVolumeManager", cat,
                                             loc.L("Объемы отсечения"), false);
    mgr->CP = launch;
    cm.RegisterCommand(std::move(mgr), true);
}

}  // namespace cvp
