/*
 * Gathers lines in a buffer and writes them to a descriptor chosen once, in the constructor.
 */
#include "logserver/uServer.Output.Console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace cvp {

TServerOutputConsole::TServerOutputConsole(const TLogFileOptions& options) : TServerFormatOutput(options) {
    // Asks for the descriptor's flags only to learn whether standard output is open; nothing is
    // written.
    if (fcntl(STDOUT_FILENO, F_GETFD) >= 0) {
        FHandle = STDOUT_FILENO;
    } else {
        FHandle = open("/dev/tty", O_WRONLY | O_CLOEXEC | O_NOCTTY);
        // Marks a descriptor opened here, the only kind the destructor closes.
        FOwned = FHandle >= 0;
    }
}

TServerOutputConsole::~TServerOutputConsole() {
    Flush();
    if (FOwned) close(FHandle);
}

void TServerOutputConsole::Write(const TLogInfo& info) {
    if (FHandle < 0) return;
    info.AppendTo(FBuffer);
    FBuffer += '\n';
    if (FBuffer.size() >= 64 * 1024) Flush();
}

void TServerOutputConsole::Flush() {
    const char* p = FBuffer.data();
    std::size_t left = FBuffer.size();
    while (FHandle >= 0 && left > 0) {
        // One write may take only a part: of 100 bytes with 60 taken, the loop goes on with the
        // last 40.
        ssize_t n = write(FHandle, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // a closed terminal or pipe: the lines are lost, as without a console
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // Cleared after a failure too, so unwritten lines do not pile up.
    FBuffer.clear();
}

}  // namespace cvp
