/*
 * Builds a fixed grid of name, value and unit controls, then copies the model's rows into it
 * whenever the model reports a change. The constructor hooks the form's OnChanged to Refresh and
 * calls it once itself, so the window is filled before its first show. Refresh rewrites texts and
 * visibility only; it makes and frees no control.
 */
#include "engine/commands/view/MeasureWindow.h"

#include "engine/commands/view/FormMeasure.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace cvp {

TMeasureView::TMeasureView(TMeasureForm& form, QWidget* parent) : QWidget(parent), FForm(form) {
    setWindowTitle(QString::fromStdString(form.Caption()));
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < TMeasureForm::RowCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        FNames[k] = new QLabel(this);
        FValues[k] = new QLineEdit(this);
        FValues[k]->setReadOnly(true);
        FUnits[k] = new QLabel(this);
        grid->addWidget(FNames[k], i, 0);
        grid->addWidget(FValues[k], i, 1);
        grid->addWidget(FUnits[k], i, 2);
    }
    grid->setColumnStretch(1, 1);
    // The stretch goes to the empty row past the last one, so spare height collects below the rows
    // instead of spreading them apart.
    grid->setRowStretch(TMeasureForm::RowCount, 1);
    setMinimumWidth(260);
    // The model outlives its view only by the time the main window takes to drop it.
    form.OnChanged = [view = QPointer<TMeasureView>(this)] {
        if (view) view->Refresh();
    };
    Refresh();
}

// Model row k always lands in control k; a hidden row keeps its place and its text.
void TMeasureView::Refresh() {
    const auto& rows = FForm.Rows();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const TMeasureForm::TRow& r = rows[k];
        FNames[k]->setText(QString::fromStdString(r.Label));
        FValues[k]->setText(QString::fromStdString(r.Value));
        FUnits[k]->setText(QString::fromStdString(r.Unit));
        for (QWidget* w :
             {static_cast<QWidget*>(FNames[k]), static_cast<QWidget*>(FValues[k]), static_cast<QWidget*>(FUnits[k])})
            w->setVisible(r.Visible);
    }
    // A height of zero or less leaves the previous minimum as it was.
    if (FForm.PanelHeight > 0) setMinimumHeight(FForm.PanelHeight);
}

}  // namespace cvp
