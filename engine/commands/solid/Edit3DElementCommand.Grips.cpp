// "Modify 3DElement": the change of a solid through one of its grips.
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/edit/EditSupport.h"
#include "engine/commands/common/VectorSupport.h"
#include "engine/commands/solid/Edit3DElementCommand.h"
#include "engine/commands/solid/Place3DCommand.h"
#include "engine/commands/solid/SphereCommand.h"
#include "engine/elements/PLConicElement.h"
#include "engine/elements/PLExtrudedElement.h"
#include "engine/elements/PLHandle.h"
#include "engine/elements/PLRevolvedElement.h"
#include "engine/elements/PLSlab.h"
#include "engine/elements/PLSphere.h"
#include "engine/elements/PLTorus.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "infrastructure/uloc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cvp {

using namespace commands;
using namespace solid;

namespace {

// Serves both to register the command and to find a running one, so both uses must share this
// constant.
constexpr const char* ModifyKey = "Modify 3DElement";
constexpr const char* ModifyOperation = "Модифицирование 3Д элемента";
constexpr double TwoPiValue = 2 * std::numbers::pi;
double Deg(double rad) { return rad * 180 / std::numbers::pi; }

// Undoes the aid modes that BeginModify can set. It may run more than once for one change, as
// rotate mode is left only if it is on, and it does nothing without an aid.
void ReleaseAid() {
    TDrawAssistant* da = DrawAid();
    if (!da) return;
    if (da->RotateElementMode()) da->SetRotateElementMode(false, {}, {0, 0, 1}, {1, 0, 0});
    da->SetRotateOnDP(false);
    da->FixCS(false);
}

}  // namespace

TModify3DElementCommand::TModify3DElementCommand() {
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { BeginModify(); };
    ev.OnDeactivateCommand = [this] { Deactivate(); };
    ev.OnMouse_Move = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) { MouseMove(pt); };
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool& brk) {
        // With no element to change the click is left unhandled, as brk stays untouched.
        if (!Element()) return;
        brk = true;
        ApplyModify(pt);
        // Comes last because the listener owns the command: one point makes one change and ends
        // it.
        App().Listener().RemoveCommand(CommandId());
    };
    ev.OnReset = [this](bool& brk) {
        brk = true;
        Reset();
    };
    // The element belongs to the drawing that was active: another one ends the change.
    ev.OnChangeActiveFile = [this](bool&) { Reset(); };
}

TModify3DElementCommand::~TModify3DElementCommand() = default;

// Looks the element up by id on each call instead of keeping a pointer, so one that is gone, or
// whose drawing is no longer active, comes back as null. Callers must test the result.
TPLElement* TModify3DElementCommand::Element() const {
    TPLFile* f = App().ActiveFile();
    return FId != 0 && f && f->FileId() == FFile ? f->GetElement(FId) : nullptr;
}

// Starts the change from a picked grip, one at a time: a second launch while the command runs does
// nothing.
void TModify3DElementCommand::LaunchModify3DElement(TCommandDef& cd, TPLHandle* handle, TSelectionMode,
                                                    const TVector3D&) {
    TPLListener& l = App().Listener();
    TPLCommand* running = nullptr;
    if (!handle || !handle->Element() || l.isCommandExist(ModifyKey, running)) return;
    // Elements of other drawings and of application codes not loaded are not changed.
    const std::string refusal = edit::PickRefusal(*handle->Element(), true);
    if (!refusal.empty()) {
        CM().InfoMessage(refusal);
        return;
    }
    std::unique_ptr<TPLCommand> c = TPLCommand::CreateFromDef(cd, "");
    auto* m = dynamic_cast<TModify3DElementCommand*>(c.get());
    if (!m) return;
    // Copies all it needs from the handle before ClearHandles, after which the handle must not be
    // used. The pointer m refers to the object owned by c, so this also has to come before the
    // move into AddCommand.
    m->TakeGrip(*handle);
    App().ClearHandles();
    l.AddCommand(std::move(c), &cd);
}

// Records the element by file and id, the grip's two points and its axes, and picks the kind of
// change from the handle type. Another type leaves FMode as it was.
void TModify3DElementCommand::TakeGrip(const TPLHandle& h) {
    FFile = h.Element()->FileId();
    FId = h.Element()->ID();
    pt1 = h.Origin();
    pt2 = h.Apoint();
    VIndex = h.HIndex();
    sx = h.XAxe();
    sy = h.YAxe();
    sz = h.ZAxe();
    switch (h.HandleType()) {
        case ht3DElementVertex:
        case htKeyPoint:
        case htAngle: FMode = TModify3DMode::Edit; break;
        case htOrigin: FMode = TModify3DMode::Move; break;
        case ht3DRotate: FMode = TModify3DMode::Rotate; break;
        default: break;
    }
}

// Angle about sz from sx to the direction of pt seen from pt1, in radians within one full turn. In
// rotate mode pt1 is the pivot only after BeginModify has set it.
double TModify3DElementCommand::AngleAt(const TVector3D& pt) const { return Vec3DAngle2Pi(sx, Unit(pt - pt1), sz); }

// Sets up a copy of the element as the moving preview and points the drawing aid at the grip. The
// element itself stays unchanged until ApplyModify.
void TModify3DElementCommand::BeginModify() {
    TPLElement* o = Element();
    // FStarted lets the setup run once and tells Deactivate that there is a cursor to pop.
    if (!o || FStarted) return;
    FStarted = true;
    aelement = o->CopyElement();
    FCursors.Push(RubberCursor);
    // The list gets a plain pointer while aelement keeps ownership, so the list must be cleared
    // before the copy is replaced or freed.
    CM().AddDynamicElement(aelement.get(), false);
    CM().Origin = {};
    CM().ModMatrix = IdentityMatrix;
    TDrawAssistant* da = DrawAid();
    if (FMode == TModify3DMode::Move) {
        if (da) {
            da->SetOrigin(pt1);
            da->Start();
        }
        CM().DynamicPlace = true;
    } else if (FMode == TModify3DMode::Rotate) {
        // The pivot is the handle's second point. AngleAt, the preview matrix and the final
        // rotation all use pt1, so it is replaced here even when there is no aid.
        pt1 = pt2;
        if (da) da->SetRotateElementMode(true, pt1, sz, sx);
        CM().DynamicPlace = true;
    } else if (FMode == TModify3DMode::Edit && da) {
        const bool cornerOrEnd = dynamic_cast<TPLSlab*>(o) != nullptr ||
                                 ((dynamic_cast<TPLConicElement*>(o) || dynamic_cast<TPLTorus*>(o)) && VIndex >= 3);
        // This grip sets the sweep angle of a revolved element, so the aid turns about pt2 instead
        // of working in a plane set by sx and sy.
        if (dynamic_cast<TPLRevolvedElement*>(o) && VIndex == 5) {
            da->SetRotateElementMode(true, pt2, sz, sx);
        } else {
            const bool revolution = dynamic_cast<TPLRevolvedElement*>(o) != nullptr;
            da->SetOrigin(cornerOrEnd || (revolution && VIndex != 4) ? pt1 : pt2);
            da->Orient(sx, sy);
        }
        da->FixCS(true);
        da->Start();
    }
    App().Listener().DynamicDraw = true;
}

// Move and rotate leave the copy alone and change only the offset or matrix it is drawn with; an
// edit replaces the copy by a reshaped one.
void TModify3DElementCommand::MouseMove(const TVector3D& pt) {
    TPLElement* o = Element();
    if (!o || !aelement) return;
    if (FMode == TModify3DMode::Move) {
        CM().Origin = pt - pt1;
    } else if (FMode == TModify3DMode::Rotate) {
        CM().ModMatrix = MatRotationAtPoint(V3F(sz), pt1, AngleAt(pt));
    } else if (FMode == TModify3DMode::Edit) {
        const bool atPosition = dynamic_cast<TPLTorus*>(o) || dynamic_cast<TPLExtrudedElement*>(o);
        if (Vec3DEqualTol(pt, atPosition ? pt1 : pt2, LengthTolerance)) return;
        // The copy is reshaped from the element's own values.
        auto fresh = o->CopyElement();
        // A point that gives no shape keeps the last good preview on screen.
        if (!Reshape(*fresh, pt, true)) return;
        // Clears the list first, since it still points to the copy that the next line frees.
        CM().ClearDList();
        aelement = std::move(fresh);
        CM().AddDynamicElement(aelement.get(), false);
    }
}

// Makes the change on the element itself, through ChangeInPlace under one operation name. A point
// that changes nothing skips that call.
void TModify3DElementCommand::ApplyModify(const TVector3D& pt) {
    TPLElement* o = Element();
    if (!o) return;
    const std::string op = LocStrings().L(ModifyOperation);
    if (FMode == TModify3DMode::Move) {
        if (!Vec3DEqualTol(pt, pt1, LengthTolerance))
            edit::ChangeInPlace(op, {o}, false, [&](TPLElement& e, std::size_t) { e.Translate(pt - pt1, false); });
    } else if (FMode == TModify3DMode::Rotate) {
        const double a = AngleAt(pt);
        // An angle near 0 or near a full turn is no rotation, so both ends of the range are left
        // out.
        if (a > LengthTolerance && a < TwoPiValue - LengthTolerance)
            edit::ChangeInPlace(op, {o}, false, [&](TPLElement& e, std::size_t) { e.Rotate(a, V3F(sz), pt1, false); });
        ReleaseAid();
    } else if (FMode == TModify3DMode::Edit) {
        const bool revolution = dynamic_cast<TPLRevolvedElement*>(o) != nullptr;
        // Tried on a copy first: a point that gives no shape records nothing.
        if (!Vec3DEqualTol(pt, revolution ? pt2 : pt1, LengthTolerance) && Reshape(*o->CopyElement(), pt, false))
            edit::ChangeInPlace(op, {o}, false, [&](TPLElement& e, std::size_t) { Reshape(e, pt, false); });
        if (revolution && VIndex == 5) ReleaseAid();
    }
}

// Reshapes e by the grip VIndex dragged to P, choosing by the element's class. A false result
// means that no shape came out and e is unchanged, which lets callers try a point. Classes and
// grips without a branch also give false.
bool TModify3DElementCommand::Reshape(TPLElement& e, const TVector3D& P, bool preview) const {
    const TVector3D d = P - pt2;
    if (auto* s = dynamic_cast<TPLSphere*>(&e)) {
        if (VIndex <= 2) {
            // Only the part along the grip's axis counts, on either side: sx = (1,0,0) and d =
            // (-4,3,0) give radius 4.
            const double r = std::abs(Dot(sx, d));
            if (r < LengthTolerance) return false;
            if (VIndex == 0) s->SetRadius1(r);
            if (VIndex == 1) s->SetRadius2(r);
            if (VIndex == 2) s->SetRadius3(r);
            return true;
        }
        TVector3D u = Vec3DProjection(sx, d);
        // Folds the point onto the sx side, so points mirrored across the axis give the same
        // latitude: along sx and sy, d = (-3, 2) becomes w = (3, 2).
        if (!Vec3DSameDirection(u, sx, LengthTolerance)) u = -u;
        const TVector3D w = u + Vec3DProjection(sy, d);
        // The plain angle of w is not yet the latitude when the radii differ, so it is converted
        // with radii 1 and 3.
        const double lambda = EllipseLatitude(Vec3DAngle2Pi(sx, w, sz), s->Radius1(), s->Radius3());
        const double l1 = s->Latitude1(), l2 = s->Latitude2();
        // The two latitudes do not pass each other.
        if (VIndex == 3) s->SetLatitude1(l2 - lambda < LengthTolerance ? l2 : lambda);
        // With l1 = 0.5 and lambda = 0.3 the difference is negative, so the second latitude stops
        // at 0.5.
        if (VIndex == 4) s->SetLatitude2(lambda - l1 < LengthTolerance ? l1 : lambda);
        return true;
    }
    if (auto* b = dynamic_cast<TPLSlab*>(&e)) {
        const double u = Dot(sx, d), v = Dot(sy, d), w = Dot(sz, d);
        // A box flat in one direction is no box: the grip waits for a point off the faces.
        if (std::abs(u) < LengthTolerance || std::abs(v) < LengthTolerance || std::abs(w) < LengthTolerance)
            return false;
        // pt2 is the corner that stays. A negative extent moves the origin instead of giving a
        // negative size: u = -3, v = 2, w = 4 put it at pt2 - 3 * sx with sizes 3, 2 and 4.
        const TVector3D origin = pt2 + sx * std::min(u, 0.0) + sy * std::min(v, 0.0) + sz * std::min(w, 0.0);
        const bool solid = preview ? false : b->Solid();
        // Base and top get the same sizes and no offsets, so the result is a straight box.
        b->SetParams(origin, V3F(sz), V3F(sx), std::abs(u), std::abs(v), std::abs(u), std::abs(v), std::abs(w), 0, 0,
                     solid);
        return true;
    }
    if (auto* c = dynamic_cast<TPLConicElement*>(&e)) {
        const double x = Dot(sx, d);
        switch (VIndex) {
            case 0: c->SetRadius1(std::abs(x)); break;
            case 1: c->SetRadius2(std::abs(x)); break;
            case 2: {
                const double r1 = c->Radius1(), r2 = c->Radius2();
                // Without this test two zero radii would divide by zero below.
                if (r1 + r2 < LengthTolerance) return false;
                // Scales both radii by one factor, keeping their ratio, so that their mean becomes
                // |x|: radii 4 and 2 with x = 6 give k = 2 and radii 8 and 4.
                const double k = std::abs(2 * x / (r1 + r2));
                c->SetRadius1(k * r1);
                c->SetRadius2(k * r2);
                break;
            }
            case 3: c->SetPointStart(P); break;
            case 4: c->SetPointEnd(P); break;
            default: return false;
        }
        return true;
    }
    if (auto* t = dynamic_cast<TPLTorus*>(&e)) {
        // A closed ring has no ends to drag, so its end grips change only the radius.
        const bool open = 360 - t->Angle() > ParameterTolerance;
        const TVector3D C = t->Origin();
        if (VIndex == 0) {
            if (open) {
                const TVector3D D = Unit(P - C);
                const double a = Deg(Vec3DAngle2Pi(sx, D, sz));
                const double angle = t->Angle();
                // The dragged direction becomes the new X axis, from which the sweep starts.
                t->SetAxes(V3F(D), V3F(Cross(sz, D)), V3F(sz));
                // The far end stays in place, so the sweep loses what the start gains. With a
                // sweep of 90, a start moved by 30 leaves 60; moved by 120, past the end, it gives
                // 90 + 360 - 120 = 330.
                t->SetAngle(angle - a > ParameterTolerance ? angle - a : angle + 360 - a);
            }
            t->SetRadius1(Len(P - pt2));
        } else if (VIndex == 1) {
            t->SetRadius2(Len(P - pt2));
        } else if (VIndex == 2) {
            if (open) {
                // The start stays, so the new sweep is measured from the torus's own X axis. A
                // point back on that axis keeps the old sweep.
                const double a = Vec3DAngle2Pi(V3(t->X_Axe()), Unit(P - C), sz);
                if (a > ParameterTolerance) t->SetAngle(Deg(a));
            }
            t->SetRadius1(Len(P - pt2));
        }
        return true;
    }
    if (auto* x = dynamic_cast<TPLExtrudedElement*>(&e)) {
        // The offset is added to the point e already has, so e must hold the original shape: drags
        // to offsets 2 and then 3 must end at 3, not 5.
        if (VIndex == 3) x->SetPointStart(x->PointStart() + (P - pt1));
        if (VIndex == 4) x->SetPointEnd(x->PointEnd() + (P - pt1));
        return VIndex == 3 || VIndex == 4;
    }
    if (auto* r = dynamic_cast<TPLRevolvedElement*>(&e)) {
        if (VIndex == 4) {
            const TVector3D dir = Unit(P - pt2);
            // A unit vector has length 1, so this only tells a real direction from none, when P
            // lies on pt2.
            if (Len(dir) < 0.5) return false;
            r->SetDirection(V3F(dir));
            return true;
        }
        if (VIndex == 5) {
            const double a = Deg(Vec3DAngle2Pi(sx, P - pt2, sz));
            // A sweep of nearly zero would leave no body, so the point is refused.
            if (a < LengthTolerance) return false;
            r->SetAngle(a);
            return true;
        }
    }
    return false;
}

// Puts back the shared drawing state that BeginModify and MouseMove changed, since the command
// manager and the listener serve other commands too.
void TModify3DElementCommand::Deactivate() {
    CM().Origin = {};
    CM().ModMatrix = IdentityMatrix;
    CM().DynamicPlace = false;
    CM().ClearDList();
    // Pops only what BeginModify pushed; an activation that found no element pushed nothing.
    if (FStarted) FCursors.Pop();
    FStarted = false;
    App().Listener().DynamicDraw = false;
    FMode = TModify3DMode::None;
    ReleaseAid();
}

// Drops the change without touching the element. The list is cleared before the copy it points to
// is freed, and the command removes itself last.
void TModify3DElementCommand::Reset() {
    CM().ClearDList();
    aelement.reset();
    ReleaseAid();
    App().Listener().RemoveCommand(CommandId());
}

void RegisterEdit3DElementCommands(TCommandManager& cm) {
    RegisterSolidCommand<TEdit3DElementCommand>(cm, "Edit 3DElement", EditCategory, "Изменение свойств 3Д элемента");
    auto cd = TCommandDef::CreateCommandDef(CommandClassOf<TModify3DElementCommand>(), ModifyKey, EditCategory,
                                            LocStrings().L(ModifyOperation), true);
    cd->HLP = TModify3DElementCommand::LaunchModify3DElement;
    // Each type here has a case in TakeGrip; one added without a case would start a command with
    // no mode set.
    cd->SupportedHTypes = {ht3DElementVertex, htOrigin, htKeyPoint, htAngle, ht3DRotate};
    cd->SupportedElTypes = {etSphere,          etSlab,    etConic, etTorus,   etExtrudedElement,
                            etRevolvedElement, etRectell, etPrism, etPyramid, etTransitionElement};
    cd->Only3DMode = true;
    cm.RegisterCommand(std::move(cd), true);
}

}  // namespace cvp
