/*
 * Shows information and error notices through `StyledMessageOk`, each with its fixed caption.
 */
#include "planner/model/CvP.Dialogs.h"

#include "planner/kit/StyledDialogs.h"

namespace cvp {

void ShowInfoMessage(const std::string& Text) { StyledMessageOk("Уведомление", Text, true, sdatTalvir); }

void ShowErrorMessage(const std::string& Text) { StyledMessageOk("Ошибка", Text, true, sditError, sdatTalvir); }

}
