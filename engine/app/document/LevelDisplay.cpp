/*
 * Maintains the level table's visibility switches and its active level. GlobalDisplay is derived
 * from ViewVisible, so the functions that touch the switches recompute it through
 * UpdateLevelDisplay before they return. Most setters report whether anything really changed, and
 * level numbers are checked with LevelExists before they index the table.
 */
#include "engine/app/document/LevelDisplay.h"

#include <algorithm>

namespace cvp {

TLevelInfo NewLevel(const std::string& name, std::uint16_t number) {
    TLevelInfo l;
    l.Name = name;
    l.Number = number;
    l.Exist = true;
    l.ViewVisible.fill(true);
    UpdateLevelDisplay(l);
    return l;
}

// True only while every switch is on; a single one turned off makes it false.
void UpdateLevelDisplay(TLevelInfo& level) {
    level.GlobalDisplay = std::all_of(level.ViewVisible.begin(), level.ViewVisible.end(), [](bool b) { return b; });
}

// An index outside the switches changes nothing and returns false, the same answer as setting a
// switch to the value it already has.
bool SetLevelSwitch(TLevelInfo& level, int k, bool on) {
    if (k < 0 || k >= static_cast<int>(level.ViewVisible.size())) return false;
    const TLevelInfo was = level;
    level.ViewVisible[static_cast<std::size_t>(k)] = on;
    UpdateLevelDisplay(level);
    return level.ViewVisible != was.ViewVisible || level.GlobalDisplay != was.GlobalDisplay;
}

// Showing and hiding are not mirror images. Hiding clears switch 0 alone, which is enough to make
// GlobalDisplay false, and leaves the others as they were; showing turns every switch on,
// including ones that were off before the hide.
bool ShowLevel(TLevelInfo& level, bool shown) {
    const TLevelInfo was = level;
    if (shown)
        level.ViewVisible.fill(true);
    else
        level.ViewVisible[0] = false;
    UpdateLevelDisplay(level);
    return level.ViewVisible != was.ViewVisible || level.GlobalDisplay != was.GlobalDisplay;
}

bool ShowLevels(TLevelsInfo& levels, const std::vector<int>& numbers, bool shown) {
    // In the loop the call stands left of ||, so it runs for each existing level even after
    // changed has become true.
    bool changed = false;
    for (int n : numbers)
        if (LevelExists(levels, n)) changed = ShowLevel(levels.Levels[static_cast<std::size_t>(n)], shown) || changed;
    return changed;
}

bool SetLevelSwitches(TLevelsInfo& levels, const std::vector<TLevelSwitch>& switches) {
    bool changed = false;
    for (const TLevelSwitch& s : switches)
        if (LevelExists(levels, s.Number))
            changed = SetLevelSwitch(levels.Levels[static_cast<std::size_t>(s.Number)], s.K, s.On) || changed;
    return changed;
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

// Returns true only if the active level moved. It goes to the lowest existing index: with level 0
// absent and 1 and 2 present, a missing active level 5 becomes 1.
bool KeepActiveLevelExisting(TLevelsInfo& levels) {
    if (LevelExists(levels, levels.ActiveLevel)) return false;
    for (std::size_t i = 0; i < levels.Levels.size(); ++i)
        if (levels.Levels[i].Exist) {
            levels.ActiveLevel = static_cast<std::uint16_t>(i);
            return true;
        }
    // No level exists: the active level stays where the table has room for it.
    if (levels.ActiveLevel < levels.Levels.size()) return false;
    levels.ActiveLevel = 0;
    return true;
}

void RepairLevelTable(TLevelsInfo& levels) {
    // Every element needs a level to stand on.
    if (levels.Levels.empty()) levels.Levels.push_back(NewLevel("Level 0", 0));
    // Follows the insertion above, so in a table that was empty the new level 0 is there to become
    // active.
    KeepActiveLevelExisting(levels);
    for (TLevelInfo& l : levels.Levels) UpdateLevelDisplay(l);
}

}  // namespace cvp
