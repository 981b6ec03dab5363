#pragma once
// CvCAD started on a demo drawing; CvCADOnDemoDrawing: of 20 rooms in a 1200 x 800 window, ready
// when its views have drawn, closed after the test.
#include "tests/engine/main/CvCADTestSupport.h"
#include "engine/forms/main/FormMain.h"
#include "engine/main/CvCADProgram.h"
#include "engine/main/DemoDrawing.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/views/FormViewPort.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace cvp::test {

// Processes events until every shown view has drawn once (its first frame after the start, which
// comes in a turn of its own); false when that did not happen within the readiness bound.
inline bool WaitForViews(TCADApplication& app) {
    auto ready = [&app] {
        for (IView* v : app.ViewsInUse())
            if (v->IsVisible()) {
                auto* f = dynamic_cast<TViewPortForm*>(v);
                if (!f || !f->IsReady() || !f->window()->windowHandle() || !f->window()->windowHandle()->isExposed() ||
                    f->ContentsHeld())
                    return false;
            }
        return true;
    };
    for (const auto until = std::chrono::steady_clock::now() + ReadinessBound(std::chrono::seconds(10));
         !ready() && std::chrono::steady_clock::now() < until;) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
    QApplication::processEvents();
    return ready();
}

// CvCAD started on a demo drawing of the given number of rooms, its settings in a folder of the
// test's own.
class CvCADProgramTest : public ::testing::Test {
protected:
    void StartProgram(int rooms) {
        CvCADQtApp();
        const std::string drawing = (Dir.Path() / "demo.qvdr").string();
        ASSERT_TRUE(WriteDemoDrawing(drawing, rooms));
        Program = std::make_unique<TCvCADProgram>(std::vector<std::string>{drawing}, Dir.Path() / "settings");
        std::string error;
        ASSERT_TRUE(Program->Start(error)) << error;
    }
    TempDir Dir;
    std::unique_ptr<TCvCADProgram> Program;
};

class CvCADOnDemoDrawing : public CvCADProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartProgram(20));
        Program->Form().resize(1200, 800);
        SettleEvents();
        ASSERT_TRUE(WaitForViews(*Program->Form().App())) << "the views of the demo drawing did not draw within "
                                                          << ReadinessBound(std::chrono::seconds(10)).count() << " s";
    }
    void TearDown() override {
        if (Program) Program->Form().close();
    }
};

}  // namespace cvp::test
