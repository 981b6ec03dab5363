/*
 * Shows the radiation ranges of one waste flow as a flat list of rows in a modal window. `Open`
 * gets the single dialog through `Prepare`, reads the ranges from the flow, hands them to `Fill`
 * and then blocks in `exec` until the window closes. The delegate and the header below work as a
 * pair: the "Значение" column stays hidden, and its caption is drawn across "От" and "До" instead.
 * `Fill` has to set that caption and the hidden columns before it calls `FitColumns`, because the
 * widths are computed from both.
 */
#include "planner/views/CvP.GUI.Table.WasteFlowProperties.h"

#include "infosystem/uQsObject.h"
#include "planner/model/CvP.APP.h"
#include "planner/views/CvP.GUI.TableElements.h"
#include "planner/kit/CvP.Util.Common.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace cvp {
namespace {

const QColor kCell(69, 71, 88);
const QColor kSelected(91, 94, 114);
const QColor kLine(84, 87, 97);
const QColor kHeader(57, 60, 73);
const int kDesignWidths[] = {200, 150, 100, 100, 100, 100};  // of the columns, in their order

// QPointer turns null by itself when the dialog is destroyed, so neither closing nor `Hide` has to
// reset the slot, and a null slot means that no dialog exists.
QPointer<TTableWasteFlowPropertiesDialog>& WasteFlowPropertiesSlot() {
    static QPointer<TTableWasteFlowPropertiesDialog> form;
    return form;
}

// Every cell drawn by the dialog: "От" and "До" reach up over the place of "Значение".
class TRangesDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The cell is painted in full here without calling the base class, so anything new that a cell
    // should show, such as an icon, must be drawn in this method. The one-pixel inset keeps the
    // fill off the cell's border, where the separator line goes.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        using D = TTableWasteFlowPropertiesDialog;
        int col = index.column();
        if (col == D::columnValue) return;
        QRect r = option.rect.adjusted(1, 1, -1, -1);
        bool selected = option.state & QStyle::State_Selected;
        p->save();
        p->fillRect(r, selected ? kSelected : kCell);
        QString text = index.data().toString();
        p->setPen(Qt::white);
        if (col == D::columnFrom || col == D::columnTo) {
            if (col == D::columnFrom) p->fillRect(QRect(r.right(), r.top(), 1, r.height()), kLine);
            p->drawText(r.adjusted(0, 4, -6, 0), Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap, text);
        } else if (!text.isEmpty()) {
            p->drawText(r.adjusted(6, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        }
        // One environment reads as one block: no line under its name while the next row continues it.
        bool continued = false;
        if (col == D::columnFeature) {
            // `Fill` leaves the name empty on the second and later rows of an environment, and
            // that is what is tested here. With the names "A", "", "", "B" the first two rows get
            // no line and the third does; the last row of all has no valid sibling and gets its
            // line too.
            QModelIndex next = index.sibling(index.row() + 1, col);
            continued = next.isValid() && next.data().toString().isEmpty();
        }
        if (!continued) p->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), kLine);
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // The extra 8 pixels make room for the 4-pixel top offset used in `paint` and a similar
        // gap below. A base height of 15 gives 23; the floor of 18 matters only for bases under
        // 10.
        return {s.width(), std::max(s.height() + 8, 18)};
    }
};

// Every header on the header colour with a white centred caption, broken into lines where it is
// wider than its column; "От" and "До" under the caption of "Значение".
class TRangesHeader : public QHeaderView {
public:
    TRangesHeader(TTableWasteFlowPropertiesDialog* owner) : QHeaderView(Qt::Horizontal), FOwner(owner) {}

protected:
    void paintSection(QPainter* p, const QRect& rect, int logical) const override {
        using D = TTableWasteFlowPropertiesDialog;
        p->save();
        // Each section draws within its own rectangle: the caption over "От" and "До" is drawn by both,
        // and unclipped its first half was drawn twice (bolder).
        p->setClipRect(rect);
        p->fillRect(rect, kHeader);
        p->fillRect(QRect(rect.right() - 1, rect.top(), 1, rect.height()), kLine);
        p->setPen(Qt::white);
        QString caption = model()->headerData(logical, Qt::Horizontal).toString();
        if (logical == D::columnFrom || logical == D::columnTo) {
            QRect top(rect.left(), rect.top(), rect.width(), rect.height() / 2);
            // The lower half takes what integer division leaves over: a header 41 pixels high is
            // split into 20 above and 21 below, with no uncovered row.
            QRect bottom(rect.left(), top.bottom() + 1, rect.width(), rect.height() - top.height());
            p->fillRect(QRect(rect.left(), top.bottom(), rect.width(), 1), kLine);
            // The caption of "Значение" across both columns: each section draws its part of it.
            int from = sectionSize(D::columnFrom), to = sectionSize(D::columnTo);
            // Both sections must compute the same rectangle, or the halves of the caption would
            // not meet. With widths 100 and 120, "До" steps back 100 pixels, so each of them
            // centres the text in the same 220 pixels. This relies on "От" standing directly to
            // the left of "До".
            int left = logical == D::columnFrom ? rect.left() : rect.left() - from;
            p->drawText(QRect(left, top.top(), from + to, top.height()), Qt::AlignCenter, FOwner->ValueCaption());
            p->drawText(bottom, Qt::AlignCenter, caption);
        } else {
            p->drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, caption);
        }
        p->restore();
    }
    // Two lines at least, more where a caption broken into lines needs them.
    QSize sizeHint() const override {
        using D = TTableWasteFlowPropertiesDialog;
        QSize s = QHeaderView::sizeHint();
        // The doubled base height leaves a full line for each half of the split header: a base of
        // 25 gives 50, while a base of 18 is raised to 40.
        int h = std::max(s.height() * 2, 40);
        const QFontMetrics fm(font());
        for (int c = 0; model() && c < count(); ++c) {
            if (isSectionHidden(c) || c == D::columnFrom || c == D::columnTo) continue;
            const QString caption = model()->headerData(c, Qt::Horizontal).toString();
            // The rectangle is as wide as the section and practically unlimited in height, so the
            // result is the height of the wrapped caption. A zero width is raised to 1 to keep the
            // rectangle valid. "От" and "До" are left out because their captions use half the
            // height each.
            const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, sectionSize(c)), 1 << 16),
                                            Qt::AlignCenter | Qt::TextWordWrap, caption);
            h = std::max(h, r.height() + 8);
        }
        return {s.width(), h};
    }

private:
    TTableWasteFlowPropertiesDialog* FOwner;
};

}  // namespace

std::string RangeText(double value) { return NumberText(",0.##", value); }

// Only the empty window is built here; rows, the final caption of the value column and the fitted
// widths come with `Fill`.
TTableWasteFlowPropertiesDialog::TTableWasteFlowPropertiesDialog(QWidget* parent)
    : TCommonCvPBaseForm(parent), FCaption("Диапазоны радиационных характеристик") {
    // The dialog is destroyed once it is closed, so a pointer to it must not be used after `exec`
    // returns.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(FCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(700, 336);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    View = new QTreeWidget(this);
    // The header goes in before labels, hidden sections and widths are set, since sections and
    // their sizes belong to the header object and would be lost with a replaced one.
    View->setHeader(new TRangesHeader(this));
    View->setColumnCount(6);
    View->setHeaderLabels(
        {"Характеристика радиационной обстановки", "Вид радионуклида", "Радионуклид", "Значение", "От", "До"});
    View->setRootIsDecorated(false);
    View->setEditTriggers(QAbstractItemView::NoEditTriggers);
    View->setSelectionBehavior(QAbstractItemView::SelectRows);
    View->setFocusPolicy(Qt::NoFocus);
    View->setWordWrap(true);
    View->setItemDelegate(new TRangesDelegate(View));
    View->header()->setSectionHidden(columnValue, true);  // drawn over "От" and "До"
    // These are starting widths; `FitColumns` later treats the same numbers as minimums.
    for (int c = 0; c < 6; ++c) View->header()->resizeSection(c, kDesignWidths[c]);
    View->header()->setStretchLastSection(true);
    View->setStyleSheet("QTreeWidget { background-color: rgb(69, 71, 88); color: white; }");
    layout->addWidget(View, 1);
    auto* bottom = new QWidget(this);
    auto* row = new QHBoxLayout(bottom);
    btnClose = new QPushButton("Закрыть", bottom);
    btnClose->setFixedSize(150, 30);
    btnClose->setCursor(Qt::PointingHandCursor);
    row->addStretch();
    row->addWidget(btnClose);
    layout->addWidget(bottom);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
}

// The header item keeps the text of a hidden column, so it serves as the store for the caption
// that `Fill` chooses and that `TRangesHeader` and `FitColumns` read.
QString TTableWasteFlowPropertiesDialog::ValueCaption() const { return View->headerItem()->text(columnValue); }

// An existing dialog is reused and its title is built again from `FCaption`, so flow names do not
// pile up in it. `flow` must not be null.
TTableWasteFlowPropertiesDialog* TTableWasteFlowPropertiesDialog::Prepare(TCvPTKFlow* tkFlow, TCvPWasteFlow* flow) {
    if (!WasteFlowPropertiesSlot())
        WasteFlowPropertiesSlot() = new TTableWasteFlowPropertiesDialog(ApplicationMainForm());
    TTableWasteFlowPropertiesDialog* form = WasteFlowPropertiesSlot();
    form->setWindowTitle(form->FCaption + " - " + QString::fromStdString(flow->Name()));
    (void)tkFlow;
    return form;
}

void TTableWasteFlowPropertiesDialog::Open(TTableElementsFrame*, TCvPTKFlow* tkFlow, TCvPWasteFlow* flow) {
    TTableWasteFlowPropertiesDialog* form = Prepare(tkFlow, flow);
    // The ranges are needed only while `Fill` turns them into cell texts. When there are none,
    // `Fill` is skipped and the dialog still opens, empty if it was just made.
    std::unique_ptr<TCvPWasteFlowRadiationRanges> ranges = flow->RadiationRanges(tkFlow);
    if (ranges) form->Fill(*ranges);
    // Centred over the main window when shown (the base form's placement), not at the table.
    form->exec();
}

void TTableWasteFlowPropertiesDialog::Hide() {
    // Deleting the dialog empties the slot through QPointer, so a repeated call finds null and
    // does nothing.
    if (WasteFlowPropertiesSlot()) delete WasteFlowPropertiesSlot().data();
}

void TTableWasteFlowPropertiesDialog::Fill(TCvPWasteFlowRadiationRanges& ranges) {
    // The algorithm decides two things together: for `uaB` the isotope column is hidden and the
    // caption is "Значение"; otherwise the isotopes are shown and the caption names the specific
    // activity.
    bool algoB = ranges.UsedAlgo() == uaB;
    View->headerItem()->setText(columnValue, algoB ? "Значение" : "Уд. активность, Бк/г");
    View->header()->setSectionHidden(columnIsotop, algoB);
    View->setUpdatesEnabled(false);
    View->clear();
    for (const auto& env : ranges.Rads()) {
        auto* row = new QTreeWidgetItem(View);
        row->setText(columnFeature, QString::fromStdString(env->Name()));
        // The row holding the environment's name also holds its first type, so three types make
        // three rows, and an environment without types still gets one row with just its name.
        bool first = true;
        for (const auto& type : env->RadionuclideTypes()) {
            if (!first) row = new QTreeWidgetItem(View);
            first = false;
            row->setText(columnKind, type->Obj() ? QString::fromStdString(type->Name()) : QString());
            // A bound that is zero or negative is left blank rather than written as a number: a
            // range of 0 to 5 shows an empty "От" and 5 in "До".
            if (type->Range.Min > 0) row->setText(columnFrom, QString::fromStdString(RangeText(type->Range.Min)));
            if (type->Range.Max > 0) row->setText(columnTo, QString::fromStdString(RangeText(type->Range.Max)));
            // Only the industrial type carries an isotope, hence the cast; rows of other types, or
            // with no isotope set, keep the cell empty.
            if (auto* industrial = dynamic_cast<TCvPWFRadionuclideIndustrialType*>(type.get()))
                if (industrial->Isotop) row->setText(columnIsotop, QString::fromStdString(industrial->Isotop->name()));
        }
    }
    View->expandAll();
    // The rows must be in place by now, because their words take part in the widths.
    FitColumns();
    View->setUpdatesEnabled(true);
}

// Each shown column at least its design width and as wide as the longest word of its caption and
// of its cells (captions and cells break only between words); "От" and "До" share the caption above
// them.
void TTableWasteFlowPropertiesDialog::FitColumns() {
    QHeaderView* header = View->header();
    // The longest word is measured in pixels, not characters, and an empty text gives 0, so the
    // design width then decides.
    const auto longestWord = [](const QFontMetrics& fm, const QString& text) {
        int w = 0;
        for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) w = std::max(w, fm.horizontalAdvance(word));
        return w;
    };
    const QFontMetrics captions(header->font()), cells(View->font());
    const int pad = 12;  // the text's room inside a section's or cell's lines
    // Half of the shared caption is rounded up: 231 pixels of text plus 12 make 243, so each
    // column needs 122. Rounding down to 121 would leave the pair one pixel short.
    const int shared = (captions.horizontalAdvance(ValueCaption()) + pad + 1) / 2;
    for (int c = 0; c < View->columnCount(); ++c) {
        if (c == columnValue || header->isSectionHidden(c)) continue;
        int w = std::max(kDesignWidths[c], longestWord(captions, View->headerItem()->text(c)) + pad);
        // Going over the top-level items covers every row, since `Fill` creates no nested ones.
        for (int r = 0; r < View->topLevelItemCount(); ++r)
            w = std::max(w, longestWord(cells, View->topLevelItem(r)->text(c)) + pad);
        if (c == columnFrom || c == columnTo) w = std::max(w, shared);
        header->resizeSection(c, w);
    }
}

}  // namespace cvp
