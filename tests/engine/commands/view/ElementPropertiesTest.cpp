// The element properties panel on a selection of known elements: the tree by kind, the pages of
// the focused element, the five in-place edits undone one step each, and the highlight.
#include "engine/cells/KM3TCell.h"
#include "engine/cells/PLCell.h"
#include "engine/commands/support/CommandHarness.h"
#include "engine/commands/view/ElementProperties.h"
#include "engine/commands/view/InspectionFormat.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLLine.h"

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

class ElementPropertiesTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        RegisterElementPropertiesCommand(app().CommandManager());
        App->CommandManager().AddUserPanelProcedure = [this](const std::string& dock, const std::string& caption,
                                                             TUserForm*, bool,
                                                             bool) { Docked.push_back(dock + "|" + caption); };
    }
    TElementsInfoCommand& Command() { return *RunningAs<TElementsInfoCommand>("Elements Properties"); }
    TFormEInfo& Form() { return Command().Form(); }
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

    Select({l1, l2, l3, circle});
    const TElementRow& root = Form().Root();
    ASSERT_EQ(root.Children.size(), 2u);
    EXPECT_EQ(root.Children[0].Text, "Отрезок (3)");
    EXPECT_EQ(root.Children[0].Element, nullptr);
    EXPECT_TRUE(root.Children[0].Children[0].Text.empty()) << "rows of a group are filled when it is expanded";
    EXPECT_EQ(root.Children[1].Text, "ID=" + std::to_string(circle->ID()));
    EXPECT_EQ(root.Children[1].Icon, 6);
    EXPECT_EQ(Form().Focused(), &root.Children[0]);
    EXPECT_EQ(Command().Highlighted().size(), 3u) << "a focused group highlights all its elements";
    EXPECT_FALSE(Form().PagesVisible());

    Form().Expand(Form().Root().Children[0]);
    EXPECT_EQ(Form().Root().Children[0].Children[1].Text, "ID=" + std::to_string(l2->ID()));
    Form().Focus(&Form().Root().Children[1]);
    EXPECT_TRUE(Form().PagesVisible());
    EXPECT_EQ(Value(Form().General, "Тип"), "Круг");
    EXPECT_EQ(Value(Form().Geometry, "Радиус 1"), "2");
    EXPECT_EQ(Value(Form().Geometry, "Замкнутая"), "true");
    EXPECT_EQ(Command().Highlighted(), (std::vector<TPLElement*>{circle}));
}

TEST_F(ElementPropertiesTest, PagesOfALine) {
    SetInspectionDecimalSeparator(',');
    TPLElement* line = AddLine({0, 0, 0}, {1.23456, 2, 0});
    KeyIn("Elements Properties");
    Select({line});
    ASSERT_TRUE(Form().PagesVisible());
    EXPECT_EQ(Value(Form().General, "Тип"), "Отрезок");
    EXPECT_EQ(Value(Form().General, "Толщина линии"), std::to_string(line->LineWidth() - 1));
    EXPECT_EQ(Value(Form().General, "Стиль линии"), "Solid");
    EXPECT_EQ(Value(Form().Extended, "ID"), std::to_string(line->ID()));
    EXPECT_EQ(Value(Form().Extended, "Корректный"), "true");
    const TPropertyRow* end = Form().Geometry.Find("Конец");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->Value, "1,2346,2,0") << "the vector row rounds";
    ASSERT_EQ(end->Children.size(), 3u);
    EXPECT_EQ(end->Children[0].Value, "1,23456") << "its parts do not";
    EXPECT_FALSE(Form().Attributes.Visible);
    SetInspectionDecimalSeparator('.');
}

TEST_F(ElementPropertiesTest, EditsAreUndoneOneStepEach) {
    TPLElement* line = AddLine({0, 0, 0}, {10, 0, 0});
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
    EXPECT_NEAR(line->AlphaValue(), 0.65, 1e-6);
    EXPECT_EQ(Value(Form().General, "Цвет"), "5");
    EXPECT_EQ(Value(Form().General, "Толщина линии"), "15");
    EXPECT_EQ(Value(Form().General, "Прозрачность"), "35");
    EXPECT_EQ(UndoJournal(),
              (std::vector<std::string>{"Изменение цвета", "Изменение толщины линий", "Изменение прозрачности"}));
    Undo();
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
    OpenSecondDrawing(true);
    Form().Focus(&Form().Root().Children[0]);
    EXPECT_TRUE(Form().PagesVisible()) << "its values are still shown";
    EXPECT_FALSE(Form().CanEdit());
    const std::uint8_t color = line->Color();
    Form().ChooseColor(9);
    EXPECT_EQ(line->Color(), color);
}

TEST_F(ElementPropertiesTest, ClosingThePanelDropsTheHighlightAndTheRefresh) {
    TPLElement* a = AddLine({0, 0, 0}, {10, 0, 0});
    TPLElement* b = AddLine({0, 5, 0}, {10, 5, 0});
    KeyIn("Elements Properties");
    Select({a});
    ASSERT_EQ(Command().Highlighted().size(), 1u);
    GLRecorder gl = Paint();
    EXPECT_EQ(gl.Count("PushMatrix"), 1) << "the focused element is drawn highlighted";
    Command().PanelClosed();
    EXPECT_TRUE(Command().Highlighted().empty());
    Select({b});
    EXPECT_EQ(Form().Selection().size(), 1u);
    EXPECT_EQ(Form().Selection()[0], a) << "a closed panel does not follow the selection";
    KeyIn("Elements Properties");  // shown again
    EXPECT_EQ(Form().Selection()[0], b);
    EXPECT_EQ(Docked.size(), 2u);
}

TEST_F(ElementPropertiesTest, PlantCellAttributesSplitAtTheSeparator) {
    auto cell = std::make_unique<TKM3TCell>("Насос", TVector3D{0, 0, 0});
    cell->AddSubElement(std::make_unique<TPLLine>(TVector3D{0, 0, 0}, TVector3D{1, 0, 0}), true);
    cell->Attributes().AddAttribute("A", TVariant(), TVariant("1"), true);
    cell->Attributes().AddAttribute("B", TVariant(7), TVariant("два"), true);
    cell->Attributes().AddAttribute("---------класс", TVariant(), TVariant(), true);
    cell->Attributes().AddAttribute("C", TVariant(), TVariant(3), true);
    cell->Params().AddAttribute("P", TVariant(), TVariant(2.5), true);
    TPLElement* c = Add(std::move(cell));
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
    EXPECT_TRUE(Form().CatAttributes()->Children.empty());
}

TEST(LineStyleName, NamesTheKnownPatterns) {
    EXPECT_EQ(LineStyleName(0xFFFF), "Solid");
    EXPECT_EQ(LineStyleName(0x8888), "Dot");
    EXPECT_EQ(LineStyleName(0xFFF0), "ExtraLargeDash");
    EXPECT_EQ(LineStyleName(0x1234), "4660");
}

}  // namespace
}  // namespace cvp::test
