#pragma once
// The drawing application: the Qt seams, the view factory, the main window with its application
// object prepared with the application's command units, and the drawings named on the command
// line opened. `main` makes one, starts it and runs the event loop; tests do the same in-process.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

class ISettingsStore;
class TMainform;
class TQtAppUi;
class TQtClock;
class TViewPortFactory;
class TToolWindowFactory;
class TElementsContentManager;
class TAuxContentManager;

class TCvCADProgram {
public:
    // files: the drawings to open, the first becoming active; settingsFolder: where the settings
    // store keeps its files (empty: the user's settings folder).
    explicit TCvCADProgram(std::vector<std::string> files, std::filesystem::path settingsFolder = {});
    ~TCvCADProgram();
    TCvCADProgram(const TCvCADProgram&) = delete;
    TCvCADProgram& operator=(const TCvCADProgram&) = delete;

    // Checks OpenGL, makes and prepares the window, shows it and opens the drawings, the first one
    // read on a thread of its own meanwhile; false with the reason when the program cannot run.
    bool Start(std::string& error);
    TMainform& Form() { return *FForm; }
    // The Qt user interface the application object reports through (message boxes, progress).
    TQtAppUi& Ui() { return *FUi; }

private:
    std::vector<std::string> FFiles;
    std::filesystem::path FSettingsFolder;
    std::unique_ptr<ISettingsStore> FStore;
    std::unique_ptr<TQtAppUi> FUi;
    std::unique_ptr<TQtClock> FClock;
    std::unique_ptr<TViewPortFactory> FViews;
    std::unique_ptr<TToolWindowFactory> FToolWindows;
    std::unique_ptr<TElementsContentManager> FElements;
    std::unique_ptr<TAuxContentManager> FAux;
    std::unique_ptr<TMainform> FForm;
};

}  // namespace cvp
