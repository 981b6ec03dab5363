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
#include "engine/main/DemoDrawing.h"
#include "support/Artefacts.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace cvp::test {
namespace {

class CvCADFloorPlan : public CvCADProgramTest {};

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
        EXPECT_TRUE(cells.count("Насос 1"));
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->RowsNumber(), 9);
        EXPECT_EQ(table->ColumnsNumber(), 3);
    }

    // The program on it: the plan in its views
    Program = std::make_unique<TCvCADProgram>(std::vector<std::string>{drawing}, Dir.Path() / "settings");
    std::string error;
    ASSERT_TRUE(Program->Start(error)) << error;
    Program->Form().resize(1400, 900);
    SettleEvents(500);
    ASSERT_NE(Program->Form().App()->ActiveFile(), nullptr);
    EXPECT_GT(Program->Form().App()->ActiveFile()->Count(), 150);
    ASSERT_NO_FATAL_FAILURE(SaveScreenOf(Program->Form(), "cvcad/demo-floor-plan.png", 500));
    Program->Form().close();
}

}  // namespace
}  // namespace cvp::test
