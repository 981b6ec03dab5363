#pragma once
// `TClipVolumesForm`, the panel of the application's clip volume, as a model: the four switches,
// the five definition buttons (three of them latching), the named boxes kept in the settings store
// under "<application key>\ClipPlanes\<name>", and the nine numbers of the box (centre, size,
// angles) with their steps. It changes nothing itself: switches and buttons are passed on through
// OnChangeDefininiton (the sender's tag says which), changed numbers through OnChangeParams. The
// clip-volume manager makes the one instance and keeps it in step; a Qt panel shows it.
#include "engine/foundation/Types3D.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cvp {

class ISettingsStore;
class IAppUi;

class TClipVolumesForm {
public:
    // The controls the events name, by their tags.
    enum TTag : std::int32_t {
        tagSwitches = 1,
        tagFitted = 4,
        tagFromClouds = 5,
        tagFromElement = 6,
        tagFrom2Points = 7,
        tagFrom4Points = 8
    };
    // The nine numbers, in the order of their edits' tags 1 to 9.
    enum TParam : int { pCx, pCy, pCz, pLength, pWidth, pHeight, pAngleX, pAngleY, pAngleZ };
    struct TSender {
        std::int32_t Tag;
    };
    using TEvent = std::function<void(const TSender& sender)>;

    static constexpr const char* CaptionText = "Объем отсечения";

    TClipVolumesForm(ISettingsStore& store, IAppUi& ui, std::string appKey);

    // --- switches and buttons ---
    bool ClipActive = true, ClipModel = false, ClipClouds = false, ShowVolume = false;
    void SetClipActive(bool v);
    void SetClipModel(bool v);
    void SetClipClouds(bool v);
    void SetShowVolume(bool v);
    void ClickFitted();
    void ClickFromClouds();
    void ClickFromElement();
    void ClickFrom2Points();
    void ClickFrom4Points();
    // The latching button that is down (a tag), or 0.
    std::int32_t DownButton() const { return FDown; }
    void ResetButtons() { FDown = 0; }
    bool ParametersPanelEnabled() const { return FPanelEnabled; }
    bool ParametersEnabled() const { return FParamsEnabled; }
    void SetParametersAbility(bool v) { FParamsEnabled = v; }

    // --- the numbers ---
    // Shows the data rounded to two decimals and keeps it unrounded.
    void SetParameters(const TClipVolumeData& d);
    const TClipVolumeData& Data() const { return cvd; }
    // What an edit shows.
    double Shown(TParam p) const { return FShown[static_cast<std::size_t>(p)]; }
    // A value typed into an edit: corrected in the edit where the rules say so, else taken.
    void EditValue(TParam p, double v);
    double Increment(int group) const { return FSteps[static_cast<std::size_t>(group)][0]; }
    double LargeIncrement(int group) const { return FSteps[static_cast<std::size_t>(group)][1]; }
    // A step editor (tag 1 to 6) validated with a value (at least 0.001).
    void SetStep(std::int32_t tag, double v);

    // --- named boxes ---
    std::string NameText;  // the name combo's text
    const std::vector<std::string>& Names() const { return FNames; }
    const std::string& CurrentName() const { return cvname; }
    bool Modified() const { return cv_modified; }
    bool AddEnabled() const { return FAdd; }
    bool DeleteEnabled() const { return FDelete; }
    bool SaveEnabled() const { return FSave; }
    // A usable box name: not empty, no path separator, not "." or "..".
    static bool IsValidName(const std::string& name);
    void Show() { UpdateVolumesList(); }
    void UpdateVolumesList();
    bool LoadVolumeData(const std::string& name);
    bool SaveVolumeData(const std::string& name);
    void NameChanged(const std::string& text);
    void NameChosen(const std::string& text);
    void ClickNew();
    void ClickSave();
    void ClickDelete();

    TEvent OnChangeDefininiton;
    TEvent OnChangeParams;
    std::function<void()> OnChanged;  // anything shown changed

private:
    void Definition(std::int32_t tag);
    void Latch(std::int32_t tag);
    void Store(TParam p, double v);
    void Changed() {
        if (OnChanged) OnChanged();
    }
    std::string ClipKey() const;
    std::string BoxKey(const std::string& name) const;

    ISettingsStore& FStore;
    IAppUi& FUi;
    std::string FAppKey;
    TClipVolumeData cvd{};
    std::string cvname;
    bool cv_modified = false;
    std::array<double, 9> FShown{};
    std::array<std::array<double, 2>, 3> FSteps{{{10, 1000}, {10, 100}, {1, 15}}};
    std::vector<std::string> FNames;
    bool FAdd = false, FDelete = false, FSave = false;
    bool FPanelEnabled = true, FParamsEnabled = true;
    bool FSetting = false;  // SetParameters detaches the change handlers
    std::int32_t FDown = 0;
};

}  // namespace cvp
