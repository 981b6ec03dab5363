#pragma once
// `TMatchAttributesForm`, the panel "Изменение атрибутов" of "Change Attributes": a switch and a
// value per attribute, and the read and change mode buttons. A model the command owns; a GUI
// host shows it and calls the same methods as its controls.
#include "engine/app/commands/PCommand.h"

#include <functional>
#include <string>
#include <vector>

namespace cvp {

class TChangeAttributesCommand;

class TMatchAttributesForm final : public TUserForm {
public:
    explicit TMatchAttributesForm(TChangeAttributesCommand& command);
    std::string Caption() const override { return FCaption; }

    // Shows the command's mode, switches and values; the level list is the active drawing's.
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
    // A colour picked in the colour table; -1 picks nothing.
    void PickColor(int index);
    // The line-width list's item (0 to 15): the width is the item plus one.
    void ChooseLineWidth(int item);
    // The line-style list's item value: the style's pattern.
    void ChooseLineStyle(std::uint16_t pattern);
    // The transparency track bar, 0 to 100.
    void SetTransparencyPercent(int percent);

    // What the controls show.
    bool ReadMode = false;
    std::vector<std::string> Levels;
    int LevelIndex = 0, ColorIndex = 0, LineWidthItem = 0;
    std::uint16_t LineStylePattern = 0xFFFF;
    std::string TransparencyText = "0";
    bool LevelOn = true, ColorOn = true, LineWidthOn = true, LineStyleOn = true, TransparencyOn = true;
    std::function<void()> OnChanged;

private:
    void Changed() {
        if (OnChanged) OnChanged();
    }
    TChangeAttributesCommand& FCommand;
    std::string FCaption;
};

}  // namespace cvp
