#pragma once
// `TServerGuardThread`: watches the owner process; when it ends (and the server is not ending
// anyway) it calls OnOwnerEnded, which posts the "owner ended" message to the main loop.
#include "platform/Process.h"

#include <functional>
#include <sys/types.h>
#include <thread>

namespace cvp {

class TServerGuardThread {
public:
    TServerGuardThread(pid_t pid, const TWaitEvent& terminate, std::function<void()> onOwnerEnded);
    ~TServerGuardThread();  // waits for the thread; set the terminate event first

private:
    pid_t FPID;
    const TWaitEvent& FTerminate;
    std::function<void()> FOnOwnerEnded;
    TProcessWatch FWatch;
    std::thread FThread;
};

}  // namespace cvp
