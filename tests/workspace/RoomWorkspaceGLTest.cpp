// The room workspace on a real display (Xvfb, Mesa llvmpipe): a demo room exported by the stand-ins
// and opened into a drawing of the application, shown in a view window; the uniform painting and
// the restored colours; the walls outline drawn over the model by the workspace's paint handler; a
// phantom and a measurement point made in the room, drawn with their labels.
#include "tests/workspace/RoomWorkspaceGLFixture.h"

#include "engine/cells/KM3TCell.h"
#include "engine/elements/PLLine.h"
#include "engine/views/ContentManager.h"
#include "engine/views/FormViewPort.h"
#include "support/Artefacts.h"
#include "infosystem/uQsObjectList.h"
#include "workspace/uCvConstants.h"
#include "workspace/uCvUtils.h"
#include "workspace/uMeasurePoint.h"
#include "workspace/uPhantom.h"

#include <QApplication>
#include <QImage>
#include <QOpenGLWidget>

namespace cvp::test {
namespace {

using TRGB = std::array<int, 3>;

class RoomWorkspaceGLTest : public RoomWorkspaceGLFixture {
protected:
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

    // The demo room's model exported and opened (with a walls cell added when asked).
    bool OpenDemoRoom(TCvWorkspace& ws, bool walls) {
        TCustomRoom* room = DemoRoom();
        if (!room) return false;
        const std::string file = Export(ws, room);
        if (file.empty()) return false;
        if (walls) AddWalls(file);
        ws.OpenRoom(file);
        return ws.Model() != nullptr;
    }
};

TEST_F(RoomWorkspaceGLTest, ADemoRoomIsShownPaintedUniformlyAndInItsOwnColours) {
    TCvWorkspace& ws = Cad->StartWorkspace();
    Cad->StartSelection();
    ASSERT_TRUE(OpenDemoRoom(ws, /*walls=*/true));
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

TEST_F(RoomWorkspaceGLTest, APhantomAndAPointMadeInTheRoomAreDrawnWithTheirLabels) {
    RegisterPhantomClasses();
    Ostrand().RegisterCustomQsObjectClass(
        TQsObjectClass::Of<TMeasurePoint>(), "radiationMeasurement",
        {{QsConditionType::Attribute, QsOperator::NotNull, TQsVariant(), "pointXCoordinate"}}, {});
    TCvWorkspace& ws = Cad->StartWorkspace();
    Cad->StartSelection();
    ASSERT_TRUE(OpenDemoRoom(ws, /*walls=*/false));
    TCustomRoom* room = ws.Room();
    Cad->App->SetActiveFile(ws.Model()->FileId());
    TViewPortForm* view = ShowModel();
    ASSERT_NE(view, nullptr);

    // a solid cylinder through the middle of the model, a point beside it
    const TRange3D r = ws.Model()->GetRange();
    const TVector3D c{(r.Xmin + r.Xmax) / 2, (r.Ymin + r.Ymax) / 2, (r.Zmin + r.Zmax) / 2};
    const double size = std::min(r.Xmax - r.Xmin, r.Ymax - r.Ymin);
    TQsObject* solid = nullptr;
    const auto folders = Search("handbooks", "objectFolder");
    for (TQsObject* o : *folders)
        if (o->name() == PhantomForms[0]) solid = o;
    ASSERT_NE(solid, nullptr);
    TPreparedNewQsObject* p = Ostrand().PrepareNewQsObject("Ф-101", Ostrand().GetCls("phantom"), room);
    ASSERT_NE(p, nullptr);
    p->SetValue("phantomStartPointCoordinates", Vector3DToStr({c.x, c.y, r.Zmin}));
    p->SetValue("phantomEndPointCoordinates", Vector3DToStr({c.x, c.y, r.Zmax}));
    p->SetValue("phantomRadius", size / 8);
    p->SetQsObjectLink("phantomType", solid);
    auto* phantom = dynamic_cast<TCylinderPhantom*>(p->MakeNew());
    ASSERT_NE(phantom, nullptr);
    TPreparedNewQsObject* q = Ostrand().PrepareNewQsObject("Т-1", Ostrand().GetCls("radiationMeasurement"), room);
    ASSERT_NE(q, nullptr);
    q->SetValue("pointCode", std::string("Т-1"));
    q->SetValue("pointXCoordinate", c.x + size / 3);
    q->SetValue("pointYCoordinate", c.y);
    q->SetValue("pointZCoordinate", r.Zmax);
    auto* point = dynamic_cast<TMeasurePoint*>(q->MakeNew());
    ASSERT_NE(point, nullptr);

    const TVector2D at = view->GlobalPointToViewPoint({c.x, c.y, r.Zmax});
    auto* area = view->findChild<QOpenGLWidget*>();
    ASSERT_NE(area, nullptr);
    const auto pixel = [&](const TVector2D& px) {
        const QRgb v = area->grabFramebuffer().pixel(static_cast<int>(px.x), static_cast<int>(px.y));
        return TRGB{qRed(v), qGreen(v), qBlue(v)};
    };
    // an anchor line from the point towards the phantom, along its top
    TQsObjCollectionObjects* anchors = point->GetObjectsCollection("AttachLines");
    ASSERT_NE(anchors, nullptr);
    TQsObject* anchor = anchors->newItem();
    anchor->SetValue("AttachPointX", c.x + size / 6);
    anchor->SetValue("AttachPointY", c.y);
    anchor->SetValue("AttachPointZ", r.Zmax);
    ASSERT_NE(anchors->CreateNewItem(), nullptr);
    const TVector2D onLine = view->GlobalPointToViewPoint({c.x + size / 4, c.y, r.Zmax});
    const TRGB before = pixel(at);
    const TRGB lineBefore = pixel(onLine);
    // the middle of the body's top, beside the label
    const TVector2D side = view->GlobalPointToViewPoint({c.x + size / 16, c.y + size / 16, r.Zmax});
    ASSERT_TRUE(phantom->Loaded(ws.Model()));
    point->Load(ws.Model());
    point->SetLayers();
    ASSERT_TRUE(point->Loaded());
    point->ShowAnchorLines(true, 0);
    ASSERT_EQ(point->Lines().size(), 1u);
    // the labels are placed and drawn after every paint, as the workspace does for its points
    auto painter = std::make_unique<TPLCommand>();
    painter->Events().OnAfterPaint = [&](IView* v, bool&) {
        phantom->FitCallout(v);
        point->FitCallout(v);
        point->Draw(v, UniformFacilityColor);  // the symbol and its anchor dimension
    };
    Cad->App->Listener().AddCommand(std::move(painter), nullptr);
    Redraw(*view);
    const TRGB body = pixel(side);
    EXPECT_NE(body, pixel(at)) << "the label over the body";
    EXPECT_LE(std::abs(body[0] - body[1]) + std::abs(body[1] - body[2]), 12) << "in the phantoms' grey";
    // each label in its yellow, around where it stands
    const QImage img = area->grabFramebuffer();
    const auto yellowAround = [&](const TVector2D& px) {
        int n = 0;
        for (int y = static_cast<int>(px.y) - 16; y <= static_cast<int>(px.y) + 4; ++y)
            for (int x = static_cast<int>(px.x) - 16; x <= static_cast<int>(px.x) + 16; ++x)
                if (img.valid(x, y)) {
                    const QRgb v = img.pixel(x, y);
                    n += qRed(v) > 200 && qGreen(v) > 200 && qBlue(v) < 90;
                }
        return n;
    };
    EXPECT_GT(yellowAround(at), 3) << "the phantom's name";
    EXPECT_NE(pixel(onLine), lineBefore) << "the anchor dimension";
    EXPECT_GT(yellowAround(view->GlobalPointToViewPoint({c.x + size / 3, c.y, r.Zmax})), 3) << "the point's code";
    SaveBitmapPng(view->MakeBitmapImage(480, false, true, {}, {}, false, false),
                  ArtefactPath("workspace/phantom-and-point.png").string());
    QImage shot = area->grabFramebuffer();
    shot.save(QString::fromStdString(ArtefactPath("workspace/phantom-and-point-view.png").string()));

    // removed from the drawing: the model's middle shows again
    phantom->RemoveFromFile();
    point->RemoveFromFile();
    Redraw(*view);
    EXPECT_EQ(pixel(at), before);
    EXPECT_NE(pixel(side), body);
}

}  // namespace
}  // namespace cvp::test
