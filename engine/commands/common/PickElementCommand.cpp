/*
 * Runs the pick phase of a command: StartPick puts the command's event table aside in OEvents and
 * installs one for picking, and EndPick puts it back. A data click goes from Hits through
 * CollectCandidates into the pick list, whose first row becomes the candidate; it is then accepted
 * at once, confirmed by another click or chosen from the list. AcceptPick snaps PickPoint and
 * calls the OnPickElement put aside. A drawing can free elements meanwhile, so held pointers are
 * paired with a TElementPlace, which ForgetFreed resolves again to drop the stale ones.
 */
#include "engine/commands/common/PickElementCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/Clock.h"
#include "engine/app/seams/ContentSeam.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/app/snapping/SnapView.h"
#include "engine/app/snapping/SnapsCommand.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/elements/PLinearElement.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Point.h"
#include "engine/geometry/PG_Polyline.h"
#include "engine/geometry/P_ComplexLinearGeometry.h"
#include "engine/geometry/Tessellation.h"
#include "engine/views/ContentManager.h"
#include "infrastructure/uloc.h"
#include "platform/gl/GLApi.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace cvp {

namespace {

// Climbs to the outermost element; null gives null.
TPLElement* TopOwner(TPLElement* e) {
    while (e && e->Owner()) e = e->Owner();
    return e;
}

// Whether the element is one of the drawing's (a part of one included).
bool OfFile(TPLElement* e, std::int32_t fileId) {
    TPLElement* top = TopOwner(e);
    return top && top->FileId() == fileId;
}

// The element's own kind counts as well as those of its owners.
bool ChainHasKind(TPLElement* e, const TElementTypeSet& kinds) {
    for (; e; e = e->Owner())
        if (kinds.Contains(e->ElementType())) return true;
    return false;
}

std::string KindName(TCADApplication& app, const TPLElement* e, const TP_Geometry* g) {
    std::string name = e ? LocStrings().L(app.ElementTypeDisplayName(e->ElementType())) : std::string();
    if (g) GeometryKindName(name, g);
    return name;
}

// The nearest of the points to the reference; the earlier on equal distances.
bool Nearest(const std::vector<TVector3D>& pts, const TVector3D& ref, TVector3D& out) {
    if (pts.empty()) return false;
    double best = std::numeric_limits<double>::infinity();
    for (const TVector3D& p : pts) {
        const double d = Vec3DDistance(p, ref);
        if (d < best) {
            best = d;
            out = p;
        }
    }
    return true;
}

}  // namespace

TPickElementCommand::TPickElementCommand() {
    // These two handlers serve the time outside the pick phase. StartPick builds a new table,
    // which draws the highlights again and carries over the onBeforeCloseFile it finds.
    Events().OnAfterPaint = [this](IView* v, bool& h) { DrawHighlighted(v, h); };
    Events().onBeforeCloseFile = [this](std::int32_t fileId, bool&) { DropPicksOf(fileId); };
    AttachPickHint(FHint);
    // Without an application there is no timer, which is why the uses of LocateTimer below test
    // it.
    if (TCADApplication* app = CADApplication()) LocateTimer = app->CreateTimer();
    if (LocateTimer) {
        LocateTimer->SetEnabled(false);
        LocateTimer->SetInterval(PickHoverDelayMs);
        LocateTimer->OnTimer = [this] { LocateTimerTick(); };
    }
}

TPickElementCommand::~TPickElementCommand() {
    if (LocateTimer) {
        LocateTimer->SetEnabled(false);
        // The handler captures this command, so it must not outlive it.
        LocateTimer->OnTimer = nullptr;
    }
    FHint.Hide();
    // Cleared after Hide, which still has to tell the host that the hint is gone.
    FHint.OnChanged = nullptr;
    // The process-wide list may hold handlers that call into this command, so it is freed along
    // with it.
    FreePickListForm();
    HLElements.Clear();
}

TCADApplication& TPickElementCommand::App() const { return commands::App(); }

// --- what the pick holds --------------------------------------------------------------------------

void TPickHighlights::Add(TPLElement* e, TP_Geometry* g) {
    // The place is taken while the element is alive; DropFreed compares against it later. An item
    // without an element goes at the next DropFreed.
    FItems.push_back({e, g, e ? TElementPlace::Of(*e) : TElementPlace{}});
}

bool TPickHighlights::HoldsGeometry(const TP_Geometry* g) const {
    return std::any_of(FItems.begin(), FItems.end(), [g](const TItem& i) { return i.Geometry == g; });
}

bool TPickHighlights::HoldsOf(std::int32_t fileId) const {
    return std::any_of(FItems.begin(), FItems.end(), [fileId](const TItem& i) { return i.Place.FileId == fileId; });
}

void TPickHighlights::Delete(int i) { FItems.erase(FItems.begin() + i); }

void TPickHighlights::DropFreed() {
    // The pointer is compared and not followed, so it may dangle by now. An item stays only when
    // its place still leads to the very same element.
    std::erase_if(FItems, [](const TItem& i) { return !i.Element || i.Place.Resolve() != i.Element; });
}

void TPickElementCommand::SetPickedElement(TPLElement* e) {
    PickedElement = e;
    HoldCandidate();
}

// Must run after PickedElement is given a new element and while that element lives, because
// CandidateLive can recognise a freed one only by the place recorded here.
void TPickElementCommand::HoldCandidate() {
    FPickedHeld = PickedElement;
    FPickedPlace = PickedElement ? TElementPlace::Of(*PickedElement) : TElementPlace{};
}

bool TPickElementCommand::CandidateLive() const {
    if (!PickedElement) return false;
    // If the pointer was changed without HoldCandidate, the recorded place belongs to another
    // element and tells nothing, so the candidate counts as live.
    return FPickedHeld != PickedElement || FPickedPlace.Resolve() == PickedElement;
}

// Tests held pointers through their places without following them, so it can run when some of them
// already dangle. Handlers call it before they touch the candidate or the highlights.
void TPickElementCommand::ForgetFreed() {
    HLElements.DropFreed();
    if (FLocated && !FLocated->Resolve()) FLocated.reset();
    if (PickedElement && !CandidateLive()) {
        // The candidate is gone; its rows in the pick list with it.
        CloseList();
        if (TPickListForm* list = PickListForm()) list->ClearRows();
        DropCandidate();
    }
}

// Temporary lines are those TempGeoms owns; they have model coordinates, unlike the pieces of an
// element.
bool TPickElementCommand::IsTempGeometry(const TP_Geometry* g) const {
    return g && std::any_of(TempGeoms.begin(), TempGeoms.end(), [g](const auto& t) { return t.get() == g; });
}

// --- the pick phase ------------------------------------------------------------------------------

void TPickElementCommand::StartPick(bool needConfirm, const std::string& Prompt, bool actFileOnly) {
    TCADApplication& app = App();
    NeedConfirm = needConfirm;
    ActFileOnly = actFileOnly;
    ReadyToConfirm = false;
    // The drawing aid rests during the pick; EndPick starts it again if the command uses it and no
    // confirmation was asked for.
    if (auto* da = commands::DrawAid()) da->Stop();
    if (auto* snap = dynamic_cast<TSnapCommand*>(app.Snapper())) snap->SetIgnoreASMode(true);
    FPickCursor.Push(PickCursor);
    pmes = Prompt.empty() ? std::string("Укажите элемент") : Prompt;
    app.CommandManager().CommandMessage(pmes);
    // Read before FPickMode is set, because it tells whether Events() is still the command's own
    // table or already a pick table.
    const bool wasPicking = FPickMode;
    FPickMode = true;
    PickedElement = nullptr;
    PickedGeometry = nullptr;
    PickedSource = nullptr;
    if (!AccumulateHL) ClearHighlights();
    // Comes after the candidate and highlights are cleared, since a temporary line that either
    // still refers to is kept.
    ReleaseTempGeometries();
    // A new pick started while picking keeps the command's own table put aside.
    if (!wasPicking) OEvents = Events();
    TPLEvents pick;
    pick.OnDataMBDown = [this](IView* v, TShiftState s, std::int32_t x, std::int32_t y, TVector3D& pt, bool& h) {
        PickDataPoint(v, s, x, y, pt, h);
    };
    pick.OnReset = [this](bool& h) { PickReset(h); };
    pick.OnAfterPaint = [this](IView* v, bool& h) { DrawHighlighted(v, h); };
    // Forwarded through OEvents so that the command's own dynamic drawing goes on during the pick.
    pick.OnPaint = [this](IView* v, bool& h) {
        if (OEvents.OnPaint) OEvents.OnPaint(v, h);
    };
    // A command deactivated in the middle of a pick still gets its cursor, snapper mode and event
    // table put back.
    pick.OnDeactivateCommand = [this] {
        if (FPickMode) EndPick();
    };
    // Copied, so that a command watching its drawing hears of a change while picking as well.
    pick.OnChangeActiveFile = OEvents.OnChangeActiveFile;
    pick.onBeforeCloseFile = OEvents.onBeforeCloseFile;
    pick.OnViewMouseLeave = [this](IView*, bool&) { PickMouseLeave(); };
    pick.OnMouse_Move = [this](IView* v, TShiftState, std::int32_t x, std::int32_t y, TVector3D&, bool&) {
        PickMouseMove(v, x, y);
    };
    SetEvents(std::move(pick));
    FHint.Hide();
}

void TPickElementCommand::EndPick() {
    TCADApplication& app = App();
    FPickCursor.Pop();
    if (TPickListForm* list = PickListForm()) {
        list->OnTrack = nullptr;
        list->OnSelect = nullptr;
        list->Close();
    }
    FPickMode = false;
    if (UseDrawAssistant() && !NeedConfirm)
        if (IDrawAid* da = app.DrawAssistant()) da->Start();
    if (auto* snap = dynamic_cast<TSnapCommand*>(app.Snapper())) snap->SetIgnoreASMode(false);
    if (LocateTimer) LocateTimer->SetEnabled(false);
    FHint.Hide();
    DropCandidate();
    // Everything of the pick phase is undone before the command's table returns.
    SetEvents(std::move(OEvents));
    // A moved-from table has no dependable content, so an empty one takes its place; AcceptPick
    // then finds no OnPickElement outside a pick phase.
    OEvents = TPLEvents{};
}

// --- hits ----------------------------------------------------------------------------------------

std::vector<TPickElementCommand::THit> TPickElementCommand::Hits(IView* view, std::int32_t x, std::int32_t y) const {
    std::vector<THit> hits;
    // Whole elements come from the view's region selection, with no piece and segment -1. The
    // other modes need the geometry piece and its segment, which the snap pick delivers.
    if (stype == stAll) {
        auto* picking = dynamic_cast<IViewPicking*>(view);
        if (!picking) return hits;
        for (const TSelElement& h :
             picking->SelectRegion(x, y, PickRegionSize, PickRegionSize, PickHitLimit, false, false)) {
            if (h.EAddr == 0) continue;
            hits.push_back({reinterpret_cast<TPLElement*>(h.EAddr), nullptr, -1, h.EDepth});
        }
        return hits;
    }
    ISnapView* sv = SnapViewOf(view);
    if (!sv) return hits;
    for (const TSnapCandidate& c : sv->SnapPick(x, y, PickRegionSize, PickRegionSize, PickHitLimit)) {
        if (!c.Geometry) continue;
        // A piece whose owner is no TPLElement gives no hit.
        auto* owner = dynamic_cast<TPLElement*>(c.Geometry->Owner());
        if (!owner) continue;
        hits.push_back({owner, c.Geometry, c.Segment, c.Depth});
    }
    return hits;
}

TVector3D TPickElementCommand::ModelPointAt(IView* view, std::int32_t x, std::int32_t y, float depth) const {
    // A view without snapping cannot turn a pixel into a model point, so the last PickPoint is
    // kept.
    if (ISnapView* sv = SnapViewOf(view)) return sv->PixelToModel(x, y, depth);
    return PickPoint;
}

TPLElement* TPickElementCommand::SubElementOf(TPLElement* e) const {
    // Without a filter the outermost element is taken. With one, the search climbs from the
    // element hit and takes the first whose kind the filter contains, or gives null.
    if (FPickFilter.Empty()) return TopOwner(e);
    for (; e; e = e->Owner())
        if (FPickFilter.Contains(e->ElementType())) return e;
    return nullptr;
}

// --- the data click ------------------------------------------------------------------------------

void TPickElementCommand::PickDataPoint(IView* Sender, TShiftState, std::int32_t vp_x, std::int32_t vp_y, TVector3D&,
                                        bool& Handled) {
    // The click is taken even when it hits nothing, so it does not count as unhandled input.
    Handled = true;
    FHint.Hide();
    // First, because the highlight and confirmation steps below use the candidate.
    ForgetFreed();
    if (TPickListForm* list = PickListForm(); list && list->Visible()) {
        // The offered rows are dropped, and with them the pointed candidate's highlight.
        RemoveHighlight(PickedElement, PickedGeometry);
        CloseList();
        list->ClearRows();
        PickedElement = nullptr;
        PickedGeometry = nullptr;
        PickedSource = nullptr;
    }
    const std::vector<THit> hits = Hits(Sender, vp_x, vp_y);
    // A click that does not confirm falls through and starts a new pick with the same hits.
    if (PickedElement && NeedConfirm && TryConfirm(hits, Sender, vp_x, vp_y)) return;

    PickedElement = nullptr;
    PickedGeometry = nullptr;
    PickedSource = nullptr;
    ReadyToConfirm = false;
    if (!AccumulateHL) ClearHighlights();
    ReleaseTempGeometries();
    if (hits.empty()) return;

    TPickListForm& list = EnsurePickListForm();
    list.ClearRows();
    // Runs parallel to the list's rows: entry i holds the piece and segment actually hit for row
    // i. Both are cleared and filled together, which lets front() of each describe the same
    // candidate.
    FRowSources.clear();
    // Set before rows are added, since ReleaseTempGeometries takes an installed OnSelect as the
    // sign that the rows are in use.
    list.OnTrack = [this] { OnListTrack(); };
    list.OnSelect = [this] { OnListSelect(); };
    CollectCandidates(hits, Sender, vp_x, vp_y, list);

    TCADApplication& app = App();
    if (list.Rows().empty()) {
        CloseList();
        ReleaseTempGeometries();
        return;
    }
    // The view is kept by its id, because snapping looks it up again when the pick is accepted,
    // which can be several clicks later.
    PickView = Sender->ViewId();
    const TPixelRect b = Sender->Bounds();
    // The list opens just beside the click in screen coordinates: a view starting at 100 and a
    // click at 40 put its left edge at 142.
    list.MoveTo(b.Left + vp_x + 2, b.Top + vp_y + 2);
    PickedElement = list.Rows().front().Element;
    HoldCandidate();
    PickedGeometry = list.Rows().front().Geometry;
    // For a temporary line PickedGeometry is the line while PickedSource is the piece it was made
    // from. A later click can only hit the piece, so TryConfirm needs both.
    PickedSource = FRowSources.front().Geometry;
    PickedSegment = FRowSources.front().Segment;
    AddHighlight(PickedElement, PickedGeometry);
    // Several candidates go to the list even when confirmation is asked for; choosing a row there
    // accepts it without another click.
    if (list.Rows().size() > 1) {
        app.CommandManager().CommandMessage("Выберите элемент");
        list.Show();
        list.FocusRow(0);
    } else if (NeedConfirm) {
        ReadyToConfirm = true;
        app.CommandManager().CommandMessage("Подтвердить");
    } else {
        AcceptPick();
    }
    app.CommandManager().DrawAll();
}

bool TPickElementCommand::TryConfirm(const std::vector<THit>& hits, IView* view, std::int32_t x, std::int32_t y) {
    bool accept = false;
    if (hits.empty()) {
        // A click on empty space confirms the candidate.
        accept = true;
    } else if (stype == stSubElements) {
        // One hit leading to the picked sub-element is enough here, whatever else lies under the
        // click. The other modes confirm only on a single hit.
        accept = std::any_of(hits.begin(), hits.end(),
                             [this](const THit& h) { return SubElementOf(h.Element) == PickedElement; });
    } else if (hits.size() == 1) {
        const THit& h = hits.front();
        if (stype == stAll) {
            if (h.Element == PickedElement) {
                PickedGeometry = PickedElement->Geometry();
                // The confirming click also moves the pick point, so the result lies where the
                // user clicked last.
                PickPoint = ModelPointAt(view, x, y, h.Depth);
                accept = true;
            }
        } else if (h.Geometry == PickedGeometry) {
            accept = true;
        } else if (stype == stLinearSegment && h.Geometry == PickedSource &&
                   (PickedSegment < 0 || h.Segment == PickedSegment)) {
            // A temporary segment line is confirmed by a click on the segment it was made from.
            accept = true;
        }
    }
    if (accept) AcceptPick();
    return accept;
}

void TPickElementCommand::CollectCandidates(const std::vector<THit>& hits, IView* view, std::int32_t x, std::int32_t y,
                                            TPickListForm& list) {
    TCADApplication& app = App();
    const bool element_rows = stype == stAll || stype == stSubElements;
    auto add = [&](const std::string& kind, TPLElement* e, TP_Geometry* g, const THit& src) {
        // Rows are unique by element when whole or sub-elements are picked, otherwise by piece. An
        // element hit through three of its pieces thus gives one row in the first case and up to
        // three in the second.
        for (const TPickListRow& r : list.Rows())
            if (element_rows ? r.Element == e : r.Geometry == g) return;
        const std::optional<std::string> name = e->OwnName();
        // An element's own name goes before the name of its kind.
        list.AddRow({name && !name->empty() ? *name : kind, e, g});
        FRowSources.push_back({src.Geometry, src.Segment});
    };

    const TP_Geometry* previous = nullptr;
    for (const THit& hit : hits) {
        TPLElement* e = hit.Element;
        TP_Geometry* piece = hit.Geometry;
        if (stype != stAll) {
            // Only a repeat of the hit directly before is skipped here. Segment picking keeps
            // repeats, because the same polyline can be hit on another segment, which is a
            // candidate of its own.
            const bool same = piece == previous;
            previous = piece;
            if (same && stype != stLinearSegment) continue;
            const TPLinearElement* le = e->AsLinear();
            // An element edited only by its ends counts as one segment, so its index is 0 whatever
            // segment was hit.
            SegmentIndex = le && le->VertexEditing() == TVertexEditing::Ends ? 0 : hit.Segment;
        } else {
            piece = e->Geometry();
        }
        // Set before the modes are told apart, since GetNearestSegment below measures from this
        // point.
        PickPoint = ModelPointAt(view, x, y, hit.Depth);

        if (stype == stSubElements) {
            TPLElement* sub = SubElementOf(e);
            if (!sub) continue;
            // A part must have a kind of ParentFilter in its chain, itself included. A top-level
            // element has no owner and passes without the test.
            if (sub->Owner() && !ParentFilter.Empty() && !ChainHasKind(sub, ParentFilter)) continue;
            add(KindName(app, sub, hit.Geometry), sub, hit.Geometry, hit);
            // With a parent filter, or without confirmation, the first match is the only row.
            if (!ParentFilter.Empty() || !NeedConfirm) break;
            continue;
        }

        // Outside sub-element picking the filter looks at the outermost owner, so a part passes or
        // fails with the element it belongs to.
        if (!FPickFilter.Empty() && !FPickFilter.Contains(TopOwner(e)->ElementType())) continue;
        switch (stype) {
            case stAll: add(LocStrings().L(app.ElementTypeDisplayName(e->ElementType())), e, piece, hit); break;
            case st2DGeometry:
                if (piece) add(KindName(app, e, piece), e, piece, hit);
                break;
            case stConicCurve:
                if (dynamic_cast<TPG_ConicCurve*>(piece)) add(KindName(app, e, piece), e, piece, hit);
                break;
            case stLinearSegment:
                if (auto* pl = dynamic_cast<TPG_Polyline*>(piece)) {
                    const int n = pl->VertsCount();
                    if (n >= 2 && hit.Segment >= 0 && hit.Segment < n) {
                        SegmentIndex = hit.Segment;
                        // The segment after the last vertex returns to the first: with 4 vertices
                        // segment 3 runs from vertex 3 to vertex 0.
                        const int next = SegmentIndex + 1 < n ? SegmentIndex + 1 : 0;
                        // The ends are brought into model coordinates here, which is why the
                        // temporary line is later drawn and snapped without the element's
                        // transformation.
                        TP_Geometry* line = MakeTempLine(e->RecalcVertex3D(pl->GetVertex(SegmentIndex), pl),
                                                         e->RecalcVertex3D(pl->GetVertex(next), pl));
                        add(KindName(app, e, line), e, line, hit);
                    }
                } else if (dynamic_cast<TPG_Line*>(piece)) {
                    SegmentIndex = 0;
                    add(KindName(app, e, piece), e, piece, hit);
                } else {
                    // Other pieces have no segments to index, so the element is asked for the one
                    // nearest to the pick point along the view direction, or along Z when the view
                    // gives none.
                    TVector3D s1, s2, np;
                    TVector3D dir{0, 0, 1};
                    if (ISnapView* sv = SnapViewOf(view)) dir = sv->ViewVector();
                    if (e->GetNearestSegment(PickPoint, dir, s1, s2, np)) {
                        TP_Geometry* line = MakeTempLine(s1, s2);
                        add(KindName(app, e, line), e, line, hit);
                    }
                }
                break;
            case stSubElements: break;
        }
        // Without confirmation the first hit past the filter ends the search, so at most one row
        // results and no list opens.
        if (!NeedConfirm) break;
    }
}

TP_Geometry* TPickElementCommand::MakeTempLine(const TVector3D& s, const TVector3D& e) {
    // TempGeoms owns the line through a unique_ptr, so the returned pointer stays valid when the
    // vector grows, until ReleaseTempGeometries removes the line.
    TempGeoms.push_back(std::make_unique<TPG_Line>(s, e));
    return TempGeoms.back().get();
}

void TPickElementCommand::ReleaseTempGeometries() {
    const TPickListForm* list = PickListForm();
    std::erase_if(TempGeoms, [&](const std::unique_ptr<TP_Geometry>& g) {
        const TP_Geometry* p = g.get();
        // A line stays as long as the candidate, a highlight or an offered row refers to it.
        // Callers therefore clear those references first.
        if (p == PickedGeometry) return false;
        if (HLElements.HoldsGeometry(p)) return false;
        // CloseList takes OnSelect away, so the rows of a closed list no longer keep their lines.
        if (list && list->OnSelect)
            for (const TPickListRow& r : list->Rows())
                if (r.Geometry == p) return false;
        return true;
    });
}

// --- highlights ----------------------------------------------------------------------------------

void TPickElementCommand::AddHighlight(TPLElement* e, TP_Geometry* g) { HLElements.Add(e, g); }

void TPickElementCommand::RemoveHighlight(TPLElement* e, TP_Geometry* g) {
    if (!e && !g) return;
    // Goes from the newest back and removes one match, so an accumulated earlier highlight of the
    // same pair stays.
    for (int i = HLElements.Count() - 1; i >= 0; --i) {
        if (HLElements.GetElement(i) != e || HLElements.Geometry(i) != g) continue;
        HLElements.Delete(i);
        return;
    }
}

void TPickElementCommand::DropPicksOf(std::int32_t fileId) {
    // What was freed is dropped first, so that nothing below touches it.
    ForgetFreed();
    // The recorded place answers without touching the element. Only a candidate set without
    // HoldCandidate is asked through its owners.
    const bool candidate =
        PickedElement && (FPickedHeld == PickedElement ? FPickedPlace.FileId == fileId : OfFile(PickedElement, fileId));
    const bool held = candidate || (FLocated && FLocated->FileId == fileId) || HLElements.HoldsOf(fileId);
    // Closing a drawing that nothing held here comes from leaves the pick as it is.
    if (!held) return;
    // The pick begun in the drawing closing is dropped; the pick phase, if it runs, starts afresh.
    CloseList();
    if (LocateTimer) LocateTimer->SetEnabled(false);
    FHint.Hide();
    // Cleared ahead of DropCandidate, so that the temporary lines those highlights held are freed
    // there.
    ClearHighlights();
    FLocated.reset();
    DropCandidate();
    if (FPickMode) App().CommandManager().CommandMessage(pmes);
}

void TPickElementCommand::DropCandidate() {
    PickedElement = nullptr;
    FPickedHeld = nullptr;
    PickedGeometry = nullptr;
    PickedSource = nullptr;
    ReadyToConfirm = false;
    // Last, because the cleared PickedGeometry would otherwise keep its line.
    ReleaseTempGeometries();
}

void TPickElementCommand::ClearHighlights() { HLElements.Clear(); }

void TPickElementCommand::DrawHighlighted(IView* Sender, bool&) {
    // Painting can come after the drawing freed an element, so stale items go before any is drawn.
    ForgetFreed();
    if (!Sender || HLElements.Count() == 0) return;
    TCADApplication& app = App();
    GLApi& gl = CurrentGL();
    const TRenderSettings& rs = app.DrawRenderSettings();
    for (int i = 0; i < HLElements.Count(); ++i) {
        TPLElement* e = HLElements.GetElement(i);
        if (!e) continue;
        try {
            if (stype == stAll || stype == stSubElements) {
                gl.PushMatrix();
                gl.MultMatrixd(e->RealMatrix3D(IdentityMatrix, 0).data());
                // In these modes the whole element is drawn highlighted within its own
                // transformation; the other modes draw just the picked piece.
                e->DrawConstruction(rs, Sender->ViewOptions(), true, false);
                gl.PopMatrix();
                continue;
            }
            TP_Geometry* g = HLElements.Geometry(i);
            if (!g) continue;
            gl.PushMatrix();
            // Temporary lines are in model coordinates already.
            if (!IsTempGeometry(g)) {
                gl.MultMatrixd(e->RealMatrix3D(IdentityMatrix, 0).data());
                if (g->OnGetOrigin) {
                    const TVector3D o = g->OnGetOrigin();
                    // Some pieces are stored relative to an origin of their own, which is applied
                    // after the element's matrix.
                    gl.Translated(o.x, o.y, o.z);
                }
            }
            gl.Color4f(rs.HiliteColor.x, rs.HiliteColor.y, rs.HiliteColor.z, rs.HiliteColor.w);
            // One wider than the element's own line, so that the highlight stands out around it.
            gl.LineWidth(static_cast<float>(e->LineWidth()) + 1.0f);
            g->Draw(true, false, false, e->GTolerance(), false);
            gl.PopMatrix();
        } catch (const std::exception&) {
            // One item that cannot be drawn does not keep the others from being drawn.
        }
    }
}

// --- acceptance, the list, reset -------------------------------------------------------------------

void TPickElementCommand::CloseList() {
    if (TPickListForm* list = PickListForm()) {
        // The handlers go first, so that pointer events still reaching the list no longer lead
        // into the command. The rows stay until ClearRows.
        list->OnTrack = nullptr;
        list->OnSelect = nullptr;
        list->Close();
    }
}

void TPickElementCommand::AcceptPick() {
    // A candidate freed before its acceptance is dropped and the first prompt returns; the command
    // is not called and the pick goes on.
    if (PickedElement && !CandidateLive()) {
        ForgetFreed();
        App().CommandManager().CommandMessage(pmes);
        return;
    }
    SnapPickPoint();
    CloseList();
    ReadyToConfirm = false;
    if (OEvents.OnPickElement) {
        // Called through a copy, because the handler may end the pick or start another, and either
        // replaces OEvents while it runs.
        const TPSimpleCommandEvent handler = OEvents.OnPickElement;
        handler();
    }
}

void TPickElementCommand::OnListTrack() {
    TPickListForm* list = PickListForm();
    if (!list) return;
    // When highlights accumulate, only that of the row pointed at before is removed, so the
    // results of earlier picks stay visible.
    if (!AccumulateHL)
        ClearHighlights();
    else
        RemoveHighlight(PickedElement, PickedGeometry);
    PickedElement = list->SelectedElement;
    HoldCandidate();
    PickedGeometry = list->SelectedGeometry;
    AddHighlight(PickedElement, PickedGeometry);
    App().CommandManager().DrawAll();
}

void TPickElementCommand::OnListSelect() {
    TPickListForm* list = PickListForm();
    if (!list) return;
    // A button can go down on a row that was never tracked, since MouseDown holds a row without
    // running OnTrack. The candidate then catches up with the list here.
    if (PickedElement != list->SelectedElement || PickedGeometry != list->SelectedGeometry) {
        RemoveHighlight(PickedElement, PickedGeometry);
        PickedElement = list->SelectedElement;
        HoldCandidate();
        PickedGeometry = list->SelectedGeometry;
        AddHighlight(PickedElement, PickedGeometry);
    }
    AcceptPick();
    App().CommandManager().DrawAll();
}

void TPickElementCommand::PickReset(bool& Handled) {
    FHint.Hide();
    ForgetFreed();
    // Reset works in two stages: with a candidate it drops only that and keeps picking; without
    // one it ends the pick and passes on to the command's own OnReset.
    if (PickedElement) {
        CloseList();
        RemoveHighlight(PickedElement, PickedGeometry);
        Handled = true;
        DropCandidate();
        App().CommandManager().DrawAll();
        App().CommandManager().CommandMessage(pmes);
        return;
    }
    // Copied before EndPick, which empties OEvents. The handler runs with the command's own table
    // back in place, so it may start a new pick.
    const TPCommandEvent own = OEvents.OnReset;
    EndPick();
    if (own) own(Handled);
}

// --- hover -----------------------------------------------------------------------------------------

void TPickElementCommand::PickMouseMove(IView* Sender, std::int32_t vp_x, std::int32_t vp_y) {
    TCADApplication& app = App();
    // Each move stops the timer and one over an element starts it again, so the hint appears only
    // after the pointer has rested for PickHoverDelayMs.
    if (LocateTimer) LocateTimer->SetEnabled(false);
    FHint.Hide();
    IContentLayer* layer = app.ContentLayers().Elements;
    FLocated.reset();
    TPLElement* located = nullptr;
    if (layer && layer->Active() && layer->LocateByPoint(Sender, vp_x, vp_y))
        located = static_cast<TPLElement*>(const_cast<void*>(layer->LObject()));
    TCommandManager& cm = app.CommandManager();
    if (located) {
        // The place is kept in place of the pointer, because the element may be freed before the
        // timer fires.
        FLocated = TElementPlace::Of(*located);
        if (ActFileOnly) {
            const TPLFile* active = app.ActiveFile();
            // The cursor shows whether the element belongs to the active drawing; it does not stop
            // the pick by itself.
            const bool own = active && located->FileId() == active->FileId();
            cm.SetCursor(own ? PickCursor : PickOtherFileCursor);
        }
        const TPixelRect b = Sender->Bounds();
        // Offset from the pointer in screen coordinates: a view starting at 100 and a pointer at
        // 40 put the hint at 160.
        FHint.Left = b.Left + vp_x + 20;
        FHint.Top = b.Top + vp_y + 20;
        if (LocateTimer) LocateTimer->SetEnabled(true);
        cm.RedrawDynam = true;
    } else if (cm.GetCursor() != PickCursor) {
        cm.SetCursor(PickCursor);
    }
}

void TPickElementCommand::PickMouseLeave() {
    if (LocateTimer) LocateTimer->SetEnabled(false);
    FHint.Hide();
    App().CommandManager().RedrawDynam = true;
}

void TPickElementCommand::LocateTimerTick() {
    // Fires once for each rest of the pointer.
    if (LocateTimer) LocateTimer->SetEnabled(false);
    // The element now at the place the pointer rested on; none when the drawing freed it meanwhile.
    TPLElement* located = FLocated ? FLocated->Resolve() : nullptr;
    if (!located) {
        FLocated.reset();
        return;
    }
    FHint.Text = App().GetElementDescription(located);
    FHint.Show();
}

// --- snapping the pick point -----------------------------------------------------------------------

bool TPickElementCommand::NearestPointOnSegmentLine(const TVector3D& S, const TVector3D& E, TVector3D& out) const {
    IView* view = App().GetView(PickView);
    ISnapView* sv = SnapViewOf(view);
    if (!sv) return false;
    const TVector3D D = E - S;
    const TVector3D V = sv->ViewVector();
    // N is the part of D square to the view direction, so the plane through PickPoint contains the
    // line of sight and cuts the segment's line where it appears beside the click. With V (0,0,1),
    // S at the origin, D (10,0,0) and PickPoint (3,2,5), N is (1,0,0) and the result (3,0,0).
    const TVector3D N = Vec3DCross(Vec3DNormalize(Vec3DCross(V, D)), V);
    return IntersectLinePlane(D, S, N, PickPoint, out);
}

TVector3D TPickElementCommand::ModelVertex(const TP_Geometry* g, const TVector3D& v) const {
    // Temporary lines and pieces without an owner have model coordinates already; transforming
    // them would move them away.
    if (IsTempGeometry(g) || !g->Owner()) return v;
    return g->Owner()->RecalcVertex3D(v, g);
}

void TPickElementCommand::SnapPoints(const TP_Geometry* g, bool allSegments, std::vector<TVector3D>& out) const {
    TVector3D p;
    if (const auto* pt = dynamic_cast<const TPG_Point*>(g)) {
        out.push_back(ModelVertex(g, pt->Vertex()));
    } else if (const auto* line = dynamic_cast<const TPG_Line*>(g)) {
        if (NearestPointOnSegmentLine(ModelVertex(g, line->GetStartPoint()), ModelVertex(g, line->GetEndPoint()), p))
            out.push_back(p);
    } else if (const auto* pl = dynamic_cast<const TPG_Polyline*>(g)) {
        auto segment = [&](int i) {
            TVector3D s, e;
            if (pl->GetSegment(i, s, e) && NearestPointOnSegmentLine(ModelVertex(g, s), ModelVertex(g, e), p))
                out.push_back(p);
        };
        if (!allSegments) {
            // Only the segment that was hit, as CollectCandidates left it in SegmentIndex.
            segment(SegmentIndex);
        } else {
            const int n = pl->VertsCount();
            // A closed polyline has a segment from its last vertex back to the first: 4 vertices
            // give 4 segments closed and 3 open.
            const int count = pl->Closed() ? n : n - 1;
            for (int i = 0; i < count; ++i) segment(i);
        }
    } else if (const auto* conic = dynamic_cast<const TPG_ConicCurve*>(g)) {
        IView* view = App().GetView(PickView);
        ISnapView* sv = SnapViewOf(view);
        if (!sv) return;
        TVector3D n = sv->ViewXVector();
        const TVector3F cn = conic->Normal();
        const TVector3D cnd = g->Owner() ? g->Owner()->RecalcAxe3D({cn.x, cn.y, cn.z}) : TVector3D{cn.x, cn.y, cn.z};
        // The conic is cut by a plane through PickPoint with the view's X as normal. If the
        // conic's own normal runs along X, that plane is parallel to the conic's and gives no
        // usable cut, so the view's Y is used.
        if (Vec3DLength(Vec3DCross(cnd, n)) <= LengthTolerance) n = sv->ViewYVector();
        TVector3DArray cut;
        if (IntersectPlaneConic(n, PickPoint, *conic, cut)) {
            // On a tie the second cut is taken, where Nearest would keep the first: a pick at the
            // centre of a circle of radius 5 has both cuts at distance 5.
            if (cut.size() == 2 && Vec3DDistance(cut[0], PickPoint) == Vec3DDistance(cut[1], PickPoint)) {
                out.push_back(cut[1]);
            } else {
                TVector3D best;
                std::vector<TVector3D> pts(cut.begin(), cut.end());
                if (Nearest(pts, PickPoint, best)) out.push_back(best);
            }
        }
    } else if (const auto* cx = dynamic_cast<const TP_ComplexLinearGeometry*>(g)) {
        for (const TContour& c : cx->Contours())
            for (const TP_LinearGeometry* part : c)
                if (part) SnapPoints(part, true, out);
    }
}

void TPickElementCommand::SnapPickPoint() {
    if (!PickedGeometry) return;
    std::vector<TVector3D> pts;
    const bool geometryMode = stype != stAll;
    // A whole element offers each segment of its geometry; the other modes offer only the picked
    // one.
    SnapPoints(PickedGeometry, !geometryMode, pts);
    // Without a snap point PickPoint stays where the click put it.
    if (pts.empty()) return;
    if (pts.size() == 1 || (geometryMode && dynamic_cast<const TPG_Polyline*>(PickedGeometry))) {
        PickPoint = pts.front();
        return;
    }
    TVector3D best;
    if (Nearest(pts, PickPoint, best)) PickPoint = best;
}

}  // namespace cvp
