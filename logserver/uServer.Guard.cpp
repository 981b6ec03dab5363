/*
 * Waits on its own thread until the owner exits or the terminate event is set.
 */
#include "logserver/uServer.Guard.h"

namespace cvp {

TServerGuardThread::TServerGuardThread(pid_t pid, const TWaitEvent& terminate, std::function<void()> onOwnerEnded)
    : FPID(pid), FTerminate(terminate), FOnOwnerEnded(std::move(onOwnerEnded)), FWatch(pid) {
    FThread = std::thread([this] {
        // The event is asked again after the wait, so an exit noticed while the server is ending
        // calls nothing.
        if (FWatch.WaitExit(FTerminate) && !FTerminate.IsSet()) FOnOwnerEnded();
    });
}

TServerGuardThread::~TServerGuardThread() {
    if (FThread.joinable()) FThread.join();
}

}  // namespace cvp
