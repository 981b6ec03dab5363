// "Modify 2D" on texts, dimensions and callouts: a text's place or width, one defining point of a
// dimension, a callout's frame or one of its leader points.
#include "engine/annotation/DimensionStyle.h"
#include "engine/annotation/PLCallOut.h"
#include "engine/annotation/PLDimension.h"
#include "engine/annotation/PLLeader.h"
#include "engine/annotation/PLText.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/edit/EditSupport.h"
#include "engine/commands/edit/Modify2DCommand.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"
#include "infrastructure/uloc.h"

#include <cmath>

namespace cvp {

using namespace commands;
using namespace edit;

namespace {

// A squared length not above this is zero (LengthTolerance squared, as written).
constexpr double LengthSqrTolerance = 1e-14;

// Some coordinate of a and b differs by tol or more.
bool Differ(const TVector3D& a, const TVector3D& b, double tol) {
    return std::abs(a.x - b.x) >= tol || std::abs(a.y - b.y) >= tol || std::abs(a.z - b.z) >= tol;
}

bool IsAngular(TDimensionType t) { return t == dtAngular || t == dtAngleBetween; }

// The foot of the perpendicular from p on the line through a and b (a itself when they meet).
TVector3D Foot(const TVector3D& p, const TVector3D& a, const TVector3D& b) {
    const TVector3D d = b - a;
    const double l2 = Vec3DLengthSqr(d);
    if (l2 < LengthSqrTolerance) return a;
    return Vec3DAdd(a, Vec3DScale(d, Vec3DDot(p - a, d) / l2));
}

}  // namespace

void TModify2DElement::PickText(TPLText& text) {
    if (PickMode()) EndPick();
    FMode = mdText;
    Origin = PickPoint;
    sx = Vector3FTo3D(text.X_Axe());
    sy = Vec3DCross(Vector3FTo3D(text.Normal()), sx);
    std::unique_ptr<TPLElement> copy = text.CopyElement();
    FDynamic = copy.get();
    CM().AddDynamicElement(std::move(copy), false);
    AidFrame(true);
    if (resize)
        if (TDrawAssistant* da = commands::DrawAid()) da->FixCS(true);
    started = true;
    App().Listener().ACPromptMessage = "Подтвердить";
    FCursors.Push(RubberBandCursor);
    App().Listener().DynamicDraw = true;
}

void TModify2DElement::PickDimension(TPLDimension& dim) {
    ModifyDL = ModifySP = ModifyLP = ModifyEP = ModifyCP = ModifyCE = ModifyLL = false;
    std::unique_ptr<TPLElement> copy = dim.CopyElement();
    TPLDimension* dd = copy ? copy->AsDimension() : nullptr;
    if (!dd) return;
    FDynamic = dd;
    const TDimensionType kind = dd->DimType();
    Origin = PickPoint;
    TPLElement* sub = PickedElement;
    if (HandleMode && sub && sub->Owner() && sub->Owner()->AsCallout()) {
        // A grip of the callout that is the dimension's label.
        TPLCallOut* oc = dim.LabelCallOut();
        TPLCallOut* dc = dd->LabelCallOut();
        if (oc && dc) {
            ModifyCE = true;
            ChooseLeaderPoint(*oc, *dc);
            if (!ModifyLL && dc->LeadersCount() > 0) dc->GetLeader(0)->SetStartPoint(dd->ExtP());
        }
    } else if (HandleMode) {
        switch (VIndex) {
            case 0: ModifyLP = true; break;
            case 1: ModifySP = true; break;
            case 2: ModifyEP = true; break;
            case 3: ModifyDL = true; break;
            case 4: ModifyCP = true; break;
            default: break;
        }
    } else {
        // The picked part of the dimension (a part of its label callout counts as the label).
        TPLElement* part = sub;
        while (part && part->Owner() && part->Owner() != &dim) part = part->Owner();
        switch (dim.DefineSubElement(part)) {
            case 0: ModifyLP = true; break;
            case 1:
            case 3:
            case 5:
            case 6: ModifyDL = true; break;
            case 2: ModifySP = true; break;
            case 4: ModifyEP = true; break;
            default: break;
        }
    }
    sx = Vector3FTo3D(dd->X_Axe());
    sy = Vector3FTo3D(dd->Y_Axe());
    const bool calloutLabel = dd->Style() && dd->Style()->Settings().CalloutAsLabel;
    if (ModifyCE) {
        // The callout's point is the reference, as chosen above.
    } else if (ModifyLP) {
        dd->SetTextPlacement(tpManual);
        if (TPLText* t = dd->LabelTextObj()) Origin = t->Origin();
    } else if (ModifyDL) {
        if (kind == dtLinear || kind == dtLinearSegment) {
            TVector3D a, b;
            const TPLinearElement* line = dd->DimensionLine1();
            if (line) {
                a = line->StartPoint();
                b = line->EndPoint();
                Origin = Foot(PickPoint, a, b);
            }
        } else {
            Origin = dd->ExtP();
        }
    } else if (ModifySP || ModifyEP) {
        Origin = ModifySP ? dd->StartP() : dd->EndP();
        if (!calloutLabel) dd->SetTextPlacement(tpAuto);
        if (IsAngular(kind)) {
            // The ext point goes onto the start ray at its distance from the centre.
            const TVector3D c = dd->CenterP();
            const double r = Vec3DDistance(dd->ExtP(), c);
            dd->SetExtP(Vec3DAdd(c, Vec3DScale(Vec3DNormalize(dd->StartP() - c), r)));
        }
    }
    CM().AddDynamicElement(std::move(copy), true);
    started = true;
    FMode = mdDimension;
    if (PickMode()) EndPick();
    TDrawAssistant* da = commands::DrawAid();
    if (IsAngular(kind)) {
        Origin = dd->CenterP();
        if (da) da->SetAngleMode();
    }
    if (da && da->Active()) AidFrame(HandleMode);
    App().Listener().ACPromptMessage = "Подтвердить";
    FCursors.Push(RubberBandCursor);
    App().Listener().DynamicDraw = true;
}

void TModify2DElement::PickCallout(TPLCallOut& callout) {
    std::unique_ptr<TPLElement> copy = callout.CopyElement();
    TPLCallOut* dc = copy ? copy->AsCallout() : nullptr;
    if (!dc) return;
    FDynamic = dc;
    sx = Vector3FTo3D(dc->X_Axe());
    sy = Vector3FTo3D(dc->Y_Axe());
    ChooseLeaderPoint(callout, *dc);
    CM().AddDynamicElement(std::move(copy), true);
    started = true;
    FMode = mdCallout;
    if (PickMode()) EndPick();
    if (TDrawAssistant* da = commands::DrawAid(); da && da->Active()) AidFrame(HandleMode);
    App().Listener().ACPromptMessage = "Подтвердить";
    FCursors.Push(RubberBandCursor);
    App().Listener().DynamicDraw = true;
}

// The frame, or the leader point nearest to the pick, of the callout; its copy's point is the
// reference of the drag.
void TModify2DElement::ChooseLeaderPoint(TPLCallOut& original, TPLCallOut& copy) {
    int point = 0;
    const int leader = original.DefineLeader(PickedElement, PickPoint, point);
    if (leader < 0 || leader >= copy.LeadersCount()) {
        ModifyLP = true;
        ModifyLL = false;
        Origin = copy.FrameCenter();
        return;
    }
    ModifyLL = true;
    ModifyLP = false;
    LeaderIndex = leader;
    PointIndex = point;
    Origin = copy.GetLeader(leader)->GetPoint(point);
}

void TModify2DElement::PreviewAnnotation(const TVector3D& P) {
    if (!FDynamic) return;
    if (FMode == mdText) {
        auto* t = static_cast<TPLText*>(FDynamic);
        const TPLText* o = TopOriginal() ? TopOriginal()->AsText() : nullptr;
        if (resize)
            t->SetTextWidth(Vec3DDot(P - Origin, sx));
        else if (o)
            t->SetOrigin(Vec3DAdd(o->Origin(), P - Origin));
        return;
    }
    auto moveCallout = [&](TPLCallOut& c) {
        if (!Differ(P, Origin, PointTolerance)) return;
        if (ModifyLL && LeaderIndex < c.LeadersCount())
            c.GetLeader(LeaderIndex)->SetPoint(PointIndex, P);
        else
            c.SetFrameCenter(P);
    };
    if (FMode == mdCallout) {
        moveCallout(*static_cast<TPLCallOut*>(FDynamic));
        return;
    }
    auto* d = static_cast<TPLDimension*>(FDynamic);
    if (ModifyCE) {
        if (TPLCallOut* c = d->LabelCallOut()) moveCallout(*c);
        return;
    }
    if (ModifyLP) d->SetLabelP(P);
    if (ModifyDL) d->SetExtP(P);
    if (ModifySP) d->SetStartP(P);
    if (ModifyEP) d->SetEndP(P);
    if (ModifyCP) d->SetCenterP(P);
    d->Rebuild(ModifyDL, !(d->DimType() == dtRadial && !ModifyLP));
}

void TModify2DElement::CommitAnnotation(const TVector3D& P) {
    TPLFile* f = ActiveFile();
    TPLElement* top = TopOriginal();
    if (!f || !top || f->FileId() != FFile) {
        ClearDrag();
        App().Listener().RemoveCommand(CommandId());
        return;
    }
    if (FMode == mdText) {
        // A text is changed once; the command then ends.
        if (Differ(P, Origin, LengthTolerance)) {
            auto* t = static_cast<TPLText*>(top);
            TChangeScope scope(*f, "Изменение текстового элемента");
            scope.Modify(t->ID(), otFullModElement, [&] {
                if (resize)
                    t->SetTextWidth(Vec3DDot(P - Origin, sx));
                else
                    t->Translate(P - Origin, false);
                t->SetIsModified(true);
                f->SaveElement(*t, false);
            });
            scope.Commit();
        }
        ClearDrag();
        App().Listener().RemoveCommand(CommandId());
        return;
    }
    auto moveCallout = [&](TPLCallOut& c) {
        if (ModifyLL && LeaderIndex < c.LeadersCount())
            c.GetLeader(LeaderIndex)->SetPoint(PointIndex, P);
        else
            c.SetFrameCenter(P);
    };
    if (FMode == mdCallout && !Differ(P, Origin, PointTolerance)) return;  // the drag goes on
    TChangeScope scope(*f, FMode == mdCallout ? "Редактирование выноски" : "Редактирование размера");
    const std::int32_t obj = scope.Before(otFullModElement, top->ID());
    if (FMode == mdCallout) {
        moveCallout(*static_cast<TPLCallOut*>(top));
    } else if (TPLDimension* d = top->AsDimension()) {
        if (ModifyCE) {
            if (TPLCallOut* c = d->LabelCallOut()) moveCallout(*c);
        } else {
            if (ModifyLP) {
                d->SetLabelP(P);
                d->SetTextPlacement(tpManual);
            }
            if (ModifyDL) d->SetExtP(P);
            if (ModifySP) d->SetStartP(P);
            if (ModifyEP) d->SetEndP(P);
            if (ModifyCP) d->SetCenterP(P);
            if (ModifySP || ModifyEP) {
                const auto* shown = static_cast<const TPLDimension*>(FDynamic);
                d->SetTextPlacement(shown->TextPlacement());
                if (IsAngular(d->DimType())) d->SetExtP(shown->ExtP());
            }
            d->Rebuild(d->Alignment() == daArbitrary, !(d->DimType() == dtRadial && !ModifyLP));
        }
    }
    top->SetIsModified(true);
    f->SaveElement(*top, true);
    scope.After(obj, top->ID());
    scope.Commit();
    ClearDrag();
    Finish();
}

}  // namespace cvp
