#pragma once
// The log viewer `TFormELog` (two pages: the system log and the error log of the application
// object) and the log indicator in the last panel of the main window's status bar, which blinks
// while there are new lines or errors and opens the viewer on a double click.
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QStatusBar;
class QTabWidget;
class QTimer;

namespace cvp {

class TCADApplication;

class TFormELog final : public QWidget {
public:
    explicit TFormELog(QWidget* parent = nullptr);

    // The memo of the page gets the whole log (newest line first, as the application keeps it).
    void SetSystemLog(const std::vector<std::string>& lines);
    void SetErrorLog(const std::vector<std::string>& lines);
    void ShowSystemPage();
    void ShowErrorPage();
    bool ErrorPageShown() const;
    std::size_t SystemLineCount() const { return FSystemLines; }

    QTabWidget* PageControl1 = nullptr;
    QPlainTextEdit* MemoLog = nullptr;
    QPlainTextEdit* MemoElog = nullptr;
    QStatusBar* StatusBar1 = nullptr;

private:
    std::size_t FSystemLines = 0;
};

// The next indicator image from the present one and the two flags: 0 quiet, 1 errors, 2 new lines.
// Errors blink between 0 and 1, new lines between 0 and 2.
std::int32_t NextLogImage(std::int32_t current, bool errors, bool updates);

// The indicator and the viewer of one application object. It polls the flags every 500 ms while
// the panel lives.
class TLogIndicator final : public QObject {
public:
    // panel: the status bar panel it draws into (its events are watched for the double click).
    TLogIndicator(TCADApplication& app, QLabel& panel);
    ~TLogIndicator() override;

    // One tick of the timer.
    void tmrAppLogTimer();
    // The double click on the panel: the viewer made when needed, filled and shown.
    void StatusBarPanels11DblClick();

    std::int32_t ImageIndex() const { return FImage; }
    // "!" while new lines wait unseen, else empty.
    std::string Text() const { return FMark ? "!" : ""; }
    // The one viewer of the process; null until the first double click.
    static TFormELog* Viewer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Paint();

    TCADApplication& FApp;
    QLabel& FPanel;
    QTimer* FTimer = nullptr;
    std::int32_t FImage = 0;
    bool FMark = false;
};

}  // namespace cvp
