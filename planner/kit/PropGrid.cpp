/*
 * Shows each level as a `QTreeWidget` in one stack under a shared caption label. `AddLevel` makes
 * a hidden tree, `FillLevel` rebuilds its rows and `ShowLevel` brings it to the front as the
 * active level. A row is a top-level item with one child, whose item widget is either the detail
 * table or a label; `Detail` and `DetailEmptyText` rely on that shape. An edit travels from the
 * table's `itemChanged` to `OnValueChanged`.
 */
#include "planner/kit/PropGrid.h"

#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cvp {

namespace {
// Name of the dynamic property set on both kinds of detail widget, so the empty text can be read
// without knowing which kind a row has.
const char* const kEmptyText = "propGridEmptyText";
}  // namespace

int TPropGridLevel::RowCount() const { return FTree->topLevelItemCount(); }
// The item is used unchecked here and in `RowExpanded`: row must lie between 0 and `RowCount()` -
// 1. `Detail` and `DetailEmptyText` accept a row outside that range.
QString TPropGridLevel::RowText(int row) const { return FTree->topLevelItem(row)->text(0); }
bool TPropGridLevel::RowExpanded(int row) const { return FTree->topLevelItem(row)->isExpanded(); }

QTableWidget* TPropGridLevel::Detail(int row) const {
    QTreeWidgetItem* master = FTree->topLevelItem(row);
    if (!master || master->childCount() == 0) return nullptr;
    // The cast yields null for the label of a row without a view, which is how callers tell the
    // two kinds apart.
    return qobject_cast<QTableWidget*>(FTree->itemWidget(master->child(0), 0));
}

QString TPropGridLevel::DetailEmptyText(int row) const {
    QTreeWidgetItem* master = FTree->topLevelItem(row);
    if (!master || master->childCount() == 0) return {};
    QWidget* w = FTree->itemWidget(master->child(0), 0);
    return w ? w->property(kEmptyText).toString() : QString();
}

TPropGrid::TPropGrid(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FCaption = new QLabel(this);
    FStack = new QStackedWidget(this);
    layout->addWidget(FCaption);
    layout->addWidget(FStack, 1);
}

TPropGrid::~TPropGrid() = default;

void TPropGrid::ClearLevels() {
    FActive = nullptr;
    // A level does not own its tree, so the tree is deleted here, and before the level: the
    // tables' change handlers hold a reference to the level.
    for (auto& level : FLevels) delete level->FTree;
    FLevels.clear();
}

TPropGridLevel* TPropGrid::FindLevel(const void* tag) const {
    for (const auto& level : FLevels)
        if (level->Tag == tag) return level.get();
    return nullptr;
}

// The returned reference stays valid while more levels are added, because the vector holds
// pointers; `ClearLevels` ends it. Tags are not checked for duplicates, and `FindLevel` returns
// the first match.
TPropGridLevel& TPropGrid::AddLevel(const void* tag) {
    auto level = std::make_unique<TPropGridLevel>();
    level->Tag = tag;
    level->FTree = new QTreeWidget(FStack);
    level->FTree->setHeaderHidden(true);
    level->FTree->setColumnCount(1);
    level->FTree->setSelectionMode(QAbstractItemView::NoSelection);
    level->FTree->setFocusPolicy(Qt::NoFocus);
    level->FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FStack->addWidget(level->FTree);
    level->FTree->hide();
    FLevels.push_back(std::move(level));
    return *FLevels.back();
}

void TPropGrid::ShowLevel(TPropGridLevel& level) {
    // Visibility is set explicitly because the stack makes the first added tree current by itself:
    // after `AddLevel` has hidden it, `setCurrentWidget` alone would see no change and leave it
    // hidden.
    for (auto& l : FLevels) l->FTree->setVisible(l.get() == &level);
    FStack->setCurrentWidget(level.FTree);
    FActive = &level;
    FCaption->setText(level.Caption);
}

QString TPropGrid::Caption() const { return FActive ? FActive->Caption : QString(); }

void TPropGrid::SetCaption(const QString& caption) {
    // Stored in the active level too, so the caption returns when that level is shown again.
    // Without an active level only the label changes.
    if (FActive) FActive->Caption = caption;
    FCaption->setText(caption);
}

void TPropGrid::FillLevel(TPropGridLevel& level, const std::vector<TRowData>& rows, const TGridStyle& headerStyle) {
    QTreeWidget* tree = level.FTree;
    tree->setUpdatesEnabled(false);
    // Removes the previous rows with their detail widgets, so a pointer obtained from `Detail`
    // must not be kept across a refill.
    tree->clear();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const TRowData& data = rows[static_cast<std::size_t>(i)];
        auto* master = new QTreeWidgetItem(tree, {data.Caption});
        master->setBackground(0, headerStyle.Color);
        master->setForeground(0, headerStyle.TextColor);
        master->setFont(0, headerStyle.Font);
        auto* holder = new QTreeWidgetItem(master);
        if (!data.View) {
            auto* empty = new QLabel(QString::fromUtf8(kNoView), tree);
            empty->setProperty(kEmptyText, QString::fromUtf8(kNoView));
            tree->setItemWidget(holder, 0, empty);
        } else {
            auto* table = new QTableWidget(tree);
            table->setProperty(kEmptyText, QString());
            table->blockSignals(true);
            table->setColumnCount(static_cast<int>(data.ColumnCaptions.size()));
            QStringList captions;
            for (const auto& c : data.ColumnCaptions) captions << c;
            table->setHorizontalHeaderLabels(captions);
            table->setRowCount(static_cast<int>(data.Values.size()));
            for (int r = 0; r < table->rowCount(); ++r) {
                const auto& values = data.Values[static_cast<std::size_t>(r)];
                // Bounded by both sizes: with two captions, a record of three values loses the
                // third, and a record of one leaves the second cell without an item.
                for (int c = 0; c < static_cast<int>(values.size()) && c < table->columnCount(); ++c) {
                    auto* cell = new QTableWidgetItem();
                    // The edit role keeps the value's own type, so a number stays a number for the
                    // cell's editor and for the value reported after an edit.
                    cell->setData(Qt::EditRole, values[static_cast<std::size_t>(c)]);
                    if (!data.View->Editable) cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
                    table->setItem(r, c, cell);
                }
            }
            table->horizontalHeader()->setMinimumSectionSize(data.View->MinimumColumnWidth);
            table->verticalHeader()->hide();
            table->blockSignals(false);
            // Connected after the cells are filled. The captured i is the master row's index,
            // which holds until the next fill replaces the table.
            connect(table, &QTableWidget::itemChanged, this, [this, &level, i, table](QTableWidgetItem* item) {
                if (!OnValueChanged) return;
                const int record = table->row(item), column = table->column(item);
                if (record < 0 || column < 0) return;
                OnValueChanged(level, i, record, column, item->data(Qt::EditRole));
            });
            tree->setItemWidget(holder, 0, table);
        }
        master->setExpanded(data.Expanded);
    }
    tree->setUpdatesEnabled(true);
}

}  // namespace cvp
