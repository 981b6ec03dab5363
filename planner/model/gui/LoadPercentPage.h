#pragma once
// `TLoadPercentPage`: the percent page of the planner's start dialog — a title line, an
// information line, a progress bar without text and the cancel button "Отменить". The start
// dialog shows it while it creates a project; the progress dialog of long operations is built on it.
#include <QWidget>

#include <atomic>

class QLabel;
class QProgressBar;
class QPushButton;

namespace cvp {

class TLoadPercentPage : public QWidget {
public:
    explicit TLoadPercentPage(QWidget* parent = nullptr);

    QLabel* lblLoadPercentTitle() const { return FTitle; }
    QLabel* lblLoadPercentInfo() const { return FInfo; }
    QProgressBar* LoadPercentProgress() const { return FProgress; }
    QPushButton* btnLoadPercentCancel() const { return FCancel; }

    // Position 0, bar and cancel button centred, cancel enabled, not cancelled.
    void Reset();
    // "Отменить": sets the flag and disables the button.
    void btnLoadPercentCancelClick();
    // Read from any thread.
    bool Cancelled() const { return FCancelOperation.load(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Centre();

    QLabel* FTitle;
    QLabel* FInfo;
    QProgressBar* FProgress;
    QPushButton* FCancel;
    std::atomic<bool> FCancelOperation{false};
};

}  // namespace cvp
