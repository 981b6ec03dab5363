/*
 * Turns a picked profile into an extrusion whose length and slant follow the pointer. Picked
 * builds a preview from a copy of the profile and sets up the axes, Follow recomputes it on each
 * move, and Place settles it, hands it over through Create and starts picking again. The preview,
 * the dynamic list, the direction lock and the pushed cursor belong to the Length step, so each
 * way out of that step has to undo them. The unit vectors normal, xaxe and yv form the frame in
 * which the pointer is measured from st_point.
 */
#include "engine/commands/solid/ExtrudeCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/app/snapping/SnapView.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/common/VectorSupport.h"
#include "engine/commands/solid/Place3DCommand.h"
#include "engine/elements/PLExtrudedElement.h"
#include "engine/geometry/IntersectMath.h"
#include "infrastructure/uloc.h"

#include <cmath>

namespace cvp {

using namespace commands;
using namespace solid;

namespace {}  // namespace

TPExtrudeCommand::TPExtrudeCommand()
    : TProfileSweepCommand(std::make_unique<TPanel>(),
                           {etLine, etLineString, etShape, etCurve, etComplexChain, etComplexShape}) {
    auto& loc = LocStrings();
    FPanel = static_cast<TPanel*>(UserForm());
    EDistance = NumberSetting("ExtrudeDistance", 0);
    // A stored distance above the tolerance starts the command with a fixed length; 0 leaves the
    // length to the pointer.
    const bool fixed = EDistance > LengthTolerance;
    Interactive = !fixed;
    FPanel->DistanceChB = {"", fixed, true};
    FPanel->DistanceCE = {EDistance, fixed, true};
    FPanel->OrthogonalChB = {loc.L("Перпендикулярно"), BoolSetting("ExtrudeOrthogonal", true), true};
    FPanel->AddNumber(loc.L("Дистанция"), FPanel->DistanceCE, [this](double v) { DistanceEntered(v); });
    FPanel->AddCheck("", FPanel->DistanceChB, [this](bool c) { DistanceClick(c); });
    FPanel->AddCheck("", FPanel->OrthogonalChB, [this](bool c) { OrthogonalClick(c); });
    AddKeepProfile();

    TPLEvents& ev = Events();
    ev.OnDeactivateCommand = [this] { Deactivate(); };
    ev.OnPickElement = [this] { Picked(); };
    ev.OnMouse_Move = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        if (UnderWay()) Follow(v, pt, true);
    };
    ev.OnDataMBDown = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool& brk) {
        brk = true;
        if (UnderWay()) Place(v, pt);
    };
}

TPExtrudeCommand::~TPExtrudeCommand() = default;

void TPExtrudeCommand::Picked() {
    TVector3F n{0, 0, 1};
    if (!TakeProfile(n)) return;
    TPLElement* e = PickedElement;
    normal = Unit(V3(n));
    dir = normal;
    st_point = PickPoint;
    IView* view = ViewById(PickView);
    App().Listener().DynamicDraw = true;
    // The preview starts one unit long along the normal and wraps a copy, so the picked profile
    // itself is not touched by the dragging.
    extr = TPLExtrudedElement::Create1(e->CopyElement(), st_point, st_point + normal, is_solid);
    CM().AddDynamicElement(extr.get(), true);
    EndPick();
    FStep = TExtrudeStep::Length;
    const TClickFrame vf = ViewFrame(view);
    xaxe = Unit(Cross(dir, vf.X));
    // The cross product vanishes when the normal runs along the view's X axis, so the view's Y
    // axis is used then. With the normal (0,0,1) and view X (1,0,0), xaxe is (0,1,0) and yv is
    // (-1,0,0).
    if (Len(xaxe) < LengthTolerance) xaxe = Unit(Cross(dir, vf.Y));
    yv = Cross(dir, xaxe);
    if (FPanel->OrthogonalChB.Checked) {
        // A straight extrusion ties the pointer to the normal; an oblique one leaves it free and
        // gives the drawing aid the profile's frame with its origin at the picked point.
        LockDirection(true);
    } else if (TDrawAssistant* da = DrawAid()) {
        da->SetAngleMode();
        da->FixCS(true);
        da->Orient(dir, yv);
        da->SetOrigin(st_point);
        da->Start();
    }
    FCursors.Push(RubberCursor);
}

void TPExtrudeCommand::LockDirection(bool on) {
    if (TDrawAssistant* da = DrawAid()) da->SetDirLock(on, st_point, dir, yv);
}

// Callers pass a length along z and reverse z for the other side, while xaxe stays the same on
// both sides.
void TPExtrudeCommand::SetData(const TVector3D& z, double distance, double dx, double dy) {
    extr->Extrusion()->SetData(st_point, V3F(z), V3F(xaxe), distance, dx, dy, is_solid, true);
    extr->OnChange(nullptr);
}

void TPExtrudeCommand::Follow(IView* view, TVector3D& pt, bool showLength) {
    const TVector3D N = normal, X = xaxe, Y = yv, P0 = st_point;
    if (FPanel->OrthogonalChB.Checked) {
        // Only the part of the pointer's offset along the normal counts. An offset of -5 gives an
        // extrusion of length 5 along -N, and one within the tolerance is replaced by 1 so that
        // the preview never collapses to zero length.
        double h = Dot(dir, pt - P0);
        if (std::abs(h) < LengthTolerance) h = 1;
        const TVector3D Z = h >= 0 ? N : -N;
        if (Interactive) {
            SetData(Z, std::abs(h), 0, 0);
            FPanel->DistanceCE.Value = std::abs(h);
            FPanel->Changed();
        } else {
            SetData(Z, EDistance, 0, 0);
        }
        return;
    }
    // With the pointer on the start point there is no direction to take, so the preview keeps its
    // last shape.
    if (Vec3DEqualTol(pt, P0, LengthTolerance)) return;
    const TVector3D v = pt - P0;
    if (Interactive) {
        // Reversing Z while X stays also reverses the third axis, hence the changed sign of dy
        // below the profile. Height -4 with shifts 2 and 3 becomes length 4 along -N with shifts 2
        // and -3, which puts the top under the pointer.
        const double h = Dot(N, v), dx = Dot(X, v), dy = Dot(Y, v);
        if (h >= 0)
            SetData(N, h, dx, dy);
        else
            SetData(-N, std::abs(h), dx, -dy);
        if (showLength) {
            // The panel shows the slanted length, not the height: a height of 4 with a shift of 3
            // shows 5.
            FPanel->DistanceCE.Value = Len(v);
            FPanel->Changed();
        }
        return;
    }
    // A fixed length: the pointer's line of sight meets the plane of the top.
    const double s = Dot(dir, v);
    const TVector3D top = P0 + N * EDistance;
    const TClickFrame vf = ViewFrame(view);
    TVector3D T;
    // A line of sight parallel to the top plane has no usable meeting point; the pointer is then
    // projected onto the plane along the normal.
    if (!IntersectLinePlane(vf.N, pt, N, top, T) || !std::isfinite(T.x) || !std::isfinite(T.y) || !std::isfinite(T.z))
        T = ProjectPointToPlaneAt(pt, N, top);
    pt = T;
    const double dx = Dot(X, T - P0), dy = Dot(Y, T - P0);
    if (s >= 0)
        SetData(N, EDistance, dx, dy);
    else
        SetData(-N, EDistance, dx, -dy);
}

void TPExtrudeCommand::Place(IView* view, TVector3D& pt) {
    // An oblique click on the start point is ignored and the dragging goes on.
    if (!FPanel->OrthogonalChB.Checked && Vec3DEqualTol(pt, st_point, LengthTolerance)) return;
    Follow(view, pt, false);
    if (FPanel->OrthogonalChB.Checked) LockDirection(false);
    // The dynamic list was given a raw pointer to the preview, so it is cleared before Create
    // passes the ownership on.
    CM().ClearDList();
    App().Listener().DynamicDraw = false;
    Create();
    FCursors.Pop();
    FStep = TExtrudeStep::Profile;
    StartPicking();
}

void TPExtrudeCommand::Create() {
    // The preview itself becomes the finished element; the move leaves extr null, so
    // PreviewElement reports none afterwards.
    std::unique_ptr<TPLElement> made = std::move(extr);
    RegisterMade("Создание элемента вытягивания", std::move(made));
    CM().DrawAll();
}

// Mirrors the end of Place without registering anything: the list is cleared first, then the
// preview it referred to is destroyed.
void TPExtrudeCommand::Abandon() {
    LockDirection(false);
    CM().ClearDList();
    extr.reset();
    FCursors.Pop();
    App().Listener().DynamicDraw = false;
    FStep = TExtrudeStep::Profile;
    StartPicking();
}

void TPExtrudeCommand::Deactivate() {
    StoreCommon();
    StoreSetting("ExtrudeOrthogonal", FPanel->OrthogonalChB.Checked ? 1 : 0);
    StoreSetting("ExtrudeDistance", TVariant(EDistance));
    if (PickMode()) {
        EndPick();
    } else {
        LockDirection(false);
        CM().ClearDList();
        // Must be tested before FStep is reset below, since UnderWay reads it and the cursor was
        // pushed only for the Length step.
        if (UnderWay()) FCursors.Pop();
        App().Listener().DynamicDraw = false;
        FStep = TExtrudeStep::Profile;
    }
    CM().DrawAll();
}

void TPExtrudeCommand::DistanceClick(bool checked) {
    FPanel->DistanceChB.Checked = checked;
    FPanel->DistanceCE.Enabled = checked;
    Interactive = !checked;
    // The value shown becomes the fixed length, so ticking the box after dragging to 12.5 holds
    // 12.5. A shown 0 leaves EDistance as it was.
    const double v = std::abs(FPanel->DistanceCE.Value);
    if (v > 0) EDistance = v;
}

void TPExtrudeCommand::DistanceEntered(double value) {
    const double v = std::abs(value);
    // An entry of -8 gives 8. Zero, infinite and undefined entries keep the former distance, which
    // is then written back over what was typed.
    if (v > 0 && std::isfinite(v)) EDistance = v;
    FPanel->DistanceCE.Value = EDistance;
}

void TPExtrudeCommand::OrthogonalClick(bool checked) {
    FPanel->OrthogonalChB.Checked = checked;
    if (!UnderWay()) return;
    if (checked) {
        LockDirection(true);
        // Straightens the running preview at once by setting both shifts to 0; its side and its
        // length are kept until the pointer moves again.
        extr->Extrusion()->SetData(st_point, extr->Extrusion()->Z_Axe(), V3F(xaxe), extr->Distance(), 0, 0, is_solid,
                                   true);
        extr->OnChange(nullptr);
    } else {
        LockDirection(false);
        if (TDrawAssistant* da = DrawAid()) {
            da->FixCS(true);
            da->Orient(dir, yv);
        }
    }
}

void RegisterExtrudeCommand(TCommandManager& cm) {
    RegisterSolidCommand<TPExtrudeCommand>(cm, "Extrude Element", PlaceCategory, "Создание элемента вытягивания");
    AddSetting(cm, "ExtrudeOrthogonal", 1);
    AddSetting(cm, "KeepProfile", 0);
    AddSetting(cm, "ExtrudeDistance", 0);
    AddElementTypeSetting(cm);
}

}  // namespace cvp
