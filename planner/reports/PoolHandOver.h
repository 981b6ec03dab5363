#pragma once
// Work on the shared pool that hands its outcome to the UI thread: `work` runs on a pool thread,
// then `done` runs on the UI thread while the task waits for it. Both belong to the window that
// owns `tasks`: once the window cancels it or goes, `done` is skipped and the window waits for
// `work` to end. `failed` and `error` tell whether `work` raised.
#include <functional>
#include <string>

namespace cvp {

class TTaskGuard;

void RunPoolHandOver(TTaskGuard& tasks, std::function<void()> work,
                     std::function<void(bool failed, const std::string& error)> done);

}  // namespace cvp
