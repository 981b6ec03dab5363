#pragma once
// CvCAD started on a demo drawing; CvCADOnDemoDrawing: of 20 rooms in a 1200 x 800 window, ready
// when its views have drawn, closed after the test, with its window, application and key-in line at hand.
#include "tests/engine/main/CvCADTestSupport.h"
#include "engine/forms/main/FormMain.h"
#include "engine/forms/main/KeyInPanel.h"
#include "engine/main/CvCADProgram.h"
#include "engine/main/DemoDrawing.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/commands/panel/CommandPanelView.h"
#include "engine/forms/main/KeyInPanel.h"
#include "engine/views/FormViewPort.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <QLabel>
#include <QTest>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cvp::test {

// Every shown view of the program has drawn the frame last asked for (its first after the start
// comes in a turn of its own), each a full frame past its count in since, its window exposed.
inline bool ViewsDrawn(TCADApplication& app, const TFrameCounts& since = {}) {
    for (IView* v : app.ViewsInUse())
        if (v->IsVisible()) {
            auto* f = dynamic_cast<TViewPortForm*>(v);
            const auto before = f ? since.find(f) : since.end();
            if (!f || !Exposed(*f) || !Drawn(*f, before == since.end() ? 0 : before->second)) return false;
        }
    return true;
}
// The full frames each shown view of the program has drawn so far.
inline TFrameCounts ViewFrames(TCADApplication& app) {
    TFrameCounts counts;
    for (IView* v : app.ViewsInUse())
        if (auto* f = dynamic_cast<TViewPortForm*>(v); f && v->IsVisible()) counts[f] = f->FullFrames();
    return counts;
}

// Waits until every shown view has drawn (ViewsDrawn); the failure says so.
inline ::testing::AssertionResult WaitForViews(TCADApplication& app, const TFrameCounts& since = {}) {
    return WaitForState("every shown view drawn", [&app, &since] { return ViewsDrawn(app, since); });
}

// The command the line names (its name, or its name and parameters) runs with its prompt on the
// status line ("<its description> > <prompt>") in the exposed main window.
inline bool CommandPrompts(TMainform& form, const std::string& line) {
    TCADApplication* app = form.App();
    const TPLCommand* c = app ? app->Listener().ActiveCommand() : nullptr;
    if (!c || !Exposed(form) || (c->Name() != line && line.rfind(c->Name() + " ", 0) != 0)) return false;
    return form.StatusPanel(spCommandInfo)
        ->text()
        .startsWith(QString::fromStdString(app->Listener().ACDescription + " > "));
}

// The line typed into the key-in line and run.
inline void KeyInLine(TMainform& form, const std::string& line) {
    form.KeyIn().SetText(line);
    form.KeyIn().Execute();
}
// The same; then waits for the state the line brings about (what names it).
inline ::testing::AssertionResult KeyInUntil(TMainform& form, const std::string& line, const std::string& what,
                                             const std::function<bool()>& state) {
    KeyInLine(form, line);
    return WaitForState(what + " after \"" + line + "\"", state);
}
// The command's name typed and run; then waits until the command prompts.
inline ::testing::AssertionResult KeyInCommand(TMainform& form, const std::string& line) {
    return KeyInUntil(form, line, "its prompt on the status line", [&] { return CommandPrompts(form, line); });
}

// No command of that name runs (it has ended).
inline bool CommandEnded(TCADApplication& app, const std::string& name) {
    const TPLCommand* c = app.Listener().ActiveCommand();
    return !c || c->Name() != name;
}

// The pixels of each shown view's own framebuffer that count, the navigation cube in the bottom
// left corner left out (no part of the drawing).
inline std::vector<std::int64_t> ViewPixels(TCADApplication& app, const std::function<bool(QRgb)>& counts) {
    std::vector<std::int64_t> out;
    for (IView* v : app.ViewsInUse())
        if (auto* f = dynamic_cast<TViewPortForm*>(v); f && v->IsVisible()) {
            const QImage img = f->GLArea().grabFramebuffer().convertToFormat(QImage::Format_RGB32);
            const QRect cube(0, img.height() - 130, 130, 130);
            std::int64_t n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (!cube.contains(x, y) && counts(img.pixel(x, y))) ++n;
            out.push_back(n);
        }
    return out;
}
// The field of that label in the shown command panel of the window, or null.
inline QWidget* ShownPanelField(QWidget& form, const char* label) {
    for (QWidget* c : form.findChildren<QWidget*>())
        if (auto* v = dynamic_cast<TCommandPanelView*>(c); v && v->isVisible())
            if (QWidget* w = v->ControlWidget(label)) return w;
    return nullptr;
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

// A click of the data button at the point of the first view, as the user gives it; waits for the
// views to draw what it did.
inline void ClickFirstView(TCADApplication& app, QPoint at) {
    auto* view = dynamic_cast<TViewPortForm*>(app.GetViewByIndex(0));
    ASSERT_NE(view, nullptr);
    QTest::mouseMove(&view->GLArea(), at);
    QTest::mouseClick(&view->GLArea(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(WaitForViews(app));
}

class CvCADOnDemoDrawing : public CvCADProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartProgram(20));
        ASSERT_TRUE(ResizeAndWait(Program->Form(), {1200, 800}));
        ASSERT_TRUE(WaitForViews(*Program->Form().App())) << "the views of the demo drawing";
    }
    void TearDown() override {
        if (Program && DiscardTheDrawing && Form().isVisible() && App().ActiveFile())
            App().CloseFile(App().ActiveFile()->FileId(), false, true, true);
        if (Program) Program->Form().close();
    }
    TMainform& Form() { return Program->Form(); }
    TCADApplication& App() { return *Form().App(); }
    // The command's line typed into the key-in line and run; waits for its prompt.
    void KeyIn(const std::string& line) { EXPECT_TRUE(KeyInCommand(Form(), line)); }
    // What the test drew is not kept: the drawing is closed unsaved first and the close asks nothing
    // (a closed window has freed its application).
    bool DiscardTheDrawing = false;
};

}  // namespace cvp::test
