/*
 * Builds a cone from successive points, with PtsCount telling which value the next point gives.
 * From the first point on, pointer moves and data points both go through Step, which reshapes the
 * single preview cone; DataPoint then picks the next state, prompt and aid placement. Finish makes
 * the element from the preview and sets the preview back for the next cone. Panel rows are
 * addressed by index throughout: 0 and 1 are the radii, 2 the height, 3 and 4 the offsets.
 */
#include "engine/commands/solid/ConicCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/common/VectorSupport.h"
#include "engine/elements/PLConicElement.h"
#include "infrastructure/uloc.h"

namespace cvp {

using namespace commands;
using namespace solid;

namespace {
constexpr const char* CentrePrompt = "Укажите центральную точку";
constexpr const char* TurnPrompt = "Укажите угол вращения";
const TFrame World;
}  // namespace

TPlaceConicCommand::TPlaceConicCommand() : TPlace3DCommand(LocStrings().L("Конус"), 150) {
    auto& loc = LocStrings();
    // The order of these calls defines the indices used by Par, Fixed, ShowMeasured and
    // ParamChanged; moving a row means changing them all.
    AddLengthRow(loc.L("Радиус1"), "ConicRadius1");
    AddLengthRow(loc.L("Радиус2"), "ConicRadius2");
    AddLengthRow(loc.L("Высота"), "ConicHeight");
    AddLengthRow(loc.L("Смещение X"), "ConicDX");
    AddLengthRow(loc.L("Смещение Y"), "ConicDY");
    // Has to follow the rows, since Par reads their values.
    cone = TPLConicElement::CutCone({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, Par(0), Par(1), Par(2), Par(3), Par(4), 0, 0,
                                    IsSolid);
    BindPanel(CentrePrompt, true, true);
}

TPlaceConicCommand::~TPlaceConicCommand() = default;

TP3DElement& TPlaceConicCommand::Preview() { return *cone; }

void TPlaceConicCommand::ParamChanged(int row) {
    switch (row) {
        case 0: cone->SetRadius1(Par(0)); break;
        case 1: cone->SetRadius2(Par(1)); break;
        case 2: cone->SetHeight(Par(2)); break;
        case 3: cone->SetDeltaX(Par(3)); break;
        case 4: cone->SetDeltaY(Par(4)); break;
        default: break;
    }
}

// The offsets come straight from the panel here, so callers pass only what the points can change.
void TPlaceConicCommand::SetCone(const TVector3D& o, const TVector3D& z, const TVector3D& x, double r1, double r2,
                                 double h) {
    cone->SetParams(o, V3F(z), V3F(x), r1, r2, h, Par(3), Par(4), 0, 0, IsSolid);
}

// Returns false, leaving the cone and the frame alone, when the point is too close to its
// reference to give a length or direction. With commit false it also shows the measured value on
// the panel; the state it stores is overwritten by the next move.
bool TPlaceConicCommand::Step(IView* view, const TVector3D& pt, bool commit) {
    switch (PtsCount) {
        case 1: {
            const TVector3D v = pt - p1;
            if (Len(v) < LengthTolerance) return false;
            // A fixed radius wins over the distance, and the point then gives only the X
            // direction: with 5 fixed and a point 8 away, cr1 is 5.
            cr1 = Fixed(0) ? Par(0) : Len(v);
            const TFrame f = AidFrameAlong(view, v, 0);
            sx = f.X;
            sy = f.Y;
            sz = f.Z;
            if (!commit) ShowMeasured(0, Len(v));
            SetCone(p1, sz, sx, cr1, Par(1), Par(2));
            return true;
        }
        case 2: {
            const TVector3D v = pt - p1;
            if (Len(v) < LengthTolerance) return false;
            ch = Fixed(2) ? Par(2) : Len(v);
            // Starts from World, not from the frame of the radius step, so the X direction found
            // there is not kept; the turn is settled in step 4.
            const TFrame f = TurnFrame(World, v, 2);
            sx = f.X;
            sy = f.Y;
            sz = f.Z;
            if (!commit) ShowMeasured(2, Len(v));
            SetCone(p1, sz, sx, cr1, Par(1), ch);
            // Read back from the cone after SetCone, because the next steps measure from the end
            // point of the cone as it now stands.
            p2 = cone->PointEnd();
            return true;
        }
        case 3: {
            const double d = Len(pt - p2);
            if (d < LengthTolerance) return false;
            cr2 = d;
            if (!commit) ShowMeasured(1, d);
            SetCone(p1, sz, sx, cr1, cr2, ch);
            return true;
        }
        case 4: {
            // Only the part of the point square to the axis can turn the cone, so it is dropped
            // onto the plane through p2 first. A point on the axis gives no turn and is refused.
            const TVector3D q = ProjectPointToPlaneAt(pt, sz, p2);
            if (Len(q - p2) < LengthTolerance) return false;
            const TFrame f = TurnFrame({sx, sy, sz}, q - p2, 0);
            // A preview must not store its frame: each move turns from the frame of the height
            // step, and a reset can return to it.
            if (commit) {
                sx = f.X;
                sy = f.Y;
                sz = f.Z;
            }
            SetCone(p1, f.Z, f.X, cr1, cr2, ch);
            return true;
        }
        default: return false;
    }
}

void TPlaceConicCommand::DataPoint(IView* view, const TVector3D& pt) {
    switch (PtsCount) {
        case 0:
            p1 = pt;
            FirstPoint(p1, Fixed(0) ? "Укажите направление оси X" : "Укажите радиус нижнего основания");
            break;
        case 1:
            // A refused point leaves PtsCount unchanged, so the same value is asked for again.
            if (!Step(view, pt, true)) return;
            Prompt(Fixed(2) ? "Укажите направление элемента" : "Укажите высоту");
            AidPlace(p1, sx, sz, true);
            PtsCount = 2;
            break;
        case 2:
            if (!Step(view, pt, true)) return;
            if (Fixed(1) && Fixed(3) && Fixed(4)) {
                Finish(true);
                return;
            }
            AidRotateOnDP(false);
            AidPlace(Fixed(1) ? p1 : p2, sx, sy, true);
            // A fixed top radius skips state 3, which would otherwise set cr2, so cr2 is taken
            // from the panel here.
            if (Fixed(1)) {
                cr2 = Par(1);
                Prompt(TurnPrompt);
                PtsCount = 4;
            } else {
                Prompt("Укажите радиус верхнего основания");
                PtsCount = 3;
            }
            break;
        case 3:
            if (!Step(view, pt, true)) return;
            AidPlace(p1, sx, sy, true);
            Prompt(TurnPrompt);
            PtsCount = 4;
            break;
        case 4:
            if (!Step(view, pt, true)) return;
            Finish(true);
            break;
        default: break;
    }
}

void TPlaceConicCommand::MouseMove(IView* view, const TVector3D& pt) {
    if (PtsCount == 0) {
        // Before the first point the whole cone follows the pointer, upright in the World frame.
        SetCone(pt, World.Z, World.X, Par(0), Par(1), Par(2));
        return;
    }
    Step(view, pt, false);
}

void TPlaceConicCommand::Reset() {
    bool complete = false;
    switch (PtsCount) {
        case 0: EndCommand(); return;
        case 1:
            complete = Fixed(0) && Fixed(1) && Fixed(2) && Fixed(3) && Fixed(4);
            // Previews of the radius step may have turned the frame, so the cone made from fixed
            // values alone goes back to the World axes.
            if (complete) {
                sx = World.X;
                sy = World.Y;
                sz = World.Z;
                SetCone(p1, sz, sx, Par(0), Par(1), Par(2));
            }
            break;
        case 2:
            complete = Fixed(1) && Fixed(2) && Fixed(3) && Fixed(4);
            // The height point is missing, so the height comes from the panel, while the axis is
            // the one last held in the frame.
            if (complete) SetCone(p1, sz, sx, cr1, Par(1), Par(2));
            break;
        case 3:
            complete = Fixed(2) && Fixed(3) && Fixed(4);
            if (complete) SetCone(p1, sz, sx, cr1, cr2, ch);
            break;
        case 4:
            // Rebuilt from the stored frame, which drops the turn shown by the last pointer move.
            complete = Fixed(3) && Fixed(4);
            if (complete) SetCone(p1, sz, sx, cr1, cr2, ch);
            break;
        default: break;
    }
    Finish(complete);
}

void TPlaceConicCommand::Finish(bool create) {
    // Must come before SetParams below, which overwrites the shape just built.
    if (create && PtsCount > 0) CreateCopy("Создание конуса", false);
    ShowParams();
    // An offset that is not fixed does not carry over: the preview for the next cone starts with 0
    // there.
    const double cdx = Fixed(3) ? Par(3) : 0, cdy = Fixed(4) ? Par(4) : 0;
    cone->SetParams({0, 0, 0}, V3F(World.Z), V3F(World.X), Par(0), Par(1), Par(2), cdx, cdy, 0, 0, IsSolid);
    AfterElement(CentrePrompt, true);
}

void RegisterConicCommand(TCommandManager& cm) {
    RegisterSolidCommand<TPlaceConicCommand>(cm, "Place Conic", PlaceCategory, "Создание конуса");
    // The same names as the rows in the constructor; the two lists must agree.
    for (const char* v : {"ConicRadius1", "ConicRadius2", "ConicHeight", "ConicDX", "ConicDY"}) AddSetting(cm, v, 0);
    AddElementTypeSetting(cm);
}

}  // namespace cvp
