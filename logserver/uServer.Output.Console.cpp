#include "logserver/uServer.Output.Console.h"

#include <fcntl.h>
#include <unistd.h>

namespace cvp {

TServerOutputConsole::TServerOutputConsole(const TLogFileOptions& options) : TServerFormatOutput(options) {
    if (fcntl(STDOUT_FILENO, F_GETFD) >= 0) {
        FHandle = STDOUT_FILENO;
    } else {
        FHandle = open("/dev/tty", O_WRONLY | O_CLOEXEC | O_NOCTTY);
        FOwned = FHandle >= 0;
    }
}

TServerOutputConsole::~TServerOutputConsole() {
    if (FOwned) close(FHandle);
}

void TServerOutputConsole::Write(const TLogInfo& info) {
    if (FHandle < 0) return;
    std::string line = Format(info) + "\n";
    [[maybe_unused]] ssize_t n = write(FHandle, line.data(), line.size());
}

}  // namespace cvp
