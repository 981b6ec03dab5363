#pragma once
// The main window's customising and information windows as the program reaches them: the tool-
// window classes "TSnapshotForm", "TForm_cm", "TShortCutsForm" and "TMButtonsForm", the about box and the new-file dialog behind the
// application actions, and the log indicator in the status bar.
#include <string>

namespace cvp {

class TCADApplication;
class TMainform;

// Registers the tool-window classes (again is harmless).
void RegisterCustomizeToolWindows();
// The classes it registers.
const char* const* CustomizeToolWindowClasses();
// The about and new-file hooks of the application actions over the main window, and the log
// indicator on its status bar; once while the window prepares itself.
void InstallCustomizeWindows(TCADApplication& app, TMainform& form);
// The application line of the about box: the title and its version.
std::string AboutAppName(const std::string& title);

}  // namespace cvp
