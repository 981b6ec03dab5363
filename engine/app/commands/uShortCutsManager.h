#pragma once
// `TShortCutsManager`: the user's key shortcuts (key value to command line), the mouse shortcuts
// (buttons held with shift keys to a command line, a selection mode or a view navigation), the
// roles of the three mouse buttons, the wheel zoom factor and whether Escape resets, kept in the
// settings store below "<application key>\Settings":
//   "DataMB", "TentativeMB", "ResetMB", "UseEscapeAsReset"  integers; "MouseWheelZoom" 8-byte double
//   "ShortCuts\<value>"       "Command", "Description"
//   "MouseShortCuts\<value>"  "Command", "Description", "NavigationMode"
// A key value is stored once: two shortcuts on one value store the first, the one a key press runs.
#include "engine/app/commands/PCommand.h"

#include <functional>
#include <string>
#include <vector>

namespace cvp {

class ISettingsStore;
class TCommandManager;

class TShortCutsManager {
public:
    // rkey: the settings key, "<application key>\Settings".
    TShortCutsManager(ISettingsStore& store, std::string rkey);

    // Buttons left (data), middle (tentative), right (reset), wheel 1.2, Escape no reset, and the ten
    // default mouse shortcuts.
    void SetDefaultMouseShortCuts();
    // Calls OnSetDefaultShortCuts.
    void SetDefaultShortCuts();
    void LoadFromRegistry();
    void SaveToRegistry();
    // The key shortcuts rebuilt from every registered definition's defaults, in registration
    // order, then saved.
    void LoadDefaultShortCuts(const TCommandManager& commands);

    bool IsShortCutExist(std::uint16_t value, int& ind) const;
    bool IsMouseShortCutExist(TShiftState value, int& ind) const;
    bool IsCommandExist(const std::string& command, int& ind) const;
    TAppShortCut* FindMouseShortCut(const std::string& command);

    std::string RegKey;
    TMouseButton DataMB = mbLeft;
    TMouseButton TentativeMB = mbMiddle;
    TMouseButton ResetMB = mbRight;
    std::vector<TAppShortCut> ShortCuts;
    std::vector<TAppShortCut> MouseShortCuts;
    std::function<void()> OnChangeShortCut;
    std::function<void(TShortCutsManager&)> OnSetDefaultShortCuts;
    double Wheel_k = 1.2;
    bool UseEscapeAsReset = false;

private:
    ISettingsStore& FStore;
};

}  // namespace cvp
