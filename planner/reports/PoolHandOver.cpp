#include "planner/reports/PoolHandOver.h"

#include "platform/ThreadPool.h"

#include <QCoreApplication>
#include <QPointer>

#include <exception>

namespace cvp {

void RunPoolHandOver(QObject* guard, std::function<void()> work,
                     std::function<void(bool failed, const std::string& error)> done) {
    QPointer<QObject> alive(guard);
    ThreadPool().Post([alive, work = std::move(work), done = std::move(done)] {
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
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                if (alive) done(failed, error);
            },
            Qt::BlockingQueuedConnection);
    });
}

}  // namespace cvp
