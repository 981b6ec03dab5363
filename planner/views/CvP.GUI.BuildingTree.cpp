/*
 * Fills a tick-box tree with the buildings, floors and rooms that need a TK variant, and keeps the
 * ticks of parents and children consistent. The first show posts a message, whose handler displays
 * the waiting panel and starts a pool task. That task runs the preload and posts the building of
 * the nodes back to the UI thread, where Loaded ends the load on success or error. The shared load
 * state carries the cancel flag tested between these steps, and FCascading mutes the tick handler
 * while code sets the ticks.
 */
#include "planner/views/CvP.GUI.BuildingTree.h"

#include "planner/kit/CvP.Util.Common.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/gui/CvP.Dialogs.h"
#include "planner/views/CvP.GUI.CheckedTree.h"
#include "platform/Dispatcher.h"
#include "platform/Format.h"
#include "platform/TaskGuard.h"

#include <QLabel>
#include <QPointer>
#include <QShowEvent>
#include <QTreeWidget>

#include <vector>

namespace cvp {
namespace {

bool FloorHasRequiredRoom(TCvPFloor* floor) {
    for (const auto& room : floor->Rooms())
        if (room->RequiredTKDevelop()) return true;
    return false;
}

}  // namespace

// Looks at the building's own floors first, then at its parts recursively. A building with no such
// room of its own still counts if a part has one, so that the part gets a parent node.
bool HasRequiredRooms(TCvPBuilding* ABuilding) {
    for (const auto& floor : ABuilding->Floors())
        if (FloorHasRequiredRoom(floor.get())) return true;
    for (const auto& part : ABuilding->Buildings())
        if (HasRequiredRooms(part.get())) return true;
    return false;
}

TBuildingTreeFrame::TBuildingTreeFrame(QWidget* parent) : TSearchTreeFrame(parent) {
    Tree->setColumnCount(1);
    Tree->setHeaderHidden(true);
    InstallCheckedTreeDelegate(Tree, this);
    // itemChanged also fires for ticks set by code, which CascadeCheck filters out through
    // FCascading.
    connect(Tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node, int column) {
        if (column == 0) CascadeCheck(node);
    });

    WaitPanel = new QWidget(this);
    WaitPanel->setObjectName("WaitPanel");
    WaitPanel->resize(137, 40);
    WaitPanel->setAutoFillBackground(true);
    QPalette palette = WaitPanel->palette();
    palette.setColor(QPalette::Window, QColor(38, 40, 51));
    WaitPanel->setPalette(palette);
    WaitImage = new QLabel(WaitPanel);
    WaitImage->setGeometry(0, 0, 40, 40);
    WaitImage->setAlignment(Qt::AlignCenter);
    WaitImage->setText(QString::fromUtf8("\u231B"));  // hourglass in place of the animation
    WaitImage->setStyleSheet("color: white; background: transparent; font-size: 18px;");
    WaitLabel = new QLabel(QString::fromUtf8("Загрузка..."), WaitPanel);
    WaitLabel->setGeometry(44, 0, 93, 40);
    WaitLabel->setStyleSheet("color: white; background: transparent;");
    WaitPanel->hide();

    FReceiver = std::make_shared<TMessageReceiver>([this](const TPostedMessage& m) { OnMessage(m); });
}

TBuildingTreeFrame::~TBuildingTreeFrame() {
    // The task captures this frame, so it is told to stop first and then waited for.
    SetCancelLoading(true);
    FTasks.CancelAndWait();
}

bool TBuildingTreeFrame::CancelLoading() const { return FState && FState->Cancel; }

void TBuildingTreeFrame::SetCancelLoading(bool value) {
    // A cancel may come before the first load. Build reuses the state made here, so the request is
    // not lost.
    if (!FState) FState = std::make_shared<TLoadState>();
    FState->Cancel = value;
    if (value) FTasks.Cancel();
}

void TBuildingTreeFrame::WaitForLoadTask() { FTasks.Wait(); }

TCvPObject* TBuildingTreeFrame::NodeObject(const QTreeWidgetItem* node) {
    // AddNode stores the address as a TCvPObject pointer, so reading it back as that type is
    // exact; callers narrow it with dynamic_cast. The node does not own the object.
    return node ? reinterpret_cast<TCvPObject*>(node->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

void TBuildingTreeFrame::showEvent(QShowEvent* event) {
    TSearchTreeFrame::showEvent(event);
    // Hiding and showing the frame again does not start a second load.
    if (FLoadRequested) return;
    FLoadRequested = true;
    Dispatcher().PostMessage(FReceiver, WM_BUILDINGTREE_LOAD);
}

void TBuildingTreeFrame::OnMessage(const TPostedMessage& message) {
    if (message.Msg != WM_BUILDINGTREE_LOAD) return;
    WaitPanel->setParent(Tree);
    // Centres the panel with integer halves: in a tree 400 wide, the 137 wide panel goes to 200 -
    // 68 = 132.
    WaitPanel->move(Tree->width() / 2 - WaitPanel->width() / 2, Tree->height() / 2 - WaitPanel->height() / 2);
    WaitPanel->show();
    WaitPanel->raise();
    Build();
}

void TBuildingTreeFrame::Build() {
    Tree->viewport()->setUpdatesEnabled(false);  // the waiting panel on the tree still paints
    Tree->clear();
    if (!FState) FState = std::make_shared<TLoadState>();
    FLoadingError.clear();
    // The nodes are added by a call posted to the UI thread, dropped once the frame is going.
    std::shared_ptr<TLoadState> state = FState;
    // The handler and the state are copied into the task, so it does not read those members from
    // the pool thread.
    TTreePreloadHandler preload = FOnPreloadData;
    FTask = FTasks.Run([this, state, preload](TTaskToken& token) {
        std::string error;
        bool failed = false;
        try {
            if (preload) preload();
        } catch (...) {
            failed = true;
            error = CurrentExceptionMessage();
        }
        if (state->Cancel) return;
        token.Post([this, state, failed, error] {
            if (state->Cancel) return;
            if (failed) {
                FLoadingError = error;
                Loaded(true);
                return;
            }
            try {
                BuildBuilding(Tree->invisibleRootItem(), FProject);
            } catch (...) {
                FLoadingError = CurrentExceptionMessage();
                Loaded(true);
                return;
            }
            if (!state->Cancel) Loaded(false);
        });
    });
}

// Both outcomes come through here, because painting was switched off in Build and the waiting
// panel is still up. Dropping the future is what makes Loading() false.
void TBuildingTreeFrame::Loaded(bool failed) {
    if (FTask.valid()) FTask.wait();  // it has posted this call and is ending
    FTask = {};
    if (failed) ShowErrorMessage(Format("Во время загрузки произошла ошибка\r\n%s", FLoadingError));
    Tree->expandAll();
    Tree_CorrectWidth(0);
    Tree->viewport()->setUpdatesEnabled(true);
    WaitPanel->hide();
}

void TBuildingTreeFrame::BuildBuilding(QTreeWidgetItem* AParent, TCvPBuildingOwner* ABuilding) {
    // A null project gives an empty tree.
    if (!ABuilding) return;
    for (const auto& building : ABuilding->Buildings()) {
        if (CancelLoading()) return;
        if (HasRequiredRooms(building.get())) AddBuilding(AParent, building.get());
    }
}

// Floors without a required room are left out, and parts follow the floors under the same node. A
// cancel returns the node with the children added so far.
QTreeWidgetItem* TBuildingTreeFrame::AddBuilding(QTreeWidgetItem* AParent, TCvPBuilding* ABuilding) {
    QTreeWidgetItem* node = AddNode(AParent, ABuilding->Name(), ImageBuilding, ABuilding);
    for (const auto& floor : ABuilding->Floors()) {
        if (CancelLoading()) return node;
        if (!FloorHasRequiredRoom(floor.get())) continue;
        QTreeWidgetItem* floorNode = AddNode(node, floor->Name(), ImageFloor, floor.get());
        for (const auto& room : floor->Rooms()) {
            if (CancelLoading()) return node;
            if (room->RequiredTKDevelop()) AddNode(floorNode, room->Name(), ImageRoom, room.get());
        }
    }
    for (const auto& part : ABuilding->Buildings())
        if (HasRequiredRooms(part.get())) AddBuilding(node, part.get());
    return node;
}

// Runs once for a user's tick: the changes it makes itself come back through itemChanged and end
// at the first test.
void TBuildingTreeFrame::CascadeCheck(QTreeWidgetItem* node) {
    if (FCascading) return;
    const Qt::CheckState state = node->checkState(0);
    if (state == Qt::PartiallyChecked) return;
    FCascading = true;
    // A node's tick goes to every node below it; each node above shows whether all, some or none
    // of its children are ticked.
    std::vector<QTreeWidgetItem*> below{node};
    while (!below.empty()) {
        QTreeWidgetItem* n = below.back();
        below.pop_back();
        for (int i = 0; i < n->childCount(); ++i) {
            n->child(i)->setCheckState(0, state);
            below.push_back(n->child(i));
        }
    }
    // Goes from the nearest parent upwards, since each level reads the states of the level just
    // below. With 3 rooms and 1 unticked, the floor has on = 2 and off = 0 and becomes partial; a
    // building with that single floor then has 0 and 0 and is partial too.
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent()) {
        int on = 0, off = 0;
        for (int i = 0; i < p->childCount(); ++i) {
            const Qt::CheckState s = p->child(i)->checkState(0);
            on += s == Qt::Checked;
            off += s == Qt::Unchecked;
        }
        p->setCheckState(0, on == p->childCount()    ? Qt::Checked
                            : off == p->childCount() ? Qt::Unchecked
                                                     : Qt::PartiallyChecked);
    }
    FCascading = false;
    if (OnCheckChanged) OnCheckChanged();
}

QTreeWidgetItem* TBuildingTreeFrame::AddNode(QTreeWidgetItem* AParent, const std::string& AText, int AImage,
                                             TCvPObject* AObject) {
    // The earlier value is put back afterwards, so a call made during a cascade would not end it.
    const bool cascading = FCascading;
    FCascading = true;  // a node comes ticked, without touching the nodes above it
    auto* node = new QTreeWidgetItem(AParent);
    node->setText(0, QString::fromStdString(AText));
    node->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(AObject)));
    node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
    node->setData(0, TreeImageIndexRole, AImage);
    node->setCheckState(0, Qt::Checked);
    FCascading = cascading;
    // Raised last, when the node has its object and tick, so a handler can already count it.
    if (Events.OnNodeAdded) Events.OnNodeAdded(this, node);
    return node;
}

}  // namespace cvp
