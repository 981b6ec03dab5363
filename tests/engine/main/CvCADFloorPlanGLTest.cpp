// The floor plan the build ships as CvCAD's demo drawing: what it holds, read back from the file,
// and the program started on it (screenshot artefacts/cvcad/demo-floor-plan.png).
#include "tests/engine/main/CvCADDemoFixture.h"

#include "engine/annotation/PLDimension.h"
#include "engine/annotation/PLText.h"
#include "engine/annotation/PLTextNode.h"
#include "engine/app/document/PLFile.h"
#include "engine/cells/PLCell.h"
#include "engine/cells/PLTable.h"
#include "engine/elements/PLShape.h"
#include "engine/elements/PLSlab.h"
#include "engine/forms/main/FormSnapshot.h"
#include "engine/main/DemoDrawing.h"
#include "engine/views/FormViewPort.h"
#include "support/Artefacts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

namespace cvp::test {
namespace {

class CvCADFloorPlan : public CvCADProgramTest {};

// The plan's colours in a view's picture, in ten-thousandths of its area: the walls (their 3D bodies
// seen from above), the red of the hatches, texts, dimensions and the table, the orange pipes, the
// yellow equipment and doors, the green text nodes.
struct TPlanColours {
    int Walls = 0, Red = 0, Pipes = 0, Yellow = 0, Nodes = 0;
};
TPlanColours PlanColours(const QImage& picture) {
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    const auto near = [](QRgb p, int r, int g, int b) {
        return std::abs(qRed(p) - r) < 40 && std::abs(qGreen(p) - g) < 40 && std::abs(qBlue(p) - b) < 40;
    };
    std::int64_t walls = 0, red = 0, pipes = 0, yellow = 0, nodes = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (near(p, 0x24, 0xFF, 0xE4))
                ++walls;
            else if (near(p, 0xFF, 0x24, 0x24))
                ++red;
            else if (near(p, 0xFF, 0x84, 0x24))
                ++pipes;
            else if (near(p, 0xFF, 0xF0, 0x24))
                ++yellow;
            else if (near(p, 0x84, 0xFF, 0x24))
                ++nodes;
        }
    const std::int64_t area = std::max<std::int64_t>(1, std::int64_t(img.width()) * img.height());
    const auto share = [area](std::int64_t n) { return static_cast<int>(n * 10000 / area); };
    return {share(walls), share(red), share(pipes), share(yellow), share(nodes)};
}

// What every shown view of the program draws.
std::vector<QImage> ViewPictures(TCADApplication& app) {
    std::vector<QImage> out;
    for (IView* v : app.ViewsInUse())
        if (auto* f = dynamic_cast<TViewPortForm*>(v); f && v->IsVisible())
            out.push_back(f->GLArea().grabFramebuffer());
    return out;
}

TEST_F(CvCADFloorPlan, TheDemoDrawingIsAFloorPlanOfTheDemoBuilding) {
    CvCADQtApp();
    const std::string drawing = (Dir.Path() / "plan.qvdr").string();
    ASSERT_TRUE(WriteDemoFloorPlan(drawing));
    {
        TPLFile file(ft3D);
        ASSERT_TRUE(file.LoadFromFile(drawing, true, false));
        std::map<std::string, std::map<std::string, int>> byLevel;  // level name: kind: count
        std::set<std::string> texts, cells;
        const TPLTable* table = nullptr;
        std::int32_t id = 0;
        for (bool more = file.FirstElement(id, false); more; more = file.NextElement(id, false)) {
            TPLElement* e = file.GetElement(id);
            ASSERT_NE(e, nullptr);
            const std::string level = file.LevelsInfo().Levels.at(e->Level()).Name;
            std::string kind = "other";
            if (auto* s = dynamic_cast<TPLShape*>(e))
                kind = s->HasPattern() ? "hatched shape" : "shape";
            else if (auto* t = dynamic_cast<TPLText*>(e)) {
                kind = "text";
                texts.insert(t->GetText());
            } else if (dynamic_cast<TPLTextNode*>(e))
                kind = "text node";
            else if (dynamic_cast<TPLDimension*>(e))
                kind = "dimension";
            else if (auto* t = dynamic_cast<TPLTable*>(e)) {
                kind = "table";
                table = t;
            } else if (auto* c = dynamic_cast<TPLCell*>(e)) {
                kind = "cell";
                cells.insert(c->CellName());
            } else if (dynamic_cast<TPLSlab*>(e))
                kind = "slab";
            ++byLevel[level][kind];
        }
        EXPECT_GE(byLevel["Стены"]["hatched shape"], 8 * 4) << "every room's walls, hatched";
        EXPECT_GE(byLevel["Двери"]["other"], 2 * 8) << "a leaf and a swing for every door";
        EXPECT_EQ(byLevel["Тексты"]["text node"], 8);
        EXPECT_GE(byLevel["Тексты"]["text"], 3 * 8);
        EXPECT_GE(byLevel["Размеры"]["dimension"], 9);
        EXPECT_EQ(byLevel["Таблицы"]["table"], 1);
        EXPECT_GE(byLevel["Оборудование"]["cell"], 3);
        EXPECT_GE(byLevel["Трубопроводы"]["other"], 2);
        EXPECT_GE(byLevel["3D"]["slab"], 8 * 4);
        EXPECT_TRUE(texts.count("001"));
        EXPECT_TRUE(texts.count("Насосная первого контура"));
        // every label reads as written: the areas in "м2", no sign lost to "?"
        int areas = 0;
        for (const std::string& t : texts) {
            EXPECT_EQ(t.find('?'), std::string::npos) << t;
            areas += t.size() > 4 && t.compare(t.size() - 4, 4, " м2") == 0;
        }
        EXPECT_EQ(areas, 8);
        EXPECT_TRUE(cells.count("Насос 1"));
        // Every text reads at the plan's fitted zoom in a quarter of a 1600 x 1200 screen: its
        // letters at least 8 pixels high.
        const TRange3D plan = file.GetRange();
        const double pixelsPerUnit = std::min(800 / (plan.Xmax - plan.Xmin), 560 / (plan.Ymax - plan.Ymin));
        for (bool more = file.FirstElement(id, false); more; more = file.NextElement(id, false))
            if (auto* t = dynamic_cast<TPLText*>(file.GetElement(id))) {
                EXPECT_GE(t->GlyphHeight() * pixelsPerUnit, 8) << t->GetText();
            }
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->RowsNumber(), 9);
        EXPECT_EQ(table->ColumnsNumber(), 3);
    }

    // The program on it: the plan in its views
    Program = std::make_unique<TCvCADProgram>(std::vector<std::string>{drawing}, Dir.Path() / "settings");
    std::string error;
    ASSERT_TRUE(Program->Start(error)) << error;
    ASSERT_TRUE(ResizeAndWait(Program->Form(), {1400, 900}));
    ASSERT_NE(Program->Form().App()->ActiveFile(), nullptr);
    EXPECT_GT(Program->Form().App()->ActiveFile()->Count(), 150);
    // Each view shows the whole plan fitted: its walls, hatches and texts, pipes, equipment and doors
    // over their share of the view (read from the views themselves, which no other window covers).
    TCADApplication& app = *Program->Form().App();
    ASSERT_TRUE(WaitForViews(app));
    const std::vector<QImage> pictures = ViewPictures(app);
    ASSERT_EQ(pictures.size(), 4u);
    std::vector<int> red;
    for (const QImage& p : pictures) {
        const TPlanColours c = PlanColours(p);
        EXPECT_GE(c.Walls, 200) << "the walls";
        EXPECT_GE(c.Red, 200) << "hatches, texts, dimensions and the table";
        EXPECT_GE(c.Pipes, 40) << "the pipe run";
        EXPECT_GE(c.Yellow, 40) << "equipment and doors";
        EXPECT_GE(c.Nodes, 3) << "the text nodes";
        red.push_back(c.Red);
    }
    ASSERT_NO_FATAL_FAILURE(SaveScreenOf(Program->Form(), "cvcad/demo-floor-plan.png"));

    // The rooms' texts are drawn: without their level the red of every view falls by their share.
    TPLFile* plan = app.ActiveFile();
    for (TLevelInfo& level : plan->LevelsInfo().Levels)
        if (level.Name == "Тексты") {
            level.ViewVisible.fill(false);
            level.GlobalDisplay = false;
        }
    const TFrameCounts withTexts = ViewFrames(app);
    for (IView* v : app.ViewsInUse())
        if (v->IsVisible()) v->Repaint();
    ASSERT_TRUE(WaitForViews(app, withTexts));
    const std::vector<QImage> without = ViewPictures(app);
    ASSERT_EQ(without.size(), red.size());
    for (std::size_t i = 0; i < without.size(); ++i) {
        const TPlanColours c = PlanColours(without[i]);
        EXPECT_GE(c.Walls, 200) << "the walls stay";
        EXPECT_LE(c.Red, red[i] - 30) << "the texts' red goes with their level";
        EXPECT_EQ(c.Nodes, 0) << "so do the text nodes";
    }
    // The walls' hatches show over their bodies: with the dimensions and the table gone as well,
    // the red left is theirs.
    for (TLevelInfo& level : plan->LevelsInfo().Levels)
        if (level.Name == "Размеры" || level.Name == "Таблицы") {
            level.ViewVisible.fill(false);
            level.GlobalDisplay = false;
        }
    const TFrameCounts withDimensions = ViewFrames(app);
    for (IView* v : app.ViewsInUse())
        if (v->IsVisible()) v->Repaint();
    ASSERT_TRUE(WaitForViews(app, withDimensions));
    for (const QImage& p : ViewPictures(app)) EXPECT_GE(PlanColours(p).Red, 60) << "the walls' hatches";
    // Saved by the snapshot in grey shades (its first colour mode), with the background: nothing of
    // the plan keeps a colour, its hatches neither.
    Program->Form().KeyIn().SetText("Dialog Snapshot");
    Program->Form().KeyIn().Execute();
    TSnapshotForm* snap = nullptr;
    ASSERT_TRUE(WaitForState("the snapshot window shown", [&] {
        snap = dynamic_cast<TSnapshotForm*>(app.GetDialogForm("TSnapshotForm", false));
        return snap && Exposed(*snap);
    }));
    ASSERT_EQ(snap->cbxColor->currentText().toStdString(), "Оттенки серого");
    snap->BackGroundCB->setChecked(true);
    snap->ImageFormatCB->setCurrentIndex(2);
    snap->ImageFormatCBPropertiesCloseUp();
    const std::string shot = (Dir.Path() / "grey.png").string();
    WhenModal<QFileDialog>([&](QFileDialog& d) {
        ChooseFile(d, shot);
        return true;
    });
    ASSERT_TRUE(snap->PrintButtonClick());
    QImage grey(QString::fromStdString(shot));
    ASSERT_FALSE(grey.isNull());
    grey.save(QString::fromStdString(ArtefactPath("cvcad/snapshot-grey-plan.png").string()));
    std::int64_t coloured = 0;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb p = grey.pixel(x, y);
            const int spread = std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)});
            coloured += spread > 8;
        }
    EXPECT_EQ(coloured, 0) << "pixels in colour of " << grey.width() * grey.height();
    EXPECT_EQ(PlanColours(grey).Red, 0);

    // The build ships the cell library of the plan's equipment beside the program, so that "Place
    // Cell" finds its symbols by the library's name.
    const std::filesystem::path cells = std::filesystem::path(app.AppExeDirectory()) / "workspace" / "CvCAD-demo.qvcl";
    ASSERT_TRUE(std::filesystem::is_regular_file(cells)) << cells;
    for (const char* kind : {"Насос", "Ёмкость", "Теплообменник"}) {
        TPLElement* cell = app.GetCell("CvCAD-demo", kind, true, true);
        ASSERT_NE(cell, nullptr) << kind;
        EXPECT_EQ(app.ActiveCell(), cell) << kind;
    }
    Program->Form().close();
}

}  // namespace
}  // namespace cvp::test
