/*
 * Holds the state behind the clip volume panel: the switches, the nine numbers of the box, the
 * step sizes and the list of named boxes in the settings store. `cvd` is the working box; edits
 * pass through `EditValue`, which corrects them, and `Store`, which writes them into `cvd` and
 * notifies the listener. `FShown` keeps the displayed numbers separately, so rounding for display
 * does not reach the box. Named boxes are read into and written from `cvd`, with `cvname` naming
 * the current one and `FAdd`, `FSave` and `FDelete` telling which actions are open.
 */
#include "engine/commands/view/FormClipVolumes.h"

#include "engine/app/application/uClipVolume.h"
#include "engine/app/seams/AppUi.h"
#include "engine/app/seams/SettingsStore.h"
#include "infrastructure/uloc.h"

#include <cmath>

namespace cvp {

namespace {
// Rounds to two decimals with halves going away from zero: -0.125 becomes -12.5, then -13, and
// gives -0.13.
double Round2(double v) { return std::round(v * 100) / 100; }

// Maps an index to a number of the box: 0 to 2 origin, 3 to 5 sizes, 6 to 8 angles. `TParam`
// values are passed as this index, so their order must match; an index outside 0 to 7 yields `az`.
double Get(const TClipVolumeData& d, int i) {
    switch (i) {
        case 0: return d.Origin.x;
        case 1: return d.Origin.y;
        case 2: return d.Origin.z;
        case 3: return d.FLength;
        case 4: return d.FWidth;
        case 5: return d.FHeight;
        case 6: return d.ax;
        case 7: return d.ay;
        default: return d.az;
    }
}

// Must keep the same index order as `Get`, since `Store` compares through one and writes through
// the other.
void Put(TClipVolumeData& d, int i, double v) {
    switch (i) {
        case 0: d.Origin.x = v; break;
        case 1: d.Origin.y = v; break;
        case 2: d.Origin.z = v; break;
        case 3: d.FLength = v; break;
        case 4: d.FWidth = v; break;
        case 5: d.FHeight = v; break;
        case 6: d.ax = v; break;
        case 7: d.ay = v; break;
        default: d.az = v; break;
    }
}
}  // namespace

TClipVolumesForm::TClipVolumesForm(ISettingsStore& store, IAppUi& ui, std::string appKey)
    : FStore(store), FUi(ui), FAppKey(std::move(appKey)) {}

// --- switches and buttons --------------------------------------------------------------------------

void TClipVolumesForm::Definition(std::int32_t tag) {
    if (OnChangeDefininiton) OnChangeDefininiton(TSender{tag});
    Changed();
}

// `Definition` notifies the listener and calls `Changed` while `FPanelEnabled` still has its old
// value, hence the second `Changed` once it is set.
void TClipVolumesForm::SetClipActive(bool v) {
    ClipActive = v;
    Definition(tagSwitches);
    FPanelEnabled = ClipActive;
    Changed();
}
void TClipVolumesForm::SetClipModel(bool v) {
    ClipModel = v;
    Definition(tagSwitches);
}
void TClipVolumesForm::SetClipClouds(bool v) {
    ClipClouds = v;
    Definition(tagSwitches);
}
void TClipVolumesForm::SetShowVolume(bool v) {
    ShowVolume = v;
    Definition(tagSwitches);
}
void TClipVolumesForm::ClickFitted() { Definition(tagFitted); }
void TClipVolumesForm::ClickFromClouds() { Definition(tagFromClouds); }
// Records the pressed button before notifying, so the listener already finds it in `FDown`.
// Nothing here releases it again.
void TClipVolumesForm::Latch(std::int32_t tag) {
    FDown = tag;
    Definition(tag);
}
void TClipVolumesForm::ClickFromElement() { Latch(tagFromElement); }
void TClipVolumesForm::ClickFrom2Points() { Latch(tagFrom2Points); }
void TClipVolumesForm::ClickFrom4Points() { Latch(tagFrom4Points); }

// --- the numbers ---------------------------------------------------------------------------------------

void TClipVolumesForm::SetParameters(const TClipVolumeData& d) {
    FSetting = true;
    for (int i = 0; i < 9; ++i) FShown[static_cast<std::size_t>(i)] = Round2(Get(d, i));
    FSetting = false;
    cvd = d;
    Changed();
}

// Takes a value already corrected by `EditValue`. The comparison has to precede `Put`, which
// overwrites the old value. Only a change above the tolerance in a named box marks it as modified;
// an unnamed box has nothing to save to, yet its value is still written and reported.
void TClipVolumesForm::Store(TParam p, double v) {
    if (std::abs(v - Get(cvd, p)) > LengthTolerance && !cvname.empty()) {
        FSave = true;
        cv_modified = true;
    }
    Put(cvd, p, v);
    // Tags 1 to 9 tell the listener which number changed; 0 is used by `NameChosen` for the whole
    // box.
    if (OnChangeParams) OnChangeParams(TSender{static_cast<std::int32_t>(p) + 1});
    Changed();
}

// Corrects a typed number by calling itself with the corrected value, so the display follows the
// correction, and returns at once so that the raw value never reaches `Store`. Origin coordinates
// pass unchanged. While `FSetting` is on, only the display is updated.
void TClipVolumesForm::EditValue(TParam p, double v) {
    FShown[static_cast<std::size_t>(p)] = v;
    if (FSetting) return;
    if (p >= pLength && p <= pHeight) {
        // Only negative sizes are replaced: -5 becomes 0.01, while 0 is passed on as it is.
        if (v < 0) {
            EditValue(p, 0.01);  // the correction comes back as a new change
            return;
        }
    } else if (p >= pAngleX) {
        if (v > 360) {
            // Keeps the fraction of a turn: 450 / 360 is 1.25, and 0.25 * 360 gives 90.
            EditValue(p, (v / 360 - std::trunc(v / 360)) * 360);
            return;
        }
        if (v < 0) {
            // `trunc` rounds towards zero, so the fraction is negative here and a full turn is
            // added: -90 gives -0.25 * 360 + 360 = 270. For -360 the result is 360, which the
            // nested call stores as 0.
            EditValue(p, (v / 360 - std::trunc(v / 360)) * 360 + 360);
            return;
        }
        if (std::abs(v - 360) <= PointTolerance) v = 0;
    }
    Store(p, v);
}

// Tags 1 to 6 fill three pairs of steps, so tag 4 lands in pair 1, place 1; other tags are
// ignored. The minimum of 0.001 keeps a step from being zero or negative, and tags 5 and 6 have
// upper limits of their own.
void TClipVolumesForm::SetStep(std::int32_t tag, double v) {
    if (tag < 1 || tag > 6) return;
    if (v < 0.001) v = 0.001;
    if (tag == 5 && v > 90) v = 90;
    if (tag == 6 && v > 180) v = 180;
    FSteps[static_cast<std::size_t>((tag - 1) / 2)][static_cast<std::size_t>((tag - 1) % 2)] = v;
    Changed();
}

// --- named boxes ---------------------------------------------------------------------------------------

bool TClipVolumesForm::IsValidName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('\\') == std::string::npos && name.find('/') == std::string::npos;
}

std::string TClipVolumesForm::ClipKey() const { return SettingsPath(FAppKey, "ClipPlanes"); }

std::string TClipVolumesForm::BoxKey(const std::string& name) const { return SettingsPath(ClipKey(), name); }

void TClipVolumesForm::UpdateVolumesList() {
    FNames = FStore.SubKeyNames(ClipKey());
    Changed();
}

// Fills `cvd` and leaves names, flags and display to the caller. An invalid name or a missing key
// gives a silent false; only a failed read shows the reason to the user.
bool TClipVolumesForm::LoadVolumeData(const std::string& name) {
    if (!IsValidName(name) || !FStore.KeyExists(BoxKey(name))) return false;
    const std::string why = ReadClipVolumeSettings(FStore, BoxKey(name), cvd);
    if (why.empty()) return true;
    FUi.ShowMessage(TMessageKind::Error, "",
                    LocStrings().L("Объем") + " \"" + name + "\" " + LocStrings().L("не загружен") + ": " + why);
    return false;
}

bool TClipVolumesForm::SaveVolumeData(const std::string& name) {
    if (!IsValidName(name)) return false;
    WriteClipVolumeSettings(FStore, BoxKey(name), cvd);
    return true;
}

// Typing only decides which actions are open and loads nothing. A new valid name can be added, the
// current name can be deleted and, if modified, saved, and an empty text allows none of these.
void TClipVolumesForm::NameChanged(const std::string& text) {
    NameText = text;
    if (text.empty()) {
        FAdd = FDelete = FSave = false;
    } else if (text != cvname) {
        FAdd = IsValidName(text);
        FDelete = FSave = false;
    } else {
        FAdd = false;
        FSave = cv_modified;
        FDelete = true;
    }
    Changed();
}

// Unlike typing, a choice loads the box; if loading fails, the current name, flags and display
// stay as they were.
void TClipVolumesForm::NameChosen(const std::string& text) {
    NameText = text;
    if (text.empty() || !LoadVolumeData(text)) return;
    cvname = text;
    FAdd = FSave = false;
    FDelete = true;
    // `cvd` already holds the loaded box at this point, but the displayed numbers are still the
    // old ones until the next call.
    if (OnChangeParams) OnChangeParams(TSender{0});
    // The argument is `cvd` itself, so the assignment inside changes nothing; the call is there to
    // refresh the displayed numbers.
    SetParameters(cvd);
}

void TClipVolumesForm::ClickNew() {
    if (!IsValidName(NameText)) {
        FUi.ShowMessage(TMessageKind::Warning, "", LocStrings().L("Недопустимое имя объема") + " \"" + NameText + "\"");
        return;
    }
    // The name is taken over before saving, so from here on edits count as changes to this named
    // box.
    cvname = NameText;
    SaveVolumeData(cvname);
    UpdateVolumesList();
    NameText = cvname;
    FSave = false;
    FDelete = true;
    FAdd = false;
    Changed();
}

void TClipVolumesForm::ClickSave() {
    SaveVolumeData(cvname);
    FSave = false;
    FDelete = true;
    Changed();
}

// Deletes the current box only after an explicit yes, then moves on to the first remaining one.
void TClipVolumesForm::ClickDelete() {
    if (!IsValidName(cvname)) return;
    const std::string text = LocStrings().L("Удалить объем") + " \"" + cvname + "\"?";
    if (FUi.Ask("", text, false) != TMessageAnswer::Yes) return;
    FStore.DeleteKey(BoxKey(cvname));
    UpdateVolumesList();
    if (FNames.empty()) return;
    // A copy, because `UpdateVolumesList` replaces `FNames` and a reference into it would not
    // survive a refresh during the calls below.
    const std::string first = FNames.front();
    // Tried first to learn whether the box can be read; `NameChosen` then loads it again and sets
    // the name, flags and display. On failure the form is left with no current box and no open
    // actions.
    if (LoadVolumeData(first)) {
        NameChosen(first);
    } else {
        cvname.clear();
        FAdd = FDelete = FSave = false;
        Changed();
    }
}

}  // namespace cvp
