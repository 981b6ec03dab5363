#pragma once
// The key-in line of the main window (`pnlKeyIn`): the edit `peCommands` that completes every
// command line of the registered commands, the recent lines `cbKeyIn` (newest first), and the
// buttons that open the command browser and run the line. Enter runs the line (with the completion
// list open, the completion chosen in it, else the line as typed); Up and Down step through the
// recent lines. A run records the line at the top of the recent lines unless it equals
// the newest one without regard to case, then hands the line as typed to OnExecute.
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QCompleter;
class QLineEdit;
class QStringListModel;
class QToolButton;

namespace cvp {

class TKeyInPanel final : public QWidget {
public:
    explicit TKeyInPanel(QWidget* parent = nullptr);

    // The recent lines the panel keeps in step (the application's list); shown in cbKeyIn.
    void SetRecent(std::vector<std::string>* recent);
    // The completion list.
    void SetCommandLines(const std::vector<std::string>& lines);

    // Runs the key-in text.
    void Execute();
    // Up (true) or Down through the recent lines; false when there are none (the key goes on).
    bool StepRecent(bool up);

    std::string Text() const;
    void SetText(const std::string& text);

    QLineEdit* peCommands = nullptr;
    QComboBox* cbKeyIn = nullptr;
    QToolButton* btnBrowse = nullptr;
    QToolButton* btnExecute = nullptr;
    QCompleter* Completer = nullptr;

    std::function<void(const std::string&)> OnExecute;
    // The browse button's click (the browser opens or closes).
    std::function<void()> OnBrowse;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillRecent();
    std::vector<std::string>* FRecent = nullptr;
    QStringListModel* FLines = nullptr;
    bool FFilling = false;
};

}  // namespace cvp
