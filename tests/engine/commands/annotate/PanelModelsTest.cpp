// The annotation panels as models: the style lists they show and the panel of "Place Dimension",
// which follows the command's settings.
#include "tests/engine/commands/annotate/AnnotateCommandSupport.h"

#include "engine/annotation/DimensionStyle.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/commands/annotate/CommandSupport.h"
#include "engine/commands/annotate/DimensionCommand.h"
#include "engine/commands/common/CommandSettings.h"

namespace cvp::test {
namespace {

class PanelModelsTest : public AnnotateCommandTest {
protected:
    void AddDimensionStyle(const std::string& name) {
        auto ds = std::make_shared<TDimensionStyle>();
        ds->SetName(name);
        Styles().DimensionStyles.AddObject(ds);
    }
};

TEST_F(PanelModelsTest, AStyleListShowsTheActiveNamedStyle) {
    AddDimensionStyle("Основной");
    AddDimensionStyle("Мелкий");
    const struct {
        const char* active;
        int shown;
    } cases[] = {{"Мелкий", 2}, {"Основной", 1}, {"", 0}};
    for (const auto& c : cases) {
        Styles().DimensionStyles.SetActive(c.active, false);
        const TPanelList list = StyleListOf(Styles().DimensionStyles);
        EXPECT_EQ(list.Items, (std::vector<std::string>{"<без стиля>", "Основной", "Мелкий"})) << c.active;
        EXPECT_EQ(list.ItemIndex, c.shown) << c.active;
    }
    // The entries name their styles; the first and those outside the list name none.
    const TPanelList list = StyleListOf(Styles().DimensionStyles);
    const struct {
        int entry;
        const char* style;
    } entries[] = {{0, ""}, {1, "Основной"}, {2, "Мелкий"}, {3, ""}, {-1, ""}};
    for (const auto& e : entries) EXPECT_EQ(StyleOfEntry(list, e.entry), e.style) << e.entry;
}

TEST_F(PanelModelsTest, TheDimensionPanelShowsAndSetsThePlacementSettings) {
    AddDimensionStyle("Основной");
    app().CommandManager().CommandsSettings.AddVariable("ActiveDimAlignment", TVariant(std::int64_t{2}));
    RegisterDimensionCommand(app().CommandManager());
    KeyIn("Place Dimension Linear");
    auto* cmd = ActiveAs<TPlaceDimensionCommand>();
    ASSERT_NE(cmd, nullptr);
    auto* panel = dynamic_cast<TPlaceDimensionPanel*>(cmd->UserForm());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Caption(), "Размерный элемент");
    EXPECT_EQ(panel->Alignment.ItemIndex, 2);
    EXPECT_EQ(panel->Alignment.Items.size(), 4u);
    EXPECT_EQ(panel->TextPlacement.Items, (std::vector<std::string>{"Автоматически", "Вручную"}));
    EXPECT_EQ(panel->Style.Items, (std::vector<std::string>{"<без стиля>", "Основной"}));
    // A choice on the panel is the command's setting, kept for the next start.
    int changes = 0;
    panel->OnChanged = [&changes] { ++changes; };
    panel->Control("Текст")->Apply(1);
    EXPECT_EQ(panel->TextPlacement.ItemIndex, 1);
    EXPECT_EQ(commands::NumberSetting("ActiveDimTextPlacement", 0), 1);
    panel->Control("Размещение")->Apply(7);
    EXPECT_EQ(panel->Alignment.ItemIndex, 3) << "the last alignment";
    panel->Control("Стиль")->Apply(1);
    EXPECT_EQ(panel->Style.ItemIndex, 1);
    EXPECT_EQ(Styles().DimensionStyles.ActiveObject()->Name(), "Основной");
    // A style added to the drawing shows in the list.
    AddDimensionStyle("Мелкий");
    Styles().DimensionStyles.SetActive("Мелкий", true);
    EXPECT_EQ(panel->Style.Items.back(), "Мелкий");
    EXPECT_GT(changes, 0);
}

}  // namespace
}  // namespace cvp::test
