#pragma once
// What the CvCAD window tests share: the one Qt application of the test process (named "CvCAD",
// whichever test makes it), processing of events until a state the program reports holds (a window
// exposed, its views drawn), acting on a modal dialog once it shows, choosing a file in a file
// dialog or typing its name into a save dialog, and screenshots kept as artefacts.
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QOpenGLWidget>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/views/FormViewPort.h"
#include "tests/support/Artefacts.h"
#include "tests/support/SaveDialogs.h"
#include "tests/support/WaitFor.h"

namespace cvp::test {

inline QApplication& CvCADQtApp() {
    if (auto* running = qobject_cast<QApplication*>(QCoreApplication::instance())) return *running;
    static int argc = 1;
    static char name[] = "CvCAD";
    static char* argv[] = {name, nullptr};
    static QApplication* const app = new QApplication(argc, argv);
    return *app;
}

// Processes events until done holds, for at most the bound (ReadinessBound: the plain build's
// seconds, scaled for the sanitizer build); when it gives up, the failure says what it waited for.
inline ::testing::AssertionResult WaitForState(const std::string& what, const std::function<bool()>& done,
                                               std::chrono::seconds plain = std::chrono::seconds(20)) {
    const std::chrono::seconds bound = ReadinessBound(plain);
    const auto until = std::chrono::steady_clock::now() + bound;
    for (;;) {
        QApplication::processEvents();
        if (done()) return ::testing::AssertionSuccess();
        if (std::chrono::steady_clock::now() > until)
            return ::testing::AssertionFailure() << "waited " << bound.count() << " s for " << what;
        QThread::msleep(2);
    }
}

// The widget is shown and its window exposed on the display.
inline bool Exposed(const QWidget& w) {
    const QWindow* handle = w.window()->windowHandle();
    return w.isVisible() && handle && handle->isExposed();
}

// The widget focused in its active window. Another program on the test display can take the
// display's focus meanwhile: the window asks for it again until the widget has it.
inline ::testing::AssertionResult FocusIn(QWidget& w, const char* what) {
    const auto ask = [&w] {
        QApplication::setActiveWindow(w.window());
        w.setFocus(Qt::OtherFocusReason);
    };
    ask();
    return WaitForState(what, [&] {
        if (!w.hasFocus()) ask();
        return Exposed(w) && w.hasFocus();
    });
}

// The shown views inside the widget (the view class has no meta-object of its own, so Qt's
// findChildren of it would return every widget).
inline std::vector<const TViewPortForm*> ShownViewsIn(const QWidget& w) {
    std::vector<const TViewPortForm*> views;
    for (const QWidget* c : w.findChildren<QWidget*>())
        if (const auto* v = dynamic_cast<const TViewPortForm*>(c); v && v->isVisible()) views.push_back(v);
    return views;
}

// The full frames each shown view inside the widget has drawn so far.
using TFrameCounts = std::map<const TViewPortForm*, std::uint64_t>;
inline TFrameCounts FramesIn(const QWidget& w) {
    TFrameCounts counts;
    for (const TViewPortForm* v : ShownViewsIn(w)) counts[v] = v->FullFrames();
    return counts;
}

// The view has drawn the frame last asked for (ready, its contents no longer held, no full frame
// pending, one drawn at least), and a full frame after the count when one is given.
inline bool Drawn(const TViewPortForm& v, std::uint64_t after = 0) {
    return v.IsReady() && !v.ContentsHeld() && !v.FramePending() && v.FullFrames() > after;
}

// Each shown view inside the widget: its id, whether ready, held, a frame pending, its frames drawn.
inline std::string ViewStates(const QWidget& w) {
    std::string out;
    for (const TViewPortForm* v : ShownViewsIn(w))
        out += std::to_string(v->ViewId()) + (v->IsReady() ? " ready" : " not ready") +
               (v->ContentsHeld() ? " held" : "") + (v->FramePending() ? " pending" : "") + " " +
               std::to_string(v->FullFrames()) + " frames; ";
    return out;
}

// The widget is exposed and every shown view inside it has drawn, each past its count in since.
inline bool ViewsDrawn(const QWidget& w, const TFrameCounts& since = {}) {
    if (!Exposed(w)) return false;
    for (const TViewPortForm* v : ShownViewsIn(w)) {
        const auto before = since.find(v);
        if (!Drawn(*v, before == since.end() ? 0 : before->second)) return false;
    }
    return true;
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

// Whether the widget is exposed, and the state of each shown view inside it (for a failed wait).
inline std::string DrawnState(const QWidget& w) {
    return std::string(Exposed(w) ? "exposed" : "not exposed") + "; its views: " + ViewStates(w);
}

// Resizes the window, then waits until it has that size (or the least its layout lets it have), is
// exposed and its views have drawn (a frame at the new size when the size changed).
inline ::testing::AssertionResult ResizeAndWait(QWidget& window, QSize size) {
    const QSize expected = size.expandedTo(window.minimumSizeHint()).expandedTo(window.minimumSize());
    const TFrameCounts before = window.size() == expected ? TFrameCounts{} : FramesIn(window);
    window.resize(size);
    ::testing::AssertionResult r =
        WaitForState("the window at " + std::to_string(expected.width()) + " x " + std::to_string(expected.height()) +
                         ", exposed, its views drawn",
                     [&window, expected, &before] { return window.size() == expected && ViewsDrawn(window, before); });
    if (!r) r << "; it is " << window.width() << " x " << window.height() << ", " << DrawnState(window);
    return r;
}

// The widget as a user sees it, saved as the artefact rel ("cvcad/main-window.png"), with the windows
// of also (floating panels beside it) in their places, once each is exposed and its views have drawn.
// Each window is rendered by itself, its views from their own framebuffers, and never read back from
// the screen: the display is shared with the tests that run beside this one, whose windows may stand
// over this one's.
inline void SaveScreenOf(QWidget& w, const std::string& rel, const std::vector<QWidget*>& also = {}) {
    const auto drawn = [&] {
        return ViewsDrawn(w) && std::all_of(also.begin(), also.end(), [](const QWidget* o) { return ViewsDrawn(*o); });
    };
    ASSERT_TRUE(WaitForState(rel + ": the windows exposed and their views drawn", drawn)) << DrawnState(w);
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
