// The construction axes: the axis test and the mark sizes; against the stand-ins, the export of
// room 001 of building 101 with the six axes of the building (its model holds them), and the room's first opening, which
// keeps the axes on their level, drops the one far outside the walls, cuts the others to the
// walls and marks them (two overlapping marks moved apart), and saves the result.
#include "tests/workspace/WorkspaceFixture.h"
#include "support/K3mbDrawing.h"

#include "engine/annotation/PLText.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLLine.h"
#include "infosystem/uQsObjectList.h"
#include "planner/views/uCvAxies.h"

#include <cmath>
#include <map>
#include <set>

namespace cvp::test {
namespace {

std::unique_ptr<TKM3TCell> LineCell(const TVector3D& a, const TVector3D& b) {
    auto cell = std::make_unique<TKM3TCell>("axis", TVector3D{});
    cell->AddSubElement(std::make_unique<TPLLine>(a, b), true);
    return cell;
}

TEST(AxesUnitTest, OnlyStraightLinesLongerThan5000AreAxes) {
    struct Case {
        const char* name;
        TVector3D a, b;
        bool axis, isX;
    };
    const Case cases[] = {
        {"4999 along Y", {0, 0, 0}, {0, 4999, 0}, false, false},
        {"5001 along Y", {3, 0, 0}, {0, 5001, 0}, true, false},
        {"5001 along X, 9 across", {0, 0, 0}, {5001, 9, 0}, true, true},
        {"5001 along X, 10 across", {0, 0, 0}, {5001, 10, 0}, false, false},
        {"diagonal", {0, 0, 0}, {8000, 8000, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TKM3TCell> cell = LineCell(c.a, c.b);
        bool isX = !c.isX;
        EXPECT_EQ(AxisLineOf(*cell, isX) != nullptr, c.axis);
        if (c.axis) {
            EXPECT_EQ(isX, c.isX);
        }
    }
    TKM3TCell empty("no line", TVector3D{});
    bool isX = false;
    EXPECT_EQ(AxisLineOf(empty, isX), nullptr);
}

TEST(AxesUnitTest, MarksGrowWithThePlanDiagonalFromAScaleOfFour) {
    const TAxisMarkSizes small = AxisMarkSizesFor(TRange3D{0, 0, 0, 600, 800, 3000});
    EXPECT_DOUBLE_EQ(small.Scale, 4);
    EXPECT_DOUBLE_EQ(small.Overhang(), 500);
    EXPECT_DOUBLE_EQ(small.Radius(), 416);
    EXPECT_DOUBLE_EQ(small.TextWidth(), 320);
    EXPECT_DOUBLE_EQ(small.TextHeight(), 240);
    EXPECT_DOUBLE_EQ(AxisMarkSizesFor(TRange3D{0, 0, 0, 12000, 16000, 0}).Scale, 14);
}

constexpr const char* kAxesLevel = "Строительные оси";

class AxesTest : public RoomWorkspaceTest {
protected:
    void SetUp() override {
        RoomWorkspaceTest::SetUp();
        TCvAxies::Init();  // the binding was made anew: its hook again
    }
    // The room's export as at its first opening: no drawing kept, the model not yet processed.
    std::string FreshExport(TCvWorkspace& ws, TCustomRoom* room) {
        std::filesystem::remove(TQsK3mb::DrawingFileOf(*room));
        WriteModelDrawingProcessed(room->modelId3d(), room->guidText(), false);
        return Export(ws, room);
    }
    TCustomRoom* RoomOf(const std::string& alias) {
        TQsObject* plain = Obj(alias);
        if (auto* room = dynamic_cast<TCustomRoom*>(plain)) return room;
        const std::string guid = plain->guidText();
        Ostrand().RemoveEntity(plain);
        return dynamic_cast<TCustomRoom*>(Ostrand().QsGetQsObject(guid));
    }
    // Walls 8000 x 8000 from the origin at the floor, and a cell on the axes' level that no axis
    // object names, with a circle beside its line.
    static void AddWallsAndAStrayAxis(const std::string& file) {
        TPLFile f(ft3D);
        ASSERT_TRUE(f.LoadFromFile(file, false, false));
        auto walls = std::make_unique<TKM3TCell>("walls", TVector3D{});
        walls->Attributes().AddAttribute("CLASS", TVariant(), TVariant("Rooms"), true);
        const double p[5][2] = {{0, 0}, {8000, 0}, {8000, 8000}, {0, 8000}, {0, 0}};
        for (int i = 0; i < 4; ++i)
            walls->AddSubElement(std::make_unique<TPLLine>(p[i][0], p[i][1], 0, p[i + 1][0], p[i + 1][1], 0), true);
        std::unique_ptr<TPLElement> w = std::move(walls);
        f.RegisterElement(w);
        std::unique_ptr<TKM3TCell> stray = LineCell({4000, -3000, 0}, {4000, 15000, 0});
        stray->AddSubElement(TPLCurve::Circle({4000, -3000, 0}, TVector3F{0, 0, 1}, 300), true);
        stray->ModelID = 777;
        stray->SetLevel(static_cast<std::uint16_t>(f.LevelByName("Оси")));
        std::unique_ptr<TPLElement> s = std::move(stray);
        f.RegisterElement(s);
        ASSERT_TRUE(f.SaveToFile(file));
    }
    struct TAxisSeen {
        TVector3D Start, End;
        std::string Text;
        TVector3D Centre;
        double Radius = 0;
        int Others = 0;
    };
    // The axis cells on the axes' level by their line's position across (y of an X axis, x of a
    // Y axis) and direction.
    static std::map<std::pair<bool, long>, TAxisSeen> AxesOf(TPLFile& model) {
        std::map<std::pair<bool, long>, TAxisSeen> seen;
        for (TPLElement* e : model.GetElementsByLevel(kAxesLevel)) {
            auto* cell = dynamic_cast<TKM3TCell*>(e);
            if (!cell) continue;
            TAxisSeen a;
            TPLLine* line = nullptr;
            for (int i = 0; i < cell->Count(); ++i) {
                TPLElement* sub = cell->GetSubElement(i);
                if (auto* l = dynamic_cast<TPLLine*>(sub); l && !line) {
                    line = l;
                } else if (auto* t = dynamic_cast<TPLText*>(sub)) {
                    a.Text = t->GetText();
                } else if (auto* c = dynamic_cast<TPLCurve*>(sub)) {
                    a.Centre = c->Center();
                    a.Radius = c->Radius1();
                } else {
                    ++a.Others;
                }
            }
            if (!line) continue;
            a.Start = line->StartPoint();
            a.End = line->EndPoint();
            const bool isX = std::fabs(a.End.y - a.Start.y) < 1;
            seen[{isX, std::lround(isX ? a.End.y : a.End.x)}] = a;
        }
        return seen;
    }
};

TEST_F(AxesTest, TheExportTakesTheAxesOfTheNearestConstructionOnly) {
    TCvWorkspace& ws = Cad->StartWorkspace();
    TCustomRoom* room = RoomOf("room101_001");
    ASSERT_NE(room, nullptr);
    // What the binding exports of the room by itself.
    TQsK3mb::GetInstance().SetOnAddElementsToExport(nullptr);
    const std::string plain = FreshExport(ws, room);
    std::multiset<std::int32_t> expected = DrawingCellIds(plain);
    ASSERT_FALSE(expected.empty());
    std::filesystem::remove(plain);  // else the next export hands the same drawing over
    TCvAxies::Init();
    const std::string file = Export(ws, room);
    ASSERT_FALSE(file.empty());
    std::vector<TAxisObject> axes;
    ASSERT_TRUE(TCvAxies::AxisObjects(axes));
    std::set<std::string> names;
    for (const TAxisObject& a : axes) {
        names.insert(a.Object->name());
        expected.insert(a.ModelId);
    }
    EXPECT_EQ(names, (std::set<std::string>{"А", "Б", "В", "1", "2", "3"}));
    EXPECT_EQ(DrawingCellIds(file), expected) << "the room's own elements and the six axes";

    // The annex is a construction of its own, without axes.
    std::unique_ptr<TQsObjSearchList> annexRooms = Search("bld101A", "Room");
    ASSERT_GT(annexRooms->count(), 0);
    TQsObject* plainAnnex = annexRooms->first();
    auto* annex = dynamic_cast<TCustomRoom*>(plainAnnex);
    ASSERT_NE(annex, nullptr);
    const std::string annexFile = Export(ws, annex);
    ASSERT_TRUE(TCvAxies::AxisObjects(axes));
    EXPECT_TRUE(axes.empty());
    for (std::int32_t id : DrawingCellIds(annexFile)) EXPECT_LT(id, 900001) << "no axis in the annex's model";
}

TEST_F(AxesTest, TheFirstOpeningFitsTheAxesToTheWallsAndMarksThem) {
    TCvWorkspace& ws = Cad->StartWorkspace();
    TCustomRoom* room = RoomOf("room101_001");
    ASSERT_NE(room, nullptr);
    const std::string file = FreshExport(ws, room);
    ASSERT_FALSE(file.empty());
    AddWallsAndAStrayAxis(file);
    ws.OpenRoom(file);
    ASSERT_NE(ws.Model(), nullptr);
    ASSERT_NE(ws.Walls(), nullptr);

    // s = 14 * 8000 * sqrt(2) / 20000: overhang 125 s, marks of radius 104 s at 250 s outside.
    const double s = 14 * 8000 * std::sqrt(2.0) / 20000, over = 125 * s, r = 104 * s;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "the opened model" : "the saved file read anew");
        TPLFile reread(ft3D);
        if (pass == 1) {
            ASSERT_TRUE(reread.LoadFromFile(file, false, false));
        }
        TPLFile& model = pass == 0 ? *ws.Model() : reread;
        ASSERT_GE(TCvWorkspace::LayerByName(&model, kAxesLevel), 0);
        const auto axes = AxesOf(model);
        // В (y 20000) lies beyond the margin: gone. The stray cell keeps only its trimmed line.
        ASSERT_EQ(axes.size(), 6u);
        EXPECT_FALSE(axes.count({true, 20000}));
        struct Expected {
            bool isX;
            long across;
            const char* name;
            double markShift;  // along the axis, beyond the plain mark place
        };
        const double moved = -1.9 * r;
        const Expected cases[] = {{true, 0, "А", 0},     {true, 7000, "Б", 0},      {false, 0, "1", 0},
                                  {false, 6000, "2", 0}, {false, 6600, "3", moved}, {false, 4000, "", 0}};
        for (const Expected& c : cases) {
            SCOPED_TRACE(c.name);
            auto it = axes.find({c.isX, c.across});
            ASSERT_NE(it, axes.end());
            const TAxisSeen& a = it->second;
            EXPECT_EQ(a.Others, 0);
            EXPECT_NEAR(a.Start.z, -over / 2, 1e-3);
            EXPECT_NEAR(a.End.z, -over / 2, 1e-3);
            EXPECT_NEAR(c.isX ? a.End.x : a.End.y, 8000 + over, 1e-3);
            if (!*c.name) {
                EXPECT_TRUE(a.Text.empty());
                EXPECT_EQ(a.Radius, 0) << "no mark for a cell no axis object names";
                EXPECT_NEAR(a.Start.y, -over, 1e-3);
                continue;
            }
            EXPECT_EQ(a.Text, c.name);
            EXPECT_NEAR(a.Radius, r, 1e-3);
            const double markAt = -2 * over + c.markShift;
            EXPECT_NEAR(c.isX ? a.Centre.x : a.Centre.y, markAt, 1e-2);
            EXPECT_NEAR(c.isX ? a.Centre.y : a.Centre.x, static_cast<double>(c.across), 1e-2);
            // The line reaches the mark, wherever the mark went.
            EXPECT_NEAR(c.isX ? a.Start.x : a.Start.y, -over + c.markShift, 1e-2);
        }
    }
    // The facility elements left the axes' level for theirs.
    EXPECT_FALSE(ws.Model()->GetElementsByLevel(FacilityLevelName).empty());
}

TEST_F(AxesTest, WithoutWallsTheAxesStayAsExported) {
    TCvWorkspace& ws = Cad->StartWorkspace();
    TCustomRoom* room = RoomOf("room101_001");
    ASSERT_NE(room, nullptr);
    const std::string file = FreshExport(ws, room);
    ASSERT_FALSE(file.empty());
    ws.OpenRoom(file);
    ASSERT_NE(ws.Model(), nullptr);
    EXPECT_EQ(ws.Walls(), nullptr);
    const auto axes = AxesOf(*ws.Model());
    ASSERT_EQ(axes.size(), 6u);
    for (const auto& [key, a] : axes) {
        EXPECT_TRUE(a.Text.empty());
        EXPECT_NEAR(key.first ? a.Start.x : a.Start.y, -3000, 1e-6);
        EXPECT_NEAR(key.first ? a.End.x : a.End.y, 15000, 1e-6);
    }
}

}  // namespace
}  // namespace cvp::test
