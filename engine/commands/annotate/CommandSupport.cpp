/*
 * Helpers for the annotation commands: recorded changes of an element, checks of a picked one, and
 * the Qt controls of their panels. FillStyleList and StyleOfEntry belong together, row 0 standing
 * for no style. A panel is built with PanelGrid, then AddPanelRow for its rows, and FitPanel last.
 */
#include "engine/commands/annotate/CommandSupport.h"

#include "engine/annotation/NamedObject.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/elements/PLElement.h"
#include "engine/forms/styles/FormTextStyles.h"
#include "engine/views/CalcEdit.h"
#include "infrastructure/uloc.h"
#include "infrastructure/QtText.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace cvp {
TTextStylesForm* TextStylesWindow(TCADApplication& app, bool create) {
    return dynamic_cast<TTextStylesForm*>(app.GetDialogForm("TTextStylesForm", create));
}

void ChangeElement(TPLFile& file, const std::string& operation, TPLElement& element, TElementOperationType type,
                   bool withSubElements, const std::function<void()>& change) {
    TChangeScope scope(file, operation);
    // The change and the save both run inside Modify; an exception from change() leaves the
    // function before Commit.
    scope.Modify(element.ID(), type, [&] {
        change();
        file.SaveElement(element, withSubElements);
    });
    scope.Commit();
}

// A null element gives null back.
TPLElement* TopOwnerOf(TPLElement* e) {
    while (e && e->Owner()) e = e->Owner();
    return e;
}

bool InActiveFile(TCADApplication& app, const TPLElement& e) {
    TPLFile* f = app.ActiveFile();
    if (f && e.FileId() == f->FileId()) return true;
    app.CommandManager().InfoMessage(NotInActiveFile);
    return false;
}

// Signals are blocked so that refilling does not look like a choice by the user. Object 0 is
// skipped and its place taken by the "no style" row, so row i is object i of the collection.
// findText gives -1 for a name not in the list, which max turns into row 0.
void FillStyleList(QComboBox& list, const TNamedObjectsCollection& styles) {
    const QSignalBlocker b(&list);
    list.clear();
    list.addItem(Tr("<без стиля>"));
    for (int i = 1; i < styles.Count(); ++i) list.addItem(QString::fromStdString(styles.GetObjectName(i)));
    const auto& active = styles.ActiveObject();
    const std::string name = active ? active->Name() : std::string();
    list.setCurrentIndex(name.empty() ? 0 : std::max(0, list.findText(QString::fromStdString(name))));
}

std::string StyleOfEntry(const QComboBox& list, int index) {
    return index <= 0 ? std::string() : list.itemText(index).toStdString();
}

// " 2,5 " reads as 2.5. "1.234,5" becomes "1.234.5", which is no number, and "inf" is not finite,
// so both give the fallback.
double EditNumber(const TCalcEdit& e, double fallback) {
    bool ok = false;
    const double v = e.Edit()->text().trimmed().replace(',', '.').toDouble(&ok);
    return ok && std::isfinite(v) ? v : fallback;
}

// Six significant digits: 1234567 is shown as 1.23457e+06, so reading the field back can give a
// rounded value.
void ShowEditNumber(TCalcEdit& e, double v) { e.Edit()->setText(QString::number(v, 'g', 6)); }

QGridLayout* PanelGrid(QWidget& host) {
    auto* grid = new QGridLayout(&host);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    return grid;
}

// Qt reports one row even for an empty grid, so the first row added lands in row 1. Without an
// extra control the main one spans both columns.
void AddPanelRow(QGridLayout& grid, const char* label, QWidget* control, QWidget* extra) {
    const int row = grid.rowCount();
    if (label) grid.addWidget(new QLabel(Tr(label), grid.parentWidget()), row, 0);
    grid.addWidget(control, row, 1, 1, extra ? 1 : 2);
    if (extra) grid.addWidget(extra, row, 2);
}

// Call it after the last AddPanelRow: the stretch row counts as a row, and anything added later
// would land below it.
void FitPanel(QWidget& panel) {
    // The rows keep to the top of a taller dock.
    if (auto* grid = qobject_cast<QGridLayout*>(panel.layout())) grid->setRowStretch(grid->rowCount(), 1);
    const QSize size = panel.sizeHint();
    panel.setMinimumSize(size);
    panel.resize(size);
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
