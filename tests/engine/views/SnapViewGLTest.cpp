// A tentative click in a real view window: the construction pick finds the drawn line and the
// snap takes its end.
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/commands/uShortCutsManager.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/AppUi.h"
#include "engine/app/seams/Clock.h"
#include "engine/app/seams/SettingsStore.h"
#include "engine/app/snapping/SnapsCommand.h"
#include "engine/elements/PLLine.h"
#include "engine/views/ContentManager.h"
#include "engine/views/FormViewPort.h"
#include "support/TempDir.h"
#include "tests/engine/views/ViewTestSupport.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace cvp {
namespace {

// A drawing with the line (-40, 0)-(-10, 0) in a top view of one unit a pixel.
TEST(SnapViewGL, ATentativeClickTakesTheEndOfTheDrawnLine) {
    // The QApplication has to exist before the pixel format is set up and any widget is created.
    test::ViewTestApp();
    bool ms = false;
    std::string err;
    ASSERT_TRUE(SetupGLPixelFormat(ms, err)) << err;
    test::TempDir dir;
    TMemorySettingsStore store;
    test::TQuietUi ui;
    TSystemClock clock;
    TViewPortFactory factory(ms);
    // The services are handed over as plain pointers to locals. They are declared before the
    // application, so they outlive it.
    TAppServices s;
    s.Store = &store;
    s.Ui = &ui;
    s.Clock = &clock;
    s.ViewFactory = &factory;
    s.ExePath = dir.Path() / "cvp";
    auto app = std::make_unique<TCADApplication>(s, "qvdr", "\\Software\\Tavrel\\RuZovovez");
    RegisterSnapCommands(app->CommandManager());
    app->StartHeadless();
    TElementsContentManager elements(*app);
    app->SetContentLayers({&elements, nullptr, nullptr});
    const std::int32_t fileId = app->CreateFile((dir.Path() / "a.qvdr").string(), ft3D, "", nullptr);
    ASSERT_GE(fileId, 0);
    std::unique_ptr<TPLElement> line = std::make_unique<TPLLine>(-40, 0, 0, -10, 0, 0);
    app->FileByID(fileId)->RegisterElement(line);
    auto* view = dynamic_cast<TViewPortForm*>(app->CreateView(0, 0, 320, 240, 0, false));
    ASSERT_NE(view, nullptr);
    // The line lies along the X axis, so the axes are switched off to leave it alone on those
    // pixels.
    view->Camera().FViewOptions.ShowAxes = false;
    ASSERT_TRUE(test::ShowUntilDrawn(*view));
    test::OneUnitAPixel(*view);

    ISnapView* sv = SnapViewOf(view);
    ASSERT_NE(sv, nullptr);
    // At one unit a pixel, x = -13 is three pixels inside the end at -10. The click is therefore
    // on the line but off its end, and a snap result of -10 cannot be the clicked point itself.
    const TVector2D px = view->GlobalPointToViewPoint({-13, 0, 0});
    const auto x = static_cast<std::int32_t>(px.x), y = static_cast<std::int32_t>(px.y);
    // Picking directly first separates a failure of the drawing or the pick from a failure of the
    // snap command below.
    const std::vector<TSnapCandidate> hits = sv->SnapPick(x, y, SnapPickSize, SnapPickSize, SnapPickLimit);
    ASSERT_FALSE(hits.empty());
    app->Listener().MouseDownEvent(view, app->ShortCutsManager().TentativeMB, {}, x, y, -13, 0, 0);
    auto* snap = dynamic_cast<TSnapCommand*>(app->Snapper());
    ASSERT_NE(snap, nullptr);
    EXPECT_TRUE(snap->SnapPointActive());
    EXPECT_NEAR(snap->SnapPoint().x, -10, 1e-6);
    EXPECT_NEAR(snap->SnapPoint().y, 0, 1e-6);
    // The layers are detached before the application goes, because the content manager is a local
    // declared after it and would otherwise be destroyed first, leaving the application with a
    // pointer to it.
    app->SetContentLayers({});
    app.reset();
}

}  // namespace
}  // namespace cvp
