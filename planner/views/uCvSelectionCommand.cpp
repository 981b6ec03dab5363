/*
 * Runs the selection tool of the views: a click picks at a point, a drag spans a fence, and a
 * resting pointer opens a hint window that lists the objects under it. FDmbDown, FDmbHolding and
 * FDragMode carry the fence from press to release, while FEntStatus tracks whether the pointer is
 * over the view or the hint. MouseMove locates content and starts the timer, LocateTimer fills the
 * list, and hovering a row puts its object into FHighlighted, which AfterPaint draws. Activation
 * and deactivation belong together, as the second gives back the snap mode set by the first.
 */
#include "planner/views/uCvSelectionCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/commands/uShortCutsManager.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/snapping/SnapsCommand.h"
#include "engine/cells/KM3TCell.h"
#include "engine/cells/PLCell.h"
#include "engine/views/ContentManager.h"
#include "engine/views/FormViewPort.h"
#include "infosystem/uQsObjectList.h"
#include "infrastructure/CvLogs.h"
#include "planner/kit/Helper.cxTreeList.h"
#include "platform/gl/GLApi.h"
#include "workspace/uCvCad.h"
#include "workspace/uCvWorkspace.h"
#include "workspace/uCvWorkspaceSelection.h"
#include "workspace/uFacilityElement.h"
#include "workspace/uFacilityFragment.h"
#include "workspace/uMeasurePoint.h"
#include "workspace/uWorkspaceObject.h"

#include <QApplication>
#include <QOpenGLWidget>
#include <QCursor>
#include <QWindow>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace cvp {
namespace {

constexpr int ObjectRole = Qt::UserRole + 1;
constexpr std::int32_t SelectCursor = 8;
constexpr int RegionSize = 8;
constexpr int RegionHits = 50;

// A null row and a row without this data, such as the one for a handle, both give null, so callers
// test the result only.
TWorkspaceObject* ObjectOf(const QTreeWidgetItem* row) {
    return row ? static_cast<TWorkspaceObject*>(row->data(0, ObjectRole).value<void*>()) : nullptr;
}

// Null when no snap runs or when the command of that name has another type.
TSnapCommand* RunningSnap(TCADApplication& app) {
    TPLCommand* cmd = nullptr;
    return app.Listener().isCommandExist("Snap", cmd) ? dynamic_cast<TSnapCommand*>(cmd) : nullptr;
}

// The list inside the hint window: its mouse-up goes to the command.
class THintList final : public QTreeWidget {
public:
    THintList(QWidget* parent, TCvSelectionCommand& cmd) : QTreeWidget(parent), FCmd(cmd) {}

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The base class goes first, so that the rows' selection is up to date when ListMouseUp
        // reads it.
        QTreeWidget::mouseReleaseEvent(e);
        TShiftState shift;
        if (e->modifiers() & Qt::ShiftModifier) shift.Include(ssShift);
        if (e->modifiers() & Qt::ControlModifier) shift.Include(ssCtrl);
        FCmd.ListMouseUp(shift);
    }

private:
    TCvSelectionCommand& FCmd;
};

// The hint window reports the pointer coming and going.
class THintForm final : public QWidget {
public:
    explicit THintForm(std::function<void(bool)> onEnter)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
          FOnEnter(std::move(onEnter)) {
        // The keyboard focus stays with the view while the hint is up.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QToolTip::palette().color(QPalette::ToolTipBase));
        setPalette(p);
    }

protected:
    void enterEvent(QEnterEvent*) override { FOnEnter(true); }
    void leaveEvent(QEvent*) override { FOnEnter(false); }

private:
    std::function<void(bool)> FOnEnter;
};

}  // namespace

TCvSelectionCommand::TCvSelectionCommand() {
    SetUseDrawAssistant(false);
    FLocateTimer = new QTimer();
    FLocateTimer->setInterval(500);
    // The timer is set to repeat, but LocateTimer stops it on its first tick, so each rest of the
    // pointer gives one hint.
    FLocateTimer->setSingleShot(false);
    QObject::connect(FLocateTimer, &QTimer::timeout, [this] { LocateTimer(); });
    FHintForm = new THintForm([this](bool in) {
        if (in) {
            // The view bit is carried over because the hint lies over the view, and the view's
            // leave event may come later than this one.
            UpdateEntStatus((FEntStatus & esViewNow) | esHintNow);
            CloseCheck();
        } else {
            FEntStatus &= ~(esHintNow | esHintBefore);
        }
    });
    auto* layout = new QVBoxLayout(FHintForm);
    layout->setContentsMargins(2, 2, 2, 2);
    // The list is a child of the hint window and is deleted with it.
    FList = new THintList(FHintForm, *this);
    FList->setColumnCount(1);
    FList->setHeaderHidden(true);
    FList->setRootIsDecorated(false);
    FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FList->setFocusPolicy(Qt::NoFocus);
    // Qt emits itemEntered only with mouse tracking on; without it the rows would not highlight
    // their objects.
    FList->setMouseTracking(true);
    FList->setFixedWidth(100);
    layout->addWidget(FList);
    QObject::connect(FList, &QTreeWidget::itemEntered, [this](QTreeWidgetItem* row, int) { HotTrack(row); });
    // With smNew as the application's mode, SelectionMode goes on to the mouse shortcuts.
    if (TCADApplication* app = CADApplication()) app->SetContentSelectionMode(smNew);
    // A dialog of the program taking the keys leaves no hint over the view; another program's
    // window taking them changes nothing the hint points at.
    FWatch = new QObject();
    // The application object outlives the command. FWatch is the context of the connection, so
    // deleting it cuts the connection. The window is null when the focus leaves the program, and
    // then nothing happens.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, FWatch, [this](QWindow* now) {
        if (now && (now->type() == Qt::Dialog || now->isModal() || now->transientParent())) Dismiss();
    });

    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    // The snap's mode is given back here: at the destruction the listener may be going already.
    ev.OnDeactivateCommand = [] {
        if (TCADApplication* app = CADApplication()) {
            app->ClearHandles();
            if (TSnapCommand* snap = RunningSnap(*app)) snap->SetIgnoreASMode(false);
        }
    };
    ev.OnDataMBDown = [this](IView* v, TShiftState s, std::int32_t x, std::int32_t y, TVector3D&, bool&) {
        DataMBDown(v, s, x, y);
    };
    ev.OnDataMBUp = [this](IView* v, TShiftState s, std::int32_t x, std::int32_t y, TVector3D&, bool&) {
        DataMBUp(v, s, x, y);
    };
    ev.OnMouse_Move = [this](IView* v, TShiftState, std::int32_t x, std::int32_t y, TVector3D&, bool&) {
        MouseMove(v, x, y);
    };
    ev.OnDrawDynamics = [this](IView* v, bool&) { DrawDynamics(v); };
    ev.OnAfterPaint = [this](IView* v, bool&) { AfterPaint(v); };
    ev.OnViewMouseEnter = [this](IView*, bool&) { ViewMouseEnter(); };
    ev.OnViewMouseLeave = [this](IView*, bool&) { ViewMouseLeave(); };
    ev.OnReset = [this](bool& handled) {
        Reset();
        handled = true;
    };
    ev.OnStartElementOperation = [this](TElementOperationType op, std::int32_t fileId, std::int32_t eid) {
        TCADApplication* app = CADApplication();
        // An unknown file gives a null element, which StartElementOperation ignores.
        TPLFile* file = app ? app->FileByID(fileId) : nullptr;
        StartElementOperation(op, file ? file->GetElement(eid) : nullptr);
    };
}

TCvSelectionCommand::~TCvSelectionCommand() {
    // Takes back the cursor pushed in Activate.
    if (TCADApplication* app = CADApplication()) app->CommandManager().PopCursor();
    FHighlighted.clear();
    // FWatch goes first: closing the hint window may move the focus, and Dismiss would then use
    // members that are being deleted.
    delete FWatch;
    delete FHintForm;
    delete FLocateTimer;
}

// The running command is looked up by name on each call, so callers keep no pointer to it. Nothing
// happens while the selection command is not running.
void DismissSelectionHint() {
    TCADApplication* app = CADApplication();
    TPLCommand* running = nullptr;
    if (app && app->Listener().isCommandExist(SelectionCommandName, running))
        if (auto* cmd = dynamic_cast<TCvSelectionCommand*>(running)) cmd->Dismiss();
}

void TCvSelectionCommand::Dismiss() {
    // The timer stops first, so that no hint opens again after this one is hidden.
    FLocateTimer->stop();
    HideHint();
    FEntStatus &= ~(esHintNow | esHintBefore);
    TCADApplication* app = CADApplication();
    if (!app) {
        FHighlighted.clear();
        return;
    }
    const auto& layers = app->ContentLayers();
    const bool located = (layers.Aux && layers.Aux->LObject()) || (layers.Elements && layers.Elements->LObject());
    // With nothing lit and nothing located there is nothing to erase from the views, so the redraw
    // is skipped.
    if (FHighlighted.empty() && !located) return;
    FHighlighted.clear();
    // A layer forgets what it located when it is made inactive.
    for (IContentLayer* layer : {layers.Aux, layers.Elements, layers.Cloud})
        if (auto* manager = dynamic_cast<TContentManager*>(layer); manager && manager->Active()) {
            manager->SetActive(false);
            manager->SetActive(true);
        }
    // These stored hits are cleared directly as well, whether or not the layer was active above.
    if (auto* aux = dynamic_cast<TAuxContentManager*>(layers.Aux)) aux->LocHandle = nullptr;
    if (auto* elements = dynamic_cast<TElementsContentManager*>(layers.Elements)) elements->Located.reset();
    app->CommandManager().DrawAll();
}

void TCvSelectionCommand::Activate() {
    TCADApplication* app = CADApplication();
    if (!app) return;
    app->CommandManager().PushCursor(SelectCursor);
    app->Listener().ACPromptMessage = "Укажите объекты для выделения";
    if (TSnapCommand* snap = RunningSnap(*app)) snap->SetIgnoreASMode(true);
    // Showing the window once creates its native window before the first hint is needed.
    FHintForm->show();
    FHintForm->hide();
    SetDescription("Выделение объектов");
    TPLFile* active = app->ActiveFile();
    std::int32_t eid = 0;
    // Handles are fetched only for a single selected element. While the workspace is modifying an
    // object, the change of selection is not reported.
    if (active && active->SelectionCount() == 1 && app->SingleSelectedElement(eid)) {
        app->FetchHandles(eid);
        TCvWorkspace* ws = CurrentWorkspace();
        if (!(ws && ws->ObjectModification())) app->Listener().ChangeSelection(1);
    }
}

TSelectionMode TCvSelectionCommand::SelectionMode(TShiftState shift) const {
    TCADApplication* app = CADApplication();
    if (!app) return smNew;
    // A mode set on the application wins over the shortcuts. Otherwise the button is added to the
    // modifier keys and the pair is looked up; without a matching shortcut the mode stays smNew.
    TSelectionMode mode = app->ContentSelectionMode();
    if (mode != smNew) return mode;
    TShortCutsManager& sm = app->ShortCutsManager();
    switch (sm.DataMB) {
        case mbLeft: shift.Include(ssLeft); break;
        case mbRight: shift.Include(ssRight); break;
        case mbMiddle: shift.Include(ssMiddle); break;
        default: break;
    }
    int index = -1;
    if (sm.IsMouseShortCutExist(shift, index))
        mode = sm.MouseShortCuts.at(static_cast<std::size_t>(index)).SelectionMode;
    return mode;
}

void TCvSelectionCommand::HideHint() {
    if (FHintForm->isVisible()) FHintForm->hide();
}

void TCvSelectionCommand::DataMBDown(IView* view, TShiftState, std::int32_t x, std::int32_t y) {
    FDmbDown = true;
    // In this state the fence may be open from an earlier release. The press then belongs to its
    // second corner, so the first corner must not be overwritten.
    if (FDragMode) return;
    HideHint();
    TCADApplication* app = CADApplication();
    if (!app) return;
    const auto& layers = app->ContentLayers();
    const bool located = (layers.Aux && layers.Aux->LObject()) || (layers.Elements && layers.Elements->LObject());
    // Located content is selected on the press. DataMBUp makes the same test and leaves out its
    // point selection while something is located.
    if (located) {
        app->SelectContent(SelectionMode({}), view, x, y, x, y, {});
        return;
    }
    FDmbView = view;
    if (!FDmbHolding) {
        FXBegin = x;
        FYBegin = y;
    }
}

void TCvSelectionCommand::MouseMove(IView* view, std::int32_t x, std::int32_t y) {
    FXEnd = x;
    FYEnd = y;
    // The hint lies to the right of and below the pointer, so moves that way are ignored to let
    // the pointer reach it. With a hint opened at 200, 150 a move to 210, 160 keeps it, and one to
    // 190, 160 goes on and hides it.
    if (FHintForm->isVisible() && x >= FXHint && y >= FYHint) return;
    FMoveView = view;
    TCADApplication* app = CADApplication();
    if (!app) return;
    if (FDmbDown) {
        // The fence belongs to the view where it began; moves over another view do not change its
        // state.
        if (view != FDmbView) return;
        // Any move with the button down counts as holding, even by one pixel. FDragMode needs more
        // than DragDistance in X or Y, so a small tremble does not become a fence.
        FDmbHolding = true;
        app->Listener().DynamicDraw = true;
        if (!FDragMode && (std::abs(x - FXBegin) > DragDistance || std::abs(y - FYBegin) > DragDistance))
            FDragMode = true;
        return;
    }
    // Holding with the button up means that the fence is open between two clicks. The end point
    // was stored above, and nothing is located meanwhile.
    if (FDmbHolding) return;
    // Each move starts the wait anew, so the hint comes only after the pointer has rested for 500
    // milliseconds.
    FLocateTimer->stop();
    HideHint();
    if (app->LocateContentByPoint(view, x, y)) {
        QPoint screen(x + 16, y + 16);
        // A view that is not a widget cannot map its pixels, so the plain offset position is used
        // for it.
        if (auto* w = dynamic_cast<QWidget*>(view)) screen = w->mapToGlobal(QPoint(x + 16, y + 16));
        FHintForm->move(screen);
        FLocateTimer->start();
        app->CommandManager().RedrawDynam = true;
    }
}

void TCvSelectionCommand::EndDrag() {
    FDragMode = false;
    FDmbHolding = false;
    if (TCADApplication* app = CADApplication()) app->Listener().DynamicDraw = false;
}

void TCvSelectionCommand::DataMBUp(IView* view, TShiftState shift, std::int32_t x, std::int32_t y) {
    FDmbDown = false;
    TCADApplication* app = CADApplication();
    if (!app) return;
    const TSelectionMode mode = SelectionMode(shift);
    // A release after a move ends in one of three ways. A running fence selects and stops; a move
    // beyond OpenFenceDistance that has not become a drag leaves the fence open with the button
    // up; a smaller one ends the holding without selecting.
    if (FDmbHolding) {
        FXEnd = x;
        FYEnd = y;
        if (FDragMode) {
            // The corners are pixels of the view where the fence began, so that view is used even
            // when the release comes over another one.
            app->SelectContent(mode, FDmbView ? FDmbView : view, FXBegin, FYBegin, FXEnd, FYEnd, {});
            EndDrag();
        } else if (std::abs(x - FXBegin) > OpenFenceDistance || std::abs(y - FYBegin) > OpenFenceDistance) {
            FDragMode = true;  // the fence follows the pointer until the next release
        } else {
            EndDrag();
        }
        return;
    }
    const auto& layers = app->ContentLayers();
    const bool located = (layers.Aux && layers.Aux->LObject()) || (layers.Elements && layers.Elements->LObject());
    // This is the plain click on a spot where nothing is located: a fence with both corners at the
    // same point.
    if (!located) app->SelectContent(mode, view, x, y, x, y, {});
}

void TCvSelectionCommand::DrawDynamics(IView* view) {
    if (!FDmbHolding || view != FDmbView || !view || view->ViewOptions().SelectionMode) return;
    auto* form = dynamic_cast<TViewPortForm*>(view);
    if (!form) return;
    const TViewCamera& camera = form->Camera();
    // The inner maximum keeps the upper bound at 1 or more, since std::clamp needs bounds in
    // order: a viewport of height 0 gives the range 1 to 1.
    FYEnd = std::clamp<std::int32_t>(FYEnd, 1, std::max<std::int32_t>(1, camera.FViewport[3]));
    const std::int32_t x0 = std::min(FXBegin, FXEnd), x1 = std::max(FXBegin, FXEnd);
    const std::int32_t y0 = std::min(FYBegin, FYEnd), y1 = std::max(FYBegin, FYEnd);
    TFence fence;
    fence.Active = true;
    fence.View = view->ViewId();
    fence.LeftTop = camera.GetRealPoint(x0, y0, 0.5);
    fence.RightTop = camera.GetRealPoint(x1, y0, 0.5);
    fence.LeftBottom = camera.GetRealPoint(x0, y1, 0.5);
    fence.RightBottom = camera.GetRealPoint(x1, y1, 0.5);
    // The corners above are sorted, but the pattern gets the unsorted X values, so the direction
    // of the drag still reaches it.
    form->DrawFence(fence, FencePattern(FXBegin, FXEnd), 1);
}

void TCvSelectionCommand::AfterPaint(IView* view) {
    TCADApplication* app = CADApplication();
    if (!app || !view) return;
    // An element drawn in construction mode with its transformation applied around the drawing.
    const auto drawConstruction = [&](TPLElement* e) {
        if (!e) return;
        GLApi& gl = CurrentGL();
        gl.MatrixMode(GL_MODELVIEW);
        // Each push needs its pop, also when the drawing throws; otherwise the transformation
        // would stay on the matrix stack for whatever is drawn next.
        gl.PushMatrix();
        gl.MultMatrixd(e->RealMatrix3D(IdentityMatrix, 0).data());
        try {
            e->DrawConstruction(app->RenderSettings, view->ViewOptions(), false, true);
        } catch (...) {
            gl.PopMatrix();
            throw;
        }
        gl.PopMatrix();
    };
    for (TQsObject* object : FHighlighted) {
        // An object that fails is logged by name and ends the highlighting for this paint, but a
        // standard exception does not get out into the view's painting.
        try {
            if (auto* point = dynamic_cast<TMeasurePoint*>(object)) {
                drawConstruction(point->Cell());
            } else if (auto* element = dynamic_cast<TFacilityElement*>(object)) {
                for (TKM3TCell* cell : element->Cells()) drawConstruction(cell);
            } else if (auto* fragment = dynamic_cast<TFacilityFragment*>(object)) {
                fragment->DrawConstruction(view);
            }
        } catch (const std::exception& e) {
            Log::Error("TCvSelectionCommand.AfterPaint",
                       (object ? object->name() : std::string("nil")) + ": " + e.what());
            break;
        }
    }
}

// The present bits become the bits of the step before, older ones are forgotten, and the new ones
// are added.
void TCvSelectionCommand::UpdateEntStatus(std::uint32_t nowBits) {
    std::uint32_t status = 0;
    if (FEntStatus & esViewNow) status |= esViewBefore;
    if (FEntStatus & esHintNow) status |= esHintBefore;
    FEntStatus = status | nowBits;
}

void TCvSelectionCommand::CloseCheck() {
    // Matches only a pointer that has just come from the hint back onto the view. With esHintNow
    // alone set, ViewMouseEnter turns it into esHintBefore and adds esViewNow, and the hint
    // closes. A further bit, such as esViewBefore, prevents it.
    if (FEntStatus != (esViewNow | esHintBefore)) return;
    FHintForm->hide();
    FHighlighted.clear();
    if (TCADApplication* app = CADApplication()) app->CommandManager().DrawAll();
}

void TCvSelectionCommand::ViewMouseEnter() {
    UpdateEntStatus(esViewNow);
    CloseCheck();
}

void TCvSelectionCommand::ViewMouseLeave() {
    FEntStatus &= ~(esViewNow | esViewBefore);
    FLocateTimer->stop();
    // Away from the view into another part of the program (the tree, another frame): the hint goes.
    // Into the hint, onto a view again (a window laid over it) or out of the program's windows
    // (another program's), it stays.
    const QPoint at = QCursor::pos();
    // The place is tested by geometry because the hint's own enter event may not have arrived yet.
    const bool intoHint = FHintForm->isVisible() && FHintForm->frameGeometry().contains(at);
    // widgetAt gives null outside the program's windows, which keeps the hint.
    const QWidget* under = QApplication::widgetAt(at);
    if (!intoHint && under && !qobject_cast<const QOpenGLWidget*>(under)) {
        Dismiss();
        return;
    }
    if (!FHintForm->isVisible())
        if (TCADApplication* app = CADApplication()) app->CommandManager().RedrawDynam = true;
}

void TCvSelectionCommand::Reset() {
    HideHint();
    // A fence that is held or open between two clicks ends here without selecting anything.
    if (FDmbHolding) EndDrag();
}

void TCvSelectionCommand::StartElementOperation(TElementOperationType op, TPLElement* element) {
    TCADApplication* app = CADApplication();
    // Only deletions matter here, because the layers may still hold the element that is about to
    // go.
    if (op != otDelElement || !element || !app) return;
    auto* aux = dynamic_cast<TAuxContentManager*>(app->ContentLayers().Aux);
    auto* elements = dynamic_cast<TElementsContentManager*>(app->ContentLayers().Elements);
    TPLElement* located = nullptr;
    // A located handle stands for its element, so it is resolved first; the elements layer is
    // asked only when that gives nothing.
    if (aux && aux->LocHandle) located = app->HandleElement(*aux->LocHandle);
    if (!located && elements) located = elements->LocElement();
    // Deleting another element leaves the located one and its hint alone.
    if (located != element) return;
    if (aux) aux->LocHandle = nullptr;
    if (elements) elements->Located.reset();
    HideHint();
}

void TCvSelectionCommand::LocateTimer() {
    FLocateTimer->stop();
    TCADApplication* app = CADApplication();
    if (!app) return;
    // While this is set, ListMouseUp returns at once and does not apply a half-filled list to the
    // selection.
    FFillList = true;
    FList->setUpdatesEnabled(false);
    FList->clear();
    auto* aux = dynamic_cast<TAuxContentManager*>(app->ContentLayers().Aux);
    // A handle gets a single row with its description. The row carries no object, so hovering or
    // clicking it highlights and selects nothing.
    if (aux && aux->LocHandle) {
        auto* row = new QTreeWidgetItem(FList);
        row->setText(0, QString::fromStdString(app->GetElementDescription(app->HandleElement(*aux->LocHandle))));
    } else if (auto* picking = dynamic_cast<IViewPicking*>(FMoveView)) {
        const TSelectionBuffer hits =
            picking->SelectRegion(FXEnd, FYEnd, RegionSize, RegionSize, RegionHits, false, false);
        for (const TSelElement& hit : hits) {
            // The hit carries the element's address as a number, so the hits are used at once and
            // not kept.
            auto* element = reinterpret_cast<TPLElement*>(hit.EAddr);
            auto* wo = dynamic_cast<TWorkspaceObject*>(TVexaCad::GetInstance().GetQsObject(element));
            // Elements without a workspace object are left out. Fragments hit directly are skipped
            // too, as they are listed below as children of their facility element.
            if (!wo || wo->Kind() == TWorkspaceObjectKind::Fragment) continue;
            auto* row = new QTreeWidgetItem(FList);
            row->setText(0, QString::fromStdString(wo->name()));
            row->setData(0, ObjectRole, QVariant::fromValue(static_cast<void*>(GetElementObject(element))));
            TPLFile* file = app->FileByID(element->FileId());
            // The rows start with the present selection, because ListMouseUp later writes the
            // state of every row back to its object.
            row->setSelected(file && file->ElementSelected(element->ID()));
            if (GetElementSubType(element) == cstElement)
                if (auto* facility = dynamic_cast<TFacilityElement*>(wo); facility && facility->Fragments())
                    for (TQsObject* o : *facility->Fragments()) {
                        auto* fragment = dynamic_cast<TFacilityFragment*>(o);
                        if (!fragment || !fragment->HasGeometry() || !fragment->Loaded()) continue;
                        auto* child = new QTreeWidgetItem(row);
                        child->setText(0, QString::fromStdString(fragment->FragmentName()));
                        child->setData(0, ObjectRole, QVariant::fromValue(static_cast<void*>(fragment)));
                        child->setSelected(fragment->Selected());
                    }
            row->setExpanded(true);
        }
    }
    FList->setUpdatesEnabled(true);
    FFillList = false;
    // With nothing to list the window stays hidden, and the hint position keeps its former value.
    if (FList->topLevelItemCount() == 0) return;
    FList->setFixedHeight(TreeListContentHeight(*FList));
    // The column is fitted to its contents before its width is read for the list, and the window
    // takes its size from the list last.
    FList->resizeColumnToContents(0);
    FList->setFixedWidth(FList->columnWidth(0) + 2);
    FHintForm->adjustSize();
    FHintForm->show();
    // This is where the pointer rested, and MouseMove measures from it whether the pointer is
    // heading for the hint.
    FXHint = FXEnd;
    FYHint = FYEnd;
}

void TCvSelectionCommand::HotTrack(QTreeWidgetItem* row) {
    TWorkspaceObject* object = ObjectOf(row);
    // A row without an object leaves the former highlight as it is.
    if (!object) return;
    FHighlighted = {object};
    if (TCADApplication* app = CADApplication()) app->CommandManager().DrawAll();
}

void TCvSelectionCommand::ListMouseUp(TShiftState shift) {
    if (FFillList) return;
    TCvWorkspaceSelection* selection = WorkspaceSelection();
    if (!selection) return;
    // The changes are made between BeginSelect and EndSelect, so no return may be added between
    // the two.
    selection->BeginSelect();
    // Without Shift or Ctrl the click replaces the selection, including objects that are not in
    // the list. With either key, objects outside the list keep their state.
    if (!shift.Contains(ssShift) && !shift.Contains(ssCtrl))
        if (TCvWorkspace* ws = CurrentWorkspace()) ws->ClearSelection(true, true);
    QTreeWidgetItem* focused = FList->currentItem();
    if (TWorkspaceObject* object = ObjectOf(focused)) {
        // The former focus is taken away before the new one is set. When a Ctrl click has just
        // deselected the row, isSelected is false and its object gets no focus.
        if (auto* before = dynamic_cast<TWorkspaceObject*>(selection->FocusedObject())) before->SetFocused(false);
        object->SetFocused(focused->isSelected());
    }
    // The iterator also visits child rows, so fragments are set along with their facility
    // elements.
    for (QTreeWidgetItemIterator it(FList); *it; ++it)
        if (TWorkspaceObject* object = ObjectOf(*it)) object->SetSelected((*it)->isSelected());
    selection->EndSelect();
    if (TCADApplication* app = CADApplication()) app->CommandManager().DrawAll();
}

void RegisterSelectionCmd() {
    TCADApplication* app = CADApplication();
    if (!app) return;
    // The command is registered under the same name by which DismissSelectionHint looks it up; the
    // two have to agree.
    app->CommandManager().RegisterCommand(
        TCommandDef::CreateCommandDef(CommandClassOf<TCvSelectionCommand>(), SelectionCommandName,
                                      "Операции с элементами", "Выделение объектов", false),
        true);
}

}  // namespace cvp
