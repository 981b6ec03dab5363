/*
 * Keeps the shortcut lists and mouse settings in memory and moves them to and from the settings
 * store. The constructor fills in the mouse defaults, and loading then lays the stored values over
 * them, so a missing or unusable entry mostly leaves what is already there. Key shortcuts are
 * replaced as a whole list, while mouse shortcuts are matched by command and changed in place. The
 * lookups scan from the front, and saving follows the same rule: the first entry on a value is the
 * one that counts.
 */
#include "engine/app/commands/uShortCutsManager.h"

#include "engine/app/commands/CommandManager.h"
#include "engine/app/seams/SettingsStore.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <charconv>

namespace cvp {

namespace {

TShiftState Shift(std::initializer_list<TShiftStateItem> items) { return TShiftState(items); }

// The factory call sets the mask, command and description; the modes and the button-down flag are
// filled in afterwards. Only an entry that passes false for onDown differs from the press default.
TAppShortCut Mouse(TShiftState value, const char* command, const char* description, TViewNavigationMode nav,
                   TSelectionMode sel, bool onDown = true) {
    TAppShortCut s = TAppShortCut::CreateMouseSC(value, command, description);
    s.NavigationMode = nav;
    s.SelectionMode = sel;
    s.OnButtonDown = onDown;
    return s;
}

// A subkey name as a shortcut value; false for a name that is not a decimal number up to max.
bool ParseValue(const std::string& name, std::uint32_t max, std::uint16_t& value) {
    // from_chars takes neither a sign nor leading blanks for an unsigned type and reports overflow
    // through ec. The end pointer must reach the end of the name, so "12a" fails although 12 was
    // read. With max 0xFFFF, "65535" passes and "70000" fails; value is written only on success.
    std::uint32_t v = 0;
    auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), v);
    if (name.empty() || ec != std::errc() || p != name.data() + name.size() || v > max) return false;
    value = static_cast<std::uint16_t>(v);
    return true;
}

// The range is checked on the integer before the cast, so a stored number outside the three
// buttons never becomes a TMouseButton; the current role stays instead.
TMouseButton ButtonOr(std::int32_t stored, TMouseButton current) {
    return stored >= mbLeft && stored <= mbMiddle ? static_cast<TMouseButton>(stored) : current;
}

}  // namespace

// The mouse defaults must be in place before LoadFromRegistry, which only updates mouse shortcuts
// already in the list. ShortCuts stays empty here until a load or LoadDefaultShortCuts fills it.
TShortCutsManager::TShortCutsManager(ISettingsStore& store, std::string rkey) : RegKey(std::move(rkey)), FStore(store) {
    SetDefaultMouseShortCuts();
}

void TShortCutsManager::SetDefaultMouseShortCuts() {
    DataMB = mbLeft;
    ResetMB = mbRight;
    TentativeMB = mbMiddle;
    Wheel_k = 1.2;
    UseEscapeAsReset = false;
    // The whole list is replaced, so user changes to mouse shortcuts are dropped and pointers
    // obtained from FindMouseShortCut no longer hold.
    MouseShortCuts = {
        Mouse(Shift({ssCtrl, ssLeft}), "Add Selection", "Добавить к выделенному", vnNone, smAdd),
        Mouse(Shift({ssShift, ssLeft}), "Subtract Selection", "Вычесть из выделенного", vnNone, smSubtract),
        Mouse(Shift({ssAlt, ssLeft}), "Invert Selection", "Инвертировать выделенное", vnNone, smInvert),
        Mouse(Shift({ssCtrl, ssRight}), "Rotating", "Вращение вида", vnRotating, smNone),
        Mouse(Shift({ssMiddle}), "Moving", "Перемещение в плоскости вида", vnMoving, smNone),
        Mouse(Shift({ssShift, ssRight}), "Sliding", "Перемещение в плоскости XY", vnSliding, smNone),
        Mouse(Shift({ssShift, ssCtrl, ssRight}), "Elevation", "Перемещение по оси Z", vnElevating, smNone),
        Mouse(Shift({ssShift, ssMiddle}), "Zooming", "Масштабирование вида", vnZooming, smNone),
        Mouse(Shift({ssCtrl, ssMiddle}), "View SetCenter", "Установить в центр вида", vnNone, smNone),
        Mouse(Shift({ssAlt, ssRight}), "ViewWindow ShowMenu", "Показать меню вида", vnNone, smNone, false),
    };
}

// Without a handler this does nothing, and the key shortcuts keep their current content.
void TShortCutsManager::SetDefaultShortCuts() {
    if (OnSetDefaultShortCuts) OnSetDefaultShortCuts(*this);
}

void TShortCutsManager::LoadFromRegistry() {
    // The current role serves twice: as the default for a missing value and as the fallback for
    // one out of range.
    DataMB = ButtonOr(FStore.ReadIntegerDef(RegKey, "DataMB", DataMB), DataMB);
    TentativeMB = ButtonOr(FStore.ReadIntegerDef(RegKey, "TentativeMB", TentativeMB), TentativeMB);
    ResetMB = ButtonOr(FStore.ReadIntegerDef(RegKey, "ResetMB", ResetMB), ResetMB);
    // Unlike the button roles, these two fall back to fixed defaults, not to the values in memory.
    Wheel_k = FStore.ReadFloatDef(RegKey, "MouseWheelZoom", 1.2);
    UseEscapeAsReset = FStore.ReadBoolDef(RegKey, "UseEscapeAsReset", false);

    const std::string keys = SettingsPath(RegKey, "ShortCuts");
    const std::vector<std::string> names = FStore.SubKeyNames(keys);
    // With no stored subkeys the list in memory stays; with at least one, the stored set replaces
    // it entirely, so stored and earlier shortcuts are never mixed.
    if (!names.empty()) {
        ShortCuts.clear();
        for (const std::string& name : names) {
            std::uint16_t value = 0;
            if (!ParseValue(name, 0xFFFF, value)) continue;  // not a shortcut of ours
            const std::string sub = SettingsPath(keys, name);
            ShortCuts.push_back(
                TAppShortCut::Create(value, FStore.ReadString(sub, "Command"), FStore.ReadString(sub, "Description")));
        }
    }

    const std::string mouse = SettingsPath(RegKey, "MouseShortCuts");
    for (const std::string& name : FStore.SubKeyNames(mouse)) {
        const std::string sub = SettingsPath(mouse, name);
        // The command identifies the entry and the subkey name gives its new mask. A stored
        // command with no counterpart in the list is ignored, so loading never adds a mouse
        // shortcut. SelectionMode and OnButtonDown are not stored and keep the values of the entry
        // found.
        TAppShortCut* sc = FindMouseShortCut(FStore.ReadString(sub, "Command"));
        std::uint16_t value = 0;
        if (!sc || !ParseValue(name, TShiftState::AllMask, value)) continue;
        sc->SCData = value;
        sc->Description = FStore.ReadStringDef(sub, "Description", sc->Description);
        // Read as an integer and range-checked before the cast; a number outside vnNone to
        // vnZooming leaves the mode unchanged.
        const std::int32_t nav = FStore.ReadIntegerDef(sub, "NavigationMode", sc->NavigationMode);
        if (nav >= vnNone && nav <= vnZooming) sc->NavigationMode = static_cast<TViewNavigationMode>(nav);
    }
}

void TShortCutsManager::SaveToRegistry() {
    FStore.WriteInteger(RegKey, "DataMB", DataMB);
    FStore.WriteInteger(RegKey, "TentativeMB", TentativeMB);
    FStore.WriteInteger(RegKey, "ResetMB", ResetMB);
    FStore.WriteFloat(RegKey, "MouseWheelZoom", Wheel_k);
    FStore.WriteBool(RegKey, "UseEscapeAsReset", UseEscapeAsReset);

    // One subkey per value, holding the shortcut that a key press finds first.
    auto write = [&](const std::vector<TAppShortCut>& list, const std::string& key, bool mouse) {
        // The old subkeys go first; otherwise a shortcut removed or moved to another value would
        // come back at the next load.
        FStore.DeleteKey(key);
        std::vector<std::uint16_t> written;
        for (const TAppShortCut& sc : list) {
            // Values name the subkeys, so a second entry on the same value would overwrite the
            // first. With two shortcuts on 113, subkey "113" keeps the one nearer the front.
            if (std::find(written.begin(), written.end(), sc.SCData) != written.end()) continue;
            written.push_back(sc.SCData);
            const std::string sub = SettingsPath(key, std::to_string(sc.SCData));
            FStore.WriteString(sub, "Command", sc.Command);
            FStore.WriteString(sub, "Description", sc.Description);
            if (mouse) FStore.WriteInteger(sub, "NavigationMode", sc.NavigationMode);
        }
    };
    write(ShortCuts, SettingsPath(RegKey, "ShortCuts"), false);
    write(MouseShortCuts, SettingsPath(RegKey, "MouseShortCuts"), true);
}

void TShortCutsManager::LoadDefaultShortCuts(const TCommandManager& commands) {
    // Definitions sharing a value all stay in memory, where the earliest registered one is found
    // first; the save stores just that one. The save also writes the button roles, the wheel
    // factor and the mouse shortcuts.
    ShortCuts.clear();
    for (std::size_t i = 0; i < commands.CommandsCount(); ++i)
        for (const TAppShortCut& sc : commands.CommandDefAt(i)->DefaultShortCuts) ShortCuts.push_back(sc);
    SaveToRegistry();
}

// Returns the first match, which decides between entries on one value. ind is left untouched when
// nothing matches, so callers must test the result before using it.
bool TShortCutsManager::IsShortCutExist(std::uint16_t value, int& ind) const {
    for (std::size_t i = 0; i < ShortCuts.size(); ++i)
        if (ShortCuts[i].SCData == value) {
            ind = static_cast<int>(i);
            return true;
        }
    return false;
}

// The masks must be equal as a whole: Ctrl+Shift+Right does not match an entry for Ctrl+Right.
bool TShortCutsManager::IsMouseShortCutExist(TShiftState value, int& ind) const {
    for (std::size_t i = 0; i < MouseShortCuts.size(); ++i)
        if (MouseShortCuts[i].SCData == value.Mask) {
            ind = static_cast<int>(i);
            return true;
        }
    return false;
}

bool TShortCutsManager::IsCommandExist(const std::string& command, int& ind) const {
    for (std::size_t i = 0; i < ShortCuts.size(); ++i)
        if (utf8::SameText(ShortCuts[i].Command, command)) {
            ind = static_cast<int>(i);
            return true;
        }
    return false;
}

// The pointer refers into MouseShortCuts and holds only until that vector is reassigned or grows.
TAppShortCut* TShortCutsManager::FindMouseShortCut(const std::string& command) {
    for (TAppShortCut& sc : MouseShortCuts)
        if (utf8::SameText(sc.Command, command)) return &sc;
    return nullptr;
}

}  // namespace cvp
