/*
 * Hosts the element tables of one variant as tab pages and runs bulk actions on the rows ticked in
 * them. FSelected maps the ticked nodes to their frames and is the state the methods share: a tick
 * arrives in NodeCheckChanged, is passed on to the row, and RefreshCount then updates the button
 * and the "Selected" page. FUpdating, FChecking and FSendingFrame mute parts of this path while
 * the program itself changes ticks. Build always goes through Clear first, which saves and frees
 * the old pages; bus messages about the project or a refill also end in Clear.
 */
#include "planner/views/CvP.GUI.TablePages.h"

#include "infosystem/uQsObject.h"
#include "infrastructure/CvLogs.h"
#include "planner/kit/CvP.Dialog.Wait.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.App.MessageBusObj.h"
#include "planner/model/CvP.App.TableManager.h"
#include "planner/model/gui/CvP.Dialogs.h"
#include "planner/model/FlowTable.h"
#include "planner/views/CvP.GUI.TableElements.h"
#include "planner/views/CvP.GUI.TableElementsCustomize.h"
#include "planner/views/CvP.GUI.TableSelected.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cvp {
namespace {

const char* const kSelectedCaption = "🡴  Выделенные элементы";
const char* const kUnmountedCaption = "Недемонтируемые элементы";

// Runs `finally` when the scope ends, also by an exception.
template <class F>
class TFinally {
public:
    explicit TFinally(F f) : FF(std::move(f)) {}
    // Runs inside a destructor, so an exception leaving FF would end the program. Locals die in
    // reverse order: declare the guard after the variables its lambda captures by reference.
    ~TFinally() { FF(); }

private:
    F FF;
};

}  // namespace

// One set of hooks for the whole process, shared by the page frames. A hook may be unset, so
// callers test it before the call.
TTablePagesWorkspace& TTablePagesFrame::Workspace() {
    static TTablePagesWorkspace workspace;
    return workspace;
}

TTablePagesFrame::TTablePagesFrame(QWidget* parent) : TCommonCvPFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* pnToolbar = new QWidget(this);
    pnToolbar->setFixedHeight(32);
    auto* bar = new QHBoxLayout(pnToolbar);
    bar->setContentsMargins(4, 3, 4, 3);
    btnExcel = new QPushButton("MS Excel", pnToolbar);
    btnExcel->setFixedSize(94, 26);
    btnExcel->setFlat(true);
    btnExcel->setCursor(Qt::PointingHandCursor);
    btnSelected = new QPushButton("Выбрано записей: 0", pnToolbar);
    btnSelected->setFixedSize(152, 26);
    btnSelected->setEnabled(false);
    cbCheckOnSelect = new QCheckBox(" Выбирать при выделении на 3D", pnToolbar);
    edSearch = new QLineEdit(pnToolbar);
    edSearch->setFixedWidth(200);
    edSearch->setPlaceholderText("  Найти запись / конфликт");
    bar->addWidget(btnExcel);
    bar->addWidget(btnSelected);
    bar->addWidget(cbCheckOnSelect);
    bar->addStretch();
    bar->addWidget(edSearch);
    layout->addWidget(pnToolbar);

    pgcTables = new QTabWidget(this);
    pgcTables->setTabPosition(QTabWidget::South);
    pgcTables->setTabsClosable(true);
    pgcTables->setDocumentMode(true);
    layout->addWidget(pgcTables, 1);

    pmSelected = new QMenu(this);
    bbTableSetUnmount = pmSelected->addAction("Сделать недемонтируемыми");
    bbTableSetWasteFlow = pmSelected->addAction("Изменить поток отходов");
    bbTableSetComment = pmSelected->addAction("Добавить комментарий");
    bbTableSetComment->setEnabled(false);
    btnSelected->setMenu(pmSelected);
    connect(bbTableSetUnmount, &QAction::triggered, this, [this] { miMakeUnmountClick(); });
    connect(bbTableSetWasteFlow, &QAction::triggered, this, [this] { miSetWasteFlowClick(); });

    pmPages = new QMenu(this);
    auto* pagesButton = new QToolButton(pgcTables);
    pagesButton->setText("…");
    pagesButton->setMenu(pmPages);
    pagesButton->setPopupMode(QToolButton::InstantPopup);
    pgcTables->setCornerWidget(pagesButton, Qt::BottomRightCorner);
    pgcTables->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pgcTables->tabBar(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmPages->popup(pgcTables->tabBar()->mapToGlobal(p)); });

    connect(btnExcel, &QPushButton::clicked, this, [this] { btnExcelClick(); });
    // `clicked` is raised by the user's click and not by setChecked, so setting the box from code
    // does not resend the selection.
    connect(cbCheckOnSelect, &QCheckBox::clicked, this, [this] { cbCheckOnSelectClick(); });
    // A page is never closed: its tab is hidden and its button in the pages menu released.
    // The column chooser belongs to the page it was opened for.
    connect(pgcTables, &QTabWidget::currentChanged, this, [] { TTableElementsCustomizeForm::Hide(); });
    connect(pgcTables, &QTabWidget::tabCloseRequested, this, [this](int index) { SetPageShown(index, false); });
    Listen<TCvPChapterReady>(&TTablePagesFrame::OnChapterReady);
    Listen<TCvPFlowFillStart>(&TTablePagesFrame::OnFlowFillStart);
    Listen<TProjectTreeRefresh>(&TTablePagesFrame::OnProjectTreeRefresh);
    Listen<TCvPProjectRelease>(&TTablePagesFrame::OnProjectRelease);
}

TTablePagesFrame::~TTablePagesFrame() { UnsubscribeAll(); }

// The deleter does nothing because the frame is a widget with an owner of its own. The returned
// pointer therefore does not keep the frame alive.
std::shared_ptr<IReportTables> TTablePagesFrame::ReportTables() {
    return std::shared_ptr<IReportTables>(this, [](IReportTables*) {});
}

// Does nothing when the variant is already shown, unless `force` is given. A null flow leaves the
// frame without pages.
void TTablePagesFrame::Build(TCvPTKFlow* flow, bool force) {
    if (flow == FTKFlow && !force) return;
    auto trace = Log::TraceMethod("TTablePagesFrame.Build");
    setUpdatesEnabled(false);
    // The guard turns painting on again on the early return for a null flow and on an exception as
    // well.
    TFinally restore([this] { setUpdatesEnabled(true); });
    Clear();
    // Has to follow Clear, which works on the old variant and then sets FTKFlow to null; AddPage
    // below reads the new value.
    FTKFlow = flow;
    if (!flow) return;
    // The table manager is read here, on the UI thread: the model is used on the UI thread only.
    TTableManager& tables = flow->Tables();
    AddPage("Selected", kSelectedCaption);
    // Sections without an entry in this variant's table manager get no page.
    for (TQsObject* section : TTableManager::Sections())
        if (tables.TableSections().count(section->guidText())) AddPage(section->guidText(), section->name());
    AddPage("Unmounted", kUnmountedCaption);
    SetButtons();
    RefreshCount();
    // The first page with a tab is shown ("Selected" has none while nothing is ticked).
    for (int k = 0; k < pgcTables->count(); ++k)
        if (pgcTables->isTabVisible(k)) {
            pgcTables->setCurrentIndex(k);
            break;
        }
}

// Creates a page, its tab and its item in the pages menu. The three are appended together, so tab,
// FFrames and FPageItems share one index; SetPageShown depends on that. The "Selected" page gets
// no check or built handler, so its nodes do not enter FSelected through them.
void TTablePagesFrame::AddPage(const std::string& key, const std::string& caption) {
    TTableElementsFrame* frame = nullptr;
    if (key == "Selected") {
        FSelectedElementsFrame = new TTableSelectedFrame(pgcTables);
        frame = FSelectedElementsFrame;
    } else {
        frame = new TTableElementsFrame(pgcTables);
        frame->OnNodeCheckChanged = [this, frame](QTreeWidgetItem* item, Qt::CheckState state) {
            NodeCheckChanged(frame, item, state);
        };
        // Must be set before frame->Build below, which raises OnBuilt; otherwise rows that are
        // already ticked would be missing from FSelected.
        frame->OnBuilt = [this, frame] { Rebuilt(frame); };
        if (key == "Unmounted") FUnmountedElementsFrame = frame;
    }
    frame->setObjectName(QString());
    frame->OnNeedActivate = [this, frame] {
        int index = pgcTables->indexOf(frame);
        if (index >= 0) {
            pgcTables->setTabVisible(index, true);
            pgcTables->setCurrentIndex(index);
        }
    };
    // Drops the frame's entries from FSelected, whose keys are plain node pointers and must not
    // outlast the nodes. erase returns the next iterator, so the loop goes on safely after a
    // removal.
    frame->OnClear = [this, frame] {
        for (auto it = FSelected.begin(); it != FSelected.end();) it = it->second == frame ? FSelected.erase(it) : ++it;
    };
    FFrames.push_back(frame);
    int index = pgcTables->addTab(frame, QString::fromStdString(caption));
    frame->Build(FTKFlow, key);
    if (frame == FSelectedElementsFrame) pgcTables->setTabVisible(index, false);
    QAction* item = pmPages->addAction(QString::fromStdString(caption));
    item->setCheckable(true);
    item->setChecked(true);
    item->setData(index);
    connect(item, &QAction::toggled, this, [this, frame](bool shown) {
        // The tab is looked up by its frame at the time of the toggle instead of by a captured
        // index.
        int at = pgcTables->indexOf(frame);
        if (at >= 0) pgcTables->setTabVisible(at, shown);
    });
    FPageItems.push_back(item);
}

void TTablePagesFrame::SetPageShown(int index, bool shown) {
    if (index < 0 || index >= static_cast<int>(FPageItems.size())) return;
    FPageItems[static_cast<std::size_t>(index)]->setChecked(shown);  // its handler shows or hides the tab
    // Needed besides setChecked, which raises `toggled` only on a change. The "Selected" item, for
    // example, starts ticked while its tab is hidden, so ticking it again would leave the tab as
    // it is.
    pgcTables->setTabVisible(index, shown);
}

// Without a variant there are no pages, so a repeated call returns at once. The order matters:
// each frame saves its layout while it still exists, then leaves the tab widget, then is deleted,
// since removeTab does not delete the page.
void TTablePagesFrame::Clear() {
    if (!FTKFlow) return;
    for (std::size_t i = FFrames.size(); i-- > 0;) {
        TTableElementsFrame* frame = FFrames[i];
        frame->Save();
        pgcTables->removeTab(pgcTables->indexOf(frame));
        delete frame;
    }
    FFrames.clear();
    // ExistingTables may give null, in which case there is nothing to reset.
    if (TTableManager* tables = FTKFlow->ExistingTables()) {
        tables->ClearSelected();
        tables->ClearObjectTables();
    }
    FSelected.clear();
    // Deleting an action also takes it out of the pages menu.
    for (QAction* item : FPageItems) delete item;
    FPageItems.clear();
    // Both pointers refer to frames deleted above. RefreshCount at the end tests
    // FSelectedElementsFrame and would otherwise rebuild a freed page.
    FUnmountedElementsFrame = nullptr;
    FSelectedElementsFrame = nullptr;
    // The pages show no variant any more: the next build builds whatever it is given.
    FTKFlow = nullptr;
    RefreshCount();
}

// Collects the report tables in page order; a frame that returns null is left out.
std::vector<std::shared_ptr<IReportTable>> TTablePagesFrame::Get() {
    std::vector<std::shared_ptr<IReportTable>> tables;
    for (TTableElementsFrame* frame : FFrames)
        if (std::shared_ptr<IReportTable> table = frame->GetReportTable()) tables.push_back(std::move(table));
    return tables;
}

// Null when there is no current page.
TCommonTableFrame* TTablePagesFrame::CurrentFrame() const {
    return qobject_cast<TCommonTableFrame*>(pgcTables->currentWidget());
}

TTableElementsFrame* TTablePagesFrame::FrameOf(const std::string& key) const {
    for (TTableElementsFrame* frame : FFrames)
        if (frame->ClassID() == key) return frame;
    return nullptr;
}

bool TTablePagesFrame::Multiselect() const { return cbCheckOnSelect->isChecked(); }

// Follows the tick of an element node. Nothing happens during a bulk action, for the frame whose
// selection message is being sent, or for a node with children, because groups are not counted as
// records.
void TTablePagesFrame::NodeCheckChanged(TTableElementsFrame* frame, QTreeWidgetItem* item, int state) {
    if (FUpdating || frame == FSendingFrame || item->childCount() > 0) return;
    if (state == Qt::Checked)
        FSelected[item] = frame;
    else if (state == Qt::Unchecked)
        FSelected.erase(item);
    // The row keeps the tick as well, which is what lets it survive a rebuild that replaces the
    // nodes. A partly checked state counts as not ticked here.
    auto* row = static_cast<TFlowRow*>(TTableElementsFrame::RowOf(item));
    row->SetChecked(state == Qt::Checked);
    if (Multiselect()) {
        // The frame's check changes are not followed while the selection is sent.
        TTableElementsFrame* previous = FSendingFrame;
        FSendingFrame = frame;
        // Puts back the earlier value instead of null, so a send nested in another one does not
        // unmute the outer frame.
        TFinally attach([&] { FSendingFrame = previous; });
        MessageBus().Send(TTableElementSelected{row->Obj(), row->Checked()});
    }
    // Between BeginCheck and EndCheck the count waits, since RefreshCount rebuilds the whole
    // "Selected" page.
    if (!FChecking) RefreshCount();
}

void TTablePagesFrame::Rebuilt(TTableElementsFrame* frame) {
    // The ticks of the rows stay across a rebuild: the new nodes of ticked rows are counted again.
    QTreeWidget* grid = frame->Grid();
    // Groups are the top level and elements their children, so two loops reach the rows. Ticked
    // groups are not entered.
    for (int k = 0; k < grid->topLevelItemCount(); ++k)
        for (int c = 0; c < grid->topLevelItem(k)->childCount(); ++c) {
            QTreeWidgetItem* item = grid->topLevelItem(k)->child(c);
            if (item->checkState(0) == Qt::Checked) FSelected[item] = frame;
        }
    if (!FChecking && !FUpdating) RefreshCount();
}

// The button and the "Selected" tab go together: with 3 ticks the button is enabled and the tab
// visible, with 0 both are off. The page is rebuilt in either case, which is why bulk changes call
// this once at the end.
void TTablePagesFrame::RefreshCount() {
    int count = SelectedCount();
    btnSelected->setText(QString("Выбрано записей: %1").arg(count));
    btnSelected->setEnabled(count > 0);
    if (!FSelectedElementsFrame) return;
    pgcTables->setTabVisible(pgcTables->indexOf(FSelectedElementsFrame), btnSelected->isEnabled());
    FSelectedElementsFrame->Rebuild();
}

// Unticks the recorded nodes and leaves FChecking set, so a matching EndCheck has to follow or the
// count stays frozen.
void TTablePagesFrame::BeginCheck() {
    FChecking = true;
    std::vector<QTreeWidgetItem*> items;
    // Works on a copy: unticking a node calls NodeCheckChanged, which erases it from FSelected and
    // would invalidate an iterator over the map.
    for (const auto& [item, frame] : FSelected) items.push_back(item);
    for (QTreeWidgetItem* item : items) item->setCheckState(0, Qt::Unchecked);
}

void TTablePagesFrame::EndCheck() {
    FChecking = false;
    RefreshCount();
    if (FSelectedElementsFrame) {
        int index = pgcTables->indexOf(FSelectedElementsFrame);
        // Moves to the "Selected" page only if something is ticked; otherwise its tab is hidden
        // and the current page stays.
        if (pgcTables->isTabVisible(index)) pgcTables->setCurrentIndex(index);
    }
}

void TTablePagesFrame::ClearSelected() {
    BeginCheck();
    // Removes what the unticking left behind, as NodeCheckChanged returns before its erase for a
    // muted frame.
    FSelected.clear();
    EndCheck();
}

// Changes to rows are offered until the variant's chapter is ready (fcrYes). Called after a build
// and on the chapter's message.
void TTablePagesFrame::SetButtons() {
    bool open = FTKFlow && FTKFlow->ChapterReady() != fcrYes;
    bbTableSetUnmount->setEnabled(open);
    bbTableSetWasteFlow->setEnabled(open);
}

void TTablePagesFrame::btnExcelClick() {
    if (TCommonTableFrame* frame = CurrentFrame()) frame->SaveToExcel();
}

// Switching the box off leaves the 3D selection alone. Switching it on replaces that selection
// with the ticked rows; with no ticks it just raises SelectionChanged.
void TTablePagesFrame::cbCheckOnSelectClick() {
    if (!Multiselect()) return;
    TTablePagesWorkspace& ws = Workspace();
    if (FSelected.empty()) {
        if (ws.SelectionChanged) ws.SelectionChanged();
        return;
    }
    if (ws.ClearSelection) ws.ClearSelection();
    for (const auto& [item, frame] : FSelected)
        if (ws.SelectObject) ws.SelectObject(TTableElementsFrame::RowOf(item)->Obj());
    if (ws.Repaint) ws.Repaint();
}

// Lists each frame once, however many of its rows are ticked, so that a bulk action rebuilds it
// once.
std::vector<TTableElementsFrame*> TTablePagesFrame::SelectedFrames() const {
    std::vector<TTableElementsFrame*> frames;
    for (const auto& [item, frame] : FSelected)
        if (std::find(frames.begin(), frames.end(), frame) == frames.end()) frames.push_back(frame);
    return frames;
}

void TTablePagesFrame::miMakeUnmountClick() {
    if (!FTKFlow || FSelected.empty()) return;
    TCvPWaitForm::Start(pmSimple, this);
    // Keeps NodeCheckChanged from editing FSelected and the count while the rows change; the guard
    // below lifts it.
    FUpdating = true;
    TFinally done([this] {
        FUpdating = false;
        FSelected.clear();
        RefreshCount();
        TCvPWaitForm::Finish(pmSimple);
    });
    // Frames and rows are copied out before the first change, because the rebuilds replace the
    // nodes that key FSelected.
    std::vector<TTableElementsFrame*> frames = SelectedFrames();
    std::vector<TFlowRow*> rows;
    for (const auto& [item, frame] : FSelected)
        rows.push_back(static_cast<TFlowRow*>(TTableElementsFrame::RowOf(item)));
    for (TFlowRow* row : rows) {
        row->SetChecked(false);  // its node is unticked through the row's message
        row->SetUnmounted(true);
    }
    for (TTableElementsFrame* frame : frames) frame->Rebuild();
    // The rows now belong on this page too, though it need not be among the frames they were
    // ticked in.
    if (FUnmountedElementsFrame) FUnmountedElementsFrame->Rebuild();
    MessageBus().Send(TTableWasteFlowChanged{nullptr});
}

void TTablePagesFrame::miSetWasteFlowClick() {
    if (!FTKFlow || FSelected.empty()) return;
    TCvPWasteFlow* flow = nullptr;
    // A refused dialog or an empty choice changes nothing.
    if (!SelectTKFlowWasteFlow(*FTKFlow, flow) || !flow) return;
    SetWasteFlowOfSelected(flow);
}

// Gives the ticked rows one waste flow. The table manager's update bracket, the hidden grid and
// the disabled pages are all undone by one guard, also when a row throws.
void TTablePagesFrame::SetWasteFlowOfSelected(TCvPWasteFlow* flow) {
    if (!FTKFlow || !flow || FSelected.empty()) return;
    TTableManager& tables = FTKFlow->Tables();
    TCvPWaitForm::Start(pmLoadTables, this);
    FUpdating = true;
    tables.BeginUpdateWasteFlows();
    // The grid is remembered, so the one hidden here is the one shown again at the end, whichever
    // page is current by then.
    QWidget* grid = CurrentFrame() ? CurrentFrame()->Grid() : nullptr;
    if (grid) grid->hide();
    pgcTables->setEnabled(false);
    TFinally done([&] {
        tables.EndUpdateWasteFlows();
        if (grid) grid->show();
        pgcTables->setEnabled(true);
        FUpdating = false;
        FSelected.clear();
        TCvPWaitForm::Finish(pmLoadTables);
    });
    std::vector<TTableElementsFrame*> frames = SelectedFrames();
    std::vector<std::pair<QTreeWidgetItem*, TFlowRow*>> rows;
    for (const auto& [item, frame] : FSelected)
        rows.emplace_back(item, static_cast<TFlowRow*>(TTableElementsFrame::RowOf(item)));
    for (auto& [item, row] : rows) {
        row->SetChecked(false);
        row->SetWasteFlow(flow->Obj());
        // FUpdating makes NodeCheckChanged ignore this, so the row is unticked separately above.
        item->setCheckState(0, Qt::Unchecked);
        // Lets windows repaint during a long run. User input stays queued, so a click cannot
        // change the ticks halfway.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    for (TTableElementsFrame* frame : frames) frame->Rebuild();
    TTablePagesWorkspace& ws = Workspace();
    if (ws.ClearSelection) ws.ClearSelection();
    if (ws.Repaint) ws.Repaint();
    // Cleared before the count, since the rebuilds above may have entered nodes again through
    // Rebuilt.
    FSelected.clear();
    RefreshCount();
    if (CurrentFrame()) CurrentFrame()->update();
    MessageBus().Send(TTableWasteFlowChanged{FSelectedElementsFrame});
}

void TTablePagesFrame::OnChapterReady(TMessageBus2&, const TCvPChapterReady& msg) {
    // The message may name the variant or its chapter; other chapters are ignored.
    if (FTKFlow && (msg.Chapter == FTKFlow || msg.Chapter == &FTKFlow->Chapter())) SetButtons();
}

// Clear also forgets the variant, so a later Build of the same one builds again without `force`.
void TTablePagesFrame::OnFlowFillStart(TMessageBus2&, const TCvPFlowFillStart&) { Clear(); }

void TTablePagesFrame::OnProjectRelease(TMessageBus2&, const TCvPProjectRelease&) { Clear(); }

void TTablePagesFrame::OnProjectTreeRefresh(TMessageBus2&, const TProjectTreeRefresh&) {
    Clear();
    // `force` is needed to get past the early return: after Clear, FTKFlow is already null and
    // equals the argument.
    Build(nullptr, true);
}

}  // namespace cvp
