// A plug-in for the plug-in manager's tests.
#include "FixturePlugin.h"

#include <stdexcept>

namespace {
TFixturePluginHost* host = nullptr;
}

extern "C" __attribute__((visibility("default"))) void Main(void* appWindow, void* app, bool* flag) {
    host = static_cast<TFixturePluginHost*>(app);
    if (flag) *flag = true;
    if (!host) return;
    ++host->MainCalls;
    host->Window = appWindow;
    if (host->ThrowInMain) throw std::runtime_error("Main refused to start");
}

#ifndef CVP_FIXTURE_NO_RELEASE
extern "C" __attribute__((visibility("default"))) void Release() {
    if (host) ++host->ReleaseCalls;
}
#endif
