// Cell libraries of the application object.
#include "engine/app/ApplicationSupport.h"
#include "engine/cells/PLCell.h"
#include "tests/support/EngineExpect.h"

namespace cvp::test {
namespace {

// Registers one cell per name, in the given order and without checking for repeats. A failed
// ASSERT leaves only this helper, and the calling test runs on with the failure recorded.
void WriteLibrary(const std::string& path, std::initializer_list<const char*> cells) {
    TPLFile lib(ftCellLibrary);
    for (const char* c : cells) {
        std::unique_ptr<TPLElement> cell = std::make_unique<NamedCell>(c);
        lib.RegisterElement(cell);
    }
    ASSERT_TRUE(lib.SaveToFile(path));
}

// The top-level cells a library file holds, duplicates of a name included.
int StoredCells(const std::string& path) {
    TPLFile lib(ftCellLibrary);
    // EXPECT and not ASSERT, because gtest's fatal checks can only be used in functions that
    // return void.
    EXPECT_TRUE(lib.LoadFromFile(path, true, false));
    int n = 0;
    for (std::int32_t id = 1; id <= lib.LastId(); ++id) {
        // Deleted elements leave gaps in the ids, so each id up to the last is tested before its
        // header is read.
        if (!lib.ElementExist(id)) continue;
        TPLElementHeader h;
        lib.GetElementHeader(h, id);
        // A ComplexId of 0 marks an element that is not part of another. Counting ids and not
        // names is what makes two cells called "Valve" count as two.
        n += h.ElementType == etCell && h.ComplexId == 0 ? 1 : 0;
    }
    return n;
}

// Replaces the access to a cell's origin and name with functions over the element header, and lays
// out three small libraries that the tests load, attach and edit.
class CellsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // A cell named "Moved" stands at (10, 0, 0).
        SetCellAccess({[](const TPLElement& e) {
                           return e.ElementHeader().Group == "Moved" ? TVector3D{10, 0, 0} : TVector3D{};
                       },
                       [this](TPLElement& e, const TVector3D& o) { Origins.emplace_back(e.ElementHeader().Group, o); },
                       [](TPLElement& e, const std::string& name, const std::string& desc) {
                           // The lookups by name find these cells through Group, so a rename has
                           // to land there.
                           e.ElementHeaderRef().Group = name;
                           e.ElementHeaderRef().AppCode = desc;  // the stand-in keeps it here
                       }});
        WriteLibrary(Dir.Path("files/Pipes.qvcl"), {"Valve", "Tee"});
        // The second library has the same name but for its case. It needs a folder of its own, or
        // a file system that ignores case would merge the two files.
        std::filesystem::create_directories(Dir.Root / "other");
        WriteLibrary(Dir.Path("other/PIPES.QVCL"), {"Elbow"});
        // A library in this folder is found by its bare name when GetCell is asked to attach it.
        WriteLibrary(Dir.Path("bin/workspace/Std.qvcl"), {"Pump"});
    }
    void TearDown() override {
        // The installed functions capture this fixture, so they are removed before it is
        // destroyed.
        SetCellAccess({});
        AppTest::TearDown();
    }
    std::vector<std::pair<std::string, TVector3D>> Origins;
};

TEST_F(CellsTest, LibrariesLoadByKeyAndReplaceOnlyWithOverwrite) {
    TCADApplication& app = Start();
    ASSERT_TRUE(app.LoadCellsLibrary(Dir.Path("files/Pipes.qvcl"), false));
    // Neither a valid index nor the -1 for "not found", so both later checks prove that the call
    // wrote the value.
    std::int32_t li = -2;
    EXPECT_TRUE(app.isCellsLibraryLoaded("pipes", li));
    EXPECT_EQ(li, 0);
    EXPECT_EQ(app.CellsCount("PIPES"), 2);
    // The key is the file name without folder, extension or case, so this file collides with the
    // loaded "Pipes" and is refused unless overwrite is set.
    EXPECT_FALSE(app.LoadCellsLibrary(Dir.Path("other/PIPES.QVCL"), false));
    // The refused load has left the first library's cells in place.
    EXPECT_NE(app.GetCell("pipes", "valve", false, false), nullptr);
    EXPECT_TRUE(app.LoadCellsLibrary(Dir.Path("other/PIPES.QVCL"), true));
    // Overwriting reuses the entry; the single "Elbow" has taken the place of "Valve" and "Tee".
    EXPECT_EQ(app.LoadedLibraries().size(), 1u);
    EXPECT_EQ(app.CellsCount("pipes"), 1);
    EXPECT_NE(app.GetCell("pipes", "Elbow", false, false), nullptr);

    // A missing file registers no library.
    EXPECT_FALSE(app.LoadCellsLibrary(Dir.Path("files/Nope.qvcl"), false));
    EXPECT_EQ(app.LoadedLibraries().size(), 1u);
    EXPECT_FALSE(app.isCellsLibraryLoaded("nope", li));
    EXPECT_EQ(li, -1);

    // The folder does not have to exist: a path is cut down to the library key here as well.
    EXPECT_TRUE(app.UnLoadCellsLibrary("x/Pipes.qvcl"));
    EXPECT_EQ(app.LibsCount(), 0);
    // The unloaded library keeps its entry in the list while LibsCount drops to 0. Loading it
    // again adds a new entry, which gives 2 below, so indices already handed out do not shift.
    EXPECT_EQ(app.LoadedLibraries().size(), 1u);
    EXPECT_TRUE(app.LoadCellsLibrary(Dir.Path("files/Pipes.qvcl"), false));
    EXPECT_EQ(app.LoadedLibraries().size(), 2u);
}

TEST_F(CellsTest, CellsAreAttachedFetchedAndActivated) {
    TCADApplication& app = Start();
    // With the third argument false only loaded libraries are searched, and nothing is loaded yet.
    EXPECT_EQ(app.GetCell("Std", "Pump", false, false), nullptr);
    struct Row {
        const char* lib;
        bool found;
    };
    // Names with a folder part or ".." must not lead out of the library folder; only the plain
    // name is attached.
    for (const Row& r : {Row{"../files/Pipes", false}, Row{"sub/Std", false}, Row{"..", false}, Row{"Std", true}}) {
        SCOPED_TRACE(r.lib);
        EXPECT_EQ(app.GetCell(r.lib, "Pump", true, false) != nullptr, r.found);
    }
    // Pipes holds no "Pump", so the null result alone would not show that its path was refused.
    // The count of one does.
    EXPECT_EQ(app.LibsCount(), 1);

    TPLElement* pump = app.GetCell("std", "PUMP", false, true);
    ASSERT_NE(pump, nullptr);
    EXPECT_EQ(app.ActiveCell(), pump);
    std::unique_ptr<TPLElement> copy = app.GetActiveCellObject();
    ASSERT_NE(copy, nullptr);
    // The copy belongs to no file, hence id 0, while the active cell is still the library's own
    // element.
    EXPECT_EQ(copy->ID(), 0);
    EXPECT_EQ(copy->ElementHeader().Group, "Pump");
    EXPECT_NE(app.GetCellObject("Std", "Pump", false), nullptr);

    // A failed lookup that asks for activation clears the active cell and does not keep the
    // previous one.
    app.GetCell("std", "Missing", false, true);
    EXPECT_EQ(app.ActiveCell(), nullptr);
    EXPECT_EQ(app.GetActiveCellObject(), nullptr);
    app.GetCell("std", "Pump", false, true);
    // The active cell lives in this library, so unloading has to drop both the pointer and the
    // library name.
    EXPECT_TRUE(app.UnLoadCellsLibrary("STD"));
    EXPECT_EQ(app.ActiveCell(), nullptr);
    EXPECT_TRUE(app.ActiveLibName.empty());
}

TEST_F(CellsTest, CellsAreAddedDeletedAndRenamedInTheFile) {
    TCADApplication& app = Start();
    ASSERT_TRUE(app.LoadCellsLibrary(Dir.Path("files/Pipes.qvcl"), false));
    // Made active before the library is changed, so the checks below show whether the active cell
    // survives the edit.
    app.GetCell("pipes", "Tee", false, true);
    std::unique_ptr<TPLElement> e = std::make_unique<NamedCell>("Valve");
    ASSERT_TRUE(app.AddCell("pipes", e, false));
    EXPECT_EQ(StoredCells(Dir.Path("files/Pipes.qvcl")), 3);  // beside the one of the same name
    ASSERT_NE(app.ActiveCell(), nullptr);                     // the active cell is found again
    EXPECT_EQ(app.ActiveCell()->ElementHeader().Group, "Tee");

    std::unique_ptr<TPLElement> again = std::make_unique<NamedCell>("Valve");
    // With overwrite on, one "Valve" is replaced: the file still holds Valve, Tee and Valve.
    ASSERT_TRUE(app.AddCell("pipes", again, true));
    EXPECT_EQ(StoredCells(Dir.Path("files/Pipes.qvcl")), 3);

    EXPECT_TRUE(app.RenameCell("pipes", "Tee", "Cross", "4way"));
    EXPECT_TRUE(app.DeleteCell("pipes", "Valve"));
    EXPECT_FALSE(app.DeleteCell("pipes", "Nothing"));
    EXPECT_FALSE(app.AddCell("unloaded", again, false));

    // A fresh read from disk proves that the edits were saved and not just made in memory.
    TPLFile back(ftCellLibrary);
    ASSERT_TRUE(back.LoadFromFile(Dir.Path("files/Pipes.qvcl"), true, false));
    ASSERT_NE(back.CellList(), nullptr);
    TPLElement* cross = back.CellList()->CellByName("Cross");
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->ElementHeader().AppCode, "4way");
    // Three cells less one deleted "Valve" leave two: DeleteCell takes one of the cells of that
    // name, not both.
    EXPECT_EQ(back.CellList()->GetCount(), 2);
}

TEST_F(CellsTest, AddedCellStandsAtTheOrigin) {
    TCADApplication& app = Start();
    ASSERT_TRUE(app.LoadCellsLibrary(Dir.Path("files/Pipes.qvcl"), false));
    auto cell = std::make_unique<NamedCell>("Moved");
    auto* c = static_cast<TPLComplexElement*>(cell.get());
    c->GetSubElement(0)->Translate({10, 0, 0}, false);  // the line from (10, 0, 0) to (11, 0, 0)
    std::unique_ptr<TPLElement> e = std::move(cell);
    ASSERT_TRUE(app.AddCell("pipes", e, false));
    // The origin is written once, as zero, and the parts move with it: a shift of -10 takes the
    // line from 10..11 to 0..1.
    ASSERT_EQ(Origins.size(), 1u);
    EXPECT_EQ(Origins[0].first, "Moved");
    EXPECT_EQ(Origins[0].second.x, 0);
    std::unique_ptr<TPLElement> stored = app.GetCellObject("pipes", "Moved", false);
    ASSERT_NE(stored, nullptr);
    auto* sc = dynamic_cast<TPLComplexElement*>(stored.get());
    ASSERT_NE(sc, nullptr);
    ASSERT_EQ(sc->Count(), 1);
    auto* line = dynamic_cast<TPLinearElement*>(sc->GetSubElement(0));
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->StartPoint().x, 0, LengthTolerance);
    EXPECT_NEAR(line->EndPoint().x, 1, LengthTolerance);
}

// The engine's own cells, with no host's reader or access installed.
class EngineCellsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Files loaded from here on build TPLCell objects for cells. This comes after the base
        // SetUp so that it has the last word.
        TElementFactory::Instance().Register(etCell, [] { return std::make_unique<TPLCell>(); });
        SetCellNameReader({});
        SetCellAccess({});
    }
    void TearDown() override {
        AppTest::TearDown();
        // The factory is a single instance shared by the whole test program, so the TPLCell
        // registration must not stay behind for later tests.
        RegisterNamedCell();
    }
    // Builds a cell of one line. The ends a and b are given in the drawing's coordinates, not
    // relative to the origin.
    static std::unique_ptr<TPLElement> Cell(const std::string& name, const TVector3D& origin, const TVector3D& a,
                                            const TVector3D& b) {
        std::vector<std::unique_ptr<TPLElement>> parts;
        parts.push_back(std::make_unique<TPLLine>(a, b));
        return std::make_unique<TPLCell>(name, origin, parts);
    }
    static TPLCell* Stored(TPLFile& lib, const std::string& name) {
        // Null stands for three cases alike: no cell list, no cell of that name, or an element
        // that is not a TPLCell.
        return lib.CellList() ? dynamic_cast<TPLCell*>(lib.CellList()->CellByName(name)) : nullptr;
    }
};

TEST_F(EngineCellsTest, LibrariesListAndEditEngineCells) {
    const std::string path = Dir.Path("files/Насосы.qvcl");
    {
        TPLFile lib(ftCellLibrary);
        std::unique_ptr<TPLElement> pump = Cell("Насос", {}, {0, 0, 0}, {1, 0, 0});
        lib.RegisterElement(pump);
        ASSERT_TRUE(lib.SaveToFile(path));
    }
    TCADApplication& app = Start();
    ASSERT_TRUE(app.LoadCellsLibrary(path, false));
    EXPECT_EQ(app.CellsCount("Насосы"), 1);
    EXPECT_NE(app.GetCell("Насосы", "Насос", false, false), nullptr);

    // Added: the parts stand relative to the cell's origin, which goes to the drawing's.
    std::unique_ptr<TPLElement> valve = Cell("Задвижка", {10, 0, 0}, {10, 0, 0}, {20, 0, 0});
    ASSERT_TRUE(app.AddCell("Насосы", valve, false));
    EXPECT_EQ(app.CellsCount("Насосы"), 2);
    {
        TPLFile back(ftCellLibrary);
        ASSERT_TRUE(back.LoadFromFile(path, true, false));
        TPLCell* v = Stored(back, "Задвижка");
        ASSERT_NE(v, nullptr);
        // The origin moves from 10 to 0 and the line follows, from 10..20 to 0..10.
        ExpectNear(v->GlobalOrigin(), TVector3D{0, 0, 0});
        ASSERT_EQ(v->Count(), 1);
        auto* line = dynamic_cast<TPLLine*>(v->GetSubElement(0));
        ASSERT_NE(line, nullptr);
        ExpectNear(line->StartPoint(), TVector3D{0, 0, 0});
        ExpectNear(line->EndPoint(), TVector3D{10, 0, 0});
    }

    // Renamed with a description, in the file.
    ASSERT_TRUE(app.RenameCell("Насосы", "Задвижка", "Клапан", "Запорная арматура"));
    // Asked for in lower case: the lookup must ignore case for Cyrillic letters too, not just for
    // ASCII.
    EXPECT_NE(app.GetCell("Насосы", "клапан", false, false), nullptr);
    TPLFile back(ftCellLibrary);
    ASSERT_TRUE(back.LoadFromFile(path, true, false));
    TPLCell* renamed = Stored(back, "Клапан");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->CellDesc(), "Запорная арматура");
    // The old name is gone, so the cell was renamed and not copied.
    EXPECT_EQ(Stored(back, "Задвижка"), nullptr);
}

}  // namespace
}  // namespace cvp::test
