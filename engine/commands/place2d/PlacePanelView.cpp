/*
 * Shows a placement panel as the generic command view, with a fill settings widget below it when
 * the panel's FillHost holds the form. The constructor wires the widget and hooks
 * FillHost.OnChanged, so a change in the model comes back as Refresh, which updates the generic
 * controls first and the fill part after them. The registration function ties this one view class
 * to six panel types.
 */
#include "engine/commands/place2d/PlacePanelView.h"

#include "engine/commands/place2d/ComplexLineCommand.h"
#include "engine/commands/place2d/FillSettingsWidget.h"
#include "engine/commands/place2d/FormPlaceCell.h"
#include "engine/commands/place2d/PanelModel.h"
#include "engine/commands/place2d/PlaceCurveCommand.h"
#include "engine/commands/place2d/PlaceLineStringCommand.h"
#include "engine/commands/place2d/PlacePort.h"
#include "engine/views/AppChildForm.h"

#include <QPointer>

namespace cvp {

TPlacePanelView::TPlacePanelView(TPlacePanel& panel, QWidget* parent)
    : TCommandPanelView(panel, parent), FPlace(panel) {
    setObjectName("PlacePanel");
    // FFill stays null for a panel without the form, so later uses have to test it.
    if (panel.FillHost.HoldsForm()) {
        FFill = new TFillSettingsWidget(this);
        FFill->Bind(FillSettingsForm());
        AddBelow(FFill);
    }
    // As the generic view does with its own callback: the view may go before the model.
    panel.FillHost.OnChanged = [view = QPointer<TPlacePanelView>(this)] {
        if (view) view->Refresh();
    };
    // Runs last because it reads FFill and sets the widget's first visibility.
    Refresh();
}

TPlacePanelView::~TPlacePanelView() = default;

void TPlacePanelView::Refresh() {
    TCommandPanelView::Refresh();
    if (FFill) {
        FFill->setVisible(FPlace.FillHost.Visible());
        FFill->Refresh();
    }
}

void RegisterPlace2DPanelViews() {
    RegisterUserFormView<TPlaceLineString::TPanel, TPlacePanelView>();
    RegisterUserFormView<TPlaceRectangle::TPanel, TPlacePanelView>();
    RegisterUserFormView<TPlacePolygon::TPanel, TPlacePanelView>();
    RegisterUserFormView<TPlaceComplexLine::TPanel, TPlacePanelView>();
    RegisterUserFormView<TCurvePlacement::TPanel, TPlacePanelView>();
    RegisterUserFormView<TPlacePort::TPanel, TPlacePanelView>();
    // The cell panel has no fill settings: the generic view shows it.
    RegisterCommandPanelView<TPlaceCellForm>();
}

}  // namespace cvp
