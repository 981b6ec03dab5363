/*
 * Draws and picks two layers of a view: the drawing's elements, and the grips with the fence,
 * local origin and clip box over them. A pick asks the view for the objects hit at a place, and
 * each hit carries an object's address. Before picking, a layer switches the other off and
 * afterwards puts back the state it found, so the two don't answer for each other. Element
 * selection is kept in the files, and the element layer recounts it after a change. A picked grip
 * starts its editor through the command manager.
 */
#include "engine/views/ContentManager.h"

#include "engine/app/application/ElementsManager.h"
#include "engine/app/application/FileNode.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/ViewSeam.h"
#include "engine/elements/PLElement.h"
#include "engine/elements/PLHandle.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/P_Geometry.h"
#include "engine/app/application/uClipVolume.h"
#include "platform/gl/GLApi.h"

#include <algorithm>
#include <cmath>

namespace cvp {
namespace {

// A point pick: 8 x 8 pixels, at most 100 hits, the nearest; a rectangle pick: at most 100 000.
constexpr std::int32_t PointPickSize = 8, PointPickHits = 100, RectPickHits = 100000;

// The engine's numbered cursors (registered by the application object).
constexpr std::int32_t SELECTCURSOR2 = 8, VERTRESIZECURSOR = 11, HORRESIZECURSOR = 12, EDITCURSOR = 13, DRAGCURSOR = 14,
                       ROTATECURSOR = 15;

// Null for a null view and for one that cannot pick; callers must test it.
IViewPicking* Picking(IView* view) { return dynamic_cast<IViewPicking*>(view); }

// A view that cannot pick gives an empty buffer, which callers treat as a miss.
TSelectionBuffer PointPick(IView* view, std::int32_t x, std::int32_t y) {
    IViewPicking* p = Picking(view);
    if (!p) return {};
    return p->SelectRegion(x, y, PointPickSize, PointPickSize, PointPickHits, false, true);
}

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
std::int32_t HalfEven(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

std::int32_t CursorFor(THandleType t) {
    switch (t) {
        case htTableCellBorderH: return VERTRESIZECURSOR;
        case htTableCellBorderV: return HORRESIZECURSOR;
        case htText:
        case htTableCellText: return EDITCURSOR;
        case htOrigin:
        case htPortExtend:
        case htPortMove:
        case htClipVolumePosition:
        case htPlanePosition:
        case htTablePartsPlacement: return DRAGCURSOR;
        case htPortRotate:
        case ht3DRotate:
        case htClipVolumeRotate: return ROTATECURSOR;
        default: return SELECTCURSOR2;
    }
}

}  // namespace

// Brings cp onto the grip's plane, which passes through its origin with ZAxe as normal. A point
// already on the axis gives the origin itself. Otherwise cp slides along the view direction: with
// the origin at 0, the axis (0,0,1), the same view vector and cp (3,4,7), the result is (3,4,0).
TVector3D PlanePositionPoint(const TPLHandle& h, const TVector3D& viewVector, const TVector3D& cp) {
    const TVector3D& o = h.Origin();
    const TVector3D& z = h.ZAxe();
    if (PointOnLine3D(cp, o, z, CoarseTolerance, true)) return o;
    TVector3D on;
    if (IntersectLinePlane(viewVector, cp, z, o, on)) return on;
    // Reached when the view runs along the plane and the line never meets it. The cross product is
    // then not zero, and cp is projected to the plane through the origin that holds both the view
    // vector and the axis.
    return ProjectPointToPlaneAt(o, Vec3DNormalize(Vec3DCross(viewVector, z)), cp);
}

// FLObject is a bare pointer, so an inactive layer doesn't keep one.
void TContentManager::SetActive(bool Value) {
    FActive = Value;
    if (!Value) FLObject = nullptr;
}

// --- element layer ---------------------------------------------------------------------------------

TElementsContentManager::TElementsContentManager(TCADApplication& app) : TContentManager(ctElements), FApp(app) {
    ClipVolume = &app.ClipVolume;
    // FEnable governs drawing as well as picking; FActive is asked by the locating, selecting and
    // editing methods, while Draw here goes by FEnable alone.
    FEnable = FActive = true;
    for (int k = 0; k < ElementTypeCount; ++k) {
        const auto t = static_cast<TElementType>(k);
        // Element types other than these four can be selected from the start.
        if (t != etNotDefined && t != etArc && t != etPIDPort && t != etPIDCell) SelectionFilter.Include(t);
    }
}

// Planes cut only when the caller asks, the volume is both active and defined, and the view's own
// option allows it. The outcome is noted in Applied. Callers pair a call with on set with a second
// one with false, or the planes would go on cutting what the view draws next.
void TElementsContentManager::Clipping(IView* view, bool on) {
    IViewPicking* p = Picking(view);
    if (!p) return;
    const bool use = on && ClipVolume && ClipVolume->Active && ClipVolume->Defined && view->ViewOptions().UseClipVolume;
    if (ClipVolume) ClipVolume->Applied = use;
    p->SetClipping(ClipVolume ? ClipVolume->Data().Planes : TFrustumVolume{}, use);
}

void TElementsContentManager::Draw(IView* view) {
    if (!FEnable || !view) return;
    Clipping(view, FUseClip);
    TFileNode& root = FApp.FileListMainGroup();
    // The root is the entry to the whole tree, so it is made visible before each drawing.
    root.Visible = true;
    FApp.DrawFileTree(&root, view);
    TViewOptions& vo = view->ViewOptions();
    // Put back to 0 after the tree has been drawn, before the listener paints.
    vo.PassNumber = 0;
    if (FApp.ListenerAlive()) FApp.Listener().PaintEvent(view);
    // Highlights belong to the normal display, not to construction or picking passes. With the
    // depth test off they lie over the geometry already drawn. Only the depth test is switched on
    // again here; lighting stays off on return.
    if (!vo.ConstructionMode && !vo.SelectionMode) {
        CurrentGL().Disable(GL_DEPTH_TEST);
        CurrentGL().Disable(GL_LIGHTING);
        FApp.DrawFileTreeHighlights(&root, view);
        if (FApp.ListenerAlive()) FApp.Listener().AfterPaintEvent(view);
        CurrentGL().Enable(GL_DEPTH_TEST);
    }
    Clipping(view, false);
}

// Redraws the located element over the picture. An element without a positive ID is passed over.
void TElementsContentManager::HiliteContent(IView* view) {
    TPLElement* located = view ? LocElement() : nullptr;
    if (!located || located->ID() <= 0) return;
    TPLFile* doc = FApp.FileByID(located->FileId());
    Clipping(view, ClipVolume && ClipVolume->ClipElements);
    const TMatrix4x4D m = located->RealMatrix3D(IdentityMatrix, 0);
    {
        GLApi& gl = CurrentGL();
        GLCapsOff overlay(gl, {GL_DEPTH_TEST, GL_LIGHTING});
        gl.MatrixMode(GL_MODELVIEW);
        gl.PushMatrix();
        // OpenGL applies the last matrix first, so a point goes through the element's matrix and
        // then the file's. Swapping the two calls would misplace elements in a file that has been
        // moved or turned.
        if (doc) gl.MultMatrixd(doc->ModifyMatrix().data());
        gl.MultMatrixd(m.data());
        located->DrawConstruction(FApp.RenderSettings, view->ViewOptions(), true, false);
        gl.PopMatrix();
    }
    Clipping(view, false);
}

// TAuxContentManager::PickAt switches this layer off and on around its pick, so looking for a grip
// also forgets the located element.
void TElementsContentManager::SetActive(bool Value) {
    TContentManager::SetActive(Value);
    if (!Value) Located.reset();
}

// Returns true while an element lies under the pointer, but asks for a dynamic redraw only when
// the located element changes.
bool TElementsContentManager::LocateByPoint(IView* view, std::int32_t x, std::int32_t y) {
    if (!FEnable || !FActive) return false;
    const bool auxActive = AuxLayer && AuxLayer->Active();
    // While inactive, the auxiliary layer's Draw returns before the grips in selection mode, which
    // is what keeps them out of the hits. The saved state is put back, not simply true, since the
    // layer may have been off already.
    if (AuxLayer) AuxLayer->SetActive(false);
    const TSelectionBuffer hits = PointPick(view, x, y);
    if (AuxLayer) AuxLayer->SetActive(auxActive);
    if (!hits.empty()) {
        // The hit carries the element's address, used at once; what is kept is a TElementPlace
        // made from it, not the pointer.
        auto* first = reinterpret_cast<TPLElement*>(hits.front().EAddr);
        if (first != LocElement()) {
            Located = TElementPlace::Of(*first);
            FApp.CommandManager().RedrawDynam = true;
        }
        return true;
    }
    if (Located) {
        Located.reset();
        FApp.CommandManager().RedrawDynam = true;
    }
    return false;
}

// A layer with an element filter must override this pair; the base has nothing to answer with.
void TContentManager::SetFilterActive(bool) { throw EAbstractError("the layer has no element filter"); }

bool TContentManager::GetFilterActive() const { throw EAbstractError("the layer has no element filter"); }

// Takes one of three ways: the whole drawing for smAll and smNone, the filter alone without a
// view, or a click or rectangle in a view. Only the last can return true, and that means something
// was hit, even if the filter then turned it down.
bool TElementsContentManager::SelectContent(TSelectionMode sel_mode, IView* view, std::int32_t x1, std::int32_t y1,
                                            std::int32_t x2, std::int32_t y2, const TVector3D&) {
    if (!FEnable || !FActive) return false;
    TElementsManager& em = FApp.ElementsManager();
    FSelectionCount = 0;
    // The selection is held per file, so the total is a sum over the files.
    auto count = [&] {
        std::int32_t n = 0;
        for (TPLFile* f : FApp.Files.GetAllFiles()) n += f->SelectionCount();
        return n;
    };
    if (sel_mode == smAll || sel_mode == smNone) {
        for (TPLFile* f : FApp.Files.GetAllFiles()) {
            if (sel_mode == smAll)
                f->SelectAll();
            else
                f->ClearSelection();
        }
        FSelectionCount = count();
        FApp.CommandManager().DrawAll();
        FApp.ChangeContentSelection(FSelectionCount);
        if (sel_mode == smNone) FApp.ClearHandles();
        return false;
    }
    if (!view) {
        if (sel_mode == smNew) FApp.ClearHandles();
        em.SelectElementsByFilter(SelectionFilter, sel_mode, CustomElementFilterFunction);
        FSelectionCount = count();
        return false;
    }
    IViewPicking* p = Picking(view);
    if (!p) return false;
    // Only elements may name themselves in this pick: the grips of the auxiliary layer stay out.
    const bool auxActive = AuxLayer && AuxLayer->Active();
    if (AuxLayer) AuxLayer->SetActive(false);
    TSelectionBuffer hits;
    // Equal corners are a click and use the small point pick.
    if (x1 == x2 && y1 == y2) {
        hits = PointPick(view, x1, y1);
    } else {
        const std::int32_t w = std::abs(x2 - x1), h = std::abs(y2 - y1);
        // The region is given by its centre and size: corners (10,20) and (110,60) give centre
        // (60,40), width 100, height 40.
        hits = p->SelectRegion(HalfEven((x1 + x2) * 0.5), HalfEven((y1 + y2) * 0.5), w, h, RectPickHits, false, false);
    }
    if (AuxLayer) AuxLayer->SetActive(auxActive);
    // Drawn from left to right only what lies wholly inside counts; from right to left all it touches.
    const bool inside = x1 < x2;
    TFenceVolume fv{};
    // Here x1 is the left side for certain, but the drag may go up or down, hence min and abs for
    // y. A click or a strictly vertical drag has x1 equal to x2, so it counts as touching and
    // needs no volume.
    if (inside) fv = p->CalcFenceVolume(x1, std::min(y1, y2), x2 - x1, std::abs(y2 - y1));
    em.SelectElements(hits, SelectionFilter, fv, sel_mode, inside);
    FSelectionCount = count();
    return !hits.empty();
}

// Selects from a list of elements; smAll and smNone ignore the list. It returns false in every
// case, so the outcome is read from FSelectionCount.
bool TElementsContentManager::SelectContent(TSelectionMode sel_mode, const std::vector<TPLElement*>* objects) {
    if (!FEnable || !FActive) return false;
    TElementsManager& em = FApp.ElementsManager();
    FSelectionCount = 0;
    if (sel_mode == smAll || sel_mode == smNone) {
        for (TPLFile* f : FApp.Files.GetAllFiles()) {
            if (sel_mode == smAll)
                f->SelectAll();
            else
                f->ClearSelection();
        }
    } else {
        em.SelectListedElements(objects, SelectionFilter, CustomElementFilterFunction, sel_mode);
    }
    FSelectionCount = em.SelectionTotal();
    // Old grips go before new ones are fetched, whatever the new selection is. More than one
    // selected element leaves no grips.
    FApp.ClearHandles();
    // The grips of the one selected element, when the active file holds the whole selection.
    std::int32_t eid = 0;
    if (FSelectionCount == 1 && FApp.SingleSelectedElement(eid)) FApp.FetchHandles(eid);
    FApp.CommandManager().DrawAll();
    FApp.ChangeContentSelection(FSelectionCount);
    return false;
}

// Deletes in the active file only. Other files may keep their selection, so the number announced
// is counted over the files again and need not be 0.
void TElementsContentManager::DeleteSelectedContent() {
    if (!FEnable || !FActive) return;
    TPLFile* a = FApp.ActiveFile();
    if (!a || a->SelectionCount() == 0) return;
    // Grips go before the elements they belong to.
    FApp.ClearHandles();
    a->DeleteSelectedElements();
    std::int32_t n = 0;
    for (TPLFile* f : FApp.Files.GetAllFiles()) n += f->SelectionCount();
    FApp.ChangeContentSelection(n);
    FApp.CommandManager().DrawAll();
}

// The flags say which attributes are taken from ga; the others stay as they are. Without an active
// file or a selection it returns before the change scope is opened.
void TElementsContentManager::ApplyAppGAttributesToSelected(bool level, bool color, bool transparancy, bool line_weight,
                                                            bool line_style, bool aspect,
                                                            const TAppGraphicAttributes& ga) {
    if (!FEnable || !FActive) return;
    TPLFile* f = FApp.ActiveFile();
    if (!f) return;
    const std::vector<std::int32_t> ids = f->getSelectedElements();
    if (ids.empty()) return;
    // Recorded whole: the level and the aspect live in the element header, and undo then brings
    // back the element exactly as it was.
    TChangeScope change(*f, "Изменение графических атрибутов");
    // The elements share one scope, committed after the loop, so the edit is recorded as a single
    // change. An id that no longer finds an element is skipped.
    for (std::int32_t id : ids) {
        TPLElement* e = f->GetElement(id);
        if (!e) continue;
        change.Modify(id, otFullModElement, [&] {
            if (level) e->SetLevel(ga.Level);
            if (color) e->SetColor(ga.Color);
            // Alpha is the complement of transparency: 0.25 transparent is stored as 0.75.
            if (transparancy) e->SetAlphaValue(1 - ga.Transparency);
            if (line_weight) e->SetLineWidth(ga.LineWidth);
            if (line_style) e->SetLineStyle(ga.LineStyle);
            if (aspect) e->SetAspect(ga.Aspect);
            e->SetIsModified(true);
            // Saved inside the Modify callback, so the write belongs to the recorded change.
            f->SaveElement(*e, true);
        });
    }
    change.Commit();
    FApp.Listener().ApplyGraphicsAttributesEvent(level, color, transparancy, line_weight, line_style, aspect);
    FApp.CommandManager().DrawAll();
}

// Joins the ranges of the files that are shown in the tree and have no associated view. True means
// that at least one file gave a range; it stays true even if the clip box then cuts everything
// away.
bool TElementsContentManager::GetRange(bool selected, TRange3D& rng) {
    rng = {};
    if (!FEnable) return false;
    bool found = false;
    for (TPLFile* f : FApp.Files.GetAllFiles()) {
        if (FApp.FindAssociatedView(f->FileId())) continue;
        TFileNode* node = FApp.FileNodeByFileId(f->FileId());
        bool visible = node != nullptr;
        // A file counts as visible only if its node and the nodes above it are; the root passes
        // whatever its flag says. A file without a node is left out.
        for (TFileNode* n = node; n && visible; n = n->Parent) visible = n->Visible || n == &FApp.FileListMainGroup();
        if (!visible) continue;
        TRange3D r;
        const bool has = selected ? f->GetSelectedRange(r) : f->GetVisibleRange(FApp.AppSettings.FilterMode, r);
        if (!has) continue;
        // The first range is taken as it is, so the initial rng doesn't enter the union.
        rng = found ? Range3DUnion(rng, r) : r;
        found = true;
    }
    // What the clip volume hides should not widen the range, so it is cut to the axis-aligned
    // range of the box's eight corners, which for a turned box is larger than the box.
    if (found && FActive && FUseClip && ClipVolume && ClipVolume->Active && ClipVolume->Defined) {
        TRange3D box;
        const TClipVolumeData& d = ClipVolume->Data();
        TVector3DArray corners;
        const TPG_Box& cb = *ClipVolume->ClipSlab().Box();
        const TVector3D X{cb.X_Axe().x, cb.X_Axe().y, cb.X_Axe().z};
        const TVector3D Z{cb.Z_Axe().x, cb.Z_Axe().y, cb.Z_Axe().z};
        // Y is the cross product Z x X: X (1,0,0) and Z (0,0,1) give (0,1,0).
        const TVector3D Y{Z.y * X.z - Z.z * X.y, Z.z * X.x - Z.x * X.z, Z.x * X.y - Z.y * X.x};
        const TVector3D o = cb.Origin();
        for (int i = 0; i < 8; ++i) {
            // The three bits of i choose the corner: i = 5 takes the length and the height but no
            // width.
            const double a = (i & 1) ? d.FLength : 0, b = (i & 2) ? d.FWidth : 0, c = (i & 4) ? d.FHeight : 0;
            corners.push_back({o.x + X.x * a + Y.x * b + Z.x * c, o.y + X.y * a + Y.y * b + Z.y * c,
                               o.z + X.z * a + Y.z * b + Z.z * c});
        }
        box = Range3DOfPoints(corners);
        rng = Range3DIntersection(rng, box);
    }
    return found;
}

// --- auxiliary layer -------------------------------------------------------------------------------

TAuxContentManager::TAuxContentManager(TCADApplication& app) : TContentManager(ctAux), FApp(app) {
    FEnable = FActive = true;
}

// Finds the grip under a pixel, or null. The other layers are off for the pick and then get their
// former state back.
TPLHandle* TAuxContentManager::PickAt(IView* view, std::int32_t x, std::int32_t y) {
    const bool el = ElementsLayer && ElementsLayer->Active(), cloud = CloudLayer && CloudLayer->Active();
    if (ElementsLayer) ElementsLayer->SetActive(false);
    if (CloudLayer) CloudLayer->SetActive(false);
    const TSelectionBuffer hits = PointPick(view, x, y);
    if (ElementsLayer) ElementsLayer->SetActive(el);
    if (CloudLayer) CloudLayer->SetActive(cloud);
    if (hits.empty()) return nullptr;
    // A grip names itself by its object; only the application's grips count.
    const auto addr = hits.front().EAddr;
    // The address is only compared, never followed, until it matches a grip the application owns;
    // a hit on something else ends as null.
    for (const auto& h : FApp.Handles)
        if (reinterpret_cast<std::uintptr_t>(h.get()) == addr) return h.get();
    return nullptr;
}

void TAuxContentManager::Draw(IView* view) {
    if (!FEnable || !view) return;
    TViewOptions& vo = view->ViewOptions();
    if (vo.ConstructionMode || vo.GraphicsMode || vo.ImageMode) return;
    IViewPicking* p = Picking(view);
    // The clip planes would cut the grips too, so they are switched off first.
    if (p) p->SetClipping({}, false);
    const bool selecting = vo.SelectionMode && FActive;
    TClipVolume& clip = FApp.ClipVolume;
    const bool box = clip.Active && vo.UseClipVolume && clip.DrawBox;
    auto drawBox = [&] { clip.ClipSlab().Draw(FApp.RenderSettings, vo, false, false); };
    if (selecting) {
        if (box) drawBox();
    } else {
        DrawLocated(view);
        const TCommandManager& cm = FApp.CommandManager();
        // The fence belongs to one view and is drawn only where the IDs agree.
        if (p && cm.Fence.Active && cm.Fence.View == vo.ViewID) p->DrawFence(cm.Fence, 0xCCCC, 2);
        if (p && cm.LocalOrigin.Active) p->DrawLOrigin(cm.LocalOrigin.Position);
        if (box && clip.Defined) drawBox();
        CurrentGL().Enable(GL_DEPTH_TEST);
    }
    // Lets the element layer pick without grips: it sets this layer inactive for that time.
    if (vo.SelectionMode && !FActive) return;
    FApp.DrawHandles(selecting, view);
}

// The stale pointer is only compared with the living grips, never followed, so the check must stay
// ahead of IsVisible.
void TAuxContentManager::DrawLocated(IView* view) {
    // The grips may have been made again (an edit, an undo) since the pointer located one.
    if (LocHandle &&
        std::none_of(FApp.Handles.begin(), FApp.Handles.end(), [this](const auto& h) { return h.get() == LocHandle; }))
        LocHandle = nullptr;
    if (!LocHandle || !LocHandle->IsVisible()) return;
    GLApi& gl = CurrentGL();
    // The located grip passes the depth test everywhere and shows through geometry. Afterwards
    // GL_LEQUAL is set outright, not the function found before.
    gl.DepthFunc(GL_ALWAYS);
    LocHandle->Draw(FApp.RenderSettings, view->InvRotationMatrix(), false, true);
    gl.DepthFunc(GL_LEQUAL);
}

// Draws the located grip alone, without the fence, the clip box or the other grips.
void TAuxContentManager::DrawDynamics(IView* view) {
    if (FEnable && view && !view->ViewOptions().ConstructionMode) DrawLocated(view);
}

bool TAuxContentManager::LocateByPoint(IView* view, std::int32_t x, std::int32_t y) {
    if (!FEnable || !FActive) return false;
    TPLHandle* h = PickAt(view, x, y);
    FLObject = h;
    if (!h) {
        // The cursor is reset only on leaving a grip, so moving over empty space doesn't override
        // a cursor set elsewhere.
        if (LocHandle) {
            view->SetCursor(SELECTCURSOR2);
            LocHandle = nullptr;
            FApp.CommandManager().RedrawDynam = true;
        }
        return false;
    }
    view->SetCursor(CursorFor(h->HandleType()));
    // Assigned, not just raised: staying on the same grip sets it to false.
    FApp.CommandManager().RedrawDynam = h != LocHandle;
    LocHandle = h;
    return true;
}

bool TAuxContentManager::SelectContent(TSelectionMode sel_mode, IView* view, std::int32_t x1, std::int32_t y1,
                                       std::int32_t x2, std::int32_t y2, const TVector3D& cp) {
    if (sel_mode == smAll || sel_mode == smNone || !view || !FEnable || !FActive) return false;
    // The middle of the region is picked; for a click that is the point itself.
    TPLHandle* h = PickAt(view, HalfEven((x1 + x2) * 0.5), HalfEven((y1 + y2) * 0.5));
    if (!h) return false;
    TVector3D at = cp;
    if (h->HandleType() == htPlanePosition) {
        const TMatrix4x4D inv = view->InvRotationMatrix();
        // Elements 8 to 10 of the inverse rotation serve as the view vector. Other kinds of grip
        // get cp unchanged.
        at = PlanePositionPoint(*h, {inv[8], inv[9], inv[10]}, cp);
    }
    // The editor may lead to the grips being made again, so the located one is let go before it
    // starts.
    LocHandle = nullptr;
    if (FApp.ListenerAlive()) FApp.Listener().BreakAcceptDataPointEvent = true;
    FApp.CommandManager().LaunchHandleEditor(h, sel_mode, at);
    return true;
}

}  // namespace cvp
