/*
 * Moves one end of a line or line string along its end segment and writes the result to the active
 * drawing. The first pick fixes the end, the outward direction da_x and a preview line; the chosen
 * method then sets the preview's new end from a second element, a distance or the pointer. A data
 * click commits that end and the command returns to picking. FStep decides how picks, clicks and
 * resets are taken, and the panel's method can change at any step. The element is kept by ids and
 * looked up again for each use, while the preview belongs to the dynamic list.
 */
#include "engine/commands/edit/ExtendCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/app/snapping/SnapView.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/edit/EditSupport.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLinearElement.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/P_LinearGeometry.h"
#include "infrastructure/uloc.h"

#include <cmath>
#include <limits>

namespace cvp {

using namespace commands;
using namespace edit;

namespace {
constexpr const char* SecondPrompt = "Укажите элемент для пересечения";
constexpr const char* MethodVar = "ExtendMethod";
constexpr const char* DistanceVar = "ExtendDistance";
constexpr const char* FromEndVar = "ExtendFromEnd";
// Limits the first pick only; the filter is emptied before the intersecting element is picked and
// set again in Restart.
const TElementTypeSet ExtendKinds = {etLine, etLineString};

// Gives null when the drawing or the element is gone, or when the element is not linear, so
// callers must test the result.
TPLinearElement* ElementOf(std::int32_t file, std::int32_t id) {
    TPLFile* f = App().FileByID(file);
    TPLElement* e = f ? f->GetElement(id) : nullptr;
    return e ? e->AsLinear() : nullptr;
}

// A line, edited by its two ends (a line string by its vertex list).
bool ByEnds(const TPLinearElement& le) { return le.VertexEditing() == TVertexEditing::Ends; }

TVector3D ViewVector(std::int32_t view) {
    ISnapView* sv = SnapViewOf(App().GetView(view));
    return sv ? sv->ViewVector() : TVector3D{0, 0, 1};
}
}  // namespace

TExtendPanel::TExtendPanel() : TCommandPanel(LocStrings().L("Удлинение элемента"), 210, 125) {
    auto& loc = LocStrings();
    MethodRB.Items = {loc.L("До пересечения"), loc.L("На величину:"), loc.L("Интерактивно")};
    MethodRB.ItemIndex = 2;
    Distance = {0, false, true, -1e9, 1e9, 4};
    FromEnd.Caption = loc.L("От конечной точки");
}

TExtendLinearElement::TExtendLinearElement() {
    auto panel = std::make_unique<TExtendPanel>();
    // The command keeps a plain pointer for its own use, while the panel object itself is handed
    // over to SetUserForm below.
    FPanel = panel.get();
    // Radio items count from 0 and methods from 1, hence the shift by one here and in
    // ChooseMethod.
    FPanel->AddRadio(LocStrings().L("Метод"), FPanel->MethodRB, [this](int i) { ChooseMethod(i + 1); });
    FPanel->AddNumber("", FPanel->Distance, [this](double d) { SetDistance(d); });
    FPanel->AddCheck("", FPanel->FromEnd, [this](bool on) { SetFromEnd(on); });
    SetUserForm(std::move(panel));
    FPanel->Distance.Value = NumberSetting(DistanceVar, 0);
    FPanel->FromEnd.Checked = NumberSetting(FromEndVar, 0) != 0;
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnDeactivateCommand = [this] { Deactivate(); };
    ev.OnPickElement = [this] { Picked(); };
    ev.OnMouse_Move = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) { MouseMove(pt); };
    // In the intersection method a click commits only after the second element has given an end;
    // until then it belongs to the pick. The other methods commit as soon as the first element is
    // taken.
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        if (Started() && (FPanel->Method() != emToIntersection || SecondPicked())) Commit(pt);
    };
    ev.OnReset = [this](bool&) { Reset(); };
    // The element picked belongs to the drawing that was active.
    ev.OnChangeActiveFile = [this](bool&) { App().Listener().RemoveCommand(CommandId()); };
    // A stored value other than 1 or 2 falls back to the interactive method. Nothing is picked
    // yet, so ChooseMethod only sets up the panel and the highlighting.
    const std::int32_t m = static_cast<std::int32_t>(NumberSetting(MethodVar, emInteractive));
    ChooseMethod(m == emToIntersection || m == emDistance ? m : emInteractive);
}

TExtendLinearElement::~TExtendLinearElement() = default;

// v1 and v2 stay in vertex order, so which of them moves depends on the end picked. For a string
// of four vertices picked near its end, v1 is vertex 2 (inner) and v2 is vertex 3 (moving).
TVector3D TExtendLinearElement::InnerVertex() const { return vertex_index == 0 ? v2 : v1; }
TVector3D TExtendLinearElement::MovingPoint() const { return vertex_index == 0 ? v1 : v2; }

// Undoes what a method did to the preview. Both ends are reset because an intersection may have
// moved either of them.
void TExtendLinearElement::BackToEndSegment() {
    if (!dline) return;
    dline->SetStartPoint(InnerVertex());
    dline->SetEndPoint(MovingPoint());
}

// The check changes only the point given to the lock, not its axes: the moving end when set, the
// inner vertex otherwise.
void TExtendLinearElement::LockDirection() {
    auto* da = commands::DrawAid();
    if (!da) return;
    da->SetDirLock(true, FPanel->FromEnd.Checked ? MovingPoint() : InnerVertex(), da_x, da_y);
}

void TExtendLinearElement::ReleaseLock() {
    if (auto* da = commands::DrawAid()) da->SetDirLock(false, {}, da_x, da_y);
}

// Before the first pick only the panel and the highlighting change, and FirstPick reads the method
// later. With an element already taken, the preview, cursor, lock and step are rebuilt for the new
// method, and the element is kept.
void TExtendLinearElement::ChooseMethod(std::int32_t method) {
    FPanel->MethodRB.ItemIndex = method - 1;
    FPanel->FromEnd.Enabled = method == emInteractive;
    FPanel->Distance.Enabled = method == emDistance;
    AccumulateHL = method == emToIntersection;
    if (!Started()) return;
    BackToEndSegment();
    if (method == emToIntersection) {
        ReleaseLock();
        FPickFilter = {};
        FStep = TExtendStep::End;
        // Outside pick mode the previous method's cursor is still on the stack and has to go
        // before picking starts. If a pick is already running, only the prompt is renewed.
        if (!PickMode()) {
            FCursors.Pop();
            StartPick(true, SecondPrompt, false);
        }
        App().Listener().ACPromptMessage = SecondPrompt;
    } else {
        // A running second pick has pushed no cursor of this command, so it is just ended;
        // otherwise the cursor of the previous method is popped before the new one is pushed.
        if (PickMode())
            EndPick();
        else
            FCursors.Pop();
        FCursors.Push(method == emInteractive ? RubberBandCursor : FirstPointCursor);
        FStep = TExtendStep::End;
        if (method == emInteractive) {
            LockDirection();
        } else {
            ReleaseLock();
            if (dline) dline->SetEndPoint(Vec3DAdd(MovingPoint(), Vec3DScale(da_x, FPanel->Distance.Value)));
        }
        App().Listener().ACPromptMessage = "Подтвердить";
    }
    CM().DrawAll();
}

// The distance counts from the present end along da_x, which points outward. With the end at (10,
// 0, 0) and da_x (1, 0, 0), 5 gives (15, 0, 0) and -3 shortens the line to (7, 0, 0).
void TExtendLinearElement::SetDistance(double d) {
    FPanel->Distance.Value = d;
    if (Started() && FPanel->Method() == emDistance && dline)
        dline->SetEndPoint(Vec3DAdd(MovingPoint(), Vec3DScale(da_x, d)));
}

void TExtendLinearElement::SetFromEnd(bool on) {
    FPanel->FromEnd.Checked = on;
    if (Started()) {
        LockDirection();
        CM().DrawAll();
    }
}

void TExtendLinearElement::Activate() {
    stype = st2DGeometry;
    FPickFilter = ExtendKinds;
    StartPick(true, "", true);
}

// The same event serves both picks; the step and the method tell which one it is. Other picks are
// ignored.
void TExtendLinearElement::Picked() {
    if (!Started())
        FirstPick();
    else if (FPanel->Method() == emToIntersection && !SecondPicked())
        SecondPick();
}

void TExtendLinearElement::FirstPick() {
    TPLinearElement* le = PickedElement ? PickedElement->AsLinear() : nullptr;
    // An element that is not linear or is part of another one is passed over without a message,
    // and the pick goes on.
    if (!le || le->Owner()) return;
    const std::string refusal = PickRefusal(*le, true);
    if (!refusal.empty()) {
        CM().InfoMessage(refusal);
        return;
    }
    // Only ids are kept, since an undo during the command may replace the object.
    FFile = le->FileId();
    FId = le->ID();
    FView = PickView;
    const int n = le->VertexCount();
    const TVector3D at = PickPoint;
    bool atEnd = false;
    if (ByEnds(*le)) {
        // The end is chosen only if it is nearer by more than the tolerance, so a pick at the
        // middle moves the start.
        atEnd = Vec3DDistance(at, le->StartPoint()) - Vec3DDistance(at, le->EndPoint()) > LengthTolerance;
    } else {
        // The picked segment decides the half. With 5 vertices h is 2: segments 0 and 1 give the
        // start, 2 and 3 the end. With 4 vertices h is 1 and segment 1 is the middle one, so the
        // distances to its two vertices decide.
        const int h = (n - 1) / 2, seg = SegmentIndex;
        if (n % 2 == 0 && seg == h) {
            TVector3D a = le->GetVertex(seg), b = le->GetVertex(seg + 1);
            atEnd = Vec3DDistance(at, a) - Vec3DDistance(at, b) > LengthTolerance;
        } else {
            atEnd = n % 2 == 0 ? seg > h : seg >= h;
        }
    }
    vertex_index = atEnd ? n - 1 : 0;
    v1 = atEnd ? le->GetVertex(n - 2) : le->GetVertex(0);
    v2 = atEnd ? le->GetVertex(n - 1) : le->GetVertex(1);
    // Points from the inner vertex outward at either end. For a line from (0, 0, 0) to (10, 0, 0)
    // picked near its start it is (-1, 0, 0).
    da_x = Vec3DNormalize(atEnd ? Vector3DFromTo(v1, v2) : Vector3DFromTo(v2, v1));
    ISnapView* sv = SnapViewOf(App().GetView(FView));
    // An end segment without length has no direction of its own, so the view's axes stand in, or
    // the world axes without a view.
    if (Vec3DDistance(v1, v2) <= LengthTolerance) {
        da_x = sv ? sv->ViewXVector() : TVector3D{1, 0, 0};
        da_y = sv ? sv->ViewYVector() : TVector3D{0, 1, 0};
    } else {
        da_y = Vec3DCross(ViewVector(FView), da_x);
        // If the segment runs along the line of sight, the first cross product vanishes, and the
        // view's Y axis is used to get a perpendicular.
        if (Vec3DLength(da_y) < LengthTolerance && sv) da_y = Vec3DCross(sv->ViewYVector(), da_x);
        da_y = Vec3DNormalize(da_y);
    }
    FStep = TExtendStep::End;
    App().Listener().DynamicDraw = true;
    auto line = std::make_unique<TPLLine>(InnerVertex(), MovingPoint());
    line->SetDisplayHeader(le->DisplayHeader());
    // The plain pointer is taken before ownership moves to the dynamic list; it must be set to
    // null whenever that list is emptied.
    dline = line.get();
    CM().AddDynamicElement(std::unique_ptr<TPLElement>(std::move(line)), true);
    PickPoint = InnerVertex();
    switch (FPanel->Method()) {
        case emInteractive:
            LockDirection();
            EndPick();
            App().Listener().ACPromptMessage = "Подтвердить";
            FCursors.Push(RubberBandCursor);
            break;
        case emDistance:
            // The end is already settled by the distance; the coming click only confirms it, and
            // its position is not used.
            dline->SetEndPoint(Vec3DAdd(MovingPoint(), Vec3DScale(da_x, FPanel->Distance.Value)));
            SetUseDrawAssistant(false);
            EndPick();
            App().Listener().ACPromptMessage = "Подтвердить";
            FCursors.Push(FirstPointCursor);
            break;
        default:
            // The element stays highlighted while the second one is picked.
            AccumulateHL = true;
            FPickFilter = {};
            EndPick();
            StartPick(true, SecondPrompt, false);
    }
}

// Collects the points where the ray from the inner vertex meets the picked curve, takes the one
// nearest the line of sight through the pick, and leaves it in the preview for the confirming
// click.
void TExtendLinearElement::SecondPick() {
    if (!PickedGeometry) return;
    const TVector3D B = InnerVertex();
    T3DIntersection r;
    IntersectLineCurve3D(B, da_x, *PickedGeometry, true, true, false, r);
    TVector3DArray hits;
    // The ray from B only.
    for (std::int32_t i = 0; i < r.ICount && i < static_cast<std::int32_t>(r.IPoints.size()); ++i)
        if (Vec3DDot(Vector3DFromTo(B, r.IPoints[i]), da_x) >= -LengthTolerance) hits.push_back(r.IPoints[i]);
    const TVector3D vv = ViewVector(PickView);
    // Tried only without a hit in space. When the view looks along da_x the ray would shrink to a
    // point in the projection, so this step is left out.
    if (hits.empty() && !Vec3DParallel(vv, da_x, PointTolerance)) {
        // The two may meet as the view shows them: cut in the plane across the line of sight.
        const TVector3D N = Vec3DNormalize(vv);
        if (auto* lg = dynamic_cast<const TP_LinearGeometry*>(PickedGeometry))
            if (std::unique_ptr<TP_LinearGeometry> flat = ProjectCurveToPlane(N, B, *lg, true)) {
                // Both the curve and the direction are flattened into the plane through B across
                // the sight, and cut there.
                const TVector3D d2 = Vec3DNormalize(Vec3DProjectOnPlane(da_x, N));
                T3DIntersection rp;
                IntersectLineCurve3D(B, d2, *flat, true, false, false, rp);
                for (std::int32_t i = 0; i < rp.ICount && i < static_cast<std::int32_t>(rp.IPoints.size()); ++i) {
                    TVector3D onRay;
                    // Carries the flat hit back to the true ray through a plane square to d2. With
                    // B at the origin, da_x (0.6, 0, 0.8) and a view along Z, the flat hit (3, 0,
                    // 0) becomes (3, 0, 4).
                    if (IntersectLinePlane(da_x, B, d2, rp.IPoints[i], onRay) &&
                        Vec3DDot(Vector3DFromTo(B, onRay), da_x) >= -LengthTolerance)
                        hits.push_back(onRay);
                }
            }
    }
    // The step stays at End, so another element can be picked at once. The message is set after
    // StartPick, which is given its own prompt.
    if (hits.empty()) {
        KeepOnlyFirstHighlight();
        EndPick();
        StartPick(true, SecondPrompt, false);
        App().Listener().ACPromptMessage = "Элементы не пересекаются";
        return;
    }
    const TVector3D sight = PickPoint;
    TVector3D best = hits.front();
    double bestDist = std::numeric_limits<double>::infinity();
    for (const TVector3D& h : hits) {
        // Measured from the line of sight, not from the pick point, so depth does not count. On
        // equal distances the earlier hit stays.
        const double d = PointLineDistance3D(sight, Vec3DNormalize(vv), h);
        if (d < bestDist) {
            bestDist = d;
            best = h;
        }
    }
    // A line may change at either end, a line string only at the picked one. For a preview from 0
    // to 10, a hit at 3 moves the inner end and leaves 3 to 10, while a hit at 7 or 12 moves the
    // outer end.
    TPLinearElement* le = ElementOf(FFile, FId);
    if (dline && le && ByEnds(*le)) {
        // The end of the line nearer to the hit goes there (the picked end on a tie).
        if (Vec3DDistance(best, dline->StartPoint()) < Vec3DDistance(best, dline->EndPoint()) - LengthTolerance)
            dline->SetStartPoint(best);
        else
            dline->SetEndPoint(best);
    } else if (dline) {
        dline->SetEndPoint(best);
    }
    SetUseDrawAssistant(false);
    EndPick();
    FCursors.Push(FirstPointCursor);
    // From here on a data click commits, and a reset leads back to the second pick.
    FStep = TExtendStep::Confirm;
    App().Listener().ACPromptMessage = "Подтвердить";
}

// Relies on the extended element having been highlighted first, and deletes from the back.
void TExtendLinearElement::KeepOnlyFirstHighlight() {
    while (HLElements.Count() > 1) {
        HLElements.Delete(HLElements.Count() - 1);
    }
}

void TExtendLinearElement::MouseMove(const TVector3D& pt) {
    if (Started() && FPanel->Method() == emInteractive && dline && !PickMode()) dline->SetEndPoint(pt);
}

void TExtendLinearElement::Commit(const TVector3D& pt) {
    TPLinearElement* le = ElementOf(FFile, FId);
    TPLFile* f = ActiveFile();
    // The element may have been removed, or another drawing made active, since the pick; then
    // nothing is written and picking starts over.
    if (!le || !dline || !f || f->FileId() != FFile) return Restart();
    TVector3D P = dline->EndPoint();
    std::int32_t index = vertex_index;
    if (FPanel->Method() == emInteractive) {
        // The new end lies on the end segment's line, where the direction lock puts it.
        P = ProjectPointOnLine3D(MovingPoint(), da_x, pt);
        ReleaseLock();
    } else if (FPanel->Method() == emToIntersection && ByEnds(*le) &&
               !Vec3DEqualTol(dline->StartPoint(), InnerVertex(), LengthTolerance)) {
        // The far end was cut back instead.
        P = dline->StartPoint();
        // Only lines get here, so the two ends are vertices 0 and 1 and the other index is the one
        // to write.
        index = vertex_index == 0 ? 1 : 0;
    }
    HLElements.Clear();
    TChangeScope scope(*f, "Редактирование 2Д элемента");
    // The vertex is set inside the callback so that the scope's record holds the element both
    // before and after the change.
    scope.Modify(le->ID(), otFullModElement, [&] {
        le->SetVertex(index, P);
        le->SetIsModified(true);
        f->SaveElement(*le, false);
    });
    scope.Commit();
    Restart();
}

// Returns to the first pick from any step. It undoes what the methods set: dynamic drawing,
// preview, cursors, drawing aid and pick filter. It does not release the direction lock, so
// callers do that first where one may be set.
void TExtendLinearElement::Restart() {
    App().Listener().DynamicDraw = false;
    FStep = TExtendStep::Element;
    CM().ClearDListAndFreeElements();
    // Emptying the list has just freed the preview line.
    dline = nullptr;
    FCursors.PopAll();
    SetUseDrawAssistant(true);
    FPickFilter = ExtendKinds;
    AccumulateHL = FPanel->Method() == emToIntersection;
    CM().DrawAll();
    if (PickMode()) EndPick();
    StartPick(true, "", true);
}

// Steps back by one stage: from the confirmation to the second pick with the preview restored,
// from any other stage to the first pick, and from the first pick out of the command.
void TExtendLinearElement::Reset() {
    if (!Started()) {
        App().Listener().RemoveCommand(CommandId());
        return;
    }
    if (FPanel->Method() == emToIntersection && SecondPicked()) {
        BackToEndSegment();
        FStep = TExtendStep::End;
        KeepOnlyFirstHighlight();
        FCursors.Pop();
        StartPick(true, SecondPrompt, false);
        return;
    }
    ReleaseLock();
    Restart();
}

// Saves the panel's values for the constructor of the next run, then clears up whatever step the
// command was in, since it can be ended in the middle of a pick.
void TExtendLinearElement::Deactivate() {
    StoreSetting(DistanceVar, FPanel->Distance.Value);
    StoreSetting(MethodVar, FPanel->Method());
    StoreSetting(FromEndVar, FPanel->FromEnd.Checked ? 1 : 0);
    if (PickMode()) EndPick();
    FCursors.PopAll();
    ReleaseLock();
    CM().ClearDListAndFreeElements();
    dline = nullptr;
    App().Listener().DynamicDraw = false;
}

void RegisterExtendCommand(TCommandManager& cm) {
    cm.RegisterCommand(TCommandDef::CreateCommandDef(CommandClassOf<TExtendLinearElement>(), "Extend Linear",
                                                     LocStrings().L("Редактирование элементов"),
                                                     LocStrings().L("Удлинение линии"), true),
                       true);
    // The names must be the ones the constructor reads and Deactivate stores; the values here are
    // the starting ones, with the interactive method chosen.
    AddSetting(cm, MethodVar, TExtendLinearElement::emInteractive);
    AddSetting(cm, DistanceVar, 0);
    AddSetting(cm, FromEndVar, 0);
}

}  // namespace cvp
