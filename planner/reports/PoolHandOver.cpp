#include "planner/reports/PoolHandOver.h"

#include "platform/TaskGuard.h"

#include <exception>

namespace cvp {

void RunPoolHandOver(TTaskGuard& tasks, std::function<void()> work,
                     std::function<void(bool failed, const std::string& error)> done) {
    tasks.Run([work = std::move(work), done = std::move(done)](TTaskToken& token) {
        bool failed = false;
        std::string error;
        try {
            work();
        } catch (const std::exception& e) {
            failed = true;
            error = e.what();
        } catch (...) {
            failed = true;
            error = "unknown exception";
        }
        token.Synchronize([&] { done(failed, error); });
    });
}

}  // namespace cvp
