// The styled dialog base: layout arithmetic, buttons, highlight, result and closing rules.
#include "planner/kit/BaseStyledDialog.h"
#include "planner/kit/KitStyle.h"
#include "planner/kit/KitTestApp.h"

#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace cvp {
namespace {

// A test first fills settings and options and then calls Make, which builds the dialog from them.
// SetUp resets both, so each test changes only what it is about.
class StyledDialogBase : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureApplication();
        settings.SetDefaultValues();
        options.SetDefaultValues();
    }
    std::unique_ptr<TBaseStyledDialogForm> Make() {
        return CreateStyledDialog<TBaseStyledDialogForm>(settings, options);
    }
    // The key is sent directly to the widget and handled before the call returns, so no focus or
    // event loop is needed.
    static void PressEscape(QWidget& w) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &press);
    }

    TStyledDialogFormSettings settings;
    TStyledDialogOptions options;
};

TEST_F(StyledDialogBase, OptionsRecordHelpers) {
    options.AddButton("A", true);
    options.AddButton("B", false);
    EXPECT_EQ(options.ButtonCaptions, (std::vector<std::string>{"A", "B"}));
    // Highlighting is recorded by caption and not by index, so the caption is what later ties it
    // to a button.
    EXPECT_EQ(options.HighlightedButtons, (std::vector<std::string>{"A"}));
    options.AddMessage("one");
    options.AddMessage("two");
    options.SetMessage("");
    EXPECT_EQ(options.Messages.size(), 2u) << "an empty text leaves the lines";
    options.SetMessage("only");
    EXPECT_EQ(options.Messages, (std::vector<std::string>{"only"}));
    options.SetDefaultValues();
    EXPECT_TRUE(options.ButtonCaptions.empty());
    EXPECT_TRUE(options.Messages.empty());
    EXPECT_EQ(options.IconType, sditNone);
    TStyledDialogFormSettings s;
    // A value far from the default, to show that SetDefaultValues really overwrites it.
    s.FormWidth = 1;
    s.SetDefaultValues();
    EXPECT_EQ(s.FormWidth, 400);
    EXPECT_EQ(s.PanelHeight, 50);
    EXPECT_TRUE(s.ButtonAutoWidth);
}

TEST_F(StyledDialogBase, NoTextNoIconTakeNoHeight) {
    options.AddButton("OK", true);
    auto d = Make();
    // With neither text nor icon both widgets are hidden and their blocks count as 0, which leaves
    // the 50 of the button panel as the whole height.
    EXPECT_TRUE(d->TextBox()->isHidden());
    EXPECT_TRUE(d->IconImage()->isHidden());
    EXPECT_EQ(d->GetIconBlockHeight(), 0);
    EXPECT_EQ(d->GetTextBlockHeight(), 0);
    EXPECT_EQ(d->height(), 50) << "only the button panel";
    EXPECT_EQ(d->width(), 400);
}

TEST_F(StyledDialogBase, BlocksStackTopToBottom) {
    options.IconType = sditWarning;
    options.AddMessage("Первая строка");
    options.AddMessage("Вторая строка");
    options.AddButton("OK", false);
    auto d = Make();
    ASSERT_FALSE(d->IconImage()->isHidden());
    EXPECT_EQ(d->TextBox()->text(), QStringLiteral("Первая строка\nВторая строка"));
    // The icon starts 20 below the top, so its block is its height plus 20. The text starts
    // another 20 below that block and is 400 - 2 * 30 = 340 wide.
    EXPECT_EQ(d->IconImage()->y(), 20);
    EXPECT_EQ(d->IconImage()->x(), (d->width() - d->IconImage()->width()) / 2);
    EXPECT_EQ(d->GetIconBlockHeight(), d->IconImage()->height() + 20);
    EXPECT_EQ(d->TextBox()->y(), d->GetIconBlockHeight() + 20);
    EXPECT_EQ(d->TextBox()->width(), 400 - 60);
    EXPECT_GE(d->TextBox()->height(), 2 * d->MeasureTextHeight("A")) << "two lines fit";
    EXPECT_EQ(d->height(), d->GetFixedBlocksHeight());
    // The panel must end exactly at the lower edge of the form, with no gap and no overlap.
    EXPECT_EQ(d->ButtonPanel()->y() + d->ButtonPanel()->height(), d->height());
}

TEST_F(StyledDialogBase, LineBreaksAndSeparatorsShowNoGlyph) {
    // The texts of the messages break their lines with CR LF (and a server's text may hold a lone
    // CR); the login's error texts put U+001F before their line feed.
    settings.TextBoxAutoSize = true;
    // Three kinds of break in one text: U+001F before a line feed, CR LF, and a lone CR. Each must
    // become a single line feed and the U+001F must vanish, so three breaks give four lines. CR LF
    // counted as two would add an empty line.
    options.AddMessage("Произошла ошибка при подключении к источнику\x1F\nсервер не отвечает\r\nи\rповторите позже");
    options.AddButton("OK", true);
    auto d = Make();
    EXPECT_EQ(d->TextBox()->text(),
              QStringLiteral("Произошла ошибка при подключении к источнику\nсервер не отвечает\nи\nповторите позже"));
    EXPECT_GE(d->TextBox()->height(), 4 * d->MeasureTextHeight("A")) << "four lines fit";
    // The box is as wide as the longest line, which has no glyph at its end.
    EXPECT_EQ(
        d->TextBox()->width(),
        d->MeasureTextWidth(QStringLiteral("Произошла ошибка при подключении к источнику"), &d->TextBox()->font()) + 2);
}

TEST_F(StyledDialogBase, FormHeightKeepsPanelAtBottom) {
    // A set height wins over the height of the content. The panel keeps its 50 at the bottom and
    // so starts at 300 - 50 = 250.
    settings.FormHeight = 300;
    options.AddMessage("text");
    options.AddButton("OK", false);
    auto d = Make();
    EXPECT_EQ(d->height(), 300);
    EXPECT_EQ(d->ButtonPanel()->geometry(), QRect(0, 250, d->width(), 50));
}

TEST_F(StyledDialogBase, ButtonsPlacedByAlignment) {
    struct Case {
        TStyledDialogHorizontalAlign align;
        int firstLeft;
    };
    // Two buttons of 150 with a gap of 10 on a panel of 400.
    for (const Case& c : {Case{sdhaLeft, 10}, Case{sdhaCenter, (400 - 310) / 2}, Case{sdhaRight, 400 - 310 - 10}}) {
        settings.ButtonAlign = c.align;
        // The options outlive the round, so without this reset the second round would have four
        // buttons.
        options.SetDefaultValues();
        options.AddButton("A", false);
        options.AddButton("B", false);
        auto d = Make();
        ASSERT_EQ(d->ButtonCount(), 2);
        EXPECT_EQ(d->Button(0)->width(), 150);
        // 150 + 10 + 150 = 310. On a panel of 400 the first button therefore starts at 10, 45 or
        // 80 for left, centre and right.
        EXPECT_EQ(d->GetButtonsWidth(), 310);
        EXPECT_EQ(d->Button(0)->x(), c.firstLeft);
        EXPECT_EQ(d->Button(1)->x(), c.firstLeft + 160);
        EXPECT_EQ(d->Button(0)->y(), 10);
    }
}

TEST_F(StyledDialogBase, LongCaptionWidensButtonAndForm) {
    const std::string longCaption(60, 'W');
    options.AddButton(longCaption, false);
    options.AddButton("B", false);
    auto d = Make();
    // A caption needs its text width plus 40; a button grows to that when it exceeds the usual
    // 150.
    const int expected = d->MeasureTextWidth(QString::fromStdString(longCaption)) + 40;
    EXPECT_EQ(d->Button(0)->width(), expected);
    // The form must hold both buttons, the gap of 10 and 10 at either end, but it never falls
    // below the set width of 400.
    EXPECT_EQ(d->width(), std::max(400, expected + 10 + 150 + 20));
    // Shows that the caption was long enough for the widening to decide, and not the minimum of
    // 400.
    EXPECT_GT(d->width(), 400);
}

TEST_F(StyledDialogBase, AutoSizedTextWidensForm) {
    settings.TextBoxAutoSize = true;
    options.AddMessage(std::string(80, 'M'));
    auto d = Make();
    EXPECT_GT(d->width(), 400);
    // The text box grows with its text, and the form follows with a margin of 30 on both sides.
    EXPECT_EQ(d->width(), d->TextBox()->width() + 60);
    EXPECT_EQ(d->TextBox()->x(), 30);
}

TEST_F(StyledDialogBase, HighlightIgnoresCaseAndCoversDuplicates) {
    options.ButtonCaptions = {"Да", "нет", "Нет"};
    // One entry highlights both buttons whose captions differ from it only in case, here in
    // Cyrillic letters.
    options.HighlightedButtons = {"НЕТ"};
    auto d = Make();
    EXPECT_FALSE(d->Button(0)->property("highlighted").toBool());
    EXPECT_TRUE(d->Button(1)->property("highlighted").toBool());
    EXPECT_TRUE(d->Button(2)->property("highlighted").toBool());
    EXPECT_FALSE(d->Button(0)->autoDefault()) << "no button takes Return itself: the dialog gives it";
    // Two buttons are highlighted, so the order in the row decides: index 1 comes before 2.
    EXPECT_EQ(d->DefaultButton(), d->Button(1)) << "Return's button is the first highlighted one";
}

TEST_F(StyledDialogBase, ClickGivesIndexAndEscapeGivesMinusOne) {
    options.AddButton("A", false);
    options.AddButton("B", false);
    auto d = Make();
    // -1 stands for "no button", both before a click and after Escape. Callers can thus tell a
    // cancelled dialog from button 0.
    EXPECT_EQ(d->ResultButton(), -1);
    d->Button(1)->click();
    EXPECT_EQ(d->ResultButton(), 1);
    EXPECT_EQ(d->result(), QDialog::Accepted);

    // A second dialog from the same options, since the first already has a result.
    auto e = Make();
    e->show();
    PressEscape(*e);
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(e->ResultButton(), -1);
}

TEST_F(StyledDialogBase, DenyCloseRefusesEscapeAndCloseBox) {
    settings.FormDenyClose = true;
    options.AddButton("A", false);
    auto d = Make();
    // Denying the close also takes the close box away, but the checks below still call close()
    // directly, as a window can be asked to close in other ways.
    EXPECT_FALSE(d->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    d->show();
    PressEscape(*d);
    EXPECT_TRUE(d->isVisible());
    d->close();
    EXPECT_TRUE(d->isVisible());
    // A button must get through the refusal, otherwise the dialog could not be left at all.
    d->Button(0)->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->ResultButton(), 0);
}

TEST_F(StyledDialogBase, NoButtonsStillHasPanel) {
    options.AddMessage("x");
    auto d = Make();
    EXPECT_EQ(d->ButtonCount(), 0);
    // The panel keeps its height even when it is empty, so the layout below the text is the same
    // with and without buttons.
    EXPECT_EQ(d->ButtonPanel()->height(), 50);
    EXPECT_EQ(d->GetButtonsWidth(), 0);
}

TEST_F(StyledDialogBase, ChangeCaptionAndEnableIgnoreBadIndex) {
    options.AddButton("A", false);
    options.AddButton("B", false);
    auto d = Make();
    const std::string longCaption(50, 'W');
    d->ChangeButtonCaption(longCaption, 0);
    EXPECT_EQ(d->Button(0)->text(), QString::fromStdString(longCaption));
    EXPECT_GT(d->Button(0)->width(), 150);
    // A longer caption widens the first button beyond 150, so the second has to move right to keep
    // the gap of 10.
    EXPECT_EQ(d->Button(1)->x(), d->Button(0)->x() + d->Button(0)->width() + 10) << "row placed again";
    // With two buttons, 2 is the first index past the end and -1 lies before the start. Both calls
    // must return without reaching a button.
    d->ChangeButtonCaption("x", 2);
    d->ChangeButtonCaption("x", -1);
    d->SetButtonEnabled(false, 1);
    EXPECT_FALSE(d->Button(1)->isEnabled());
    // An index out of range must not fall back to some other button, so the first stays enabled.
    d->SetButtonEnabled(false, 5);
    EXPECT_TRUE(d->Button(0)->isEnabled());
}

TEST_F(StyledDialogBase, BackgroundByApplication) {
    for (auto app : {sdatNone, sdatVexa, sdatTalvir, sdatQuorlin}) {
        options.ApplicationType = app;
        auto d = Make();
        // Two of the four application types bring a background picture; it is placed against the
        // right edge of the form.
        const bool shown = app == sdatVexa || app == sdatTalvir;
        EXPECT_EQ(!d->BGImage()->isHidden(), shown);
        if (shown) {
            EXPECT_EQ(d->BGImage()->x() + d->BGImage()->width(), d->width());
        }
    }
}

TEST(KitStyle, FontFamilyFallsBackWhenMissing) {
    test::EnsureApplication();
    EXPECT_EQ(KitFontFamilySetting(), QStringLiteral("Segoe UI"));
    // The setting is the family asked for, while KitFontFamily answers with the one in use. A
    // family that is not installed gives the fallback, which itself has to be present on the
    // machine running the test.
    SetKitFontFamily(QStringLiteral("No Such Family 12345"));
    EXPECT_EQ(KitFontFamily(), QStringLiteral("DejaVu Sans"));
    // Puts the default back, which also keeps the made-up family from reaching the tests that run
    // later.
    SetKitFontFamily(QString());
    EXPECT_EQ(KitFontFamilySetting(), QStringLiteral("Segoe UI"));
    EXPECT_TRUE(KitStyleSheet().contains(QStringLiteral("rgb(70,73,88)")));
    EXPECT_TRUE(KitStyleSheet().contains(QStringLiteral("rgb(63,154,255)")));
}

}  // namespace
}  // namespace cvp

namespace cvp {
namespace {

TEST(StyledDialogPainting, HighlightedButtonIsBlueOnTheDarkForm) {
    test::EnsureApplication();
    TStyledDialogOptions o;
    o.AddMessage("text");
    o.AddButton("Да", true);
    o.AddButton("Нет", false);
    auto d = CreateStyledDialog<TBaseStyledDialogForm>(TStyledDialogFormSettings{}, o);
    // grab() renders the dialog into an image without its being shown on screen.
    const QImage image = d->grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QPushButton* yes = d->Button(0);
    // The point lies near the button's left edge, clear of the caption. It is mapped to the dialog
    // because the image covers the whole dialog.
    const QPoint inYes = yes->mapTo(d.get(), QPoint(8, yes->height() / 2));
    EXPECT_EQ(QColor(image.pixel(inYes)), KitColors::BlueButton);
    EXPECT_EQ(QColor(image.pixel(5, 5)), KitColors::WindowBackground);
    // The buttons start 10 below the panel's top, so 2 pixels in shows the panel's own colour.
    const QPoint inPanel = d->ButtonPanel()->mapTo(d.get(), QPoint(2, 2));
    EXPECT_EQ(QColor(image.pixel(inPanel)), KitColors::ButtonPanel);
}

// Radio buttons and check boxes on the kit's dark window: each state's indicator stands out.
TEST(StyledDialogPainting, IndicatorsShowInEveryStateOnTheDarkForm) {
    test::EnsureApplication();
    QDialog d;
    ApplyKitStyle(d);
    auto* layout = new QVBoxLayout(&d);
    struct TCase {
        QAbstractButton* button;
        bool checked, enabled;
    };
    const TCase cases[] = {
        {new QRadioButton(QStringLiteral("radio"), &d), false, true},
        {new QRadioButton(QStringLiteral("radio"), &d), true, true},
        {new QRadioButton(QStringLiteral("radio"), &d), false, false},
        {new QCheckBox(QStringLiteral("check"), &d), false, true},
        {new QCheckBox(QStringLiteral("check"), &d), true, true},
        {new QCheckBox(QStringLiteral("check"), &d), true, false},
    };
    for (const TCase& c : cases) {
        // Radio buttons under one parent exclude each other by default, so checking one would
        // change the state of the rest. Each case needs its own state.
        c.button->setAutoExclusive(false);
        c.button->setChecked(c.checked);
        c.button->setEnabled(c.enabled);
        layout->addWidget(c.button);
    }
    d.resize(200, 240);
    const QImage image = d.grab().toImage();
    // The distance between two colours is the sum of their channel differences, from 0 to 765.
    // Below, more than 90 from the background counts as visible, and at most 20 from the blue
    // counts as blue.
    auto differs = [](const QColor& a, const QColor& b, int by) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > by;
    };
    for (const TCase& c : cases) {
        const QString what = QStringLiteral("%1 checked %2 enabled %3")
                                 .arg(c.button->metaObject()->className())
                                 .arg(c.checked)
                                 .arg(c.enabled);
        // The indicator lies left of the caption.
        const QRect area(c.button->mapTo(&d, QPoint(0, 0)), QSize(18, c.button->height()));
        int edge = 0, blue = 0, white = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor px(image.pixel(x, y));
                // Each comparison adds 1 when it is true, so the sums are numbers of pixels.
                edge += differs(px, KitColors::WindowBackground, 90);
                blue += !differs(px, c.enabled ? KitColors::BlueButton : KitColors::BlueButtonDisabled, 20);
                white += px.red() > 230 && px.green() > 230 && px.blue() > 230;
            }
        EXPECT_GT(edge, 20) << what.toStdString();
        // Blue must be there exactly when the button is checked. A disabled button is measured
        // against the disabled blue, so it too has to show its tick.
        EXPECT_EQ(blue > 8, c.checked) << what.toStdString();
        if (c.checked && c.enabled && qobject_cast<QCheckBox*>(c.button)) {
            EXPECT_GT(white, 6) << "the check mark";
        }
    }
    // A disabled caption is greyed, an enabled one white.
    auto whiteInCaption = [&](const QAbstractButton* b) {
        int n = 0;
        // Starts 20 pixels in, past the indicator, whose white check mark would otherwise be
        // counted as caption.
        const QPoint at = b->mapTo(&d, QPoint(20, 0));
        for (int y = at.y(); y < at.y() + b->height(); ++y)
            for (int x = at.x(); x < at.x() + b->width() - 20; ++x) n += QColor(image.pixel(x, y)).lightness() > 240;
        return n;
    };
    // Both are unchecked radio buttons with the same caption and differ only in being enabled, so
    // the difference in white pixels comes from the caption's colour.
    EXPECT_GT(whiteInCaption(cases[0].button), 10);
    EXPECT_EQ(whiteInCaption(cases[2].button), 0);
}

}  // namespace
}  // namespace cvp
