/*
 * Keeps the texts and states of the block placement panel and reports each user change to its
 * command with a code saying what changed. Handlers store the new state before they report, so the
 * receiver can read the panel at once. Angle and scales stay as typed text, and only a readable
 * scale feeds the proportional copy.
 */
#include "engine/commands/place2d/FormPlaceCell.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace cvp {

// Reads a number with a comma or a point and ignores spaces: "1 250,5" gives 1250.5. The whole
// text must be used up, so "2x" and "1,250.5" fail, and value is then left untouched.
bool ReadPanelNumber(const std::string& text, double& value) {
    std::string t;
    for (char c : text)
        if (c != ' ') t += c == ',' ? '.' : c;
    if (t.empty()) return false;
    const char* end = t.data() + t.size();
    double v = 0;
    const auto r = std::from_chars(t.data(), end, v);
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return false;
    value = v;
    return true;
}

namespace {
// The stream's default keeps six significant digits: 0.1234567 becomes "0.123457".
std::string NumberText(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}
}  // namespace

TPlaceCellForm::TPlaceCellForm() : TCommandPanel("Установка блока", ClientWidth, ClientHeight) {
    AddText("Блок", ActiveCellEdit, [this](const std::string& t) { CellNameChanged(t); });
    AddButton("...", CellManagerSB, [this](bool) { CellManagerClicked(); });
    AddCheck("Интерактивно", InteractiveScaleChBox, [this](bool on) { InteractiveClicked(on); });
    AddText("Угол поворота", ActiveAngleSpin, [this](const std::string& t) { AngleChanged(t); });
    const char* axes[] = {"Масштаб по оси X", "по оси Y", "по оси Z"};
    for (int i = 0; i < 3; ++i)
        AddText(axes[i], ScaleEdits[static_cast<std::size_t>(i)], [this, i](const std::string& t) { ScaleLeft(i, t); });
    AddButton("=", ProportionalSB, [this](bool down) { ProportionalClicked(down); });
}

// Does not report, unlike InteractiveClicked.
void TPlaceCellForm::SetInteractive(bool on) {
    InteractiveScaleChBox.Checked = on;
    ActiveAngleSpin.Enabled = !on;
    for (TPanelText& e : ScaleEdits) e.Enabled = !on;
}

std::array<std::string, 3> TPlaceCellForm::ScaleTexts() const {
    return {ScaleEdits[0].Text, ScaleEdits[1].Text, ScaleEdits[2].Text};
}

void TPlaceCellForm::CellNameChanged(const std::string& name) {
    ActiveCellEdit.Text = name;
    Report(ccCellName);
}

void TPlaceCellForm::CellManagerClicked() {
    // The button springs back before the report.
    CellManagerSB = false;
    Changed();
    Report(ccCellsManager);
}

void TPlaceCellForm::InteractiveClicked(bool checked) {
    SetInteractive(checked);
    Report(ccInteractive);
}

void TPlaceCellForm::AngleChanged(const std::string& text) {
    ActiveAngleSpin.Text = text;
    Report(ccAngle);
}

// Rewrites all three fields, the edited one included: with the button down, "2,50" typed for one
// axis leaves "2.5" in each.
void TPlaceCellForm::ProportionalCopy() {
    if (ProportionalSB)
        for (TPanelText& e : ScaleEdits) e.Text = NumberText(LastScale);
}

void TPlaceCellForm::ScaleLeft(int axis, const std::string& text) {
    if (axis < 0 || axis > 2) return;
    ScaleEdits[static_cast<std::size_t>(axis)].Text = text;
    double v = 0;
    // Unreadable text stays in its field and is still reported, but LastScale keeps the last good
    // value.
    if (ReadPanelNumber(text, v)) {
        LastScale = v;
        ProportionalCopy();
    }
    Report(ccScale);
}

void TPlaceCellForm::ProportionalClicked(bool down) {
    ProportionalSB = down;
    // Pressing equalises the fields at once; releasing leaves them as they are.
    ProportionalCopy();
    Report(ccProportional);
}

}  // namespace cvp
