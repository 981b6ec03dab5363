/*
 * Fills and reads the controls of the annotation panels and lays them out. A panel starts with
 * PanelGrid, adds its rows with AddPanelRow and then calls FitPanel once; RefitPanelHeight follows
 * later changes of row visibility. The list and text setters block signals, so showing a value
 * isn't taken for the user's input.
 */
#include "engine/commands/annotate/PanelWidgets.h"

#include <algorithm>

#include "engine/annotation/NamedObject.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/commands/annotate/CommandSupport.h"
#include "engine/views/CalcEdit.h"
#include "infrastructure/QtText.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace cvp {

void ShowList(QComboBox& list, const std::vector<std::string>& items, int current) {
    const QSignalBlocker b(&list);
    // Entries are compared in order as well as by count: "A, B" against "B, A" refills the list,
    // while an equal list only has its current index set.
    bool same = list.count() == static_cast<int>(items.size());
    for (int i = 0; same && i < list.count(); ++i)
        same = list.itemText(i).toStdString() == items[static_cast<std::size_t>(i)];
    if (!same) {
        list.clear();
        for (const std::string& item : items) list.addItem(QString::fromStdString(item));
    }
    list.setCurrentIndex(current);
}

void FillStyleList(QComboBox& list, const TNamedObjectsCollection& styles) {
    const TPanelList shown = StyleListOf(styles);
    ShowList(list, shown.Items, shown.ItemIndex);
}

// Index 0 is the entry for no style and -1 is Qt's index for no selection; both give an empty
// name.
std::string StyleOfEntry(const QComboBox& list, int index) {
    return index <= 0 ? std::string() : list.itemText(index).toStdString();
}

double EditNumber(const TCalcEdit& e, double fallback) { return ParseNumber(e.Edit()->text().toStdString(), fallback); }

// Unlike ShowEditText, this leaves the edit's signals on, so connected handlers hear the change.
void ShowEditNumber(TCalcEdit& e, double v) { e.Edit()->setText(QString::fromStdString(NumberText(v))); }

void ShowEditText(TCalcEdit& e, const std::string& text) {
    const QString t = QString::fromStdString(text);
    // Setting even an equal text would move the cursor to the end and clear the undo history while
    // the user types.
    if (e.Edit()->text() == t) return;
    const QSignalBlocker b(e.Edit());
    e.Edit()->setText(t);
}

QGridLayout* PanelGrid(QWidget& host) {
    auto* grid = new QGridLayout(&host);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    return grid;
}

// A new Qt grid already reports one row, so the first row added lands at index 1. Without an extra
// widget the control spans columns 1 and 2.
void AddPanelRow(QGridLayout& grid, const char* label, QWidget* control, QWidget* extra) {
    const int row = grid.rowCount();
    if (label) grid.addWidget(new QLabel(Tr(label), grid.parentWidget()), row, 0);
    grid.addWidget(control, row, 1, 1, extra ? 1 : 2);
    if (extra) grid.addWidget(extra, row, 2);
}

// Call it after the last AddPanelRow: setting the stretch extends the grid, so later rows would
// land below the stretching one.
void FitPanel(QWidget& panel) {
    // The rows keep to the top of a taller dock.
    if (auto* grid = qobject_cast<QGridLayout*>(panel.layout())) grid->setRowStretch(grid->rowCount(), 1);
    const QSize size = panel.sizeHint();
    panel.setMinimumSize(size);
    panel.resize(size);
}

void RefitPanelHeight(QWidget& panel) {
    QLayout* l = panel.layout();
    if (!l) return;
    // Drops the cached sizes, which may still count a row since hidden or shown.
    l->invalidate();
    const int need = l->hasHeightForWidth() ? l->totalHeightForWidth(panel.width()) : l->totalSizeHint().height();
    // The larger value wins: a need of 180 with a layout minimum of 200 gives 200.
    panel.setMinimumHeight(std::max(need, l->totalMinimumSize().height()));
}

QPushButton* BoldButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    if (caption == "...") b->setFixedWidth(26);
    return b;
}

QDoubleSpinBox* AngleSpin(QWidget* parent) {
    auto* e = new QDoubleSpinBox(parent);
    e->setObjectName("ActiveAngleSE");
    e->setRange(-360, 360);
    e->setSingleStep(15);
    e->setAlignment(Qt::AlignRight);
    return e;
}

}  // namespace cvp
