#pragma once
// The dispatcher on the Qt event loop (library cvp_platform_gui): posted calls run as queued
// events of the application object on its thread. Create it on the main thread after the
// QCoreApplication and install it with SetDispatcher. A posted call must not let an exception into
// the event loop: one that escapes goes to `OnException` (stderr when not set).
#include "platform/Dispatcher.h"

#include <exception>
#include <functional>

namespace cvp {

class TQtDispatcher : public IDispatcher {
public:
    TQtDispatcher();
    void Post(std::function<void()> call) override;
    bool IsMainThread() const override;
    void ProcessMessages() override;
    void ProcessPosted() override;

    std::function<void(std::exception_ptr)> OnException;
};

}  // namespace cvp
