#pragma once
// The planner's small notices over the styled dialogs (modal, UI thread).
#include <string>

namespace cvp {

// "Уведомление" with one "ОК"; the text box sized to the text.
void ShowInfoMessage(const std::string& Text);
// "Ошибка" with the error icon; the text box sized to the text.
void ShowErrorMessage(const std::string& Text);

}
