#pragma once
// The controls of the placement commands' panels as plain values: a command's panel is a model
// that the commands change and a Qt host shows; a user's action on a control reaches the command
// through the command's own handler of that control.
#include "engine/app/commands/PCommand.h"
#include "engine/commands/place2d/FormFillSettings.h"

#include <string>
#include <vector>

namespace cvp {

struct TPanelCheck {
    std::string Caption;
    bool Checked = false;
    bool Enabled = true;
};

struct TPanelList {
    std::vector<std::string> Items;
    int ItemIndex = 0;
    bool Enabled = true;
};

struct TPanelNumber {
    double Value = 0;
    bool Enabled = true;
    bool Visible = true;
};

// A command's tool window: its caption, least size and the host of the fill settings form.
class TPlacePanel : public TUserForm {
public:
    TPlacePanel(std::string caption, int minWidth, int minHeight)
        : MinWidth(minWidth), MinHeight(minHeight), FCaption(std::move(caption)) {}
    std::string Caption() const override { return FCaption; }
    int MinWidth, MinHeight;
    TFillPanelHost FillHost;

private:
    std::string FCaption;
};

}  // namespace cvp
