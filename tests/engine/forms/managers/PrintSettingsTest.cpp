// The line print settings dialog: pattern runs and their labels, toggling steps, the multiplier
// and the reset, and what closing the dialog stores.
#include "engine/app/seams/SettingsStore.h"
#include "engine/forms/print/FormPrintSettings.h"
#include "tests/engine/forms/managers/ManagersTestSupport.h"

#include <QApplication>
#include <QScrollBar>
#include <QTabWidget>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>

namespace cvp::test {
namespace {

TEST(PatternRuns, SplitsAPatternIntoRunsFromStepZero) {
    struct TCase {
        std::uint16_t pattern;
        std::vector<std::pair<bool, int>> runs;
    };
    const TCase cases[] = {
        {0xFFFF, {{true, 16}}},
        {0x00FF, {{true, 8}, {false, 8}}},
        {0xFFCC, {{false, 2}, {true, 2}, {false, 2}, {true, 10}}},
        {0x0000, {{false, 16}}},
    };
    for (const TCase& c : cases) {
        std::vector<std::pair<bool, int>> got;
        for (const TPatternRun& r : PatternRuns(c.pattern)) got.emplace_back(r.Drawn, r.Steps);
        EXPECT_EQ(got, c.runs) << c.pattern;
    }
    EXPECT_EQ(PatternRunLabel(8, 2), "5.6 мм");
    EXPECT_EQ(PatternRunLabel(1, 1), "0.35 мм");
}

class PrintSettings : public ManagersTest {
protected:
    // The dialog on the style of the pattern, shown.
    TPrintSettingsForm& Dialog(std::uint16_t pattern) {
        App->AppStyles.LineStyles.resize(1);
        App->AppStyles.LineStyles[0] = TLineStyle{"Test", "Проба", pattern, 0x0F0F, 3};
        Form = std::make_unique<TPrintSettingsForm>();
        Form->show();
        return *Form;
    }
    void TearDown() override {
        Form.reset();
        ManagersTest::TearDown();
    }
    std::unique_ptr<TPrintSettingsForm> Form;
};

// A style's name as long as the program's own reads whole in the list, without scrolling to it, and
// so do the captions of the widths.
TEST_F(PrintSettings, TheStyleNamesReadWhole) {
    TPrintSettingsForm& d = Dialog(0xFFFF);
    App->AppStyles.LineStyles.push_back(TLineStyle{"DashLong", "Штриховая (длинные штрихи)", 0x0FFF, 0x0FFF, 1});
    App->AppStyles.LineStyles.push_back(
        TLineStyle{"LargeShortDash", "Штриховая(дл. и кор. штрихи)", 0xFF3C, 0xFF3C, 1});
    d.hide();
    d.show();
    QApplication::processEvents();
    ASSERT_EQ(d.StylesTL->topLevelItemCount(), 3);
    EXPECT_EQ(ClippedCells(*d.StylesTL), std::vector<std::string>{});
    EXPECT_EQ(d.StylesTL->horizontalScrollBar()->maximum(), 0) << "the names need no scrolling";
    d.Pages->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_EQ(ClippedCells(*d.TreeListPT), std::vector<std::string>{});
    EXPECT_EQ(d.TreeListPT->horizontalScrollBar()->maximum(), 0);
}

TEST_F(PrintSettings, EditsThePrintPatternOfAStyle) {
    TPrintSettingsForm& d = Dialog(0xFFFF);
    // Showing starts from the stored print pattern and multiplier, which differ from the screen's.
    EXPECT_EQ(App->AppStyles.LineStyles[0].AltPattern, 0x0F0F);
    EXPECT_EQ(d.active_pattern, 0x0F0F);
    EXPECT_EQ(d.scale, 3);
    EXPECT_EQ(d.sname, "Проба");
    EXPECT_TRUE(d.cxSpinEdit1->isEnabled());
    EXPECT_TRUE(d.btnReset->isEnabled());
    // Back to the screen pattern: solid, so the multiplier is off.
    d.btnResetClick();
    EXPECT_EQ(d.active_pattern, 0xFFFF);
    EXPECT_FALSE(d.cxSpinEdit1->isEnabled());
    EXPECT_FALSE(d.btnReset->isEnabled());

    d.PatternPBMouseDown(5, 3 * 16 + 4);
    EXPECT_EQ(d.active_pattern, 0xFFFF & ~(1u << 3));
    EXPECT_EQ(App->AppStyles.LineStyles[0].AltPattern, d.active_pattern);
    EXPECT_TRUE(d.cxSpinEdit1->isEnabled());
    EXPECT_TRUE(d.btnReset->isEnabled());
    // Clicks beside the steps or below the last one change nothing.
    for (const auto& [x, y] : std::initializer_list<std::pair<int, int>>{{5, 260}, {40, 20}}) {
        d.PatternPBMouseDown(x, y);
        EXPECT_EQ(d.active_pattern, 0xFFFF & ~(1u << 3));
    }
    d.cxSpinEdit1->setValue(4);
    EXPECT_EQ(d.scale, 4);
    d.btnResetClick();
    EXPECT_EQ(d.active_pattern, 0xFFFF);
    EXPECT_EQ(d.scale, 1);
    EXPECT_FALSE(d.btnReset->isEnabled());
}

TEST_F(PrintSettings, ClosingStoresWidthsPatternsAndMultipliers) {
    TPrintSettingsForm& d = Dialog(0x00FF);
    d.cxSpinEdit1->setValue(2);
    // Step 15 set on the stored print pattern 0x0F0F.
    d.PatternPBMouseDown(1, 15 * 16);
    d.TreeListPT->topLevelItem(0)->setText(1, "0.25");
    d.accept();
    EXPECT_FLOAT_EQ(App->RenderSettings.LineWidthsMapping[0], 0.25f);
    EXPECT_EQ(App->AppStyles.LineStyles[0].AltPattern, 0x8F0F);
    EXPECT_EQ(App->AppStyles.LineStyles[0].ScaleFactor, 2);
    // Opened and closed again without edits: the stored print pattern stays.
    d.show();
    d.accept();
    EXPECT_EQ(App->AppStyles.LineStyles[0].AltPattern, 0x8F0F);
    EXPECT_EQ(App->AppStyles.LineStyles[0].ScaleFactor, 2);
    Start();
    EXPECT_FLOAT_EQ(App->RenderSettings.LineWidthsMapping[0], 0.25f);
    ASSERT_FALSE(App->AppStyles.LineStyles.empty());
    EXPECT_EQ(App->AppStyles.LineStyles[0].AltPattern, 0x8F0F);
    EXPECT_EQ(App->AppStyles.LineStyles[0].ScaleFactor, 2);
}

}  // namespace
}  // namespace cvp::test
