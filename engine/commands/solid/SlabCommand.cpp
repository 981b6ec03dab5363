/*
 * Builds a box from an insertion point, a length direction, a width side and a height, with sizes
 * fixed on the panel replacing measured ones. MouseMove and DataPoint share Step, which works out
 * the box for the current PtsCount; a commit also keeps the result for the next stage. Reset can
 * complete the box from fixed rows, and Finish registers or drops it and readies the preview for
 * the next insertion.
 */
#include "engine/commands/solid/SlabCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/common/VectorSupport.h"
#include "engine/elements/PLSlab.h"
#include "infrastructure/uloc.h"

#include <cmath>

namespace cvp {

using namespace commands;
using namespace solid;

namespace {
constexpr const char* InsertionPrompt = "Укажите точку вставки";
}  // namespace

TPlaceSlabCommand::TPlaceSlabCommand() : TPlace3DCommand(LocStrings().L("Параллелепипед"), 100) {
    AddLengthRow("Длина", "SlabLength");
    AddLengthRow("Ширина", "SlabWidth");
    AddLengthRow("Высота", "SlabHeight");
    // Built after the rows, whose values it reads, with row 0 as length, 1 as width and 2 as
    // height. ParamChanged and Step use the same numbering.
    slab = TPLSlab::Slab({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, Par(0), Par(1), Par(2), IsSolid);
    slab->SetGraphicAttributes(App().GAttributes);
    BindPanel(InsertionPrompt, true, true);
}

TPlaceSlabCommand::~TPlaceSlabCommand() = default;

TP3DElement& TPlaceSlabCommand::Preview() { return *slab; }

void TPlaceSlabCommand::ParamChanged(int row) {
    if (row == 0) slab->SetLength(Par(0));
    if (row == 1) slab->SetWidth(Par(1));
    if (row == 2) slab->SetHeight(Par(2));
}

void TPlaceSlabCommand::SetBox(const TVector3D& o, double l, double w, double h) {
    slab->SetParams(o, V3F(sz), V3F(sx), l, w, l, w, h, 0, 0, IsSolid);
}

// Returns false when the point is too close to give a direction or size; DataPoint then stays at
// its stage and waits for another point. Without commit it updates the preview and the measured
// row but leaves sl, sw, sh and p1 alone.
bool TPlaceSlabCommand::Step(IView* view, const TVector3D& pt, bool commit) {
    switch (PtsCount) {
        case 1: {
            const TVector3D v = pt - p1;
            if (Len(v) < LengthTolerance) return false;
            const double l = Fixed(0) ? Par(0) : Len(v);
            const TFrame f = AidFrameAlong(view, v, 0);
            sx = f.X;
            sy = f.Y;
            sz = f.Z;
            // Kept apart from sz, which the width stage may turn over, so that a fixed height
            // still knows which side is above.
            up = f.Z;
            if (!commit) ShowMeasured(0, Len(v));
            SetBox(p1, l, Par(1), Par(2));
            if (commit) sl = l;
            return true;
        }
        case 2: {
            // Dropping the part along sx leaves the pure width. With p1 at the origin and sx along
            // X, the point (7, -3, 0) gives w = (0, -3, 0), a width of 3 and sz = (0, 0, -1): the
            // normal flips so that the base lies on the pointer's side.
            const TVector3D w = ProjectPointToPlaneAt(pt, sx, p1) - p1;
            if (Len(w) < LengthTolerance) return false;
            const double width = Fixed(1) ? Par(1) : Len(w);
            sz = Cross(sx, Unit(w));
            if (!commit) ShowMeasured(1, Len(w));
            SetBox(p1, sl, width, Par(2));
            if (commit) sw = width;
            return true;
        }
        case 3: {
            double d = PointPlaneDistance3D(pt, sz, p1);
            if (std::abs(d) < LengthTolerance) {
                // A point in the base's plane (every point of a plan view) gives no height: a fixed
                // one is taken above the base.
                if (!Fixed(2)) return false;
                d = FixedHeightAbove();
            }
            if (!commit) ShowMeasured(2, std::abs(d));
            HeightBox(d, Fixed(2) ? Par(2) : d, commit);
            return true;
        }
        default: return false;
    }
}

// The height passed on is positive, so a negative distance moves the base instead. With sz along Z
// and p1 at height 0, d = -4 gives a base at -4 and a box 4 high that ends at p1; with the height
// fixed at 10 the base goes to -10.
void TPlaceSlabCommand::HeightBox(double d, double h, bool commit) {
    TVector3D base = p1;
    if (d < 0) {
        h = std::abs(h);
        base = p1 - sz * h;
    }
    SetBox(base, sl, sw, h);
    if (commit) {
        sh = h;
        p1 = base;
    }
}

// When the width stage turned sz against up, the sign is negative. For a height of 5, HeightBox
// then shifts the base by 5 along up and the box runs back down to p1, so it still stands above
// the base.
double TPlaceSlabCommand::FixedHeightAbove() const { return Dot(sz, up) < 0 ? -Par(2) : Par(2); }

void TPlaceSlabCommand::DataPoint(IView* view, const TVector3D& pt) {
    switch (PtsCount) {
        case 0:
            p1 = pt;
            FirstPoint(p1, Fixed(0) ? "Укажите направление оси X" : "Укажите длину");
            break;
        case 1:
            if (!Step(view, pt, true)) return;
            Prompt(Fixed(1) ? "Укажите направление оси Y" : "Укажите ширину");
            // The aid is laid in the base plane for the width, and on sx and sz for the height, so
            // that the pointer can leave the base.
            AidPlace(p1, sx, sy, false);
            PtsCount = 2;
            break;
        case 2:
            if (!Step(view, pt, true)) return;
            AidRotateOnDP(false);
            AidPlace(p1, sx, sz, false);
            Prompt(Fixed(2) ? "Укажите направление оси Z" : "Укажите высоту");
            PtsCount = 3;
            break;
        case 3:
            if (!Step(view, pt, true)) return;
            Finish(true);
            break;
        default: break;
    }
}

void TPlaceSlabCommand::MouseMove(IView* view, const TVector3D& pt) {
    if (PtsCount == 0) {
        slab->SetOrigin(pt);
        return;
    }
    Step(view, pt, false);
}

// A reset completes the box when the sizes still to come are all fixed: three after the first
// point, two after the length, one after the width. After the first point alone the box takes the
// model's X and Z. Otherwise the element is dropped, and with no point given the command ends.
void TPlaceSlabCommand::Reset() {
    switch (PtsCount) {
        case 0: EndCommand(); return;
        case 1:
            if (Fixed(0) && Fixed(1) && Fixed(2)) {
                sx = {1, 0, 0};
                sz = {0, 0, 1};
                SetBox(p1, Par(0), Par(1), Par(2));
                Finish(true);
                return;
            }
            break;
        case 2:
            if (Fixed(1) && Fixed(2)) {
                SetBox(p1, sl, Par(1), Par(2));
                Finish(true);
                return;
            }
            break;
        case 3:
            if (Fixed(2)) {
                HeightBox(FixedHeightAbove(), Par(2), true);
                Finish(true);
                return;
            }
            break;
        default: break;
    }
    Finish(false);
}

// The copy is made first, because SetBox then overwrites the preview with the starting box at the
// origin. AfterElement comes last, as it clears the PtsCount tested here.
void TPlaceSlabCommand::Finish(bool create) {
    if (create && PtsCount > 0) CreateCopy("Создание параллелепипеда", true);
    ShowParams();
    sx = {1, 0, 0};
    sy = {0, 1, 0};
    sz = {0, 0, 1};
    SetBox({0, 0, 0}, Par(0), Par(1), Par(2));
    AfterElement(InsertionPrompt, true);
}

void RegisterSlabCommand(TCommandManager& cm) {
    RegisterSolidCommand<TPlaceSlabCommand>(cm, "Place Slab", PlaceCategory, "Создание параллелепипеда");
    // A default of 0 leaves the row unfixed, so a first run measures all three sizes.
    for (const char* v : {"SlabLength", "SlabWidth", "SlabHeight"}) AddSetting(cm, v, 0);
    AddElementTypeSetting(cm);
}

}  // namespace cvp
