#pragma once
// `TMatchAttributesForm`, the panel "Изменение атрибутов" of "Change Attributes": the read or change
// mode, and a switch and a value per attribute (level, colour, line width, line style and
// transparency). A command panel the command owns; its controls call the methods below, which a
// test may call as well.
#include "engine/commands/panel/CommandPanel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cvp {

class TChangeAttributesCommand;

class TMatchAttributesForm final : public TCommandPanel {
public:
    explicit TMatchAttributesForm(TChangeAttributesCommand& command);

    // Shows the command's mode, switches and values; the level list is the active drawing's, the
    // line-style list the application's.
    void FormUpdate();
    // The controls.
    void ClickReadMode();
    void ClickChangeMode();
    void SetLevelFlag(bool on);
    void SetColorFlag(bool on);
    void SetLineWidthFlag(bool on);
    void SetLineStyleFlag(bool on);
    void SetTransparencyFlag(bool on);
    void ChooseLevel(int index);
    // A colour picked in the colour picker; -1 or the colour the command holds changes nothing.
    void PickVLColor(int index);
    // The line-width list's item (0 to 15): the width is the item plus one.
    void ChooseLineWidth(int item);
    // The line-style list's item value: the style's pattern.
    void ChooseLineStyle(std::uint16_t pattern);
    // The transparency, 0 to 100.
    void SetTransparencyPercent(int percent);

    bool ReadMode() const { return Mode.ItemIndex == 0; }
    std::uint16_t LineStylePattern() const { return FPattern; }

    // What the controls show.
    TPanelList Mode;  // "Считать", "Назначить"
    TPanelCheck LevelOn, ColorOn, LineWidthOn, LineStyleOn, TransparencyOn;
    TPanelList Level, LineWidth, LineStyle;
    TPanelColor Color;  // the colour box and its popup with the application's colour picker
    TPanelNumber Transparency;

private:
    // The value controls take input where their switch is on.
    void EnableValues();
    TChangeAttributesCommand& FCommand;
    std::vector<std::uint16_t> FPatterns;  // of the line-style list's items
    std::uint16_t FPattern = 0xFFFF;
    TColorTable FColors{};  // the application's colour table as the panel last showed it
};

}  // namespace cvp
