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
#include "engine/elements/GripReshape.h"
#include "engine/elements/PLHandle.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "infrastructure/uloc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cvp {

using namespace commands;
using namespace solid;

namespace {

constexpr const char* ModifyKey = "Modify 3DElement";
constexpr const char* ModifyOperation = "Модифицирование 3Д элемента";
constexpr double TwoPiValue = 2 * std::numbers::pi;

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
        if (!Element()) return;
        brk = true;
        ApplyModify(pt);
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

TPLElement* TModify3DElementCommand::Element() const {
    TPLFile* f = App().ActiveFile();
    return FId != 0 && f && f->FileId() == FFile ? f->GetElement(FId) : nullptr;
}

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
    m->TakeGrip(*handle);
    App().ClearHandles();
    l.AddCommand(std::move(c), &cd);
}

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

double TModify3DElementCommand::AngleAt(const TVector3D& pt) const { return Vec3DAngle2Pi(sx, Unit(pt - pt1), sz); }

void TModify3DElementCommand::BeginModify() {
    TPLElement* o = Element();
    if (!o || FStarted) return;
    FStarted = true;
    aelement = o->CopyElement();
    FCursors.Push(RubberCursor);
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
        pt1 = pt2;
        if (da) da->SetRotateElementMode(true, pt1, sz, sx);
        CM().DynamicPlace = true;
    } else if (FMode == TModify3DMode::Edit && da) {
        const TGripFollow follow = o->GripFollow(VIndex);
        if (follow.Aid == TGripFollow::AidTurning) {
            da->SetRotateElementMode(true, pt2, sz, sx);
        } else {
            da->SetOrigin(follow.Aid == TGripFollow::AidAtOrigin ? pt1 : pt2);
            da->Orient(sx, sy);
        }
        da->FixCS(true);
        da->Start();
    }
    App().Listener().DynamicDraw = true;
}

void TModify3DElementCommand::MouseMove(const TVector3D& pt) {
    TPLElement* o = Element();
    if (!o || !aelement) return;
    if (FMode == TModify3DMode::Move) {
        CM().Origin = pt - pt1;
    } else if (FMode == TModify3DMode::Rotate) {
        CM().ModMatrix = MatRotationAtPoint(V3F(sz), pt1, AngleAt(pt));
    } else if (FMode == TModify3DMode::Edit) {
        if (Vec3DEqualTol(pt, o->GripFollow(VIndex).MoveFromOrigin ? pt1 : pt2, LengthTolerance)) return;
        // The copy is reshaped from the element's own values.
        auto fresh = o->CopyElement();
        if (!fresh->ReshapeByGrip(Drag(), pt, true)) return;
        CM().ClearDList();
        aelement = std::move(fresh);
        CM().AddDynamicElement(aelement.get(), false);
    }
}

void TModify3DElementCommand::ApplyModify(const TVector3D& pt) {
    TPLElement* o = Element();
    if (!o) return;
    const std::string op = LocStrings().L(ModifyOperation);
    if (FMode == TModify3DMode::Move) {
        if (!Vec3DEqualTol(pt, pt1, LengthTolerance))
            edit::ChangeInPlace(op, {o}, false, [&](TPLElement& e, std::size_t) { e.Translate(pt - pt1, false); });
    } else if (FMode == TModify3DMode::Rotate) {
        const double a = AngleAt(pt);
        if (a > LengthTolerance && a < TwoPiValue - LengthTolerance)
            edit::ChangeInPlace(op, {o}, false, [&](TPLElement& e, std::size_t) { e.Rotate(a, V3F(sz), pt1, false); });
        ReleaseAid();
    } else if (FMode == TModify3DMode::Edit) {
        const TGripFollow follow = o->GripFollow(VIndex);
        const TGripDrag drag = Drag();
        // Tried on a copy first: a point that gives no shape records nothing.
        if (!Vec3DEqualTol(pt, follow.ClickFromOrigin ? pt1 : pt2, LengthTolerance) &&
            o->CopyElement()->ReshapeByGrip(drag, pt, false))
            edit::ChangeInPlace(op, {o}, false, [&](TPLElement& e, std::size_t) { e.ReshapeByGrip(drag, pt, false); });
        if (follow.Aid == TGripFollow::AidTurning) ReleaseAid();
    }
}

void TModify3DElementCommand::Deactivate() {
    CM().Origin = {};
    CM().ModMatrix = IdentityMatrix;
    CM().DynamicPlace = false;
    CM().ClearDList();
    if (FStarted) FCursors.Pop();
    FStarted = false;
    App().Listener().DynamicDraw = false;
    FMode = TModify3DMode::None;
    ReleaseAid();
}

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
    cd->SupportedHTypes = {ht3DElementVertex, htOrigin, htKeyPoint, htAngle, ht3DRotate};
    cd->SupportedElTypes = {etSphere,          etSlab,    etConic, etTorus,   etExtrudedElement,
                            etRevolvedElement, etRectell, etPrism, etPyramid, etTransitionElement};
    cd->Only3DMode = true;
    cm.RegisterCommand(std::move(cd), true);
}

}  // namespace cvp
