#include "engine/commands/edit/FormMatchAttributes.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/document/PLFile.h"
#include "engine/commands/edit/MatchCommand.h"
#include "infrastructure/uloc.h"

#include <algorithm>
#include <cmath>

namespace cvp {

TMatchAttributesForm::TMatchAttributesForm(TChangeAttributesCommand& command)
    : FCommand(command), FCaption(LocStrings().L("Изменение атрибутов")) {}

void TMatchAttributesForm::FormUpdate() {
    TChangeAttributesCommand& c = FCommand;
    ReadMode = c.ReadMode();
    Levels.clear();
    if (TCADApplication* app = CADApplication())
        if (TPLFile* f = app->ActiveFile())
            for (const TLevelInfo& l : f->LevelsInfo().Levels)
                if (l.Exist) Levels.push_back(l.Name);
    LevelOn = c.LevelFlag;
    ColorOn = c.ColorFlag;
    LineWidthOn = c.LinewidthFlag;
    LineStyleOn = c.LinestyleFlag;
    TransparencyOn = c.TransparancyFlag;
    if (c.att.Level >= Levels.size()) c.att.Level = 0;
    LevelIndex = c.att.Level;
    ColorIndex = c.att.Color;
    LineWidthItem = std::max(0, c.att.LineWidth - 1);
    LineStylePattern = c.att.LineStyle;
    TransparencyText = std::to_string(static_cast<int>(std::lround(c.att.Transparency * 100)));
    Changed();
}

void TMatchAttributesForm::ClickReadMode() { FCommand.ChangeMode(true); }
void TMatchAttributesForm::ClickChangeMode() { FCommand.ChangeMode(false); }
void TMatchAttributesForm::SetLevelFlag(bool on) { FCommand.LevelFlag = LevelOn = on; }
void TMatchAttributesForm::SetColorFlag(bool on) { FCommand.ColorFlag = ColorOn = on; }
void TMatchAttributesForm::SetLineWidthFlag(bool on) { FCommand.LinewidthFlag = LineWidthOn = on; }
void TMatchAttributesForm::SetLineStyleFlag(bool on) { FCommand.LinestyleFlag = LineStyleOn = on; }
void TMatchAttributesForm::SetTransparencyFlag(bool on) { FCommand.TransparancyFlag = TransparencyOn = on; }

void TMatchAttributesForm::ChooseLevel(int index) {
    if (index < 0 || index >= static_cast<int>(Levels.size())) return;
    LevelIndex = index;
    FCommand.att.Level = static_cast<std::uint16_t>(index);
}

void TMatchAttributesForm::PickColor(int index) {
    if (index < 0 || index > 255 || index == FCommand.att.Color) return;
    FCommand.att.Color = static_cast<std::uint8_t>(index);
    ColorIndex = index;
}

void TMatchAttributesForm::ChooseLineWidth(int item) {
    item = std::clamp(item, 0, 15);
    LineWidthItem = item;
    FCommand.att.LineWidth = static_cast<std::uint8_t>(item + 1);
}

void TMatchAttributesForm::ChooseLineStyle(std::uint16_t pattern) {
    LineStylePattern = pattern;
    FCommand.att.LineStyle = pattern;
}

void TMatchAttributesForm::SetTransparencyPercent(int percent) {
    percent = std::clamp(percent, 0, 100);
    FCommand.att.Transparency = static_cast<float>(percent) / 100;
    TransparencyText = std::to_string(percent);
}

}  // namespace cvp
