#pragma once
// The planner's small modal dialogs over the styled dialogs (UI thread), the one-button notice
// that can stand where a popup frame is expected, and the handler that lets the user repeat a
// request after a communication failure.
#include "planner/kit/BaseStyledDialog.h"
#include "planner/kit/CvP.Common.Popup.h"

#include <functional>
#include <string>

namespace cvp {

class TCvPTKFlow;
class TCvPWasteFlow;
class TCvPTKFlowFillProperties;

// "Уведомление" with one "ОК"; the text box sized to the text.
void ShowInfoMessage(const std::string& Text);
// "Ошибка" with the error icon; the text box sized to the text.
void ShowErrorMessage(const std::string& Text);
// A warning with a link opened in the browser of the settings; true for "Повторить проверку".
bool ShowRepeatCheckLink(const std::string& Message, const std::string& UrlCaption, const std::string& UrlLink);
// The flow-fill options dialog; true (and the mode written) for "Продолжить".
bool ExecuteAutoFillProperties(TCvPTKFlowFillProperties& Properties);
// "Задать комментарий"; true and the new text when accepted.
bool InputComment(std::string& Text);
// Chooses one of the TK variant's waste flows; false for none chosen (or cancelled).
bool SelectTKFlowWasteFlow(TCvPTKFlow& ATKFlow, TCvPWasteFlow*& AWasteFlow);

// A one-button notice ("ОК") that can be opened where a popup frame is expected.
class TCvPElementMenuDialog : public TBaseStyledDialogForm, public IPopupFrame {
public:
    explicit TCvPElementMenuDialog(const std::string& AMessage, QWidget* parent = nullptr);
    // Shows the notice modally; the position and the project are not used.
    void Execute(const QPoint& ScreenPos, TCvPProject* AProject) override;
};

// Registers the handler of communication failures (code 74): on the UI thread it offers to repeat
// the request; declining runs `closeProgram` (by default the application quits) and the request
// fails. Safe to call more than once; the first registration holds.
void RegisterConnectionRetryHandler(std::function<void()> closeProgram = {});

}  // namespace cvp
