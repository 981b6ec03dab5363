// The drawing export: plant cells with model ids and attributes, faces, axes and child cells,
// read back by the engine's loader.
#include "K3mbFixtures.h"
#include "engine/annotation/PLText.h"
#include "engine/app/document/PLFile.h"
#include "engine/cells/CellElementKinds.h"
#include "engine/cells/KM3TCell.h"
#include "standins/k3mb/K3mbExport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>

namespace cvp::test {
namespace {

struct TCellSummary {
    std::string Class;
    int Shapes = 0, Lines = 0, Cells = 0;
};

std::map<std::int32_t, TCellSummary> CellsOf(const std::filesystem::path& path) {
    RegisterAnnotationElementKinds(true);
    RegisterCellElementKinds(true);
    TPLFile file(ft3D);
    EXPECT_TRUE(file.LoadFromFile(path.string(), true, false));
    std::map<std::int32_t, TCellSummary> out;
    std::int32_t id = 0;
    for (bool more = file.FirstElement(id, false); more; more = file.NextElement(id, false)) {
        auto* cell = dynamic_cast<TKM3TCell*>(file.GetElement(id));
        if (!cell) continue;
        TCellSummary& s = out[cell->ModelID];
        if (const TKM3TAttribute* a = cell->Attributes().AttrByName("CLASS")) s.Class = VarToStr(a->Value());
        for (int i = 0; i < cell->Count(); ++i) {
            const TElementType t = cell->GetSubElement(i)->ElementType();
            s.Shapes += t == etShape;
            s.Lines += t == etLine;
            s.Cells += t == etKM3TCell;
        }
    }
    return out;
}

TEST(K3mbExportTest, NodesBecomePlantCellsWithTheirParts) {
    TempDir dir;
    k3mb::TModel model;
    model.Add(RoomFile());
    std::string error;
    const auto path = dir / "out.qvdr";
    ASSERT_TRUE(k3mb::ExportDrawing(model, {model.Find(101), model.Find(102)}, path, error)) << error;
    const auto cells = CellsOf(path);
    ASSERT_EQ(cells.size(), 2u);
    const TCellSummary& pump = cells.at(101);
    EXPECT_EQ(pump.Class, "PumpEquipment");
    EXPECT_EQ(pump.Shapes, 6);  // the box's faces
    EXPECT_EQ(pump.Lines, 0);
    const TCellSummary& pipe = cells.at(102);
    EXPECT_EQ(pipe.Class, "Pipeline");
    EXPECT_EQ(pipe.Shapes, 12 + 2);
    EXPECT_EQ(pipe.Lines, 1);  // the axis
}

TEST(K3mbExportTest, ANodeTakesItsChildrenAsCells) {
    TempDir dir;
    k3mb::TModel model;
    model.Add(RoomFile());
    std::string error;
    ASSERT_TRUE(k3mb::ExportDrawing(model, {model.Find(100)}, dir / "room.qvdr", error)) << error;
    const auto cells = CellsOf(dir / "room.qvdr");
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells.at(100).Class, "ROOM");
    EXPECT_EQ(cells.at(100).Shapes, 1);  // the floor
    EXPECT_EQ(cells.at(100).Cells, 2);
}

TEST(K3mbExportTest, NothingToExportOrNowhereToWriteFails) {
    TempDir dir;
    k3mb::TModel model;
    model.Add(RoomFile());
    std::string error;
    EXPECT_FALSE(k3mb::ExportDrawing(model, {}, dir / "none.qvdr", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "none.qvdr"));
    error.clear();
    EXPECT_FALSE(k3mb::ExportDrawing(model, {model.Find(101)}, dir / "no" / "such" / "x.qvdr", error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace cvp::test
