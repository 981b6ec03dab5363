#pragma once
// `TCvPCommonWorkFrameChapter`: the base of the work frames of one chapter variant: a tool bar whose
// first item shows and switches the chapter's ready status. The status is the variant object's link
// to the handbook objects "yes" / "no"; every change is announced on the bus (`TCvPChapterReady`).
#include "planner/model/CvP.APP.h"
#include "planner/views/CvP.Common.WorkFrame.h"

class QAction;
class QIcon;
class QMenu;
class QToolBar;
class QToolButton;

namespace cvp {

// The tool-bar pictures of the work frames, by index.
QIcon WorkFrameToolIcon(int index);

class TCvPCommonWorkFrameChapter : public TCvPCommonWorkFrame {
    Q_OBJECT
public:
    explicit TCvPCommonWorkFrameChapter(QWidget* parent = nullptr);

    QToolBar* Tools = nullptr;
    QToolButton* btnReadySelector = nullptr;
    QAction* btnReady = nullptr;
    QAction* btnNotReady = nullptr;
    QToolButton* btnConflict = nullptr;
    QToolButton* btnApplyInTechPassport = nullptr;

    // Raise EAssertionFailed without a planner object or without the status attribute.
    TChapterReady GetChapterStatus() const;
    void SetChapterStatus(TChapterReady status);
    void ShowStatusButton(bool ready);
    // The status clicks; the assertion on the planner object reaches the caller, any other failure
    // is shown as the status error.
    void btnReadyClick();
    void btnNotReadyClick();
    // Offers only the other status in the drop-down.
    void btnReadySelectorPopup();

protected:
    void OnActivate() override;
    virtual bool CanBeReady() = 0;
    // Runs a status click as the tool bar does: a failure that leaves it is shown.
    void ClickGuarded(void (TCvPCommonWorkFrameChapter::*click)());
    // A button of the bar with its caption as hint and a picture of `WorkFrameToolIcon`, placed
    // before `before` (at the end when null).
    QToolButton* AddToolButton(const char* name, const QString& caption, int image, QAction* before = nullptr);

private:
    void AssertStatusObject() const;
    void ChangeStatus(TChapterReady status, bool ready, const char* text);
    QMenu* FReadyMenu = nullptr;
};

}  // namespace cvp
