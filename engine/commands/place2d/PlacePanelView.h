#pragma once
// The Qt view of a placement command's panel: check boxes, drop-down lists and number fields built
// from the panel's control list, and the fill settings widget where the panel holds the fill
// settings form. A user's action goes to the control's handler; the view then shows the model's
// values again, as it does when the model announces a change.
#include <QWidget>

#include <vector>

namespace cvp {

class TPlacePanel;
class TFillSettingsWidget;

class TPlacePanelView final : public QWidget {
public:
    TPlacePanelView(TPlacePanel& panel, QWidget* parent = nullptr);
    ~TPlacePanelView() override;
    // Shows the model's values.
    void Refresh();
    // The widget of each control, in the panel's order.
    const std::vector<QWidget*>& ControlWidgets() const { return FWidgets; }
    TFillSettingsWidget* FillWidget() const { return FFill; }

private:
    void Act(std::size_t index, double value);

    TPlacePanel& FPanel;
    std::vector<QWidget*> FWidgets;
    std::vector<QWidget*> FLabels;  // null where a control has no label of its own
    TFillSettingsWidget* FFill = nullptr;
    bool FRefreshing = false;
};

// Registers the view for every placement panel with the main window.
void RegisterPlace2DPanelViews();

}  // namespace cvp
