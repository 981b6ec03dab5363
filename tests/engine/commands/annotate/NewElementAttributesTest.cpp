// Every placing command, key-in and clicks as a user gives them, puts what it makes on the active
// drawing's active level, parts included, and in the active look unless the element keeps the look
// it was made with; read from the records the drawing stores. "Create Block" puts the block on the
// active level and leaves its parts where they stood, also after the drawing is saved and opened
// again.
#include "tests/engine/commands/annotate/AnnotateSupport.h"

#include "engine/app/DocumentSupport.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/cells/CellElementKinds.h"
#include "engine/cells/PLCell.h"
#include "engine/commands/edit/EditCommands.h"
#include "engine/commands/place2d/PlaceCellCommand.h"
#include "engine/commands/place2d/ComplexLineCommand.h"
#include "engine/commands/place2d/PlaceCurveCommand.h"
#include "engine/commands/place2d/PlaceLineStringCommand.h"
#include "engine/commands/place2d/Place2DCommands.h"
#include "engine/commands/solid/FormParams3DElement.h"
#include "engine/commands/solid/RevolveCommand.h"
#include "engine/commands/solid/Solid3DCommands.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/app/snapping/SnapsCommand.h"
#include "engine/elements/PLComplexElement.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLShape.h"

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cvp::test {
namespace {

// Runs each placing command in a table of rows through one parameterized test and compares the
// level, colour and line width of the stored records with the active attributes. A row first
// builds the scene it needs, then the attributes are made active, then its key-in and clicks run;
// elements with an id above the one noted before the key-in are the result. Each result is read
// back from the drawing as a tree of records, the element first and its parts after it. A second
// test makes a block from lines on two levels and checks the same stored levels after undo and
// redo and after reopening.
class NewElementAttributesTest;
// The callbacks take the fixture as an argument because the rows are built once, outside any test,
// while each test runs on a fixture object of its own.
struct TPlacing {
    const char* command;
    std::function<void(NewElementAttributesTest&)> scene;  // before the attributes are made active
    std::function<void(NewElementAttributesTest&)> place;  // key-in and clicks
    bool look;                                             // takes the active colour and line width; else keeps its own
};

// GoogleTest finds this overload by argument type and prints the command in its messages; without
// it the row would show as raw bytes.
void PrintTo(const TPlacing& p, std::ostream* os) { *os << p.command; }

// Placings is public because the suite is instantiated outside the class; its lambdas may still
// use the protected helpers, being written inside a member function.
class NewElementAttributesTest : public AnnotateTest {
public:
    // Every placing command, as a user gives it.
    static const std::vector<TPlacing>& Placings();

protected:
    void SetUp() override {
        AnnotateTest::SetUp();
        TCommandManager& cm = app().CommandManager();
        RegisterSnapCommands(cm);
        RegisterDrawAssistantCommand(cm);
        RegisterPlace2DCommands(cm);
        RegisterSolid3DCommands(cm);
        RegisterEditCommands(cm);
        RegisterCellElementKinds();
        SetCellNameReader({});
        SetCellAccess({});
        // This state is reached through the class, not through a command object, so it outlives
        // one test. It is emptied here and again in TearDown, and a cell chosen in one test does
        // not reach the next.
        TPlaceCellCommand::Shared() = {};
    }
    void TearDown() override {
        TPlaceCellCommand::Shared() = {};
        AnnotateTest::TearDown();
    }
    // The cursor is moved to each point before the click there, so a command gets the pointer
    // movement first, as it would from a mouse.
    void Clicks(const std::vector<TVector3D>& pts) {
        for (const TVector3D& p : pts) {
            MoveTo(p);
            DataPoint(p);
        }
    }
    // The active cell "Box" of a library "Std": a line of colour 3.
    void ActiveBox() {
        const std::string path = Dir.Path("files/Std.qvcl");
        {
            // The inner scope destroys the library object before the application loads the file it
            // wrote.
            TPLFile lib(ftCellLibrary);
            std::vector<std::unique_ptr<TPLElement>> parts;
            parts.push_back(std::make_unique<TPLLine>(TVector3D{0, 0, 0}, TVector3D{10, 5, 0}));
            parts.back()->SetColor(3);
            std::unique_ptr<TPLElement> box = std::make_unique<TPLCell>("Box", TVector3D{}, parts);
            lib.RegisterElement(box);
            // A failed ASSERT leaves only this helper; the test that called it goes on and then
            // fails on its own checks.
            ASSERT_TRUE(lib.SaveToFile(path));
        }
        ASSERT_TRUE(app().LoadCellsLibrary(path, false));
        ASSERT_NE(app().GetCell("Std", "Box", false, true), nullptr);
    }
    TPLElement* Square(double x0, double y0, double size, double z = 0) {
        return Add(std::make_unique<TPLShape>(
            TVector3DArray{{x0, y0, z}, {x0 + size, y0, z}, {x0 + size, y0 + size, z}, {x0, y0 + size, z}},
            TFillType::None));
    }
    // The top-level elements registered after the id.
    std::vector<std::int32_t> MadeAfter(std::int32_t last) {
        // Relies on new elements getting ids above the LastId noted earlier. With last = 2 and
        // top-level ids 1, 2 and 5, only 5 is returned.
        std::vector<std::int32_t> out;
        std::int32_t id = 0;
        for (bool more = Drawing().FirstElement(id, false); more; more = Drawing().NextElement(id, false))
            if (id > last) out.push_back(id);
        return out;
    }
    // The element's record and those of its parts, as the drawing stores them: each with its depth.
    struct TStored {
        // Owned here: a separate object read from the drawing, not the live element the command
        // worked on.
        std::unique_ptr<TPLElement> Record;
        int Depth = 0;
    };
    // Returns through out because ASSERT needs a void function. The parent is stored before its
    // parts, so the first entry is the element itself; a chain of two segments gives depths 0, 1,
    // 1.
    void StoredTree(std::int32_t id, int depth, std::vector<TStored>& out) {
        std::unique_ptr<TPLElement> rec = Drawing().getElementFromFile(id);
        ASSERT_NE(rec, nullptr) << "record " << id;
        std::vector<std::int32_t> parts;
        // The ids of the parts are copied while rec still holds the element; the move on the next
        // line leaves it null.
        if (auto* c = dynamic_cast<TPLComplexElement*>(rec.get())) parts = c->TEMP_LIST;
        out.push_back({std::move(rec), depth});
        for (std::int32_t p : parts) StoredTree(p, depth + 1, out);
    }
    // The active level of a level of its own, an active colour, line width and text colour.
    int MakeActiveAttributes() {
        const int level = Drawing().AddLevel("Слой команды");
        // EXPECT and not ASSERT, since this function returns a value and ASSERT can only return
        // from a void one.
        EXPECT_TRUE(Drawing().SetActiveLevel(level));
        // Width 3, colour 5 and text colour 6 all differ, so an attribute taken from the wrong
        // field shows up in the comparison.
        app().GAttributes.LineWidth = 3;
        app().SetActiveColor(5);
        app().GAttributes.TextColor = 6;
        app().ChangeAppGAttributes();
        return level;
    }
};

const std::vector<TPlacing>& NewElementAttributesTest::Placings() {
    using T = NewElementAttributesTest;
    // A callable that does nothing, not an empty std::function: the test calls scene for every
    // row, and calling an empty one throws.
    const std::function<void(T&)> none = [](T&) {};
    // The key-in, then a click at each point (and a reset click when told).
    const auto keys = [](std::string keyIn, std::vector<TVector3D> pts, bool reset = false) {
        // Captures by value, because the rows are static and outlive the arguments of this call.
        return std::function<void(T&)>([=](T& t) {
            t.KeyIn(keyIn);
            t.Clicks(pts);
            if (reset) t.ResetClick();
        });
    };
    // Built on the first call and kept, so the returned reference stays valid. Text after a comma
    // in a name only tells rows of one command apart; the key-in is given separately.
    static const std::vector<TPlacing> rows = {
        {"Place Polyline", none, keys("Place Polyline", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, true), true},
        {"Place Polyline, a line", none, keys("Place Polyline", {{0, 0, 0}, {10, 0, 0}}, true), true},
        {"Place Rectangle", none, keys("Place Rectangle", {{0, 0, 0}, {3, 3, 0}}), true},
        {"Place Polygon", none, keys("Place Polygon", {{0, 0, 0}, {0, 2, 0}}), true},
        {"Place ComplexLine, a chain", none,
         [](T& t) {
             t.KeyIn("Place ComplexLine");
             t.Clicks({{0, 0, 0}, {10, 0, 0}});
             // The choice changes in mid-chain: the first two points are clicked under the
             // starting segment type, the last two under entry 1.
             t.ActiveAs<TPlaceComplexLine>()->SegmentTypeChosen(1);
             t.Clicks({{10, 5, 0}, {15, 5, 0}});
             t.ResetClick();
         },
         true},
        {"Place ComplexLine, closed", none, keys("Place ComplexLine", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}),
         true},
        {"Place Arc", none,
         [](T& t) {
             t.KeyIn("Place Arc");
             // The method is chosen before the first click, so all three points are given under
             // it.
             t.ActiveAs<TPlaceArc>()->MethodCloseUp(1);
             t.Clicks({{2, 0, 0}, {0, 0, 0}, {0, 2, 0}});
         },
         true},
        {"Place Ellipse", none,
         [](T& t) {
             t.KeyIn("Place Ellipse");
             t.ActiveAs<TPlaceEllipse>()->MethodCloseUp(2);
             t.Clicks({{0, 0, 0}, {6, 0, 0}, {3, 2, 0}});
         },
         true},
        {"Place Cell", [](T& t) { t.ActiveBox(); }, keys("Place Cell", {{4, 4, 0}}), false},
        {"Place Port", none, keys("Place Port", {{0, 0, 0}, {5, 0, 0}}), true},
        {"Place Text", none,
         [](T& t) {
             t.KeyIn("Place Text");
             t.Type("AB");
             t.Clicks({{5, 5, 0}});
         },
         true},
        {"Place TextNode", none, keys("Place TextNode", {{5, 5, 0}}), true},
        {"Place Callout", none, keys("Place Callout A1", {{0, 0, 0}, {10, 5, 0}, {20, 5, 0}}, true), false},
        {"Place Dimension", none, keys("Place Dimension Linear", {{0, 0, 0}, {10, 0, 0}, {5, 3, 0}}), false},
        {"Place Table", none, keys("Place Table", {{0, 0, 0}}), false},
        {"Place Slab", none, keys("Place Slab", {{1, 1, 0}, {5, 1, 0}, {5, 4, 0}, {5, 4, 2}}), true},
        {"Place Conic", none, keys("Place Conic", {{0, 0, 0}, {2, 0, 0}, {0, 0, 3}, {1, 0, 3}, {0, 5, 3}}), false},
        {"Place Sphere", none, keys("Place Sphere", {{1, 1, 1}, {4, 1, 1}, {1, 5, 1}}), false},
        {"Place Spheroid", none, keys("Place Spheroid", {{0, 0, 0}, {3, 0, 0}, {0, 2, 0}, {0, 0, 1}}), false},
        {"Place Semisphere", none, keys("Place Semisphere", {{0, 0, 0}, {3, 0, 0}, {0, 2, 0}, {0, 0, 1}}), false},
        {"Place SphereBand", none,
         [](T& t) {
             t.KeyIn("Place SphereBand");
             // the three radii fixed on the panel
             auto* panel = dynamic_cast<TParams3DElementForm*>(t.Active()->UserForm());
             // Leaves only this lambda; the test then stops at its check that something was
             // placed.
             ASSERT_NE(panel, nullptr);
             for (int row : {0, 1, 2}) {
                 panel->FixParamClick(row, true);
                 panel->ApplyParamValue(row, 2);
             }
             // The points fit the radius 2 fixed above: the last two lie at a distance of sqrt(3 +
             // 1) = 2 from the centre, at heights -1 and 1.
             t.Clicks({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1.7320508, 0, -1}, {1.7320508, 0, 1}});
         },
         false},
        {"Place Torus", none, keys("Place Torus", {{5, 0, 0}, {0, 0, 0}, {0, -6, 0}}), false},
        {"Extrude Element", [](T& t) { t.Square(0, 0, 2); }, keys("Extrude Element", {{1, 0, 0}, {1, 0, 0}, {1, 0, 3}}),
         false},
        {"Revolve Element",
         [](T& t) {
             // The profile stands upright in the plane y = 0, from x = 2 to 3, so it does not
             // touch the Z axis it is revolved about.
             t.Add(std::make_unique<TPLShape>(TVector3DArray{{2, 0, 0}, {3, 0, 0}, {3, 0, 1}, {2, 0, 1}},
                                              TFillType::None));
         },
         [](T& t) {
             t.KeyIn("Revolve Element");
             t.ActiveAs<TPRevolveCommand>()->AxeCloseUp(TPRevolveCommand::ModelZ);
             // The middle of the profile's bottom edge, clicked twice, before the two points that
             // follow.
             t.Clicks({{2.5, 0, 0}, {2.5, 0, 0}});
             t.Clicks({{0, 0, 0}, {0, 3, 0}});
         },
         false},
        {"Group Holes",
         [](T& t) {
             // The outer square spans 0 to 10 and the inner one 2 to 4, wholly inside it. The
             // clicks fall on their left edges, at (0, 5) and (2, 3), the outer one first.
             t.Square(0, 0, 10);
             t.Square(2, 2, 2);
         },
         keys("Group Holes", {{0, 5, 0}, {0, 5, 0}, {2, 3, 0}, {2, 3, 0}}, true), true},
    };
    return rows;
}

// The parameter comes in through a subclass, which leaves the plain fixture usable with TEST_F for
// the block test.
class EveryPlacingCommand : public NewElementAttributesTest, public ::testing::WithParamInterface<TPlacing> {};

TEST_P(EveryPlacingCommand, PutsWhatItMakesOnTheActiveLevel) {
    const TPlacing& r = GetParam();
    // The scene comes before the attributes, so its elements do not stand on the new level by
    // themselves.
    r.scene(*this);
    const int level = MakeActiveAttributes();
    // Noted after the scene and before the key-in, so the source elements are not counted as made
    // by the command.
    const std::int32_t last = Drawing().LastId();
    r.place(*this);
    const std::vector<std::int32_t> made = MadeAfter(last);
    // Without this a command that placed nothing would pass, as the loop below would have nothing
    // to check.
    ASSERT_FALSE(made.empty()) << "nothing placed";
    for (std::int32_t id : made) {
        std::vector<TStored> tree;
        StoredTree(id, 0, tree);
        for (const TStored& s : tree) {
            SCOPED_TRACE(std::string(s.Record->KindWord()) + " at depth " + std::to_string(s.Depth));
            EXPECT_EQ(s.Record->Level(), level) << "the level it stands on";
            // A lone line is checked at depth 0; of a chain with two parts only the parts are, and
            // the chain's own colour and width are skipped. The level above is checked for every
            // record.
            const bool drawn = tree.size() == 1 || s.Depth > 0;  // a complex element is drawn by its parts
            if (!r.look || !drawn) continue;
            // The text colour is expected only when the element itself is a text too; a text that
            // is a part of some other kind of element is expected in colour 5.
            const bool text = dynamic_cast<const TPLText*>(s.Record.get()) != nullptr &&
                              dynamic_cast<const TPLText*>(tree.front().Record.get()) != nullptr;
            EXPECT_EQ(s.Record->Color(), text ? 6 : 5);
            EXPECT_EQ(s.Record->LineWidth(), 3);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, EveryPlacingCommand, ::testing::ValuesIn(NewElementAttributesTest::Placings()),
                         [](const auto& info) {
                             // GoogleTest wants unique names without spaces or punctuation: "Place
                             // ComplexLine, a chain" becomes "PlaceComplexLineachain". Two rows
                             // whose letters and digits match would clash.
                             std::string name;
                             for (const char* c = info.param.command; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

// A block of walls and doors made while another level is active: the block stands on the active
// level, hidden and shown with it, and each part keeps the level it stood on, in the records the
// drawing stores, after an undo and a redo, and in the drawing saved and opened again.
TEST_F(NewElementAttributesTest, ABlockStandsOnTheActiveLevelAndItsPartsKeepTheirs) {
    const int walls = Drawing().AddLevel("Стены");
    const int doors = Drawing().AddLevel("Двери");
    const int blocks = Drawing().AddLevel("Блоки");
    // The id and level of each line, in the order of selection; the check below compares part i of
    // the block with entry i.
    std::vector<std::pair<std::int32_t, int>> sources;
    for (int i = 0; i < 3; ++i) {
        TPLElement* e = AddLine({double(i), 0, 0}, {double(i), 5, 0});
        const int level = i == 1 ? doors : walls;
        e->SetLevel(static_cast<std::uint16_t>(level));
        // The level was changed on the live element after it was added, so it is saved to reach
        // the stored record.
        Drawing().SaveElement(*e, true);
        sources.push_back({e->ID(), level});
    }
    Drawing().ClearSelection();
    for (const auto& [id, level] : sources) Drawing().SelectElement(id, false);
    // Switched only after the lines have their levels, so the active level differs from both walls
    // and doors.
    ASSERT_TRUE(Drawing().SetActiveLevel(blocks));
    const std::int32_t last = Drawing().LastId();
    KeyIn("Create Block");
    // Takes the file as an argument, so the same checks run on the open drawing and on the one
    // read back from disk.
    const auto check = [&](TPLFile& f, const char* when) {
        SCOPED_TRACE(when);
        std::int32_t id = 0;
        // The block has to be the first element met here, although the lines were added before it.
        ASSERT_TRUE(f.FirstElement(id, false));
        std::unique_ptr<TPLElement> block = f.getElementFromFile(id);
        auto* cell = dynamic_cast<TPLCell*>(block.get());
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->Level(), blocks);
        // Fatal, because the loop below indexes three entries.
        ASSERT_EQ(cell->TEMP_LIST.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            std::unique_ptr<TPLElement> part = f.getElementFromFile(cell->TEMP_LIST[i]);
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(part->Level(), sources[i].second) << "part " << i;
            // The level is read two ways: from the part's own record above, and here from the part
            // the block holds.
            EXPECT_EQ(cell->GetSubElement(static_cast<int>(i))->Level(), sources[i].second) << "part " << i;
        }
        // Shown and hidden with the active level it stands on.
        EXPECT_TRUE(f.ShowLevels({blocks}, false));
        EXPECT_FALSE(f.LevelsInfo().Levels[static_cast<std::size_t>(blocks)].GlobalDisplay);
        // Shown again, so the next check and the saved file start with the level visible.
        EXPECT_TRUE(f.ShowLevels({blocks}, true));
    };
    // The command must leave exactly one new element, the block, and not copies of its parts
    // beside it.
    ASSERT_EQ(MadeAfter(last).size(), 1u);
    check(Drawing(), "made");
    Undo();
    Redo();
    check(Drawing(), "undone and redone");
    const std::string path = Dir.Path("files/block.qvdr");
    ASSERT_TRUE(Drawing().SaveToFile(path));
    // A separate document, so what is checked comes from the file and not from the drawing still
    // open.
    Doc reopened;
    ASSERT_TRUE(reopened.File.LoadFromFile(path, true, false));
    check(reopened.File, "saved and opened again");
}

}  // namespace
}  // namespace cvp::test
