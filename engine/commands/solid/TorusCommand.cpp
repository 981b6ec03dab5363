/*
 * Places a torus by a start point on its ring, a point towards the centre and a point for the
 * sweep and pipe radius. Centre works out the second step and Sweep the third, for both pointer
 * moves and taken points. PtsCount holds the step, while p2 and the axes sx, sy, sz are set by the
 * second point and must be in place before Sweep runs. Finish creates the element if asked, then
 * clears the preview state for the next torus.
 */
#include "engine/commands/solid/TorusCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/common/VectorSupport.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLTorus.h"
#include "infrastructure/uloc.h"

#include <cmath>
#include <numbers>

namespace cvp {

using namespace commands;
using namespace solid;

namespace {
constexpr const char* StartPrompt = "Укажите начальную точку";
constexpr double TwoPiValue = 2 * std::numbers::pi;
// The smallest sweep of the torus in degrees.
constexpr double MinSweepAngle = 0.0001;
double Deg(double rad) { return rad * 180 / std::numbers::pi; }
}  // namespace

TPlaceTorusCommand::TPlaceTorusCommand() : TPlace3DCommand("Тор", 60) {
    AddLengthRow("Радиус тора", "TorusRadius");
    AddLengthRow("Радиус трубы", "TorusPipeRadius");
    // An angle of 0 in the settings means a free row, and the torus is then drawn with the full
    // 360 degrees.
    const double a = NumberSetting("TorusAngle", 0);
    FPanel->AddSpinEdit("Угол", true, a > LengthTolerance, a, 360, MinSweepAngle, 360);
    FVars.push_back("TorusAngle");
    torus = TPLTorus::Torus({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, Par(0), Par(1), Fixed(2) ? Par(2) : 360, IsSolid);
    // A plain circle that stands in for the torus at the second step while the pipe radius is
    // still unknown.
    dynam_arc = TPLCurve::Arc({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1, 1, 0, 360);
    dynam_arc->SetGraphicAttributes(App().GAttributes);
    dynam_arc->SetLineWidth(1);
    dynam_arc->SetLineStyle(61166);
    BindPanel(StartPrompt, false, false);
}

TPlaceTorusCommand::~TPlaceTorusCommand() = default;

TP3DElement& TPlaceTorusCommand::Preview() { return *torus; }

void TPlaceTorusCommand::ParamChanged(int row) {
    if (row == 0) torus->SetRadius1(Par(0));
    if (row == 1) torus->SetRadius2(Par(1));
    if (row == 2) torus->SetAngle(Par(2));
}

// Puts the centre at distance r1 from p1 towards pt, so the ring passes through p1. With p1 = (10,
// 0, 0), pt = (4, 0, 0) and r1 fixed at 2, the centre is (8, 0, 0); with r1 measured as 6 it is pt
// itself. The frame's first axis runs from the centre to p1, where the sweep starts. On false the
// outputs are not written.
bool TPlaceTorusCommand::Centre(IView* view, const TVector3D& pt, double r1, TVector3D& centre, TFrame& f) const {
    const TVector3D v = p1 - pt;
    if (Len(v) < LengthTolerance) return false;
    const TVector3D n = Unit(v);
    centre = p1 - n * r1;
    f = AidFrameAlong(view, n, 0);
    return true;
}

bool TPlaceTorusCommand::Sweep(const TVector3D& pt, bool rubber) {
    const TVector3D w = pt - p2;
    if (Len(w) < LengthTolerance) return false;
    const TVector3D m = Unit(w);
    // The pipe radius is how far the point's distance from the centre differs from the ring
    // radius: for a ring of 10, points at 13 and at 7 both give 3.
    tr2 = Fixed(1) ? Par(1) : std::abs(tr1 - Len(w));
    if (rubber) ShowMeasured(1, tr2);
    // A point in the ring's plane is measured about sz. One off that plane tilts the torus into
    // the plane through sx and the point.
    const TVector3D r = Vec3DPerpendicular(m, sz, LengthTolerance) ? sz : Unit(Cross(sx, m));
    tang = Vec3DAngle2Pi(sx, m, r);
    if (Fixed(2)) {
        // With the sweep fixed, the point chooses only its side. At 270 degrees the normal is
        // reversed, so a fixed 90 runs from the start towards the point and not away from it.
        const TVector3D normal = tang - std::numbers::pi > ParameterTolerance ? -r : r;
        torus->SetParams(p2, V3F(normal), V3F(sx), tr1, tr2, Par(2), IsSolid);
        return true;
    }
    if (rubber) {
        // Passing the start direction from above keeps the full turn.
        if (last_ang - tang > std::numbers::pi && tang < AngleTolerance) tang = TwoPiValue;
        // The corrected angle is kept, so a pointer resting on the start direction goes on giving
        // 360 and does not fall back to 0.
        last_ang = tang;
        ShowMeasured(2, Deg(tang));
    } else if (tang < AngleTolerance) {
        tang = TwoPiValue;
    }
    torus->SetParams(p2, V3F(r), V3F(sx), tr1, tr2, Deg(tang), IsSolid);
    return true;
}

void TPlaceTorusCommand::DataPoint(IView* view, const TVector3D& pt) {
    switch (PtsCount) {
        case 0:
            p1 = pt;
            Prompt("Укажите центральную точку");
            PushRubber();
            AidRotateOnDP(true);
            PtsCount = 1;
            // With the pipe radius fixed, the torus can be shown at once; otherwise the circle is.
            if (Fixed(1))
                CM().AddDynamicElement(torus.get(), true);
            else
                CM().AddDynamicElement(dynam_arc.get(), true);
            App().Listener().DynamicDraw = true;
            break;
        case 1: {
            tr1 = Fixed(0) ? Par(0) : Len(p1 - pt);
            TFrame f;
            if (!Centre(view, pt, tr1, p2, f)) return;
            Prompt(Fixed(0) ? "Укажите величину угла" : "Укажите величину угла и радиуса образующей");
            // Swaps the circle for the torus. With a fixed pipe radius the torus is in the list
            // already and must not be added twice.
            if (!Fixed(1)) {
                CM().ClearDList();
                CM().AddDynamicElement(torus.get(), true);
            }
            sx = f.X;
            sy = f.Y;
            sz = f.Z;
            torus->SetParams(p2, V3F(sz), V3F(sx), tr1, Par(1), Fixed(2) ? Par(2) : 360, IsSolid);
            if (TDrawAssistant* da = DrawAid()) {
                da->SetOrigin(p2);
                da->Orient(sx, sy);
                da->SetAngleMode();
                da->FixPlane(true);
            }
            // Clears the angle left by an earlier torus. A leftover 350 degrees would make a first
            // move along the start direction count as a full turn.
            last_ang = 0;
            PtsCount = 2;
            break;
        }
        case 2:
            if (!Sweep(pt, false)) return;
            // A point on the ring leaves no pipe (and a ring too small no torus): nothing to
            // draw or pick. The point is asked for again.
            if (!torus->Geometry() || torus->Geometry()->IsInvalid()) {
                Prompt("Тор без толщины не создается. " +
                       std::string(Fixed(0) ? "Укажите величину угла" : "Укажите величину угла и радиуса образующей"));
                return;
            }
            // Finish creates the torus only at this count.
            PtsCount = 3;
            Finish(true);
            break;
        default: break;
    }
}

// At the second step the centre and frame stay in locals, so p2 and the axes change only when the
// point is taken.
void TPlaceTorusCommand::MouseMove(IView* view, const TVector3D& pt) {
    if (PtsCount == 1) {
        tr1 = Fixed(0) ? Par(0) : Len(p1 - pt);
        ShowMeasured(0, tr1);
        TVector3D c;
        TFrame f;
        if (!Centre(view, pt, tr1, c, f)) return;
        if (Fixed(1))
            torus->SetParams(c, V3F(f.Z), V3F(f.X), tr1, Par(1), Fixed(2) ? Par(2) : 360, IsSolid);
        else
            dynam_arc->SetParams(c, V3F(f.Z), V3F(f.X), tr1, tr1, 0, 360, true);
    } else if (PtsCount == 2) {
        Sweep(pt, true);
    }
}

// Once a point is given, a reset drops the torus even if all rows are fixed; the command itself
// goes on.
void TPlaceTorusCommand::Reset() {
    if (PtsCount == 0) {
        EndCommand();
        return;
    }
    Finish(false);
}

// The copy comes first, while the torus still holds the placed shape.
void TPlaceTorusCommand::Finish(bool create) {
    if (create && PtsCount == 3) CreateCopy("Создание тора", false);
    PtsCount = 0;
    ShowParams();
    sx = {1, 0, 0};
    sy = {0, 1, 0};
    sz = {0, 0, 1};
    torus->SetParams({0, 0, 0}, V3F(sz), V3F(sx), Par(0), Par(1), Fixed(2) ? Par(2) : 360, IsSolid);
    // Empties the list so that the next first point can add its own preview without a leftover.
    CM().ClearDList();
    AfterElement(StartPrompt, false);
}

void RegisterTorusCommand(TCommandManager& cm) {
    RegisterSolidCommand<TPlaceTorusCommand>(cm, "Place Torus", PlaceCategory, "Создание тора");
    // The 0 default leaves the angle row free in the constructor.
    for (const char* v : {"TorusRadius", "TorusPipeRadius", "TorusAngle"}) AddSetting(cm, v, 0);
    AddElementTypeSetting(cm);
}

}  // namespace cvp
