#include "engine/commands/place2d/FormPlaceCell.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace cvp {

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
std::string NumberText(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}
}  // namespace

void TPlaceCellForm::CellNameChanged(const std::string& name) {
    ActiveCellEdit = name;
    Report(ccCellName);
}

void TPlaceCellForm::InteractiveClicked(bool checked) {
    InteractiveScaleChBox = checked;
    Report(ccInteractive);
}

void TPlaceCellForm::AngleChanged(const std::string& text) {
    ActiveAngleSpin = text;
    Report(ccAngle);
}

void TPlaceCellForm::ProportionalCopy() {
    if (ProportionalSB) ScaleEdits.fill(NumberText(LastScale));
}

void TPlaceCellForm::ScaleLeft(int axis, const std::string& text) {
    if (axis < 0 || axis > 2) return;
    ScaleEdits[static_cast<std::size_t>(axis)] = text;
    double v = 0;
    if (ReadPanelNumber(text, v)) {
        LastScale = v;
        ProportionalCopy();
    }
    Report(ccScale);
}

void TPlaceCellForm::ProportionalClicked(bool down) {
    ProportionalSB = down;
    ProportionalCopy();
    Report(ccProportional);
}

}  // namespace cvp
