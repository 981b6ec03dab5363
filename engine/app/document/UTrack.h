#pragma once
// The progress window of long document operations (opening a drawing, compressing its element
// store, building its display list), over the user-interface seam: the bar is moved only when the
// position has gone on by more than 1% of its range since the last move, so a loop of a million
// steps repaints it about a hundred times.
#include <string>

namespace cvp {

class IAppUi;

class TTrack {
public:
    explicit TTrack(IAppUi* ui) : FUi(ui) {}
    void SetUi(IAppUi* ui) { FUi = ui; }
    TTrack(const TTrack&) = delete;
    TTrack& operator=(const TTrack&) = delete;

    // showPercent: the bar's text is the percentage, else the position.
    void ShowTrack(const std::string& text, double minimum, double maximum, bool showPercent);
    void SetTrackPosition(double position);
    void UpdateTrack();
    void HideTrack();
    bool Visible() const { return FVisible; }
    double Position() const { return FPosition; }

private:
    IAppUi* FUi;
    bool FVisible = false;
    bool FStepKnown = false;
    double FMin = 0, FMax = 0, FStep = 0, FPosition = 0;
};

}  // namespace cvp
