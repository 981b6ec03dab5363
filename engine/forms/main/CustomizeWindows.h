#pragma once
// The main window's customising and information windows as the program reaches them: the tool-
// window classes "TSnapshotForm", "TForm_cm", "TShortCutsForm" and "TMButtonsForm", the about box and the new-file dialog behind the
// application actions, and the log indicator in the status bar.
#include <optional>
#include <string>

namespace cvp {

class TCADApplication;
class TMainform;

// Registers the tool-window classes (again is harmless).
void RegisterCustomizeToolWindows();
// The classes it registers.
const char* const* CustomizeToolWindowClasses();
// The tool-window classes and the log indicator on the main window's status bar; once while the
// window prepares itself.
void InstallCustomizeWindows(TCADApplication& app, TMainform& form);
// The about box over the main window with the program's lines, shown modally.
void ShowAppAboutBox();
// The new-file dialog over the main window; none when it was cancelled.
struct TNewFileAnswer {
    std::string Path;
    bool Is2D = false;
    std::string Template;  // empty: none
};
std::optional<TNewFileAnswer> RunNewFileDialog();
// The application line of the about box: the title and its version.
std::string AboutAppName(const std::string& title);

}  // namespace cvp
