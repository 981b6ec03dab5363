// CvLogger: the log server. Started by the planner with
//   CvLogger -pid <owner pid> -transport mmf -server <name stem>
// it writes the planner's records out and ends when the planner has ended. SIGTERM, SIGINT and
// SIGHUP close it as its "Close" command would.
#include "logserver/fmServer.h"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <mutex>
#include <thread>

namespace {

// The form that a closing signal closes; null while there is none.
std::mutex gFormLock;
cvp::TServerMainForm* gForm = nullptr;

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    sigset_t closing;
    sigemptyset(&closing);
    sigaddset(&closing, SIGTERM);
    sigaddset(&closing, SIGINT);
    sigaddset(&closing, SIGHUP);
    // Every thread started from here on leaves these signals to the waiter below.
    pthread_sigmask(SIG_BLOCK, &closing, nullptr);

    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        cvp::TServerMainForm form(args);
        {
            std::lock_guard lock(gFormLock);
            gForm = &form;
        }
        std::thread([closing] {
            int sig = 0;
            sigwait(&closing, &sig);
            std::lock_guard lock(gFormLock);
            if (gForm) gForm->Close();
        }).detach();
        form.Run();
        std::lock_guard lock(gFormLock);
        gForm = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "CvLogger: %s\n", e.what());
        return 1;
    }
    return 0;
}
