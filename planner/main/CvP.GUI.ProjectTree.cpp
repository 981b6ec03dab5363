/*
 * Fills and paints the project tree and reports its focus to the rest of the program over the
 * message bus. A root fill reads the project in a background task and then builds the upper levels
 * in one UI step, while other nodes are filled when they expand, through RunFill and the table in
 * FillKinds. A placeholder child marks a node whose contents are still to be read. Nodes own their
 * data records, and the set of live nodes in the shared fill state lets a late task or message
 * find out that its node is gone. Locating a path walks down the tree in steps, pausing for each
 * fill and going on when the waiting state ends.
 */
#include "planner/main/CvP.GUI.ProjectTree.h"

#include "infosystem/uQsCustomTypes.h"
#include "infosystem/uQsObject.h"
#include "infosystem/uQsObjectList.h"
#include "infrastructure/CvLogs.h"
#include "infrastructure/MessageBus2.h"
#include "planner/kit/CvP.App.Settings.h"
#include "planner/kit/CvP.Common.BaseForm.h"
#include "planner/kit/CvP.Util.Common.h"
#include "planner/kit/KitStyle.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.App.MessageBusObj.h"
#include "planner/model/gui/CvP.App.ProjectValidator.h"
#include "planner/model/gui/CvP.Dialog.ValidateErrorTable.h"
#include "planner/model/gui/CvP.Dialogs.h"
#include "planner/model/gui/CvP.GUI.LoginForm.h"
#include "planner/model/gui/CvP.Util.ProjectTreeHighlighter.h"
#include "planner/model/CvP.Util.ValidateProjectErrorTable.h"
#include "planner/views/CvP.GUI.MainResources.h"
#include "platform/Dispatcher.h"
#include "platform/Format.h"
#include "infrastructure/QtText.h"

#include <QColorDialog>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>

namespace cvp {

namespace {

// The item role that holds the address of the node's TProjectNodeData, stored as an integer and
// read back by NodeData.
constexpr int NodeDataRole = Qt::UserRole + 2;
constexpr QRgb kBackground = 0xFF454759;  // 5850949: red 69, green 71, blue 89
constexpr QRgb kFocused = 0xFF565870;     // red 86, green 88, blue 112

// Nodes of these three kinds hold a TCvPObject wrapper created by the fill that added them, so the
// node must delete it. Nodes of the other kinds point at objects that the project keeps, which
// must not be deleted here.
bool OwnsObject(TProjectNodeType kind) {
    return kind == ntSectionsTK || kind == ntSectionsTKDemountElem || kind == ntSectionTK;
}

// The GUID of the object an attribute (by data-scheme key) links, empty when none.
std::string LinkedGuid(TQsObject* obj, const char* attKey) {
    // A null object gives an empty GUID just as a missing link does, so the validations can
    // compare the results without checking for null.
    TQsObject* linked = obj ? obj->GetQsObjectLink(ModelAttGuid(attKey)) : nullptr;
    return linked ? linked->guidText() : std::string();
}

constexpr const char* kAttRoom = "Помещение";
constexpr const char* kAttWasteSolution = "Решение по потокам отходов (вариант)";
constexpr const char* kOneMissing = "Не заполнен атрибут \"%s\" для объекта \"%s\".";
constexpr const char* kOneWrong = "Неправильно заполнен атрибут \"%s\" для объекта \"%s\".";

// Paints the nodes as the planner's tree does; the rest of the row is the background colour. Rows are
// at least as high as the images with a small margin, so that a picture is not cut.
class TProjectTreeDelegate final : public QStyledItemDelegate {
public:
    // The painting comes in as a function because PaintItem needs the frame's highlighter and
    // images. Passing the tree as the parent makes Qt delete the delegate together with it.
    TProjectTreeDelegate(std::function<void(QPainter&, const QRect&, QTreeWidgetItem*)> paint, QTreeWidget* tree,
                         int minRowHeight)
        : QStyledItemDelegate(tree), FPaint(std::move(paint)), FTree(tree), FMinRowHeight(minRowHeight) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        FPaint(*painter, option.rect, FTree->itemFromIndex(index));
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // For example, a text height of 18 with a minimum of 24 gives a row of 24, while a larger
        // font still gets its full height.
        s.setHeight(std::max(s.height(), FMinRowHeight));
        return s;
    }

private:
    std::function<void(QPainter&, const QRect&, QTreeWidgetItem*)> FPaint;
    QTreeWidget* FTree;
    int FMinRowHeight;
};

}  // namespace

// State held in common by the frame and its fill tasks. Running is raised on the UI thread before
// a task is queued, whereas Busy is set by the task itself, so a fill that is queued but not yet
// started shows up in Running alone.
struct TProjectTreeFrame::TFillShared {
    std::atomic<bool> Busy{false};
    std::atomic<int> Running{0};
    std::unordered_set<const QTreeWidgetItem*> Nodes;  // nodes with data; UI thread only
};

// ---- TTreePath ------------------------------------------------------------------------------------

bool TTreePath::Next(TProjectTreeFrame& tree, QTreeWidgetItem* node) {
    // Takes one element off the front of the path and looks for it among the children of the node.
    // True means that a part of the path is still open and the walk should be resumed later; false
    // means that it is finished or that an element was not found.
    if (!node) return false;
    std::string element;
    const auto sep = FPath.find('\\');
    if (sep == std::string::npos) {
        element = FPath;
        FPath.clear();
    } else {
        // With "A\B\C" the element becomes "A" and "B\C" stays for the next step. The last element
        // has no separator and leaves the path empty, which makes "more" false.
        element = FPath.substr(0, sep);
        FPath.erase(0, sep + 1);
    }
    const bool more = !FPath.empty();
    QTreeWidgetItem* match = nullptr;
    for (int i = 0; i < node->childCount(); ++i)
        if (TProjectTreeFrame::NodeText(node->child(i)) == element) {
            match = node->child(i);
            break;
        }
    // An unknown name ends the walk, and the focus stays on the deepest node reached so far.
    if (!match) return false;
    const TProjectNodeData* data = TProjectTreeFrame::NodeData(match);
    // A flow node is not expanded. It gets the focus when it is the last element and reopening was
    // requested; otherwise the focus stays on its parent.
    if (data && data->NodeType == ntFlowStream) {
        if (FReopenVariant && !more) tree.FocusNode(match);
        return more;
    }
    // Focusing every step matters, because TreeWaitStop resumes the walk from the focused node.
    tree.FocusNode(match);
    // An expanded node is searched at once, with no fill in between.
    if (match->isExpanded()) return more && Next(tree, match);
    // Expansion may start a fill. RunFill raises the running count before it returns, so the check
    // that follows already sees that fill.
    tree.ExpandNode(match);
    // A node whose expansion started no fill goes on at once.
    if (!tree.Busy() && tree.RunningFills() == 0) return more && Next(tree, match);
    // The children are still being read, so the caller keeps the path and calls again when the
    // fill is over.
    return more;
}

// ---- frame ----------------------------------------------------------------------------------------

TProjectTreeFrame::TProjectTreeFrame(QWidget* parent)
    : TSearchTreeFrame(parent),
      FShared(std::make_shared<TFillShared>()),
      FHighlighter(std::make_unique<TCvPProjectTreeHighlighter>()) {
    setObjectName(QStringLiteral("TProjectTreeFrame"));
    // Messages posted to this receiver arrive in OnMessage, which lets bus handlers put work off
    // until after their own call.
    FReceiver = std::make_shared<TMessageReceiver>([this](const TPostedMessage& m) { OnMessage(m); });
    // PaintItem measures captions with the tree's font, so the bold face set here also decides how
    // wide the highlight is.
    QFont bold = Tree->font();
    bold.setBold(true);
    Tree->setFont(bold);
    Tree->setSortingEnabled(false);
    Tree->setAlternatingRowColors(false);
    Tree->setHeaderHidden(true);
    Tree->setColumnCount(1);
    SetImages(&dmRes().ilProjectTree);
    // The tree's row height follows the images: with pictures 20 pixels high the rows are at least
    // 24.
    Tree->setItemDelegate(
        new TProjectTreeDelegate([this](QPainter& p, const QRect& r, QTreeWidgetItem* n) { PaintItem(p, r, n); }, Tree,
                                 dmRes().ilProjectTree.Size.height() + 4));
    // The background of every cell, the empty rows below the nodes included.
    // The focused node has its own highlight; the row's indentation shows none.
    Tree->setStyleSheet(
        QStringLiteral("QTreeWidget { background-color: #454759; border: none; "
                       "selection-background-color: #454759; }"));
    // Without tracking, Qt reports mouse moves just while a button is held, and the cursor could
    // not change over the colour marker.
    Tree->viewport()->setMouseTracking(true);
    // Mouse events of a scrolling view go to its viewport, so the filter is installed there and
    // not on the tree.
    Tree->viewport()->installEventFilter(this);
    Tree->setUpdatesEnabled(false);
    Tree->clear();
    Tree->setUpdatesEnabled(true);

    pnlEmpty = new QWidget(this);
    pnlEmpty->setObjectName(QStringLiteral("pnlEmpty"));
    auto* emptyLayout = new QVBoxLayout(pnlEmpty);
    // The program's picture above the caption, so the caption reads as the panel's, not as a cut text.
    imgEmpty = new QLabel(pnlEmpty);
    imgEmpty->setPixmap(KitPicture(QStringLiteral("Logo_Talvir")));
    imgEmpty->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(imgEmpty);
    lblTav = new QLabel(QStringLiteral("ЦИМ..."), pnlEmpty);
    lblTav->setStyleSheet(QStringLiteral("color: white;"));
    // In the size of the login dialog's captions: at the tree's own size its capitals read as small letters.
    lblTav->setFont(KitFont(12));
    lblTav->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(lblTav);
    pnlEmpty->adjustSize();

    WaitPanel = new QWidget(this);
    WaitPanel->setObjectName(QStringLiteral("WaitPanel"));
    WaitPanel->setAutoFillBackground(true);
    WaitPanel->setStyleSheet(QStringLiteral("background-color: #454759;"));
    auto* waitLayout = new QHBoxLayout(WaitPanel);
    WaitLabel = new QLabel(QStringLiteral("Загрузка..."), WaitPanel);
    WaitLabel->setStyleSheet(QStringLiteral("color: white;"));
    waitLayout->addWidget(WaitLabel);
    // The waiting panel joins the base frame's layout and so takes its own strip, unlike the empty
    // panel, which floats over the tree and is centred by hand.
    if (auto* layout = qobject_cast<QVBoxLayout*>(this->layout())) layout->addWidget(WaitPanel);
    WaitPanel->hide();

    // Every expansion, by the user or by code, passes through ViewExpanded, which decides whether
    // a fill is due.
    connect(Tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { ViewExpanded(item); });
    connect(Tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem*) { Tree_CorrectWidth(95); });
    connect(Tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { ViewFocusedNodeChanged(current); });

    Listen<TEventChangeProject>(&TProjectTreeFrame::ChangeProjectName);
    Listen<TQsAuthDisconnectNotify>(&TProjectTreeFrame::QsDisconnect);
    Listen<TProjectTreeRefresh>(&TProjectTreeFrame::ResponseProjectTreeRefresh);
    // Must come after the panels are created, because it shows and centres pnlEmpty.
    PrepareInterface();
}

// The order matters: first no new bus events, then no running tasks, and the nodes last, since
// tasks hold this frame and raw node pointers.
TProjectTreeFrame::~TProjectTreeFrame() {
    UnsubscribeAll();
    // Tasks call back into the frame, so they must have ended before any member or node goes away.
    FFills.CancelAndWait();
    // The data of every node goes with the frame.
    while (Tree->topLevelItemCount() > 0) DeleteNode(Tree->topLevelItem(0));
}

void TProjectTreeFrame::PostMain(uint32_t msg, intptr_t wParam, intptr_t lParam) {
    Dispatcher().PostMessage(FMainReceiver, msg, wParam, lParam);
}

bool TProjectTreeFrame::Busy() const { return FShared->Busy.load(); }
int TProjectTreeFrame::RunningFills() const { return FShared->Running.load(); }

QTreeWidgetItem* TProjectTreeFrame::RootNode() const { return Tree->invisibleRootItem(); }

// ---- nodes ----------------------------------------------------------------------------------------

int TProjectTreeFrame::NodeImageIndex(int kind) {
    // The position in the table is the numeric value of the node kind, so a change in the order of
    // the enum needs the same change here. For example, kind 1 gives image 24, and kinds 2 and 12
    // share image 4.
    static const int images[] = {0, 24, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 4, 13, 14, 2, 3, 15, 16, 17, 20, 21};
    // A kind outside the table gets -1, the same index that placeholders carry for "no image".
    if (kind < 0 || kind >= static_cast<int>(std::size(images))) return -1;
    return images[kind];
}

// Gives null for a null node and for items without a record, such as placeholders and the
// invisible root, because an unset role reads as zero. The record stays the property of the node.
TProjectNodeData* TProjectTreeFrame::NodeData(const QTreeWidgetItem* node) {
    if (!node) return nullptr;
    return reinterpret_cast<TProjectNodeData*>(node->data(0, NodeDataRole).value<quintptr>());
}

TCvPObject* TProjectTreeFrame::NodeObject(const QTreeWidgetItem* node) {
    const TProjectNodeData* data = NodeData(node);
    return data ? data->Obj : nullptr;
}

std::string TProjectTreeFrame::NodeText(const QTreeWidgetItem* node) {
    return node ? node->text(0).toStdString() : std::string();
}

// A placeholder is recognised by its caption alone, since it carries no data record. A null node
// simply counts as having none.
bool TProjectTreeFrame::HasPlaceholder(const QTreeWidgetItem* node) {
    for (int i = 0; node && i < node->childCount(); ++i)
        if (node->child(i)->text(0) == QLatin1String(kPlaceholder)) return true;
    return false;
}

// Adds a child with its data record, and returns null when the parent already has a child of that
// text. Callers must check the result: a wrapper object passed in becomes the node's property just
// when a node was really created.
QTreeWidgetItem* TProjectTreeFrame::AddTreeNode(QTreeWidgetItem* parent, const std::string& text, TProjectNodeType kind,
                                                bool hasChildren, TCvPObject* obj) {
    const QString qtext = Q(text);
    // Unique captions among siblings keep paths unambiguous, and they let a fill run again without
    // doubling the children it left in place.
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == qtext) return nullptr;
    auto* node = new QTreeWidgetItem(parent, QStringList{qtext});
    SetTreeItemImageIndex(*node, NodeImageIndex(kind));
    // From here the record belongs to the node, and FreeNodeData deletes it.
    TProjectNodeData* data = TProjectNodeData::Create(kind, kind == ntFlowStream || kind == ntTKOption, obj).release();
    node->setData(0, NodeDataRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(data)));
    // Registration makes the node count as alive for NodeAlive and NodeOfObject. Placeholders are
    // not registered.
    FShared->Nodes.insert(node);
    // The extra child gives the node its expand arrow before anything below it has been read.
    if (hasChildren) {
        auto* placeholder = new QTreeWidgetItem(node, QStringList{QString::fromLatin1(kPlaceholder)});
        SetTreeItemImageIndex(*placeholder, -1);
    }
    // The way back from the object to its node, used by NodeOfObject. If one object is shown by
    // several nodes, the node added last is the one that is found.
    if (obj && obj->Obj()) obj->Obj()->SetData(kNodeDataKey, node);
    return node;
}

// Releases the records of a whole subtree, children before their parent, but leaves the tree items
// themselves in place. DeleteNode removes the items afterwards.
void TProjectTreeFrame::FreeNodeData(QTreeWidgetItem* node) {
    for (int i = 0; i < node->childCount(); ++i) FreeNodeData(node->child(i));
    TProjectNodeData* data = NodeData(node);
    if (!data) return;
    // The callback runs while node, record and object still exist. It receives the object just
    // when that object is about to be deleted with the node, and null otherwise.
    if (OnNodeFreed) OnNodeFreed(node, data->Obj && OwnsObject(data->NodeType) ? data->Obj : nullptr);
    FShared->Nodes.erase(node);
    // If the stale address stayed here, a new node that happened to get the same address would be
    // taken for the one already reported.
    if (node == FLastFocused) FLastFocused = nullptr;
    if (data->Obj) {
        // The way back from the object must not lead to a deleted node.
        if (TQsObject* qs = data->Obj->Obj(); qs && qs->GetData(kNodeDataKey) == node)
            qs->SetData(kNodeDataKey, nullptr);
        // Pointers kept by the frame are dropped before the object can be deleted. A pending
        // refresh for this object then finds null and turns into a refresh of everything.
        if (data->Obj == FSelectedObj) FSelectedObj = nullptr;
        if (data->Obj == FTempCvPObj) FTempCvPObj = nullptr;
        if (OwnsObject(data->NodeType)) delete data->Obj;
    }
    node->setData(0, NodeDataRole, QVariant());
    delete data;
}

// The records must go first, because deleting a tree item also deletes its children, and their
// records could not be reached any more. The deleted item leaves its parent by itself, which is
// what ends the "while there are children" loops.
void TProjectTreeFrame::DeleteNode(QTreeWidgetItem* node) {
    if (!node) return;
    FreeNodeData(node);
    delete node;
}

void TProjectTreeFrame::DeleteChildren(QTreeWidgetItem* node) {
    while (node->childCount() > 0) DeleteNode(node->child(0));
}

void TProjectTreeFrame::RemovePlaceholder(QTreeWidgetItem* node) {
    for (int i = 0; i < node->childCount(); ++i)
        if (node->child(i)->text(0) == QLatin1String(kPlaceholder)) {
            // Returning right after the deletion avoids going on with an index and a child count
            // that have just changed.
            DeleteNode(node->child(i));
            return;
        }
}

// Compares the pointer without following it, so it may be called with the address of a deleted
// node. The invisible root has no record and is accepted separately.
bool TProjectTreeFrame::NodeAlive(QTreeWidgetItem* node) const {
    return node == RootNode() || FShared->Nodes.count(node) > 0;
}

// The pointer kept by the object is checked against the live nodes before it is handed out, so the
// result is either a node of this tree or null.
QTreeWidgetItem* TProjectTreeFrame::NodeOfObject(const TCvPObject* obj) const {
    if (!obj || !obj->Obj()) return nullptr;
    auto* node = static_cast<QTreeWidgetItem*>(obj->Obj()->GetData(kNodeDataKey));
    return node && FShared->Nodes.count(node) > 0 ? node : nullptr;
}

// Builds the path from the node upwards, for example "Project\Building\Floor" with a backslash as
// the separator. This is the form in which TTreePath reads it and in which the last position is
// saved.
std::string TProjectTreeFrame::GetTreePathByNode(const QTreeWidgetItem* node, char separator) {
    std::string result;
    // The invisible root stands for the whole tree and has an empty path.
    if (node && node->treeWidget() && node == node->treeWidget()->invisibleRootItem()) return result;
    // A top-level node has no parent: the invisible root is never reached.
    for (const QTreeWidgetItem* n = node; n; n = n->parent()) result = std::string(1, separator) + NodeText(n) + result;
    // Each step puts a separator before its name, so the finished text starts with one too many.
    if (!result.empty() && result.front() == separator) result.erase(0, 1);
    return result;
}

// The search begins with the node itself, so a room node gives itself back. Null means that the
// node does not lie inside a room.
QTreeWidgetItem* TProjectTreeFrame::GetRoomTreeNodeByNode(QTreeWidgetItem* node) {
    for (QTreeWidgetItem* n = node; n; n = n->parent())
        if (const TProjectNodeData* d = NodeData(n); d && d->NodeType == ntRoom) return n;
    return nullptr;
}

// Searches depth first, the node itself included, and sees just the nodes that have already been
// filled in.
QTreeWidgetItem* TProjectTreeFrame::FindFirstNodeOfKind(QTreeWidgetItem* node, TProjectNodeType kind) {
    if (!node) return nullptr;
    if (const TProjectNodeData* d = NodeData(node); d && d->NodeType == kind) return node;
    for (int i = 0; i < node->childCount(); ++i)
        if (QTreeWidgetItem* found = FindFirstNodeOfKind(node->child(i), kind)) return found;
    return nullptr;
}

// Finds the nearest building above. For a node inside a part of a building that is the part, not
// the building around it.
TCvPBuilding* TProjectTreeFrame::GetBuildingObjByNode(QTreeWidgetItem* node) {
    for (QTreeWidgetItem* n = node; n; n = n->parent())
        if (const TProjectNodeData* d = NodeData(n); d && d->NodeType == ntBuilding)
            return dynamic_cast<TCvPBuilding*>(d->Obj);
    return nullptr;
}

TCvPRoom* TProjectTreeFrame::GetRoomObjByNode(QTreeWidgetItem* node) {
    QTreeWidgetItem* room = GetRoomTreeNodeByNode(node);
    return room ? dynamic_cast<TCvPRoom*>(NodeObject(room)) : nullptr;
}

// ---- interface states -----------------------------------------------------------------------------

void TProjectTreeFrame::ClearTree() {
    // The walk is dropped together with the nodes it was heading for.
    FLocate.reset();
    while (Tree->topLevelItemCount() > 0) DeleteNode(Tree->topLevelItem(0));
    // Deleting the current item can move Qt's focus to another node, which sets the path and the
    // selection again, so these fields are cleared after the loop.
    FCurrentPath.clear();
    FSelectedObj = nullptr;
    FLastFocused = nullptr;
    FTempCvPObj = nullptr;
}

// Puts the frame in its state without a project: an empty tree with the caption panel on top.
void TProjectTreeFrame::PrepareInterface() {
    pnlEmpty->show();
    pnlEmpty->raise();
    CenterEmpty();
    ClearTree();
}

// Hides the caption panel and forgets the focus and the selection, but keeps the nodes.
void TProjectTreeFrame::ResetInterface() {
    pnlEmpty->hide();
    FSelectedObj = nullptr;
    FCurrentPath.clear();
    // The flag makes ViewFocusedNodeChanged return at once, so this reset sends no bus events and
    // leaves the saved path alone.
    FInFocusChange = true;
    Tree->setCurrentItem(nullptr);
    Tree->clearSelection();
    FInFocusChange = false;
    // With the last node forgotten, focusing that same node again is reported as a change.
    FLastFocused = nullptr;
}

void TProjectTreeFrame::TreeWaitStart() {
    // The hold is created once, so several fills started in a row share it.
    if (FMainWindow && !FWaitHold) FWaitHold = std::make_unique<TMainFormHold>(FMainWindow);
    WaitPanel->show();
}

// Ends the waiting state and also drives a pending locate. The previous step left the focus on the
// node whose children have now arrived, so the search goes on from there, and a false result
// discards the path.
void TProjectTreeFrame::TreeWaitStop() {
    FWaitHold.reset();
    WaitPanel->hide();
    if (FLocate && !FLocate->Next(*this, FocusedNode())) FLocate.reset();
}

void TProjectTreeFrame::TreeWaitSetMode(TTreeWaitMode mode) {
    WaitLabel->setText(mode == TTreeWaitMode::twmLoad ? QStringLiteral("Загрузка...") : QStringLiteral("Ожидание..."));
}

void TProjectTreeFrame::CenterEmpty() {
    // The panel is in no layout, so it must be placed again on each resize. A frame 300 wide and a
    // panel 100 wide give x = 100.
    pnlEmpty->move((width() - pnlEmpty->width()) / 2, (height() - pnlEmpty->height()) / 2);
}

void TProjectTreeFrame::resizeEvent(QResizeEvent* event) {
    TSearchTreeFrame::resizeEvent(event);
    CenterEmpty();
    Tree_CorrectWidth(95);
    // Changes of height alone are not logged.
    if (event->oldSize().width() != width()) Log::Debug("TProjectTreeFrame.Resize", std::to_string(width()));
}

// ---- fills ----------------------------------------------------------------------------------------

TProjectTreeFrame::TErrorDialogResult TProjectTreeFrame::HandleFillErrors(TValidateProjectErrorTable& errors) {
    // A handler set from outside replaces both dialogs and makes the decision itself.
    if (OnFillErrors) return OnFillErrors(errors);
    // A single error gets the short message with a link to its object; several are shown as a
    // table. RunFill calls this with at least one error in the list.
    if (errors.List().size() == 1) {
        const auto& item = errors.List().front();
        return ShowRepeatCheckLink(item.Text, item.Name, ObjectWebUrl(item.GUID)) ? TErrorDialogResult::edrRepeat
                                                                                  : TErrorDialogResult::edrCancel;
    }
    return TValidateProjectErrTableFrm::Execute(&errors) == TValidateProjectErrTableResult::vpetrRepeat
               ? TErrorDialogResult::edrRepeat
               : TErrorDialogResult::edrCancel;
}

// The common course of the node fills. "load" runs in the background, reads the model and returns
// a second function, which adds the nodes and runs on the UI thread. This split must be kept,
// because tree items may be touched just on the UI thread. With "validate" set, the nodes appear
// only after a round that reported no errors.
void TProjectTreeFrame::RunFill(QTreeWidgetItem* node, const char* name, bool deleteAll,
                                std::function<std::function<void()>(TValidateProjectErrorTable*)> load, bool validate) {
    // Taken now because the background part must not read the tree, and the closing log record
    // needs the path as well.
    const std::string path = GetTreePathByNode(node, '\\');
    Log::Debug(name, path);
    // Fills that replace their children remove all of them first. The others drop just the
    // placeholder, and AddTreeNode skips the children that are still there.
    if (deleteAll)
        DeleteChildren(node);
    else
        RemovePlaceholder(node);
    TreeWaitStart();
    auto shared = FShared;
    auto main = FMainReceiver;
    // Raised before the task is queued, so that a locate that has just expanded this node knows it
    // has to wait.
    ++shared->Running;
    FFills.Run([this, shared, main, node, load = std::move(load), validate, name, path](TTaskToken& token) {
        shared->Busy = true;
        try {
            TValidateProjectErrorTable table;
            std::function<void()> add;
            bool cancelled = false;
            // Each round starts with an empty error table and reads again. If the first round
            // finds two errors and the user repeats after correcting them, the second round finds
            // none, leaves the loop with "cancelled" still false, and its nodes are added.
            for (;;) {
                table.List().clear();
                // A fill started without validation gets null here, so a loader may use the table
                // only when its RunFill call passes true.
                add = load(validate ? &table : nullptr);
                if (!validate || table.List().empty()) break;
                TErrorDialogResult decision = TErrorDialogResult::edrCancel;
                // The task waits for this call to return, which is why the lambda can fill local
                // variables by reference and the loop can act on the answer.
                token.Synchronize([&] {
                    TreeWaitSetMode(TTreeWaitMode::twmWait);
                    decision = HandleFillErrors(table);
                    TreeWaitSetMode(TTreeWaitMode::twmLoad);
                });
                if (decision == TErrorDialogResult::edrRepeat) continue;
                cancelled = true;
                // Cancelling puts the node back to its unread state: with a placeholder and
                // collapsed, so that opening it again starts the fill anew.
                token.Synchronize([&] {
                    // The node may have been deleted while the dialog was open, and a second
                    // placeholder would be one too many.
                    if (!NodeAlive(node) || HasPlaceholder(node)) return;
                    auto* placeholder = new QTreeWidgetItem(node, QStringList{QString::fromLatin1(kPlaceholder)});
                    SetTreeItemImageIndex(*placeholder, -1);
                    node->setExpanded(false);
                });
                break;
            }
            if (!cancelled)
                token.Synchronize([&] {
                    // The node may have been removed while the task was reading, and then the
                    // result is dropped.
                    if (!NodeAlive(node)) return;
                    add();
                    // Busy is still set at this moment, so the expansion event does not start the
                    // same fill again.
                    node->setExpanded(true);
                    Tree_CorrectWidth(95);
                });
        } catch (const std::exception& e) {
            Log::CaughtException(name, e);
            // A failed fill is reported as an error and then goes on to the usual finish below.
            Dispatcher().PostMessage(main, MainMessage::Error, 1);
        }
        shared->Busy = false;
        Log::Debug("TProjectTreeFrame.FillEnd", path);
        // Sent after success, cancelling and failure alike, so that the receiver learns of the end
        // in each case.
        Dispatcher().PostMessage(main, MainMessage::FillFinish);
        --shared->Running;
    });
}

// Null means the whole tree, which is then rebuilt from the root; otherwise just the given node is
// filled again.
void TProjectTreeFrame::UpdateTree(QTreeWidgetItem* node) {
    if (!node) {
        TreeFill_Root(RootNode(), tumUpdateTree);
        return;
    }
    TreeFill_Node(node);
}

void TProjectTreeFrame::FillRootTree() { TreeFill_Root(RootNode(), tumLoadProject); }

void TProjectTreeFrame::ViewExpanded(QTreeWidgetItem* node) {
    // While a task is busy, expansions come from the code that is adding its nodes, so they must
    // not start further fills.
    if (!Busy()) TreeFill_Node(node);
    Tree_CorrectWidth(95);
}

void TProjectTreeFrame::ExpandNode(QTreeWidgetItem* node) {
    if (!node) return;
    // Qt sends no expanded event for a node that is already open, so the fill is called directly
    // in that case.
    if (node->isExpanded())
        ViewExpanded(node);
    else
        node->setExpanded(true);  // the tree's expanded event runs the fill
}

// Each kind of node that has a fill: the name its log records carry and the fill.
struct TProjectTreeFrame::TFillKind {
    const char* Name;
    void (TProjectTreeFrame::*Fill)(QTreeWidgetItem* node);
};

const std::map<TProjectNodeType, TProjectTreeFrame::TFillKind>& TProjectTreeFrame::FillKinds() {
    using F = TProjectTreeFrame;
    // A kind that is not listed, such as a flow or the project root, has no fill, and expanding it
    // reads nothing. A new kind that reads its children on expansion needs an entry here.
    static const std::map<TProjectNodeType, TFillKind> kinds = {
        {ntWasteStreamSolutions, {"TProjectTreeFrame.TreeFill_WasteList", &F::TreeFill_Solutions}},
        {ntProcessSolutions, {"TProjectTreeFrame.TreeFill_ProcessList", &F::TreeFill_Solutions}},
        {ntDemolitionSolutions, {"TProjectTreeFrame.TreeFill_DemolitionList", &F::TreeFill_Solutions}},
        {ntSummaryDecisions, {"TProjectTreeFrame.TreeFill_SummaryList", &F::TreeFill_Solutions}},
        {ntBuilding, {"TProjectTreeFrame.TreeFill_Building", &F::TreeFill_Building}},
        {ntBuildingSolution, {"TProjectTreeFrame.TreeFill_BuildingSolution", &F::TreeFill_BuildingSolution}},
        {ntTTSSolutions, {"TProjectTreeFrame.TreeFill_TTSSolution", &F::TreeFill_TTSSolutions}},
        {ntFloorMark, {"TProjectTreeFrame.TreeFill_FloorMark", &F::TreeFill_FloorMark}},
        {ntRoom, {"TProjectTreeFrame.TreeFill_Room", &F::TreeFill_Room}},
        {ntSectionsTK, {"TProjectTreeFrame.TreeFill_SectionsTK", &F::TreeFill_SectionsTK}},
        {ntSectionsTKDemountElem,
         {"TProjectTreeFrame.TreeFill_SectionsTKDemountElem", &F::TreeFill_SectionsTKDemountElem}},
        {ntSectionTK, {"TProjectTreeFrame.TreeFill_SectionTK", &F::TreeFill_SectionTK}},
    };
    return kinds;
}

// Returns null for a kind without a fill. The fills below ask just for kinds that are in the
// table.
const char* TProjectTreeFrame::FillName(TProjectNodeType kind) {
    const auto& kinds = FillKinds();
    const auto found = kinds.find(kind);
    return found == kinds.end() ? nullptr : found->second.Name;
}

// The single entry for filling by kind. Nodes without a record or without a fill are passed over
// in silence.
void TProjectTreeFrame::TreeFill_Node(QTreeWidgetItem* node) {
    const TProjectNodeData* data = NodeData(node);
    if (!data) return;
    const auto& kinds = FillKinds();
    if (const auto found = kinds.find(data->NodeType); found != kinds.end()) (this->*found->second.Fill)(node);
}

void TProjectTreeFrame::TreeFill_Solutions(QTreeWidgetItem* node) {
    // The project's list of solutions of the node's kind, and the kind of its variants' nodes.
    struct TList {
        TCvPGeneralSolution* (*Of)(TCvPProject&);
        TProjectNodeType VariantKind;
    };
    // One fill serves four kinds of list, which differ just in the project's getter and in the
    // kind given to the variant nodes. The keys must match the kinds that FillKinds sends here,
    // because a missing one makes at() throw.
    static const std::map<TProjectNodeType, TList> lists = {
        {ntWasteStreamSolutions,
         {[](TCvPProject& p) -> TCvPGeneralSolution* { return p.WasteStreamList(); }, ntWasteStreamOption}},
        {ntProcessSolutions,
         {[](TCvPProject& p) -> TCvPGeneralSolution* { return p.TechnologicalProjectList(); }, ntProcessOption}},
        {ntDemolitionSolutions,
         {[](TCvPProject& p) -> TCvPGeneralSolution* { return p.DismantlingEquipmentList(); },
          ntDemolitionSolutionsOption}},
        {ntSummaryDecisions,
         {[](TCvPProject& p) -> TCvPGeneralSolution* { return p.SummaryIndicatorsList(); }, ntSummaryDecisionsOption}},
    };
    const TProjectNodeType kind = NodeData(node)->NodeType;
    const TList list = lists.at(kind);
    // The pointer is copied on the UI thread, so the task works with the project that was set when
    // the fill began.
    TCvPProject* project = FProject;
    RunFill(
        node, FillName(kind), false,
        [this, node, project, list](TValidateProjectErrorTable*) -> std::function<void()> {
            TCvPGeneralSolution* solution = project ? list.Of(*project) : nullptr;
            std::vector<TCvPGeneralSolutionVariant*> variants;
            // Without a project or a list the fill ends normally and adds nothing.
            if (solution)
                for (const auto& v : solution->Variants()) variants.push_back(v.get());
            return [this, node, variants, kind = list.VariantKind] {
                for (auto* v : variants) AddTreeNode(node, v->Name(), kind, false, v);
            };
        },
        false);
}

void TProjectTreeFrame::TreeFill_Building(QTreeWidgetItem* node) {
    TCvPBuilding* building = GetBuildingObjByNode(node);
    // The caption is read before the task starts, because the loader may not touch the node.
    const std::string nodeText = NodeText(node);
    RunFill(
        node, FillName(ntBuilding), false,
        [this, node, building, nodeText](TValidateProjectErrorTable*) -> std::function<void()> {
            struct TFloor {
                TCvPFloor* Floor;
                bool HasRooms;
            };
            std::vector<TFloor> floors;
            std::vector<TCvPBuilding*> parts;
            if (building) {
                // Asking for the rooms here makes the model read them in the background; the UI
                // step then needs just the flag for the expand arrow.
                for (const auto& f : building->Floors()) floors.push_back({f.get(), f->Rooms().Count() > 0});
                for (const auto& b : building->Buildings()) parts.push_back(b.get());
            }
            return [this, node, floors, parts, nodeText] {
                AddTreeNode(node, Format("Решения здания \"%s\"", nodeText), ntBuildingSolution, true, nullptr);
                for (const auto& f : floors) AddTreeNode(node, f.Floor->Name(), ntFloorMark, f.HasRooms, f.Floor);
                for (auto* b : parts) AddTreeNode(node, b->Name(), ntBuilding, true, b);
                // The nodes added now have not been filtered yet, so in this view mode the filter
                // runs over the tree again.
                if (FViewMode == vmTK) ApplyTKFilter();
            };
        },
        false);
}

void TProjectTreeFrame::TreeFill_BuildingSolution(QTreeWidgetItem* node) {
    // The solution node carries no object of its own, so its building is found by walking up the
    // tree.
    TCvPBuilding* building = GetBuildingObjByNode(node);
    RunFill(
        node, FillName(ntBuildingSolution), false,
        [this, node, building](TValidateProjectErrorTable*) -> std::function<void()> {
            TCvPTransportTechnologicalScheme* tts = building ? building->TTSList() : nullptr;
            const bool hasVariants = tts && tts->Variants().Count() > 0;
            return [this, node, tts, hasVariants] {
                // A building without a scheme gets no child here, while a scheme without variants
                // is shown but has no expand arrow.
                if (tts) AddTreeNode(node, "Решения ТТС", ntTTSSolutions, hasVariants, tts);
            };
        },
        false);
}

void TProjectTreeFrame::TreeFill_TTSSolutions(QTreeWidgetItem* node) {
    TCvPBuilding* building = GetBuildingObjByNode(node);
    RunFill(
        node, FillName(ntTTSSolutions), false,
        [this, node, building](TValidateProjectErrorTable*) -> std::function<void()> {
            std::vector<TCvPBuildingSolutionVariant*> variants;
            if (TCvPTransportTechnologicalScheme* tts = building ? building->TTSList() : nullptr)
                for (const auto& v : tts->Variants()) variants.push_back(v.get());
            return [this, node, variants] {
                for (auto* v : variants) AddTreeNode(node, v->Name(), ntTTSOption, false, v);
            };
        },
        false);
}

void TProjectTreeFrame::TreeFill_FloorMark(QTreeWidgetItem* node) {
    auto* floor = dynamic_cast<TCvPFloor*>(NodeObject(node));
    RunFill(
        node, FillName(ntFloorMark), false,
        [this, node, floor](TValidateProjectErrorTable*) -> std::function<void()> {
            std::vector<TCvPRoom*> rooms;
            if (floor)
                for (const auto& r : floor->Rooms()) rooms.push_back(r.get());
            return [this, node, rooms] {
                // Each room gets a placeholder without a look inside, because its two section
                // nodes are created when it is opened.
                for (auto* r : rooms) AddTreeNode(node, r->Name(), ntRoom, true, r);
                if (FViewMode == vmTK) ApplyTKFilter();
            };
        },
        false);
}

void TProjectTreeFrame::TreeFill_Room(QTreeWidgetItem* node) {
    auto* room = dynamic_cast<TCvPRoom*>(NodeObject(node));
    RunFill(
        node, FillName(ntRoom), true,
        [this, node, room](TValidateProjectErrorTable* table) -> std::function<void()> {
            // The table is not null here because this fill asks for validation. Both folder calls
            // receive it, and whatever they add makes RunFill show the errors in place of the
            // nodes.
            TQsObject* common = room ? GetOrCreateTKCommonFolder(room->Obj(), *table) : nullptr;
            TQsObject* variants = room ? GetOrCreateTKVariantsFolder(room->Obj(), *table) : nullptr;
            const bool hasMaps = room && room->TMList().Count() > 0;
            return [this, node, common, variants, hasMaps] {
                auto add = [&](const char* text, TProjectNodeType k, bool children, TQsObject* folder) {
                    // The wrapper belongs to this lambda until a node has taken it. If AddTreeNode
                    // refuses a duplicate, the wrapper is deleted here; otherwise release() leaves
                    // it to the node, and FreeNodeData deletes it later.
                    auto wrapper = std::make_unique<TCvPObject>(folder);
                    if (AddTreeNode(node, text, k, children, wrapper.get())) wrapper.release();
                };
                // The first section can be opened in any case, the second just when the room has
                // maps.
                add("Разделы технологического паспорта", ntSectionsTK, true, common);
                add("Технологический паспорт", ntSectionTK, hasMaps, variants);
            };
        },
        true);
}

void TProjectTreeFrame::TreeFill_SectionsTK(QTreeWidgetItem* node) {
    TCvPRoom* room = GetRoomObjByNode(node);
    TCvPObject* obj = NodeObject(node);
    // The folder is taken from the wrapper before RunFill is called, since RunFill deletes
    // children and the task should not go through node data.
    TQsObject* folder = obj ? obj->Obj() : nullptr;
    RunFill(
        node, FillName(ntSectionsTK), true,
        [this, node, room, folder](TValidateProjectErrorTable* table) -> std::function<void()> {
            // The stage object gives the child its caption, and together with the parent folder it
            // decides which folder the child's wrapper holds.
            TQsObject* stage = ModelObject("oVEHandbookTKStagePWasteStream");
            TQsObject* tkFolder = stage && folder ? GetOrCreateTKFolder(folder, stage, *table) : nullptr;
            const bool hasTK = room && room->TKFlows().Count() > 0;
            const std::string stageName = stage ? stage->name() : std::string();
            return [this, node, tkFolder, hasTK, stageName] {
                auto wrapper = std::make_unique<TCvPObject>(tkFolder);
                if (AddTreeNode(node, stageName, ntSectionsTKDemountElem, hasTK, wrapper.get())) wrapper.release();
            };
        },
        true);
}

void TProjectTreeFrame::TreeFill_SectionsTKDemountElem(QTreeWidgetItem* node) {
    // This fill is also called directly after a room refresh, not just through TreeFill_Node, so
    // it checks the record itself.
    if (!NodeData(node)) return;
    TCvPRoom* room = GetRoomObjByNode(node);
    TCvPObject* obj = NodeObject(node);
    TQsObject* folder = obj ? obj->Obj() : nullptr;
    RunFill(
        node, FillName(ntSectionsTKDemountElem), true,
        [this, node, room, folder](TValidateProjectErrorTable* table) -> std::function<void()> {
            if (room && folder) {
                // Each variant should link the same site as the room and also a waste solution.
                // All variants are checked before anything is shown, so the user sees the errors
                // together.
                const std::string roomSite = LinkedGuid(room->Obj(), "site");
                auto variants =
                    GetObjectListByRootAndClass(folder->guidText(), ModelClsGuid("sectionTKWasteStreamPVariant"));
                for (TQsObject* v : variants->list()) {
                    const std::string site = LinkedGuid(v, "site");
                    const bool solution = !LinkedGuid(v, "wasteStreamSolutionVariantAtt").empty();
                    const std::string& n = v->name();
                    // With room site S1: no site and no solution reports both as missing; no site
                    // but a solution reports the site; S1 without a solution reports the solution;
                    // S2 without a solution reports a wrong site and a missing solution; S2 with a
                    // solution reports the wrong site. S1 with a solution leaves the message
                    // empty.
                    std::string message;
                    if (site.empty() && !solution)
                        message = Format("Не заполнены атрибуты \"%s\" и \"%s\" для объекта \"%s\".", kAttRoom,
                                         kAttWasteSolution, n);
                    else if (site.empty())
                        message = Format(kOneMissing, kAttRoom, n);
                    else if (!solution && site == roomSite)
                        message = Format(kOneMissing, kAttWasteSolution, n);
                    else if (!solution)
                        message = Format(
                            "Неправильно заполнен атрибут \"%s\" и не заполнен атрибут \"%s\" для "
                            "объекта \"%s\".",
                            kAttRoom, kAttWasteSolution, n);
                    else if (site != roomSite)
                        message = Format(kOneWrong, kAttRoom, n);
                    // The name and the GUID go along with the text so that the error dialog can
                    // link to the object.
                    if (!message.empty()) table->Add(message, n, v->guidText());
                }
            }
            // The flows are collected even when errors were found, but RunFill uses them just when
            // the table is empty.
            std::vector<TCvPTKFlow*> flows;
            if (room)
                for (const auto& f : room->TKFlows()) flows.push_back(f.get());
            return [this, node, flows] {
                for (auto* f : flows) AddTreeNode(node, f->Name(), ntFlowStream, false, f);
            };
        },
        true);
}

void TProjectTreeFrame::TreeFill_SectionTK(QTreeWidgetItem* node) {
    if (!NodeData(node)) return;
    TCvPRoom* room = GetRoomObjByNode(node);
    TCvPObject* obj = NodeObject(node);
    TQsObject* folder = obj ? obj->Obj() : nullptr;
    RunFill(
        node, FillName(ntSectionTK), true,
        [this, node, room, folder](TValidateProjectErrorTable* table) -> std::function<void()> {
            // Here the room's site is the one link that is checked: an empty link is reported as
            // missing, one that differs from the room's as wrong.
            if (room && folder) {
                const std::string roomSite = LinkedGuid(room->Obj(), "site");
                auto variants = GetObjectListByRootAndClass(folder->guidText(), ModelClsGuid("TKPVariant"));
                for (TQsObject* v : variants->list()) {
                    const std::string site = LinkedGuid(v, "site");
                    if (site.empty())
                        table->Add(Format(kOneMissing, kAttRoom, v->name()), v->name(), v->guidText());
                    else if (site != roomSite)
                        table->Add(Format(kOneWrong, kAttRoom, v->name()), v->name(), v->guidText());
                }
            }
            std::vector<TCvPTechnologicalMap*> maps;
            if (room)
                for (const auto& m : room->TMList()) maps.push_back(m.get());
            return [this, node, maps] {
                for (auto* m : maps) AddTreeNode(node, m->Name(), ntTKOption, false, m);
            };
        },
        true);
}

// Adds a building with its floors, rooms and nested parts in one go on the UI thread. It is used
// by the root fill, which has read all of this beforehand, and so the building node itself needs
// no placeholder.
void TProjectTreeFrame::AddBuildingNode(QTreeWidgetItem* parent, TCvPBuilding* building) {
    QTreeWidgetItem* node = AddTreeNode(parent, building->Name(), ntBuilding, false, building);
    // A building of a name already shown adds nothing, its floors and parts included.
    if (!node) return;
    AddTreeNode(node, Format("Решения здания \"%s\"", NodeText(node)), ntBuildingSolution, true, nullptr);
    for (const auto& floor : building->Floors()) {
        // A floor with rooms gets a placeholder as well as its room nodes. The placeholder goes at
        // the floor's first expansion, when its fill runs and the duplicate check keeps the rooms
        // that are already there.
        QTreeWidgetItem* floorNode =
            AddTreeNode(node, floor->Name(), ntFloorMark, floor->Rooms().Count() > 0, floor.get());
        // A second floor of the same name is skipped with its rooms, and the remaining floors are
        // still added.
        if (!floorNode) continue;
        for (const auto& room : floor->Rooms()) AddTreeNode(floorNode, room->Name(), ntRoom, true, room.get());
    }
    for (const auto& part : building->Buildings()) AddBuildingNode(node, part.get());
    // This runs while the root fill is busy, so opening the node starts no fill of its own.
    node->setExpanded(true);
}

void TProjectTreeFrame::TreeFill_Root(QTreeWidgetItem* node, TTreeUpdateMode mode) {
    const std::string path = GetTreePathByNode(node, '\\');
    Log::Debug("TProjectTreeFrame.TreeFill_Root", path);
    // A walk in progress would go on from nodes that are about to be deleted.
    FLocate.reset();
    if (node == RootNode())
        while (Tree->topLevelItemCount() > 0) DeleteNode(Tree->topLevelItem(0));
    else
        DeleteChildren(node);
    auto shared = FShared;
    auto main = FMainReceiver;
    TCvPProject* project = FProject;
    ++shared->Running;
    FFills.Run([this, shared, main, node, mode, project, path](TTaskToken& token) {
        shared->Busy = true;
        bool failed = false;
        try {
            // The loading page comes up while the project is read: the reading does not wait for it.
            if (mode == tumLoadProject)
                token.Post([] { PasswordDialogShowLoading(2); });
            else
                token.Synchronize([&] { TreeWaitStart(); });
            // A missing project takes the same way as a failed read: it is logged, reported as an
            // error and followed by the finish message.
            if (!project) throw Exception("Проект не загружен");
            // Everything the nodes show is read here, off the UI thread; an object's parents once.
            const TQsParentsReuse parents;
            // The order must be that of "kinds" below, because the two arrays are read with the
            // same index.
            TCvPGeneralSolution* lists[] = {project->WasteStreamList(), project->TechnologicalProjectList(),
                                            project->DismantlingEquipmentList(), project->SummaryIndicatorsList()};
            // The results are not used. The calls are made so that the reading takes place here
            // and not later in the UI step.
            for (TCvPGeneralSolution* s : lists)
                if (s) s->Variants();
            project->PreloadProject();
            // Calls itself for the parts of a building, so nesting of any depth is read.
            std::function<void(TCvPBuilding*)> preload = [&](TCvPBuilding* b) {
                for (const auto& f : b->Floors()) f->Rooms();
                for (const auto& p : b->Buildings()) preload(p.get());
            };
            for (const auto& b : project->Buildings()) preload(b.get());
            token.Synchronize([&] {
                if (!NodeAlive(node)) return;
                QTreeWidgetItem* root = AddTreeNode(node, project->Name(), ntRoot, false, project);
                // A root of the same name can already be there if two root fills were started one
                // after the other; the second then adds nothing.
                if (!root) return;
                QTreeWidgetItem* general =
                    AddTreeNode(root, "Общепроектные решения", ntGeneralSolutions, false, nullptr);
                // For each list: its caption, the kind of the list node and the kind of the
                // variant nodes below it.
                const std::pair<const char*, std::pair<TProjectNodeType, TProjectNodeType>> kinds[] = {
                    {"Решения по потокам отходов", {ntWasteStreamSolutions, ntWasteStreamOption}},
                    {"Решения по технологическим процессам", {ntProcessSolutions, ntProcessOption}},
                    {"Решения по демонтажному оборудованию", {ntDemolitionSolutions, ntDemolitionSolutionsOption}},
                    {"Решения по сводным показателям", {ntSummaryDecisions, ntSummaryDecisionsOption}}};
                for (int i = 0; i < 4; ++i) {
                    // The variants follow at once, so no placeholder is needed. A list that the
                    // project lacks still gets its node, with no object and no children.
                    QTreeWidgetItem* s = AddTreeNode(general, kinds[i].first, kinds[i].second.first, false, lists[i]);
                    if (s && lists[i])
                        for (const auto& v : lists[i]->Variants())
                            AddTreeNode(s, v->Name(), kinds[i].second.second, false, v.get());
                }
                // Busy is still set, so these expansions show the variants just added without
                // starting TreeFill_Solutions.
                general->setExpanded(true);
                for (int i = 0; i < general->childCount(); ++i) general->child(i)->setExpanded(true);
                for (const auto& b : project->Buildings()) AddBuildingNode(root, b.get());
                if (FViewMode == vmTK) ApplyTKFilter();
                root->setExpanded(true);
                Tree_CorrectWidth(95);
            });
        } catch (const std::exception& e) {
            failed = true;
            Log::CaughtException("TProjectTreeFrame.TreeFill_Root", e);
        }
        // The code tells the receiver what failed: 2 for loading a project, 1 for updating the
        // tree, the same value that RunFill sends.
        if (failed) Dispatcher().PostMessage(main, MainMessage::Error, mode == tumLoadProject ? 2 : 1);
        shared->Busy = false;
        Log::Debug("TProjectTreeFrame.FillEnd", path);
        // Sent even after a failure, and behind the error message.
        Dispatcher().PostMessage(main,
                                 mode == tumLoadProject ? MainMessage::LoadProjectFinish : MainMessage::FillFinish);
        --shared->Running;
    });
}

void TProjectTreeFrame::ApplyTKFilter() {
    // Whether a node (building, floor or room) keeps a room that needs TK development.
    std::function<bool(QTreeWidgetItem*)> keeps = [&](QTreeWidgetItem* n) -> bool {
        const TProjectNodeData* d = NodeData(n);
        if (!d) return false;
        switch (d->NodeType) {
            case ntRoom: {
                auto* room = dynamic_cast<TCvPRoom*>(d->Obj);
                // A room node whose object is missing or of another type does not count as needed
                // and is removed.
                return room && room->RequiredTKDevelop();
            }
            case ntFloorMark:
                // Asks the model and not the child nodes, so the answer is right even for a floor
                // whose rooms are not in the tree yet.
                if (auto* floor = dynamic_cast<TCvPFloor*>(d->Obj)) {
                    for (const auto& r : floor->Rooms())
                        if (r->RequiredTKDevelop()) return true;
                }
                return false;
            case ntBuilding: {
                // One matching room anywhere in the building or its nested parts is enough, and
                // the search stops there.
                std::function<bool(TCvPBuilding*)> any = [&](TCvPBuilding* b) {
                    for (const auto& f : b->Floors())
                        for (const auto& r : f->Rooms())
                            if (r->RequiredTKDevelop()) return true;
                    for (const auto& p : b->Buildings())
                        if (any(p.get())) return true;
                    return false;
                };
                auto* building = dynamic_cast<TCvPBuilding*>(d->Obj);
                return building && any(building);
            }
            default: return true;
        }
    };
    // Works from the top down, so the children of a removed node are not visited at all.
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* n) {
        // The index moves on just when a child is kept. When B is deleted from A, B, C at index 1,
        // C takes that place and is checked next.
        for (int i = 0; i < n->childCount();) {
            QTreeWidgetItem* child = n->child(i);
            const TProjectNodeData* d = NodeData(child);
            const bool filtered =
                d && (d->NodeType == ntBuilding || d->NodeType == ntFloorMark || d->NodeType == ntRoom);
            if (filtered && !keeps(child)) {
                DeleteNode(child);
                continue;
            }
            walk(child);
            ++i;
        }
    };
    walk(RootNode());
}

// ---- focus, paths, locate -------------------------------------------------------------------------

QTreeWidgetItem* TProjectTreeFrame::FocusedNode() const { return Tree->currentItem(); }

void TProjectTreeFrame::FocusNode(QTreeWidgetItem* node) {
    // Focusing the current node again changes nothing and sends no events.
    if (node == Tree->currentItem()) return;
    Tree->setCurrentItem(node);
    // Makes sure that losing the focus is reported. If the tree's own signal has already done so,
    // the comparison with FLastFocused ends the second call.
    if (!node) ViewFocusedNodeChanged(nullptr);
}

// The central place for a change of focus: it updates the path, the selection and the highlighter,
// and then tells the bus listeners.
void TProjectTreeFrame::ViewFocusedNodeChanged(QTreeWidgetItem* node) {
    if (FInFocusChange || node == FLastFocused) return;
    // Stored before any event is sent, so a listener that focuses the same node again does not
    // start a second round.
    FLastFocused = node;
    FCurrentPath = GetTreePathByNode(node, '\\');
    KeepCurrentPath();
    FSelectedObj = NodeObject(node);
    // The highlighter must be updated first, because the colour event and the repaint below read
    // its state.
    FHighlighter->Update(NodeData(node));
    MessageBus().Send(TEventTreeChangeBreadCrumb{node});
    MessageBus().Send(
        TEventTreeChangeFlowColor::Create(FHighlighter->IsRootNode(NodeData(node)), FHighlighter->Color()));
    Tree->viewport()->update();
    MessageBus().Send(TEventTreeChangeFocusedNode{node});
}

void TProjectTreeFrame::KeepCurrentPath() {
    // While a path is being located, the nodes passed on the way must not replace the saved
    // position, and neither must an empty path after the focus is lost.
    if (!FLocate && !FCurrentPath.empty()) CvPAppSettings().SetLastProjectNode(FCurrentPath);
}

void TProjectTreeFrame::Locate(const std::string& path, bool reopenVariant) {
    // The member is set before the first step, so that KeepCurrentPath already sees the walk. A
    // new request replaces the previous one.
    FLocate = std::make_unique<TTreePath>(path, reopenVariant);
    if (!FLocate->Next(*this, RootNode())) FLocate.reset();
}

void TProjectTreeFrame::ChangeActiveNodeFromOutside(QTreeWidgetItem* node) {
    // The pointer can come from a posted message, and the node may have been deleted before that
    // message arrived.
    if (node && !NodeAlive(node)) return;
    FocusNode(node);
    if (!node) return;
    if (!node->isExpanded()) ExpandNode(node);
    QTreeWidgetItem* parent = node->parent();
    if (parent && !parent->isExpanded()) {
        // The parent already shows real children, so a leftover placeholder would appear as a
        // stray row once it is opened.
        RemovePlaceholder(parent);
        parent->setExpanded(true);
    }
}

// ---- bus and messages -----------------------------------------------------------------------------

void TProjectTreeFrame::ChangeProjectName(TMessageBus2&, const TEventChangeProject& msg) { FProjectObj = msg.Project; }

void TProjectTreeFrame::QsDisconnect(TMessageBus2&, const TQsAuthDisconnectNotify& msg) {
    // The project object goes with the client's stores, which are cleared next.
    if (msg.Value == 1) FProjectObj = nullptr;
}

void TProjectTreeFrame::ResponseProjectTreeRefresh(TMessageBus2&, const TProjectTreeRefresh& msg) {
    // The work is put off with a posted message, so the sender's bus call returns first. A second
    // request before that message arrives replaces the object of the first.
    FTempCvPObj = msg.Obj;
    Dispatcher().PostMessage(FReceiver, TreeMessage::RefreshFinish);
}

void TProjectTreeFrame::OnMessage(const TPostedMessage& message) {
    switch (message.Msg) {
        case TreeMessage::RefreshFinish: ResponseTreeFinish(); break;
        case TreeMessage::ActivateNode:
            // The message carries the node's address, which ChangeActiveNodeFromOutside checks
            // against the live nodes before using it.
            ChangeActiveNodeFromOutside(reinterpret_cast<QTreeWidgetItem*>(message.WParam));
            break;
        default: break;
    }
}

void TProjectTreeFrame::ResponseTreeFinish() {
    TCvPObject* obj = FTempCvPObj;
    // Null means either that no particular object was named or that the object went away with its
    // node in the meantime. In both cases everything is refreshed.
    if (!obj) {
        MessageBus().Send(TEventTreeRefreshAll{});
        return;
    }
    if (auto* flow = dynamic_cast<TCvPTKFlow*>(obj)) {
        QTreeWidgetItem* node = NodeOfObject(flow);
        if (!node) return;
        // A changed flow needs just a new caption. Its name is part of the path, so the path is
        // rebuilt, saved and sent to the breadcrumb listeners as well.
        node->setText(0, Q(flow->Name()));
        FCurrentPath = GetTreePathByNode(node, '\\');
        KeepCurrentPath();
        MessageBus().Send(TEventTreeChangeBreadCrumb{node});
        Tree->viewport()->update();
        MessageBus().Send(
            TEventTreeChangeFlowColor::Create(FHighlighter->IsRootNode(NodeData(node)), FHighlighter->Color()));
    } else if (auto* room = dynamic_cast<TCvPRoom*>(obj)) {
        QTreeWidgetItem* node = NodeOfObject(room);
        if (!node) return;
        // A section that was not created yet is not found and needs no refresh, since it will be
        // read when it is opened.
        if (QTreeWidgetItem* n = FindFirstNodeOfKind(node, ntSectionsTKDemountElem)) TreeFill_SectionsTKDemountElem(n);
        if (QTreeWidgetItem* n = FindFirstNodeOfKind(node, ntSectionTK)) TreeFill_SectionTK(n);
    }
}

// ---- painting and the colour marker ---------------------------------------------------------------

int TProjectTreeFrame::NodeTextOffset(const TImageList* images, int imageIndex, int rowHeight) {
    // A node without an image (the placeholder) keeps no room for one.
    if (!images || !images->Valid(imageIndex)) return rowHeight;
    // The first square of the row's height is the place of the colour marker, then come the image
    // and a gap. A row of 24 with an image of 20 puts the text at 24 + 20 + 8 = 52.
    return rowHeight + images->Size.height() + 8;
}

void TProjectTreeFrame::PaintItem(QPainter& painter, const QRect& rect, QTreeWidgetItem* node) const {
    // The whole row is painted first, because the highlights below cover just the width of the
    // node.
    TreeListFillRect(painter, rect, QColor::fromRgba(kBackground));
    if (!node) return;
    const int h = rect.height();
    const int imageIndex = TreeItemImageIndex(*node);
    const int textX = NodeTextOffset(Images(), imageIndex, h);
    const int textWidth = QFontMetrics(Tree->font()).horizontalAdvance(node->text(0));
    // The highlight ends shortly after the caption: with the text at 52 and 100 wide it is 172
    // wide.
    const QRect nodeRect(rect.left(), rect.top(), textWidth + textX + 20, h);
    const TProjectNodeData* data = NodeData(node);
    // While the highlighter is on, its colour takes the place of the usual focus background, even
    // on the current node.
    if (FHighlighter->Enable()) {
        const TTreeColor c = FHighlighter->Color();
        // Keeps red, green and blue and sets the alpha to 0x7F, about half transparent: 0xFF336699
        // becomes 0x7F336699. The circle below uses the same colour at full opacity.
        const QRgb argb = (c & 0x00FFFFFFu) | 0x7F000000u;
        if (data && FHighlighter->IsHighlight(data)) {
            TreeListFillRoundRect(painter, nodeRect, argb, 8);
            if (FHighlighter->IsRootNode(data)) TreeListDrawCircle(painter, nodeRect, 3, 3, h - 7, c | 0xFF000000u);
        }
    } else if (node == Tree->currentItem()) {
        TreeListFillRoundRect(painter, nodeRect, kFocused, 8);
    }
    if (Images()) TreeListDrawImage(painter, nodeRect, h, *Images(), imageIndex);
    TreeListDrawText(painter, nodeRect, textX, node->text(0), Qt::white);
}

// The marker reacts just on the current node, and there just when its record allows highlighting.
bool TProjectTreeFrame::HitColorMarker(const QPoint& pos) const {
    QTreeWidgetItem* node = Tree->itemAt(pos);
    if (!node || node != Tree->currentItem()) return false;
    const TProjectNodeData* data = NodeData(node);
    if (!data || !data->Highlight) return false;
    const QRect r = Tree->visualItemRect(node);
    // The active area is a square as high as the row, at the node's left edge. With left 40 and
    // height 24 it covers x from 40 to 63. QRect's bottom() is the last row inside the rectangle,
    // hence the "<=" there.
    return pos.x() >= r.left() && pos.x() < r.left() + r.height() && pos.y() >= r.top() && pos.y() <= r.bottom();
}

void TProjectTreeFrame::ColorSelected(TTreeColor color) {
    // Whatever transparency was chosen is replaced by full opacity; PaintItem sets its own alpha
    // for the background.
    FHighlighter->SetColor(color | 0xFF000000u);
    QTreeWidgetItem* node = Tree->currentItem();
    MessageBus().Send(
        TEventTreeChangeFlowColor::Create(FHighlighter->IsRootNode(NodeData(node)), FHighlighter->Color()));
    Tree->viewport()->update();
}

bool TProjectTreeFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Tree->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const auto* e = static_cast<QMouseEvent*>(event);
            // Set on each move, so the arrow comes back as soon as the pointer leaves the marker.
            Tree->viewport()->setCursor(HitColorMarker(e->position().toPoint()) ? Qt::PointingHandCursor
                                                                                : Qt::ArrowCursor);
        } else if (event->type() == QEvent::MouseButtonPress) {
            const auto* e = static_cast<QMouseEvent*>(event);
            const QPoint pos = e->position().toPoint();
            if (e->button() == Qt::LeftButton && HitColorMarker(pos)) {
                // The hit test has just succeeded, so there is an item at this position.
                const QRect r = Tree->visualItemRect(Tree->itemAt(pos));
                const QPoint at = Tree->viewport()->mapToGlobal(r.bottomLeft());
                auto chosen = [this](TTreeColor c) { ColorSelected(c); };
                // A popup supplied from outside takes the place of Qt's dialog, and both return
                // the colour through the same function.
                if (OnShowColorPopup) {
                    OnShowColorPopup(at, chosen);
                } else {
                    auto* dialog = new QColorDialog(QColor::fromRgba(FHighlighter->Color()), window());
                    // The dialog is shown without blocking, so no code here waits to delete it; Qt
                    // does that when it closes.
                    dialog->setAttribute(Qt::WA_DeleteOnClose);
                    dialog->move(at);
                    // With the frame as the receiver, Qt drops the connection if the frame is
                    // destroyed first, and the captured pointer is not used afterwards.
                    connect(dialog, &QColorDialog::colorSelected, this,
                            [chosen](const QColor& c) { chosen(static_cast<TTreeColor>(c.rgba())); });
                    dialog->show();
                }
                // The press is consumed, so the tree does not handle it as an ordinary click on
                // the node.
                return true;
            }
        }
    }
    return TSearchTreeFrame::eventFilter(watched, event);
}

}  // namespace cvp
