#pragma once
// The controls of a command's panel as plain values: a command's panel is a model that the command
// changes and a Qt view (CommandPanelView.h) shows; a user's action on a control reaches the
// command through the command's own handler of that control.
#include "engine/app/commands/PCommand.h"
#include "engine/foundation/Types3D.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

// The values a control shows. Every control has whether it takes input and whether it shows (with
// its label); the fields keep this order, so that a control is set whole as {value, ..., enabled}.
struct TPanelCheck {
    std::string Caption;
    bool Checked = false;
    bool Enabled = true;
    bool Visible = true;
};

// A drop-down list, or a group of radio buttons (one per item).
struct TPanelList {
    std::vector<std::string> Items;
    int ItemIndex = 0;
    bool Enabled = true;
    bool Visible = true;
};

// A number field; an integer field shows Value rounded.
struct TPanelNumber {
    double Value = 0;
    bool Enabled = true;
    bool Visible = true;
    double Min = -1e9, Max = 1e9;
    int Decimals = 4;
};

// A line of text: an edit field, or a read-only text.
struct TPanelText {
    std::string Text;
    bool Enabled = true;
    bool Visible = true;
};

// A colour of a colour table: a read-only box that shows the index (as its text) and the entry's
// colour, with a button beside it whose popup is the colour picker. A press on the box opens the
// popup too; the tag keeps the press that closes the popup (it reaches the box after the popup)
// from opening it again: a press opens the popup unless the tag is set, and then clears it; the
// pointer entering the box sets a set tag to 1 and leaving it sets a set tag to -1; opening the
// popup sets it to 1; closing the popup and a pick reset a tag of -1 to 0.
struct TPanelColor {
    int Index = 0;
    bool Enabled = true;
    bool Visible = true;
    const TColorTable* Table = nullptr;  // the colours shown and offered (not owned)
    int Tag = 0;
    // The box's events; MouseDown is true when the press opens the popup.
    bool MouseDown();
    void MouseEnter();
    void MouseLeave();
    void PopupOpened();
    // The popup closed, or a colour was picked.
    void PopupClosed();
};

// One control of a panel as a view builds it: its label, its kind, the model field it shows and the
// handler a user's action calls (a check box's new state, a list's item index, a number entered,
// the button's new state, a colour's picked index, the text entered through ApplyText). A control without a handler writes
// the value into its field.
struct TPanelControl {
    enum TKind { pcCheck, pcList, pcRadio, pcNumber, pcInteger, pcButton, pcText, pcLabel, pcColor };
    TKind Kind = pcCheck;
    std::string Label;
    TPanelCheck* Check = nullptr;
    TPanelList* List = nullptr;
    TPanelNumber* Number = nullptr;
    TPanelText* Text = nullptr;
    TPanelColor* Color = nullptr;
    bool* Down = nullptr;
    std::function<void(double)> Act;
    std::function<void(const std::string&)> ActText;
    // Where the view puts the control: in a row of its own below the controls before it, or in the
    // row of the control before it, right of that one (a value beside its switch).
    bool Beside = false;
    // A radio group's buttons side by side in one row, not one below the other.
    bool RadiosInRow = false;
    // The value the control shows (1/0 for a check box or the button, 0 for a text, a colour's index).
    double Value() const;
    bool Enabled() const;
    bool Visible() const;
    // A user's action with that value.
    void Apply(double value) const;
    void ApplyText(const std::string& text) const;
};

// A command's tool window: its caption, least size and its controls in order.
class TCommandPanel : public TUserForm {
public:
    TCommandPanel(std::string caption, int minWidth, int minHeight)
        : MinWidth(minWidth), MinHeight(minHeight), FCaption(std::move(caption)) {}
    // The controls point into the panel's own fields.
    TCommandPanel(const TCommandPanel&) = delete;
    TCommandPanel& operator=(const TCommandPanel&) = delete;
    ~TCommandPanel() override {
        if (OnGone) OnGone();
    }
    std::string Caption() const override { return FCaption; }
    void SetCaption(std::string caption) { FCaption = std::move(caption); }
    int MinWidth, MinHeight;
    std::vector<TPanelControl> Controls;

    void AddCheck(std::string label, TPanelCheck& c, std::function<void(bool)> act = {});
    void AddList(std::string label, TPanelList& l, std::function<void(int)> act = {});
    void AddRadio(std::string label, TPanelList& l, std::function<void(int)> act = {});
    void AddNumber(std::string label, TPanelNumber& n, std::function<void(double)> act = {});
    void AddInteger(std::string label, TPanelNumber& n, std::function<void(int)> act = {});
    void AddButton(std::string label, bool& down, std::function<void(bool)> act = {});
    void AddText(std::string label, TPanelText& t, std::function<void(const std::string&)> act = {});
    void AddLabel(std::string label, TPanelText& t);
    void AddColor(std::string label, TPanelColor& c, std::function<void(int)> act = {});

    // The control of that label (the nth of several), or null.
    const TPanelControl* Control(const std::string& label, int nth = 0) const;

    // Tells the view that what the controls show changed outside a user's action.
    void Changed() const {
        if (OnChanged) OnChanged();
    }
    std::function<void()> OnChanged;

    // Expires when the panel goes. A view may outlive its panel (its fields report a lost focus
    // after the command ended): it holds this and calls no control once it expired.
    std::weak_ptr<const void> Lifetime() const { return FLifetime; }
    // Called as the panel goes (set by its last view).
    std::function<void()> OnGone;

private:
    TPanelControl& Add(TPanelControl::TKind kind, std::string label);
    std::string FCaption;
    std::shared_ptr<const void> FLifetime = std::make_shared<char>();
};

}  // namespace cvp
