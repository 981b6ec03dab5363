/*
 * Shows a tree of objects in a styled dialog and returns the GUID of the one chosen. Rows are read
 * level by level: the top level on the UI thread when the dialog is first shown, each lower level
 * on a pool thread when its node is expanded. Both ways end in EndFill, which lifts the wait state
 * and takes the next step along the initial path, if one is being followed. FTreeGuids maps the
 * live rows to their GUIDs and must be kept in step with the tree. Button 0 accepts the choice and
 * is enabled while the focused row has a GUID.
 */
#include "planner/reports/ObjectSelectorStyledDialog.h"

#include "infosystem/uEntities.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsAuth.h"
#include "infosystem/uQsObject.h"
#include "planner/kit/Helper.cxTreeList.h"
#include "planner/kit/KitStyle.h"
#include "planner/reports/PoolHandOver.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <exception>

namespace cvp {

namespace {

constexpr const char* kNilGuid = "00000000-0000-0000-0000-000000000000";

// Red sits in the low byte: 0x0000FF is red and 0xFF0000 is blue.
QColor FromTColor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// A caption on one line: every CR LF, LF and CR becomes one blank.
QString OneLine(const std::string& name) {
    QString s = QString::fromStdString(name);
    // The pair goes first, otherwise CR LF would become two blanks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

const TImageList& TreeIcons() {
    // Built once, on first use; it needs the running QApplication for its style.
    static const TImageList icons = [] {
        TImageList list;
        QIcon icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
        list.Images.push_back(icon.pixmap(16, 16).toImage());
        return list;
    }();
    return icons;
}

// Every cell: the tree's colour, the rounded highlight of the focused row, the tinted image and the
// white caption.
class TSelectorDelegate : public QStyledItemDelegate {
public:
    // The options are copied, so later changes to the dialog's own do not reach the painting.
    TSelectorDelegate(const TStyledDialogObjectSelectorOptions& options, QTreeWidget* tree)
        : QStyledItemDelegate(tree), FOptions(options), FTree(tree) {}

    // The base class is not called, so whatever a cell shows has to be drawn here, background
    // first.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect r = option.rect;
        TreeListFillRect(*painter, r, FTree->palette().color(QPalette::Base));
        const QString text = index.data(Qt::DisplayRole).toString();
        const int imageWidth = TreeIcons().Size.width();
        // The focused row is found by the current index, because the tree has selection switched
        // off.
        if (index == FTree->currentIndex()) {
            QColor c = FOptions.HighlightItem ? FromTColor(FOptions.HighlightColor) : QColor(51, 54, 69);
            // The caption starts at imageWidth + 20, so 30 leaves 10 pixels to its right. With an
            // image of 16 and a text of 100 the highlight is 146 wide and the text runs from 36 to
            // 136.
            QRect h(r.left(), r.top(), imageWidth + option.fontMetrics.horizontalAdvance(text) + 30, r.height());
            TreeListFillRoundRect(*painter, h, c.rgba(), FOptions.HighlightCornerRadius);
        }
        TreeListDrawTintedImage(*painter, r, 10, TreeIcons(), TreeItemImageIndex(*FTree->itemFromIndex(index)),
                                QColor(204, 204, 204));
        TreeListDrawText(*painter, r.translated(0, -2), imageWidth + 20, text, Qt::white);
    }

private:
    TStyledDialogObjectSelectorOptions FOptions;
    QTreeWidget* FTree;
};

}  // namespace

// ---- the path ----

bool TObjectSelectorStyledDialogForm::TTreePath::Next(TObjectSelectorStyledDialogForm& dialog, QTreeWidgetItem* node) {
    if (!node) return false;
    std::string segment;
    // Each call cuts one segment off the path: "A\B\C" yields "A" and leaves "B\C". The result
    // says whether segments remain, so the last one returns false and the caller drops the path,
    // though its node is still focused and expanded.
    auto sep = FPath.find('\\');
    if (sep == std::string::npos) {
        segment = FPath;
        FPath.clear();
    } else {
        segment = FPath.substr(0, sep);
        FPath.erase(0, sep + 1);
    }
    const bool result = !FPath.empty();
    const QString caption = QString::fromStdString(segment);
    QTreeWidgetItem* found = nullptr;
    // Segments are compared with the shown captions, in which line breaks are already blanks. The
    // match is exact, and the first of several equal captions wins.
    for (int i = 0; i < node->childCount() && !found; ++i)
        if (node->child(i)->text(0) == caption) found = node->child(i);
    if (!found) return false;
    dialog.FTree->setCurrentItem(found);
    dialog.FTree->scrollToItem(found);
    // A node that is already open sends no expansion signal, so no read would carry the path on;
    // the next segment is looked up at once.
    if (found->isExpanded()) return Next(dialog, found);
    found->setExpanded(true);  // reads its children; the end of the read goes on along the path
    return result;
}

// ---- the dialog ----

TObjectSelectorStyledDialogForm::TObjectSelectorStyledDialogForm(
    const TStyledDialogObjectSelectorOptions& selectorOptions, const TStyledDialogFormSettings& styledFormSettings,
    const TStyledDialogOptions& styledOptions, QWidget* parent)
    : TBaseStyledDialogForm(styledFormSettings, styledOptions, parent), FOptions(selectorOptions) {
    SetSizeable(true);
    setMinimumSize(500, 300);
}

TObjectSelectorStyledDialogForm::~TObjectSelectorStyledDialogForm() = default;

void TObjectSelectorStyledDialogForm::ApplyCaption() {
    TBaseStyledDialogForm::ApplyCaption();
    // Added after the base call, so the hint joins the flags it leaves.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
}

void TObjectSelectorStyledDialogForm::InitCustomControls() {
    FTree = new QTreeWidget(this);
    FTree->setObjectName(QStringLiteral("ObjectTreeList"));
    FTree->setColumnCount(1);
    FTree->setHeaderHidden(true);
    FTree->setRootIsDecorated(true);
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTree->setSortingEnabled(false);
    FTree->setTextElideMode(Qt::ElideRight);
    FTree->setProperty("kitRole", QStringLiteral("list"));
    FTree->setSelectionMode(QAbstractItemView::NoSelection);  // the delegate paints the focused row
    FTree->setAllColumnsShowFocus(false);
    QFont f(KitFontFamily());
    f.setPixelSize(13);
    FTree->setFont(f);
    FTree->setItemDelegate(new TSelectorDelegate(FOptions, FTree));
    connect(FTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { Expanding(item); });
    connect(FTree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { Collapsing(item); });
    // Keyboard, mouse and code all move the current item, so this one signal keeps the chosen GUID
    // and the OK button up to date.
    connect(FTree, &QTreeWidget::currentItemChanged, this, [this] { FocusedNodeChanged(); });
    connect(FTree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { ObjectTreeListDblClick(item); });

    // The wait image and label are children of the button panel, so PlaceCustomControls positions
    // them in the panel's coordinates.
    FWaitImage = new QLabel(ButtonPanel());
    FWaitImage->setObjectName(QStringLiteral("WaitImage"));
    FWaitImage->setPixmap(QApplication::style()->standardIcon(QStyle::SP_BrowserReload).pixmap(40, 40));
    FWaitImage->resize(40, 40);
    FWaitImage->hide();
    FWaitLabel = new QLabel(QStringLiteral("Загрузка..."), ButtonPanel());
    FWaitLabel->setObjectName(QStringLiteral("WaitLabel"));
    FWaitLabel->adjustSize();
    FWaitLabel->hide();
    FSelectedObjectGUID.clear();
    UpdateOkButton();
}

void TObjectSelectorStyledDialogForm::PlaceCustomControls() {
    // A resize can arrive before InitCustomControls has made the controls.
    if (!FTree) return;
    const int top = GetIconBlockHeight() + GetTextBlockHeight();
    // The tree takes the space between the text block and the button panel; in a very low window
    // the height stops at 0 instead of going negative.
    FTree->setGeometry(0, top, ClientWidth(), std::max(0, ButtonPanel()->y() - top));
    const int panelHeight = ButtonPanel()->height();
    FWaitImage->move(5, (panelHeight - FWaitImage->height()) / 2);
    FWaitLabel->move(FWaitImage->x() + FWaitImage->width() + 5, (panelHeight - FWaitLabel->height()) / 2);
}

void TObjectSelectorStyledDialogForm::resizeEvent(QResizeEvent* event) {
    TBaseStyledDialogForm::resizeEvent(event);
    PlaceCustomControls();
}

void TObjectSelectorStyledDialogForm::showEvent(QShowEvent* event) {
    TBaseStyledDialogForm::showEvent(event);
    // Show events repeat when the dialog is hidden and shown again; the flag limits loading to the
    // first.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

QTreeWidgetItem* TObjectSelectorStyledDialogForm::Root() const { return FTree->invisibleRootItem(); }

// Null, the invisible root and unknown rows give an empty GUID, which in turn keeps OK disabled.
std::string TObjectSelectorStyledDialogForm::GuidOf(QTreeWidgetItem* node) const {
    auto it = FTreeGuids.find(node);
    return it == FTreeGuids.end() ? std::string() : it->second;
}

void TObjectSelectorStyledDialogForm::FormShow() {
    FShown = true;
    // The top level is read before this returns, so the path search below finds its rows in place.
    // FLocate is set afterwards, so the EndFill of this first read does not touch it.
    LoadRoot();
    if (!FOptions.InitialPath.empty()) {
        FLocate = std::make_unique<TTreePath>(FOptions.InitialPath);
        if (!FLocate->Next(*this, Root())) FLocate.reset();
    }
}

void TObjectSelectorStyledDialogForm::LoadRoot() {
    FTree->setUpdatesEnabled(false);
    FTree->clear();
    // The keys are addresses of rows that clear() has just deleted. A new row could get an old
    // address, so the map is emptied with the tree.
    FTreeGuids.clear();
    FTree->setUpdatesEnabled(true);
    FillChildren(Root(), FOptions.RootObjectGuid.empty() ? std::string(kNilGuid) : FOptions.RootObjectGuid, false);
}

void TObjectSelectorStyledDialogForm::ShowWait(bool wait) {
    FLoading = wait;
    FWaitImage->setVisible(wait);
    FWaitLabel->setVisible(wait);
    // Disabling the whole dialog stops the user from expanding, collapsing or accepting while a
    // read runs.
    setEnabled(!wait);
}

void TObjectSelectorStyledDialogForm::FillChildren(QTreeWidgetItem* node, const std::string& guid, bool onPool) {
    // The wait state is set here, on the UI thread, before any read starts.
    ShowWait(true);
    FLastErrorStr.clear();
    // The GUID is captured by value because the pool task may run after this call has returned.
    // The lambda touches no widget, so it can run on either thread.
    auto read = [guid](std::vector<TRelationshipInfo>& children) {
        Ostrand().GetObjectChildrenInfoExtended(guid, &children);
    };
    if (!onPool) {
        bool failed = false;
        try {
            std::vector<TRelationshipInfo> children;
            read(children);
            AddRows(node, children);
        } catch (const std::exception& e) {
            FLastErrorStr = e.what();
            failed = true;
        }
        EndFill(failed);
        return;
    }
    // Shared by the reading task and the closing function, so the list lives until both are done
    // with it.
    auto children = std::make_shared<std::vector<TRelationshipInfo>>();
    // The second function changes the tree and may show a message, so it depends on being called
    // on the UI thread.
    RunPoolHandOver(
        FTasks, [read, children] { read(*children); },
        [this, node, children](bool failed, const std::string& error) {
            if (!failed) {
                try {
                    AddRows(node, *children);
                } catch (const std::exception& e) {
                    FLastErrorStr = e.what();
                    failed = true;
                }
            } else {
                FLastErrorStr = error;
            }
            EndFill(failed);
        });
}

void TObjectSelectorStyledDialogForm::AddRows(QTreeWidgetItem* node, const std::vector<TRelationshipInfo>& children) {
    // The node may have been deleted, so its address is looked up without being dereferenced. The
    // root is tested apart because it has no entry in the map.
    if (node != Root() && !FTreeGuids.count(node)) return;  // the node went meanwhile
    FTree->setUpdatesEnabled(false);
    for (const TRelationshipInfo& child : children) {
        auto* row = new QTreeWidgetItem(node);
        row->setText(0, OneLine(child.Name));
        SetTreeItemImageIndex(*row, 0);
        // The indicator makes a row expandable before it has any children; expanding it is what
        // triggers their read.
        row->setChildIndicatorPolicy(child.HasChildren ? QTreeWidgetItem::ShowIndicator
                                                       : QTreeWidgetItem::DontShowIndicatorWhenChildless);
        FTreeGuids[row] = child.GUID;
    }
    FTree->setUpdatesEnabled(true);
}

void TObjectSelectorStyledDialogForm::EndFill(bool failed) {
    if (failed) {
        StyledMessageOk("Ошибка", "Возникла ошибка при обновлении данных\r\n" + FLastErrorStr, true, sditError,
                        FStyledOptions.ApplicationType);
    }
    // Must come before the path step: Next may expand a node and start another read, and lifting
    // the wait state afterwards would enable the dialog in the middle of it.
    ShowWait(false);
    // The current item is the node the previous step focused. If its read failed it has no
    // matching child, so Next returns false and the search ends.
    if (FLocate && !FLocate->Next(*this, FTree->currentItem())) FLocate.reset();
    // Disabling the dialog took the keyboard focus from the tree.
    FTree->setFocus();
}

void TObjectSelectorStyledDialogForm::Expanding(QTreeWidgetItem* node) {
    // Rows already present are kept without another read. A node whose read returned nothing is
    // read again at its next expansion.
    if (!node || node->childCount() > 0) return;
    FillChildren(node, GuidOf(node), true);
}

void TObjectSelectorStyledDialogForm::Collapsing(QTreeWidgetItem* node) {
    // Forget the rows below, so that the next expansion reads them afresh.
    std::vector<QTreeWidgetItem*> stack(1, node);
    // Walks the whole subtree with an explicit stack and drops every entry while the rows still
    // exist to be visited.
    while (!stack.empty()) {
        QTreeWidgetItem* n = stack.back();
        stack.pop_back();
        for (int i = 0; i < n->childCount(); ++i) {
            FTreeGuids.erase(n->child(i));
            stack.push_back(n->child(i));
        }
    }
    // True if the focused row lies anywhere below the node, not if it is the node itself.
    const bool focusedBelow = [&] {
        for (QTreeWidgetItem* p = FTree->currentItem(); p; p = p->parent())
            if (p->parent() == node) return true;
        return false;
    }();
    // The focus moves up before the rows are deleted. The node's own entry is still in the map, so
    // the chosen GUID becomes that of the collapsed node.
    if (focusedBelow) FTree->setCurrentItem(node);
    qDeleteAll(node->takeChildren());
    // The node has no children left, and without the forced indicator it could not be expanded
    // again by its arrow.
    node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

void TObjectSelectorStyledDialogForm::FocusedNodeChanged() {
    FSelectedObjectGUID = GuidOf(FTree->currentItem());
    UpdateOkButton();
}

void TObjectSelectorStyledDialogForm::UpdateOkButton() {
    // The count is checked because the dialog may have been given no buttons.
    if (ButtonCount() > 0) SetButtonEnabled(!FSelectedObjectGUID.empty(), 0);
}

void TObjectSelectorStyledDialogForm::ObjectTreeListDblClick(QTreeWidgetItem* node) {
    if (!node || node != FTree->currentItem()) return;
    // A row that has or may have children is left to the tree's own expanding; a double click on a
    // leaf acts like pressing button 0.
    if (node->childCount() > 0 || node->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator) return;
    HandlerButtonClick(0);
}

// ---- front end ----

int ShowObjectSelector(std::string& guid, const TStyledDialogObjectSelectorOptions& selectorOptions,
                       const TStyledDialogFormSettings& styledFormSettings, const TStyledDialogOptions& styledOptions) {
    if (!TQsAuth::GetInstance().Connected()) {
        StyledMessageOk("Ошибка", "Выбор объекта невозможен. Сперва поключитесь к ЦИМ", true, sditError,
                        styledOptions.ApplicationType);
        // Not 0, so SelectObject takes it as no choice; guid is left as it was.
        return -1;
    }
    auto dialog =
        CreateStyledDialog<TObjectSelectorStyledDialogForm>(selectorOptions, styledFormSettings, styledOptions);
    int result = RunStyledDialog(*dialog);
    // Set whichever button closed the dialog, so callers must look at the result before using it.
    guid = dialog->SelectedObjectGUID();
    return result;
}

bool SelectObject(std::string& guid, const std::string& rootGuid, const std::string& initialPath,
                  const std::string& caption, const std::string& okCaption, const std::string& cancelCaption,
                  bool okHighlighted, bool cancelHighlighted, TStyledDialogApplicationType applicationType) {
    TStyledDialogOptions options;
    options.SetDefaultValues();
    options.Caption = caption;
    options.ApplicationType = applicationType;
    // The accepting button has to be added first: index 0 is what UpdateOkButton enables, what a
    // double click presses and what the test below takes as acceptance.
    options.AddButton(okCaption, okHighlighted);
    options.AddButton(cancelCaption, cancelHighlighted);
    TStyledDialogFormSettings settings;
    settings.SetDefaultValues();
    settings.FormWidth = 500;
    settings.FormHeight = 500;
    settings.ButtonAlign = sdhaRight;
    TStyledDialogObjectSelectorOptions selector;
    selector.SetDefaultValues();
    selector.RootObjectGuid = rootGuid;
    selector.InitialPath = initialPath;
    // A local result keeps the caller's guid unchanged when the dialog is cancelled or cannot
    // open.
    std::string chosen;
    if (ShowObjectSelector(chosen, selector, settings, options) != 0) return false;
    guid = chosen;
    return true;
}

}  // namespace cvp
