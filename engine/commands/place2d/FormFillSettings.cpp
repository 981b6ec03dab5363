/*
 * Edits the application's active fill attributes and manages the lifetime of the single form that
 * does so. A change is written to the attributes first, then shown through OnChanged, then
 * announced to the listener, so both see finished values. Hosts pass the form among themselves by
 * overwriting its parent pointer, and that pointer decides which host's destruction frees it.
 */
#include "engine/commands/place2d/FormFillSettings.h"

#include "engine/annotation/StylesManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/PLListener.h"

#include <memory>

namespace cvp {

namespace {
std::unique_ptr<TFillSettingsForm>& Instance() {
    static std::unique_ptr<TFillSettingsForm> form;
    return form;
}
}  // namespace

TFillSettingsForm* FillSettingsForm() { return Instance().get(); }

// Without a styles manager the application's own picker colours serve instead. The table is looked
// up on every call, so a manager set later takes effect.
const TColorTable& TFillSettingsForm::ColorTable() {
    TCADApplication& app = *CADApplication();
    if (app.AppStyles.StylesManager) return app.AppStyles.StylesManager->ColorTable;
    return app.AppStyles.PickerColors;
}

TFillSettingsForm::TFillSettingsForm() {
    const TAppGraphicAttributes& ga = CADApplication()->GAttributes;
    FFillTypeIndex = static_cast<int>(ga.FillType);
    ShowColor();
}

TFillSettingsForm::~TFillSettingsForm() = default;

void TFillSettingsForm::ShowColor() {
    const std::uint8_t c = CADApplication()->GAttributes.FillColor;
    // The 8-bit index is promoted to int here, so 65 gives "65" and not a letter.
    FColorDescription = std::to_string(c);
    FShownColor = ColorTable()[c];
}

void TFillSettingsForm::Changed() {
    if (OnChanged) OnChanged();
}

void TFillSettingsForm::SetVisible(bool v) {
    FVisible = v;
    Changed();
}

void TFillSettingsForm::FillTypeCloseUp(int index) {
    // Also drops the -1 that a list gives for no selection.
    if (index < 0 || index > 2) return;
    TCADApplication& app = *CADApplication();
    FFillTypeIndex = index;
    app.GAttributes.FillType = static_cast<TFillType>(index);
    app.GAttributes.FillColorValue = ColorTable()[app.GAttributes.FillColor];
    Changed();
    app.Listener().ChangeGraphicAttributesEvent();
}

bool TFillSettingsForm::ColorBoxMouseDown() {
    // A non-empty marker means the popup was shown. The first press finds it empty and returns
    // true, PopupShown then sets "in", and the next press only clears it.
    if (!FMarker.empty()) {
        FMarker.clear();
        return false;
    }
    if (!ColorControlsEnabled()) return false;
    FPopupOpen = true;
    Changed();
    return true;
}

void TFillSettingsForm::ColorBoxMouseEnter() {
    // Hovering never turns an empty marker into a set one, which would make the next press look
    // like a closing one.
    if (!FMarker.empty()) FMarker = "in";
}

void TFillSettingsForm::ColorBoxMouseLeave() {
    if (!FMarker.empty()) FMarker = "out";
}

int TFillSettingsForm::PopupInitIndex() const { return CADApplication()->GAttributes.FillColor; }

void TFillSettingsForm::PopupShown() {
    FPopupOpen = true;
    FMarker = "in";
}

void TFillSettingsForm::PickFillColor(int index) {
    // Checked before the narrowing below, where 256 would wrap to 0.
    if (index < 0 || index > 255) return;
    TCADApplication& app = *CADApplication();
    FMarker.clear();
    // Must precede Changed, since the refresh it triggers hides the popup by this flag.
    FPopupOpen = false;
    app.GAttributes.FillColor = static_cast<std::uint8_t>(index);
    // The colour value follows the index at once, so that what is placed next shows the colour
    // picked.
    app.GAttributes.FillColorValue = ColorTable()[app.GAttributes.FillColor];
    ShowColor();
    Changed();
    app.Listener().ChangeGraphicAttributesEvent();
}

// --- the host ---------------------------------------------------------------------------------

TFillPanelHost::~TFillPanelHost() {
    // A host whose form has moved to another host leaves it alone.
    if (Instance() && Instance()->FParent == this) Instance().reset();
}

// Only the new host is notified; the previous one finds out through HoldsForm.
TFillSettingsForm& TFillPanelHost::Adopt() {
    if (!Instance()) Instance() = std::make_unique<TFillSettingsForm>();
    Instance()->FParent = this;
    if (OnChanged) OnChanged();
    return *Instance();
}

bool TFillPanelHost::HoldsForm() const { return Instance() && Instance()->FParent == this; }

void TFillPanelHost::SetVisible(bool v) {
    FVisible = v;
    if (OnChanged) OnChanged();
}

void TFillPanelHost::ShowWithForm() {
    // When another host holds the form, just this host becomes visible.
    if (HoldsForm()) Instance()->SetVisible(true);
    SetVisible(true);
}

}  // namespace cvp
