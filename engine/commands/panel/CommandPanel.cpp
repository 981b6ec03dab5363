/*
 * Ties a panel's control records to value structs owned elsewhere and moves values both ways
 * through them. The Add methods append a record, bind one field pointer and wrap typed handlers so
 * that numeric actions share one signature taking a double. Value, Enabled and Visible read
 * through whichever pointer is set. Apply and ApplyText call the handler if there is one and
 * otherwise store into the bound field. The colour box keeps a small state of its own in its tag.
 */
#include "engine/commands/panel/CommandPanel.h"

#include <cmath>

namespace cvp {

// If the pointer is over the box when the popup closes, the tag stays 1: the press that follows
// returns false and clears it, and the one after opens again. If the pointer had left, the tag was
// -1, PopupClosed made it 0, and the next press opens at once.
bool TPanelColor::MouseDown() {
    if (Tag != 0) {
        Tag = 0;
        return false;
    }
    return true;
}

void TPanelColor::MouseEnter() {
    if (Tag != 0) Tag = 1;
}

void TPanelColor::MouseLeave() {
    if (Tag != 0) Tag = -1;
}

void TPanelColor::PopupOpened() { Tag = 1; }

void TPanelColor::PopupClosed() {
    if (Tag == -1) Tag = 0;
}

double TPanelControl::Value() const {
    if (Check) return Check->Checked ? 1 : 0;
    if (List) return List->ItemIndex;
    if (Number) return Number->Value;
    if (Text) return 0;
    if (Color) return Color->Index;
    return Down && *Down ? 1 : 0;
}

bool TPanelControl::Enabled() const {
    if (Check) return Check->Enabled;
    if (List) return List->Enabled;
    if (Number) return Number->Enabled;
    if (Text) return Text->Enabled;
    if (Color) return Color->Enabled;
    return true;
}

bool TPanelControl::Visible() const {
    if (Check) return Check->Visible;
    if (List) return List->Visible;
    if (Number) return Number->Visible;
    if (Text) return Text->Visible;
    if (Color) return Color->Visible;
    return true;
}

void TPanelControl::Apply(double value) const {
    // A handler replaces the stores below, so one that wants the field to hold the value must set
    // it itself.
    if (Act) {
        Act(value);
        return;
    }
    if (Check) Check->Checked = value != 0;
    if (List) List->ItemIndex = static_cast<int>(std::lround(value));
    // Halves round away from zero: 2.5 is stored as 3 in an integer field and as 2.5 in a number
    // field.
    if (Number) Number->Value = Kind == pcInteger ? std::round(value) : value;
    if (Color) Color->Index = static_cast<int>(std::lround(value));
    if (Down) *Down = value != 0;
}

void TPanelControl::ApplyText(const std::string& text) const {
    if (ActText) {
        ActText(text);
        return;
    }
    if (Text) Text->Text = text;
}

// The reference holds until Controls next grows, since the vector may then move its records; the
// Add methods fill it at once.
TPanelControl& TCommandPanel::Add(TPanelControl::TKind kind, std::string label) {
    TPanelControl& pc = Controls.emplace_back();
    pc.Kind = kind;
    pc.Label = std::move(label);
    return pc;
}

namespace {
std::function<void(double)> AsBool(std::function<void(bool)> act) {
    // An empty handler must stay empty: a wrapper round it would count as set, and Apply would
    // call it instead of writing the field.
    if (!act) return {};
    return [act = std::move(act)](double v) { act(v != 0); };
}
std::function<void(double)> AsInt(std::function<void(int)> act) {
    if (!act) return {};
    return [act = std::move(act)](double v) { act(static_cast<int>(std::lround(v))); };
}
}  // namespace

void TCommandPanel::AddCheck(std::string label, TPanelCheck& c, std::function<void(bool)> act) {
    TPanelControl& pc = Add(TPanelControl::pcCheck, std::move(label));
    pc.Check = &c;
    pc.Act = AsBool(std::move(act));
}

void TCommandPanel::AddList(std::string label, TPanelList& l, std::function<void(int)> act) {
    TPanelControl& pc = Add(TPanelControl::pcList, std::move(label));
    pc.List = &l;
    pc.Act = AsInt(std::move(act));
}

void TCommandPanel::AddRadio(std::string label, TPanelList& l, std::function<void(int)> act) {
    TPanelControl& pc = Add(TPanelControl::pcRadio, std::move(label));
    pc.List = &l;
    pc.Act = AsInt(std::move(act));
}

void TCommandPanel::AddNumber(std::string label, TPanelNumber& n, std::function<void(double)> act) {
    TPanelControl& pc = Add(TPanelControl::pcNumber, std::move(label));
    pc.Number = &n;
    pc.Act = std::move(act);
}

void TCommandPanel::AddInteger(std::string label, TPanelNumber& n, std::function<void(int)> act) {
    TPanelControl& pc = Add(TPanelControl::pcInteger, std::move(label));
    pc.Number = &n;
    pc.Act = AsInt(std::move(act));
}

void TCommandPanel::AddButton(std::string label, bool& down, std::function<void(bool)> act) {
    TPanelControl& pc = Add(TPanelControl::pcButton, std::move(label));
    pc.Down = &down;
    pc.Act = AsBool(std::move(act));
}

void TCommandPanel::AddText(std::string label, TPanelText& t, std::function<void(const std::string&)> act) {
    TPanelControl& pc = Add(TPanelControl::pcText, std::move(label));
    pc.Text = &t;
    pc.ActText = std::move(act);
}

void TCommandPanel::AddLabel(std::string label, TPanelText& t) {
    TPanelControl& pc = Add(TPanelControl::pcLabel, std::move(label));
    pc.Text = &t;
}

void TCommandPanel::AddColor(std::string label, TPanelColor& c, std::function<void(int)> act) {
    TPanelControl& pc = Add(TPanelControl::pcColor, std::move(label));
    pc.Color = &c;
    pc.Act = AsInt(std::move(act));
}

// nth counts down on matching labels alone: with nth 1 the first match is passed over and the
// second returned.
const TPanelControl* TCommandPanel::Control(const std::string& label, int nth) const {
    for (const TPanelControl& c : Controls)
        if (c.Label == label && nth-- == 0) return &c;
    return nullptr;
}

}  // namespace cvp
