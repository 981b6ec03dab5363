#pragma once
// `TWaitProcessDialog`: the planner's modeless progress window for long operations that run on
// worker threads — caption, title line, information line, progress bar and "Отменить". It is
// driven only through class operations; every one that changes the window runs on the UI thread
// whatever thread calls it (and waits for it there). At most one is shown at a time; while it is
// shown the main form is disabled.
#include "planner/kit/CvP.Common.Form.h"

#include <string>

namespace cvp {

class TLoadPercentPage;

class TWaitProcessDialog : public TCommonCvPForm {
public:
    static void Start(const std::string& ACpt, const std::string& ATitle, const std::string& AInfo);
    // Frees the window and enables the main form; nothing when none is shown.
    static void Stop();
    // True when a window is shown and its cancel button was pressed (any thread, not synchronised).
    static bool IsCanceled();
    // Presses the shown window's cancel button (main thread); nothing when none is shown.
    static void Cancel();
    // A hidden 50 x 50 host panel of the shown window, or null.
    static QWidget* GetHidedPanel();
    static void IncProgressPos();
    static void SetProgressMax(int Max);
    static void SetLabelTitleCaption(const std::string& Txt);
    static void SetLabelInfoCaption(const std::string& Txt);
    // The window shown, or null (UI thread).
    static TWaitProcessDialog* Current();

    TLoadPercentPage* Page() const { return FPage; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TWaitProcessDialog();
    TLoadPercentPage* FPage;
    QWidget* FHidedPanel;
};

}  // namespace cvp
