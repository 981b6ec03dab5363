#pragma once
// `TFillSettingsForm`, the fill settings panel: the fill type ("нет", "да", "с контуром") and the
// fill colour of the application's active graphic attributes, which new region elements take.
// It holds no fill state of its own: it edits `GAttributes` and announces each change through
// the listener, so that running commands restyle their rubber bands. One instance serves every
// command that offers fill settings; each such command gives it a host panel of its own
// (`TFillPanelHost`), and the instance goes with the host that holds it. A model: the Qt panel
// (FillSettingsWidget) shows it and passes the user's actions to it.
#include "engine/foundation/Types3D.h"

#include <functional>
#include <string>

namespace cvp {

class TFillPanelHost;

class TFillSettingsForm {
public:
    static constexpr int ClientWidth = 213, ClientHeight = 56;

    // What the form's creation reads of GAttributes.
    TFillSettingsForm();
    ~TFillSettingsForm();
    TFillSettingsForm(const TFillSettingsForm&) = delete;
    TFillSettingsForm& operator=(const TFillSettingsForm&) = delete;

    // --- the controls ---
    // The item index of the fill-type list (the TFillType value).
    int FillTypeIndex() const { return FFillTypeIndex; }
    // The colour box and its popup button are enabled only for "с контуром".
    bool ColorControlsEnabled() const { return FFillTypeIndex == 2; }
    // The colour box: its description (the decimal colour index) and the colour it shows.
    const std::string& ColorDescription() const { return FColorDescription; }
    const TVector4F& ShownColor() const { return FShownColor; }
    // The marker of an open colour popup: "" none, "in" or "out" while it is open.
    const std::string& PopupMarker() const { return FMarker; }
    bool PopupOpen() const { return FPopupOpen; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    TFillPanelHost* Parent() const { return FParent; }

    // --- the handlers ---
    // The fill-type list closes on the item (whether or not the choice changed).
    void FillTypeCloseUp(int index);
    // A mouse button on the colour box: drops the popup down unless it is open, then only clears
    // the marker. True when the popup was opened.
    bool ColorBoxMouseDown();
    void ColorBoxMouseEnter();
    void ColorBoxMouseLeave();
    // The popup is being opened: the active cell of the colour picker.
    int PopupInitIndex() const;
    void PopupShown();
    // The colour picker's callback: the colour cell chosen.
    void PickFillColor(int index);

    // The colours of the application's styles (256 entries).
    static const TColorTable& ColorTable();
    // Called after every change of what the controls show (the Qt panel refreshes).
    std::function<void()> OnChanged;

private:
    friend class TFillPanelHost;
    void ShowColor();
    void Changed();

    TFillPanelHost* FParent = nullptr;
    int FFillTypeIndex = 0;
    std::string FColorDescription = "0";
    TVector4F FShownColor{};
    std::string FMarker;
    bool FPopupOpen = false;
    bool FVisible = false;
};

// The one instance, or null when no command holds it.
TFillSettingsForm* FillSettingsForm();

// The panel of a command's tool window that hosts the fill settings form. Adopting makes the
// instance (when there is none) and moves it here; the instance is freed with the host that holds
// it at that time.
class TFillPanelHost {
public:
    TFillPanelHost() = default;
    ~TFillPanelHost();
    TFillPanelHost(const TFillPanelHost&) = delete;
    TFillPanelHost& operator=(const TFillPanelHost&) = delete;

    TFillSettingsForm& Adopt();
    bool HoldsForm() const;
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    // Shows the host and the form in it.
    void ShowWithForm();
    std::function<void()> OnChanged;

private:
    bool FVisible = false;
};

}  // namespace cvp
