/*
 * Shows a TFormEInfo model as two Qt trees, elements above and property pages below, and passes
 * the user's actions back to it. Expanding, focusing or editing a row calls the model, and
 * ScheduleRefresh then queues one Refresh that clears both trees and fills them again. Items carry
 * the addresses of the model's rows and pages, so an item's address is good only until the model
 * rebuilds that row. FRefreshing is set during a rebuild so that the signals it causes are not
 * taken for user actions, and FPending folds several requests into one.
 */
#include "engine/commands/view/ElementPropertiesWindow.h"

#include "engine/commands/view/ElementProperties.h"
#include "engine/elements/PLElement.h"
#include "infrastructure/QtText.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPointer>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace cvp {

namespace {
// In the elements tree this role holds the address of a TElementRow, in the pages tree that of a
// TPropertyPage, there on top-level items alone. The two trees must not be mixed when the address
// is cast back.
constexpr int RowRole = Qt::UserRole;
constexpr int KindRole = Qt::UserRole + 1;

// Adds the rows under the parent and recurses into their children, so a vector gets its components
// one level deeper. An invalid colour means that no focused colour is known, and the colour row
// then shows its number alone.
void AddPropertyRows(QTreeWidgetItem* parent, const std::vector<TPropertyRow>& rows, const QColor& color) {
    for (const TPropertyRow& r : rows) {
        auto* item = new QTreeWidgetItem(parent, {Q(r.Name), Q(r.Value)});
        item->setData(0, KindRole, r.Kind);
        item->setToolTip(0, Q(r.Name));  // long names are cut in their column
        // The colour row shows the colour its index stands for beside the number.
        if (r.Kind == rkColor && color.isValid()) item->setData(1, Qt::DecorationRole, color);
        AddPropertyRows(item, r.Children, color);
    }
}
}  // namespace

// The signals are connected before the first Refresh, which is harmless because FRefreshing mutes
// them while the trees are filled.
TElementPropertiesView::TElementPropertiesView(TFormEInfo& form, QWidget* parent) : QWidget(parent), FForm(form) {
    setWindowTitle(Q(form.Caption()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* split = new QSplitter(Qt::Vertical, this);
    FElements = new QTreeWidget(split);
    FElements->setHeaderHidden(true);
    FPages = new QTreeWidget(split);
    FPages->setColumnCount(2);
    FPages->setHeaderLabels({QString::fromUtf8("Атрибут"), QString::fromUtf8("Значение")});
    // The names keep their width and the values take the rest, so that both stay in sight.
    FPages->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    FPages->header()->setStretchLastSection(true);
    FPages->setColumnWidth(0, 159);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    layout->addWidget(split);
    // The panel opens at the window's own size; only its width has a lower limit.
    resize(463, 547);
    setMinimumWidth(300);

    connect(FElements, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (FRefreshing) return;
        // A row already marked as expanded has its children in the model, so only the first
        // opening calls Expand and asks for a rebuild.
        if (TElementRow* row = RowOf(item); row && !row->Expanded) {
            FForm.Expand(*row);
            ScheduleRefresh();
        }
    });
    connect(FElements, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
        if (FRefreshing || !item) return;
        // Without the comparison with the focused row, selecting the same row again would refresh
        // the pages and rebuild both trees for nothing.
        if (TElementRow* row = RowOf(item); row && row != FForm.Focused()) {
            FForm.Focus(row);
            ScheduleRefresh();
        }
    });
    connect(FPages, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) { EditRow(item); });
    // A page opened or closed by the user stays so across refreshes.
    const auto remember = [this](QTreeWidgetItem* item, bool collapsed) {
        // Only top-level items carry a page address; the opening of a vector or an attribute group
        // has a parent item and is not remembered.
        if (FRefreshing || !item || item->parent()) return;
        if (auto* page = reinterpret_cast<TPropertyPage*>(item->data(0, RowRole).value<quintptr>()))
            page->Collapsed = collapsed;
    };
    connect(FPages, &QTreeWidget::itemExpanded, this, [remember](QTreeWidgetItem* item) { remember(item, false); });
    connect(FPages, &QTreeWidget::itemCollapsed, this, [remember](QTreeWidgetItem* item) { remember(item, true); });

    // The model keeps this callback and may call it after the view is gone, so it holds a
    // QPointer, which turns null when the widget is destroyed. OnChanged is a single slot: a view
    // built later on the same form takes the notifications over.
    form.OnChanged = [view = QPointer<TElementPropertiesView>(this)] {
        if (view) view->ScheduleRefresh();
    };
    Refresh();
}

// Rebuilding deletes items, which must not happen inside their own signals: the model's changes
// are taken in once control is back in the event loop.
void TElementPropertiesView::ScheduleRefresh() {
    // Several changes within one pass of the event loop, such as an editor's choice and the
    // model's own OnChanged, end in one rebuild.
    if (FPending) return;
    FPending = true;
    QTimer::singleShot(0, this, [this] { Refresh(); });
}

TElementRow* TElementPropertiesView::RowOf(QTreeWidgetItem* item) const {
    return item ? reinterpret_cast<TElementRow*>(item->data(0, RowRole).value<quintptr>()) : nullptr;
}

// Fills one item from its row and recurses only into expanded rows. The item must already be in
// the tree, since setCurrentItem and the expansion act through it.
void TElementPropertiesView::FillElements(QTreeWidgetItem* item, TElementRow& row) {
    item->setText(0, Q(row.Text));
    // An element that reports itself invalid is listed in red.
    if (const TPLElement* e = row.Element(); e && e->IsInvalid()) item->setForeground(0, QColor(Qt::red));
    item->setData(0, RowRole, QVariant::fromValue(reinterpret_cast<quintptr>(&row)));
    // Restores the focus lost when the tree was cleared. This emits currentItemChanged, which the
    // handler drops while FRefreshing is set.
    if (&row == FForm.Focused()) FElements->setCurrentItem(item);
    if (!row.Expanded) {
        // Rows filled on expansion show the indicator only.
        item->setChildIndicatorPolicy(row.Children.empty() ? QTreeWidgetItem::DontShowIndicator
                                                           : QTreeWidgetItem::ShowIndicator);
        return;
    }
    for (TElementRow& child : row.Children) FillElements(new QTreeWidgetItem(item), child);
    item->setExpanded(true);
}

// Rebuilds the pages from the model; clearing the tree also deletes an editor still open in it.
// With the pages hidden the tree stays empty.
void TElementPropertiesView::FillPages() {
    FPages->clear();
    if (!FForm.PagesVisible()) return;
    // Stays invalid when FocusedColor returns false. The components are clamped because QColor
    // takes fractions from 0 to 1: a component of 1.2 becomes 1.0.
    QColor color;
    if (TVector4F c{}; FForm.FocusedColor(c))
        color = QColor::fromRgbF(std::clamp(c.x, 0.0f, 1.0f), std::clamp(c.y, 0.0f, 1.0f), std::clamp(c.z, 0.0f, 1.0f));
    for (TPropertyPage* page : {&FForm.General, &FForm.Extended, &FForm.Geometry, &FForm.Attributes}) {
        if (!page->Visible) continue;
        auto* top = new QTreeWidgetItem(FPages, {Q(page->Caption)});
        // The address lets the expand and collapse handlers write the state back to this very
        // page, which is a member of the form and so keeps its address across rebuilds.
        top->setData(0, RowRole, QVariant::fromValue(reinterpret_cast<quintptr>(page)));
        top->setFirstColumnSpanned(true);
        if (page == &FForm.Attributes) {
            // The attribute groups show only when they hold rows.
            for (const TPropertyRow& group : page->Rows) {
                if (group.Children.empty()) continue;
                auto* g = new QTreeWidgetItem(top, {Q(group.Name)});
                AddPropertyRows(g, group.Children, color);
                g->setExpanded(true);
            }
        } else {
            AddPropertyRows(top, page->Rows, color);
        }
        top->setExpanded(!page->Collapsed);
    }
    FitNameColumn();
}

// The names' column is widened to the longest name, of closed pages too, so that none is cut.
void TElementPropertiesView::FitNameColumn() {
    const int margins = 2 * (FPages->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, FPages) + 1);
    const QFontMetrics fm(FPages->font());
    int need = 0;
    // The lambda receives itself as an argument because it cannot refer to itself by name while
    // recursing. Items spanning both columns are skipped, as their text is not confined to the
    // first. For a name 100 pixels wide at depth 1, with an indentation of 20 and margins of 6,
    // the need is 20 * 2 + 100 + 6 = 146, which fits the initial 159.
    const auto visit = [&](const auto& self, QTreeWidgetItem* item, int depth) -> void {
        if (!item->isFirstColumnSpanned())
            need = std::max(need, FPages->indentation() * (depth + 1) + fm.horizontalAdvance(item->text(0)) + margins);
        for (int i = 0; i < item->childCount(); ++i) self(self, item->child(i), depth + 1);
    };
    for (int i = 0; i < FPages->topLevelItemCount(); ++i) visit(visit, FPages->topLevelItem(i), 0);
    // The column only grows, so a width the user has dragged larger survives the rebuild.
    if (FPages->columnWidth(0) < need) FPages->setColumnWidth(0, need);
}

void TElementPropertiesView::Refresh() {
    // Cleared first, so that a change reported from here on can queue another rebuild.
    FPending = false;
    FRefreshing = true;
    FElements->clear();
    FillElements(new QTreeWidgetItem(FElements), FForm.Root());
    FillPages();
    FRefreshing = false;
}

// Puts a combo box or spin box over the value cell; the choice goes to the model and the text
// changes with the rebuild that follows. Items without a kind, such as page captions, read as kind
// 0.
QWidget* TElementPropertiesView::EditRow(QTreeWidgetItem* item) {
    if (!item) return nullptr;
    const int kind = item->data(0, KindRole).toInt();
    if (!TFormEInfo::EditableKind(kind) || !FForm.CanEdit()) return nullptr;
    QWidget* editor = nullptr;
    auto spin = [&](int lo, int hi, auto choose) {
        auto* box = new QSpinBox(FPages);
        // The range is set before the value: a new QSpinBox ends at 99, so a colour index of 200
        // set first would be cut to 99.
        box->setRange(lo, hi);
        box->setValue(item->text(1).toInt());
        // Once: the editor also finishes when the rebuild takes its focus away.
        connect(box, &QSpinBox::editingFinished, this, [this, box, choose] {
            box->disconnect(this);
            choose(box->value());
            ScheduleRefresh();
        });
        editor = box;
    };
    switch (kind) {
        case rkLevel: {
            auto* box = new QComboBox(FPages);
            for (const TFormEInfo::TLevelItem& l : FForm.LevelItems()) box->addItem(Q(l.Name));
            box->setCurrentText(item->text(1));
            // The box is filled in the order of LevelItems, so its index is the item number
            // ChooseLevel expects; sorting the box would break that. The activated signal comes
            // from user choices only, so preselecting the current level changes nothing.
            connect(box, &QComboBox::activated, this, [this](int i) {
                FForm.ChooseLevel(static_cast<std::size_t>(i));
                ScheduleRefresh();
            });
            editor = box;
            break;
        }
        case rkLineStyle: {
            auto* box = new QComboBox(FPages);
            for (const std::string& n : FForm.LineStyleNames()) box->addItem(Q(n));
            box->setCurrentText(item->text(1));
            connect(box, &QComboBox::textActivated, this, [this](const QString& name) {
                FForm.ChooseLineStyle(name.toStdString());
                ScheduleRefresh();
            });
            editor = box;
            break;
        }
        case rkColor: spin(0, 255, [this](int v) { FForm.ChooseColor(v); }); break;
        case rkLineWidth: spin(0, 15, [this](int v) { FForm.ChooseLineWidth(v); }); break;
        case rkTransparency: spin(0, 100, [this](int v) { FForm.ChooseTransparency(v); }); break;
        default: return nullptr;
    }
    // The tree takes ownership of the editor and deletes it with the item, so the returned pointer
    // must not be kept past the next rebuild.
    FPages->setItemWidget(item, 1, editor);
    // The spin boxes report through editingFinished, which also fires on losing focus, so the
    // editor needs the focus for a click elsewhere to complete the edit.
    editor->setFocus();
    return editor;
}

}  // namespace cvp
