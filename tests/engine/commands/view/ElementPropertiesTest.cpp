// The element properties panel on a selection of known elements: the tree by kind, the pages of
// the focused element, the five in-place edits undone one step each, and the highlight.
#include "engine/cells/KM3TCell.h"
#include "engine/cells/PLCell.h"
#include "engine/cells/PLPort.h"
#include "engine/commands/support/CommandHarness.h"
#include "engine/commands/view/ElementProperties.h"
#include "engine/commands/view/InspectionFormat.h"
#include "engine/elements/PLBSpline.h"
#include "engine/elements/PLConicElement.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLExtrudedElement.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLMesh.h"
#include "engine/elements/PLPrism.h"
#include "engine/elements/PLRectPyramid.h"
#include "engine/elements/PLRectell.h"
#include "engine/elements/PLRevolvedElement.h"
#include "engine/elements/PLShape.h"
#include "engine/elements/PLSlab.h"
#include "engine/elements/PLSphere.h"
#include "engine/elements/PLTorus.h"
#include "engine/elements/PLTransitionElement.h"
#include "engine/foundation/VectorArithmetic.h"
#include "tests/engine/solids/MeshParts.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace cvp::test {
namespace {

// Fixture that drives the panel without a real window. KeyIn starts the command, Select changes
// the selection and reports it to the listener, and the tests read the rows back through Form().
// Docking the panel leaves a string in Docked instead.
class ElementPropertiesTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        RegisterElementPropertiesCommand(app().CommandManager());
        // The replacement notes dock and caption joined by "|" and ignores the form and both
        // flags. It captures the fixture by pointer, so the hook is usable only while this test
        // object lives.
        App->CommandManager().AddUserPanelProcedure = [this](const std::string& dock, const std::string& caption,
                                                             TUserForm*, bool,
                                                             bool) { Docked.push_back(dock + "|" + caption); };
    }
    // The result is dereferenced unchecked, so "Elements Properties" must have been keyed in
    // before Command() or Form() is used.
    TElementsInfoCommand& Command() { return *RunningAs<TElementsInfoCommand>("Elements Properties"); }
    TFormEInfo& Form() { return Command().Form(); }
    // Hands over IDs, not pointers, so the elements have to belong to the drawing that Drawing()
    // returns at that moment. The listener is told the new count after the selection is set, so
    // that whoever reacts to it reads the new selection.
    void Select(std::initializer_list<TPLElement*> elements) {
        std::vector<std::int32_t> ids;
        for (TPLElement* e : elements) ids.push_back(e->ID());
        Drawing().SelectElements(false, ids);
        App->Listener().ChangeSelection(static_cast<std::int32_t>(ids.size()));
    }
    std::string Value(TPropertyPage& page, const std::string& name) {
        const TPropertyRow* r = page.Find(name);
        return r ? r->Value : "<none>";
    }
    // One entry for each time the panel is handed to the dock; the size tells how often it was
    // shown.
    std::vector<std::string> Docked;
};

TEST_F(ElementPropertiesTest, TheTreeGroupsTheSelectionByKind) {
    TPLElement* l1 = AddLine({0, 0, 0}, {1, 0, 0});
    TPLElement* l2 = AddLine({0, 1, 0}, {1, 1, 0});
    TPLElement* l3 = AddLine({0, 2, 0}, {1, 2, 0});
    TPLElement* circle = Add(TPLCurve::Circle({5, 5, 0}, {0, 0, 1}, 2));
    KeyIn("Elements Properties");
    ASSERT_NE(Running("Elements Properties"), nullptr);
    EXPECT_EQ(Docked, (std::vector<std::string>{"dockeinfo|Информация об элементах"}));
    EXPECT_EQ(Form().Root().Text, "Выделенные элементы");
    EXPECT_TRUE(Form().Root().Children.empty());
    EXPECT_FALSE(Form().PagesVisible()) << "nothing selected: the pages are hidden";

    // Three lines share one group row with their count, while a kind with a single element gets
    // that element's own row. Four elements therefore give two rows under the root.
    Select({l1, l2, l3, circle});
    const TElementRow& root = Form().Root();
    ASSERT_EQ(root.Children.size(), 2u);
    EXPECT_EQ(root.Children[0].Text, "Отрезок (3)");
    // A group row stands for several elements, so it names no place of its own.
    EXPECT_FALSE(root.Children[0].Place);
    EXPECT_TRUE(root.Children[0].Children[0].Text.empty()) << "rows of a group are filled when it is expanded";
    EXPECT_EQ(root.Children[1].Text, "ID=" + std::to_string(circle->ID()));
    EXPECT_EQ(root.Children[1].Icon, 6);
    // Selecting is enough to move the focus to the first row; no call to Focus came before this.
    EXPECT_EQ(Form().Focused(), &root.Children[0]);
    EXPECT_EQ(Command().Highlighted().size(), 3u) << "a focused group highlights all its elements";
    EXPECT_FALSE(Form().PagesVisible());

    // The child rows get their text here. The second child must be l2, which shows that the group
    // keeps the order in which the elements were selected.
    Form().Expand(Form().Root().Children[0]);
    EXPECT_EQ(Form().Root().Children[0].Children[1].Text, "ID=" + std::to_string(l2->ID()));
    Form().Focus(&Form().Root().Children[1]);
    EXPECT_TRUE(Form().PagesVisible());
    EXPECT_EQ(Value(Form().General, "Тип"), "Круг");
    EXPECT_EQ(Value(Form().Geometry, "Радиус 1"), "2");
    EXPECT_EQ(Value(Form().Geometry, "Замкнутая"), "true");
    // The highlight is replaced when the focus moves: the three lines of the group are gone from
    // it and the circle alone is left.
    EXPECT_EQ(Command().Highlighted(), (std::vector<TPLElement*>{circle}));
}

TEST_F(ElementPropertiesTest, PagesOfALine) {
    SetInspectionDecimalSeparator(',');
    TPLElement* line = AddLine({0, 0, 0}, {1.23456, 2, 0});
    KeyIn("Elements Properties");
    Select({line});
    ASSERT_TRUE(Form().PagesVisible());
    EXPECT_EQ(Value(Form().General, "Тип"), "Отрезок");
    // The row reads one less than the stored width. The edit test shows the other direction:
    // choosing 15 stores 16.
    EXPECT_EQ(Value(Form().General, "Толщина линии"), std::to_string(line->LineWidth() - 1));
    EXPECT_EQ(Value(Form().General, "Стиль линии"), "Solid");
    EXPECT_EQ(Value(Form().Extended, "ID"), std::to_string(line->ID()));
    EXPECT_EQ(Value(Form().Extended, "Корректный"), "true");
    const TPropertyRow* end = Form().Geometry.Find("Конец");
    ASSERT_NE(end, nullptr);
    // The comma serves here both as decimal sign and between the parts, so the text reads as
    // 1,2346 then 2 then 0. The vector row keeps four decimals of 1.23456.
    EXPECT_EQ(end->Value, "1,2346,2,0") << "the vector row rounds";
    ASSERT_EQ(end->Children.size(), 3u);
    EXPECT_EQ(end->Children[0].Value, "1,23456") << "its parts do not";
    EXPECT_FALSE(Form().Attributes.Visible);
    // The separator is set through a free function and not through the fixture, so it would carry
    // over to later tests in the same process if it were not put back.
    SetInspectionDecimalSeparator('.');
}

TEST_F(ElementPropertiesTest, EditsAreUndoneOneStepEach) {
    TPLElement* line = AddLine({0, 0, 0}, {10, 0, 0});
    // The starting values are copied out now because the line object must not be read once an undo
    // has replaced it.
    const std::uint8_t color0 = line->Color(), width0 = line->LineWidth();
    const std::int32_t id = line->ID();  // undo puts a new object in the drawing
    KeyIn("Elements Properties");
    Select({line});
    ASSERT_TRUE(Form().CanEdit());
    Form().ChooseColor(5);
    Form().ChooseLineWidth(15);
    Form().ChooseTransparency(35);
    EXPECT_EQ(line->Color(), 5);
    EXPECT_EQ(line->LineWidth(), 16);
    // Transparency is given in percent and stored as opacity: 35 becomes 1 - 35/100 = 0.65.
    EXPECT_NEAR(line->AlphaValue(), 0.65, 1e-6);
    EXPECT_EQ(Value(Form().General, "Цвет"), "5");
    EXPECT_EQ(Value(Form().General, "Толщина линии"), "15");
    EXPECT_EQ(Value(Form().General, "Прозрачность"), "35");
    EXPECT_EQ(UndoJournal(),
              (std::vector<std::string>{"Изменение цвета", "Изменение толщины линий", "Изменение прозрачности"}));
    // Undo goes from the newest edit back: transparency first, then width, then colour. After this
    // first step the width must still read 16, which shows that the edits were not merged into one
    // operation.
    Undo();
    // The element is fetched by ID after every undo, since the pointer from before may refer to an
    // object that is no longer in the drawing.
    TPLElement* now = Drawing().GetElement(id);
    EXPECT_NEAR(now->AlphaValue(), 1.0, 1e-6);
    EXPECT_EQ(now->LineWidth(), 16);
    Undo();
    now = Drawing().GetElement(id);
    EXPECT_EQ(now->LineWidth(), width0);
    Undo();
    now = Drawing().GetElement(id);
    EXPECT_EQ(now->Color(), color0);
    EXPECT_TRUE(UndoJournal().empty());
}

TEST_F(ElementPropertiesTest, LevelsOfferedAreTheExistingOnes) {
    TPLElement* line = AddLine({0, 0, 0}, {10, 0, 0});
    auto& levels = Drawing().LevelsInfo().Levels;
    // Level 0 stays as the drawing made it and two more are written directly into the table. Apart
    // from name and number they differ in the fourth field alone: false makes level 1 a deleted
    // one, true makes level 2 an existing one.
    levels.resize(3);
    levels[1] = {"Снесённый", "", 1, false, false, true, {}};
    levels[2] = {"Стены", "", 2, true, false, true, {}};
    KeyIn("Elements Properties");
    Select({line});
    const auto items = Form().LevelItems();
    std::vector<std::string> names;
    for (const auto& i : items) names.push_back(i.Name);
    ASSERT_EQ(names.size(), 2u) << "a deleted level is not offered";
    EXPECT_EQ(names[1], "Стены");
    // The argument is an index into the offered items and not a level number. With level 1 left
    // out the items are level 0 and "Стены", so index 1 sets level 2 on the line.
    Form().ChooseLevel(1);
    EXPECT_EQ(line->Level(), 2);
    EXPECT_EQ(Value(Form().General, "Слой"), "Стены");
    EXPECT_EQ(UndoJournal(), (std::vector<std::string>{"Изменение слоя"}));
    const std::int32_t id = line->ID();
    Undo();
    EXPECT_EQ(Drawing().GetElement(id)->Level(), 0);
}

TEST_F(ElementPropertiesTest, AnElementOfAnotherDrawingCannotBeEdited) {
    TPLElement* line = AddLine({0, 0, 0}, {10, 0, 0});
    KeyIn("Elements Properties");
    Select({line});
    // The new drawing becomes the active one, which leaves the selected line in a drawing that is
    // no longer active.
    OpenSecondDrawing(true);
    Form().Focus(&Form().Root().Children[0]);
    EXPECT_TRUE(Form().PagesVisible()) << "its values are still shown";
    EXPECT_FALSE(Form().CanEdit());
    const std::uint8_t color = line->Color();
    // The edit is called directly although CanEdit() is false: the form itself has to refuse it,
    // whatever state the controls are in.
    Form().ChooseColor(9);
    EXPECT_EQ(line->Color(), color);
}

TEST_F(ElementPropertiesTest, ClosingThePanelDropsTheHighlightAndTheRefresh) {
    TPLElement* a = AddLine({0, 0, 0}, {10, 0, 0});
    TPLElement* b = AddLine({0, 5, 0}, {10, 5, 0});
    KeyIn("Elements Properties");
    Select({a});
    ASSERT_EQ(Command().Highlighted().size(), 1u);
    // The recorder counts the GL calls of one repaint. One PushMatrix stands for one highlighted
    // element, and the live-element test below relies on the same count being 0 when nothing is
    // highlighted.
    GLRecorder gl = Paint();
    EXPECT_EQ(gl.Count("PushMatrix"), 1) << "the focused element is drawn highlighted";
    // Closing the panel does not end the command: Command() and Form() are still used after this,
    // and the form keeps the selection it had.
    Command().PanelClosed();
    EXPECT_TRUE(Command().Highlighted().empty());
    Select({b});
    EXPECT_EQ(Form().Selection().size(), 1u);
    EXPECT_EQ(Form().Selection()[0], a) << "a closed panel does not follow the selection";
    // Keying the command in again docks the panel a second time and makes it catch up with the
    // selection made while it was closed, without a new Select call.
    KeyIn("Elements Properties");  // shown again
    EXPECT_EQ(Form().Selection()[0], b);
    EXPECT_EQ(Docked.size(), 2u);
}

// The panel names its elements by place: when the drawing closes, the element is deleted or undo
// puts a new object in its place, the highlight and the rows reach the live object or none, and a
// repaint draws nothing freed.
enum class ElementGoes { WithItsDrawing, Deleted, ByUndo };
// Joins the panel fixture with a test parameter, so that one test body runs once for each way an
// element can go.
class ElementPropertiesLiveTest : public ElementPropertiesTest, public ::testing::WithParamInterface<ElementGoes> {};

TEST_P(ElementPropertiesLiveTest, TheHighlightAndTheRowsFollowTheDrawingsLiveElements) {
    using Way = ElementGoes;
    const Way way = GetParam();
    TPLFile* file = &Drawing();
    // The second drawing is opened and made active before the line is added, so the line lands in
    // the drawing that is closed later. The file pointer has to follow it.
    if (way == Way::WithItsDrawing) file = &OpenSecondDrawing(true);
    TPLElement* line = AddLine({0, 0, 0}, {10, 0, 0});
    const std::int32_t id = line->ID();
    KeyIn("Elements Properties");
    Select({line});
    ASSERT_EQ(Command().Highlighted(), (std::vector<TPLElement*>{line}));
    // The located element is a further reference to the line, held by the layer and not by the
    // panel. It is set directly here, without moving a pointer, and must follow the same rule as
    // the highlight.
    ElementsLayer->Located = TElementPlace::Of(*line);  // the pointer rests on it
    switch (way) {
        case Way::WithItsDrawing:
            app().Files.NotSaveFiles = true;
            app().CloseFile(file->FileId(), false, true, false);
            break;
        case Way::Deleted: file->DeleteElement(id); break;
        // The colour edit is there to give undo something to take back; the undo then puts another
        // object under the same ID.
        case Way::ByUndo:
            Form().ChooseColor(5);
            Undo();
            break;
    }
    // Only undo leaves an element behind. For the other two ways the expected element is null and
    // the expected lists are empty.
    TPLElement* live = way == Way::ByUndo ? Drawing().GetElement(id) : nullptr;
    const std::vector<TPLElement*> expected = live ? std::vector<TPLElement*>{live} : std::vector<TPLElement*>{};
    EXPECT_EQ(Command().Highlighted(), expected);
    EXPECT_EQ(Form().Selection(), expected);
    // The focused row outlives its element: the row is still there, and what it gives as its
    // element is either the new object or null.
    ASSERT_NE(Form().Focused(), nullptr);
    EXPECT_EQ(Form().Focused()->Element(), live);
    EXPECT_EQ(ElementsLayer->LocElement(), live) << "the element under the pointer";
    GLRecorder gl = Paint();
    EXPECT_EQ(gl.Count("PushMatrix"), live ? 1 : 0);
}
// Supplies the last part of the test name, as in "Ways/ElementPropertiesLiveTest.<test>/Deleted".
// GoogleTest needs these names to be unique and made of letters, digits or underscores, so a new
// enumerator needs its own case here and an entry in the list below.
std::string WayName(const ::testing::TestParamInfo<ElementGoes>& p) {
    switch (p.param) {
        case ElementGoes::WithItsDrawing: return "WithItsDrawing";
        case ElementGoes::Deleted: return "Deleted";
        case ElementGoes::ByUndo: return "ByUndo";
    }
    // Reached only for a value outside the enumerators; it gives the function a result on every
    // path.
    return "";
}
INSTANTIATE_TEST_SUITE_P(Ways, ElementPropertiesLiveTest,
                         ::testing::Values(ElementGoes::WithItsDrawing, ElementGoes::Deleted, ElementGoes::ByUndo),
                         WayName);

// A cell's row reads its name before its ID, a cell without a name its kind.
TEST_F(ElementPropertiesTest, CellRowsReadTheNameOrTheKindBeforeTheID) {
    TPLElement* cells[2];
    for (int i = 0; i < 2; ++i) {
        // The first cell is named and the second has an empty name; apart from that they are built
        // alike, so the name alone accounts for the difference between their rows.
        auto cell = std::make_unique<TKM3TCell>(i == 0 ? "Шкаф" : "", TVector3D{0, 0, 0});
        cell->AddSubElement(std::make_unique<TPLLine>(TVector3D{0, 0, 0}, TVector3D{1, 0, 0}), true);
        cells[i] = Add(std::move(cell));
    }
    KeyIn("Elements Properties");
    Select({cells[0], cells[1]});
    ASSERT_EQ(Form().Root().Children.size(), 1u);
    // Both cells fall into one group although their names differ: the group goes by kind and its
    // text does not use the name.
    EXPECT_EQ(Form().Root().Children[0].Text, "Символ KM3T (2)");
    Form().Expand(Form().Root().Children[0]);
    const auto& rows = Form().Root().Children[0].Children;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Text, "Шкаф, ID=" + std::to_string(cells[0]->ID()));
    EXPECT_EQ(rows[1].Text, "Символ KM3T, ID=" + std::to_string(cells[1]->ID()));
}

TEST_F(ElementPropertiesTest, PlantCellAttributesSplitAtTheSeparator) {
    auto cell = std::make_unique<TKM3TCell>("Насос", TVector3D{0, 0, 0});
    cell->AddSubElement(std::make_unique<TPLLine>(TVector3D{0, 0, 0}, TVector3D{1, 0, 0}), true);
    // The second argument is an extra value, shown in brackets after the main one. "B" with 7 and
    // "два" reads "два (7)".
    cell->Attributes().AddAttribute("A", TVariant(), TVariant("1"), true);
    cell->Attributes().AddAttribute("B", TVariant(7), TVariant("два"), true);
    // An attribute whose name begins with a row of dashes divides the list. "A" and "B" before it
    // go to CatAttributes(), "C" after it to ClAttributes(), and "P" comes from the separate
    // Params() list.
    cell->Attributes().AddAttribute("---------класс", TVariant(), TVariant(), true);
    cell->Attributes().AddAttribute("C", TVariant(), TVariant(3), true);
    cell->Params().AddAttribute("P", TVariant(), TVariant(2.5), true);
    TPLElement* c = Add(std::move(cell));
    // Add returns a base pointer, so the type is checked before the class ID is written through
    // the cast on the next line.
    ASSERT_NE(dynamic_cast<TKM3TCell*>(c), nullptr);
    dynamic_cast<TKM3TCell*>(c)->ClassId = 12;
    KeyIn("Elements Properties");
    Select({c});
    ASSERT_TRUE(Form().PagesVisible());
    EXPECT_EQ(Form().Root().Children[0].Text, "Насос, ID=" + std::to_string(c->ID()));
    EXPECT_EQ(Value(Form().Extended, "ID класса"), "12");
    const auto& cat = Form().CatAttributes()->Children;
    ASSERT_EQ(cat.size(), 2u);
    EXPECT_EQ(cat[1].Name, "B");
    EXPECT_EQ(cat[1].Value, "два (7)");
    ASSERT_EQ(Form().ClAttributes()->Children.size(), 1u) << "the separator is not shown";
    EXPECT_EQ(Form().ClAttributes()->Children[0].Name, "C");
    ASSERT_EQ(Form().Parameters()->Children.size(), 1u);
    EXPECT_TRUE(Form().Attributes.Visible);

    TPLElement* line = AddLine({5, 5, 0}, {6, 5, 0});
    Select({line});
    EXPECT_FALSE(Form().Attributes.Visible) << "a line has no attributes page";
    // Moving to a line also empties the list, so the attributes of the cell shown before do not
    // linger behind the hidden page.
    EXPECT_TRUE(Form().CatAttributes()->Children.empty());

    // Class attributes and parameters alone do not show the page.
    auto classOnly = std::make_unique<TKM3TCell>("Клапан", TVector3D{0, 0, 0});
    classOnly->AddSubElement(std::make_unique<TPLLine>(TVector3D{0, 0, 0}, TVector3D{1, 0, 0}), true);
    // With the separator in first place nothing stands before it, so CatAttributes() has no rows
    // to show while "C" still reaches ClAttributes().
    classOnly->Attributes().AddAttribute("---------класс", TVariant(), TVariant(), true);
    classOnly->Attributes().AddAttribute("C", TVariant(), TVariant(3), true);
    classOnly->Params().AddAttribute("P", TVariant(), TVariant(2.5), true);
    TPLElement* k = Add(std::move(classOnly));
    Select({k});
    EXPECT_EQ(Form().ClAttributes()->Children.size(), 1u);
    EXPECT_FALSE(Form().Attributes.Visible);
}

// The rows of one page, each as "path = value (kind)", children under their parent's path.
void Flatten(const std::vector<TPropertyRow>& rows, const std::string& prefix, std::vector<std::string>& out) {
    // Walks depth first and writes a parent before its children. A shape gives "Вершины = 3" and
    // then "Вершины/Вершина [0] = 0,0,0", which is the order the expected lists have to follow.
    for (const TPropertyRow& r : rows) {
        out.push_back(prefix + r.Name + " = " + r.Value);
        Flatten(r.Children, prefix + r.Name + "/", out);
    }
}
std::vector<std::string> Flat(const TPropertyPage& page) {
    std::vector<std::string> out;
    Flatten(page.Rows, "", out);
    return out;
}
// Searches children as well as top rows and stops at the first editable one; an empty page counts
// as having none.
bool AnyEditable(const std::vector<TPropertyRow>& rows) {
    for (const TPropertyRow& r : rows)
        if (TFormEInfo::EditableKind(r.Kind) || AnyEditable(r.Children)) return true;
    return false;
}

// The placement rows every solid starts its geometry page with, at the origin o on the world axes.
std::vector<std::string> Placement(bool solid, const std::string& o) {
    // The axes are fixed, so this fits only elements built with their X and Z along the world
    // axes. A case with a turned element has to spell out its own rows.
    return {std::string("Тело = ") + (solid ? "true" : "false"), "Точка вставки = " + o, "Ось X = 1,0,0",
            "Ось Y = 0,1,0", "Ось Z = 0,0,1"};
}
// Takes the first list by value, so it can be extended without touching the caller's.
// Argument-dependent lookup would search only std for these vectors, so the operator is found
// because the cases sit in the same namespace.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One row of the table that KindRowsShowTheElementsOwnValues runs through.
struct TKindCase {
    const char* name;
    // A factory and not a finished element: the element is built when its case runs, and Add takes
    // over its ownership.
    std::function<std::unique_ptr<TPLElement>()> make;
    // The geometry page as "name = value", vector parts left out; the first rows when partial.
    std::vector<std::string> geometry;
    // When set, rows after the listed ones are ignored, so the expected list must match the start
    // of the page without gaps.
    bool partial = false;
    const char* type = nullptr;  // the row "Тип" when it is checked
};

// The factories do not agree on the order of these two. Cube, Arc and SphereBand take X before Z,
// while CutCone, Torus and the Create1 calls below take Z before X. Both have the same type, so a
// swap compiles and shows up only in the axis rows.
const TVector3F Xw{1, 0, 0}, Zw{0, 0, 1};

std::vector<TKindCase> KindCases() {
    std::vector<TKindCase> cases;
    cases.push_back({"point", [] { return std::make_unique<TPLPoint>(1.5, 2, 3); }, {"Координаты = 1.5,2,3"}});
    cases.push_back({"port",
                     [] {
                         // Only a position and a direction along Z are given; the additional
                         // direction 1,0,0 in the expected rows is worked out by the port.
                         return TPLPort::Create2("P1", {1, 2, 3}, {0, 0, 1}, 1.0);
                     },
                     {"Точка вставки = 1,2,3", "Направление = 0,0,1", "Доп. направление = 1,0,0"}});
    cases.push_back({"cube",
                     [] {
                         // A cube is a slab with equal sides, so the single edge of 2 has to
                         // appear in all three size rows.
                         return TPLSlab::Cube({1, 2, 3}, Xw, Zw, 2, true);
                     },
                     Placement(true, "1,2,3") + std::vector<std::string>{"Длина = 2", "Ширина = 2", "Высота = 2"}});
    cases.push_back({"ellipse arc",
                     [] {
                         // The type row is checked here because circles and arcs come from the
                         // same class: a full circle reads "Круг" and this open curve must read
                         // "Дуга".
                         return TPLCurve::Arc({0, 0, 0}, Xw, Zw, 4, 2, 0, 90);
                     },
                     {"Заливка = Нет", "Замкнутая = false", "Радиус 1 = 4", "Радиус 2 = 2", "Начальный угол = 0",
                      "Конечный угол = 90", "Центр = 0,0,0"},
                     true,
                     "Дуга"});
    cases.push_back(
        {"outlined shape",
         [] {
             auto s = std::make_unique<TPLShape>(TVector3DArray{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}}, TFillType::Outline);
             // The fill colour has a row of its own because the shape is filled. The unfilled arc
             // and splines go straight from "Заливка = Нет" to the closed flag.
             s->SetFillColor(5);
             return s;
         },
         {"Заливка = С контуром", "Цвет заливки = 5", "Вершины = 3", "Вершины/Вершина [0] = 0,0,0",
          "Вершины/Вершина [1] = 2,0,0", "Вершины/Вершина [2] = 2,1,0"},
         true});
    cases.push_back({"B-spline by control points",
                     [] {
                         // The 4 is the order, one more than the degree of 3 on the page. The knot
                         // count is control points plus order: 5 + 4 = 9.
                         return TPLBSpline::BSpline({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}, {5, 1, 0}}, 4, false);
                     },
                     {"Заливка = Нет", "Замкнутая = false", "Степень = 3", "Контрольные точки = 5",
                      "Контрольные точки/Точка [0] = 0,0,0", "Контрольные точки/Точка [1] = 1,2,0",
                      "Контрольные точки/Точка [2] = 3,2,0", "Контрольные точки/Точка [3] = 4,0,0",
                      "Контрольные точки/Точка [4] = 5,1,0", "Фрагменты = 9"},
                     true});
    cases.push_back({"interpolating spline",
                     [] {
                         // The same class as the case before, but built through points on the
                         // curve, so the page lists interpolation points in place of control
                         // points.
                         return TPLBSpline::CubicSpline({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}}, false);
                     },
                     {"Заливка = Нет", "Замкнутая = false", "Степень = 3", "Точки интерполяции = 5",
                      "Точки интерполяции/Точка [0] = 0,0,0", "Точки интерполяции/Точка [1] = 1,1,0",
                      "Точки интерполяции/Точка [2] = 2,0,0", "Точки интерполяции/Точка [3] = 3,1,0",
                      "Точки интерполяции/Точка [4] = 4,0,0"},
                     true});
    cases.push_back(
        {"sphere band",
         [] {
             return TPLSphere::SphereBand({1, 2, 3}, Xw, Zw, 4, 2.5, 1.5, -30, 45, true);
         },
         Placement(true, "1,2,3") + std::vector<std::string>{"Радиус 1 = 4", "Радиус 2 = 2.5", "Радиус 3 = 1.5",
                                                             "Широта 1 = -30", "Широта 2 = 45"}});
    cases.push_back({"cut cone",
                     [] {
                         // All seven numbers differ, so a row that reads the wrong parameter
                         // cannot pass by chance.
                         return TPLConicElement::CutCone({0, 0, 1}, Zw, Xw, 2, 1, 5, 0.5, -0.25, 10, 20, false);
                     },
                     Placement(false, "0,0,1") +
                         std::vector<std::string>{"Радиус 1 = 2", "Радиус 2 = 1", "Высота = 5", "Смещение по Х = 0.5",
                                                  "Смещение по Y = -0.25", "Угол сечения нижнего основания = 10",
                                                  "Угол сечения верхнего основания = 20"}});
    cases.push_back(
        {"torus elbow",
         [] {
             return TPLTorus::Torus({0, 0, 0}, Zw, Xw, 10, 2, 90, true);
         },
         Placement(true, "0,0,0") + std::vector<std::string>{"Радиус 1 = 10", "Радиус 2 = 2", "Угол = 90"}});
    cases.push_back({"ring",
                     [] {
                         return TPLRectell::Create1(3, 5, 2, 270, {0, 0, 0}, Zw, Xw, true);
                     },
                     Placement(true, "0,0,0") +
                         std::vector<std::string>{"Радиус 1 = 3", "Радиус 2 = 5", "Высота = 2", "Угол = 270"}});
    cases.push_back({"circumscribed prism",
                     [] {
                         auto p = TPLPrism::Create1(2, 3, {0, 0, 0}, 6, Zw, Xw, true, false);
                         // SetParams adds the rotation of 15 and the two offsets, which the
                         // Create1 call does not pass. It takes the height before the radius: 3, 2
                         // here gives a radius row of 2 and a height row of 3.
                         p->SetParams({0, 0, 0}, Zw, Xw, 3, 2, 15, 0.5, -0.25, 6, true, false);
                         return p;
                     },
                     Placement(true, "0,0,0") +
                         std::vector<std::string>{"Окружность = Описанная", "Радиус окружности = 2",
                                                  "Количество граней = 6", "Высота = 3", "Угол поворота = 15",
                                                  "Смещение по Х = 0.5", "Смещение по Y = -0.25"}});
    cases.push_back({"pyramid",
                     [] {
                         return TPLRectPyramid::Create1({0, 0, 0}, Zw, Xw, 4, 3, 2, 1, 5, 0.5, 0.25, true);
                     },
                     Placement(true, "0,0,0") +
                         std::vector<std::string>{"Длина нижнего основания = 4", "Ширина нижнего основания = 3",
                                                  "Длина верхнего основания = 2", "Ширина верхнего основания = 1",
                                                  "Высота = 5", "Смещение по Х = 0.5", "Смещение по Y = 0.25"}});
    cases.push_back(
        {"transition",
         [] {
             // The lower base is a rectangle of 4 by 3 and the upper one an ellipse given by two
             // diameters, 2 and 1.5.
             return TPLTransitionElement::Create1({0, 0, 0}, Zw, Xw, 4, 3, 2, 1.5, 6, -1, 0.5, true);
         },
         Placement(true, "0,0,0") +
             std::vector<std::string>{"Длина нижнего основания = 4", "Ширина нижнего основания = 3",
                                      "Диаметр 1 верхнего основания = 2", "Диаметр 2 верхнего основания = 1.5",
                                      "Высота = 6", "Смещение по Х = -1", "Смещение по Y = 0.5"}});
    cases.push_back({"mesh of one part",
                     [] {
                         auto m = std::make_unique<TPLMesh>();
                         // The cube has separate corners for every face: 6 faces of 4 vertices
                         // give 24, and 2 triangles a face give 12 polygons. The part goes
                         // straight into the inner mesh, so OnChange is called by hand afterwards.
                         m->Mesh()->AddMesh(Cube());
                         m->OnChange(m.get());
                         return m;
                     },
                     Placement(false, "0,0,0") + std::vector<std::string>{"Число сеток = 1", "Количество вершин = 24",
                                                                          "Количество полигонов = 12"}});
    cases.push_back({"mesh of two parts",
                     [] {
                         auto m = std::make_unique<TPLMesh>();
                         m->Mesh()->AddMesh(Cube());
                         // A single four-cornered polygon on top of the cube. The rows add up over
                         // the parts: 24 + 4 = 28 vertices and 12 + 1 = 13 polygons.
                         m->Mesh()->AddMesh(Part({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 3}, true));
                         m->OnChange(m.get());
                         return m;
                     },
                     Placement(false, "0,0,0") + std::vector<std::string>{"Число сеток = 2", "Количество вершин = 28",
                                                                          "Количество полигонов = 13"}});
    cases.push_back({"extrusion",
                     [] {
                         return TPLExtrudedElement::Create2(
                             TPLShape::Rectangle({1, 1, 0}, Xw, {0, 1, 0}, 2, 1, TFillType::None), {1, 1, 0}, Zw, Xw, 3,
                             0.5, -1, true);
                     },
                     Placement(true, "1,1,0") +
                         std::vector<std::string>{"Расстояние = 3", "Смещение по Х = 0.5", "Смещение по Y = -1"}});
    cases.push_back({"revolution",
                     [] {
                         // This angle is in radians, unlike the 90 passed to the torus and the 270
                         // passed to the ring. Pi / 2 has to be shown as 90 degrees.
                         return TPLRevolvedElement::Create2(
                             TPLShape::Rectangle({2, 0, 0}, Xw, Zw, 1, 1, TFillType::None), {0, 0, 0}, Zw, Pi / 2,
                             true);
                     },
                     {"Тело = true", "Точка вставки = 0,0,0", "Ось X = 1,0,0", "Ось Y = 0,1,0", "Ось Z = 0,0,1",
                      "Угол вращения = 90"}});
    return cases;
}

// The geometry page without the vector parts "X", "Y", "Z" (their rounding is tested on a line).
std::vector<std::string> GeometryRows(const TFormEInfo& f) {
    std::vector<std::string> rows;
    for (const std::string& r : Flat(f.Geometry)) {
        // The test looks at the text after the last slash, so "Центр/X = 0" is dropped while "Ось
        // X = 1,0,0" stays: its name starts with "Ось". Calling rfind with position 0 is a plain
        // check for a prefix.
        const auto slash = r.rfind('/');
        const std::string last = slash == std::string::npos ? r : r.substr(slash + 1);
        if (last.rfind("X = ", 0) == 0 || last.rfind("Y = ", 0) == 0 || last.rfind("Z = ", 0) == 0) continue;
        rows.push_back(r);
    }
    return rows;
}

// Each kind shows its own values on the geometry page, none of them editable; the colour edited
// through the panel is one undo operation, and the element restored by its undo shows the same rows.
TEST_F(ElementPropertiesTest, KindRowsShowTheElementsOwnValues) {
    SetInspectionDecimalSeparator('.');
    KeyIn("Elements Properties");
    // The cases share one drawing and one running command, and their elements stay in the drawing.
    // That is why the journal is compared with its state before the edit and the selection is
    // cleared at the end of a round.
    for (const TKindCase& c : KindCases()) {
        SCOPED_TRACE(c.name);
        TPLElement* e = Add(c.make());
        ASSERT_NE(e, nullptr);
        const std::int32_t id = e->ID();
        Select({e});
        ASSERT_TRUE(Form().PagesVisible());
        const std::vector<std::string> rows = GeometryRows(Form());
        if (c.partial) {
            // Guards the next line: with fewer rows than expected, the end iterator would run past
            // the vector.
            ASSERT_GE(rows.size(), c.geometry.size());
            EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + c.geometry.size()), c.geometry);
        } else {
            EXPECT_EQ(rows, c.geometry);
        }
        if (c.type) {
            EXPECT_EQ(Value(Form().General, "Тип"), c.type);
        }
        EXPECT_FALSE(AnyEditable(Form().Geometry.Rows)) << "the kind rows are plain";
        EXPECT_EQ(Form().Geometry.Visible, true);

        const std::uint8_t color = e->Color();
        const std::vector<std::string> journal = UndoJournal();
        // Picks a colour that differs from the present one, 8 if it is already 7 and 7 otherwise,
        // so the edit is a real change for every kind.
        Form().ChooseColor(color == 7 ? 8 : 7);
        EXPECT_EQ(Value(Form().General, "Цвет"), color == 7 ? "8" : "7");
        std::vector<std::string> after = journal;
        after.push_back("Изменение цвета");
        EXPECT_EQ(UndoJournal(), after);
        Undo();
        EXPECT_EQ(UndoJournal(), journal);
        // From here on e is not used: undo may have replaced the object, and the ID taken at the
        // start of the round is what still finds it.
        TPLElement* restored = Drawing().GetElement(id);
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->Color(), color);
        // Selecting the restored element makes the form build its page from the new object, so the
        // comparison does not read rows left from the old one.
        Select({restored});
        EXPECT_EQ(GeometryRows(Form()), rows) << "the undone element keeps its values";
        Drawing().SelectElements(false, {});
    }
}

// A spline's knots are listed one row each; a mesh without parts has only its count.
TEST_F(ElementPropertiesTest, SplineKnotsAndAnEmptyMesh) {
    SetInspectionDecimalSeparator('.');
    // Order 3 with 4 control points gives 4 + 3 = 7 knots. The end knots are repeated three times,
    // 0,0,0 and 1,1,1, which leaves one inner knot at 0.5.
    TPLElement* spline = Add(TPLBSpline::BSpline({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}, 3, false));
    KeyIn("Elements Properties");
    Select({spline});
    const TPropertyRow* knots = Form().Geometry.Find("Фрагменты");
    ASSERT_NE(knots, nullptr);
    const auto* s = dynamic_cast<TPLBSpline*>(spline);
    ASSERT_EQ(knots->Value, std::to_string(s->KnotVector().size()));
    ASSERT_EQ(knots->Children.size(), s->KnotVector().size());
    std::vector<std::string> values;
    for (const TPropertyRow& k : knots->Children) values.push_back(k.Name + " = " + k.Value);
    EXPECT_EQ(values, (std::vector<std::string>{"Фрагмент [0] = 0", "Фрагмент [1] = 0", "Фрагмент [2] = 0",
                                                "Фрагмент [3] = 0.5", "Фрагмент [4] = 1", "Фрагмент [5] = 1",
                                                "Фрагмент [6] = 1"}));
    // The expected text comes from the same exact formatter, so the check is about the length
    // value and about it not being rounded like a vector row.
    EXPECT_EQ(Value(Form().Geometry, "Длина"), InspectionNumberExact(s->ELength()));

    TPLElement* mesh = Add(std::make_unique<TPLMesh>());
    Select({mesh});
    EXPECT_EQ(Value(Form().Geometry, "Число сеток"), "0");
    // Find returns null when there is no such row; a count of 0 would be a row and would fail
    // here.
    EXPECT_EQ(Form().Geometry.Find("Количество вершин"), nullptr);
    EXPECT_EQ(Form().Geometry.Find("Количество полигонов"), nullptr);
}

TEST(LineStyleName, NamesTheKnownPatterns) {
    EXPECT_EQ(LineStyleName(0xFFFF), "Solid");
    EXPECT_EQ(LineStyleName(0x8888), "Dot");
    EXPECT_EQ(LineStyleName(0xFFF0), "ExtraLargeDash");
    // A pattern without a name is shown as its decimal number: 0x1234 is 4096 + 512 + 48 + 4 =
    // 4660.
    EXPECT_EQ(LineStyleName(0x1234), "4660");
}

}  // namespace
}  // namespace cvp::test
