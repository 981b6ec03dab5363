/*
 * Mirrors the application's file tree in a tree widget and turns clicks, drags and menu entries
 * into calls on the application. Rows hold raw pointers to the application's nodes, and Refresh
 * discards the rows and builds new ones, so adding, moving and closing end in Refresh, while
 * visibility changes only redraw icons in place. The tree widget hands presses and drags to the
 * form: StartDrag gathers the nodes, DragOver picks the target group and EndDrag moves them. Menu
 * handlers work on PopupRow, which PopupFLPopup sets before the menu opens and which handlers that
 * close something clear first. FFilling separates expansion signals caused by a rebuild from those
 * of the user.
 */
#include "engine/forms/managers/FormFilesManager.h"
#include "engine/forms/managers/ManagerControls.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/AppUi.h"
#include "infrastructure/uloc.h"
#include "infrastructure/QtText.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QInputDialog>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace cvp {

namespace {

std::string L(const char* s) { return LocStrings().L(s); }

constexpr int RoleNode = Qt::UserRole;
constexpr int RoleReadOnly = Qt::UserRole + 1;

// The node images by index: group, hidden group, file, hidden file, read-only or reference file,
// and that one hidden.
QIcon NodeIcon(std::int32_t index) {
    // Built at the first call and not at namespace scope, because a QPixmap needs a running
    // QGuiApplication. An odd index is the hidden twin of the even one before it: 3 has the file
    // shape of 2, but in grey.
    static const std::vector<QIcon> icons = [] {
        std::vector<QIcon> v;
        for (int i = 0; i < 6; ++i) {
            QPixmap p(16, 16);
            p.fill(Qt::transparent);
            QPainter g(&p);
            const bool hidden = i % 2 == 1;
            const QColor c = hidden  ? QColor(170, 170, 170)
                             : i < 2 ? QColor(220, 170, 40)
                             : i < 4 ? QColor(40, 110, 190)
                                     : QColor(120, 120, 120);
            g.setPen(c.darker(150));
            g.setBrush(c);
            if (i < 2) {
                g.drawRect(1, 5, 14, 9);
                g.drawRect(1, 3, 6, 2);
            } else {
                g.drawRect(3, 1, 10, 14);
            }
            v.push_back(QIcon(p));
        }
        return v;
    }();
    // An index outside the six images takes the nearest one, so 7 gives image 5 and -1 gives image
    // 0.
    return icons[static_cast<std::size_t>(std::clamp(index, 0, 5))];
}

// The file tree: a click on an image, the drag of the selected rows and where they are dropped
// go to the window; the tree never moves rows itself.
class TFileTree : public QTreeWidget {
public:
    explicit TFileTree(TFilesManagerForm& form, QWidget* parent) : QTreeWidget(parent), Form(form) {}
    TFilesManagerForm& Form;

protected:
    // Tells a press on the row's image from a press on its text. Both the image press and a
    // refused selection return before the base class sees the press, so neither changes the
    // selection or starts a drag.
    void mousePressEvent(QMouseEvent* e) override {
        QTreeWidgetItem* it = itemAt(e->pos());
        if (it && e->button() == Qt::LeftButton) {
            int depth = 0;
            for (QTreeWidgetItem* p = it->parent(); p; p = p->parent()) ++depth;
            // The image starts after one indentation per ancestor plus one for the row's own
            // branch mark. With an indentation of 20 and 16-pixel icons, a row of depth 1 has its
            // image at x from 40 up to 57.
            const int x0 = indentation() * (depth + 1);
            if (e->pos().x() >= x0 && e->pos().x() < x0 + iconSize().width() + 2) {
                Form.ToggleVisibility(it);
                return;
            }
            const bool ctrlOrShift = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
            if (!Form.CanSelectNode(it, ctrlOrShift)) return;
        }
        QTreeWidget::mousePressEvent(e);
        // Runs after the base class, which has to update the selection before groups can be taken
        // out of it.
        Form.FixSelection();
    }
    // The nodes are gathered first, because the base class runs the whole drag and returns only
    // once it has ended; by then EndDrag has already used the list.
    void startDrag(Qt::DropActions actions) override {
        Form.StartDrag();
        QTreeWidget::startDrag(actions);
    }
    // Accepts rows of this tree and nothing from other widgets. DragOver also records the target
    // in DNode, so the last accepted move decides where the drop goes.
    void dragMoveEvent(QDragMoveEvent* e) override {
        if (e->source() == this && Form.DragOver(itemAt(e->position().toPoint())))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dropEvent(QDropEvent* e) override {
        if (e->source() != this) return;
        // The base class removes the dragged rows when a drag ends as a move. Reporting no action
        // prevents that, since EndDrag has by then rebuilt the tree from the nodes.
        e->setDropAction(Qt::IgnoreAction);
        e->accept();
        Form.EndDrag();
    }
};

}  // namespace

TFilesManagerForm::TFilesManagerForm(QWidget* parentForm) : TAppChildForm(parentForm) {
    setObjectName("FilesManagerForm");
    setWindowTitle(Q("Файлы и группы"));
    Events.NeedFile = false;
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    filelist = new TFileTree(*this, this);
    filelist->setObjectName("filelist");
    filelist->setHeaderHidden(true);
    filelist->setColumnCount(1);
    filelist->setSelectionMode(QAbstractItemView::ExtendedSelection);
    filelist->setDragEnabled(true);
    filelist->setAcceptDrops(true);
    filelist->setDragDropMode(QAbstractItemView::DragDrop);
    filelist->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(filelist);

    PopupFL = new QMenu(this);
    AddMenuEntries(*PopupFL, {{&N_act_and_show, "Показать один файл"},
                              {},
                              {&N_add, "Добавить группу.."},
                              {&N_close, "Закрыть группу"},
                              {&Nreopen, "Открыть заново"},
                              {&N_closefile, "Закрыть файл"},
                              {&N3, "Закрыть все"},
                              {},
                              {&N_rename, "Переименовать.."},
                              {},
                              {&N_openset, "Открыть набор.."},
                              {&N_saveset, "Сохранить набор.."},
                              {},
                              {&N_expand, "Развернуть все"},
                              {&N_collapse, "Свернуть все"},
                              {},
                              {&N_show, "Включить все"},
                              {&N_show2, "Выключить все"},
                              {}});
    N6 = PopupFL->addMenu(Q("Ассоциировать с видом"));
    AddMenuEntries(*PopupFL,
                   {{&NDeAcc, "Отменить ассоциацию"}, {&N20, "Привязать к модели.."}, {&N22, "Отвязать от модели"}});
    N20->setVisible(false);
    N22->setVisible(false);

    // A replaceable function, so the question can be answered without the dialog. Cancelling gives
    // no value, which differs from confirming an empty text: NewGroupName answers the latter with
    // a warning.
    InputQuery = [this](const std::string& caption, const std::string& prompt,
                        const std::string& value) -> std::optional<std::string> {
        bool ok = false;
        const QString t = QInputDialog::getText(this, Q(caption), Q(prompt), QLineEdit::Normal, Q(value), &ok);
        if (!ok) return std::nullopt;
        return t.toStdString();
    };

    connect(filelist, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        PopupFLPopup(filelist->itemAt(p));
        PopupFL->popup(filelist->viewport()->mapToGlobal(p));
    });
    // The node remembers whether it is open, so that the next Refresh can restore it. During a
    // rebuild the signal comes from the restoring itself and is ignored.
    connect(filelist, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* it) {
        if (!FFilling)
            if (TFileNode* n = RowNode(it)) n->Expanded = true;
    });
    connect(filelist, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* it) {
        if (!FFilling)
            if (TFileNode* n = RowNode(it)) n->Expanded = false;
    });
    connect(filelist, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* it) { MakeActive(it); });
    connect(N_act_and_show, &QAction::triggered, this, [this] { N_act_and_showClick(); });
    connect(N_add, &QAction::triggered, this, [this] { N_addClick(); });
    connect(N_close, &QAction::triggered, this, [this] { N_closeClick(); });
    connect(Nreopen, &QAction::triggered, this, [this] { NreopenClick(); });
    connect(N_closefile, &QAction::triggered, this, [this] { N_closefileClick(); });
    connect(N3, &QAction::triggered, this, [this] { N3Click(); });
    connect(N_rename, &QAction::triggered, this, [this] { N_renameClick(); });
    connect(N_openset, &QAction::triggered, this, [this] {
        if (TCADApplication* app = App()) app->CommandManager().Execute("Dialog OpenFilesSet");
    });
    connect(N_saveset, &QAction::triggered, this, [this] {
        if (TCADApplication* app = App()) app->CommandManager().Execute("Dialog SaveFilesSet");
    });
    connect(N_expand, &QAction::triggered, this, [this] { ExpandAll(true); });
    connect(N_collapse, &QAction::triggered, this, [this] { ExpandAll(false); });
    connect(N_show, &QAction::triggered, this, [this] { SetAllVisible(true); });
    connect(N_show2, &QAction::triggered, this, [this] { SetAllVisible(false); });
    connect(NDeAcc, &QAction::triggered, this, [this] { NDeAccClick(); });
    connect(N22, &QAction::triggered, this, [this] { N22Click(); });

    FFilesFollower = std::make_unique<TFilesListFollower>([this] { Refresh(); });
    resize(260, 420);
}

// Defined here because the header merely forward-declares TFilesListFollower, and destroying the
// unique_ptr member needs the complete type.
TFilesManagerForm::~TFilesManagerForm() = default;

TCADApplication* TFilesManagerForm::App() const { return CADApplication(); }

void TFilesManagerForm::showEvent(QShowEvent* event) {
    TAppChildForm::showEvent(event);
    Refresh();
}

TFileNode* TFilesManagerForm::RowNode(const QTreeWidgetItem* row) {
    // The pointer is borrowed from the application's tree. A row must not be asked for its node's
    // contents once that node has been deleted, which is why deletions are followed by Refresh.
    return row ? static_cast<TFileNode*>(row->data(0, RoleNode).value<void*>()) : nullptr;
}

// A null parent makes a top-level row. The node pointer has to be stored before PaintRow, which
// finds the node through the row.
QTreeWidgetItem* TFilesManagerForm::AddRow(TFileNode* node, QTreeWidgetItem* parent, bool readOnly) {
    auto* it = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(filelist);
    it->setText(0, Q(node->Name));
    it->setToolTip(0, Q(node->Hint.empty() ? node->Name : node->Hint));
    it->setData(0, RoleNode, QVariant::fromValue(static_cast<void*>(node)));
    it->setData(0, RoleReadOnly, readOnly);
    it->setIcon(0, NodeIcon(node->GetImageIndex()));
    PaintRow(it);
    return it;
}

// Two passes over the same children do the sorting: children F1, G1, F2, G2 (F a file, G a group)
// give the rows G1, G2, F1, F2. The main group passed in by Refresh gets no row itself; its
// children become the top level.
void TFilesManagerForm::AddNodeRows(TFileNode* node, QTreeWidgetItem* parent) {
    // Groups come before files at every level, each kind in the order of the node's children.
    for (int pass = 0; pass < 2; ++pass)
        for (std::int32_t i = 0; i < node->Count(); ++i) {
            TFileNode* c = node->GetItem(i);
            if (c->IsGroup != (pass == 0)) continue;
            QTreeWidgetItem* row = AddRow(c, parent, false);
            if (c->IsGroup) {
                AddNodeRows(c, row);
            } else {
                // Children of a file get plain rows one level deep, without recursion.
                for (std::int32_t k = 0; k < c->Count(); ++k) AddRow(c->GetItem(k), row, true);
            }
            row->setExpanded(c->Expanded);
        }
}

// Deletes all rows, so any row pointer taken before this call is invalid afterwards; handlers keep
// the node and look its row up again with RowOf. FFilling is set around the rebuild so that
// setExpanded does not write back into the nodes.
void TFilesManagerForm::Refresh() {
    TCADApplication* app = App();
    if (!app) return;
    FFilling = true;
    filelist->clear();
    AddNodeRows(&app->FileListMainGroup(), nullptr);
    FFilling = false;
}

std::vector<QTreeWidgetItem*> TFilesManagerForm::AllRows() const { return AllTreeRows(*filelist); }

QTreeWidgetItem* TFilesManagerForm::RowOf(const TFileNode* node) const {
    for (QTreeWidgetItem* r : AllRows())
        if (RowNode(r) == node) return r;
    return nullptr;
}

// Font and colour start from the tree's defaults on each call, so repainting a row that is no
// longer active also removes its mark. The active file is bold and dark red; a group flagged as
// its owner is dark red without bold. Files are compared by id.
void TFilesManagerForm::PaintRow(QTreeWidgetItem* row) const {
    TFileNode* n = RowNode(row);
    TCADApplication* app = App();
    if (!n || !app) return;
    TPLFile* active = app->ActiveFile();
    QFont f = filelist->font();
    QBrush fg = filelist->palette().text();
    if (!n->IsGroup && n->FileRef && active && n->FileRef->FileId() == active->FileId()) {
        f.setBold(true);
        fg = QColor(128, 0, 0);
    } else if (n->IsGroup && n->ActiveFileOwner) {
        fg = QColor(128, 0, 0);
    }
    row->setFont(0, f);
    row->setForeground(0, fg);
}

void TFilesManagerForm::Announce() {
    if (TCADApplication* app = App(); app && app->ListenerAlive()) app->Listener().ChangeFileList();
}

void TFilesManagerForm::Redraw() {
    if (TCADApplication* app = App()) app->CommandManager().DrawAll();
}

// Flips the flag of this node alone; nodes below keep their own. The image is fetched again after
// the flip because its index comes from the node's state.
void TFilesManagerForm::ToggleVisibility(QTreeWidgetItem* row) {
    TFileNode* n = RowNode(row);
    if (!n) return;
    n->Visible = !n->Visible;
    row->setIcon(0, NodeIcon(n->GetImageIndex()));
    filelist->viewport()->update();
    Redraw();
}

// Groups, reference files, nodes without a file and the file that is active already are left
// alone. All rows are repainted, as the previously active file has to lose its mark too.
void TFilesManagerForm::MakeActive(QTreeWidgetItem* row) {
    TFileNode* n = RowNode(row);
    TCADApplication* app = App();
    if (!n || !app || n->IsGroup || !n->FileRef || n->FileRef->isReference()) return;
    if (app->ActiveFile() == n->FileRef) return;
    app->SetActiveFile(n->FileRef->FileId());
    for (QTreeWidgetItem* r : AllRows()) PaintRow(r);
}

// A group may be selected by a plain click, but not added to a selection with Ctrl or Shift.
bool TFilesManagerForm::CanSelectNode(QTreeWidgetItem* row, bool ctrlOrShift) const {
    TFileNode* n = RowNode(row);
    return !(n && n->IsGroup && ctrlOrShift);
}

// Catches groups that entered a selection of several rows by another way than a modified click. A
// single selected row is left as it is, so one group can still be picked and dragged.
void TFilesManagerForm::FixSelection() {
    const QList<QTreeWidgetItem*> sel = filelist->selectedItems();
    if (sel.size() <= 1) return;
    for (QTreeWidgetItem* r : sel)
        if (TFileNode* n = RowNode(r); n && n->IsGroup) r->setSelected(false);
}

// Keeps nodes instead of rows, since the rows do not survive the Refresh at the end of the drag.
void TFilesManagerForm::StartDrag() {
    draglist.clear();
    for (QTreeWidgetItem* r : filelist->selectedItems())
        if (TFileNode* n = RowNode(r)) draglist.push_back(n);
}

bool TFilesManagerForm::DragOver(QTreeWidgetItem* target) {
    if (!filelist->currentItem()) return false;
    // Empty space stands for the main group, which EndDrag substitutes for a null DNode.
    if (!target) {
        DNode = nullptr;
        return true;
    }
    TFileNode* t = RowNode(target);
    if (!t || !t->IsGroup) return false;
    // Walks from the target up to the root and refuses if a dragged node is met. Dragging group A
    // over its subgroup B finds A as B's parent; accepting would hang A below itself and cut both
    // off from the tree.
    for (const TFileNode* p = t; p; p = p->Parent)
        if (std::find(draglist.begin(), draglist.end(), p) != draglist.end()) return false;
    DNode = t;
    return true;
}

// Moves the nodes in selection order into the group DragOver chose, then announces the new list
// and sets the active file again. Refresh comes last, so the rows are painted from the state these
// calls leave.
void TFilesManagerForm::EndDrag() {
    TCADApplication* app = App();
    if (!app) return;
    TFileNode* parent = DNode ? DNode : &app->FileListMainGroup();
    for (TFileNode* n : draglist) app->MoveFileNode(n, parent);
    draglist.clear();
    Announce();
    if (TPLFile* a = app->ActiveFile()) app->SetActiveFile(a->FileId());
    Refresh();
}

// Fits the menu to one of three cases: empty space, a group or a file. It has to run before the
// menu is shown, because it also sets PopupRow, on which the handlers act.
void TFilesManagerForm::PopupFLPopup(QTreeWidgetItem* under) {
    PopupRow = under;
    TFileNode* n = RowNode(under);
    TCADApplication* app = App();
    NDeAcc->setEnabled(false);
    const auto show = [](std::initializer_list<QAction*> items, bool on) {
        for (QAction* a : items) a->setVisible(on);
    };
    if (!n) {
        show({N_add}, true);
        N_saveset->setVisible(app && app->Files.Count() > 0);
        show({N_close, N_closefile, Nreopen, N_rename, N_act_and_show, N20, N22}, false);
    } else if (n->IsGroup) {
        show({N_rename, N_close, N_add}, true);
        show({N_closefile, Nreopen, N_act_and_show, N20, N22}, false);
    } else {
        show({Nreopen, N_closefile, N_act_and_show, N20, N22}, true);
        show({N_rename, N_close, N_add}, false);
        NDeAcc->setEnabled(true);
        // The view entries are made anew each time, as the views may have changed since. Each
        // entry captures the caption and the file id by value, so it holds no pointer to the view
        // or the node; BindToView looks both up again.
        N6->clear();
        if (app && n->FileRef) {
            const std::int32_t fid = n->FileRef->FileId();
            for (std::int32_t i = 0; i < app->ViewsCount(); ++i) {
                IView* v = app->GetViewByIndex(i);
                if (!v) continue;
                const std::string caption = v->Caption();
                QAction* a = N6->addAction(Q(caption));
                connect(a, &QAction::triggered, this, [this, caption, fid] { BindToView(caption, fid); });
            }
        }
    }
}

// Switches off the nodes of all non-group rows except the one under the menu, rows below a file
// included. Groups keep their state.
void TFilesManagerForm::N_act_and_showClick() {
    TFileNode* keep = RowNode(PopupRow);
    if (!keep) return;
    for (QTreeWidgetItem* r : AllRows()) {
        TFileNode* n = RowNode(r);
        if (!n || n->IsGroup) continue;
        n->Visible = n == keep;
        r->setIcon(0, NodeIcon(n->GetImageIndex()));
    }
    Redraw();
}

// Returns a name ready for use, or none after a cancel, an empty text or a name already taken
// under the given group; the last two show a warning. The callers make sure the application
// exists.
std::optional<std::string> TFilesManagerForm::NewGroupName(TFileNode* under, const std::string& caption,
                                                           const std::string& start) {
    TCADApplication* app = App();
    const std::optional<std::string> name = InputQuery(caption, "", start);
    if (!name) return std::nullopt;
    if (name->empty()) {
        app->Ui().ShowMessage(TMessageKind::Warning, "", L("Имя группы не может быть пустым"));
        return std::nullopt;
    }
    // Confirming the starting text unchanged skips the search, otherwise a group being renamed
    // would clash with itself. For a new group the start is empty, so a typed name is looked up.
    if (*name != start && app->FindGroupInNode(under, *name)) {
        app->Ui().ShowMessage(TMessageKind::Warning, "",
                              L("Имя группы") + " \"" + *name + "\" " + L("уже использовано"));
        return std::nullopt;
    }
    return name;
}

void TFilesManagerForm::N_addClick() {
    TCADApplication* app = App();
    if (!app) return;
    TFileNode* n = RowNode(PopupRow);
    // A click on empty space adds the group at the top level.
    TFileNode* parent = n && n->IsGroup ? n : &app->FileListMainGroup();
    const std::optional<std::string> name = NewGroupName(parent, L("Введите имя новой группы"), "");
    if (!name) return;
    app->AddGroupInNode(parent, *name, "");
    Announce();
    Refresh();
}

void TFilesManagerForm::N_renameClick() {
    TCADApplication* app = App();
    TFileNode* n = RowNode(PopupRow);
    if (!app || !n || !n->IsGroup) return;
    TFileNode* parent = n->Parent ? n->Parent : &app->FileListMainGroup();
    const std::optional<std::string> name = NewGroupName(parent, L("Введите новое имя группы"), n->Name);
    if (!name || *name == n->Name) return;
    n->Name = *name;
    if (QTreeWidgetItem* r = RowOf(n)) r->setText(0, Q(*name));
}

void TFilesManagerForm::N_closeClick() {
    TCADApplication* app = App();
    TFileNode* n = RowNode(PopupRow);
    if (!app || !n || !n->IsGroup) return;
    // Cleared before the deletion: the node goes away and Refresh deletes the row, so PopupRow
    // would point to freed memory. The node was read from it beforehand.
    PopupRow = nullptr;
    app->DeleteGroup(n, false, false);
    Announce();
    Refresh();
}

void TFilesManagerForm::N3Click() {
    TCADApplication* app = App();
    if (!app) return;
    PopupRow = nullptr;
    app->DeleteGroup(&app->FileListMainGroup(), false, false);
    Announce();
    Refresh();
}

void TFilesManagerForm::N_closefileClick() {
    TCADApplication* app = App();
    TFileNode* n = RowNode(PopupRow);
    if (!app || !n || n->IsGroup || !n->FileRef) return;
    PopupRow = nullptr;
    app->CloseFile(n->FileRef->FileId(), true, false, false);
    Announce();
    Refresh();
}

void TFilesManagerForm::NreopenClick() {
    TCADApplication* app = App();
    TFileNode* n = RowNode(PopupRow);
    if (!app || !n || n->IsGroup || !n->FileRef) return;
    PopupRow = nullptr;
    // Copied while the file is still open, since the name is needed for opening after the drawing
    // has been closed.
    const std::string name = n->FileRef->FileName();
    const std::int32_t id = app->Files.FileIDByName(name);
    app->CloseFile(id, true, false, true);
    // Lets pending events run between closing and opening. Neither the node nor its row may be
    // used from here on; the rest needs the copied name alone.
    app->Ui().ProcessEvents();
    app->OpenFile(name, false, false, true);
    Refresh();
}

// Switching on covers groups and files; switching off leaves groups as they are. After "off", a
// file switched on again therefore does not need its group switched on as well, unless that group
// was hidden earlier.
void TFilesManagerForm::SetAllVisible(bool on) {
    for (QTreeWidgetItem* r : AllRows()) {
        TFileNode* n = RowNode(r);
        if (!n || (!on && n->IsGroup)) continue;
        n->Visible = on;
        r->setIcon(0, NodeIcon(n->GetImageIndex()));
    }
    Redraw();
}

void TFilesManagerForm::ExpandAll(bool on) {
    for (int i = 0; i < filelist->topLevelItemCount(); ++i) {
        // A std::function because the lambda calls itself. FFilling is not set here, so each
        // expansion signal reaches the nodes and the state outlives the next Refresh.
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* it) {
            it->setExpanded(on);
            for (int k = 0; k < it->childCount(); ++k) walk(it->child(k));
        };
        walk(filelist->topLevelItem(i));
    }
}

// Binds the file to the first view with this caption. The file is looked up by id because it may
// have been closed since the menu was filled; then nothing happens.
void TFilesManagerForm::BindToView(const std::string& viewCaption, std::int32_t fileId) {
    TCADApplication* app = App();
    if (!app) return;
    TPLFile* f = app->Files.FilebyID(fileId);
    if (!f) return;
    std::string wanted = viewCaption;
    // Menu texts can carry "&" as the shortcut mark, while the comparison is with the view's own
    // caption: "&Top" is searched as "Top".
    std::erase(wanted, '&');
    for (std::int32_t i = 0; i < app->ViewsCount(); ++i) {
        IView* v = app->GetViewByIndex(i);
        if (!v || v->Caption() != wanted) continue;
        f->SetIsAssiciated(true);
        // The view gets the file name without its folder.
        v->SetFile(fileId, std::filesystem::path(f->FileName()).filename().string());
        break;
    }
    Redraw();
}

void TFilesManagerForm::NDeAccClick() {
    TCADApplication* app = App();
    TFileNode* n = RowNode(PopupRow);
    if (!app || !n || n->IsGroup || !n->FileRef) return;
    n->FileRef->SetIsAssiciated(false);
    const std::int32_t id = n->FileRef->FileId();
    // Does not stop at the first hit, as several views may show the same file. Each is reset to
    // file id -1 and an empty name.
    for (std::int32_t i = 0; i < app->ViewsCount(); ++i)
        if (IView* v = app->GetViewByIndex(i); v && v->FileId() == id) v->SetFile(-1, "");
    Redraw();
}

void TFilesManagerForm::N22Click() {
    TFileNode* n = RowNode(PopupRow);
    if (!n || n->IsGroup || !n->FileRef) return;
    TPLFile& f = *n->FileRef;
    f.VarList().DeleteVariable("KM3T_FILE_TYPE");
    // The block is marked before Save is called. A drawing without a block of this name is saved
    // just the same.
    if (TPLBlock* b = f.Blocks().BlockByName("VARLIST")) b->NeedSave = true;
    f.Save();
}

}  // namespace cvp
