/*
 * Calls the installers of the view windows one after another and pairs two panel models with their
 * Qt widgets through RegisterUserFormView; it keeps no state of its own.
 */
#include "engine/commands/view/ViewCommandWindows.h"

#include "engine/commands/view/ClipVolumesWindow.h"
#include "engine/commands/view/ElementProperties.h"
#include "engine/commands/view/ElementPropertiesWindow.h"
#include "engine/commands/view/FindReplaceWindow.h"
#include "engine/commands/view/FormMeasure.h"
#include "engine/commands/view/MeasureWindow.h"
#include "engine/commands/view/PickListWindow.h"
#include "engine/commands/view/ViewWindowAdapter.h"

namespace cvp {

void RegisterViewCommandWindows() {
    InstallViewWindowProvider();
    RegisterClipVolumesWindow();
    RegisterFindReplaceWindow();
    RegisterUserFormView<TMeasureForm, TMeasureView>();
    RegisterUserFormView<TFormEInfo, TElementPropertiesView>();
    InstallPickWindows();
}

}  // namespace cvp
