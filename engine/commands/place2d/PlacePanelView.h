#pragma once
// The Qt view of a placement command's panel: the generic view of its controls, and the fill
// settings widget below them where the panel holds the fill settings form.
#include "engine/commands/panel/CommandPanelView.h"

namespace cvp {

class TPlacePanel;
class TFillSettingsWidget;

class TPlacePanelView final : public TCommandPanelView {
public:
    TPlacePanelView(TPlacePanel& panel, QWidget* parent = nullptr);
    ~TPlacePanelView() override;
    void Refresh() override;
    TFillSettingsWidget* FillWidget() const { return FFill; }

private:
    TPlacePanel& FPlace;
    TFillSettingsWidget* FFill = nullptr;
};

// Registers the view for every placement panel (the cell panel's included) with the main window.
void RegisterPlace2DPanelViews();

}  // namespace cvp
