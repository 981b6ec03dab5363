#pragma once
// What the CvCAD window tests share: the one Qt application of the test process (named "CvCAD",
// whichever test makes it), processing of events for a while, acting on a modal dialog once it
// shows, choosing a file in a file dialog, and screenshots kept as artefacts.
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QOpenGLWidget>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/Artefacts.h"

namespace cvp::test {

inline QApplication& CvCADQtApp() {
    if (auto* running = qobject_cast<QApplication*>(QCoreApplication::instance())) return *running;
    static int argc = 1;
    static char name[] = "CvCAD";
    static char* argv[] = {name, nullptr};
    static QApplication* const app = new QApplication(argc, argv);
    return *app;
}

// Processes events for about ms milliseconds, in steps of 10.
inline void SettleEvents(int ms = 200) {
    for (int i = 0; i < ms / 10; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

// Acts on the next modal window of the type once it shows (the modal loop of a dialog the code
// under test opens); act returns false to wait for another.
template <class T>
void WhenModal(std::function<bool(T&)> act) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* w = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible() || !act(*w)) return;
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
}

// Accepts the file dialog with the file. selectFile leaves the name field as it is while the field
// has the focus, so the name is typed into the field itself.
inline void ChooseFile(QFileDialog& d, const std::string& file) {
    d.selectFile(QString::fromStdString(file));
    if (auto* name = d.findChild<QLineEdit*>("fileNameEdit")) name->setText(QString::fromStdString(file));
    static_cast<QDialog&>(d).accept();
}

// A window with a parent or an owner window, which stays above it.
inline bool Owned(const QWidget& top) {
    return top.parentWidget() != nullptr || (top.windowHandle() && top.windowHandle()->transientParent());
}

// The widget as a user sees it, saved as the artefact rel ("cvcad/main-window.png"), with the windows
// of also (floating panels beside it) in their places. Each window is rendered by itself, its views
// from their own framebuffers, and never read back from the screen: the display is shared with the
// tests that run beside this one, whose windows may stand over this one's.
inline void SaveScreenOf(QWidget& w, const std::string& rel, int settleMs = 200,
                         const std::vector<QWidget*>& also = {}) {
    SettleEvents(settleMs);
    QApplication::processEvents();
    QRect area = w.frameGeometry();
    for (const QWidget* o : also) area |= o->frameGeometry();
    QImage shot(area.size() * w.devicePixelRatio(), QImage::Format_RGB32);
    shot.setDevicePixelRatio(w.devicePixelRatio());
    shot.fill(Qt::black);
    {
        QPainter painter(&shot);
        for (QWidget* part : [&] {
                 std::vector<QWidget*> parts{&w};
                 parts.insert(parts.end(), also.begin(), also.end());
                 return parts;
             }())
            painter.drawPixmap(part->geometry().topLeft() - area.topLeft(), part->grab());
    }
    ASSERT_FALSE(shot.isNull()) << rel;
    EXPECT_TRUE(shot.save(QString::fromStdString(ArtefactPath(rel).string()))) << rel;
}

}  // namespace cvp::test
