#pragma once
// The controls of the placement commands' panels as plain values: a command's panel is a model
// that the commands change and a Qt host shows; a user's action on a control reaches the command
// through the command's own handler of that control.
#include "engine/app/commands/PCommand.h"
#include "engine/commands/place2d/FormFillSettings.h"

#include <functional>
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

// One control of a panel as a view builds it: its label, its kind, the model field it shows and the
// handler a user's action calls (a check box's new state, a list's item index, a number entered,
// the button's new state). A control without a handler writes the value into its field.
struct TPanelControl {
    enum TKind { pcCheck, pcList, pcNumber, pcInteger, pcButton };
    TKind Kind = pcCheck;
    std::string Label;
    TPanelCheck* Check = nullptr;
    TPanelList* List = nullptr;
    TPanelNumber* Number = nullptr;
    bool* Down = nullptr;
    std::function<void(double)> Act;
    // The value the control shows (1/0 for a check box or the button).
    double Value() const;
    bool Enabled() const;
    bool Visible() const;
    // A user's action with that value.
    void Apply(double value) const;
};

// A command's tool window: its caption, least size, its controls in order and the host of the
// fill settings form.
class TPlacePanel : public TUserForm {
public:
    TPlacePanel(std::string caption, int minWidth, int minHeight)
        : MinWidth(minWidth), MinHeight(minHeight), FCaption(std::move(caption)) {}
    std::string Caption() const override { return FCaption; }
    int MinWidth, MinHeight;
    TFillPanelHost FillHost;
    std::vector<TPanelControl> Controls;

    void AddCheck(std::string label, TPanelCheck& c, std::function<void(bool)> act);
    void AddList(std::string label, TPanelList& l, std::function<void(int)> act = {});
    void AddNumber(std::string label, TPanelNumber& n, std::function<void(double)> act);
    void AddInteger(std::string label, TPanelNumber& n, std::function<void(int)> act);
    void AddButton(std::string label, bool& down, std::function<void(bool)> act);

    // Tells the view that what the controls show changed outside a user's action.
    void Changed() const {
        if (OnChanged) OnChanged();
    }
    std::function<void()> OnChanged;

private:
    std::string FCaption;
};

}  // namespace cvp
