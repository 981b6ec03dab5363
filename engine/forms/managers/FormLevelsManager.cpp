#include "engine/forms/managers/FormLevelsManager.h"
#include "engine/forms/managers/ManagerControls.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/AppUi.h"
#include "engine/elements/PLComplexElement.h"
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

constexpr int RoleNumber = Qt::UserRole;  // the level number of a level row; none on a group row
constexpr int RoleFileId = Qt::UserRole;

// Image 0: switched off, image 1: switched on.
QIcon VisibilityIcon(bool on) {
    static const QIcon icons[2] = {[] {
                                       QPixmap p(16, 16);
                                       p.fill(Qt::transparent);
                                       QPainter g(&p);
                                       g.setPen(QPen(Qt::gray, 1.5));
                                       g.drawEllipse(2, 5, 12, 6);
                                       g.drawLine(2, 13, 14, 3);
                                       return QIcon(p);
                                   }(),
                                   [] {
                                       QPixmap p(16, 16);
                                       p.fill(Qt::transparent);
                                       QPainter g(&p);
                                       g.setRenderHint(QPainter::Antialiasing);
                                       g.setPen(QPen(QColor(0, 90, 160), 1.5));
                                       g.drawEllipse(2, 5, 12, 6);
                                       g.setBrush(QColor(0, 90, 160));
                                       g.drawEllipse(6, 6, 4, 4);
                                       return QIcon(p);
                                   }()};
    return icons[on ? 1 : 0];
}

void RecomputeGlobalDisplay(TLevelInfo& l) {
    l.GlobalDisplay = std::all_of(l.ViewVisible.begin(), l.ViewVisible.end(), [](bool b) { return b; });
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
        QTreeWidget::resizeEvent(e);
        if (OnResize) OnResize();
    }
    void mousePressEvent(QMouseEvent* e) override {
        QTreeWidgetItem* it = itemAt(e->pos());
        if (it && OnImageClick) {
            const QRect r = visualItemRect(it);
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

std::vector<std::string> LevelNameParts(const std::string& name) {
    const std::string s = name.substr(0, name.find('\0'));
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == '\\') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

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
    connect(cxListLevels->header(), &QHeaderView::sectionResized, this, [this] {
        if (!FFitting) FColumnsSetByUser = true;
    });
    connect(split, &QSplitter::splitterMoved, this, [this] { FSplitterMoved = true; });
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
    for (QAction* a : {N1, N2}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        cxListLevels->addAction(a);
    }
    // "Сохранить" saves the drawing: changes of the level table reach the file only with a save.
    N8->setVisible(false);

    connect(cxListFiles, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FFilling) cxListFilesFocusedNodeChanged();
    });
    connect(cxListLevels, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FFilling) cxListLevelsFocusedNodeChanged();
    });
    connect(cxListLevels, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* it, int col) {
        if (FFilling || it != cxListLevels->currentItem()) return;
        if (col == colDescription) SetDescription(it->text(colDescription).toStdString());
        if (col == colVisible && (it->checkState(colVisible) == Qt::Checked) != RowVisible(it)) ToggleRowVisibility(it);
    });
    connect(cxListLevels, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* it, int col) {
        if (it && !IsGroupRow(it) && col != colDescription) C1Click();
    });
    tree->OnImageClick = [this](QTreeWidgetItem* it) { ToggleRowVisibility(it); };
    connect(cxListLevels, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QTreeWidgetItem* it = cxListLevels->itemAt(p);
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

    FFilesFollower = std::make_unique<TFilesListFollower>([this] { UpdateFilesList(); });
    LocStrings().LocalizeForm(this);
    resize(600, 360);
}

TFormLM2::~TFormLM2() = default;

TCADApplication* TFormLM2::App() const { return CADApplication(); }

void TFormLM2::showEvent(QShowEvent* event) {
    TAppChildForm::showEvent(event);
    FormShow();
}

void TFormLM2::FormShow() {
    UpdateFilesList();
    FShown = true;
}

void TFormLM2::FireLevelEvent() {
    TCADApplication* app = App();
    if (app && app->OnChangeLevels) app->OnChangeLevels(*app);
}

void TFormLM2::RefreshViews() {
    if (TCADApplication* app = App()) app->CommandManager().Execute("view refresh all");
}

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
        stillOpen = stillOpen || r->plFile == afile;
    }
    FFilling = false;
    if (!FShown || !isVisible() || !stillOpen) afile = app->ActiveFile();
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; afile && i < cxListFiles->topLevelItemCount(); ++i)
        if (cxListFiles->topLevelItem(i)->data(0, RoleFileId).toInt() == afile->FileId())
            row = cxListFiles->topLevelItem(i);
    if (row && cxListFiles->currentItem() != row) {
        FFilling = true;
        cxListFiles->setCurrentItem(row);
        FFilling = false;
    }
    UpdateLevelsTree();
}

void TFormLM2::cxListFilesFocusedNodeChanged() {
    TCADApplication* app = App();
    QTreeWidgetItem* it = cxListFiles->currentItem();
    afile = app && it ? app->Files.FilebyID(it->data(0, RoleFileId).toInt()) : nullptr;
    UpdateLevelsTree();
}

QTreeWidgetItem* TFormLM2::FindOrCreatePath(const std::vector<std::string>& parts, int level) {
    TLevelInfo& l = afile->LevelsInfo().Levels[static_cast<std::size_t>(level)];
    QTreeWidgetItem* parent = nullptr;
    const int n = static_cast<int>(parts.size());
    for (int j = 0; j < n; ++j) {
        const int r = n - 1 - j;
        const QString name = Q(parts[static_cast<std::size_t>(j)]);
        QTreeWidgetItem* found = nullptr;
        const int count = parent ? parent->childCount() : cxListLevels->topLevelItemCount();
        for (int k = 0; k < count && !found; ++k) {
            QTreeWidgetItem* c = parent ? parent->child(k) : cxListLevels->topLevelItem(k);
            if (c->text(colName) == name) found = c;
        }
        if (!found) {
            found = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(cxListLevels);
            found->setText(colName, name);
            found->setFlags(found->flags() | Qt::ItemIsUserCheckable);
        }
        SetRowVisible(found, r < 8 ? l.ViewVisible[static_cast<std::size_t>(r)] : true);
        parent = found;
    }
    return parent;
}

void TFormLM2::UpdateLevelsTree() {
    FFilling = true;
    cxListLevels->setUpdatesEnabled(false);
    cxListLevels->clear();
    if (!afile) {
        StatusFile->clear();
        StatusActive->clear();
        StatusCount->clear();
        cxListLevels->setUpdatesEnabled(true);
        FFilling = false;
        return;
    }
    TLevelsInfo& li = afile->LevelsInfo();
    int existing = 0;
    int first = -1;
    for (std::size_t i = 0; i < li.Levels.size(); ++i)
        if (li.Levels[i].Exist) {
            ++existing;
            if (first < 0) first = static_cast<int>(i);
        }
    if ((li.ActiveLevel >= li.Levels.size() || !li.Levels[li.ActiveLevel].Exist) && first >= 0)
        li.ActiveLevel = static_cast<std::uint16_t>(first);
    for (std::size_t i = 0; i < li.Levels.size(); ++i) {
        TLevelInfo& l = li.Levels[i];
        if (!l.Exist) continue;
        QTreeWidgetItem* leaf = FindOrCreatePath(LevelNameParts(l.Name), static_cast<int>(i));
        leaf->setData(colName, RoleNumber, l.Number);
        leaf->setText(colNumber, QString::number(l.Number));
        leaf->setText(colDescription, Q(l.Description));
        leaf->setFlags(leaf->flags() | Qt::ItemIsEditable);
        RecomputeGlobalDisplay(l);
    }
    std::map<int, int> counts;
    std::int32_t id = 0;
    for (bool more = afile->FirstElement(id, false); more; more = afile->NextElement(id, false))
        if (TPLElement* e = afile->GetElement(id))
            if (e->Level() < li.Levels.size()) ++counts[e->Level()];
    for (QTreeWidgetItem* row : AllRows()) {
        if (!IsGroupRow(row)) row->setText(colCount, QString::number(counts[RowNumber(row)]));
        row->setIcon(colName, VisibilityIcon(RowVisible(row)));
        QFont f = row->font(colName);
        f.setBold(IsGroupRow(row));
        row->setFont(colName, f);
    }
    cxListLevels->expandAll();
    QString shortName;
    if (QTreeWidgetItem* fr = cxListFiles->currentItem()) shortName = fr->text(0);
    StatusFile->setText(Tr("Файл:") + " " + shortName);
    StatusCount->setText(Tr("Слоев") + " " + QString::number(existing));
    const std::string activeName = li.ActiveLevel < li.Levels.size() ? li.Levels[li.ActiveLevel].Name : std::string();
    StatusActive->setText(Tr("Активный слой:") + " " + Q(activeName));
    cxListLevels->setUpdatesEnabled(true);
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
        need[i] = std::max(view->sizeHintForColumn(c), captions[i]);
    }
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
        const int treeNeed = others + need[colName] + need[colDescription] + (sizes[1] - width);
        const int filesNeed = std::max(static_cast<const QAbstractItemView*>(cxListFiles)->sizeHintForColumn(0),
                                       cxListFiles->header()->sectionSizeHint(0)) +
                              2 * cxListFiles->frameWidth();
        const int files = std::clamp(total - treeNeed, std::min(filesNeed, kFilesWidth), kFilesWidth);
        if (total > 0 && files != sizes[0]) {
            width += sizes[0] - files;
            Splitter1->setSizes({files, total - files});
        }
    }
    const int description = std::max(need[colDescription], width - others - need[colName]);
    const int name = std::max(captions[colName], std::min(need[colName], width - others - description));
    for (int c = 0; c < columns; ++c)
        cxListLevels->setColumnWidth(c, c == colName          ? name
                                        : c == colDescription ? description
                                                              : need[static_cast<std::size_t>(c)]);
    FFitting = false;
}

std::vector<QTreeWidgetItem*> TFormLM2::AllRows() const { return AllTreeRows(*cxListLevels); }

bool TFormLM2::RowVisible(const QTreeWidgetItem* row) { return row && row->checkState(colVisible) == Qt::Checked; }
bool TFormLM2::IsGroupRow(const QTreeWidgetItem* row) { return !row || !row->data(colName, RoleNumber).isValid(); }
int TFormLM2::RowNumber(const QTreeWidgetItem* row) {
    return IsGroupRow(row) ? -1 : row->data(colName, RoleNumber).toInt();
}

void TFormLM2::SetRowVisible(QTreeWidgetItem* row, bool on) {
    const bool filling = FFilling;
    FFilling = true;
    row->setCheckState(colVisible, on ? Qt::Checked : Qt::Unchecked);
    row->setIcon(colName, VisibilityIcon(on));
    FFilling = filling;
}

QTreeWidgetItem* TFormLM2::LevelRow(int number) const {
    for (QTreeWidgetItem* r : AllRows())
        if (RowNumber(r) == number) return r;
    return nullptr;
}

QTreeWidgetItem* TFormLM2::RowAt(const std::vector<std::string>& path) const {
    QTreeWidgetItem* cur = nullptr;
    for (const std::string& p : path) {
        QTreeWidgetItem* next = nullptr;
        const int count = cur ? cur->childCount() : cxListLevels->topLevelItemCount();
        for (int k = 0; k < count && !next; ++k) {
            QTreeWidgetItem* c = cur ? cur->child(k) : cxListLevels->topLevelItem(k);
            if (c->text(colName).toStdString() == p) next = c;
        }
        if (!next) return nullptr;
        cur = next;
    }
    return cur;
}

std::string TFormLM2::RowPath(const QTreeWidgetItem* row) const {
    std::string path;
    for (const QTreeWidgetItem* r = row; r; r = r->parent())
        path = r->text(colName).toStdString() + (path.empty() ? "" : "\\" + path);
    return path;
}

void TFormLM2::cxListLevelsFocusedNodeChanged() {
    QTreeWidgetItem* it = cxListLevels->currentItem();
    cxButtonEdit1->setText(it ? Q(RowPath(it)) : QString());
}

void TFormLM2::ToggleRowVisibility(QTreeWidgetItem* row) {
    if (!row || !afile) return;
    const bool on = !RowVisible(row);
    SetRowVisible(row, on);
    if (!IsGroupRow(row)) {
        const int n = RowNumber(row);
        auto& levels = afile->LevelsInfo().Levels;
        if (n >= 0 && n < static_cast<int>(levels.size())) {
            levels[static_cast<std::size_t>(n)].ViewVisible[0] = on;
            RecomputeGlobalDisplay(levels[static_cast<std::size_t>(n)]);
        }
    } else {
        WriteBackGroupSwitches();
    }
    RefreshViews();
}

void TFormLM2::WriteBackGroupSwitches() {
    if (!afile) return;
    auto& levels = afile->LevelsInfo().Levels;
    for (QTreeWidgetItem* row : AllRows()) {
        const int n = RowNumber(row);
        if (n < 0 || n >= static_cast<int>(levels.size())) continue;
        TLevelInfo& l = levels[static_cast<std::size_t>(n)];
        l.ViewVisible[0] = RowVisible(row);
        int k = 1;
        for (QTreeWidgetItem* p = row->parent(); p && k < 8; p = p->parent(), ++k)
            l.ViewVisible[static_cast<std::size_t>(k)] = RowVisible(p);
        RecomputeGlobalDisplay(l);
    }
}

void TFormLM2::SetAllVisible(bool on) {
    for (QTreeWidgetItem* row : AllRows()) SetRowVisible(row, on);
    WriteBackGroupSwitches();
    FireLevelEvent();
    RefreshViews();
}

void TFormLM2::SetDescription(const std::string& text) {
    QTreeWidgetItem* it = cxListLevels->currentItem();
    if (!afile || IsGroupRow(it)) return;
    auto& levels = afile->LevelsInfo().Levels;
    const int n = RowNumber(it);
    if (n >= 0 && n < static_cast<int>(levels.size())) levels[static_cast<std::size_t>(n)].Description = text;
}

void TFormLM2::C1Click() {
    QTreeWidgetItem* it = cxListLevels->currentItem();
    if (!afile || IsGroupRow(it)) return;
    TLevelsInfo& li = afile->LevelsInfo();
    const int n = RowNumber(it);
    if (n < 0 || n >= static_cast<int>(li.Levels.size())) return;
    li.ActiveLevel = static_cast<std::uint16_t>(n);
    StatusActive->setText(Tr("Активный слой:") + " " + Q(li.Levels[static_cast<std::size_t>(n)].Name));
    TCADApplication* app = App();
    if (app && afile == app->ActiveFile()) FireLevelEvent();
}

void TFormLM2::FocusLevel(int number) {
    if (QTreeWidgetItem* r = LevelRow(number)) {
        cxListLevels->setCurrentItem(r);
        cxListLevels->scrollToItem(r);
    }
}

void TFormLM2::RenameClick() {
    QTreeWidgetItem* it = cxListLevels->currentItem();
    TCADApplication* app = App();
    if (!it || !afile || !app) return;
    auto& levels = afile->LevelsInfo().Levels;
    const std::string text = cxButtonEdit1->text().toStdString();
    // The new name of every level the rename touches.
    std::map<int, std::string> renamed;
    int focusNumber = -1;
    if (!IsGroupRow(it) && it->childCount() == 0) {
        renamed[RowNumber(it)] = text;
        focusNumber = RowNumber(it);
    } else {
        const QTreeWidgetItem* first = it;
        while (first->childCount() > 0) first = first->child(0);
        focusNumber = RowNumber(first);
        std::function<void(const QTreeWidgetItem*, const std::string&)> rename = [&](const QTreeWidgetItem* g,
                                                                                     const std::string& prefix) {
            if (!IsGroupRow(g) && g == it) renamed[RowNumber(g)] = prefix;
            for (int i = 0; i < g->childCount(); ++i) {
                const QTreeWidgetItem* c = g->child(i);
                const std::string name = prefix + "\\" + c->text(colName).toStdString();
                if (!IsGroupRow(c)) renamed[RowNumber(c)] = name;
                if (c->childCount() > 0) rename(c, name);
            }
        };
        rename(it, text);
    }
    // Every resulting name is checked against the levels that keep theirs (level 0 is not
    // compared); the renamed levels themselves take no part.
    std::vector<std::string> checked{text};
    for (const auto& [n, name] : renamed) checked.push_back(name);
    for (std::size_t i = 1; i < levels.size(); ++i) {
        if (!levels[i].Exist || renamed.count(static_cast<int>(i))) continue;
        const std::string other = utf8::Upper(levels[i].Name);
        for (const std::string& c : checked)
            if (utf8::Upper(c) == other) {
                app->Ui().ShowMessage(TMessageKind::Warning, "", L("В этом файле уже есть слой с таким именем!"));
                return;
            }
    }
    for (const auto& [n, name] : renamed)
        if (n >= 0 && n < static_cast<int>(levels.size())) levels[static_cast<std::size_t>(n)].Name = name;
    UpdateLevelsTree();
    FocusLevel(focusNumber);
    FireLevelEvent();
}

void TFormLM2::RestoreClick() { cxListLevelsFocusedNodeChanged(); }

void TFormLM2::N1Click() {
    UpdateFilesList();
    TCADApplication* app = App();
    QTreeWidgetItem* fr = cxListFiles->currentItem();
    TPLFile* f = app && fr ? app->Files.FilebyID(fr->data(0, RoleFileId).toInt()) : nullptr;
    if (!f) return;
    const int n = f->AddLevel();
    f->LevelsInfo().Levels[static_cast<std::size_t>(n)].Name = "New level " + std::to_string(n);
    FireLevelEvent();
    UpdateLevelsTree();
    FocusLevel(n);
}

int TFormLM2::SubtreeCount(const QTreeWidgetItem* row) const {
    int n = IsGroupRow(row) ? 0 : row->text(colCount).toInt();
    for (int i = 0; i < row->childCount(); ++i) n += SubtreeCount(row->child(i));
    return n;
}

bool TFormLM2::MoveSubElementsOff(int number) {
    // Parts of complex elements whose own records stand on the level take the level of their
    // top-most owner; a part that cannot be moved stops the deletion, which would otherwise
    // erase it from its element together with the level.
    try {
        std::map<std::int32_t, std::int32_t> topOf;  // part id -> its top-level element
        std::int32_t id = 0;
        for (bool more = afile->FirstElement(id, false); more; more = afile->NextElement(id, false)) {
            TPLElement* e = afile->GetElement(id);
            if (!e) continue;
            const std::int32_t top = id;
            std::function<void(TPLElement&)> walk = [&](TPLElement& el) {
                if (auto* c = dynamic_cast<TPLComplexElement*>(&el))
                    for (int i = 0; i < c->Count(); ++i) {
                        topOf[c->GetSubElementID(i)] = top;
                        walk(*c->GetSubElement(i));
                    }
            };
            walk(*e);
        }
        const auto onLevel = [&](std::int32_t eid) {
            std::unique_ptr<TPLElement> rec = afile->getElementFromFile(eid);
            return rec && rec->Level() == number;
        };
        std::vector<std::int32_t> parts;
        std::set<std::int32_t> owners;
        for (const auto& [part, top] : topOf)
            if (onLevel(part)) {
                parts.push_back(part);
                owners.insert(top);
            }
        for (std::int32_t top : owners) {
            TPLElement* e = afile->GetElement(top);
            if (!e) return false;
            std::function<void(TPLElement&)> mark = [&](TPLElement& el) {
                el.SetIsModified(true);
                if (auto* c = dynamic_cast<TPLComplexElement*>(&el)) {
                    for (int i = 0; i < c->Count(); ++i) {
                        c->GetSubElement(i)->SetLevel(e->Level());
                        mark(*c->GetSubElement(i));
                    }
                }
            };
            mark(*e);
            if (afile->SaveElement(*e, true) <= 0) return false;
        }
        for (std::int32_t part : parts)
            if (onLevel(part)) return false;
    } catch (const std::exception& ex) {
        if (TCADApplication* app = App()) app->ToErrorLog(ex.what());
        return false;
    }
    return true;
}

void TFormLM2::DeleteRow(QTreeWidgetItem* row, bool& deleted) {
    for (int i = row->childCount() - 1; i >= 0; --i) DeleteRow(row->child(i), deleted);
    if (row->childCount() > 0) return;
    if (!IsGroupRow(row)) {
        const int n = RowNumber(row);
        if (!MoveSubElementsOff(n)) return;
        afile->RemoveLevel(n);
        if (n < static_cast<int>(afile->LevelsInfo().Levels.size()))
            afile->LevelsInfo().Levels[static_cast<std::size_t>(n)].Exist = false;
        deleted = true;
    }
    delete row;
}

void TFormLM2::N2Click() {
    TCADApplication* app = App();
    QList<QTreeWidgetItem*> sel = cxListLevels->selectedItems();
    if (!app || !afile || sel.isEmpty()) return;
    const std::vector<QTreeWidgetItem*> rows = AllRows();
    auto pos = [&](QTreeWidgetItem* r) {
        return static_cast<int>(std::find(rows.begin(), rows.end(), r) - rows.begin());
    };
    std::sort(sel.begin(), sel.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) { return pos(a) < pos(b); });
    const int total = static_cast<int>(rows.size());
    int lookAt = -1;
    if (sel.size() == 1) {
        const int p = pos(sel.front());
        lookAt = p < total - 1 ? p : p - 1;
    } else {
        const int last = pos(sel.back());
        lookAt = last < total - static_cast<int>(sel.size()) ? last : pos(sel.front()) - 1;
    }
    int count = 0;
    for (QTreeWidgetItem* r : sel) count += SubtreeCount(r);
    if (count > 0) {
        app->Ui().ShowMessage(TMessageKind::Warning, "",
                              sel.size() == 1
                                  ? L("Операция отменена. Удаляемый слой или вложенный слой содержит элементы")
                                  : L("Операция отменена. Удаляемые слои содержат элементы"));
        return;
    }
    bool deleted = false;
    // A row inside another selected row goes with it.
    std::set<QTreeWidgetItem*> chosen(sel.begin(), sel.end());
    for (auto i = sel.size(); i-- > 0;) {
        bool inside = false;
        for (QTreeWidgetItem* p = sel[i]->parent(); p && !inside; p = p->parent()) inside = chosen.count(p) > 0;
        if (!inside) DeleteRow(sel[i], deleted);
    }
    if (!deleted) {
        UpdateLevelsTree();
        return;
    }
    FireLevelEvent();
    UpdateLevelsTree();
    const std::vector<QTreeWidgetItem*> after = AllRows();
    if (lookAt >= 0 && lookAt < static_cast<int>(after.size())) cxListLevels->scrollToItem(after[lookAt]);
}

}  // namespace cvp
