// The writers of a drawing outside the commands (the selection's graphic attributes and its
// deletion, the removal of a level, the parts of complex elements moved off a level, the level
// names after the filter tree) each change the drawing as one undo operation: when the n-th save
// or before record throws half-way, the drawing, its undo journal and its redo steps are as
// before and no operation is left open; without the fault the change is one step of the journal.
#include "engine/app/application/PFilters.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/app/document/PLFileLevels.h"
#include "engine/commands/support/CommandHarness.h"
#include "engine/elements/PLComplexChain.h"
#include "engine/elements/PLLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cvp::test {
namespace {

class DrawingWritersTest : public CommandTest {
protected:
    std::int32_t LineOn(int level, double y) {
        TPLElement* e = AddLine({0, y, 0}, {10, y, 0});
        e->SetLevel(static_cast<std::uint16_t>(level));
        Drawing().SaveElement(*e, true);
        return e->ID();
    }
    // A chain of two lines on one level whose parts stand on another.
    std::int32_t ChainOn(int level, int partsLevel, double y) {
        auto c = std::make_unique<TPLComplexChain>();
        std::vector<std::unique_ptr<TPLElement>> parts;
        parts.push_back(std::make_unique<TPLLine>(0, y, 0, 1, y + 1, 0));
        parts.push_back(std::make_unique<TPLLine>(1, y + 1, 0, 2, y, 0));
        EXPECT_TRUE(c->AddContour(parts));
        c->SetLevel(static_cast<std::uint16_t>(level));
        for (int i = 0; i < c->Count(); ++i) c->GetSubElement(i)->SetLevel(static_cast<std::uint16_t>(partsLevel));
        return Add(std::move(c))->ID();
    }
    // The application's filter tree split by colour.
    void SplitByColour() {
        struct TColourFilter final : TPFilter {
            bool FilterValue(TPLElement& e, TVariant& value, std::string& desc) override {
                value = TVariant(int(e.DisplayHeader().Color));
                desc = "цвет " + std::to_string(e.DisplayHeader().Color);
                return true;
            }
            bool TestElement(TPLElement& e, const TVariant& value) override {
                return VarCompare(TVariant(int(e.DisplayHeader().Color)), value) == 0;
            }
        };
        TPFilterList& list = *App->FilterList();
        const std::int32_t colour = list.AddFilter(std::make_unique<TColourFilter>());
        std::int32_t id = 0;
        for (bool more = Drawing().FirstElement(id, false); more; more = Drawing().NextElement(id, false))
            list.CheckElement(TElemTask(Drawing().FileId(), id));
        TStructTask t(opAddFilter, colour, nullptr);
        list.ChangeStructure(t);
    }
    void Select(const std::vector<std::int32_t>& ids) {
        Drawing().ClearSelection();
        for (std::int32_t id : ids) Drawing().SelectElement(id, false);
    }
};

TEST_F(DrawingWritersTest, AWriterThatFailsHalfWayLeavesTheDrawingAsItWas) {
    const struct {
        const char* writer;
        std::function<std::function<void()>()> scene;  // builds the scene, gives the change
        TFaultyDrawing::TPoint at;
        const char* operation;
        bool addsLevels = false;  // undo keeps the levels a change added to the table
    } rows[] = {
        {"graphic attributes of the selection",
         [&] {
             const std::vector<std::int32_t> ids{LineOn(0, 0), LineOn(0, 1)};
             return std::function<void()>([this, ids] {
                 Select(ids);
                 TAppGraphicAttributes ga;
                 ga.Color = 5;
                 App->ApplyAppGAttributesToSelection(false, true, false, false, false, false, ga);
             });
         },
         TFaultyDrawing::Save, "Изменение графических атрибутов"},
        {"deletion of the selection",
         [&] {
             const std::vector<std::int32_t> ids{LineOn(0, 2), LineOn(0, 3)};
             return std::function<void()>([this, ids] {
                 Select(ids);
                 App->DeleteSelectedContent();
             });
         },
         TFaultyDrawing::BeforeRecord, "Удаление элементов"},
        {"removal of a level",
         [&] {
             const int level = Drawing().AddLevel("Удаляемый");
             LineOn(level, 4);
             LineOn(level, 5);
             return std::function<void()>([this, level] { Drawing().RemoveLevel(level); });
         },
         TFaultyDrawing::BeforeRecord, "Удаление элементов"},
        {"parts moved off a level",
         [&] {
             const int level = Drawing().AddLevel("Контуры");
             const int parts = Drawing().AddLevel("Части");
             ChainOn(level, parts, 6);
             ChainOn(level, parts, 8);
             return std::function<void()>([this, parts] { EXPECT_TRUE(MoveSubElementsOffLevel(Drawing(), parts)); });
         },
         TFaultyDrawing::Save, "Назначение слоя"},
        {"deletion of a level with parts of complex elements",
         [&] {
             const int level = Drawing().AddLevel("Цепочки");
             const int parts = Drawing().AddLevel("Звенья");
             ChainOn(level, parts, 10);
             ChainOn(level, parts, 12);
             LineOn(parts, 14);
             return std::function<void()>([this, parts] { EXPECT_TRUE(DeleteLevelWithParts(Drawing(), parts)); });
         },
         TFaultyDrawing::Save, "Удаление элементов"},
        {"level names after the filter tree",
         [&] {
             TPLElement* red = Drawing().GetElement(LineOn(0, 16));
             red->SetColor(7);
             Drawing().SaveElement(*red, true);
             SplitByColour();
             return std::function<void()>([this] { App->FilterList()->AssignLevelNames(Drawing()); });
         },
         TFaultyDrawing::Save, "Назначение слоя", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.writer);
        const std::function<void()> change = r.scene();
        RegisterNewElement(Drawing(), "Создание отрезка", std::make_unique<TPLLine>(0, -5, 0, 1, -5, 0));
        Undo();  // a redo step the failed change must keep
        const std::string before = Saved();
        const std::vector<std::string> journal = UndoJournal();
        {
            TFaultyDrawing fault(Drawing(), r.at, 2);
            EXPECT_THROW(change(), EInjectedFault);
            EXPECT_TRUE(fault.Thrown());
            EXPECT_EQ(fault.Opened(), fault.Closed()) << "an operation is left open";
        }
        EXPECT_EQ(Saved(), before);
        EXPECT_EQ(UndoJournal(), journal);
        EXPECT_EQ(Drawing().History().RedoDepth(), 1);

        change();
        EXPECT_NE(Saved(), before);
        std::vector<std::string> done = journal;
        done.push_back(r.operation);
        EXPECT_EQ(UndoJournal(), done);
        Undo();
        EXPECT_EQ(UndoJournal(), journal) << "the change is undone as one step";
        if (!r.addsLevels) {
            EXPECT_EQ(Saved(), before);
        }
        Redo();
    }
}

}  // namespace
}  // namespace cvp::test
