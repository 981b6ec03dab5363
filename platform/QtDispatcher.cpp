#include "platform/QtDispatcher.h"

#include "platform/Exception.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

namespace cvp {

TQtDispatcher::TQtDispatcher() {
    if (!QCoreApplication::instance()) throw Exception("TQtDispatcher needs a QCoreApplication");
}

void TQtDispatcher::Post(std::function<void()> call) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, call = std::move(call)] {
            try {
                call();
            } catch (...) {
                if (OnException)
                    OnException(std::current_exception());
                else
                    std::fprintf(stderr, "Unhandled exception in a posted call\n");
            }
        },
        Qt::QueuedConnection);
}

bool TQtDispatcher::IsMainThread() const { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

void TQtDispatcher::ProcessMessages() {
    if (IsMainThread()) QCoreApplication::processEvents();
}

void TQtDispatcher::ProcessPosted() {
    // The posted calls are queued meta-calls of the application object.
    if (IsMainThread()) QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
}

}  // namespace cvp
