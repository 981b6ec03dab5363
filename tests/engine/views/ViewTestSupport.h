#pragma once
// What the view window tests share: one Qt application for the process, a user interface that
// answers nothing and shows nothing, and showing a view window until it draws.
#include "engine/app/seams/AppUi.h"
#include "engine/views/FormViewPort.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QThread>
#include <QWindow>

namespace cvp::test {

// The process's Qt application, made on first use; it lives to the end of the process.
inline QApplication& ViewTestApp() {
    static int argc = 1;
    static char name[] = "cvp-views-test";
    static char* argv[] = {name, nullptr};
    static QApplication* const app = new QApplication(argc, argv);
    return *app;
}

// Questions are answered No, dialogs cancelled, messages and progress dropped.
class TQuietUi final : public IAppUi {
public:
    void ShowMessage(TMessageKind, const std::string&, const std::string&) override {}
    TMessageAnswer Ask(const std::string&, const std::string&, bool) override { return TMessageAnswer::No; }
    std::optional<std::string> OpenFileDialog(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> SaveFileDialog(const std::string&, const std::string&, const std::string&,
                                              const std::string&) override {
        return std::nullopt;
    }
    void ShowProgress(const std::string&, double, double, bool) override {}
    void SetProgress(double) override {}
    void HideProgress() override {}
    void ProcessEvents() override {}
};

// Shows v and processes events until its GL area is initialised and the window is on the
// screen (before that a repaint draws nothing); false when that does not come.
inline bool ShowUntilDrawn(TViewPortForm& v) {
    v.show();
    auto ready = [&v] { return v.IsReady() && v.windowHandle() && v.windowHandle()->isExposed(); };
    WaitFor(
        [&ready] {
            QApplication::processEvents();
            return ready();
        },
        ReadinessBound(), 5);
    QApplication::processEvents();
    return ready();
}

// Puts the camera at one model unit a client pixel about the origin and draws that frame.
inline void OneUnitAPixel(TViewPortForm& v) {
    TViewSettings vs = v.Camera().GetSettings();
    vs.vTop = v.Camera().FViewport[3] / 2.0;
    vs.dx = vs.dy = vs.dz = 0;
    v.Camera().SetVPSettings(vs, false);
    QApplication::processEvents();
    v.Paint();
}

}  // namespace cvp::test
