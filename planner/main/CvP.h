#pragma once
// The planner's main routine: one instance per user, the main window, the OpenGL check, the
// application object, the registration of every command, the start and the message loop.
#include <filesystem>
#include <functional>
#include <string>

namespace cvp {

struct TCvPStartOptions {
    // The OpenGL check (the engine's by default): true when a view can be made; the error text otherwise.
    std::function<bool(bool& multiSample, std::string& errText)> CheckOpenGL;
    // The single-instance lock file (per user by default).
    std::filesystem::path LockFile;
    // Called once the main window is shown and before the loop runs (tests end the loop here).
    std::function<void()> OnStarted;
};

// Texts of the start-up messages.
inline constexpr const char* kAlreadyRunning = "Приложение \"Тальвир\" уже запущено.";
inline constexpr const char* kNoFurtherWork = "%s\r\nДальнейшая работа программы невозможна.";

// The program; its result is the process's exit code (0 after a normal end, 1 when the program did
// not start: another instance runs or OpenGL cannot be used).
int RunCvP(int argc, char** argv, const TCvPStartOptions& options = {});

// The process's last step after the program: its singletons end while the libraries they drive
// are still whole (at exit, a loaded library's own objects go before the singletons would).
void EndCvPProcess();

}  // namespace cvp
