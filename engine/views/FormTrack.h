#pragma once
// The progress window of long document work (opening a drawing, compressing its element store,
// building its display list): a small modeless window that stays on top, "Выполнение процесса:",
// with the text of the work and a bar showing the percentage or the position. `TQtAppUi` keeps
// one and shows it for the application's progress calls; TTrack (engine/app/document/UTrack.h)
// decides when the bar moves.
#include <QWidget>

#include <string>

class QLabel;
class QProgressBar;

namespace cvp {

class TFormTrack final : public QWidget {
public:
    explicit TFormTrack(QWidget* parent = nullptr);

    // Shows the window centred on the screen with the text and the bar at minimum; the bar's text
    // is the percentage (showPercent) or the position. Lets the message loop run once.
    void ShowTrack(const std::string& text, double minimum, double maximum, bool showPercent);
    // Moves the bar (the window must be shown); its text follows.
    void SetTrackPosition(double position);
    void UpdateTrack();
    void HideTrack();

    double Minimum() const { return FMin; }
    double Maximum() const { return FMax; }
    double Position() const { return FPosition; }
    QString Text() const;
    QString BarText() const;

    QLabel* ProcDesc = nullptr;
    QProgressBar* ProgressBar = nullptr;

private:
    void ShowPosition();
    double FMin = 0, FMax = 100, FPosition = 0;
    bool FPercent = true;
};

}  // namespace cvp
