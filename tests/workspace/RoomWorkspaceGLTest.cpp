// The room workspace on a real display (Xvfb, Mesa llvmpipe): a demo room exported by the stand-ins
// and opened into a drawing of the application, shown in a view window; the uniform painting and
// the restored colours; the walls outline drawn over the model by the workspace's paint handler.
#include "tests/workspace/WorkspaceFixture.h"
#include "tests/engine/views/ViewTestSupport.h"

#include "engine/cells/KM3TCell.h"
#include "engine/elements/PLLine.h"
#include "engine/views/ContentManager.h"
#include "engine/views/FormViewPort.h"
#include "support/Artefacts.h"
#include "workspace/uCvConstants.h"

#include <QApplication>
#include <QImage>
#include <QOpenGLWidget>

namespace cvp::test {
namespace {

using TRGB = std::array<int, 3>;

class RoomWorkspaceGLTest : public RoomWorkspaceTest {
protected:
    void SetUp() override {
        ViewTestApp();
        bool ms = false;
        std::string err;
        ASSERT_TRUE(SetupGLPixelFormat(ms, err)) << err;
        factory = std::make_unique<TViewPortFactory>(ms);
        RoomWorkspaceTest::SetUp();
        TCADApplication& app = *Cad->App;
        app.StartHeadless();
        elements = std::make_unique<TElementsContentManager>(app);
        aux = std::make_unique<TAuxContentManager>(app);
        elements->AuxLayer = aux.get();
        aux->ElementsLayer = elements.get();
        app.SetContentLayers({elements.get(), nullptr, aux.get()});
    }
    void TearDown() override {
        if (Cad) Cad->App->SetContentLayers({});
        RoomWorkspaceTest::TearDown();
        aux.reset();
        elements.reset();
    }
    IViewFactory* Views() override { return factory.get(); }

    // A view of the whole model, seen from above, drawn.
    TViewPortForm* ShowModel() {
        auto* view = dynamic_cast<TViewPortForm*>(Cad->App->CreateView(0, 0, 480, 360, 0, false));
        EXPECT_NE(view, nullptr);
        if (!view) return nullptr;
        view->Camera().FViewOptions.ShowAxes = false;
        EXPECT_TRUE(ShowUntilDrawn(*view));
        Cad->App->FitView(view->ViewId());
        Redraw(*view);
        return view;
    }
    static void Redraw(TViewPortForm& view) {
        QApplication::processEvents();
        view.Paint();
        QApplication::processEvents();
    }
    // The pixels of the view's drawing area that differ from its corner (the background), on a
    // grid; the area is read back once.
    static std::vector<TRGB> Drawn(TViewPortForm& view) {
        std::vector<TRGB> drawn;
        auto* area = view.findChild<QOpenGLWidget*>();
        EXPECT_NE(area, nullptr);
        if (!area) return drawn;
        const QImage img = area->grabFramebuffer();
        const auto rgb = [&](int x, int y) {
            const QRgb p = img.pixel(x, y);
            return TRGB{qRed(p), qGreen(p), qBlue(p)};
        };
        const TRGB bg = rgb(1, 1);
        for (int y = 4; y < img.height() - 4; y += 4)
            for (int x = 4; x < img.width() - 4; x += 4)
                if (TRGB p = rgb(x, y); p != bg) drawn.push_back(p);
        return drawn;
    }
    // A wall cell (CLASS "Rooms") around the drawing's range, added to the exported file.
    static void AddWalls(const std::string& file) {
        TPLFile f(ft3D);
        ASSERT_TRUE(f.LoadFromFile(file, false, false));
        const TRange3D r = f.GetRange();
        auto cell = std::make_unique<TKM3TCell>("walls", TVector3D{r.Xmin, r.Ymin, r.Zmin});
        cell->Attributes().AddAttribute("NAME", TVariant(), TVariant("Стены помещения"), true);
        cell->Attributes().AddAttribute("CLASS", TVariant(), TVariant("Rooms"), true);
        const double m = 200, z = r.Zmin;
        const std::array<std::array<double, 2>, 5> p = {{{r.Xmin - m, r.Ymin - m},
                                                         {r.Xmax + m, r.Ymin - m},
                                                         {r.Xmax + m, r.Ymax + m},
                                                         {r.Xmin - m, r.Ymax + m},
                                                         {r.Xmin - m, r.Ymin - m}}};
        for (int i = 0; i < 4; ++i)
            cell->AddSubElement(std::make_unique<TPLLine>(p[i][0], p[i][1], z, p[i + 1][0], p[i + 1][1], z), true);
        cell->ModelID = 0;
        std::unique_ptr<TPLElement> e = std::move(cell);
        f.RegisterElement(e);
        ASSERT_TRUE(f.SaveToFile(file));
    }

    std::unique_ptr<TViewPortFactory> factory;
    std::unique_ptr<TElementsContentManager> elements;
    std::unique_ptr<TAuxContentManager> aux;
};

TEST_F(RoomWorkspaceGLTest, ADemoRoomIsShownPaintedUniformlyAndInItsOwnColours) {
    TCvWorkspace& ws = Cad->StartWorkspace();
    Cad->StartSelection();
    TCustomRoom* room = DemoRoom();
    ASSERT_NE(room, nullptr);
    const std::string file = Export(ws, room);
    ASSERT_FALSE(file.empty());
    AddWalls(file);
    ws.OpenRoom(file);
    ASSERT_NE(ws.Model(), nullptr);
    ASSERT_NE(ws.Walls(), nullptr) << "the cell of class Rooms";
    EXPECT_EQ(ws.Walls()->Level(), TCvWorkspace::LayerByName(ws.Model(), WallsLevelName));
    EXPECT_FALSE(ws.Walls()->IsVisible());
    Cad->App->SetActiveFile(ws.Model()->FileId());

    TViewPortForm* view = ShowModel();
    ASSERT_NE(view, nullptr);
    const std::vector<TRGB> own = Drawn(*view);
    ASSERT_FALSE(own.empty()) << "the room's elements are drawn";
    view->MakeBitmapImage(480, false, true, {}, {}, false, false);
    SaveBitmapPng(view->MakeBitmapImage(480, false, true, {}, {}, false, false),
                  ArtefactPath("workspace/room.png").string());

    // Uniform grey: every drawn pixel is a shade of grey; the recorded colours come back exactly.
    ws.PaintFacilities(false);
    Redraw(*view);
    const std::vector<TRGB> grey = Drawn(*view);
    ASSERT_FALSE(grey.empty());
    for (const TRGB& p : grey)
        EXPECT_TRUE(std::abs(p[0] - p[1]) <= 2 && std::abs(p[1] - p[2]) <= 2) << p[0] << "," << p[1] << "," << p[2];
    SaveBitmapPng(view->MakeBitmapImage(480, false, true, {}, {}, false, false),
                  ArtefactPath("workspace/room-uniform.png").string());
    ws.PaintFacilities(true);
    Redraw(*view);
    EXPECT_EQ(Drawn(*view), own);

    // The walls outline: hidden with its level, drawn by the paint handler once asked for.
    const std::size_t without = Drawn(*view).size();
    ws.SetShowWalls(true);
    Redraw(*view);
    const std::size_t with = Drawn(*view).size();
    EXPECT_GT(with, without);
    SaveBitmapPng(view->MakeBitmapImage(480, false, true, {}, {}, false, false),
                  ArtefactPath("workspace/room-walls.png").string());
}

}  // namespace
}  // namespace cvp::test
