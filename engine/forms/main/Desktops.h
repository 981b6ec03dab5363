#pragma once
// The stored form of the main window's desktops (TMainform::SaveDesktop and LoadDesktop): the key
// names of desktops, the values of a view key, and the list of tool windows shown.
#include "engine/foundation/Types3D.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cvp {

class ISettingsStore;
class IView;

// A desktop's name as a key name of the settings store and back: "%", "\", "[", "]" and control
// characters as %XX, so that no name reaches another key.
std::string DesktopKeyName(const std::string& name);
std::string DesktopNameOfKey(const std::string& key);

// A view's settings as the values of its key (floating-point values as 8-byte doubles, Booleans as
// 0 or 1), and read back with the defaults of missing values written; the parallel volume's left,
// right and bottom follow its top and the window's aspect (width / height).
void WriteViewSettings(ISettingsStore& store, const std::string& key, const TViewSettings& settings);
TViewSettings ReadViewSettings(ISettingsStore& store, const std::string& key, double aspect);

// A view key's bounds in pixels of a view panel of the given size: fractions of the panel, or
// pixels in desktops of an older form (an integer "Width"). Edges beyond 32 bits are held at its
// limits; a fraction that is not a finite number counts as its default.
TPixelRect ReadViewBounds(ISettingsStore& store, const std::string& key, std::int32_t panelWidth,
                          std::int32_t panelHeight);

// "VisibleDockForms": names separated by "|", without quoting.
std::vector<std::string> SplitVisibleDockForms(const std::string& text);

// The settings of the engine's own view window; false (and nothing applied) for a view of another
// kind.
bool EngineViewSettings(IView& view, TViewSettings& settings);
void ApplyEngineViewSettings(IView& view, const TViewSettings& settings);

}  // namespace cvp
