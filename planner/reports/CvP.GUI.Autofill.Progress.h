#pragma once
// `TAutofillProgressCvPForm`: the progress window of a flow fill. Its `DoProgress` is the fill's
// progress event: it shows the object worked on and the per cent done, lets pending events run at
// most every 200 ms, and hands back whether the user asked to stop.
#include "planner/kit/CvP.Common.Form.h"

#include <QPointer>

#include <cstdint>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace cvp {

struct TCvPProgress;

class TAutofillProgressCvPForm : public TCommonCvPForm {
    Q_OBJECT
public:
    explicit TAutofillProgressCvPForm(QWidget* parent = nullptr);

    void DoProgress(void* Sender, TCvPProgress& AProgress);
    void btnCancelClick() { FCancel = true; }
    void FormResize();

    QLabel* lbCaption = nullptr;
    QLabel* lbCurrent = nullptr;
    QProgressBar* barCurrent = nullptr;
    QLabel* lbCurrentProgress = nullptr;
    QPushButton* btnCancel = nullptr;

    // The millisecond clock (monotonic); replaceable for tests.
    std::function<uint64_t()> TickSource;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPointer<QWidget> FOwner;  // the main window, which stays disabled while the fill runs
    bool FCancel = false;
    uint64_t FLastTick = 0;
    bool FProcessedOnce = false;
};

}  // namespace cvp
