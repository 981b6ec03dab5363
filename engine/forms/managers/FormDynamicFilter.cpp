/*
 * Shows the tree of dynamic filters and lets the user edit it by dragging filters in, dragging
 * rows out, clicking icons or using the popup menu. Structural edits are not made on the spot:
 * they are queued as tasks, and a zero-interval timer works the queues off step by step on the
 * window's thread. When the queues run dry, one rebuild of the tree is posted, which also passes
 * the resulting visibility on to the elements. Rows are throwaway views holding raw pointers to
 * the filter nodes, so whatever must outlast a rebuild, such as expansion, lives in the node. A
 * second path starts from the current row and highlights, steps through, selects or centres the
 * elements of its node.
 */
#include "engine/forms/managers/FormDynamicFilter.h"
#include "engine/forms/managers/ManagerControls.h"

#include "engine/app/application/ElementsManager.h"
#include "engine/app/application/PFilters.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/AppUi.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/views/FormViewPort.h"
#include "infrastructure/uloc.h"
#include "infrastructure/QtText.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>

namespace cvp {

namespace {

// A tree row keeps its TPFilterNode here as a void pointer. The row does not own the node, so the
// pointer is good only while the node lives; a rebuild discards the rows and reads the nodes
// afresh.
constexpr int RoleNode = Qt::UserRole;
// The filter's ID. In FilList it is what a drop reads from the dragged row.
constexpr int RoleFilter = Qt::UserRole + 1;
// A position past the end of the element lists, which ElementStep pulls back to the last element:
// with 250 elements, 1000000 becomes index 249.
constexpr int StepMaximum = 1000000;

// Image 0: an invisible node, 1: a visible filter node, 2: a visible value node.
QIcon NodeIcon(int index) {
    // Built on the first call and not at program start, because pixmaps and painters need the
    // running QApplication.
    static const std::vector<QIcon> icons = [] {
        std::vector<QIcon> v;
        const QColor colours[] = {QColor(170, 170, 170), QColor(40, 110, 190), QColor(60, 160, 70)};
        for (const QColor& c : colours)
            v.push_back(RowIcon([&](QPainter& g) {
                g.setRenderHint(QPainter::Antialiasing);
                g.setPen(c.darker(140));
                g.setBrush(c);
                g.drawEllipse(3, 3, 10, 10);
            }));
        return v;
    }();
    return icons[static_cast<std::size_t>(std::clamp(index, 0, 2))];
}

// The filter list starts drags of its filters; the tree takes them and reports a click on an
// image and a tree row released outside it.
class TFilterTree : public QTreeWidget {
public:
    TFilterTree(TDynamicFilterForm& form, QWidget* parent) : QTreeWidget(parent), Form(form) {}
    TDynamicFilterForm& Form;

protected:
    // The icon's place is worked out from the row's depth, as the base class reports no click on
    // it. With an indentation of 20 and an icon 16 wide, a row at depth 1 has its icon from x = 40
    // up to, but not including, 58. A hit there ends the event, so toggling visibility neither
    // moves the current row nor begins a drag.
    void mousePressEvent(QMouseEvent* e) override {
        QTreeWidgetItem* it = itemAt(e->pos());
        if (it && e->button() == Qt::LeftButton) {
            int depth = 0;
            for (QTreeWidgetItem* p = it->parent(); p; p = p->parent()) ++depth;
            const int x0 = indentation() * (depth + 1);
            if (e->pos().x() >= x0 && e->pos().x() < x0 + iconSize().width() + 2) {
                Form.VisibilityClick(it);
                return;
            }
        }
        QTreeWidget::mousePressEvent(e);
    }
    // The mime data stays empty: only the place of release matters. exec blocks until the drag
    // ends, and only then are the cursor and the modifier keys read, so Shift and Ctrl count as
    // they are at the release. A release over the tree itself changes nothing, since the drag and
    // drop handlers below accept FilList alone as a source.
    void startDrag(Qt::DropActions) override {
        Form.FilterNodeDragging = true;
        auto* drag = new QDrag(this);
        drag->setMimeData(new QMimeData);
        drag->exec(Qt::MoveAction);
        const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
        if (!viewport()->rect().contains(p))
            Form.DragTreeRowOutside(QApplication::keyboardModifiers() & Qt::ShiftModifier,
                                    QApplication::keyboardModifiers() & Qt::ControlModifier);
    }
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (e->source() == Form.FilList) e->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        if (e->source() != Form.FilList) return e->ignore();
        // The row under the cursor becomes current as feedback, which also runs FocusChanged for
        // it.
        if (QTreeWidgetItem* it = itemAt(e->position().toPoint())) setCurrentItem(it);
        e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override {
        if (e->source() != Form.FilList) return;
        QTreeWidgetItem* dragged = Form.FilList->currentItem();
        // With a move as the result, the source view would remove the dragged row. Reporting
        // IgnoreAction keeps the filter in FilList, ready to be dropped again.
        e->setDropAction(Qt::IgnoreAction);
        e->accept();
        if (!dragged) return;
        // Over the empty part of the tree itemAt gives null, and DropFilter then queues the task
        // without a target node.
        Form.DropFilter(dragged->data(0, RoleFilter).toInt(), itemAt(e->position().toPoint()),
                        e->modifiers() & Qt::ShiftModifier, e->modifiers() & Qt::ControlModifier);
    }
};

}  // namespace

// The order matters near the end: widgets and connections come first, then the idle timer, and
// only then the hooks on the queues that can start it. The handlers look up App() when they run,
// so the form can also be built without an application.
TDynamicFilterForm::TDynamicFilterForm(QWidget* parentForm) : TAppChildForm(parentForm) {
    setObjectName("DynamicFilterForm");
    setWindowTitle(Tr("Динамический фильтр"));
    Events.NeedFile = false;
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QHBoxLayout;
    const auto tool = [&](const char* text, const char* hint) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(text));
        b->setToolTip(Tr(hint));
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    cxButton1 = tool("⇶", "Режим отображения по дереву");
    cxButton1->setCheckable(true);
    cxButton2 = tool("∅", "Показывать пустые узлы");
    cxButton2->setCheckable(true);
    ComboV = new QComboBox(this);
    // ElementStep finds its view by comparing this text with the view's caption, so the wording
    // here has to stay equal to the captions.
    for (int i = 1; i <= 8; ++i) ComboV->addItem(Tr("Вид") + " " + QString::number(i));
    bar->addWidget(ComboV);
    cxButton3 = tool("◀", "Предыдущий (с Ctrl-первый)");
    cxButton4 = tool("▶", "Следующий (с Ctrl-последний)");
    Lbl = new QLabel(this);
    bar->addWidget(Lbl, 1);
    lay->addLayout(bar);

    auto* split = new QSplitter(Qt::Vertical, this);
    FilterTreeList = new TFilterTree(*this, split);
    FilterTreeList->setObjectName("FilterTreeList");
    FilterTreeList->setHeaderHidden(true);
    FilterTreeList->setDragEnabled(true);
    FilterTreeList->setAcceptDrops(true);
    FilterTreeList->setDragDropMode(QAbstractItemView::DragDrop);
    FilterTreeList->setContextMenuPolicy(Qt::CustomContextMenu);
    FilterTreeList->setMinimumHeight(40);
    auto* bottom = new QWidget(split);
    auto* bl = new QVBoxLayout(bottom);
    bl->setContentsMargins(0, 0, 0, 0);
    auto* catRow = new QHBoxLayout;
    catRow->addWidget(new QLabel(Tr(" Категория"), bottom));
    ComboCats = new QComboBox(bottom);
    catRow->addWidget(ComboCats, 1);
    bl->addLayout(catRow);
    FilList = new QTreeWidget(bottom);
    FilList->setObjectName("FilList");
    FilList->setHeaderHidden(true);
    FilList->setRootIsDecorated(false);
    FilList->setDragEnabled(true);
    FilList->setDragDropMode(QAbstractItemView::DragOnly);
    bl->addWidget(FilList);
    split->addWidget(FilterTreeList);
    split->addWidget(bottom);
    split->setSizes({280, 100});
    lay->addWidget(split, 1);

    PopupF = new QMenu(this);
    NF_sel = PopupF->addAction(Tr("Выбрать элементы"));
    QMenu* centre = PopupF->addMenu(Tr("По центру вида"));
    for (int i = 1; i <= 8; ++i) {
        QAction* a = centre->addAction(Tr("Вид") + " " + QString::number(i));
        // The number is captured by value, as the loop variable is gone when the action fires. It
        // is the argument of GetView, while the action itself sits at i - 1 in ViewItems.
        connect(a, &QAction::triggered, this,
                [this, i] { CentreInView(i, QApplication::keyboardModifiers() & Qt::ControlModifier); });
        ViewItems.push_back(a);
    }
    AddMenuEntries(*PopupF, {{},
                             {&NF_on_all, "Включить все"},
                             {&NF_off_all, "Выключить все"},
                             {&N18, "Включить подуровень"},
                             {&N19, "Выключить подуровень"},
                             {&NF_on, "Сделать видимым"},
                             {},
                             {&NF_expand_all, "Раскрыть все"},
                             {&NF_collapse_all, "Свернуть все"},
                             {},
                             {&NF_expand, "Раскрыть подуровень"},
                             {&NF_collapse, "Свернуть подуровень"},
                             {},
                             {&NF_clear, "Очистить подуровень"},
                             {&NF_clear_all, "Очистить все"},
                             {},
                             {&N24, "Перестроить дерево"},
                             {},
                             {&N15, "Изменить имена слоев"},
                             {&N21, "Сохранить как текст.."}});

    // Both look the node up at the moment of the click. A node fetched here in the constructor
    // would not follow later rebuilds. The slots below copy these lambdas, because the
    // constructor's locals do not outlive it.
    const auto first = [this] { return RowNode(FilterTreeList->topLevelItem(0)); };
    const auto focused = [this] { return RowNode(FilterTreeList->currentItem()); };
    connect(NF_sel, &QAction::triggered, this,
            [this] { SelectNodeElements(QApplication::keyboardModifiers() & Qt::ControlModifier); });
    connect(NF_on_all, &QAction::triggered, this, [=, this] { QueueStructTask(opSetVisibleAll, first(), true, true); });
    connect(NF_off_all, &QAction::triggered, this,
            [=, this] { QueueStructTask(opSetInVisibleAll, first(), true, true); });
    connect(N18, &QAction::triggered, this, [=, this] { QueueStructTask(opSetVisibleLevel, focused(), true, true); });
    connect(N19, &QAction::triggered, this, [=, this] { QueueStructTask(opSetInVisibleLevel, focused(), true, true); });
    connect(NF_on, &QAction::triggered, this, [=, this] {
        // Without a current row there is no node to switch, so nothing is queued.
        if (TPFilterNode* n = focused()) QueueStructTask(opSetVisible, n, true, true);
    });
    connect(NF_clear, &QAction::triggered, this,
            [=, this] { QueueStructTask(opDeleteSubFilter, focused(), true, true); });
    connect(NF_clear_all, &QAction::triggered, this, [=, this] {
        TPFilterNode* n = first();
        QueueStructTask(opDeleteFilter, n, true, true);
        // The parent is checked after the deletion, so its task is queued second.
        if (n && n->parent) QueueStructTask(opCheckVisibleNode, n->parent, true, true);
    });
    const auto expand = [this](QTreeWidgetItem* it, bool on, bool deep) {
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* r, int d) {
            if (d > 0 || deep) r->setExpanded(on);
            if (deep || d == 0)
                for (int i = 0; i < r->childCount(); ++i) walk(r->child(i), d + 1);
        };
        if (it) walk(it, 0);
    };
    connect(NF_expand_all, &QAction::triggered, this,
            [=, this] { expand(FilterTreeList->topLevelItem(0), true, true); });
    connect(NF_collapse_all, &QAction::triggered, this,
            [=, this] { expand(FilterTreeList->topLevelItem(0), false, true); });
    connect(NF_expand, &QAction::triggered, this, [=, this] { expand(FilterTreeList->currentItem(), true, false); });
    connect(NF_collapse, &QAction::triggered, this, [=, this] { expand(FilterTreeList->currentItem(), false, false); });
    connect(N24, &QAction::triggered, this, [this] { RebuildFromDocuments(); });
    connect(N15, &QAction::triggered, this, [this] { ChangeLevelNames(); });
    connect(N21, &QAction::triggered, this, [this] {
        TCADApplication* app = App();
        if (!app) return;
        if (const std::optional<std::string> name = app->Ui().SaveFileDialog("", "txt|*.txt", "", "txt"))
            SaveAsText(*name);
    });
    connect(FilterTreeList, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        PopupFPopup();
        PopupF->popup(FilterTreeList->viewport()->mapToGlobal(p));
    });
    connect(FilterTreeList, &QTreeWidget::currentItemChanged, this, [this] { FocusChanged(); });
    // Expansion is written to the node, because the row will not survive the next rebuild;
    // AddNodeRows reads it back.
    connect(FilterTreeList, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* it) {
        if (TPFilterNode* n = RowNode(it)) n->Expanded = true;
    });
    connect(FilterTreeList, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* it) {
        if (TPFilterNode* n = RowNode(it)) n->Expanded = false;
    });
    connect(cxButton1, &QToolButton::clicked, this, [this] { TreeModeClick(); });
    // No task is needed here: empty nodes are left out only while rows are being made, so making
    // them again is enough.
    connect(cxButton2, &QToolButton::clicked, this, [this] { UpdateFilterTree(); });
    connect(cxButton3, &QToolButton::clicked, this,
            [this] { PreviousClick(QApplication::keyboardModifiers() & Qt::ControlModifier); });
    connect(cxButton4, &QToolButton::clicked, this,
            [this] { NextClick(QApplication::keyboardModifiers() & Qt::ControlModifier); });
    connect(ComboCats, &QComboBox::currentIndexChanged, this, [this] { ComboCatsChanged(); });

    // The idle executor: a zero timer while tasks wait, woken when one is queued.
    FIdle.setInterval(0);
    // IdleStep returns true once there is nothing left to do. Without the stop, a timer with
    // interval 0 would keep firing on each turn of the event loop.
    connect(&FIdle, &QTimer::timeout, this, [this] {
        if (IdleStep()) FIdle.stop();
    });
    if (TCADApplication* app = App()) {
        // The callback holds this form's pointer, so the destructor has to take it away again.
        if (TPFilterList* fl = app->FilterList())
            fl->OnChangeFiltersList = [this](TPFilterList&) { UpdateCategories(); };
        WatchQueues();
    }
    UpdateCategories();
    LocStrings().LocalizeForm(this);
    resize(236, 389);
}

TDynamicFilterForm::~TDynamicFilterForm() {
    // The filter list and its queues go together when the application closes down.
    TCADApplication* app = App();
    // The queue handlers also capture this form and must be put back before it goes. Index 0 is
    // the structure queue and 1 the task queue, in the order WatchQueues saved them.
    if (!app || !app->FilterList()) return;
    app->FilterList()->OnChangeFiltersList = nullptr;
    app->FilterStructList().OnQueued = FOldQueued[0];
    app->FilterTaskList().OnQueued = FOldQueued[1];
}

TCADApplication* TDynamicFilterForm::App() const { return CADApplication(); }

// Hooks both queues so that new tasks wake the idle timer. It uses the application without a test;
// the constructor calls it only when there is one.
void TDynamicFilterForm::WatchQueues() {
    TCADApplication* app = App();
    TTaskList* queues[2] = {&app->FilterStructList(), &app->FilterTaskList()};
    for (int i = 0; i < 2; ++i) {
        TTaskList* q = queues[i];
        // The earlier handler is kept twice: in FOldQueued for the destructor to restore, and by
        // value in the new handler, which calls it first so that its owner goes on being told.
        std::function<void()> before = FOldQueued[i] = q->OnQueued;
        q->OnQueued = [this, before] {
            if (before) before();
            // Queued from any thread; the timer runs on the window's.
            QMetaObject::invokeMethod(
                this, [this] { FIdle.start(); }, Qt::QueuedConnection);
        };
    }
    // Tasks queued before the hooks were in place woke nobody, so the timer is started for them
    // here.
    if (app->FilterStructList().GetCount() > 0 || app->FilterTaskList().GetCount() > 0) FIdle.start();
}

// Does one portion of work and returns true when idle. wc counts the working steps since the last
// idle moment. If three calls find work, wc reaches 3; the fourth finds both queues empty, posts
// one rebuild, sets wc to 0 and returns true. A further call then posts nothing. Without an
// application or a filter list it returns true as well, which ends the timer and the loop in
// RunQueuedTasks.
bool TDynamicFilterForm::IdleStep() {
    TCADApplication* app = App();
    if (!app || !app->FilterList()) return true;
    TPFilterList& fl = *app->FilterList();
    // Sampled before the work, so the step that empties the queues still returns false and the
    // rebuild is left to the next call.
    const bool hadWork = app->FilterStructList().GetCount() > 0 || app->FilterTaskList().GetCount() > 0;
    if (hadWork) {
        ProcessFilterTask(app->FilterStructList(), app->FilterTaskList(), fl,
                          [app](const std::string& s) { app->ToErrorLog(s); });
        ++wc;
        fl.isWork = true;
        StepIndicator();
        return false;
    }
    // The flag keeps a single rebuild pending, even if new work comes and ends before the posted
    // call is delivered.
    if (wc > 0 && !FRebuildPosted) {
        FRebuildPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the rebuild, so that a request arising during it can be posted
                // anew.
                FRebuildPosted = false;
                UpdateFilterTree();
            },
            Qt::QueuedConnection);
    }
    fl.isWork = false;
    wc = 0;
    StepIndicator();
    return true;
}

// Drains the queues at once instead of waiting for the timer. The last step has only posted the
// rebuild, so processEvents is needed to deliver it; after that the rows match the nodes. It
// touches widgets and so belongs on the window's thread.
void TDynamicFilterForm::RunQueuedTasks() {
    while (!IdleStep()) {}
    QApplication::processEvents();
}

// The tree takes no input while tasks run, because its rows point to nodes that those tasks may
// remove. Without an application it counts as idle and stays enabled.
void TDynamicFilterForm::StepIndicator() {
    TCADApplication* app = App();
    const bool busy = app && app->FilterList() && app->FilterList()->isWork;
    FilterTreeList->setEnabled(!busy);
}

// A null row gives null, and so does a row without node data, so callers may pass currentItem()
// directly and test just the result.
TPFilterNode* TDynamicFilterForm::RowNode(const QTreeWidgetItem* row) {
    return row ? static_cast<TPFilterNode*>(row->data(0, RoleNode).value<void*>()) : nullptr;
}

std::vector<QTreeWidgetItem*> TDynamicFilterForm::AllRows() const { return AllTreeRows(*FilterTreeList); }

// Searches the rows one by one. A node that has no row, such as an empty one while empty nodes are
// hidden, gives null.
QTreeWidgetItem* TDynamicFilterForm::RowOf(const TPFilterNode* node) const {
    for (QTreeWidgetItem* r : AllRows())
        if (RowNode(r) == node) return r;
    return nullptr;
}

// The number is the node's element count: a description "A" with 12 elements reads "A (12)".
std::string TDynamicFilterForm::RowText(const TPFilterNode& node) {
    return node.Description + " (" + std::to_string(node.GetElements().size()) + ")";
}

void TDynamicFilterForm::SetRowImage(QTreeWidgetItem* row) const {
    TPFilterNode* n = RowNode(row);
    if (!n) return;
    // Invisibility wins over the node type, so a hidden filter node gets the grey image; its bold
    // font still tells it from a value node.
    row->setIcon(0, NodeIcon(!n->Visible ? 0 : n->NodeType == fnFilter ? 1 : 2));
    QFont f = row->font(0);
    f.setBold(n->NodeType == fnFilter);
    row->setFont(0, f);
}

// Makes the row of a node and, by recursion, those below it. Filter nodes branch into their
// values, and a value node may carry one further filter node. Besides filling the tree this sets
// the visibility of elements, so it is more than a redraw. An empty node is skipped with its whole
// branch unless cxButton2 is checked.
void TDynamicFilterForm::AddNodeRows(TPFilterNode& node, QTreeWidgetItem* parent, bool visible) {
    if (node.GetElements().empty() && !cxButton2->isChecked()) return;
    auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FilterTreeList);
    row->setText(0, Q(RowText(node)));
    row->setData(0, RoleNode, QVariant::fromValue(static_cast<void*>(&node)));
    row->setData(0, RoleFilter, node.Filter);
    SetRowImage(row);
    // Visibility is inherited: a value node marked visible under an invisible filter node gets
    // shown = false, and so does all that lies below it.
    const bool shown = visible && node.Visible;
    if (node.NodeType == fnFilter) {
        for (auto& [value, sub] : node.items) AddNodeRows(*sub, row, shown);
    } else if (node.subNode) {
        AddNodeRows(*node.subNode, row, shown);
    } else {
        // Only a value node without a further filter passes visibility on to its elements; above
        // it the elements are divided further, and the deeper nodes decide.
        App()->FilterList()->ShowElements(node, shown);
    }
    row->setExpanded(node.Expanded);
}

// Throws the rows away and makes them again from the nodes under the filters lock. An exception is
// logged and the rows made so far remain. The global node gets no row; the tree begins at its
// subNode.
void TDynamicFilterForm::UpdateFilterTree() {
    TCADApplication* app = App();
    if (!app || !app->FilterList()) return;
    TPFilterList& fl = *app->FilterList();
    try {
        std::lock_guard<std::recursive_mutex> g(fl.FiltersLock());
        // Clearing and refilling would otherwise emit currentItemChanged and run FocusChanged,
        // which selects elements and moves a view.
        const QSignalBlocker block(FilterTreeList);
        FilterTreeList->clear();
        if (fl.GlobalNode().subNode) AddNodeRows(*fl.GlobalNode().subNode, nullptr, true);
    } catch (const std::exception& e) {
        app->ToErrorLog(std::string("error in UpdateFilterNode - ") + e.what());
    }
    // Brings the row that was topmost at the last drop back to the top. LastTopNode is compared as
    // a number and not followed as a pointer, because its node may have gone since; 0 means that
    // no row was remembered.
    for (QTreeWidgetItem* r : AllRows())
        if (reinterpret_cast<std::intptr_t>(RowNode(r)) == LastTopNode && LastTopNode != 0)
            FilterTreeList->scrollToItem(r, QAbstractItemView::PositionAtTop);
    // Ends the lock on input that DropFilter set.
    FilterTreeList->setEnabled(true);
    DrawAll();
}

void TDynamicFilterForm::DrawAll() {
    if (TCADApplication* app = App()) app->CommandManager().DrawAll();
}

// Refills the combo with its signals blocked, so that the filter list below is filled once by the
// direct call at the end and not on each clear and insertion.
void TDynamicFilterForm::UpdateCategories() {
    TCADApplication* app = App();
    if (!app || !app->FilterList()) return;
    TPFilterList& fl = *app->FilterList();
    const QSignalBlocker block(ComboCats);
    ComboCats->clear();
    {
        std::lock_guard<std::recursive_mutex> g(fl.FiltersLock());
        for (const auto& [cat, names] : fl.Categories()) ComboCats->addItem(Q(cat));
    }
    if (ComboCats->count() > 0) ComboCats->setCurrentIndex(0);
    ComboCatsChanged();
}

// Lists the filters of the chosen category. The old rows go first, so the list ends up empty when
// there is no application or the category is unknown. The combo's text is the key into
// Categories().
void TDynamicFilterForm::ComboCatsChanged() {
    TCADApplication* app = App();
    FilList->clear();
    if (!app || !app->FilterList()) return;
    TPFilterList& fl = *app->FilterList();
    std::lock_guard<std::recursive_mutex> g(fl.FiltersLock());
    const auto cat = fl.Categories().find(ComboCats->currentText().toStdString());
    if (cat == fl.Categories().end()) return;
    for (const auto& [name, id] : cat->second) {
        TPFilter* f = fl.FilterByID(id);
        // A category may name an ID that the list cannot resolve; it is logged and skipped, and
        // the rest are still listed.
        if (!f) {
            app->ToErrorLog("AppObj.FilterList.FilterByID=nil - " + name);
            continue;
        }
        auto* it = new QTreeWidgetItem(FilList, {Q(f->Description)});
        it->setData(0, RoleFilter, f->ID);
    }
    FilList->sortItems(0, Qt::AscendingOrder);
}

// Puts the change in the structure queue and returns before the tree shows it; the queue's hook
// wakes the timer that carries it out. The task is given the bare node pointer, so the node has to
// live until the task has run.
void TDynamicFilterForm::QueueStructTask(TStructTaskOpType op, TPFilterNode* node, bool clearFlag, bool multiFlag,
                                         int filter) {
    TCADApplication* app = App();
    if (!app) return;
    auto t = std::make_unique<TStructTask>(op, filter, node, clearFlag);
    t->MultiFlag = multiFlag;
    app->FilterStructList().AddTask(std::move(t), false);
}

// Queues the dropped filter on the target's node. Shift turns the clear flag off and Ctrl the
// multi flag; with neither held, both are true.
void TDynamicFilterForm::DropFilter(std::int32_t filterId, QTreeWidgetItem* target, bool shift, bool ctrl) {
    // Disabled before queueing, so the user cannot act on rows that are about to be replaced.
    FilterTreeList->setEnabled(false);
    QueueStructTask(opAddFilter, RowNode(target), !shift, !ctrl, filterId);
    // Point (0, 0) of the viewport is the topmost row in sight, not the first row of the tree. An
    // empty tree gives null and so stores 0.
    QTreeWidgetItem* top = FilterTreeList->itemAt(0, 0);
    LastTopNode = reinterpret_cast<std::intptr_t>(RowNode(top));
}

// Removes the current row's filter, with the same meaning of Shift and Ctrl as in DropFilter. The
// parent's visibility check is queued after the deletion, because it depends on what is left.
void TDynamicFilterForm::DragTreeRowOutside(bool shift, bool ctrl) {
    TPFilterNode* n = RowNode(FilterTreeList->currentItem());
    if (!n) return;
    QueueStructTask(opDeleteFilter, n, !shift, !ctrl);
    if (n->parent) QueueStructTask(opCheckVisibleNode, n->parent, true, true);
}

// Unlike the structural edits this acts at once, without the queues. The rows stay and just take
// their images again, all of them, so that a change to nodes other than the clicked one shows too.
void TDynamicFilterForm::VisibilityClick(QTreeWidgetItem* row) {
    TPFilterNode* n = RowNode(row);
    TCADApplication* app = App();
    if (!n || !app || !app->FilterList()) return;
    app->FilterList()->SwitchNodeVisible(*n);
    for (QTreeWidgetItem* r : AllRows()) SetRowImage(r);
    FilterTreeList->viewport()->update();
    DrawAll();
}

// Starts the stepping at the first element, then highlights the node's elements. The top row is
// left out of the highlighting. A key joins a file ID and an element ID, and keys whose file is
// not found are passed over.
void TDynamicFilterForm::FocusChanged() {
    ElementStep(0);
    QTreeWidgetItem* it = FilterTreeList->currentItem();
    TPFilterNode* n = RowNode(it);
    TCADApplication* app = App();
    if (!n || !app || it == FilterTreeList->topLevelItem(0)) return;
    int lit = 0;
    for (std::int64_t k : n->GetElements())
        if (TPLFile* f = app->FileByID(FilterKeyFile(k))) {
            f->HiliteElement(FilterKeyElement(k));
            ++lit;
        }
    if (lit == 0) return;
    DrawAll();
    // The highlight lists are emptied right after the drawing, without another one, so the
    // highlight lasts until the next redraw.
    for (TPLFile* f : app->Files.GetAllFiles())
        if (f) f->ClearHList();
}

// Goes to element a of the current node, counted from 1, and shows it in the view chosen in
// ComboV. Without a current node or elements it only clears the label. The position is shown even
// when no view matches.
void TDynamicFilterForm::ElementStep(int a) {
    FEIndex = a;
    TCADApplication* app = App();
    TPFilterNode* n = RowNode(FilterTreeList->currentItem());
    const std::vector<std::int64_t> keys = n ? n->GetElements() : std::vector<std::int64_t>{};
    const int count = static_cast<int>(keys.size());
    if (count == 0 || !app) {
        Lbl->clear();
        return;
    }
    // Positions outside the list are pulled to its ends. With 5 elements, 0 and 1 give index 0, 3
    // gives 2, and 6 gives 4.
    const int index = a > count ? count - 1 : a > 1 ? a - 1 : 0;
    // Stores the corrected position, so that repeated steps past the end do not pile up: after
    // "next" on 5 of 5, one step back leads to 4.
    FEIndex = index + 1;
    Lbl->setText(QString::number(index + 1) + Tr(" из ") + QString::number(count));
    IView* view = nullptr;
    for (IView* v : app->Views())
        if (v && Q(v->Caption()) == ComboV->currentText()) view = v;
    if (!view) return;
    try {
        const std::int64_t k = keys[static_cast<std::size_t>(index)];
        TPLFile* f = app->FileByID(FilterKeyFile(k));
        TPLElement* e = f ? f->GetElement(FilterKeyElement(k)) : nullptr;
        if (!e) return;
        // The selection can span several files, so it is cleared in all of them before the one
        // element is selected.
        for (TPLFile* d : app->Files.GetAllFiles())
            if (d) d->ClearSelection();
        view->FitRange(Range3DInflate(e->Range(), 1.2), false);
        f->SelectElement(FilterKeyElement(k), false);
        if (app->ListenerAlive()) app->Listener().ChangeSelection(1);
        DrawAll();
        app->Ui().ProcessEvents();
    } catch (...) {
        // A failure while fitting or drawing only empties the label; stepping can go on.
        Lbl->clear();
    }
}

void TDynamicFilterForm::PreviousClick(bool ctrl) { ElementStep(ctrl ? 1 : FEIndex - 1); }
void TDynamicFilterForm::NextClick(bool ctrl) { ElementStep(ctrl ? StepMaximum : FEIndex + 1); }

// Selects the elements of the current node; with Ctrl they are added to the present selection.
// Elements that are missing or already selected are passed over.
void TDynamicFilterForm::SelectNodeElements(bool ctrl) {
    TCADApplication* app = App();
    TPFilterNode* n = RowNode(FilterTreeList->currentItem());
    if (!app || !n) return;
    if (!ctrl)
        for (TPLFile* f : app->Files.GetAllFiles())
            if (f) f->ClearSelection();
    const std::vector<std::int64_t> keys = n->GetElements();
    for (std::int64_t k : keys)
        if (TPLFile* f = app->FileByID(FilterKeyFile(k)))
            if (f->GetElement(FilterKeyElement(k)) && !f->ElementSelected(FilterKeyElement(k)))
                f->SelectElement(FilterKeyElement(k), false);
    if (app->ListenerAlive()) app->Listener().ChangeSelection(static_cast<std::int32_t>(keys.size()));
    DrawAll();
}

// Moves the view's centre to the middle of the node's elements without fitting them into the
// window. Ctrl keeps the selection, which is otherwise cleared. Nothing happens if the view is
// missing or not visible.
void TDynamicFilterForm::CentreInView(int view, bool ctrl) {
    TCADApplication* app = App();
    TPFilterNode* n = RowNode(FilterTreeList->currentItem());
    IView* v = app ? app->GetView(view) : nullptr;
    if (!n || !v || !v->IsVisible()) return;
    if (!ctrl)
        for (TPLFile* f : app->Files.GetAllFiles())
            if (f) f->ClearSelection();
    bool any = false;
    TRange3D r{};
    for (std::int64_t k : n->GetElements()) {
        TPLFile* f = app->FileByID(FilterKeyFile(k));
        TPLElement* e = f ? f->GetElement(FilterKeyElement(k)) : nullptr;
        // Elements with a nonzero ComplexId do not count towards the range.
        if (!e || e->ElementHeader().ComplexId != 0) continue;
        // The first range is taken as it is, since a union with the zero range r starts from would
        // draw in the origin. Ranges of 10 to 20 and 40 to 60 on one axis join to 10 to 60, with
        // the centre at 35.
        r = any ? Range3DUnion(r, e->Range()) : e->Range();
        any = true;
    }
    if (!any) return;
    if (auto* w = dynamic_cast<TViewPortForm*>(v)) {
        w->Camera().SetCenter(Range3DCenter(r));
        w->Repaint();
    }
}

// Brings the filters in line with the files in two passes: each element found in the files is
// checked against them, then the keys that no file holds any more are deleted. The work is done
// directly, not through the queues, so the rebuild of the rows has to be posted here.
void TDynamicFilterForm::RebuildFromDocuments() {
    TCADApplication* app = App();
    if (!app || !app->FilterList()) return;
    TPFilterList& fl = *app->FilterList();
    std::set<std::int64_t> present;
    for (TPLFile* f : app->Files.GetAllFiles()) {
        if (!f) continue;
        std::int32_t id = 0;
        // id is both cursor and result: each call moves it on to the next element.
        for (bool more = f->FirstElement(id, false); more; more = f->NextElement(id, false)) {
            present.insert(FilterElementKey(f->FileId(), id));
            fl.CheckElement(TElemTask(f->FileId(), id));
        }
    }
    // Collected first and deleted afterwards, because a deletion may change Resting, and erasing
    // from a map during the loop over it could invalidate the iterator.
    std::vector<std::pair<std::int64_t, TPFilterNode*>> gone;
    for (const auto& [k, node] : fl.GlobalNode().Resting)
        if (!present.count(k)) gone.emplace_back(k, node);
    for (const auto& [k, node] : gone) fl.DeleteElement(k, node, &fl.GlobalNode());
    QMetaObject::invokeMethod(
        this, [this] { UpdateFilterTree(); }, Qt::QueuedConnection);
}

void TDynamicFilterForm::ChangeLevelNames() {
    TCADApplication* app = App();
    TPLFile* f = app ? app->ActiveFile() : nullptr;
    if (!f || !app->FilterList()) return;
    app->FilterList()->AssignLevelNames(*f);
    // The levels it made are shown by the windows that list levels.
    app->LevelsChanged(*f);
}

// Gives the rows as text, two spaces for each level, so a row at depth 2 starts with four.
// Collapsed branches are included; nodes left out of the tree as empty are not.
std::vector<std::string> TDynamicFilterForm::TreeLines() const {
    std::vector<std::string> lines;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* it, int depth) {
        lines.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') + it->text(0).toStdString());
        for (int i = 0; i < it->childCount(); ++i) walk(it->child(i), depth + 1);
    };
    for (int i = 0; i < FilterTreeList->topLevelItemCount(); ++i) walk(FilterTreeList->topLevelItem(i), 0);
    return lines;
}

// Binary mode keeps the line ends as a single "\n" on Windows too. The text is UTF-8, as
// toStdString gives it. A path that cannot be opened returns false.
bool TDynamicFilterForm::SaveAsText(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::string& l : TreeLines()) out << l << "\n";
    return static_cast<bool>(out);
}

// Has to run before each showing of the menu, as the entries depend on the current row. Those tied
// to a row are disabled first and enabled again only if there is a node.
void TDynamicFilterForm::PopupFPopup() {
    const bool rows = FilterTreeList->topLevelItemCount() > 0;
    for (QAction* a : {NF_sel, NF_expand, NF_collapse, NF_clear}) a->setEnabled(false);
    for (QAction* a : {NF_clear_all, NF_expand_all, NF_collapse_all, NF_on_all, NF_off_all}) a->setEnabled(rows);
    NF_on->setEnabled(false);
    QTreeWidgetItem* it = FilterTreeList->currentItem();
    if (TPFilterNode* n = RowNode(it)) {
        NF_on->setEnabled(true);
        // Selecting is offered only when all the nodes above are visible.
        NF_sel->setEnabled(TPFilterList::AllAboveVisible(*n));
        const bool kids = it->childCount() > 0;
        NF_expand->setEnabled(!it->isExpanded() && kids);
        NF_collapse->setEnabled(it->isExpanded() && kids);
        // A value node can be cleared when it has rows below it, a filter node when its subFilter
        // is not negative.
        NF_clear->setEnabled((n->NodeType == fnSubitem && kids) || (n->NodeType == fnFilter && n->subFilter >= 0));
    }
    TCADApplication* app = App();
    for (std::size_t i = 0; i < ViewItems.size(); ++i)
        if (IView* v = app ? app->GetView(static_cast<std::int32_t>(i + 1)) : nullptr)
            ViewItems[i]->setEnabled(v->IsVisible());
}

// The button has already toggled when clicked arrives, so isChecked gives the new mode. The mode
// goes to the filters as a task without a node, and to the settings at once.
void TDynamicFilterForm::TreeModeClick() {
    TCADApplication* app = App();
    if (!app) return;
    const bool on = cxButton1->isChecked();
    QueueStructTask(on ? opSetActive : opSetInactive, nullptr, false, false);
    app->AppSettings.FilterMode = on;
}

}  // namespace cvp
