#pragma once
// The application actions: drawing-file operations and file sets, the dialogs and manager windows,
// the docked panels, select all, delete, undo, redo, the change of command mode, the button panels
// and scroll bars of the view windows, the repositioning of lost windows, the about box and
// quitting. Windows the engine cannot make headless (the new-file dialog, the about box, the main
// window) are reached through hooks the host sets.
#include "engine/app/commands/PCommand.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cvp {

class TCommandManager;

// "FilesManager": with no active drawing only "FilesManager Open" may run, refused without a text.
class TFileCommandDef final : public TCommandDef {
public:
    bool IsCommandEnabled(const std::string& com_text, std::string& err_msg) override;
    // The line the last test was asked about: its launch takes the path from it as typed.
    std::string LastText;
};

struct TNewFileChoice {
    std::string Path;
    bool Is2D = false;
    std::string Template;  // empty: none
};

// What the host supplies; an unset hook makes its action do nothing.
struct TAppActionHooks {
    std::function<std::optional<TNewFileChoice>()> NewFileDialog;
    std::function<void()> ShowAbout;
    std::function<void()> CorrectDialogsPosition;
    std::function<void()> QuitApplication;
};
TAppActionHooks& AppActionHooks();

// The lines of a file set: each full name, a path inside the set file's folder written with
// "$(DIR)" for that folder.
std::vector<std::string> FileSetLines(const std::vector<std::string>& fullNames, const std::string& setFolder);
// The paths a file set's lines name, "$(DIR)" standing for the set file's folder.
std::vector<std::string> FileSetPaths(const std::vector<std::string>& lines, const std::string& setFolder);

void RegisterAppCommands(TCommandManager& cm);

}  // namespace cvp
