/*
 * Gets the TQsAuth instance before registering the dialogs, handlers and classes, and saves the
 * color manager at a normal end, which RunCvP reaches only after its message loop.
 */
#include "planner/main/PlannerServices.h"

#include "planner/connection/uDefaultProjectSelector.h"
#include "infosystem/uQsAuth.h"
#include "planner/model/CvP.App.TableManager.h"
#include "planner/model/gui/CvP.Dialogs.h"
#include "planner/model/gui/CvP.Util.ColorManager.h"
#include "planner/views/CvP.APP.Room.h"

namespace cvp {

void StartPlannerServices() {
    TQsAuth::GetInstance();
    RegisterQsConnectionDialogs();
    RegisterConnectionRetryHandler();
    RegisterPlannerWorkClasses();
    RegisterTableCalculatedColumns();
}

void SavePlannerStateAtNormalEnd() { SaveColorManager(); }

}  // namespace cvp
