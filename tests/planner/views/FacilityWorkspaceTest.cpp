// The planner workspace on the furnished demo facility (bin/ostrand-facility, as `make run` serves
// it): the pump room "001" opened from the stand-ins shows its walls, equipment and pipe runs, every
// element bound to its object; its picture is kept as an artefact.
#include "tests/planner/views/PlannerWorkspaceFixture.h"

#include "engine/cells/PLCell.h"
#include "engine/views/FormViewPort.h"
#include "infosystem/uQsObjectList.h"
#include "planner/views/CvP.APP.TKFlow.h"
#include "support/Artefacts.h"
#include "support/OstrandDemoFolder.h"

#include <QApplication>
#include <QOpenGLWidget>

#include <algorithm>
#include <map>

namespace cvp::test {
namespace {

class FacilityWorkspaceTest : public PlannerWorkspaceFixture {
protected:
    OstrandDemoFolderScope facility{"ostrand-facility"};  // before the fixture's SetUp starts the stand-in
};

TEST_F(FacilityWorkspaceTest, ThePumpRoomShowsItsWallsEquipmentAndPipeRuns) {
    auto* view = dynamic_cast<TViewPortForm*>(Cad->App->CreateView(0, 0, 800, 600, 0, false));
    ASSERT_NE(view, nullptr);
    view->Camera().FViewOptions.ShowAxes = false;
    ASSERT_TRUE(ShowUntilDrawn(*view));
    // the room with the demo's TK variant: its elements on the layers of the decision
    TQsObject* design = TQsCache::SearchUnder(ModelObject("oVEProject")->guidText(), "roomDesignSolutions")->first();
    ASSERT_NE(design, nullptr);
    TQsObject* variant = TQsCache::SearchUnder(design->guidText(), "sectionTKWasteStreamPVariant")->first();
    ASSERT_NE(variant, nullptr);
    variant->SetQsObjectLink(ModelAttGuid("wasteStreamSolutionVariantAtt"), variant);
    auto flow = std::make_unique<TCvPTKFlowWork>(nullptr, variant);
    ws->SetTKFlow(flow.get());
    const std::string file = Export(*ws, room);
    ws->OpenRoom(file);
    ASSERT_NE(ws->Model(), nullptr);
    Cad->App->SetActiveFile(ws->Model()->FileId());

    // every element of the room's model is bound to its object, of the classes a planner knows
    TCvObjectElements* map = ws->ObjectElements();
    ASSERT_NE(map, nullptr);
    std::map<std::string, int> classes;
    std::size_t bound = 0;
    for (const auto& [id, element] : map->Ids) {
        TQsObject* o = map->ObjectOf(id);
        if (!o) continue;
        ++bound;
        ++classes[o->cls()->name()];
    }
    EXPECT_GE(bound, 150u);
    EXPECT_EQ(bound + 1, room->childrens().size()) << "every element of the room but the ceiling has its cell";
    for (const char* cls :
         {"Архитектурный элемент", "Трубопровод", "Арматура", "Насосное оборудование", "Теплообменное оборудование",
          "Технологическая ёмкость", "Кабель", "Кабельная трасса", "Металлоконструкция", "Воздуховод"})
        EXPECT_GT(classes[cls], 0) << cls;

    // the picture: the room fills a good part of the view
    QApplication::processEvents();
    view->Paint();
    QApplication::processEvents();
    const QImage img = view->findChild<QOpenGLWidget*>()->grabFramebuffer();
    const QRgb background = img.pixel(1, 1);
    int drawn = 0, samples = 0;
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3, ++samples) drawn += img.pixel(x, y) != background;
    EXPECT_GT(drawn, samples / 4);
    // in the elements' own colours, lit: the walls' faces in greys of more than one shade, the
    // pipes, equipment and cables in colours of their own
    std::map<int, int> tones;  // by colour of 16 steps a channel: samples
    std::map<int, int> greys;  // neutral tones by 16 steps of grey
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3) {
            const QRgb p = img.pixel(x, y);
            if (p == background) continue;
            ++tones[(qRed(p) / 16) << 8 | (qGreen(p) / 16) << 4 | qBlue(p) / 16];
            if (std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) < 30)
                ++greys[qGray(p) / 16];
        }
    int colours = 0, greyShades = 0, grey = 0;
    for (const auto& [tone, n] : tones) colours += n * 200 >= drawn;  // each at least half a percent
    for (const auto& [shade, n] : greys) {
        greyShades += n * 50 >= drawn;  // each at least two percent
        grey += n;
    }
    EXPECT_GE(colours, 10) << "the elements in colours of their own";
    EXPECT_GE(greyShades, 2) << "the walls' faces lit apart";
    EXPECT_GT(grey, drawn / 4) << "concrete walls and slabs";
    EXPECT_TRUE(SaveBitmapPng(view->MakeBitmapImage(800, false, true, {}, {}, false, false),
                              ArtefactPath("planner/facility-room-001.png").string()));
    ws->SetTKFlow(nullptr);
}

}  // namespace
}  // namespace cvp::test
