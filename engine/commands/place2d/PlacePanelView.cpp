#include "engine/commands/place2d/PlacePanelView.h"

#include "engine/commands/place2d/ComplexLineCommand.h"
#include "engine/commands/place2d/FillSettingsWidget.h"
#include "engine/commands/place2d/PanelModel.h"
#include "engine/commands/place2d/PlaceCurveCommand.h"
#include "engine/commands/place2d/PlaceLineStringCommand.h"
#include "engine/commands/place2d/PlacePort.h"
#include "engine/views/AppChildForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace cvp {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

TPlacePanelView::TPlacePanelView(TPlacePanel& panel, QWidget* parent) : QWidget(parent), FPanel(panel) {
    setObjectName("PlacePanel");
    setWindowTitle(Q(panel.Caption()));
    setMinimumSize(panel.MinWidth, panel.MinHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    int row = -1;
    for (std::size_t i = 0; i < panel.Controls.size(); ++i) {
        const TPanelControl& c = panel.Controls[i];
        QWidget* w = nullptr;
        int column = 1;
        switch (c.Kind) {
            case TPanelControl::pcCheck: {
                auto* box = new QCheckBox(Q(c.Check->Caption), this);
                // A box without text (a lock) sits beside the field before it.
                if (c.Label.empty() && c.Check->Caption.empty() && row >= 0) column = 2;
                connect(box, &QCheckBox::clicked, this, [this, i](bool on) { Act(i, on ? 1 : 0); });
                w = box;
                break;
            }
            case TPanelControl::pcList: {
                auto* list = new QComboBox(this);
                for (const auto& item : c.List->Items) list->addItem(Q(item));
                connect(list, &QComboBox::activated, this, [this, i](int index) { Act(i, index); });
                w = list;
                break;
            }
            case TPanelControl::pcInteger: {
                auto* spin = new QSpinBox(this);
                spin->setRange(3, 1000);
                spin->setKeyboardTracking(false);
                connect(spin, &QSpinBox::valueChanged, this, [this, i](int v) {
                    if (!FRefreshing) Act(i, v);
                });
                w = spin;
                break;
            }
            case TPanelControl::pcNumber: {
                auto* edit = new QDoubleSpinBox(this);
                edit->setRange(-1e9, 1e9);
                edit->setDecimals(4);
                edit->setKeyboardTracking(false);
                connect(edit, &QDoubleSpinBox::editingFinished, this, [this, i, edit] { Act(i, edit->value()); });
                w = edit;
                break;
            }
            case TPanelControl::pcButton: {
                auto* button = new QToolButton(this);
                button->setText(Q(c.Label));
                button->setCheckable(true);
                connect(button, &QToolButton::clicked, this, [this, i](bool down) { Act(i, down ? 1 : 0); });
                w = button;
                column = 3;  // beside the last field and its lock
                break;
            }
        }
        w->setObjectName(Q(c.Label.empty() ? (c.Check ? c.Check->Caption : "") : c.Label));
        QLabel* label = nullptr;
        if (column == 1) {
            ++row;
            if (!c.Label.empty() && c.Kind != TPanelControl::pcButton) {
                label = new QLabel(Q(c.Label), this);
                label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                grid->addWidget(label, row, 0);
            }
        } else if (c.Kind == TPanelControl::pcButton && row < 0) {
            row = 0;
        }
        grid->addWidget(w, row, column);
        FWidgets.push_back(w);
        FLabels.push_back(label);
    }
    if (panel.FillHost.HoldsForm()) {
        FFill = new TFillSettingsWidget(this);
        FFill->Bind(FillSettingsForm());
        outer->addWidget(FFill);
    }
    outer->addStretch();
    // The main window frees the view after its model may have gone: the callbacks check that the
    // view is alive, and the destructor leaves the model alone.
    const auto refresh = [view = QPointer<TPlacePanelView>(this)] {
        if (view) view->Refresh();
    };
    FPanel.OnChanged = refresh;
    FPanel.FillHost.OnChanged = refresh;
    Refresh();
}

TPlacePanelView::~TPlacePanelView() = default;

void TPlacePanelView::Refresh() {
    FRefreshing = true;
    for (std::size_t i = 0; i < FWidgets.size(); ++i) {
        const TPanelControl& c = FPanel.Controls[i];
        QWidget* w = FWidgets[i];
        const double v = c.Value();
        if (auto* box = qobject_cast<QCheckBox*>(w)) box->setChecked(v != 0);
        if (auto* list = qobject_cast<QComboBox*>(w)) list->setCurrentIndex(static_cast<int>(v));
        if (auto* spin = qobject_cast<QSpinBox*>(w)) spin->setValue(static_cast<int>(v));
        if (auto* edit = qobject_cast<QDoubleSpinBox*>(w); edit && !edit->hasFocus()) edit->setValue(v);
        if (auto* button = qobject_cast<QToolButton*>(w)) button->setChecked(v != 0);
        w->setEnabled(c.Enabled());
        w->setVisible(c.Visible());
        if (FLabels[i]) FLabels[i]->setVisible(c.Visible());
    }
    if (FFill) {
        FFill->setVisible(FPanel.FillHost.Visible());
        FFill->Refresh();
    }
    FRefreshing = false;
}

void TPlacePanelView::Act(std::size_t index, double value) {
    FPanel.Controls[index].Apply(value);
    Refresh();
}

void RegisterPlace2DPanelViews() {
    RegisterUserFormView<TPlaceLineString::TPanel, TPlacePanelView>();
    RegisterUserFormView<TPlaceRectangle::TPanel, TPlacePanelView>();
    RegisterUserFormView<TPlacePolygon::TPanel, TPlacePanelView>();
    RegisterUserFormView<TPlaceComplexLine::TPanel, TPlacePanelView>();
    RegisterUserFormView<TCurvePlacement::TPanel, TPlacePanelView>();
    RegisterUserFormView<TPlacePort::TPanel, TPlacePanelView>();
}

}  // namespace cvp
