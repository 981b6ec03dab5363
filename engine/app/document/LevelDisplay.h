#pragma once
// Whether a level of a drawing is drawn, and which level is active, as every window changes them.
// A level is drawn when its own switch and the switches of its seven nearest groups (ViewVisible
// 0 to 7, counted outward from the level) are all on; GlobalDisplay is kept equal to that.
#include "engine/foundation/Types3D.h"

#include <vector>

namespace cvp {

// GlobalDisplay brought up to date with the level's eight switches.
void UpdateLevelDisplay(TLevelInfo& level);
// One switch of the level (0 its own, k the group k steps out), GlobalDisplay following.
void SetLevelSwitch(TLevelInfo& level, int k, bool on);
// The level drawn (every switch on) or not drawn (its own switch off).
void ShowLevel(TLevelInfo& level, bool shown);
// The existing levels of those numbers shown or hidden; false when none was there.
bool ShowLevels(TLevelsInfo& levels, const std::vector<int>& numbers, bool shown);

// The level of that number exists in the table.
bool LevelExists(const TLevelsInfo& levels, int number);
// The existing level of that number becomes the active level; false, and nothing changed, when
// there is none. The application announces the change (TCADApplication::LevelsChanged), which
// brings the attributes new elements take in step.
bool SetActiveLevel(TLevelsInfo& levels, int number);
// An active level that does not exist becomes the first existing one; true when it changed.
bool KeepActiveLevelExisting(TLevelsInfo& levels);

}  // namespace cvp
