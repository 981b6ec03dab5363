/*
 * Shows a flow table as a two-level tree, groups with their elements beneath, and carries ticks,
 * comments and waste-flow choices from the grid to the model and to listeners. `Build` looks up
 * the flow table and has the builder make columns, apply the saved layout and fill rows; `Rebuild`
 * repeats only the rows. Each node keeps a raw pointer to its model row in column 0, and
 * `FNodeObjects` leads from an object to its node, so both are renewed whenever the rows are.
 * After an edit the grid is refreshed from the model. The building flag and the signal blockers
 * keep the program's own changes from being handled as the user's.
 */
#include "planner/views/CvP.GUI.TableElements.h"

#include "infosystem/uEntities.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsCore.h"
#include "infosystem/uQsObject.h"
#include "infrastructure/CvLogs.h"
#include "planner/kit/CvP.App.Settings.h"
#include "planner/kit/Helper.cxTreeList.h"
#include "planner/kit/StyledDialogs.h"
#include "planner/model/CvP.APP.OIAETablesRules.h"
#include "planner/model/CvP.App.MessageBusObj.h"
#include "planner/model/gui/CvP.Dialogs.h"
#include "planner/model/FlowTable.h"
#include "planner/views/CvP.GUI.FlowObjView.h"
#include "planner/views/CvP.GUI.MainResources.h"
#include "planner/views/CvP.GUI.Table.WasteFlowProperties.h"
#include "planner/views/CvP.GUI.TableElementsCustomize.h"
#include "platform/Format.h"
#include "planner/kit/CvP.Util.Common.h"
#include "infrastructure/QtText.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QIcon>
#include <QPixmap>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>
#include <charconv>

namespace cvp {
namespace {

constexpr int kTagAttribute = 0;
constexpr int kTagInternal = 1;
constexpr int kCheckStateRole = Qt::UserRole + 21;  // the tick last reported for the node
constexpr int kHotWidth = 19;                       // the ranges button at the waste-flow cell's right edge
const char* const kNoWasteFlow = "<Поток отходов не назначен>";

// A number of the variant as a double.
bool Number(const TQsVariant& v, double& out) {
    // Only these two alternatives count as numbers; for anything else the result is false and
    // `out` keeps its value.
    if (const auto* d = std::get_if<double>(&v)) return out = *d, true;
    if (const auto* i = std::get_if<int64_t>(&v)) return out = static_cast<double>(*i), true;
    return false;
}

// Accepts a text only if all of it, apart from outer spaces, is one integer: " 12 " gives 12,
// while "" and "12ab" fail. On "12ab" `out` has already been overwritten, so it must be ignored
// when the result is false.
bool ParseInt(const std::string& text, int& out) {
    std::string t = text;
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    while (!t.empty() && t.back() == ' ') t.pop_back();
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    return ec == std::errc() && end == t.data() + t.size() && !t.empty();
}

// The result has at least one part: "3,120" gives "3" and "120", "3" gives just "3", and an empty
// text gives one empty part. `Load` tells the two forms of a saved value apart by this count.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(sep, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

bool SameText(const std::string& a, const char* b) {
    return QString::fromStdString(a).compare(b, Qt::CaseInsensitive) == 0;
}

// The waste-flow column: the combo of the variant's waste flows, and the ranges mark on a hot cell.
class TWasteFlowDelegate : public QStyledItemDelegate {
public:
    // `base` is the delegate the grid had before. It is borrowed for painting and size hints, so
    // it must outlive this one.
    TWasteFlowDelegate(TTableElementsFrame* frame, QAbstractItemDelegate* base)
        : QStyledItemDelegate(frame), FFrame(frame), FBase(base) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        FBase->paint(painter, option, index);
        // The mark is added on top of the normal cell and only under the mouse; a cell without
        // text has no flow to show ranges for.
        if ((option.state & QStyle::State_MouseOver) && !index.data().toString().isEmpty()) {
            QImage image = dmRes().icPicture("icPicture_PevHover");
            // The picture ends two pixels short of the cell's edge: with the right edge at 199 and
            // a picture 16 wide it covers 182 to 197, inside the strip that `RangesHit` accepts.
            painter->drawImage(QPoint(option.rect.right() - 2 - image.width() + 1,
                                      option.rect.top() + (option.rect.height() - image.height()) / 2),
                               image);
        }
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return FBase->sizeHint(option, index);
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        // Without an editor the cell cannot be changed, which is how a ready chapter locks the
        // waste flow.
        if (!FFrame->FlowColumnEditable()) return nullptr;
        auto* combo = new QComboBox(parent);
        // The null pointer stored with the first entry stands for "no flow", and `setModelData`
        // passes it on in the same form as a real choice.
        combo->addItem(QString::fromUtf8(kNoWasteFlow), QVariant::fromValue<void*>(nullptr));
        for (TCvPWasteFlow* flow : FFrame->WasteFlowChoices())
            combo->addItem(Q(flow->Name()), QVariant::fromValue<void*>(flow));
        return combo;
    }
    // The combo opens on the row's own flow ("<Поток отходов не назначен>" for none).
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        // The entry is found by the flow pointer, not by its name, so flows with equal names stay
        // distinct. A result of -1 falls back to entry 0.
        const int at = combo->findData(QVariant::fromValue<void*>(FFrame->RowWasteFlow(RowAt(index))));
        combo->setCurrentIndex(std::max(at, 0));
        Log::Debug("TTableElementsFrame.WasteFlowEditor", combo->currentText().toStdString());
        combo->showPopup();
    }
    // Only a flow other than the row's own is written: leaving the combo as it opened changes nothing.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        if (combo->currentIndex() < 0) return;
        auto* flow = static_cast<TCvPWasteFlow*>(combo->currentData().value<void*>());
        if (flow == FFrame->RowWasteFlow(RowAt(index))) return;
        // After the editor closes: the choice rebuilds the grid.
        QMetaObject::invokeMethod(
            FFrame, [frame = FFrame, flow] { frame->ChooseWasteFlow(flow); }, Qt::QueuedConnection);
    }

private:
    // The row pointer is stored in column 0 alone, so an index in the waste-flow column has to
    // step over to it first.
    static const TCustomFlowRow* RowAt(const QModelIndex& index) {
        return static_cast<const TCustomFlowRow*>(
            index.siblingAtColumn(0).data(TTableElementsFrame::RowRole).value<void*>());
    }
    TTableElementsFrame* FFrame;
    QAbstractItemDelegate* FBase;
};

// The comment column edits text; every other column of the base delegate edits nothing.
class TReadOnlyDelegate : public QStyledItemDelegate {
public:
    // `editable` points to the frame's own list, not to a copy, so columns created by a later
    // build are honoured without a new delegate.
    TReadOnlyDelegate(QObject* parent, QAbstractItemDelegate* base, std::vector<int>* editable)
        : QStyledItemDelegate(parent), FBase(base), FEditable(editable) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        FBase->paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return FBase->sizeHint(option, index);
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // The nodes are flagged editable as a whole, so this check is what keeps every column
        // outside the list from opening an editor.
        if (!FEditable || std::find(FEditable->begin(), FEditable->end(), index.column()) == FEditable->end())
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

private:
    QAbstractItemDelegate* FBase;
    std::vector<int>* FEditable;
};

}  // namespace

// ---- columns ---------------------------------------------------------------------------------------

TTableColumn* TTableColumns::ColByAtt(const std::string& key) const {
    // The part before '|' is compared: "abc|def" looks for "abc", and a key without '|' is taken
    // whole.
    std::string att = key.substr(0, key.find('|'));
    // Internal columns are created with an empty key, so without this check an empty request would
    // be compared with them and could return one.
    if (att.empty()) return nullptr;
    for (const auto& col : *this)
        if (col->AttID() == att) return col.get();
    return nullptr;
}

// `col` is the logical index in the grid, which stays the same when the user drags a column to
// another place.
TTableColumn* TTableColumns::TableCol(int col) const {
    for (const auto& c : *this)
        if (c->Col() == col) return c.get();
    return nullptr;
}

// ---- builder ---------------------------------------------------------------------------------------

class TTableElementsFrame::TTableBuilder {
public:
    TTableBuilder(TTableElementsFrame* owner, TCvPTKFlow* flow, std::string classID)
        : FOwner(owner), FGrid(owner->Grid()), FTKFlow(flow), FClassID(std::move(classID)) {}

    // The order matters: the saved layout can only be applied to existing columns, the delegates
    // need the final column indexes, and the text columns are fitted to texts that exist only
    // after the rows are built.
    void Execute() {
        TSizing sizing(*FOwner);
        {
            // This silences the grid alone; its header is a separate object and still reports
            // changed section sizes.
            QSignalBlocker block(FGrid);
            FGrid->setUpdatesEnabled(false);
            CreateColumns();
            FGrid->setUpdatesEnabled(true);
        }
        FOwner->Load();
        QHeaderView* header = FGrid->header();
        // The saved layout may have moved the count column, so it is put back to the visual
        // position equal to its own index.
        header->moveSection(header->visualIndex(ColCount), ColCount);
        SetupFlowColumn();
        BuildRows();
        FOwner->FitTextColumns();
    }

    // Builds the rows; a duplicate element row is put in order and the build runs again, once for
    // each pair (bounded by the number of element rows), so every pair is resolved.
    void BuildRows() {
        std::size_t rows = 0;
        for (const auto& g : FOwner->FFlowTable->GroupRows()) rows += g->Rows().size();
        // The flag is reset once per call and not per attempt, so several duplicate pairs lead to
        // one message.
        FReported = false;
        for (std::size_t attempt = 0;; ++attempt) {
            try {
                Rebuild();
                return;
            } catch (const EDuplicateRow& e) {
                Log::Warning("TTableBuilder.Execute", e.what());
                // Each failed attempt has already had one pair put in order. With 5 element rows
                // the attempts 0 to 4 are retried and a sixth failure is passed to the caller, so
                // the loop always ends.
                if (attempt >= rows) throw;
            }
        }
    }

    void Rebuild();

    std::map<int, TCalculatedColumn*> Calculated;  // the column tag: the calculated column it shows
    std::map<std::string, int> FCols;              // key -> grid column

private:
    // The new index is the previous column count, so indexes follow the order in which columns are
    // added.
    int AddColumn(const std::string& caption, int width) {
        int col = FGrid->columnCount();
        FGrid->setColumnCount(col + 1);
        FGrid->headerItem()->setText(col, Q(caption));
        FGrid->header()->resizeSection(col, width);
        return col;
    }

    void CreateColumns() {
        // Everything that holds column indexes is emptied together; a leftover entry would point
        // at a column that now means something else. `FEditableCols` is cleared in place because
        // the delegate holds its address.
        FGrid->clear();
        FGrid->setColumnCount(0);
        FOwner->FColumns.clear();
        FCols.clear();
        Calculated.clear();
        FOwner->FEditableCols.clear();
        // Internal columns have no key and no definition. They are added first and in a fixed
        // order, since the rest of the code addresses them by constants such as `ColCheck` and
        // `ColName`.
        auto internal = [&](const std::string& caption, int width) {
            int col = AddColumn(caption, width);
            FOwner->FColumns.push_back(std::make_unique<TTableColumn>(col, tctInternal, std::string(), nullptr));
        };
        // The tree's indent lives in the first column: the box plus the indent of an element row.
        internal("\u0A8B", 20 + 2 * FGrid->indentation());
        // The check column's header shows the options picture in place of its caption.
        FGrid->headerItem()->setIcon(ColCheck, QIcon(QPixmap::fromImage(dmRes().icPicture("icPicture_Options16"))));
        // The caption text stays in the header item and is only made invisible.
        FGrid->headerItem()->setData(ColCheck, Qt::ForegroundRole, QColor(Qt::transparent));
        internal("№\nп/п", 60);
        internal("Кол-во, шт", 100);
        internal("Наименование", 100);
        FGrid->header()->setMinimumSectionSize(16);

        TQsObject* tableObj = Ostrand().GetQsObject(FClassID);
        if (tableObj) {
            std::string cls = QsVariantToText(tableObj->GetValue(ModelAttGuid("elementClassOIAEguid")));
            if (!cls.empty()) Ostrand().GetCls(cls);
        }
        auto& lists = TTableManager::ColumnLists();
        auto found = lists.find(FClassID);
        // The first build of a class loads the default columns and leaves them in the manager's
        // map, where later builds find them. The table columns keep raw pointers to these
        // definitions, so the entry must not go away while they are in use.
        if (found == lists.end()) {
            TVisibleCols cols;
            cols.Load(FTKFlow->Tables().DefaultCols());
            found = lists.emplace(FClassID, std::move(cols)).first;
        }
        const std::string comment = ModelAttGuid("projectSolutionComment");
        for (const auto& def : found->second) {
            std::string key;
            std::string caption;
            // A definition is first tried as a calculated column, then as an attribute. If it is
            // neither, its own guid becomes the key and its own caption is used.
            TCalculatedColumn* calc = TTableManager::GetCalculatedColumn(def->guid);
            if (calc) {
                key = def->guid;
                caption = calc->Caption();
            } else {
                TQsAtt* att = Ostrand().GetAtt(def->guid);
                key = att ? att->guidText() : def->guid;
                caption = def->Caption;
            }
            // The first definition wins: a second one that resolves to the same key adds no
            // column, which keeps `FCols` one to one.
            if (key.empty() || FCols.count(key)) continue;
            int col = AddColumn(caption, 100);
            if (calc) Calculated[col] = calc;
            // Both forms are compared because the key may be the attribute's text form and differ
            // from the guid written in the definition.
            if (key == comment || def->guid == comment) FOwner->FEditableCols.push_back(col);
            FCols[key] = col;
            FOwner->FColumns.push_back(std::make_unique<TTableColumn>(col, tctBase, key, def.get()));
        }
        if (tableObj) {
            // The other attributes of the table's classes become columns too, but hidden, so that
            // a saved layout can bring them up by key without new columns being made.
            for (TQsCls* cls : GetOIAETablesRules().GetObjectClasses(tableObj)) {
                for (const auto& [att, inherited] : cls->Atts()) {
                    std::string key = att->guidText();
                    if (FCols.count(key)) continue;
                    std::string caption = att->name();
                    // The unit follows the name after a comma, so a name "Mass" with the unit "kg"
                    // reads "Mass, kg".
                    if (att->attUnitMeasureObj()) caption += ", " + att->attUnitMeasureObj()->name();
                    int col = AddColumn(caption, 100);
                    FGrid->header()->setSectionHidden(col, true);
                    FCols[key] = col;
                    FOwner->FColumns.push_back(std::make_unique<TTableColumn>(col, tctAdditional, key, nullptr));
                }
            }
        }
    }

    void SetupFlowColumn() {
        TTableColumn* flowCol = FOwner->FColumns.ColByAtt(ModelAttGuid("wasteStream"));
        // A value of -1 means that the table has no waste-flow column; code using `FFlowCol` has
        // to test for it first.
        FOwner->FFlowCol = flowCol ? flowCol->Col() : -1;
        FOwner->SetFlowEditable(FTKFlow->ChapterReady() != fcrYes);
        // The flow column may have had another index in the previous build. Clearing all column
        // delegates returns that old column to the grid-wide read-only delegate before the combo
        // is attached to the new one.
        for (int c = 0; c < FGrid->columnCount(); ++c) FGrid->setItemDelegateForColumn(c, nullptr);
        if (FOwner->FFlowCol >= 0) FGrid->setItemDelegateForColumn(FOwner->FFlowCol, FOwner->FFlowDelegate);
    }

    // Texts of the columns of `FCols` from the object's attributes, then the calculated columns;
    // a group node takes the first non-empty text of its children.
    void Values(QTreeWidgetItem* item, TQsObject* obj) {
        for (const auto& [key, col] : FCols) {
            // Calculated columns are handled in the second loop, and an attribute the object does
            // not have leaves its cell as it was.
            if (Calculated.count(col) || !obj->GetAtt(key)) continue;
            TQsVariant value = obj->GetValue(key);
            std::string text;
            TQsAtt* att = obj->GetAtt(key);
            double number = 0;
            if (QsIsNull(value)) {
                text.clear();
            } else if (att->attType() == QsAttType::ObjectLink) {
                // A link is shown by the name of the object it leads to, or as blank when that
                // object is not found.
                TQsObject* linked = obj->GetQsObjectLink(key);
                text = linked ? linked->name() : std::string();
            } else if (Number(value, number)) {
                TTableColumn* c = FOwner->FColumns.TableCol(col);
                const TVisibleCol* def = c ? c->VisibleCol() : nullptr;
                // The column's own format is used when it has one; additional columns have no
                // definition and take the general text form.
                text = def && !def->Format.empty() ? NumberText(def->Format, number) : QsVariantShownText(value);
            } else {
                text = QsVariantToText(value);
            }
            item->setText(col, Q(text));
        }
        // This pass runs after the attribute texts are set, since it copies them upwards: for
        // children with "", "A" and "B" the group ends up with "A". Calculated columns take the
        // first branch and are not copied. In summary columns `Rebuild` later replaces the copied
        // text with the sum.
        for (int col = 0; col < FGrid->columnCount(); ++col) {
            auto calc = Calculated.find(col);
            if (calc != Calculated.end()) {
                item->setText(col, Q(QsVariantToText(calc->second->Value(obj))));
            } else if (QTreeWidgetItem* parent = item->parent(); parent && parent->text(col).isEmpty()) {
                parent->setText(col, item->text(col));
            }
        }
    }

    std::string FlowText(TCustomFlowRow* row) const {
        TCvPWasteFlow* flow = FOwner->RowWasteFlow(row);
        return flow ? flow->ShortName() : std::string();
    }

    TTableElementsFrame* FOwner;
    QTreeWidget* FGrid;
    TCvPTKFlow* FTKFlow;
    std::string FClassID;
    bool FReported = false;
};

void TTableElementsFrame::TTableBuilder::Rebuild() {
    // The nodes are about to be deleted, so the expanded groups are remembered by their model
    // rows. These pointers are only compared later, not followed.
    std::vector<const void*> expanded;
    for (int k = 0; k < FGrid->topLevelItemCount(); ++k)
        if (FGrid->topLevelItem(k)->isExpanded())
            expanded.push_back(FGrid->topLevelItem(k)->data(0, RowRole).value<void*>());
    // Called while the old nodes still exist, so a listener can let go of the node pointers it
    // holds.
    if (FOwner->OnClear) FOwner->OnClear();
    // Filling texts and ticks below would otherwise emit `itemChanged` for every cell.
    QSignalBlocker block(FGrid);
    bool sorting = FGrid->isSortingEnabled();
    // With sorting on, a node could change its place as soon as one of its texts is set; the rows
    // are therefore filled unsorted.
    FGrid->setSortingEnabled(false);
    FGrid->clear();
    // The map holds pointers to the nodes just deleted, so it has to be emptied along with the
    // grid.
    FOwner->FNodeObjects.clear();
    const auto& summary = TTableManager::SummaryColumns();
    int number = 0;
    for (const auto& groupRow : FOwner->FFlowTable->GroupRows()) {
        auto* top = new TNaturalTreeItem(FGrid);
        // The pointer is converted to `TCustomFlowRow*` before it becomes `void*`, because the
        // readers cast back to exactly that type. Storing the derived pointer directly could give
        // a wrong address.
        top->setData(0, RowRole, QVariant::fromValue<void*>(static_cast<TCustomFlowRow*>(groupRow.get())));
        // A group's box shows the state of its elements; only element rows are ticked.
        top->setFlags((top->flags() | Qt::ItemIsEditable) & ~(Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate));
        top->setCheckState(ColCheck, Qt::Unchecked);
        top->setText(ColNumber, QString::number(++number));
        top->setText(ColName, Q(groupRow->Name()));
        Values(top, groupRow->Obj());
        if (FOwner->FFlowCol >= 0) top->setText(FOwner->FFlowCol, Q(FlowText(groupRow.get())));
        std::map<std::string, double> sums;
        int child = 0;
        for (TFlowRow* row : groupRow->Rows()) {
            auto* item = new TNaturalTreeItem(top);
            item->setData(0, RowRole, QVariant::fromValue<void*>(static_cast<TCustomFlowRow*>(row)));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
            item->setCheckState(ColCheck, row->Checked() ? Qt::Checked : Qt::Unchecked);
            // The initial tick is recorded as already reported, so `ItemChanged` reacts only to a
            // later change of it.
            item->setData(ColCheck, kCheckStateRole, item->checkState(ColCheck));
            // The map spans all groups, so an object listed in two different groups counts as a
            // duplicate as well.
            auto existing = FOwner->FNodeObjects.find(row->Obj());
            if (existing != FOwner->FNodeObjects.end()) {
                if (!FReported)
                    StyledMessageOk("Дублирующиеся строки", "Обнаружены дубликаты строк",
                                    TStyledDialogIconType::sditError, TStyledDialogApplicationType::sdatTalvir);
                FReported = true;
                auto* other = static_cast<TFlowRow*>(RowOf(existing->second));
                // The name is copied before the model is changed, so the exception text does not
                // depend on what becomes of `row`.
                std::string name = row->Obj()->name();
                FOwner->FFlowTable->Owner()->PutInOrderDuplicates(row, other);
                // The build is abandoned because the row lists being walked may no longer match
                // the model; `BuildRows` starts again from an empty grid.
                throw EDuplicateRow("Duplicate row obj: " + name);
            }
            FOwner->FNodeObjects.emplace(row->Obj(), item);
            Values(item, row->Obj());
            item->setText(ColNumber, QString("%1.%2").arg(number).arg(++child));
            // An element shows the waste-flow text of its group, replacing what `Values` wrote
            // into this cell.
            if (FOwner->FFlowCol >= 0) item->setText(FOwner->FFlowCol, top->text(FOwner->FFlowCol));
            item->setText(ColName, Q(row->Obj()->name()));
            for (const auto& [att, unused] : summary) {
                TQsVariant value = row->Obj()->GetAtt(att) ? row->Obj()->GetValue(att) : TQsVariant();
                double v = 0;
                // Missing attributes, nulls and texts add nothing: the values 3, null and 4.5 give
                // 7.5.
                if (Number(value, v)) sums[att] += v;
            }
        }
        top->setText(ColCount, QString::number(child));
        // The state is derived from the children's boxes, so it can be set only after all of them
        // have been added.
        top->setCheckState(ColCheck, GroupState(top));
        for (const auto& [att, unused] : summary) {
            TTableColumn* col = FOwner->FColumns.ColByAtt(att);
            if (!col) continue;
            double sum = sums.count(att) ? sums[att] : 0;
            std::string format =
                col->VisibleCol() && !col->VisibleCol()->Format.empty() ? col->VisibleCol()->Format : ",0.00###";
            // A sum under 0.001, negative ones included, is shown as blank: 0.0004 leaves an empty
            // cell, and this also wipes any text the group took over from a child.
            top->setText(col->Col(), sum < 0.001 ? QString() : Q(NumberText(format, sum)));
        }
        top->setData(ColCheck, kCheckStateRole, top->checkState(ColCheck));
        const void* data = static_cast<const TCustomFlowRow*>(groupRow.get());
        if (std::find(expanded.begin(), expanded.end(), data) != expanded.end()) top->setExpanded(true);
    }
    FGrid->setSortingEnabled(sorting);
}

// ---- frame -----------------------------------------------------------------------------------------

TTableElementsFrame::TTableElementsFrame(QWidget* parent) : TCommonTableFrame(parent) {
    QTreeWidget* grid = Grid();
    QHeaderView* header = grid->header();
    header->setSectionsClickable(true);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setRootIsDecorated(true);
    grid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    grid->setMouseTracking(true);
    grid->setIndentation(14);
    // Mouse events of an item view arrive at its viewport, so a filter on the tree itself would
    // not see the clicks.
    grid->viewport()->installEventFilter(this);
    // The present delegate has to be fetched before it is replaced two lines below, since both new
    // delegates draw through it.
    QAbstractItemDelegate* base = grid->itemDelegate();
    FFlowDelegate = new TWasteFlowDelegate(this, base);
    grid->setItemDelegate(new TReadOnlyDelegate(grid, base, &FEditableCols));
    connect(grid, &QTreeWidget::itemChanged, this, &TTableElementsFrame::ItemChanged);
    connect(grid, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { CurrentChanged(current); });
    connect(grid, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        // Groups have no parent node and are skipped, so the object view opens for elements alone.
        if (item && item->parent() && item == Grid()->currentItem()) TFlowObjViewForm::Show(RowOf(item)->Obj());
    });
    connect(header, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (logical == ColCheck) TTableElementsCustomizeForm::Open(this);
    });
    // A width given outside the frame's own sizing is the user's (hiding and showing a column
    // passes through 0 and is none).
    connect(header, &QHeaderView::sectionResized, this, [this](int logical, int oldSize, int newSize) {
        if (FSizing || oldSize == 0 || newSize == 0) return;
        if (std::find(FUserWidthCols.begin(), FUserWidthCols.end(), logical) == FUserWidthCols.end())
            FUserWidthCols.push_back(logical);
    });
    Listen<TCvPChapterReady>(&TTableElementsFrame::OnChapterReady);
    Listen<TMBFlowRowUnchecked>(&TTableElementsFrame::OnRowUnchecked);
}

TTableElementsFrame::~TTableElementsFrame() {
    // Messages are cut off first, so none can reach a frame that is already being taken apart.
    UnsubscribeAll();
    // The column chooser of this table goes with it.
    if (TTableElementsCustomizeForm* chooser = TTableElementsCustomizeForm::Instance();
        chooser && chooser->Frame() == this)
        TTableElementsCustomizeForm::Hide();
    FBuilder.reset();
}

void TTableElementsFrame::RegisterTable() { FTKFlow->Tables().RegisterObjectTable(this); }

void TTableElementsFrame::Build(TCvPTKFlow* flow, const std::string& classID) {
    auto trace = Log::TraceMethod("TTableElementsFrame.Build");
    FTKFlow = flow;
    FClassID = classID;
    RegisterTable();
    FColumns.clear();
    FNodeObjects.clear();
    // The title comes from the object behind `classID` if there is one, then from the two special
    // ids compared without regard to case, and finally from the id itself.
    if (TQsObject* obj = Ostrand().GetQsObject(classID))
        FTableName = obj->name();
    else if (SameText(classID, "Unmounted"))
        FTableName = "Недемонтируемые элементы";
    else if (SameText(classID, "Selected"))
        FTableName = "🡴  Выделенные элементы";
    else
        FTableName = classID;
    FFlowTable = flow->Tables().GetFlowTable(classID, false);
    // Without a flow table the grid is hidden and `OnBuilt` is not called. `Save` and `Rebuild`
    // test the same pointer and do nothing in this state.
    if (!FFlowTable) {
        Grid()->hide();
        return;
    }
    Grid()->show();
    FBuilder = std::make_unique<TTableBuilder>(this, flow, classID);
    // While the flag is set `ItemChanged` ignores everything. It must be cleared on an exception
    // too, or later ticks and comments of the user would be silently dropped.
    FBuilding = true;
    try {
        FBuilder->Execute();
    } catch (...) {
        FBuilding = false;
        throw;
    }
    FBuilding = false;
    if (OnBuilt) OnBuilt();
}

void TTableElementsFrame::Rebuild() {
    if (!FBuilder || !FFlowTable) return;
    // The current node will not survive the rebuild, so its model row is kept and looked up again
    // among the new nodes.
    QTreeWidgetItem* current = Grid()->currentItem();
    const void* data = current ? current->data(0, RowRole).value<void*>() : nullptr;
    FBuilding = true;
    Grid()->setUpdatesEnabled(false);
    try {
        FBuilder->BuildRows();
    } catch (...) {
        FBuilding = false;
        Grid()->setUpdatesEnabled(true);
        throw;
    }
    Grid()->setUpdatesEnabled(true);
    FBuilding = false;
    FitTextColumns();
    // Listeners are called before the current row is restored, so they cannot rely on a current
    // item here.
    if (OnBuilt) OnBuilt();
    if (!data) return;
    for (int k = 0; k < Grid()->topLevelItemCount(); ++k) {
        QTreeWidgetItem* top = Grid()->topLevelItem(k);
        std::vector<QTreeWidgetItem*> nodes{top};
        for (int c = 0; c < top->childCount(); ++c) nodes.push_back(top->child(c));
        for (QTreeWidgetItem* node : nodes)
            if (node->data(0, RowRole).value<void*>() == data) {
                // Restoring the row is no choice of the user: with signals on, `CurrentChanged`
                // would open the object view and announce a new focus.
                QSignalBlocker block(Grid());
                Grid()->setCurrentItem(node);
                return;
            }
    }
}

TReportTableType TTableElementsFrame::GetTableType() {
    return SameText(FClassID, "Unmounted") ? rttOptional : rttMandatory;
}

bool TTableElementsFrame::IsTextColumn(int column) const {
    if (column == ColNumber || column == ColName) return true;
    const TTableColumn* col = FColumns.TableCol(column);
    // Number and name were accepted above, which leaves the check and count columns to be refused
    // here.
    if (!col || col->Type() == tctInternal) return false;
    const TQsAtt* att = Ostrand().GetAtt(col->AttID());
    return att && att->attType() != QsAttType::Number;  // a calculated column is no attribute
}

void TTableElementsFrame::Save() {
    // A hidden grid leaves the stored layout as it is instead of erasing it.
    if (Grid()->isHidden() || !FFlowTable) return;
    TCvPAppSettings& settings = CvPAppSettings();
    const std::string section = SettingsSection(FClassID);
    // The section is emptied first because a missing key means "hidden" to `Load`; a stale key
    // would bring back a column the user has hidden.
    settings.EraseSection(section);
    QHeaderView* header = Grid()->header();
    for (const auto& col : FColumns) {
        if (header->isSectionHidden(col->Col())) continue;
        // Internal columns have no attribute id, so their index serves as the key, and `Load`
        // recognises them by the key being a plain integer.
        std::string key = col->Type() == tctInternal ? std::to_string(col->Col()) : col->AttID();
        // The value is the visual place, then the width if it is to be kept: "2,120" is place 2
        // with 120 pixels, "2" is the place alone.
        std::string value = std::to_string(header->visualIndex(col->Col()));
        // A text column the frame fitted keeps only its place: the next build fits it again.
        if (!FittedColumn(col->Col())) value += "," + std::to_string(header->sectionSize(col->Col()));
        settings.WriteString(section, key, value);
    }
}

bool TTableElementsFrame::FittedColumn(int col) const {
    const bool text =
        col == ColName || std::find(FEditableCols.begin(), FEditableCols.end(), col) != FEditableCols.end();
    // Once the user has set a width, the column is no longer fitted automatically and its width is
    // saved.
    return text && std::find(FUserWidthCols.begin(), FUserWidthCols.end(), col) == FUserWidthCols.end();
}

void TTableElementsFrame::Load() {
    TSizing sizing(*this);
    // Widths set by the user are collected afresh for this layout; indexes from the previous
    // columns could now mean other columns.
    FUserWidthCols.clear();
    if (Grid()->isHidden()) return;
    TCvPAppSettings& settings = CvPAppSettings();
    const std::string section = SettingsSection(FClassID);
    std::vector<std::string> keys = settings.ReadSection(section);
    // With nothing saved the columns stay exactly as the builder made them.
    if (keys.empty()) return;
    QHeaderView* header = Grid()->header();
    QSignalBlocker block(Grid());
    // The default set is remembered before everything is hidden, for the fallback at the end.
    std::vector<int> visible;
    for (int c = 0; c < Grid()->columnCount(); ++c)
        if (!header->isSectionHidden(c)) visible.push_back(c);
    for (int c = 0; c < Grid()->columnCount(); ++c) header->setSectionHidden(c, true);
    int shown = 0;
    for (const std::string& key : keys) {
        int col = -1;
        // An attribute id that merely begins with digits is not a whole integer, so it is
        // correctly looked up as an attribute. Keys of columns that this table does not have are
        // passed over.
        if (!ParseInt(key, col)) {
            TTableColumn* c = FColumns.ColByAtt(key);
            if (!c) continue;
            col = c->Col();
        }
        if (col < 0 || col >= Grid()->columnCount()) continue;
        // Only a column that was still hidden is counted, so two keys leading to the same column
        // count once.
        if (header->isSectionHidden(col)) ++shown;
        header->setSectionHidden(col, false);
        std::vector<std::string> parts = Split(settings.ReadString(section, key, ""), ',');
        int place = 0;
        // A lone place moves the column without touching its width. It is clamped to the grid, so
        // place 40 in a table of 12 columns becomes 11.
        if (parts.size() == 1 && ParseInt(parts[0], place))
            header->moveSection(header->visualIndex(col), std::clamp(place, 0, Grid()->columnCount() - 1));
        if (parts.size() >= 2) {
            int pos = 0, width = 0;
            // In the two-part form both numbers must be readable; "4,abc" ends the load with an
            // exception, whereas a single unreadable part is ignored.
            if (!ParseInt(parts[0], pos) || !ParseInt(parts[1], width))
                throw EConvertError("'" + settings.ReadString(section, key, "") + "' is not a valid integer value");
            header->moveSection(header->visualIndex(col), std::clamp(pos, 0, Grid()->columnCount() - 1));
            header->resizeSection(col, width);
            // A saved width counts as the user's own, so `FitTextColumns` leaves it alone and the
            // next `Save` writes it again.
            FUserWidthCols.push_back(col);
        }
    }
    // A layout of fewer than five columns is treated as too poor to use alone: the default columns
    // are shown again in addition to those it named.
    if (shown < 5)
        for (int c : visible) header->setSectionHidden(c, false);
}

void TTableElementsFrame::resizeEvent(QResizeEvent* event) {
    TSizing sizing(*this);
    TCommonTableFrame::resizeEvent(event);
    FitTextColumns();
}

void TTableElementsFrame::FitTextColumns() {
    TSizing sizing(*this);
    QTreeWidget* grid = Grid();
    const QFontMetrics metrics(grid->font());
    // The item view's text margin on either side, and a pixel for rounding.
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 1;
    QHeaderView* header = grid->header();
    std::vector<int> cols{ColName};
    cols.insert(cols.end(), FEditableCols.begin(), FEditableCols.end());
    for (int col : cols) {
        // Columns the user has sized are left out, and an index beyond the present columns is
        // skipped.
        if (col >= grid->columnCount() || !FittedColumn(col)) continue;
        int widest = 0;
        for (int k = 0; k < grid->topLevelItemCount(); ++k) {
            const QTreeWidgetItem* top = grid->topLevelItem(k);
            widest = std::max(widest, metrics.horizontalAdvance(top->text(col)));
            for (int c = 0; c < top->childCount(); ++c)
                widest = std::max(widest, metrics.horizontalAdvance(top->child(c)->text(col)));
        }
        // The column only grows here. At 100 pixels, with a widest text of 180 and margins of 7,
        // it becomes 187; with short texts it stays at 100. `kTextMaxWidth` limits the growth but
        // does not shrink a column that is already wider.
        header->resizeSection(col, std::max(header->sectionSize(col), std::min(widest + margins, kTextMaxWidth)));
    }
}

bool TTableElementsFrame::SelectObject(TQsObject* Obj) {
    QTreeWidgetItem* node = NodeOf(Obj);
    if (!node) return false;
    // While the flag is set, `CurrentChanged` still opens the object view but sends no
    // `TTableElementFocused`, so a selection made by the program is not reported back as the
    // user's. The flag works because the grid signals the change within `setCurrentItem`.
    FModelFocused = true;
    Grid()->setCurrentItem(node);
    Grid()->scrollToItem(node);
    if (OnNeedActivate) OnNeedActivate();
    FModelFocused = false;
    return true;
}

bool TTableElementsFrame::CheckObject(TQsObject* Obj) {
    QTreeWidgetItem* node = NodeOf(Obj);
    if (!node) return false;
    // Signals are not blocked here, so the tick runs through `ItemChanged` like one made with the
    // mouse: the group's box is updated and listeners are told.
    node->setCheckState(ColCheck, Qt::Checked);
    return true;
}

void TTableElementsFrame::UncheckRow(TFlowRow* row) {
    // A null row or one without a node in this table is quietly ignored; otherwise the change
    // takes the same way through `ItemChanged`.
    if (QTreeWidgetItem* node = row ? NodeOf(row->Obj()) : nullptr) node->setCheckState(ColCheck, Qt::Unchecked);
}

QTreeWidgetItem* TTableElementsFrame::NodeOf(TQsObject* obj) const {
    // Only element rows are entered in the map, so asking for the object of a group gives null.
    auto it = FNodeObjects.find(obj);
    return it == FNodeObjects.end() ? nullptr : it->second;
}

TCustomFlowRow* TTableElementsFrame::RowOf(const QTreeWidgetItem* item) {
    return item ? static_cast<TCustomFlowRow*>(item->data(0, RowRole).value<void*>()) : nullptr;
}

std::vector<TCvPWasteFlow*> TTableElementsFrame::WasteFlowChoices() const {
    std::vector<TCvPWasteFlow*> flows;
    if (FTKFlow)
        for (const auto& f : FTKFlow->WasteFlows()) flows.push_back(f.get());
    return flows;
}

void TTableElementsFrame::SetFlowEditable(bool editable) { FFlowEditable = editable; }

void TTableElementsFrame::OnChapterReady(TMessageBus2&, const TCvPChapterReady& msg) {
    // The message may name the flow itself or its chapter; both are compared by address, and
    // messages about other chapters are ignored.
    if (!FTKFlow || (msg.Chapter != FTKFlow && msg.Chapter != &FTKFlow->Chapter())) return;
    SetFlowEditable(FTKFlow->ChapterReady() != fcrYes);
}

void TTableElementsFrame::OnRowUnchecked(TMessageBus2&, const TMBFlowRowUnchecked& msg) {
    if (HandlesUnchecked()) UncheckRow(msg.Row);
}

Qt::CheckState TTableElementsFrame::GroupState(const QTreeWidgetItem* group) {
    int ticked = 0;
    for (int k = 0; k < group->childCount(); ++k)
        if (group->child(k)->checkState(ColCheck) == Qt::Checked) ++ticked;
    // This test comes first so that a group without children is unticked; otherwise 0 of 0 would
    // count as fully ticked. With 2 of 3 ticked the box is partial.
    if (ticked == 0) return Qt::Unchecked;
    return ticked == group->childCount() ? Qt::Checked : Qt::PartiallyChecked;
}

void TTableElementsFrame::ItemChanged(QTreeWidgetItem* item, int column) {
    if (FBuilding) return;
    if (column != ColCheck) {
        // Of the text columns only the editable ones matter; other changes of text are made by the
        // program and need no write to the model.
        if (std::find(FEditableCols.begin(), FEditableCols.end(), column) != FEditableCols.end())
            CommentEdited(item, column);
        return;
    }
    Qt::CheckState state = item->checkState(ColCheck);
    if (!item->parent()) {
        // A group row is not ticked itself: its box goes back to the state of its elements.
        if (state != GroupState(item)) {
            // Without the blocker, setting the box back would call this handler again.
            QSignalBlocker block(Grid());
            item->setCheckState(ColCheck, GroupState(item));
            item->setData(ColCheck, kCheckStateRole, item->checkState(ColCheck));
        }
        return;
    }
    // The signal is raised for any data changed in the cell, not just the tick. Comparing with the
    // last reported tick lets each real change through once.
    if (item->data(ColCheck, kCheckStateRole).toInt() == state) return;
    {
        QSignalBlocker block(Grid());
        // The new tick is recorded and the group's box adjusted before anyone is notified, so a
        // listener sees a consistent tree.
        item->setData(ColCheck, kCheckStateRole, state);
        QTreeWidgetItem* group = item->parent();
        group->setCheckState(ColCheck, GroupState(group));
        group->setData(ColCheck, kCheckStateRole, group->checkState(ColCheck));
    }
    // The blocker is gone by now, so ticks that the listener changes on other nodes are handled in
    // the normal way.
    if (OnNodeCheckChanged) OnNodeCheckChanged(item, state);
}

void TTableElementsFrame::CommentEdited(QTreeWidgetItem* item, int column) {
    TCustomFlowRow* row = RowOf(item);
    if (!row) return;
    const std::string text = item->text(column).toStdString();
    try {
        // Elements and groups each have their own `SetComment`, so the kind of row decides which
        // one is called.
        if (auto* element = dynamic_cast<TFlowRow*>(row))
            element->SetComment(text);
        else if (auto* group = dynamic_cast<TFlowGroupRow*>(row))
            group->SetComment(text);
    } catch (const std::exception& e) {
        // A failed write does not end the method: the refresh below puts the model's comment back,
        // so the rejected text does not stay in the grid.
        ShowErrorMessage(Format("Не удалось сохранить комментарий \"%s\".\r\n%s", text, e.what()));
    }
    // The group and its elements show the comments as the model holds them now.
    QTreeWidgetItem* top = item->parent() ? item->parent() : item;
    {
        // The texts written below land in an editable column, so with signals on each would come
        // back here as a new edit.
        QSignalBlocker block(Grid());
        for (int c = 0; c < top->childCount(); ++c)
            if (auto* element = dynamic_cast<TFlowRow*>(RowOf(top->child(c))))
                top->child(c)->setText(column, Q(element->Comment()));
        if (auto* group = dynamic_cast<TFlowGroupRow*>(RowOf(top))) top->setText(column, Q(group->Comment()));
    }
    // The new comment may be longer than the column is wide, so the fit is repeated.
    FitTextColumns();
}

void TTableElementsFrame::CurrentChanged(QTreeWidgetItem* current) {
    // Moving to a group row, or having no current row, leaves the object view as it is.
    if (!current || !current->parent()) return;
    TQsObject* obj = RowOf(current)->Obj();
    TFlowObjViewForm::Open(obj);
    if (!FModelFocused) MessageBus().Send(TTableElementFocused{obj});
}

void TTableElementsFrame::ChooseWasteFlow(TCvPWasteFlow* flow) {
    QTreeWidgetItem* item = Grid()->currentItem();
    if (!item) return;
    // The tick is removed while the row still has its old flow, so listeners handle the removal
    // against that flow. On a group `ItemChanged` puts the box back to the state of its elements,
    // whose ticks stay.
    item->setCheckState(ColCheck, Qt::Unchecked);
    // The row is taken from the node now, because `Rebuild` deletes the node.
    TCustomFlowRow* row = RowOf(item);
    // The model's write releases the old flow and marks the new one used.
    row->SetWasteFlow(flow ? flow->Obj() : nullptr);
    Rebuild();
    // Sent last, so receivers find both the model and this grid already showing the new flow.
    MessageBus().Send(TTableWasteFlowChanged{this});
}

TCvPWasteFlow* TTableElementsFrame::RowWasteFlow(const TCustomFlowRow* row) const {
    TQsObject* obj = row && FTKFlow ? row->WasteFlow() : nullptr;
    if (!obj) return nullptr;
    // Flows are matched by the text of their guid and not by address, so the row may refer to the
    // same flow through another object. A flow that the variant does not contain gives null.
    for (const auto& f : FTKFlow->WasteFlows())
        if (f->Obj() && f->Obj()->guidText() == obj->guidText()) return f.get();
    return nullptr;
}

// The two results are separate: true says that the point is in the ranges strip, while `flow` may
// still be null if the row has no flow.
bool TTableElementsFrame::RangesHit(const QPoint& point, TCvPWasteFlow*& flow) const {
    flow = nullptr;
    if (FFlowCol < 0) return false;
    QModelIndex index = Grid()->indexAt(point);
    if (!index.isValid() || index.column() != FFlowCol) return false;
    // With the cell's right edge at 199 the points 181 to 199 are inside, which is exactly
    // `kHotWidth` pixels.
    if (point.x() <= Grid()->visualRect(index).right() - kHotWidth) return false;
    flow = RowWasteFlow(RowOf(Grid()->itemFromIndex(index)));
    return true;
}

bool TTableElementsFrame::ClickAt(const QPoint& point) {
    TCvPWasteFlow* flow = nullptr;
    if (!RangesHit(point, flow)) return false;
    // A click in the strip of a row without a flow is still consumed, so it does not open the
    // combo.
    if (!flow) return true;
    try {
        // The call returns only after the modal dialog is closed; an error while reading the
        // ranges is shown to the user and the click remains handled.
        TTableWasteFlowPropertiesDialog::Open(this, FTKFlow, flow);
    } catch (const std::exception& e) {
        ShowErrorMessage(e.what());
    }
    return true;
}

bool TTableElementsFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Grid()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            FHitPoint = me->position().toPoint();
            // Returning true keeps the press from the grid, so a click on the ranges mark neither
            // changes the selection nor starts editing the cell.
            if (me->button() == Qt::LeftButton && ClickAt(FHitPoint)) return true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            TCvPWasteFlow* flow = nullptr;
            // The release is held back in the same strip, so the grid does not get the end of a
            // click whose beginning it never saw.
            if (RangesHit(static_cast<QMouseEvent*>(event)->position().toPoint(), flow)) return true;
        }
    }
    return TCommonTableFrame::eventFilter(watched, event);
}

}  // namespace cvp
