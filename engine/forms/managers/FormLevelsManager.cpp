/*
 * Shows the levels of one open drawing, afile, as a tree and carries the user's changes to it
 * through FTree. UpdateFilesList settles which drawing is shown and calls UpdateLevelsTree, which
 * builds FTree and one item per row; FItems and FTree.Rows() run in parallel, so an index found
 * with TreeRow serves both. Three flags keep signals from looping: FFilling marks item changes
 * made by the code, FAnnouncing marks changes the window itself reports, and FFitting marks column
 * widths set by FitColumns. After a change of names or structure the tree must be rebuilt before a
 * level is focused, since a rebuild deletes all items.
 */
#include "engine/forms/managers/FormLevelsManager.h"
#include "engine/forms/managers/ManagerControls.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/document/PLFileLevels.h"
#include "engine/app/seams/AppUi.h"
#include "infrastructure/uloc.h"
#include "platform/Utf8.h"
#include "infrastructure/QtText.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace cvp {

namespace {

std::string L(const char* s) { return LocStrings().L(s); }

constexpr int RoleNumber = Qt::UserRole;   // the level number of a level row; none on a group row
constexpr int RoleRow = Qt::UserRole + 1;  // the row of the level tree the item shows
// The same value as RoleNumber, which does no harm: this one is used on items of the files list,
// the other on items of the level tree.
constexpr int RoleFileId = Qt::UserRole;

// Image 0: switched off, image 1: switched on.
QIcon VisibilityIcon(bool on) {
    static const QIcon icons[2] = {RowIcon([](QPainter& g) {
                                       g.setPen(QPen(Qt::gray, 1.5));
                                       g.drawEllipse(2, 5, 12, 6);
                                       g.drawLine(2, 13, 14, 3);
                                   }),
                                   RowIcon([](QPainter& g) {
                                       g.setRenderHint(QPainter::Antialiasing);
                                       g.setPen(QPen(QColor(0, 90, 160), 1.5));
                                       g.drawEllipse(2, 5, 12, 6);
                                       g.setBrush(QColor(0, 90, 160));
                                       g.drawEllipse(6, 6, 4, 4);
                                   })};
    // The pair is created at the first call, when the application that pixmaps need is already
    // running.
    return icons[on ? 1 : 0];
}

constexpr int kFilesWidth = 177;  // the files list's width as designed

// The level tree reports a click on a row's image.
class TLevelsTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    std::function<void(QTreeWidgetItem*)> OnImageClick;
    std::function<void()> OnResize;

protected:
    void resizeEvent(QResizeEvent* e) override {
        // The base class goes first, so that the callback measures the tree in its new size.
        QTreeWidget::resizeEvent(e);
        if (OnResize) OnResize();
    }
    // A press on the image makes the row current, reports it and stops there, so it neither
    // extends the selection nor opens an editor. Without a callback each press is an ordinary one.
    void mousePressEvent(QMouseEvent* e) override {
        QTreeWidgetItem* it = itemAt(e->pos());
        if (it && OnImageClick) {
            const QRect r = visualItemRect(it);
            // columnViewportPosition takes horizontal scrolling into account. With an indentation
            // of 20, a decorated root and no scrolling, a row of depth 1 has its image from x = 20
            // * (1 + 1) = 40.
            const int x0 = columnViewportPosition(0) + indentation() * (Depth(it) + (rootIsDecorated() ? 1 : 0));
            if (e->pos().x() >= x0 && e->pos().x() < x0 + iconSize().width() + 4 && r.contains(e->pos())) {
                setCurrentItem(it);
                OnImageClick(it);
                return;
            }
        }
        QTreeWidget::mousePressEvent(e);
    }

private:
    static int Depth(const QTreeWidgetItem* it) {
        int d = 0;
        for (const QTreeWidgetItem* p = it->parent(); p; p = p->parent()) ++d;
        return d;
    }
};

}  // namespace

TFormLM2::TFormLM2(QWidget* parentForm) : TAppChildForm(parentForm) {
    setObjectName("FormLM2");
    setWindowTitle(Tr("Менеджер слоев"));
    setMinimumSize(300, 100);
    Events.NeedFile = false;

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    auto* split = new QSplitter(this);
    Splitter1 = split;
    cxListFiles = new QTreeWidget(split);
    cxListFiles->setObjectName("cxListFiles");
    cxListFiles->setColumnCount(2);
    cxListFiles->setHeaderLabels({Tr("Файлы"), "ID"});
    cxListFiles->setColumnHidden(1, true);
    // The names fill the list at any width: stretching the last section, the hidden id column, kept the
    // names' column at least 100 pixels wide, with a scroll in a narrower list.
    cxListFiles->header()->setStretchLastSection(false);
    cxListFiles->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    cxListFiles->setRootIsDecorated(false);
    auto* tree = new TLevelsTree(split);
    cxListLevels = tree;
    cxListLevels->setObjectName("cxListLevels");
    cxListLevels->setColumnCount(5);
    cxListLevels->setHeaderLabels({Tr("Имя"), Tr("Номер"), Tr("Описание"), Tr("Видимость"), Tr("Кол-во")});
    cxListLevels->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxListLevels->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    cxListLevels->setContextMenuPolicy(Qt::CustomContextMenu);
    split->setStretchFactor(1, 1);
    split->setSizes({kFilesWidth, 400});
    // The columns are fitted to the tree's width (FitColumns); a stretched last column would change
    // with every resize as if the user had set it.
    cxListLevels->header()->setStretchLastSection(false);
    // Widths set by FitColumns raise the same signal as the user's dragging; FFitting tells them
    // apart. Once FColumnsSetByUser is set, resizing the window no longer refits the columns.
    connect(cxListLevels->header(), &QHeaderView::sectionResized, this, [this] {
        if (!FFitting) FColumnsSetByUser = true;
    });
    connect(split, &QSplitter::splitterMoved, this, [this] { FSplitterMoved = true; });
    // FitColumns may move the splitter, which resizes this tree again; the FFitting test stops it
    // from calling itself.
    tree->OnResize = [this] {
        if (!FFitting && !FColumnsSetByUser) FitColumns();
    };
    lay->addWidget(split, 1);

    auto* pathRow = new QHBoxLayout;
    cxButtonEdit1 = new QLineEdit(this);
    cxButtonEdit1->setObjectName("cxButtonEdit1");
    ApplyPathBtn = new QToolButton(this);
    ApplyPathBtn->setText("✓");
    RestorePathBtn = new QToolButton(this);
    RestorePathBtn->setText("↺");
    pathRow->addWidget(cxButtonEdit1, 1);
    pathRow->addWidget(ApplyPathBtn);
    pathRow->addWidget(RestorePathBtn);
    lay->addLayout(pathRow);
    auto* status = new QStatusBar(this);
    StatusFile = new QLabel(status);
    StatusActive = new QLabel(status);
    StatusCount = new QLabel(status);
    status->addWidget(StatusFile);
    status->addWidget(StatusActive, 1);
    status->addWidget(StatusCount);
    lay->addWidget(status);

    PopupMenu1 = new QMenu(this);
    AddMenuEntries(*PopupMenu1, {{&C1, "Cделать активным"},
                                 {},
                                 {&N6, "Обновить"},
                                 {&N8, "Сохранить"},
                                 {},
                                 {&N1, "Добавить"},
                                 {&N2, "Удалить"},
                                 {},
                                 {&N4, "Включить все"},
                                 {&N5, "Выключить все"}});
    N1->setShortcut(QKeySequence(Qt::Key_Insert));
    N2->setShortcut(QKeySequence(Qt::Key_Delete));
    // The actions also belong to the tree, and their shortcuts work while the tree or a child of
    // it has the focus. In the path field Delete thus remains a text key and removes no levels.
    for (QAction* a : {N1, N2}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        cxListLevels->addAction(a);
    }
    // "Сохранить" saves the drawing: changes of the level table reach the file only with a save.
    N8->setVisible(false);

    // While the list is being filled the current item changes by itself; UpdateFilesList then
    // updates the levels once at its end.
    connect(cxListFiles, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FFilling) cxListFilesFocusedNodeChanged();
    });
    connect(cxListLevels, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FFilling) cxListLevelsFocusedNodeChanged();
    });
    // Fires for each change of an item, including those made by the code, which FFilling filters
    // out. What remains is an edited description or a clicked check box.
    connect(cxListLevels, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* it, int col) {
        if (FFilling) return;
        // SetDescription writes to the current row, so a text is taken from that row and no other.
        if (col == colDescription && it == cxListLevels->currentItem())
            SetDescription(it->text(colDescription).toStdString());
        // A click on a check box changes it without focusing its row: the row is focused, as the
        // row of a check box the user clicks, and switched.
        const int row = TreeRow(it);
        // At this point the box has changed but FTree has not, and the difference reveals the
        // click: box checked and Visible false means the row is to be switched on. The test for
        // row >= 0 must stay before the indexing.
        if (col == colVisible && row >= 0 &&
            (it->checkState(colVisible) == Qt::Checked) != FTree.Rows()[static_cast<std::size_t>(row)].Visible) {
            if (it != cxListLevels->currentItem()) cxListLevels->setCurrentItem(it);
            ToggleRowVisibility(it);
        }
    });
    connect(cxListLevels, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* it, int col) {
        // A double-click in the description column opens its editor, so there it does not change
        // the active level.
        if (it && !IsGroupRow(it) && col != colDescription) C1Click();
    });
    tree->OnImageClick = [this](QTreeWidgetItem* it) { ToggleRowVisibility(it); };
    connect(cxListLevels, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QTreeWidgetItem* it = cxListLevels->itemAt(p);
        // The menu offers to make a row active if it is a level without rows below it.
        C1->setEnabled(it && it->childCount() == 0 && !IsGroupRow(it));
        PopupMenu1->popup(cxListLevels->viewport()->mapToGlobal(p));
    });
    connect(C1, &QAction::triggered, this, [this] { C1Click(); });
    connect(N6, &QAction::triggered, this, [this] { UpdateFilesList(); });
    connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    connect(N2, &QAction::triggered, this, [this] { N2Click(); });
    connect(N4, &QAction::triggered, this, [this] { SetAllVisible(true); });
    connect(N5, &QAction::triggered, this, [this] { SetAllVisible(false); });
    connect(ApplyPathBtn, &QToolButton::clicked, this, [this] { RenameClick(); });
    connect(cxButtonEdit1, &QLineEdit::returnPressed, this, [this] { RenameClick(); });
    connect(RestorePathBtn, &QToolButton::clicked, this, [this] { RestoreClick(); });

    // The open files, the active one and the levels, whichever window changed them (a change this
    // window announces it shows itself).
    FFilesFollower = std::make_unique<TFilesListFollower>(
        [this] {
            if (!FAnnouncing) UpdateFilesList();
        },
        true);
    LocStrings().LocalizeForm(this);
    resize(600, 360);
}

TFormLM2::~TFormLM2() = default;

TCADApplication* TFormLM2::App() const { return CADApplication(); }

void TFormLM2::showEvent(QShowEvent* event) {
    TAppChildForm::showEvent(event);
    FormShow();
}

// FShown is set after the first fill on purpose: while it is false, UpdateFilesList takes the
// application's active file. Later fills of the visible window keep the chosen file as long as it
// is open.
void TFormLM2::FormShow() {
    UpdateFilesList();
    FShown = true;
}

// Reports changed levels to the application. Wrapped in Announcing, so that this window's own
// follower does not rebuild the lists in the middle of the caller's work.
void TFormLM2::FireLevelEvent() {
    TCADApplication* app = App();
    if (!app || !afile) return;
    Announcing([&] { app->LevelsChanged(*afile); });
}

void TFormLM2::Announcing(const std::function<void()>& change) {
    // The earlier value is put back instead of false, so an announcement nested in another does
    // not end the outer one too soon.
    const bool was = FAnnouncing;
    FAnnouncing = true;
    change();
    FAnnouncing = was;
}

void TFormLM2::RefreshViews() {
    if (TCADApplication* app = App()) app->CommandManager().Execute("view refresh all");
}

// Refills the files list and decides which drawing the window shows. With A active and B being
// looked at, a change elsewhere leaves B in place; once B is closed, or while the window is
// hidden, the choice falls back to A.
void TFormLM2::UpdateFilesList() {
    TCADApplication* app = App();
    if (!app) return;
    FFilling = true;
    cxListFiles->clear();
    bool stillOpen = false;
    for (std::int32_t i = 0; i < app->Files.Count(); ++i) {
        TPLFileRec* r = app->Files.FileRecByIndex(i);
        if (!r || !r->plFile) continue;
        auto* it = new QTreeWidgetItem(cxListFiles, {Q(r->ShortName), QString::number(r->plFile->FileId())});
        it->setData(0, RoleFileId, r->plFile->FileId());
        // Compares the pointers without reading through afile, which may belong to a drawing
        // closed in the meantime. It must not be dereferenced before the next decision below.
        stillOpen = stillOpen || r->plFile == afile;
    }
    FFilling = false;
    // Can leave afile null when no drawing is active; the levels are then cleared.
    if (!FShown || !isVisible() || !stillOpen) afile = app->ActiveFile();
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; afile && i < cxListFiles->topLevelItemCount(); ++i)
        if (cxListFiles->topLevelItem(i)->data(0, RoleFileId).toInt() == afile->FileId())
            row = cxListFiles->topLevelItem(i);
    if (row && cxListFiles->currentItem() != row) {
        // Selecting the row would otherwise call UpdateLevelsTree through the signal, and the call
        // below would build the tree a second time.
        FFilling = true;
        cxListFiles->setCurrentItem(row);
        FFilling = false;
    }
    UpdateLevelsTree();
}

void TFormLM2::cxListFilesFocusedNodeChanged() {
    TCADApplication* app = App();
    QTreeWidgetItem* it = cxListFiles->currentItem();
    // Looked up by the id stored in the row, so the list holds no pointers to drawings. No current
    // row means no drawing.
    afile = app && it ? app->Files.FilebyID(it->data(0, RoleFileId).toInt()) : nullptr;
    UpdateLevelsTree();
}

void TFormLM2::UpdateLevelsTree() {
    // The row focused before, found again by its names.
    std::vector<std::string> focused;
    // Walks from the row up to the root and puts each name in front, so the path reads from the
    // top: a row "Wall" under "House" gives {"House", "Wall"}. Items cannot be remembered
    // themselves, as clear() deletes them.
    for (const QTreeWidgetItem* it = cxListLevels->currentItem(); it; it = it->parent())
        focused.insert(focused.begin(), it->text(colName).toStdString());
    // From here on signals are ignored and painting is off. Both have to be undone on every way
    // out, including the early return without a drawing.
    FFilling = true;
    cxListLevels->setUpdatesEnabled(false);
    cxListLevels->clear();
    FItems.clear();
    if (!afile) {
        // Emptied together with FItems, as the two must have the same length.
        FTree = {};
        StatusFile->clear();
        StatusActive->clear();
        StatusCount->clear();
        cxListLevels->setUpdatesEnabled(true);
        FFilling = false;
        return;
    }
    TLevelsInfo& li = afile->LevelsInfo();
    FTree.Build(*afile, LevelElementCounts(*afile));
    const std::vector<TLevelTree::TRow>& rows = FTree.Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TLevelTree::TRow& r = rows[i];
        // Relies on a parent standing before its children in the rows: its item is already in
        // FItems when a child needs it. A negative Parent means the top level.
        auto* item = r.Parent < 0 ? new QTreeWidgetItem(cxListLevels)
                                  : new QTreeWidgetItem(FItems[static_cast<std::size_t>(r.Parent)]);
        FItems.push_back(item);
        item->setText(colName, Q(r.Name));
        item->setData(colName, RoleRow, static_cast<int>(i));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Rows with a negative number are groups without a level of their own. They get no
        // RoleNumber, by which IsGroupRow recognises them, no editing, and a bold name.
        if (r.Number >= 0) {
            item->setData(colName, RoleNumber, r.Number);
            item->setText(colNumber, QString::number(r.Number));
            item->setText(colDescription, Q(r.Description));
            item->setText(colCount, QString::number(r.Count));
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        }
        ShowSwitch(item, r.Visible);
        QFont f = item->font(colName);
        f.setBold(r.Number < 0);
        item->setFont(colName, f);
    }
    cxListLevels->expandAll();
    QString shortName;
    if (QTreeWidgetItem* fr = cxListFiles->currentItem()) shortName = fr->text(0);
    StatusFile->setText(Tr("Файл:") + " " + shortName);
    StatusCount->setText(Tr("Слоев") + " " + QString::number(FTree.ExistingLevels()));
    // An active index beyond the list gives an empty name instead of an access past its end.
    const std::string activeName = li.ActiveLevel < li.Levels.size() ? li.Levels[li.ActiveLevel].Name : std::string();
    StatusActive->setText(Tr("Активный слой:") + " " + Q(activeName));
    // Signals are still ignored here, so the path field is filled by the explicit call at the end,
    // whether or not the old row was found. After a rename the old path may be gone; RenameClick
    // then sets the focus by number.
    if (QTreeWidgetItem* again = focused.empty() ? nullptr : RowAt(focused)) cxListLevels->setCurrentItem(again);
    cxListLevels->setUpdatesEnabled(true);
    // Has to come after the items are filled, since the widths are measured from their texts.
    FitColumns();
    FFilling = false;
    cxListLevelsFocusedNodeChanged();
}

// Until the user sets a column's width, the columns fit the tree's width: each as wide as its header
// and its texts, the description taking what is left. When that is too little, the files list first
// gives up width down to its own texts (unless the user moved the splitter; it takes it back as the
// window grows), then the name column down to its header (longer names are elided). Once the user set a width, fills only widen a column that
// its texts outgrow.
void TFormLM2::FitColumns() {
    const QAbstractItemView* view = cxListLevels;  // the tree's own sizing, public through its base
    QHeaderView* header = cxListLevels->header();
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int columns = cxListLevels->columnCount();
    std::vector<int> captions(static_cast<std::size_t>(columns)), need(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        const auto i = static_cast<std::size_t>(c);
        captions[i] = header->fontMetrics().horizontalAdvance(cxListLevels->headerItem()->text(c)) + margin;
        // The width a column needs: its widest text or its caption, whichever is larger.
        need[i] = std::max(view->sizeHintForColumn(c), captions[i]);
    }
    // Set for as long as widths are changed, so that neither the header signal nor OnResize
    // reacts; both exits clear it.
    FFitting = true;
    if (FColumnsSetByUser) {
        for (int c = 0; c < columns; ++c)
            if (cxListLevels->columnWidth(c) < need[static_cast<std::size_t>(c)])
                cxListLevels->setColumnWidth(c, need[static_cast<std::size_t>(c)]);
        FFitting = false;
        return;
    }
    int others = 0;  // the columns that keep their need
    for (int c = 0; c < columns; ++c)
        if (c != colName && c != colDescription) others += need[static_cast<std::size_t>(c)];
    int width = cxListLevels->viewport()->width();
    // The files list: its designed width when the level columns fit beside it, else narrower, down to its
    // names (until the user moves the splitter).
    if (!FSplitterMoved && Splitter1 && Splitter1->count() == 2) {
        QList<int> sizes = Splitter1->sizes();
        const int total = sizes[0] + sizes[1];
        // The last term is the part of the pane the viewport does not get, such as the frame and a
        // scroll bar. With needs of 120 for the name, 150 for the description, 180 for the others,
        // a pane of 423 and a viewport of 400, the tree needs 180 + 120 + 150 + 23 = 473.
        const int treeNeed = others + need[colName] + need[colDescription] + (sizes[1] - width);
        const int filesNeed = std::max(static_cast<const QAbstractItemView*>(cxListFiles)->sizeHintForColumn(0),
                                       cxListFiles->header()->sectionSizeHint(0)) +
                              2 * cxListFiles->frameWidth();
        // Of a total of 600 that leaves 127 for the files list, which is used if its own need is
        // no more than that. The inner min keeps the lower bound from exceeding the upper one,
        // which std::clamp does not allow.
        const int files = std::clamp(total - treeNeed, std::min(filesNeed, kFilesWidth), kFilesWidth);
        if (total > 0 && files != sizes[0]) {
            // The viewport width was read before the splitter moves, so the gain is added by hand:
            // 400 + (177 - 127) = 450.
            width += sizes[0] - files;
            Splitter1->setSizes({files, total - files});
        }
    }
    // With 450 available the description gets max(150, 450 - 180 - 120) = 150 and the name its
    // full 120. With 380 the description stays at 150 and the name shrinks to 380 - 180 - 150 =
    // 50, though never below its caption; beyond that the tree scrolls.
    const int description = std::max(need[colDescription], width - others - need[colName]);
    const int name = std::max(captions[colName], std::min(need[colName], width - others - description));
    for (int c = 0; c < columns; ++c)
        cxListLevels->setColumnWidth(c, c == colName          ? name
                                        : c == colDescription ? description
                                                              : need[static_cast<std::size_t>(c)]);
    FFitting = false;
}

bool TFormLM2::RowVisible(const QTreeWidgetItem* row) { return row && row->checkState(colVisible) == Qt::Checked; }
// A null row counts as a group, so callers that need a level can skip a separate null test.
bool TFormLM2::IsGroupRow(const QTreeWidgetItem* row) { return !row || !row->data(colName, RoleNumber).isValid(); }
// Gives -1 for a group row and for null.
int TFormLM2::RowNumber(const QTreeWidgetItem* row) {
    return IsGroupRow(row) ? -1 : row->data(colName, RoleNumber).toInt();
}

// Accepts the stored index only if FItems at that place leads back to the same item; otherwise the
// answer is -1. Callers test for that before they index FTree.Rows().
int TFormLM2::TreeRow(const QTreeWidgetItem* row) const {
    if (!row) return -1;
    const QVariant v = row->data(colName, RoleRow);
    const int r = v.isValid() ? v.toInt() : -1;
    return r >= 0 && r < static_cast<int>(FItems.size()) && FItems[static_cast<std::size_t>(r)] == row ? r : -1;
}

// The reverse of TreeRow. An index outside the rows gives null, so LevelRow and RowAt can pass on
// the result of a search directly.
QTreeWidgetItem* TFormLM2::Item(int row) const {
    return row >= 0 && row < static_cast<int>(FItems.size()) ? FItems[static_cast<std::size_t>(row)] : nullptr;
}

// Setting the check state raises itemChanged, which would be taken for a click, so FFilling is set
// meanwhile. The former value is restored and not simply cleared, because UpdateLevelsTree calls
// this in the middle of its own filling.
void TFormLM2::ShowSwitch(QTreeWidgetItem* row, bool on) {
    const bool filling = FFilling;
    FFilling = true;
    row->setCheckState(colVisible, on ? Qt::Checked : Qt::Unchecked);
    row->setIcon(colName, VisibilityIcon(on));
    FFilling = filling;
}

void TFormLM2::ShowSwitches() {
    // Goes over all rows and not just the clicked one, so rows whose state changed along with it
    // are shown correctly too.
    for (std::size_t i = 0; i < FItems.size(); ++i) ShowSwitch(FItems[i], FTree.Rows()[i].Visible);
}

QTreeWidgetItem* TFormLM2::LevelRow(int number) const { return Item(FTree.LevelRow(number)); }

QTreeWidgetItem* TFormLM2::RowAt(const std::vector<std::string>& path) const { return Item(FTree.RowAt(path)); }

std::string TFormLM2::RowPath(const QTreeWidgetItem* row) const { return FTree.Path(TreeRow(row)); }

// Shows the current row's path in the edit field, or clears the field without a row. Any text
// typed there and not applied is lost.
void TFormLM2::cxListLevelsFocusedNodeChanged() {
    QTreeWidgetItem* it = cxListLevels->currentItem();
    cxButtonEdit1->setText(it ? Q(RowPath(it)) : QString());
}

// Flips the state held in FTree and not that of the check box. It therefore serves a click on the
// image, where the box is still unchanged, as well as a click on the box, where it has already
// changed.
void TFormLM2::ToggleRowVisibility(QTreeWidgetItem* row) {
    const int r = TreeRow(row);
    if (r < 0 || !afile) return;
    // The drawing announces the change; this window shows it as made.
    Announcing([&] { FTree.SetVisible(r, !FTree.Rows()[static_cast<std::size_t>(r)].Visible); });
    ShowSwitches();
    RefreshViews();
}

void TFormLM2::SetAllVisible(bool on) {
    Announcing([&] { FTree.SetAllVisible(on); });
    ShowSwitches();
    RefreshViews();
}

void TFormLM2::SetDescription(const std::string& text) {
    if (afile) FTree.SetDescription(TreeRow(cxListLevels->currentItem()), text);
}

void TFormLM2::C1Click() {
    if (!afile) return;
    // The drawing announces the change: the attributes new elements take follow it.
    bool made = false;
    Announcing([&] { made = FTree.MakeActive(TreeRow(cxListLevels->currentItem())); });
    // If the row could not be made active, the status line keeps the old level's name.
    if (!made) return;
    const TLevelsInfo& li = afile->LevelsInfo();
    StatusActive->setText(Tr("Активный слой:") + " " + Q(li.Levels[li.ActiveLevel].Name));
}

// Does nothing if no row shows this level number.
void TFormLM2::FocusLevel(int number) {
    if (QTreeWidgetItem* r = LevelRow(number)) {
        cxListLevels->setCurrentItem(r);
        cxListLevels->scrollToItem(r);
    }
}

void TFormLM2::RenameClick() {
    const int row = TreeRow(cxListLevels->currentItem());
    TCADApplication* app = App();
    if (row < 0 || !afile || !app) return;
    // The result is the number of the level to focus, or none if the name is taken. In that case
    // the typed path stays in the field to be corrected, since nothing is rebuilt.
    const std::optional<int> focus = FTree.Rename(row, cxButtonEdit1->text().toStdString());
    if (!focus) {
        app->Ui().ShowMessage(TMessageKind::Warning, "", L("В этом файле уже есть слой с таким именем!"));
        return;
    }
    UpdateLevelsTree();
    // Works on the items just built, so it has to follow UpdateLevelsTree.
    FocusLevel(*focus);
    FireLevelEvent();
}

// Drops a typed path by writing the current row's path again.
void TFormLM2::RestoreClick() { cxListLevelsFocusedNodeChanged(); }

void TFormLM2::N1Click() {
    // Brings the files list up to date first, so the level is added to a drawing that is still
    // open.
    UpdateFilesList();
    TCADApplication* app = App();
    QTreeWidgetItem* fr = cxListFiles->currentItem();
    TPLFile* f = app && fr ? app->Files.FilebyID(fr->data(0, RoleFileId).toInt()) : nullptr;
    if (!f) return;
    const int n = f->AddLevel();
    // AddLevel gives the new level's index, which also goes into its name: index 12 gives "Новый
    // слой 12".
    f->LevelsInfo().Levels[static_cast<std::size_t>(n)].Name = L("Новый слой") + " " + std::to_string(n);
    FireLevelEvent();
    UpdateLevelsTree();
    FocusLevel(n);
}

void TFormLM2::N2Click() {
    TCADApplication* app = App();
    std::vector<int> sel;
    for (QTreeWidgetItem* it : cxListLevels->selectedItems())
        if (const int r = TreeRow(it); r >= 0) sel.push_back(r);
    if (!app || !afile || sel.empty()) return;
    // Rows are in the tree's order, each before its children.
    std::sort(sel.begin(), sel.end());
    const int total = static_cast<int>(FItems.size());
    int lookAt = -1;
    if (sel.size() == 1) {
        const int p = sel.front();
        // Chosen before the deletion, as an index into the rows left afterwards. Of 10 rows,
        // deleting row 4 leaves its successor at 4, while deleting the last row, 9, points to 8.
        lookAt = p < total - 1 ? p : p - 1;
    } else {
        const int last = sel.back();
        // For several rows the same idea with the last one: deleting 2 and 3 of 10 gives 3, since
        // 3 < 8. Deleting 2, 3 and 7 gives 1, the row before the first, since 7 < 7 fails. If row
        // 0 is the first, the result can be -1, and nothing is scrolled.
        lookAt = last < total - static_cast<int>(sel.size()) ? last : sel.front() - 1;
    }
    TLevelTree::TDeletion done = TLevelTree::TDeletion::NothingDeleted;
    // The rows stay as they are while the drawing announces an active level that went.
    Announcing([&] {
        // The callback deletes one level. An exception ends up in the error log and as a false
        // result, so it does not leave through Announcing, which resets its flag only after a
        // normal return.
        done = FTree.Delete(sel, [&](int number) {
            try {
                return DeleteLevelWithParts(*afile, number);
            } catch (const std::exception& ex) {
                app->ToErrorLog(ex.what());
                return false;
            }
        });
    });
    // On refusal the window leaves its rows and selection alone and does not announce anything;
    // the message differs for one row and for several.
    if (done == TLevelTree::TDeletion::Refused) {
        app->Ui().ShowMessage(TMessageKind::Warning, "",
                              sel.size() == 1
                                  ? L("Операция отменена. Удаляемый слой или вложенный слой содержит элементы")
                                  : L("Операция отменена. Удаляемые слои содержат элементы"));
        return;
    }
    if (done == TLevelTree::TDeletion::NothingDeleted) {
        // No level was deleted, so there is nothing to announce; the rows are merely built again.
        UpdateLevelsTree();
        return;
    }
    FireLevelEvent();
    UpdateLevelsTree();
    const std::vector<QTreeWidgetItem*> after = AllTreeRows(*cxListLevels);
    // More rows can disappear than were selected, for example those below a deleted one, so the
    // index is checked against the new row count.
    if (lookAt >= 0 && lookAt < static_cast<int>(after.size())) cxListLevels->scrollToItem(after[lookAt]);
}

}  // namespace cvp
