#pragma once
// What the frame and dialog tests share: the offscreen application, a recorder that answers the
// styled dialogs in place of a user, waiting for pool work to hand over, and screenshots.
#include "planner/kit/BaseStyledDialog.h"
#include "platform/QtDispatcher.h"
#include "support/Artefacts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace cvp::test {

inline void EnsureFrameApplication() {
    if (QApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_planner_frames";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives to the end of the process
    // As in the program: calls posted to the main thread run on the Qt event loop.
    SetDispatcher(std::make_unique<TQtDispatcher>());
}

// Records every styled dialog and answers it: `OnDialog` (when set) gives the button, else -1.
class TDialogRecorder {
public:
    TDialogRecorder() {
        SetStyledDialogRunner([this](TBaseStyledDialogForm& d) {
            Captions.push_back(d.StyledOptions().Caption);
            std::string text;
            for (const auto& line : d.StyledOptions().Messages) text += line;
            Texts.push_back(text);
            return OnDialog ? OnDialog(d) : -1;
        });
    }
    ~TDialogRecorder() { SetStyledDialogRunner(nullptr); }
    std::vector<std::string> Captions, Texts;
    std::function<int(TBaseStyledDialogForm&)> OnDialog;
};

// Processes events until done() holds or 15 s have passed; false on time-out.
inline bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 15000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline void Screenshot(QWidget& w, const std::string& name) {
    w.grab().save(QString::fromStdString(ArtefactPath("cvp/" + name + ".png").string()));
}

}  // namespace cvp::test
