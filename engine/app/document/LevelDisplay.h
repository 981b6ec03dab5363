#pragma once
// The one home of what a drawing's level table says beside its names: which level is active and
// whether a level is drawn. A level is drawn when its own switch and the switches of its seven
// nearest groups (ViewVisible 0 to 7, counted outward from the level) are all on; GlobalDisplay is
// kept equal to that. Nothing else writes these fields (the check of tests/layering refuses it);
// the drawing document (TPLFile::SetActiveLevel, ShowLevels, SetLevelSwitches) changes them
// through these and announces each change itself.
#include "engine/foundation/Types3D.h"

#include <string>
#include <vector>

namespace cvp {

// A new existing level of that name and number, drawn (every switch on).
TLevelInfo NewLevel(const std::string& name, std::uint16_t number);

// GlobalDisplay brought up to date with the level's eight switches.
void UpdateLevelDisplay(TLevelInfo& level);
// One switch of the level (0 its own, k the group k steps out), GlobalDisplay following; true
// when the level's display changed.
bool SetLevelSwitch(TLevelInfo& level, int k, bool on);
// The level drawn (every switch on) or not drawn (its own switch off); true when it changed.
bool ShowLevel(TLevelInfo& level, bool shown);

struct TLevelSwitch {
    int Number = 0;  // the level
    int K = 0;       // 0 its own switch, k the group k steps out
    bool On = true;
};
// The existing levels of those numbers shown or hidden; true when any changed.
bool ShowLevels(TLevelsInfo& levels, const std::vector<int>& numbers, bool shown);
// The switches of existing levels set; true when any changed.
bool SetLevelSwitches(TLevelsInfo& levels, const std::vector<TLevelSwitch>& switches);

// The level of that number exists in the table.
bool LevelExists(const TLevelsInfo& levels, int number);
// The existing level of that number becomes the active level; false, and nothing changed, when
// there is none.
bool SetActiveLevel(TLevelsInfo& levels, int number);
// An active level that does not exist becomes the first existing one; true when it changed.
bool KeepActiveLevelExisting(TLevelsInfo& levels);
// A table as read from a file made whole: an empty one gets the level "Level 0", the active level
// is an existing one, and every level's GlobalDisplay follows its switches.
void RepairLevelTable(TLevelsInfo& levels);

}  // namespace cvp
