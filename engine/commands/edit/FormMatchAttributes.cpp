#include "engine/commands/edit/FormMatchAttributes.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/document/PLFile.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/edit/MatchCommand.h"
#include "engine/commands/place2d/FormFillSettings.h"
#include "infrastructure/uloc.h"

#include <algorithm>
#include <cmath>

namespace cvp {

using namespace commands;

TMatchAttributesForm::TMatchAttributesForm(TChangeAttributesCommand& command)
    : TCommandPanel(LocStrings().L("Изменение атрибутов"), 222, 171), FCommand(command) {
    auto& loc = LocStrings();
    Mode.Items = {loc.L("Считать"), loc.L("Назначить")};
    Mode.ItemIndex = 1;
    LevelOn.Caption = loc.L("Слой");
    ColorOn.Caption = loc.L("Цвет");
    LineWidthOn.Caption = loc.L("Толщина линий");
    LineStyleOn.Caption = loc.L("Стиль линий");
    TransparencyOn.Caption = loc.L("Прозрачность");
    for (int i = 0; i < 16; ++i) LineWidth.Items.push_back(std::to_string(i));
    FColors = TFillSettingsForm::ColorTable();
    Color.Table = &FColors;
    Color.Enabled = false;
    Transparency = {0, false, true, 0, 100, 0};
    // The two modes in one row; each value beside its switch.
    AddRadio("", Mode, [this](int i) { i == 0 ? ClickReadMode() : ClickChangeMode(); });
    Controls.back().RadiosInRow = true;
    AddCheck("", LevelOn, [this](bool on) { SetLevelFlag(on); });
    AddList("", Level, [this](int i) { ChooseLevel(i); });
    Controls.back().Beside = true;
    AddCheck("", ColorOn, [this](bool on) { SetColorFlag(on); });
    AddColor("", Color, [this](int i) { PickVLColor(i); });
    Controls.back().Beside = true;
    AddCheck("", LineWidthOn, [this](bool on) { SetLineWidthFlag(on); });
    AddList("", LineWidth, [this](int i) { ChooseLineWidth(i); });
    Controls.back().Beside = true;
    AddCheck("", LineStyleOn, [this](bool on) { SetLineStyleFlag(on); });
    AddList("", LineStyle, [this](int i) {
        if (i >= 0 && i < static_cast<int>(FPatterns.size())) ChooseLineStyle(FPatterns[i]);
    });
    Controls.back().Beside = true;
    AddCheck("", TransparencyOn, [this](bool on) { SetTransparencyFlag(on); });
    AddInteger("", Transparency, [this](int p) { SetTransparencyPercent(p); });
    Controls.back().Beside = true;
}

void TMatchAttributesForm::EnableValues() {
    Level.Enabled = LevelOn.Checked;
    Color.Enabled = ColorOn.Checked;
    LineWidth.Enabled = LineWidthOn.Checked;
    LineStyle.Enabled = LineStyleOn.Checked;
    Transparency.Enabled = TransparencyOn.Checked;
}

void TMatchAttributesForm::FormUpdate() {
    TChangeAttributesCommand& c = FCommand;
    Mode.ItemIndex = c.ReadMode() ? 0 : 1;
    Level.Items.clear();
    LineStyle.Items.clear();
    FPatterns.clear();
    if (TCADApplication* app = CADApplication()) {
        if (TPLFile* f = app->ActiveFile())
            for (const TLevelInfo& l : f->LevelsInfo().Levels)
                if (l.Exist) Level.Items.push_back(l.Name);
        for (const TLineStyle& ls : app->AppStyles.LineStyles) {
            LineStyle.Items.push_back(ls.Description.empty() ? ls.Name : ls.Description);
            FPatterns.push_back(ls.Pattern);
        }
    }
    LevelOn.Checked = c.LevelFlag;
    ColorOn.Checked = c.ColorFlag;
    LineWidthOn.Checked = c.LinewidthFlag;
    LineStyleOn.Checked = c.LinestyleFlag;
    TransparencyOn.Checked = c.TransparancyFlag;
    if (c.att.Level >= Level.Items.size()) c.att.Level = 0;
    Level.ItemIndex = c.att.Level;
    Color.Index = c.att.Color;
    FColors = TFillSettingsForm::ColorTable();
    LineWidth.ItemIndex = std::max(0, c.att.LineWidth - 1);
    FPattern = c.att.LineStyle;
    const auto at = std::find(FPatterns.begin(), FPatterns.end(), FPattern);
    LineStyle.ItemIndex = at == FPatterns.end() ? -1 : static_cast<int>(at - FPatterns.begin());
    Transparency.Value = std::lround(c.att.Transparency * 100);
    EnableValues();
    Changed();
}

void TMatchAttributesForm::ClickReadMode() { FCommand.ChangeMode(true); }
void TMatchAttributesForm::ClickChangeMode() { FCommand.ChangeMode(false); }

void TMatchAttributesForm::SetLevelFlag(bool on) {
    FCommand.LevelFlag = LevelOn.Checked = on;
    EnableValues();
}
void TMatchAttributesForm::SetColorFlag(bool on) {
    FCommand.ColorFlag = ColorOn.Checked = on;
    EnableValues();
}
void TMatchAttributesForm::SetLineWidthFlag(bool on) {
    FCommand.LinewidthFlag = LineWidthOn.Checked = on;
    EnableValues();
}
void TMatchAttributesForm::SetLineStyleFlag(bool on) {
    FCommand.LinestyleFlag = LineStyleOn.Checked = on;
    EnableValues();
}
void TMatchAttributesForm::SetTransparencyFlag(bool on) {
    FCommand.TransparancyFlag = TransparencyOn.Checked = on;
    EnableValues();
}

void TMatchAttributesForm::ChooseLevel(int index) {
    if (index < 0 || index >= static_cast<int>(Level.Items.size())) return;
    Level.ItemIndex = index;
    FCommand.att.Level = static_cast<std::uint16_t>(index);
}

void TMatchAttributesForm::PickVLColor(int index) {
    Color.PopupClosed();
    if (index < 0 || index > 255 || index == FCommand.att.Color) return;
    FCommand.att.Color = static_cast<std::uint8_t>(index);
    Color.Index = index;
}

void TMatchAttributesForm::ChooseLineWidth(int item) {
    item = std::clamp(item, 0, 15);
    LineWidth.ItemIndex = item;
    FCommand.att.LineWidth = static_cast<std::uint8_t>(item + 1);
}

void TMatchAttributesForm::ChooseLineStyle(std::uint16_t pattern) {
    FPattern = pattern;
    const auto at = std::find(FPatterns.begin(), FPatterns.end(), pattern);
    LineStyle.ItemIndex = at == FPatterns.end() ? -1 : static_cast<int>(at - FPatterns.begin());
    FCommand.att.LineStyle = pattern;
}

void TMatchAttributesForm::SetTransparencyPercent(int percent) {
    percent = std::clamp(percent, 0, 100);
    FCommand.att.Transparency = static_cast<float>(percent) / 100;
    Transparency.Value = percent;
}

}  // namespace cvp
