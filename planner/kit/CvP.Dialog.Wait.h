#pragma once
// `TCvPWaitForm`: the small modeless wait window shown while the UI thread is busy, one
// window per kind at most, driven by the class operations `Start` and `Finish`. The plain
// kind shows itself only when the work lasts longer than two seconds.
#include <QPointer>
#include <QWidget>

#include <array>

class QLabel;
class QTimer;

namespace cvp {

enum class TCvPProgressMode { pmSimple, pmLoad3D, pmLoadTables };
using enum TCvPProgressMode;

class TCvPWaitForm : public QWidget {
public:
    // Creates the window of mode unless one is there; with parent it sits centred inside
    // parent (and goes with it), else centred on the active window.
    static void Start(TCvPProgressMode mode, QWidget* parent = nullptr);
    // Frees the window of mode; nothing without one.
    static void Finish(TCvPProgressMode mode);
    // The window of mode, or nullptr (also after its parent has freed it).
    static TCvPWaitForm* Window(TCvPProgressMode mode);

    TCvPProgressMode Mode() const { return FMode; }
    QLabel* LblText() const { return FLblText; }
    QWidget* ImgProgress() const { return FImgProgress; }
    QTimer* TmrStart() const { return FTmrStart; }
    void tmrStartTimer();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TCvPWaitForm(TCvPProgressMode mode, QWidget* parent);
    void Arrange();

    static std::array<QPointer<TCvPWaitForm>, 3>& Slots();

    TCvPProgressMode FMode;
    QPointer<QWidget> FAlignControl;
    QWidget* FImgProgress = nullptr;
    QLabel* FLblText = nullptr;
    QTimer* FTmrStart = nullptr;
};

}  // namespace cvp
