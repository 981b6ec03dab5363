// The content layers with the application object and a real view window (Xvfb, Mesa llvmpipe).
#include "engine/views/ContentManager.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PCommand.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/AppUi.h"
#include "engine/app/seams/Clock.h"
#include "engine/app/seams/SettingsStore.h"
#include "engine/elements/PLHandle.h"
#include "engine/elements/PLLine.h"
#include "engine/views/FormViewPort.h"
#include "engine/geometry/P_Geometry.h"
#include "platform/Exception.h"
#include "engine/app/application/uClipVolume.h"
#include "support/EngineExpect.h"
#include "support/TempDir.h"
#include "tests/engine/views/ViewTestSupport.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

namespace cvp {
namespace {

// A drawing with two lines, shown in a view window of the application: line A from (-40, 0) to
// (-10, 0), line B from (10, 20) to (40, 20).
class ContentLayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ViewTestApp();
        bool ms = false;
        std::string err;
        ASSERT_TRUE(SetupGLPixelFormat(ms, err)) << err;
        factory = std::make_unique<TViewPortFactory>(ms);
        TAppServices s;
        s.Store = &store;
        s.Ui = &ui;
        s.Clock = &clock;
        s.ViewFactory = factory.get();
        s.ExePath = dir.Path() / "cvp";
        app = std::make_unique<TCADApplication>(s, "qvdr", "\\Software\\Tavrel\\RuZovovez");
        app->StartHeadless();
        elements = std::make_unique<TElementsContentManager>(*app);
        aux = std::make_unique<TAuxContentManager>(*app);
        elements->AuxLayer = aux.get();
        aux->ElementsLayer = elements.get();
        app->SetContentLayers({elements.get(), nullptr, aux.get()});
        fileId = app->CreateFile((dir.Path() / "a.qvdr").string(), ft3D, "", nullptr);
        ASSERT_GE(fileId, 0);
        doc = app->FileByID(fileId);
        ASSERT_NE(doc, nullptr);
        std::unique_ptr<TPLElement> a = std::make_unique<TPLLine>(-40, 0, 0, -10, 0, 0);
        std::unique_ptr<TPLElement> b = std::make_unique<TPLLine>(10, 20, 0, 40, 20, 0);
        idA = doc->RegisterElement(a);
        idB = doc->RegisterElement(b);
        view = dynamic_cast<TViewPortForm*>(app->CreateView(0, 0, 320, 240, 0, false));
        ASSERT_NE(view, nullptr);
        view->Camera().FViewOptions.ShowAxes = false;
        ASSERT_TRUE(test::ShowUntilDrawn(*view));
        test::OneUnitAPixel(*view);
    }
    void TearDown() override {
        if (app) app->SetContentLayers({});
        view = nullptr;
        app.reset();
    }
    TVector2D Px(double x, double y) const { return view->GlobalPointToViewPoint({x, y, 0}); }
    std::int32_t X(double x, double y) const { return static_cast<std::int32_t>(Px(x, y).x); }
    std::int32_t Y(double x, double y) const { return static_cast<std::int32_t>(Px(x, y).y); }

    test::TempDir dir;
    TMemorySettingsStore store;
    test::TQuietUi ui;
    TSystemClock clock;
    std::unique_ptr<TViewPortFactory> factory;
    std::unique_ptr<TCADApplication> app;
    std::unique_ptr<TElementsContentManager> elements;
    std::unique_ptr<TAuxContentManager> aux;
    std::int32_t fileId = -1, idA = 0, idB = 0;
    TPLFile* doc = nullptr;
    TViewPortForm* view = nullptr;
};

TEST_F(ContentLayersTest, TheViewShowsTheDocumentAndAClickSelectsTheElementUnderIt) {
    const auto pixel = view->ReadPixel(X(-25, 0), Y(-25, 0));
    EXPECT_NE(pixel, (std::array<int, 3>{0, 0, 0}));
    EXPECT_TRUE(elements->SelectContent(smNew, view, X(-25, 0), Y(-25, 0), X(-25, 0), Y(-25, 0), {}));
    EXPECT_TRUE(doc->ElementSelected(idA));
    EXPECT_FALSE(doc->ElementSelected(idB));
    EXPECT_EQ(elements->SelectionCount(), 1);
    // Adding the other one; a click on nothing with smNew clears.
    elements->SelectContent(smAdd, view, X(25, 20), Y(25, 20), X(25, 20), Y(25, 20), {});
    EXPECT_EQ(doc->SelectionCount(), 2);
    EXPECT_FALSE(elements->SelectContent(smNew, view, X(0, -60), Y(0, -60), X(0, -60), Y(0, -60), {}));
    EXPECT_EQ(doc->SelectionCount(), 0);
}

TEST_F(ContentLayersTest, RectanglesLeftToRightTakeWhatLiesInsideRightToLeftWhatTheyTouch) {
    // The rectangle (-50, 30)-(20, -10) holds all of A and the left end of B.
    const std::int32_t l = X(-50, 30), t = Y(-50, 30), r = X(20, -10), b = Y(20, -10);
    elements->SelectContent(smNew, view, l, t, r, b, {});
    EXPECT_TRUE(doc->ElementSelected(idA));
    EXPECT_FALSE(doc->ElementSelected(idB));
    elements->SelectContent(smNew, view, r, t, l, b, {});
    EXPECT_TRUE(doc->ElementSelected(idA));
    EXPECT_TRUE(doc->ElementSelected(idB));
    // Everything and nothing, without a view.
    elements->SelectContent(smNone, nullptr, 0, 0, 0, 0, {});
    EXPECT_EQ(doc->SelectionCount(), 0);
    elements->SelectContent(smAll, nullptr, 0, 0, 0, 0, {});
    EXPECT_EQ(doc->SelectionCount(), 2);
}

TEST_F(ContentLayersTest, TheObjectFormSelectsTheListedElementsOfAllowedKindsThatTheFilterAccepts) {
    TPLElement* a = doc->GetElement(idA);
    TPLElement* b = doc->GetElement(idB);
    ASSERT_TRUE(a && b);
    const std::vector<TPLElement*> onlyA{a}, both{a, b};
    const auto selected = [&] { return std::pair{doc->ElementSelected(idA), doc->ElementSelected(idB)}; };

    EXPECT_FALSE(elements->SelectContent(smNew, &onlyA));
    EXPECT_EQ(selected(), std::pair(true, false));
    EXPECT_EQ(elements->SelectionCount(), 1);
    EXPECT_FALSE(app->Handles.empty()) << "the one selected element shows its grips";

    EXPECT_FALSE(elements->SelectContent(smAdd, &both));
    EXPECT_EQ(selected(), std::pair(true, true));
    EXPECT_TRUE(app->Handles.empty());
    elements->SelectContent(smSubtract, &onlyA);
    EXPECT_EQ(selected(), std::pair(false, true));

    // Without a list every element is offered; the custom filter and the kinds decide.
    elements->CustomElementFilterFunction = [b](TPLElement* e) { return e != b; };
    elements->SelectContent(smNew, nullptr);
    EXPECT_EQ(selected(), std::pair(true, false));
    elements->SelectContent(smNew, &both);
    EXPECT_EQ(selected(), std::pair(true, false));
    elements->CustomElementFilterFunction = nullptr;
    elements->SelectContent(smAll, nullptr);
    EXPECT_EQ(elements->SelectionCount(), 2);
    elements->SelectContent(smNone, &onlyA);
    EXPECT_EQ(elements->SelectionCount(), 0);
    const TElementTypeSet kinds = elements->SelectionFilter;
    elements->SelectionFilter = TElementTypeSet{};
    elements->SelectContent(smNew, &both);
    EXPECT_EQ(doc->SelectionCount(), 0);
    elements->SelectionFilter = kinds;

    // An inactive layer leaves the selection alone.
    elements->SelectContent(smNew, &onlyA);
    elements->SetActive(false);
    elements->SelectContent(smNew, &both);
    EXPECT_EQ(selected(), std::pair(true, false));
}

TEST_F(ContentLayersTest, OnlyTheElementLayerAnswersForAFilter) {
    elements->SetFilterActive(true);
    EXPECT_FALSE(elements->GetFilterActive());
    TContentManager cloud;
    EXPECT_THROW(cloud.SetFilterActive(true), Exception);
    EXPECT_THROW((void)cloud.GetFilterActive(), Exception);
    std::unique_ptr<TP_Geometry> so;
    TVector3D sp{1, 2, 3};
    EXPECT_FALSE(cloud.SnapContent(nullptr, stCloudPoint, view, 1, 1, sp, so));
    EXPECT_EQ(so, nullptr);
}

TEST_F(ContentLayersTest, LocatingFollowsThePointerAndAskForADynamicRedraw) {
    TCommandManager& cm = app->CommandManager();
    cm.RedrawDynam = false;
    EXPECT_TRUE(elements->LocateByPoint(view, X(25, 20), Y(25, 20)));
    EXPECT_EQ(elements->LObject(), doc->GetElement(idB));
    EXPECT_TRUE(cm.RedrawDynam);
    cm.RedrawDynam = false;
    EXPECT_TRUE(elements->LocateByPoint(view, X(30, 20), Y(30, 20)));
    EXPECT_FALSE(cm.RedrawDynam);  // still the same element
    EXPECT_FALSE(elements->LocateByPoint(view, X(0, -60), Y(0, -60)));
    EXPECT_EQ(elements->LObject(), nullptr);
    EXPECT_TRUE(cm.RedrawDynam);
    // An inactive layer locates nothing.
    elements->SetActive(false);
    EXPECT_FALSE(elements->LocateByPoint(view, X(25, 20), Y(25, 20)));
}

// Undo puts a new object in the located element's place: the layer answers the live one, whether
// the pointer moves on it again or not, and never the one undo freed.
TEST_F(ContentLayersTest, TheLocatedElementIsTheLiveOneAfterUndoPutsANewObjectInItsPlace) {
    ASSERT_TRUE(elements->LocateByPoint(view, X(25, 20), Y(25, 20)));
    const void* before = elements->LObject();
    ASSERT_EQ(before, doc->GetElement(idB));
    const std::int32_t op = doc->StartUndoRedoOperation("colour");
    const std::int32_t n = doc->SaveUndoRedoBeforeOperation(op, otModElement, idB);
    doc->GetElement(idB)->SetColor(5);
    doc->SaveElement(*doc->GetElement(idB), false);
    doc->SaveUndoRedoAfterOperation(op, n, idB);
    ASSERT_TRUE(doc->FinishUndoRedoOperation(op));
    ASSERT_TRUE(doc->Undo());
    TPLElement* live = doc->GetElement(idB);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(elements->LObject(), live);
    EXPECT_TRUE(elements->LocateByPoint(view, X(30, 20), Y(30, 20)));
    EXPECT_EQ(elements->LObject(), live);
    elements->SetActive(false);
    EXPECT_EQ(elements->LObject(), nullptr) << "an inactive layer lets the element go";
    EXPECT_EQ(elements->LocElement(), nullptr);
}

TEST_F(ContentLayersTest, RangesForFittingAllOrTheSelection) {
    TRange3D r;
    ASSERT_TRUE(elements->GetRange(false, r));
    EXPECT_DOUBLE_EQ(r.Xmin, -40);
    EXPECT_DOUBLE_EQ(r.Xmax, 40);
    EXPECT_DOUBLE_EQ(r.Ymax, 20);
    doc->SelectElement(idB, false);
    ASSERT_TRUE(elements->GetRange(true, r));
    EXPECT_DOUBLE_EQ(r.Xmin, 10);
    // The clip volume cuts the range of a clipped layer.
    TClipVolume clip;
    clip.SetDataFromRange({-100, -100, -1, 0, 100, 1}, false);
    elements->ClipVolume = &clip;
    elements->SetUseClip(true);
    ASSERT_TRUE(elements->GetRange(false, r));
    EXPECT_DOUBLE_EQ(r.Xmax, 0);
}

// The auxiliary layer draws the clip box, dashed yellow, when the view uses the clip volume and
// the volume wants its box drawn.
TEST_F(ContentLayersTest, TheClipBoxIsDrawnWhenTheViewUsesTheClipVolume) {
    app->ClipVolume.SetDataFromRange({-60, -50, -1, 60, 50, 1}, false);
    auto yellowOnEdge = [&] {
        int n = 0;
        for (int y = -40; y <= 40; y += 2) {
            // The edge runs along a pixel boundary: either column may carry it.
            for (int dx : {-1, 0}) {
                const auto p = view->ReadPixel(X(-60, y) + dx, Y(-60, y));
                n += p[0] > 200 && p[1] > 200 && p[2] < 80 ? 1 : 0;
            }
        }
        return n;
    };
    view->Camera().FViewOptions.UseClipVolume = true;
    app->ClipVolume.DrawBox = false;
    view->Repaint();
    EXPECT_EQ(yellowOnEdge(), 0);
    app->ClipVolume.DrawBox = true;
    view->Repaint();
    EXPECT_GT(yellowOnEdge(), 10);
    view->Camera().FViewOptions.UseClipVolume = false;
    view->Repaint();
    EXPECT_EQ(yellowOnEdge(), 0);
}

// A click on a grip of the clip box launches the grip's editing command; a face grip takes the
// point onto itself first. Seen from the top, a side face's plane holds the view direction. Grips
// are sized for the view they are drawn in, so the arrow's tip 20 pixels out is hit.
TEST_F(ContentLayersTest, AClickOnAGripLaunchesItsEditorWithThePointOnTheGrip) {
    TClipVolume& clip = app->ClipVolume;
    clip.SetDataFromRange({-60, -50, -1, 60, 50, 1}, false);
    clip.DrawBox = false;
    TClipBox& box = clip.ClipSlab();
    box.GetHandles(app->Handles);
    std::vector<TVector3D> points;
    std::vector<THandleType> kinds;
    auto cd = TCommandDef::CreateActionDef("Edit Clip Volume", "Вид", "", true);
    cd->SupportedHTypes = {htPlanePosition, htClipVolumeVertex};
    cd->SupportedElTypes.Include(box.ElementType());
    cd->HLP = [&](TCommandDef&, TPLHandle* h, TSelectionMode, const TVector3D& pt) {
        kinds.push_back(h->HandleType());
        points.push_back(pt);
    };
    app->CommandManager().RegisterCommand(std::move(cd), true);
    view->Repaint();

    // The face grip at x = 60, its axis along X: the point keeps its y and goes onto the face.
    const TPLHandle* side = nullptr;
    for (const auto& h : app->Handles)
        if (h->HandleType() == htPlanePosition && h->ZAxe().x > 0.5) side = h.get();
    ASSERT_NE(side, nullptr);
    ASSERT_TRUE(test::Near(side->Origin(), TVector3D{60, 0, 0}, 1e-9));
    const std::int32_t gx = X(75, 0), gy = Y(75, 0);  // on the arrow, drawn 20 pixels long
    ASSERT_TRUE(aux->SelectContent(smNew, view, gx, gy, gx, gy, {66, 3, 0}));
    ASSERT_EQ(kinds.size(), 1u);
    EXPECT_EQ(kinds[0], htPlanePosition);
    EXPECT_TRUE(test::Near(points[0], TVector3D{60, 3, 0}, 1e-9));
    EXPECT_EQ(aux->LocHandle, nullptr);
    // A corner grip takes the point as it is.
    const std::int32_t cx = X(60, 50), cy = Y(60, 50);
    ASSERT_TRUE(aux->SelectContent(smNew, view, cx, cy, cx, cy, {60.5, 50.5, 0}));
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[1], htClipVolumeVertex);
    EXPECT_TRUE(test::Near(points[1], TVector3D{60.5, 50.5, 0}, 1e-9));
    // Nothing under the pointer: no command.
    EXPECT_FALSE(aux->SelectContent(smNew, view, X(0, -30), Y(0, -30), X(0, -30), Y(0, -30), {}));
    EXPECT_EQ(kinds.size(), 2u);
    app->ClearHandles();
}

// A grip located by the pointer and then freed with the grips made again (an edit or an undo of the
// element) is not drawn as located: the layer lets it go.
TEST_F(ContentLayersTest, AGripLocatedBeforeTheGripsAreMadeAgainIsLetGo) {
    TClipVolume& clip = app->ClipVolume;
    clip.SetDataFromRange({-60, -50, -1, 60, 50, 1}, false);
    clip.DrawBox = false;
    clip.ClipSlab().GetHandles(app->Handles);
    view->Repaint();
    const std::int32_t cx = X(60, 50), cy = Y(60, 50);
    ASSERT_TRUE(aux->LocateByPoint(view, cx, cy));
    ASSERT_NE(aux->LocHandle, nullptr);
    // New grips while the old ones still live, so that none takes an old one's place.
    std::vector<std::unique_ptr<TPLHandle>> fresh;
    clip.ClipSlab().GetHandles(fresh);
    app->ClearHandles();
    app->Handles = std::move(fresh);
    aux->DrawDynamics(view);
    EXPECT_EQ(aux->LocHandle, nullptr);
    // A grip located among the grips as they are now stays located.
    ASSERT_TRUE(aux->LocateByPoint(view, cx, cy));
    aux->DrawDynamics(view);
    EXPECT_NE(aux->LocHandle, nullptr);
    app->ClearHandles();
}

// The command manager's dynamic list is drawn over the stored frame by every dynamic repaint and
// disappears with it; a highlighted element is drawn at once in the highlight colour.
TEST_F(ContentLayersTest, DynamicListAndHighlightsAreDrawnIntoTheView) {
    TCommandManager& cm = app->CommandManager();
    const std::array<int, 3> background = view->ReadPixel(X(0, -30), Y(0, -30));
    const TPLElement* rubber = nullptr;
    {
        auto e = std::make_unique<TPLLine>(-60, -30, 0, 60, -30, 0);
        rubber = e.get();
        cm.AddDynamicElement(std::move(e), false);
    }
    ASSERT_EQ(cm.GetDynamicElement(0), rubber);
    view->RepaintDynamics();
    EXPECT_NE(view->ReadPixel(X(0, -30), Y(0, -30)), background);
    EXPECT_NE(view->ReadPixel(X(-25, 0), Y(-25, 0)), background) << "the stored frame stays under it";
    // Placed by the manager: moved 20 units down.
    cm.DynamicPlace = true;
    cm.Origin = {0, -20, 0};
    view->RepaintDynamics();
    EXPECT_EQ(view->ReadPixel(X(0, -30), Y(0, -30)), background);
    EXPECT_NE(view->ReadPixel(X(0, -50), Y(0, -50)), background);
    cm.DynamicPlace = false;
    cm.ClearDListAndFreeElements();
    EXPECT_EQ(cm.DynamicListCount(), 0);
    view->RepaintDynamics();
    EXPECT_EQ(view->ReadPixel(X(0, -50), Y(0, -50)), background);

    const TVector4F& h = app->RenderSettings.HiliteColor;
    const std::array<int, 3> hilite = {static_cast<int>(std::lround(h.x * 255)),
                                       static_cast<int>(std::lround(h.y * 255)),
                                       static_cast<int>(std::lround(h.z * 255))};
    TPLLine mark(-60, 50, 0, 60, 50, 0);
    EXPECT_EQ(view->ReadPixel(X(0, 50), Y(0, 50)), background);
    cm.HiliteElement(view->ViewId() + 1, mark);  // no such view: nothing
    EXPECT_EQ(view->ReadPixel(X(0, 50), Y(0, 50)), background);
    cm.HiliteElement(mark);
    EXPECT_EQ(view->ReadPixel(X(0, 50), Y(0, 50)), hilite);
    // The next full frame no longer shows it.
    view->Repaint();
    EXPECT_EQ(view->ReadPixel(X(0, 50), Y(0, 50)), background);
}

}  // namespace
}  // namespace cvp
