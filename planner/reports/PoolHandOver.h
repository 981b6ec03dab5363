#pragma once
// Work on the shared pool that hands its outcome to the UI thread: `work` runs on a pool thread,
// then `done` runs on the UI thread while the task waits for it (a sent, not posted, message). `done`
// is skipped when `guard` is gone by then. `failed` and `error` tell whether `work` raised.
#include <functional>
#include <string>

class QObject;

namespace cvp {

void RunPoolHandOver(QObject* guard, std::function<void()> work,
                     std::function<void(bool failed, const std::string& error)> done);

}  // namespace cvp
