// The application object's views (made through the view factory), their layout and handlers,
// the tool windows and docked panels, and the change notifications.
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/commands/uShortCutsManager.h"
#include "engine/app/document/LevelDisplay.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/ContentSeam.h"
#include "engine/foundation/RangeUtils.h"
#include "infrastructure/uloc.h"
#include "platform/gl/GLApi.h"

#include <algorithm>
#include <cmath>

namespace cvp {

namespace {

// Builds, finds, lays out and removes the application's views, and carries events between them and
// the rest of the program. MakeView gives a new view handlers that capture the application and
// pass mouse events to FListener, zoom window and close requests to FCommandManager, and painting
// to the layers in FContentLayers. Lookups by id, index or file search the list FViews points at,
// while CreateView and CreateView2D fill FViews3D and FViews2D. Tool windows are made on first
// request and kept in FToolWindows. Change notices fan out to registered form handlers, tool
// windows and the listener, which may already be gone and is therefore tested before use.
std::int32_t RoundEven(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

}  // namespace

// A linear search by id in the list FViews points at; a view held only in the other list is not
// found and gives null.
IView* TCADApplication::GetView(std::int32_t id) const {
    for (const auto& v : *FViews)
        if (v->ViewId() == id) return v.get();
    return nullptr;
}

// Copies the raw pointers out, so a caller can loop over the result while the list itself changes.
// The views stay owned by the application, and a pointer is dead once DeleteView has removed its
// view.
std::vector<IView*> TCADApplication::ViewsInUse() const {
    std::vector<IView*> out;
    for (const auto& v : *FViews) out.push_back(v.get());
    return out;
}

// The caller owns the returned view: it carries id 0 and enters no list, so GetView, ArrangeViews
// and DeleteView never meet it. Its only handler is dp, which replaces DrawViewContents as the
// source of its picture; mouse events do not reach the listener. Null comes back when there is no
// factory or the factory makes nothing.
std::unique_ptr<IView> TCADApplication::CreateAuxView(std::int32_t v_left, std::int32_t v_top, std::int32_t v_width,
                                                      std::int32_t v_height, std::function<TViewInfo(IView*)> dp) {
    if (!FServices.ViewFactory) return nullptr;
    std::unique_ptr<IView> v = FServices.ViewFactory->CreateView(TViewKind::Aux, 0);
    if (!v) return nullptr;
    TViewHandlers h;
    h.DrawContents = std::move(dp);
    v->SetHandlers(std::move(h));
    v->SetOldVideo(AppSettings.Opengl11);
    v->SetBounds(v_left, v_top, v_width, v_height);
    return v;
}

// The index is a position in the current list, so it shifts when an earlier view is deleted,
// whereas a view id does not. Anything outside the range gives null.
IView* TCADApplication::GetViewByIndex(std::int32_t ind) const {
    if (ind < 0 || ind >= ViewsCount()) return nullptr;
    return (*FViews)[static_cast<std::size_t>(ind)].get();
}

// One above the highest id in the current list: ids 1, 2 and 5 give 6, and an empty list gives 1.
// Gaps are not refilled, and the result stays above 0, which MakeView needs because it reads 0 and
// below as a request for a new id.
std::int32_t TCADApplication::NextViewId() const {
    std::int32_t m = 0;
    for (const auto& v : *FViews) m = std::max(m, v->ViewId());
    return m + 1;
}

// Returns the view that already has the wanted id in the given list, or makes, wires and stores a
// new one. The list owns the view and the caller gets a plain pointer, or null when there is no
// factory or it makes nothing.
IView* TCADApplication::MakeView(TViewKind kind, std::vector<std::unique_ptr<IView>>& list, std::int32_t v_left,
                                 std::int32_t v_top, std::int32_t v_width, std::int32_t v_height, std::int32_t ViewId) {
    // For an id already in the list the existing view comes back untouched: the bounds passed in
    // are ignored and OnChangeViews does not fire.
    if (ViewId > 0)
        for (const auto& v : list)
            if (v->ViewId() == ViewId) return v.get();
    if (!FServices.ViewFactory) return nullptr;
    if (ViewId <= 0) ViewId = NextViewId();
    std::unique_ptr<IView> view = FServices.ViewFactory->CreateView(kind, ViewId);
    if (!view) return nullptr;
    TViewHandlers h;
    // The handlers look FListener up when the event arrives instead of holding the listener
    // itself, because FinishApplication destroys it while views still exist.
    h.MouseDown = [this](IView* s, TMouseButton b, TShiftState sh, std::int32_t x, std::int32_t y, double X, double Y,
                         double Z) {
        if (FListener) FListener->MouseDownEvent(s, b, sh, x, y, X, Y, Z);
    };
    h.MouseUp = [this](IView* s, TMouseButton b, TShiftState sh, std::int32_t x, std::int32_t y, double X, double Y,
                       double Z) {
        if (FListener) FListener->MouseUpEvent(s, b, sh, x, y, X, Y, Z);
    };
    h.MouseMove = [this](IView* s, TShiftState sh, std::int32_t x, std::int32_t y, double X, double Y, double Z) {
        if (FListener) FListener->MouseMoveEvent(s, sh, x, y, X, Y, Z);
    };
    h.MouseEnter = [this](IView* s) {
        if (FListener) FListener->ViewMouseEnter(s);
    };
    h.MouseLeave = [this](IView* s) {
        if (FListener) FListener->ViewMouseLeave(s);
    };
    h.DynamicPaint = [this](IView* s) {
        if (FListener) FListener->DynamicDrawEvent(s);
    };
    h.Rotate = [this](IView* s) {
        if (FListener) FListener->ViewRotate(s);
    };
    // Zooming by window needs input from the user, so it runs as a command carrying the view id,
    // for example "View ZoomWindow 3", while the two fit requests below are answered directly.
    h.ZoomWindow = [this](std::int32_t id) {
        if (FCommandManager) FCommandManager->Execute("View ZoomWindow " + std::to_string(id));
    };
    h.FitView = [this](std::int32_t id) { FitView(id); };
    h.FitSelView = [this](std::int32_t id) { FitSelectionView(id); };
    h.Close = [this](std::int32_t id, TCloseAction& a) { CloseGLF(id, a); };
    h.ShowSettings = [this](IView* s) { ShowViewSettings(s); };
    // Read again at each call, so a changed wheel factor takes effect without rewiring the view;
    // 1.2 stands in once the shortcuts manager is gone.
    h.ZoomWheelFactor = [this] { return FShortCutsManager ? FShortCutsManager->Wheel_k : 1.2; };
    h.DrawContents = [this](IView* s) { return DrawViewContents(s); };
    view->SetHandlers(std::move(h));
    view->SetGrid(
        {AppSettings.GridSize, AppSettings.DynamicGridSize, AppSettings.GridOrientation, RenderSettings.GridColor});
    view->SetViewId(ViewId);
    view->SetCaption(LocStrings().L("Вид") + " " + std::to_string(ViewId));
    view->SetOldVideo(AppSettings.Opengl11);
    view->SetBounds(v_left, v_top, v_width, v_height);
    list.push_back(std::move(view));
    // Fired after the view is fully set up and stored, so a handler that walks the views finds the
    // new one among them.
    if (OnChangeViews) OnChangeViews(*this);
    return list.back().get();
}

// Covers both lists, not just the one FViews points at, and leaves hidden views alone.
void TCADApplication::RestoreViewsContext() {
    for (const auto* list : {&FViews2D, &FViews3D})
        for (const auto& v : *list)
            if (v->IsVisible()) v->Repaint();
}

// Any one view can answer, so the first 3D view is asked, or the first 2D view when there is no 3D
// one. With no view at all the result is -1 and total_mem is 0.
std::int32_t TCADApplication::GetGPUFreeMemory(std::int32_t& total_mem) {
    total_mem = 0;
    for (const auto* list : {&FViews3D, &FViews2D})
        if (!list->empty()) return list->front()->QueryGPUFreeMemory(total_mem);
    return -1;
}

void TCADApplication::ShowViewSettings(IView* view) {
    if (view) view->ShowSettingsDialog();
}

// Switches the six clip planes on or off in the current OpenGL context and records the state in
// ClipVolume.Applied. Switching on requires both the view's own option and an active clip volume;
// otherwise the call returns with the GL state and Applied as they were.
void TCADApplication::SetClipping(bool value, TViewOptions& ViewOptions) {
    GLApi& gl = CurrentGL();
    if (value) {
        if (!ViewOptions.UseClipVolume || !ClipVolume.Active) return;
        ClipVolume.Applied = true;
        for (GLenum i = 0; i < 6; ++i) {
            const TPlane& p = ClipVolume.Data().Planes[i];
            const double eq[4] = {p.a, p.b, p.c, p.d};
            // OpenGL transforms a plane equation by the modelview matrix in force at this call, so
            // the view's matrix must be loaded before SetClipping runs. Changing the matrix later
            // does not move the plane.
            gl.ClipPlane(GL_CLIP_PLANE0 + i, eq);
            gl.Enable(GL_CLIP_PLANE0 + i);
        }
        return;
    }
    ClipVolume.Applied = false;
    // Switching off ignores the view options and the Active flag, so planes enabled earlier are
    // removed even if the clip volume has been deactivated since.
    for (GLenum i = 0; i < 6; ++i) gl.Disable(GL_CLIP_PLANE0 + i);
}

IView* TCADApplication::CreateView(std::int32_t v_left, std::int32_t v_top, std::int32_t v_width, std::int32_t v_height,
                                   std::int32_t ViewId, bool /*use_share*/) {
    return MakeView(TViewKind::View3D, FViews3D, v_left, v_top, v_width, v_height, ViewId);
}

IView* TCADApplication::CreateView2D(std::int32_t v_left, std::int32_t v_top, std::int32_t v_width,
                                     std::int32_t v_height, std::int32_t ViewId, bool /*use_share*/) {
    return MakeView(TViewKind::View2D, FViews2D, v_left, v_top, v_width, v_height, ViewId);
}

// An unknown id is ignored. The listener must drop its references before the erase, since erasing
// destroys the view and would leave it with dangling pointers.
void TCADApplication::DeleteView(std::int32_t ViewId) {
    auto it = std::find_if(FViews->begin(), FViews->end(), [&](const auto& v) { return v->ViewId() == ViewId; });
    if (it == FViews->end()) return;
    if (FListener) FListener->ForgetView(it->get());
    FViews->erase(it);
}

// Removes from the back, telling the listener about each view while that view still exists, then
// clears the listener's two remembered views.
void TCADApplication::DeleteAllViews() {
    while (!FViews->empty()) {
        if (FListener) FListener->ForgetView(FViews->back().get());
        FViews->pop_back();
    }
    if (FListener) {
        FListener->NavView = nullptr;
        FListener->LastView = nullptr;
    }
}

// A view with file id -1 shows no file and can be reused if its mode matches. Otherwise a new one
// of 800 by 600 is made through CreateView, so it lands in FViews3D even for a 2D request and is
// then switched to 2D mode with its orientation button disabled.
IView* TCADApplication::GetUnusedView(bool is2d) {
    for (const auto& v : *FViews)
        if (v->FileId() == -1 && v->Mode2D() == is2d) return v.get();
    IView* v = CreateView(0, 0, 800, 600, NextViewId(), true);
    if (v && is2d) {
        v->SetMode2D(true);
        v->SetOrientationButtonEnabled(false);
    }
    return v;
}

// Gives the first match only, so with several views on one file the earliest in the list wins.
// Passing -1 finds a view without a file.
IView* TCADApplication::FindAssociatedView(std::int32_t FileId) const {
    for (const auto& v : *FViews)
        if (v->FileId() == FileId) return v.get();
    return nullptr;
}

// Hidden views take no slot: only visible ones are counted and placed, in list order. Offsets of
// -2 and the slightly enlarged sizes let the outer edges of the views overlap the edge of the
// parent.
void TCADApplication::ArrangeViews(TViewsArrangeType ar_type) {
    const auto [W, H] = ViewsParentSize ? ViewsParentSize() : std::pair<std::int32_t, std::int32_t>{0, 0};
    std::vector<IView*> vis;
    for (const auto& v : *FViews)
        if (v->IsVisible()) vis.push_back(v.get());
    const std::int32_t n = static_cast<std::int32_t>(vis.size());
    if (n == 0) return;
    switch (ar_type) {
        case vaCascade:
            // Each view sits 22 further right and down, and all share one size that leaves room
            // for the steps. Three views in 1000 by 800 start at -2, 20 and 42 and measure 956 by
            // 756.
            for (std::int32_t k = 0; k < n; ++k)
                vis[static_cast<std::size_t>(k)]->SetBounds(22 * k - 2, 22 * k - 2, W - 22 * (n - 1), H - 22 * (n - 1));
            break;
        case vaHorizontal: {
            // Under the default rounding mode a half goes to the even number, so 1001 split in two
            // gives 500, not 501. For 1000 and three views the width is 333 and the left edges are
            // -2, 331 and 664.
            const std::int32_t w = RoundEven(double(W) / n);
            for (std::int32_t k = 0; k < n; ++k) vis[static_cast<std::size_t>(k)]->SetBounds(k * w - 2, -2, w, H + 4);
            break;
        }
        case vaVertical: {
            // For a height of 800 and three views, 806 / 3 rounds to 269, which puts the tops at
            // -2, 267 and 536.
            const std::int32_t h = RoundEven(double(H + 6) / n);
            for (std::int32_t k = 0; k < n; ++k) vis[static_cast<std::size_t>(k)]->SetBounds(-2, k * h - 2, W + 4, h);
            break;
        }
        case vaTile: {
            // One view fills the parent; more than eight use four columns.
            const std::int32_t c = n == 1 ? 1 : n <= 4 ? 2 : n <= 6 ? 3 : 4;
            // By the choice above, two to four views get two columns, five or six get three, and
            // seven or more get four.
            const std::int32_t w = RoundEven(double(W + 4) / c);
            // One or two views need a single row, so they take the full height and skip the row
            // arithmetic.
            if (n <= 2) {
                for (std::int32_t k = 0; k < n; ++k)
                    vis[static_cast<std::size_t>(k)]->SetBounds(k * w - 2, -2, w, H + 4);
                break;
            }
            // Integer division rounded up: five views in three columns give (5 + 2) / 3 = 2 rows.
            const std::int32_t rows = (n + c - 1) / c;
            const std::int32_t h = RoundEven(double(H + 4) / rows);
            for (std::int32_t k = 0; k < n; ++k) {
                const std::int32_t row = k / c, col = k % c;
                // When exactly one cell is left over in the last row, the last view is doubled in
                // width to fill it. Five views in three columns put the last at row 1, column 1,
                // so it also covers column 2; with seven in four columns it covers columns 2 and
                // 3. Two or more empty cells stay empty.
                const bool lastWide = k == n - 1 && col == c - 2;
                vis[static_cast<std::size_t>(k)]->SetBounds(col * w - 2, row * h - 2, lastWide ? 2 * w : w, h);
            }
            break;
        }
    }
}

void TCADApplication::SetGridMode(bool Value) {
    // Returning on an equal value keeps OnChangeAppSettings from firing without a change, which
    // also ends the loop if a handler sets the same mode again.
    if (Value == AppSettings.GridLock) return;
    AppSettings.GridLock = Value;
    for (const auto& v : *FViews) v->SetSnapToGrid(Value);
    if (OnChangeAppSettings) OnChangeAppSettings(*this);
}

// Answering caNone stops the window from closing itself; the request becomes a visibility command
// for that view id instead.
void TCADApplication::CloseGLF(std::int32_t view, TCloseAction& Action) {
    Action = caNone;
    if (FCommandManager) FCommandManager->Execute("ViewWindow Visibility " + std::to_string(view));
}

// Fits the view to the whole content. A range from the elements layer is used alone if that layer
// uses clipping, and is otherwise merged with the cloud's range; with x from 0 to 10 and from 5 to
// 30 the merged x runs from 0 to 30. If neither layer reports a range the view keeps its position.
void TCADApplication::FitView(std::int32_t view) {
    IView* v = GetView(view);
    if (!v) return;
    const auto fit = [v](TRange3D r, bool isClip) { v->FitRange(Range3DInflate(r, 1.01), isClip); };
    TRange3D held{};
    bool have = false;
    if (IContentLayer* l = FContentLayers.Elements) {
        TRange3D r{};
        if (l->GetRange(false, r)) {
            // A clipping elements layer settles the fit here: the cloud is not asked, and the
            // isClip argument is false instead of the true used for the merged range.
            if (l->UsesClip()) {
                fit(r, false);
                return;
            }
            held = r;
            have = true;
        }
    }
    if (IContentLayer* l = FContentLayers.Cloud) {
        TRange3D r{};
        if (l->GetRange(false, r)) {
            held = have ? Range3DUnion(held, r) : r;
            have = true;
        }
    }
    if (have) fit(held, true);
}

void TCADApplication::FitViewsInUse() {
    for (IView* v : ViewsInUse())
        if (v->IsVisible()) FitView(v->ViewId());
}

// Works like FitView but asks the layers for the range of the selection, hence the true passed to
// GetRange. Both layers are always merged, with no special case for clipping, and an empty
// selection leaves the view where it is.
void TCADApplication::FitSelectionView(std::int32_t view) {
    IView* v = GetView(view);
    if (!v) return;
    TRange3D held{};
    bool have = false;
    for (IContentLayer* l : {FContentLayers.Elements, FContentLayers.Cloud}) {
        TRange3D r{};
        if (l && l->GetRange(true, r)) {
            held = have ? Range3DUnion(held, r) : r;
            have = true;
        }
    }
    if (have) v->FitRange(Range3DInflate(held, 1.01), false);
}

// Layers draw in a fixed order, elements, then cloud, then auxiliary, and a missing layer is
// skipped. The returned view info is left at its defaults.
TViewInfo TCADApplication::DrawViewContents(IView* view) {
    for (IContentLayer* l : {FContentLayers.Elements, FContentLayers.Cloud, FContentLayers.Aux})
        if (l) l->Draw(view);
    return {};
}

// --- tool windows -------------------------------------------------------------------------------

IToolWindow* TCADApplication::GetDialogForm(const std::string& FormClass, bool CreateIfNil) {
    for (const auto& w : FToolWindows)
        if (w->IsKindOf(FormClass)) return w.get();
    // With CreateIfNil false this is a pure lookup, so a caller can ask whether a window exists
    // without bringing it into being.
    if (!CreateIfNil || !FServices.ToolWindows) return nullptr;
    std::unique_ptr<IToolWindow> w = FServices.ToolWindows->CreateToolWindow(FormClass);
    if (!w) return nullptr;
    // The window gets pointers to the application's own styles and attributes, not copies, so it
    // must not outlive the application; the destructor clears FToolWindows for its part.
    w->Styles = &AppStyles;
    w->GAttrs = &GAttributes;
    w->OnExecute = [this](const std::string& keyIn) {
        if (FCommandManager) FCommandManager->Execute(keyIn);
    };
    FToolWindows.push_back(std::move(w));
    return FToolWindows.back().get();
}

// Asking for a component creates its tool window when there is none yet.
TUserForm* TCADApplication::GetComponent(const std::string& FormClass, const std::string& cname) {
    IToolWindow* w = GetDialogForm(FormClass, true);
    return w ? w->Component(cname) : nullptr;
}

// Brings the docked panels in line with the commands that own them. With a list, panels are opened
// or closed until they match it; with null, the panels already flagged in DPVisible are docked
// again. Commands that are not dockable or have no form class are passed over.
void TCADApplication::UpdateDockableForms(const std::vector<std::string>* visible_forms) {
    if (!FCommandManager) return;
    TCommandManager& cm = *FCommandManager;
    const auto listed = [visible_forms](const std::string& name) {
        return visible_forms && std::find(visible_forms->begin(), visible_forms->end(), name) != visible_forms->end();
    };
    // The result tells whether the component exists, even when no AddUserPanelProcedure is set,
    // and the flag is raised only on success. A panel whose form cannot be made therefore stays
    // marked hidden and is tried again at the next call.
    const auto dock = [&](TCommandDef& cd) {
        TUserForm* c = GetComponent(cd.DFClass, cd.DCName);
        if (c && cm.AddUserPanelProcedure) cm.AddUserPanelProcedure(cd.DPName, cd.Description, c, true, true);
        return c != nullptr;
    };
    for (std::size_t i = 0; i < cm.CommandsCount(); ++i) {
        TCommandDef* cd = cm.CommandDefAt(i);
        if (!cd || !cd->IsDockable || cd->DFClass.empty()) continue;
        std::string err;
        if (cm.IsCommandEnabled(*cd, cd->Name, err)) {
            if (visible_forms) {
                if (!listed(cd->DPName) && cd->DPVisible) {
                    if (cm.CloseUserPanelProcedure) cm.CloseUserPanelProcedure(cd->DPName);
                    cd->DPVisible = false;
                } else if (listed(cd->DPName) && !cd->DPVisible) {
                    if (dock(*cd)) cd->DPVisible = true;
                }
            } else if (cd->DPVisible) {
                dock(*cd);
            }
        } else if (cd->DPVisible) {
            // The panel of a disabled command is closed but DPVisible stays true, so a later call
            // without a list docks it once the command is enabled.
            if (cm.CloseUserPanelProcedure) cm.CloseUserPanelProcedure(cd->DPName);
        } else if (listed(cd->DPName)) {
            // The wish to show a panel is remembered though its command is disabled now; nothing
            // is docked at this point.
            cd->DPVisible = true;
        }
    }
}

// Only clears the flag of the first dockable command with this panel name and closes nothing. It
// suits a panel that is already gone from the screen, so that UpdateDockableForms does not bring
// it back.
void TCADApplication::HideDockableForm(const std::string& fname) {
    if (!FCommandManager) return;
    for (std::size_t i = 0; i < FCommandManager->CommandsCount(); ++i) {
        TCommandDef* cd = FCommandManager->CommandDefAt(i);
        if (cd && cd->IsDockable && !cd->DFClass.empty() && cd->DPName == fname) {
            cd->DPVisible = false;
            return;
        }
    }
}

// Null and repeated registrations are dropped, so a handler is called once per notice. The pointer
// is not owned: whoever registers must call DeleteFormEventsHanler before destroying the object.
void TCADApplication::AddFormEventsHanler(TAppFormEvents* fe) {
    if (fe && std::find(FFormEventsHandlers.begin(), FFormEventsHandlers.end(), fe) == FFormEventsHandlers.end())
        FFormEventsHandlers.push_back(fe);
}

void TCADApplication::DeleteFormEventsHanler(TAppFormEvents* fe) { std::erase(FFormEventsHandlers, fe); }

void TCADApplication::ChangeAppGAttributes() {
    // Loops over a copy, because a handler may register or unregister during its callback, which
    // would invalidate iterators into the real list. The other notices below copy it for the same
    // reason.
    for (TAppFormEvents* fe : std::vector<TAppFormEvents*>(FFormEventsHandlers))
        if (fe->OnChangeGraphicAttributes) fe->OnChangeGraphicAttributes();
    NotifyToolWindows(&TAppFormEvents::OnChangeGraphicAttributes);
    if (FListener) FListener->ChangeGraphicAttributesEvent();
}

// Copies the active file's active level into the drawing attributes, or 0 when no file is active.
// True means the level really changed, which lets the caller skip needless notices.
bool TCADApplication::FollowActiveLevel() {
    TPLFile* f = ActiveFile();
    const std::uint16_t level = f ? f->LevelsInfo().ActiveLevel : 0;
    if (GAttributes.Level == level) return false;
    GAttributes.Level = level;
    return true;
}

void TCADApplication::LevelsChanged(TPLFile& file) {
    // A change in a background file must not alter the current attributes, so only the active file
    // can move them. If its level goes from 3 to 5, the attribute notice goes out before the level
    // notices; the latter go out for whichever file changed.
    if (&file == ActiveFile() && FollowActiveLevel()) ChangeAppGAttributes();
    if (OnChangeLevels) OnChangeLevels(*this);
    for (TAppFormEvents* fe : std::vector<TAppFormEvents*>(FFormEventsHandlers))
        if (fe->OnChangeLevelsList) fe->OnChangeLevelsList(&file);
}

void TCADApplication::CellLibrariesChanged() {
    for (TAppFormEvents* fe : std::vector<TAppFormEvents*>(FFormEventsHandlers))
        if (fe->OnChangeCellLibraries) fe->OnChangeCellLibraries();
    NotifyToolWindows(&TAppFormEvents::OnChangeCellLibraries);
}

void TCADApplication::LineStylesChanged() {
    // The line settings are written before anyone is told, so a receiver that reads the stored
    // settings finds the new ones.
    WriteLinesSettings();
    for (TAppFormEvents* fe : std::vector<TAppFormEvents*>(FFormEventsHandlers))
        if (fe->OnChangeLineStylesList) fe->OnChangeLineStylesList();
    NotifyToolWindows(&TAppFormEvents::OnChangeLineStylesList);
    if (FListener) FListener->ChangeLineStylesEvent();
}

void TCADApplication::UpdateContents() {
    for (TAppFormEvents* fe : std::vector<TAppFormEvents*>(FFormEventsHandlers))
        if (fe->OnChangeContentsList) fe->OnChangeContentsList();
}

// This and the style and format notices below go to the tool windows first and then to the
// listener. Handlers registered through AddFormEventsHanler are not called for them.
void TCADApplication::TextStylesChanged() {
    NotifyToolWindows(&TAppFormEvents::OnChangeTextStylesList);
    if (FListener) FListener->ChangeTxtStylesEvent();
}

void TCADApplication::ValueFormatsChanged() {
    NotifyToolWindows(&TAppFormEvents::OnChangeFormatsList);
    if (FListener) FListener->ChangeValueFormatsEvent();
}

void TCADApplication::TableCellStylesChanged() {
    NotifyToolWindows(&TAppFormEvents::OnChangeTableCellStylesList);
    if (FListener) FListener->ChangeTableCellStylesEvent();
}

void TCADApplication::TableStylesChanged() {
    NotifyToolWindows(&TAppFormEvents::OnChangeTableStylesList);
    if (FListener) FListener->ChangeTableStylesEvent();
}

void TCADApplication::DimensionStylesChanged() {
    NotifyToolWindows(&TAppFormEvents::OnChangeDimensionStylesList);
    if (FListener) FListener->ChangeDimensionStylesEvent();
}

// During close-down the listener goes before the tool windows do, so a late notice still reaches
// the windows and simply ends there.
void TCADApplication::CalloutStylesChanged() {
    NotifyToolWindows(&TAppFormEvents::OnChangeCalloutStylesList);
    if (FListener) FListener->ChangeCalloutStylesEvent();
}

}  // namespace cvp
