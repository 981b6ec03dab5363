#pragma once
// The placement commands' panels: a command panel (engine/commands/panel) that may also host the
// fill settings form below its controls.
#include "engine/commands/panel/CommandPanel.h"
#include "engine/commands/place2d/FormFillSettings.h"

namespace cvp {

class TPlacePanel : public TCommandPanel {
public:
    using TCommandPanel::TCommandPanel;
    TFillPanelHost FillHost;
};

}  // namespace cvp
