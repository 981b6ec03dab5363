/*
 * Relays progress to the user interface and thins out the updates. ShowTrack opens a run, and
 * SetTrackPosition does nothing until then or after HideTrack.
 */
#include "engine/app/document/UTrack.h"

#include "engine/app/seams/AppUi.h"

namespace cvp {

void TTrack::ShowTrack(const std::string& text, double minimum, double maximum, bool showPercent) {
    FMin = minimum;
    FMax = maximum;
    FPosition = minimum;
    FStepKnown = false;
    FVisible = true;
    if (!FUi) return;
    FUi->ShowProgress(text, minimum, maximum, showPercent);
    FUi->ProcessEvents();
}

void TTrack::SetTrackPosition(double position) {
    if (!FVisible) return;
    if (!FStepKnown) {
        FStep = (FMax - FMin) / 100.0;
        FStepKnown = true;
    }
    // Only forward moves count: over 0 to 1000 the step is 10, so 10 leaves the bar alone and 11
    // moves it.
    if (position - FPosition > FStep) {
        FPosition = position;
        if (FUi) FUi->SetProgress(position);
    }
}

void TTrack::UpdateTrack() {
    if (FVisible && FUi) FUi->SetProgress(FPosition);
}

void TTrack::HideTrack() {
    if (!FVisible) return;
    FVisible = false;
    if (FUi) FUi->HideProgress();
}

}  // namespace cvp
