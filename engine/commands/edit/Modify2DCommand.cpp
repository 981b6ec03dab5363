/*
 * Implements two interactive edits on lines, line strings, shapes and the pieces of complex
 * elements: inserting a vertex and removing one. Both run the same loop: a pick stores the
 * element's drawing id, top owner id and sub-element index, a data click commits, and Restart
 * begins the next pick. Commit looks the element up again from those ids instead of keeping a
 * pointer, then edits inside a TChangeScope. The `started` flag separates the picking phase from
 * the confirming phase. An element whose kind no longer fits its vertex count is replaced: a line
 * becomes a line string when it gains a vertex, a three-vertex line string becomes a line when it
 * loses one.
 */
#include "engine/commands/edit/Modify2DCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/app/snapping/SnapView.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/edit/EditSupport.h"
#include "engine/elements/PLComplexChain.h"
#include "engine/elements/PComplexLinearElement.h"
#include "engine/elements/PLComplexElement.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLLineString.h"
#include "engine/elements/PLShape.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/P_LinearGeometry.h"
#include "infrastructure/uloc.h"

namespace cvp {

using namespace commands;
using namespace edit;

namespace {

constexpr const char* EditCategory = "Редактирование элементов";
const TElementTypeSet LinearKinds = {etLine, etLineString, etShape};

// Climbs the Owner chain to the outermost element. A stand-alone element is its own top, which is
// how callers tell the two cases apart; null comes back as null.
TPLElement* TopOwner(TPLElement* e) {
    while (e && e->Owner()) e = e->Owner();
    return e;
}

// The element a command holds by its top owner's drawing and id and its place in the owner.
TPLElement* Resolve(std::int32_t file, std::int32_t topId, std::int32_t ei, TPLElement** top) {
    TPLFile* f = App().FileByID(file);
    TPLElement* t = f ? f->GetElement(topId) : nullptr;
    if (top) *top = t;
    // A negative index means the held element is the top itself. Otherwise the index is checked
    // against the current count, so an owner that has since lost pieces gives null, not a read
    // past its end. `top` is filled in even when the piece is not found.
    if (!t || ei < 0) return t;
    auto* c = t->IsComplex() ? static_cast<TPLComplexElement*>(t) : nullptr;
    return c && ei < c->Count() ? c->GetSubElement(ei) : nullptr;
}

// A replacement takes over the element header (level, aspect, group, application code) and the
// display header of the element it replaces.
void CarryHeaders(const TPLElement& from, TPLElement& to) {
    to.SetDisplayHeader(from.DisplayHeader());
    TPLElementHeader& h = to.ElementHeaderRef();
    h.Level = from.ElementHeader().Level;
    h.Aspect = from.ElementHeader().Aspect;
    h.Group = from.ElementHeader().Group;
    h.AppCode = from.ElementHeader().AppCode;
    h.ReadOnly = from.ElementHeader().ReadOnly;
}

bool Edits(const TPLElement* e, TVertexEditing how) {
    const TPLinearElement* le = e ? e->AsLinear() : nullptr;
    return le && le->VertexEditing() == how;
}

// Replaces a stand-alone element by another within the operation: deleted, then registered.
void ReplaceStandAlone(TChangeScope& scope, std::int32_t id, std::unique_ptr<TPLElement> by) {
    scope.Remove(id);
    scope.Add(by);
}

// The vertices a contour of the owner counts: a curved piece 2, a closed one its vertices, any
// other its vertices less one.
int ContourVertices(const TPLComplexElement& c) {
    int n = 0;
    for (int i = 0; i < c.Count(); ++i) {
        const TPLElement* sub = c.GetSubElement(i);
        const TPLinearElement* le = sub ? sub->AsLinear() : nullptr;
        const TP_LinearGeometry* g = le ? le->LinearGeometry() : nullptr;
        if (!g) continue;
        // An open piece leaves out one vertex because it shares a joint with its neighbour. In a
        // closed chain made of a three-vertex line string and two lines this gives 2 + 1 + 1 = 4,
        // the number of distinct corners.
        n += g->Curved() ? 2 : le->isClosed() ? g->VertsCount() : g->VertsCount() - 1;
    }
    return n;
}

}  // namespace

// --- Add Vertex ------------------------------------------------------------------------------------

TAddVertexToLinearElement::TAddVertexToLinearElement() {
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnDeactivateCommand = [this] {
        if (PickMode()) EndPick();
        // The dynamic list owns the rubber-band lines; dline1 and dline2 only point into it. They
        // must be nulled whenever the list is freed, or a later mouse move would write through
        // dangling pointers.
        CM().ClearDListAndFreeElements();
        dline1 = dline2 = nullptr;
        App().Listener().DynamicDraw = false;
        FCursors.PopAll();
    };
    ev.OnPickElement = [this] { Picked(); };
    ev.OnMouse_Move = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) { MouseMove(pt); };
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        // Clicks made before an element has been accepted are ignored here, since there is no
        // stored segment to work on yet.
        if (started) Commit(pt);
    };
    ev.OnReset = [this](bool&) { Reset(); };
    // The element picked belongs to the drawing that was active.
    ev.OnChangeActiveFile = [this](bool&) { App().Listener().RemoveCommand(CommandId()); };
}

TAddVertexToLinearElement::~TAddVertexToLinearElement() = default;

void TAddVertexToLinearElement::Activate() {
    stype = stSubElements;
    FPickFilter = LinearKinds;
    ParentFilter = {etLine, etLineString, etShape, etComplexChain, etComplexShape};
    StartPick(true, "", true);
}

// Drops a point onto the plane through sp, the start of the picked segment, with normal nn. For an
// element that is not planar the point passes unchanged.
TVector3D TAddVertexToLinearElement::OnPlane(const TVector3D& p) const {
    return is_planar ? ProjectPointToPlaneAt(p, Vector3FTo3D(nn), sp) : p;
}

void TAddVertexToLinearElement::Picked() {
    TPLinearElement* le = PickedElement ? PickedElement->AsLinear() : nullptr;
    if (!le || !le->LinearGeometry()) return;
    TPLElement* top = TopOwner(le);
    const std::string refusal = PickRefusal(*top, true);
    if (!refusal.empty()) {
        CM().InfoMessage(refusal);
        return;
    }
    // The pick results are copied before EndPick, so nothing below depends on what ending the pick
    // leaves in those fields.
    const TVector3D at = PickPoint;
    const std::int32_t seg = SegmentIndex;
    const std::int32_t viewId = PickView;
    EndPick();
    is_stp = is_ep = false;
    FFile = top->FileId();
    FTopId = top->ID();
    // -1 marks a stand-alone element, and Resolve reads it that way.
    ei = top == le ? -1 : static_cast<TPLComplexElement*>(top)->GetElementIndex(le);
    TVector3F n{0, 0, 1};
    double d = 0;
    is_planar = le->isPlanar(n, d);
    nn = n;
    const TPComplexLinearElement* contour = top->AsComplexLinear();
    // Inside a complex linear element it is the whole contour's closedness that counts: a line in
    // a closed contour is open by itself but has no free end to extend.
    const bool closed = contour ? contour->isClosed() : le->isClosed();
    const TP_LinearGeometry* g = le->LinearGeometry();
    g->GetSegment(seg, v1, v2);
    sp = v1;
    v1_index = seg;
    TVector3D X = Vec3DNormalize(Vector3DFromTo(v1, v2));
    const double d1 = Vec3DDistance(at, v1), d2 = Vec3DDistance(at, v2), L = Vec3DDistance(v1, v2);
    const bool last = v1_index == g->VertsCount() - 2;
    // Decides between extending an open element and splitting the picked segment. A pick within
    // the outer quarter of the first or last segment extends it. On a single line from x = 0 to x
    // = 10, a pick at 2 gives 0.2 and a new start, one at 8 gives a new end, and one at 5 a vertex
    // in between. The length test comes first, so neither ratio divides by a near-zero L.
    if (!closed) {
        if (L <= LengthTolerance) {
            if (v1_index == 0)
                is_stp = true;
            else if (last)
                is_ep = true;
            // A segment of no length has no direction, so the drawing axis comes from the view,
            // projected onto the element's plane. The view X vector vanishes in that projection
            // when it runs along the normal; the view Y vector is used then.
            if (ISnapView* sv = SnapViewOf(App().GetView(viewId)); sv && is_planar) {
                X = Vec3DProjectOnPlane(sv->ViewXVector(), Vector3FTo3D(nn));
                if (Vec3DLength(X) < LengthTolerance) X = Vec3DProjectOnPlane(sv->ViewYVector(), Vector3FTo3D(nn));
                X = Vec3DNormalize(X);
            }
        } else if (v1_index == 0 && d1 / L <= 0.25) {
            is_stp = true;
            // Turned round so the axis points out of the element: with v1 at x = 0 and v2 at x =
            // 10, X becomes -1 along x.
            X = Vec3DNormalize(Vector3DFromTo(v2, v1));
        } else if (last && d2 / L <= 0.25) {
            is_ep = true;
        }
    }
    TCommandManager& cm = CM();
    App().Listener().DynamicDraw = true;
    // Each band is fixed at a segment end and its other end follows the cursor. The raw pointer is
    // taken before ownership moves to the dynamic list.
    auto band = [&](const TVector3D& from) {
        auto l = std::make_unique<TPLLine>(from, at);
        l->SetDisplayHeader(le->DisplayHeader());
        TPLLine* raw = l.get();
        cm.AddDynamicElement(std::unique_ptr<TPLElement>(std::move(l)), true);
        return raw;
    };
    // An extension shows one band, from the end being extended; a split shows both, previewing the
    // two segments that will replace the picked one.
    dline1 = is_ep ? nullptr : band(v1);
    dline2 = is_stp ? nullptr : band(v2);
    if (auto* da = commands::DrawAid()) {
        da->SetOrigin(is_ep ? v2 : is_stp ? v1 : at);
        da->FixAxe(true);
        if (is_planar) da->Orient(X, Vec3DCross(Vector3FTo3D(nn), X));
    }
    started = true;
    App().Listener().ACPromptMessage = "Подтвердить";
    FCursors.Push(RubberBandCursor);
}

void TAddVertexToLinearElement::MouseMove(TVector3D& pt) {
    if (!started) return;
    // pt is a reference, so the projected position also goes back to the caller of the mouse
    // event.
    pt = OnPlane(pt);
    if (dline1) dline1->SetEndPoint(pt);
    if (dline2) dline2->SetEndPoint(pt);
}

void TAddVertexToLinearElement::Commit(TVector3D pt) {
    const TVector3D P = OnPlane(pt);
    TPLElement* top = nullptr;
    TPLElement* e = Resolve(FFile, FTopId, ei, &top);
    TPLFile* f = ActiveFile();
    // The element may be gone or another drawing active by now. Nothing is changed then, but
    // Restart below still returns the command to picking.
    if (e && top && f && f->FileId() == FFile) {
        std::unique_ptr<TPLElement> ls;
        if (Edits(e, TVertexEditing::Ends)) {
            // A line holds only its two ends, so the third point calls for a line string. The
            // point order keeps the original direction from v1 to v2 in all three cases.
            TVector3DArray pts = is_stp  ? TVector3DArray{P, v1, v2}
                                 : is_ep ? TVector3DArray{v1, v2, P}
                                         : TVector3DArray{v1, P, v2};
            ls = std::make_unique<TPLLineString>(pts);
            // Headers are copied while the old element still exists; both branches below put the
            // new one in its place.
            CarryHeaders(*e, *ls);
        }
        TChangeScope scope(*f, "Добавление вершины");
        if (top == e) {
            if (ls) {
                ReplaceStandAlone(scope, top->ID(), std::move(ls));
            } else {
                // The change is bracketed: Before ahead of the edit, After once the element is
                // saved, tied together by the index Before returns. Keep that order when adding
                // steps.
                const std::int32_t obj = scope.Before(otModElement, top->ID());
                // The index alone cannot tell an append from a split of the last segment: with
                // four vertices and v1_index 2, both give 3. The is_ep flag makes the difference.
                if (TPLinearElement* le = top->AsLinear()) le->InsertVertexAt(is_stp ? 0 : v1_index + 1, P, is_ep);
                top->SetIsModified(true);
                f->SaveElement(*top, true);
                scope.After(obj, top->ID());
            }
        } else {
            auto* owner = static_cast<TPLComplexElement*>(top);
            const std::int32_t obj = scope.Before(otFullModElement, top->ID());
            if (ls) {
                // The raw pointer is kept because ls is empty after the move, and OnChange needs
                // the element now in the owner.
                TPLElement* placed = ls.get();
                owner->SetSubElement(ei, std::move(ls));
                owner->OnChange(placed);
            } else {
                if (TPLinearElement* le = e->AsLinear()) le->InsertVertexAt(is_stp ? 0 : v1_index + 1, P, is_ep);
            }
            top->SetIsModified(true);
            f->SaveElement(*top, true);
            scope.After(obj, top->ID());
        }
        scope.Commit();
    }
    Restart();
}

void TAddVertexToLinearElement::Restart() {
    started = false;
    App().Listener().DynamicDraw = false;
    CM().ClearDListAndFreeElements();
    dline1 = dline2 = nullptr;
    FCursors.PopAll();
    CM().DrawAll();
    StartPick(true, "", true);
}

void TAddVertexToLinearElement::Reset() {
    // Reset works in two stages: with an element held it drops that element and returns to
    // picking; with none held it ends the command.
    if (!started) {
        App().Listener().RemoveCommand(CommandId());
        return;
    }
    Restart();
}

// --- Delete Vertex ---------------------------------------------------------------------------------

TDeleteVertexFromLinearElement::TDeleteVertexFromLinearElement() {
    // This command takes no new point from the user; the click after the pick only confirms the
    // deletion.
    SetUseDrawAssistant(false);
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnDeactivateCommand = [this] {
        if (PickMode()) EndPick();
        FCursors.PopAll();
    };
    ev.OnPickElement = [this] { Picked(); };
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D&, bool&) {
        if (started) Commit();
    };
    ev.OnReset = [this](bool&) { Reset(); };
    // The element picked belongs to the drawing that was active.
    ev.OnChangeActiveFile = [this](bool&) { App().Listener().RemoveCommand(CommandId()); };
}

TDeleteVertexFromLinearElement::~TDeleteVertexFromLinearElement() = default;

void TDeleteVertexFromLinearElement::Activate() {
    stype = stSubElements;
    FPickFilter = LinearKinds;
    // etLine is missing here, unlike in the add command: a stand-alone line has no vertex to
    // spare, and Picked turns it away as well.
    ParentFilter = {etLineString, etShape, etComplexChain, etComplexShape};
    StartPick(true, "", true);
}

void TDeleteVertexFromLinearElement::Picked() {
    TPLinearElement* le = PickedElement ? PickedElement->AsLinear() : nullptr;
    if (!le || !le->LinearGeometry()) return;
    TPLElement* top = TopOwner(le);
    const std::string refusal = PickRefusal(*top, true);
    if (!refusal.empty()) {
        CM().InfoMessage(refusal);
        return;
    }
    const TP_LinearGeometry* g = le->LinearGeometry();
    const int n = g->VertsCount();
    const bool isLine = le->VertexEditing() == TVertexEditing::Ends;
    // What cannot lose a vertex is left alone.
    if (le->VertexEditing() == TVertexEditing::Polygon && n <= 3) return;
    if (isLine && top == le) return;
    if (top != le) {
        const auto* owner = static_cast<const TPLComplexElement*>(top);
        // Lines inside complex elements are joined to their neighbours along one contour.
        if (isLine && owner->ElementType() != etComplexChain) return;
        // The contour must keep at least three vertices after the deletion. A three-vertex line
        // string plus one line counts 2 + 1 = 3 and is refused.
        if (ContourVertices(*owner) < 4) return;
    }
    TVector3D a, b;
    g->GetSegment(SegmentIndex, a, b);
    const double L = Vec3DDistance(a, b);
    vi = SegmentIndex;
    // Chooses the segment end nearer to the pick. With a at 0, b at 10 and a pick at 3, the
    // distance to b is 7, so 0.7 > 0.5 selects a. An exact midpoint selects b, and a segment of no
    // length keeps its first vertex.
    if (L > LengthTolerance) vi = Vec3DDistance(PickPoint, b) / L > 0.5 ? SegmentIndex : SegmentIndex + 1;
    // The closing segment of a closed element ends at vertex 0.
    if (le->isClosed() && n > 0) vi %= n;
    FFile = top->FileId();
    FTopId = top->ID();
    ei = top == le ? -1 : static_cast<TPLComplexElement*>(top)->GetElementIndex(le);
    const bool closed = le->isClosed();
    // When an end vertex goes, spt or ept becomes the element's new end, which Commit hands to the
    // neighbouring piece. For a two-vertex line both are the vertex that stays, so removing the
    // line makes its neighbour reach across to that point.
    if (!closed && vi == 0) {
        spt = g->GetVertex(1);
        ept = n > 2 ? g->GetVertex(2) : spt;
    } else if (!closed && vi == n - 1) {
        spt = n > 2 ? g->GetVertex(n - 3) : g->GetVertex(0);
        ept = g->GetVertex(n - 2);
    } else {
        spt = g->GetVertex((vi + n - 1) % n);
        ept = g->GetVertex((vi + 1) % n);
    }
    EndPick();
    started = true;
    App().Listener().ACPromptMessage = "Подтвердить";
    FCursors.Push(FirstPointCursor);
}

void TDeleteVertexFromLinearElement::Commit() {
    TPLElement* top = nullptr;
    TPLElement* e = Resolve(FFile, FTopId, ei, &top);
    TPLFile* f = ActiveFile();
    TPLinearElement* le = e ? e->AsLinear() : nullptr;
    if (le && top && f && f->FileId() == FFile) {
        const int n = le->LinearGeometry()->VertsCount();
        const bool closed = le->isClosed();
        const bool isStart = !closed && vi == 0, isEnd = !closed && vi == n - 1;
        // A three-vertex line string becomes the line between the two that stay.
        std::unique_ptr<TPLElement> line;
        if (le->VertexEditing() == TVertexEditing::Polyline && n == 3) {
            // Picks the two survivors in their original order: removing 0 leaves 1 to 2, removing
            // 1 leaves 0 to 2, removing 2 leaves 0 to 1.
            TVector3D s = le->LinearGeometry()->GetVertex(vi == 0 ? 1 : 0);
            TVector3D t = le->LinearGeometry()->GetVertex(vi == 2 ? 1 : 2);
            line = std::make_unique<TPLLine>(s, t);
            CarryHeaders(*le, *line);
        }
        TChangeScope scope(*f, "Удаление вершины");
        if (top == le) {
            if (line) {
                ReplaceStandAlone(scope, top->ID(), std::move(line));
            } else {
                const std::int32_t obj = scope.Before(otModElement, top->ID());
                le->RemoveVertexAt(vi);
                top->SetIsModified(true);
                f->SaveElement(*top, true);
                scope.After(obj, top->ID());
            }
        } else {
            auto* owner = static_cast<TPLComplexElement*>(top);
            const std::int32_t obj = scope.Before(otFullModElement, top->ID());
            // The neighbour takes over the end the element gives up.
            const int count = owner->Count();
            auto neighbour = [&](int step) -> TPLinearElement* {
                int j = ei + step;
                // A closed contour wraps round: with four pieces, the one before piece 0 is (-1 +
                // 4) % 4 = 3. Adding count first matters because % keeps a negative sign. The j !=
                // ei test stops a single-piece contour from being its own neighbour, and an open
                // contour gives null past either end.
                if (const TPComplexLinearElement* c = owner->AsComplexLinear(); c && c->isClosed())
                    j = (j + count) % count;
                TPLElement* sub = j >= 0 && j < count && j != ei ? owner->GetSubElement(j) : nullptr;
                return sub ? sub->AsLinear() : nullptr;
            };
            // Must run before the piece is deleted below, as ei and count describe the owner as it
            // is now. Removing an inner vertex moves no joint, so no neighbour is touched.
            if (isEnd) {
                if (TPLinearElement* next = neighbour(1)) next->SetStartPoint(ept);
            } else if (isStart) {
                if (TPLinearElement* prev = neighbour(-1)) prev->SetEndPoint(spt);
            }
            if (le->VertexEditing() == TVertexEditing::Ends) {
                // A line that loses one end has nothing left to draw, so the whole piece leaves
                // the owner, its neighbour having already closed the gap.
                owner->DeleteSubElement(le);
            } else if (line) {
                TPLElement* placed = line.get();
                owner->SetSubElement(ei, std::move(line));
                owner->OnChange(placed);
            } else {
                le->RemoveVertexAt(vi);
            }
            top->SetIsModified(true);
            f->SaveElement(*top, true);
            scope.After(obj, top->ID());
        }
        scope.Commit();
    }
    Restart();
}

void TDeleteVertexFromLinearElement::Restart() {
    // There is no dynamic list to clear here, unlike in the add command, because deleting draws no
    // rubber bands.
    started = false;
    FCursors.PopAll();
    CM().DrawAll();
    StartPick(true, "", true);
}

void TDeleteVertexFromLinearElement::Reset() {
    if (!started) {
        App().Listener().RemoveCommand(CommandId());
        return;
    }
    Restart();
}

void RegisterAddVertexCommand(TCommandManager& cm) {
    auto cd = TCommandDef::CreateCommandDef(CommandClassOf<TAddVertexToLinearElement>(), "Add Vertex",
                                            LocStrings().L(EditCategory), LocStrings().L("Добавление вершины"), true);
    cd->SupportedElTypes = {etLine, etLineString, etShape, etComplexChain, etComplexShape};
    cm.RegisterCommand(std::move(cd), true);
}

void RegisterDeleteVertexCommand(TCommandManager& cm) {
    auto cd = TCommandDef::CreateCommandDef(CommandClassOf<TDeleteVertexFromLinearElement>(), "Delete Vertex",
                                            LocStrings().L(EditCategory), LocStrings().L("Удаление вершины"), true);
    // etLine is listed although a stand-alone line is turned away in Picked: a line inside a
    // complex chain can still be removed.
    cd->SupportedElTypes = {etLine, etLineString, etShape, etComplexChain, etComplexShape};
    cm.RegisterCommand(std::move(cd), true);
}

}  // namespace cvp
