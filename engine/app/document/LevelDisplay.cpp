#include "engine/app/document/LevelDisplay.h"

#include <algorithm>

namespace cvp {

void UpdateLevelDisplay(TLevelInfo& level) {
    level.GlobalDisplay = std::all_of(level.ViewVisible.begin(), level.ViewVisible.end(), [](bool b) { return b; });
}

void SetLevelSwitch(TLevelInfo& level, int k, bool on) {
    if (k < 0 || k >= static_cast<int>(level.ViewVisible.size())) return;
    level.ViewVisible[static_cast<std::size_t>(k)] = on;
    UpdateLevelDisplay(level);
}

void ShowLevel(TLevelInfo& level, bool shown) {
    if (shown)
        level.ViewVisible.fill(true);
    else
        level.ViewVisible[0] = false;
    UpdateLevelDisplay(level);
}

bool ShowLevels(TLevelsInfo& levels, const std::vector<int>& numbers, bool shown) {
    bool any = false;
    for (int n : numbers)
        if (LevelExists(levels, n)) {
            ShowLevel(levels.Levels[static_cast<std::size_t>(n)], shown);
            any = true;
        }
    return any;
}

bool LevelExists(const TLevelsInfo& levels, int number) {
    return number >= 0 && number < static_cast<int>(levels.Levels.size()) &&
           levels.Levels[static_cast<std::size_t>(number)].Exist;
}

bool SetActiveLevel(TLevelsInfo& levels, int number) {
    if (!LevelExists(levels, number)) return false;
    levels.ActiveLevel = static_cast<std::uint16_t>(number);
    return true;
}

bool KeepActiveLevelExisting(TLevelsInfo& levels) {
    if (LevelExists(levels, levels.ActiveLevel)) return false;
    for (std::size_t i = 0; i < levels.Levels.size(); ++i)
        if (levels.Levels[i].Exist) {
            levels.ActiveLevel = static_cast<std::uint16_t>(i);
            return true;
        }
    return false;
}

}  // namespace cvp
