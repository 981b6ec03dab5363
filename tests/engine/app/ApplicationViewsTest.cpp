// The application object's view services through fake views: restoring the views, the video
// memory report, the settings dialog handler, the clip planes and the selection's bounding object.
#include "engine/app/ApplicationSupport.h"
#include "engine/app/commands/PLListener.h"
#include "engine/elements/PLSlab.h"
#include "engine/geometry/BoundingObject.h"
#include "platform/gl/GLRecorder.h"

namespace cvp::test {
namespace {

class ViewsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        Start();
    }
};

TEST_F(ViewsTest, RestoringRepaintsTheVisibleViewsAndTheMemoryReportAsksTheFirstView) {
    std::int32_t total = 7;
    EXPECT_EQ(App->GetGPUFreeMemory(total), -1) << "no view";
    EXPECT_EQ(total, 0);
    auto* a = static_cast<TFakeView*>(App->CreateView(0, 0, 100, 100, 0, false));
    auto* b = static_cast<TFakeView*>(App->CreateView2D(0, 0, 100, 100, 0, false));
    auto* hidden = static_cast<TFakeView*>(App->CreateView(0, 0, 100, 100, 0, false));
    hidden->Visible = false;
    const int ra = a->Repaints, rb = b->Repaints, rh = hidden->Repaints;
    App->RestoreViewsContext();
    EXPECT_EQ(a->Repaints, ra + 1);
    EXPECT_EQ(b->Repaints, rb + 1);
    EXPECT_EQ(hidden->Repaints, rh);
    a->GpuFree = 524288;
    a->GpuTotal = 1048576;
    EXPECT_EQ(App->GetGPUFreeMemory(total), 524288);
    EXPECT_EQ(total, 1048576);
    // The view's settings button reaches the dialog through the application's handler.
    a->Handlers.ShowSettings(a);
    EXPECT_EQ(a->SettingsShown, 1);
}

// The six planes go to OpenGL only when the pass uses the clip volume and it is active.
TEST_F(ViewsTest, ClipPlanesFollowTheViewAndTheVolume) {
    App->ClipVolume.SetDataFromRange({-1, -2, -3, 1, 2, 3}, false);
    struct Row {
        const char* name;
        bool value, useClip, active;
        int enabled, disabled;
        bool applied;
    };
    const Row rows[] = {{"on", true, true, true, 6, 0, true},
                        {"view without clipping", true, false, true, 0, 0, false},
                        {"volume inactive", true, true, false, 0, 0, false},
                        {"off", false, true, true, 0, 6, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GLRecorder gl;
        GLScope scope(gl);
        App->ClipVolume.Applied = false;
        App->ClipVolume.Active = r.active;
        TViewOptions vo;
        vo.UseClipVolume = r.useClip;
        App->SetClipping(r.value, vo);
        EXPECT_EQ(gl.Count("Enable"), r.enabled);
        EXPECT_EQ(gl.Count("Disable"), r.disabled);
        EXPECT_EQ(App->ClipVolume.Applied, r.applied);
        if (r.enabled == 0) continue;
        const auto planes = gl.CallsNamed("ClipPlane");
        ASSERT_EQ(planes.size(), 6u);
        // Plane 1 keeps x <= 1: (-1, 0, 0, 1).
        EXPECT_EQ(planes[1].Args, (std::vector<double>{GL_CLIP_PLANE0 + 1, -1, 0, 0, 1}));
    }
}

// One selected element gives the listener its bounding object; two, or none, clear it.
TEST_F(ViewsTest, SelectingOneElementSetsTheBoundingObject) {
    WriteDrawing(Dir.Path("a.qvdr"), {{0, 0, 2, 0}, {0, 1, 2, 1}});
    const std::int32_t id = App->OpenFile(Dir.Path("a.qvdr"), false, false, false);
    ASSERT_GE(id, 0);
    TPLFile* f = App->FileByID(id);
    std::int32_t first = 0, second = 0;
    ASSERT_TRUE(f->FirstElement(first, false));
    second = first;
    ASSERT_TRUE(f->NextElement(second, false));
    auto hit = [&](std::int32_t eid) {
        TSelElement s;
        s.EAddr = reinterpret_cast<std::uintptr_t>(f->GetElement(eid));
        return s;
    };
    TElementsManager& em = App->ElementsManager();
    em.SelectElements({hit(first)}, TElementTypeSet::FromMask(~std::uint64_t{0}), {}, smNew, false);
    ASSERT_NE(App->Listener().bo, nullptr);
    EXPECT_FALSE(App->Handles.empty());
    em.SelectElements({hit(first), hit(second)}, TElementTypeSet::FromMask(~std::uint64_t{0}), {}, smNew, false);
    EXPECT_EQ(App->Listener().bo, nullptr);
    em.SelectElements({}, TElementTypeSet::FromMask(~std::uint64_t{0}), {}, smNew, false);
    EXPECT_EQ(App->Listener().bo, nullptr);
}

// A hit on the clip box (an element of no document) gives its grips and marks it selected; the
// next pick takes the mark and the grips away.
TEST_F(ViewsTest, AHitOnTheClipBoxGivesItsGripsAndTheNextPickClearsItsMark) {
    App->ClipVolume.SetDataFromRange({0, 0, 0, 10, 20, 30}, false);
    TClipBox& box = App->ClipVolume.ClipSlab();
    EXPECT_EQ(box.Length(), 10);
    EXPECT_EQ(box.Width(), 20);
    TSelElement s;
    s.EAddr = reinterpret_cast<std::uintptr_t>(&box);
    TElementsManager& em = App->ElementsManager();
    const TElementTypeSet all = TElementTypeSet::FromMask(~std::uint64_t{0});
    em.SelectElements({s}, all, {}, smNew, false);
    EXPECT_TRUE(box.IsSelected);
    EXPECT_EQ(App->Handles.size(), 18u) << "twelve clip-volume grips and six face grips";
    em.SelectElements({}, all, {}, smNew, false);
    EXPECT_FALSE(box.IsSelected);
    EXPECT_TRUE(App->Handles.empty());
}

// The drawing announces a change of its active level or of a level's display itself, whoever makes
// it: the windows hear of each once, and the attributes new elements take follow the active
// drawing's active level, also when that level goes.
TEST_F(AppTest, ADrawingsLevelChangeIsAnnouncedByTheDrawing) {
    TCADApplication& app = Start();
    const std::int32_t id = app.CreateFile(Dir.Path("files/levels.qvdr"), ft3D, "", nullptr);
    TPLFile* doc = app.FileByID(id);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(app.ActiveFile(), doc);
    const int walls = doc->AddLevel("Стены");
    int lists = 0, attributes = 0;
    TAppFormEvents window;
    window.OnChangeLevelsList = [&](void* f) { lists += f == doc; };
    window.OnChangeGraphicAttributes = [&] { ++attributes; };
    app.AddFormEventsHanler(&window);
    ASSERT_TRUE(doc->SetActiveLevel(walls));
    EXPECT_EQ(app.GAttributes.Level, walls);
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(attributes, 1);
    EXPECT_TRUE(doc->ShowLevels({0}, false));
    EXPECT_EQ(lists, 2);
    EXPECT_EQ(attributes, 1) << "the active level stays";
    EXPECT_FALSE(doc->ShowLevels({0}, false)) << "hidden already";
    EXPECT_EQ(lists, 2);
    doc->RemoveLevel(walls);
    EXPECT_EQ(doc->LevelsInfo().ActiveLevel, 0);
    EXPECT_EQ(app.GAttributes.Level, 0);
    EXPECT_EQ(lists, 3);
    EXPECT_EQ(attributes, 2);
    app.DeleteFormEventsHanler(&window);
}

}  // namespace
}  // namespace cvp::test
