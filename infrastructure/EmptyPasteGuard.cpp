#include "infrastructure/EmptyPasteGuard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace cvp {
namespace {

const char* const kGuardName = "cvpEmptyPasteGuard";

bool IsTextEdit(const QObject* object) {
    return qobject_cast<const QTextEdit*>(object) || qobject_cast<const QPlainTextEdit*>(object);
}

// The clipboard (or the selection) holds data, but of no format.
bool OffersNoFormat(QClipboard::Mode mode) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    return data && data->formats().isEmpty();
}

class TEmptyPasteGuard final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                // The paste keys reach the edit itself, which has the focus.
                return IsTextEdit(watched) && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) &&
                       OffersNoFormat(QClipboard::Clipboard);
            case QEvent::MouseButtonRelease:
                // The middle button pastes the selection where it is released, on the edit's viewport.
                return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
                       IsTextEdit(watched->parent()) && QGuiApplication::clipboard()->supportsSelection() &&
                       OffersNoFormat(QClipboard::Selection);
            default: return false;
        }
    }
};

}  // namespace

bool InstallEmptyPasteGuard() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QGuiApplication*>(app)) return false;
    if (app->findChild<QObject*>(kGuardName, Qt::FindDirectChildrenOnly)) return true;
    auto* guard = new TEmptyPasteGuard(app);
    guard->setObjectName(kGuardName);
    app->installEventFilter(guard);
    return true;
}

}  // namespace cvp
