/*
 * Binds panel controls to the fields of a command's panel and moves values between them as plain
 * doubles. An Add method stores a pointer to the caller's field, so that field must live as long
 * as the control; Value, Enabled and Visible read through the pointer, and Apply passes an edit
 * back.
 */
#include "engine/commands/place2d/PanelModel.h"

#include <cmath>

namespace cvp {

// The first bound pointer decides the reading; a pressed button or ticked box reads as 1, and a
// control with nothing bound reads as 0.
double TPanelControl::Value() const {
    if (Check) return Check->Checked ? 1 : 0;
    if (List) return List->ItemIndex;
    if (Number) return Number->Value;
    return Down && *Down ? 1 : 0;
}

bool TPanelControl::Enabled() const {
    if (Check) return Check->Enabled;
    if (List) return List->Enabled;
    if (Number) return Number->Enabled;
    return true;
}

bool TPanelControl::Visible() const { return !Number || Number->Visible; }

void TPanelControl::Apply(double value) const {
    // An action replaces the direct write, so the handler itself has to store the value in the
    // field.
    if (Act) {
        Act(value);
        return;
    }
    if (Check) Check->Checked = value != 0;
    if (List) List->ItemIndex = static_cast<int>(std::lround(value));
    if (Number) Number->Value = value;
    if (Down) *Down = value != 0;
}

void TPlacePanel::AddCheck(std::string label, TPanelCheck& c, std::function<void(bool)> act) {
    TPanelControl pc;
    pc.Kind = TPanelControl::pcCheck;
    pc.Label = std::move(label);
    pc.Check = &c;
    if (act) pc.Act = [act = std::move(act)](double v) { act(v != 0); };
    Controls.push_back(std::move(pc));
}

void TPlacePanel::AddList(std::string label, TPanelList& l, std::function<void(int)> act) {
    TPanelControl pc;
    pc.Kind = TPanelControl::pcList;
    pc.Label = std::move(label);
    pc.List = &l;
    // The double is rounded to the nearest index before the handler sees it: 1.9999 selects item
    // 2, where plain truncation would select 1.
    if (act) pc.Act = [act = std::move(act)](double v) { act(static_cast<int>(std::lround(v))); };
    Controls.push_back(std::move(pc));
}

void TPlacePanel::AddNumber(std::string label, TPanelNumber& n, std::function<void(double)> act) {
    TPanelControl pc;
    pc.Kind = TPanelControl::pcNumber;
    pc.Label = std::move(label);
    pc.Number = &n;
    // An empty action stays empty here, and Apply then writes the number directly.
    pc.Act = std::move(act);
    Controls.push_back(std::move(pc));
}

void TPlacePanel::AddInteger(std::string label, TPanelNumber& n, std::function<void(int)> act) {
    TPanelControl pc;
    pc.Kind = TPanelControl::pcInteger;
    pc.Label = std::move(label);
    pc.Number = &n;
    if (act) pc.Act = [act = std::move(act)](double v) { act(static_cast<int>(std::lround(v))); };
    Controls.push_back(std::move(pc));
}

void TPlacePanel::AddButton(std::string label, bool& down, std::function<void(bool)> act) {
    TPanelControl pc;
    pc.Kind = TPanelControl::pcButton;
    pc.Label = std::move(label);
    pc.Down = &down;
    if (act) pc.Act = [act = std::move(act)](double v) { act(v != 0); };
    Controls.push_back(std::move(pc));
}

}  // namespace cvp
