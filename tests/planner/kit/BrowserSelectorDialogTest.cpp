// The browser selector kind over a browser list read from test desktop entries.
#include "planner/kit/BrowserSelectorStyledDialog.h"
#include "planner/kit/KitTestApp.h"

#include "support/TempDir.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace cvp {
namespace {

class BrowserSelectorDialog : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureApplication(); }
    // The runner is shared beyond one test, and the one set below captures local variables by
    // reference. Clearing it keeps a later dialog from calling into a finished test.
    void TearDown() override { SetStyledDialogRunner(nullptr); }

    // Writes a desktop entry whose WebBrowser category gets it into the list. The stream is a
    // temporary that closes at the end of the statement, so the entry is complete before a list
    // reads it.
    void AddBrowser(const std::string& file, const std::string& name) {
        std::filesystem::create_directories(dir / "apps");
        std::ofstream(dir / "apps" / file)
            << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=true %u\nCategories=Network;WebBrowser;\n";
    }
    // The list is read from the entries present at this moment, so AddBrowser has to be called
    // first. The form takes over the list.
    std::unique_ptr<TBrowserSelectorStyledDialogForm> Make(const std::string& start) {
        TStyledDialogOptions o;
        o.AddMessage("Выберите браузер");
        o.AddButton("ОК", true);
        auto list = std::make_unique<Utils::TWebBrowserList>(std::vector<std::string>{(dir / "apps").string()});
        return CreateStyledDialog<TBrowserSelectorStyledDialogForm>(
            std::move(list), start, TStyledDialogBrowserSelectorFormSettings{}, TStyledDialogFormSettings{}, o);
    }

    test::TempDir dir;
};

TEST_F(BrowserSelectorDialog, OneRadioPerBrowserRecommendedMarkedAndStartChecked) {
    AddBrowser("a.desktop", "Alpha");
    AddBrowser("b.desktop", "Internet Explorer");
    AddBrowser("c.desktop", "Internet Explorer 11");
    auto d = Make("Alpha");
    ASSERT_EQ(d->RadioButtonCount(), 3);
    // Internet Explorer comes first although its file sorts second, and the mark is added to the
    // button text alone: SelectedBrowser returns the plain name.
    EXPECT_EQ(d->RadioButton(0)->text(), QStringLiteral("Internet Explorer (Рекомендуется)"));
    EXPECT_EQ(d->RadioButton(1)->text(), QStringLiteral("Alpha"));
    EXPECT_EQ(d->RadioButton(2)->text(), QStringLiteral("Internet Explorer 11")) << "only the exact name";
    EXPECT_TRUE(d->RadioButton(1)->isChecked());
    EXPECT_EQ(d->SelectedBrowser(), "Alpha");
    d->RadioButton(2)->click();
    EXPECT_EQ(d->SelectedBrowser(), "Internet Explorer 11");
    EXPECT_FALSE(d->RadioButton(1)->isChecked());
    // Stacked below the text, one line and a gap apart.
    const int line = d->MeasureTextHeight("A");
    EXPECT_EQ(d->RadioButton(0)->y(), d->GetIconBlockHeight() + d->GetTextBlockHeight() + 20);
    EXPECT_EQ(d->RadioButton(1)->y() - d->RadioButton(0)->y(), line + 15);
    // Three lines with two gaps of 15 between them, plus 20 above and 40 below.
    EXPECT_EQ(d->height(), d->GetFixedBlocksHeight() + 3 * line + 2 * 15 + 20 + 40);
}

TEST_F(BrowserSelectorDialog, UnknownStartChecksTheFirst) {
    AddBrowser("a.desktop", "Alpha");
    AddBrowser("b.desktop", "Beta");
    // "Gone" matches no entry, so the choice falls to the first button, and SelectedBrowser
    // reports that one instead of the unknown name.
    auto d = Make("Gone");
    EXPECT_TRUE(d->RadioButton(0)->isChecked());
    EXPECT_EQ(d->SelectedBrowser(), "Alpha");
}

TEST_F(BrowserSelectorDialog, NoBrowsersKeepsTheStartValue) {
    // No entry was added, so the apps folder does not even exist and the list is empty. The start
    // value survives, and the 20 and 40 pixel margins are left out along with the buttons.
    auto d = Make("Internet Explorer");
    EXPECT_EQ(d->RadioButtonCount(), 0);
    EXPECT_EQ(d->SelectedBrowser(), "Internet Explorer");
    EXPECT_EQ(d->height(), d->GetFixedBlocksHeight());
}

TEST_F(BrowserSelectorDialog, FrontEndWritesBackOnlyOnFirst) {
    std::string caption, text;
    int width = 0, height = 0;
    int press = 0;
    // The runner stands in for the modal loop: it notes what the user would see, clicks the button
    // chosen by press and returns the result the dialog recorded.
    SetStyledDialogRunner([&](TBaseStyledDialogForm& d) {
        caption = d.windowTitle().toStdString();
        text = d.TextBox()->text().toStdString();
        width = d.width();
        height = d.height();
        d.Button(press)->click();
        return d.ResultButton();
    });
    std::string browser = "Nobody";
    EXPECT_TRUE(StyledBrowserChoice(browser, sdatTalvir));
    EXPECT_EQ(caption, "Настройки браузера");
    EXPECT_EQ(text, "Выберите браузер для работы с проектом в ЦИМ:");
    EXPECT_EQ(width, 600);
    // No browser list is handed in here, and the height grows with the number of browsers, so it
    // is checked against a lower limit instead of an exact value.
    EXPECT_GE(height, 300);
    // The second button makes the call return false, and the caller's string must stay as it was.
    press = 1;
    browser = "Keep";
    EXPECT_FALSE(StyledBrowserSelector(browser, "1", "2", true, false, sdatNone));
    EXPECT_EQ(browser, "Keep");
}

}  // namespace
}  // namespace cvp
