// The styled dialog kinds and the front end, driven through the dialog runner.
#include "planner/kit/AboutStyledDialog.h"
#include "planner/kit/ComboBoxStyledDialog.h"
#include "planner/kit/InputStyledDialog.h"
#include "planner/kit/KitTestApp.h"
#include "planner/kit/LinkStyledDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace cvp {
namespace {

// Replaces the modal run by a script for the test's lifetime and records what was shown.
class ScriptedRunner {
public:
    // The script is copied into the runner, but the record is written through this, so the object
    // has to stay alive and in place while its runner is installed. What the script returns
    // becomes the result of the dialog run, and the routines under test work out their answer from
    // it.
    explicit ScriptedRunner(std::function<int(TBaseStyledDialogForm&)> script) {
        previous = SetStyledDialogRunner([this, script](TBaseStyledDialogForm& d) {
            ++runs;
            caption = d.windowTitle().toStdString();
            // isHidden reads the widget's own hide flag, so it works for a dialog that is not on
            // screen, where isVisible would be false for its children. A hidden text box is
            // recorded as an empty string.
            text = d.TextBox()->isHidden() ? std::string() : d.TextBox()->text().toStdString();
            // The two vectors are appended to, not replaced: a second run under the same runner
            // adds its buttons behind the first ones. Caption, text, width and icon hold the last
            // run only.
            for (int i = 0; i < d.ButtonCount(); ++i) {
                buttons.push_back(d.Button(i)->text().toStdString());
                highlighted.push_back(d.Button(i)->property("highlighted").toBool());
            }
            width = d.width();
            iconShown = !d.IconImage()->isHidden();
            return script(d);
        });
    }
    // Puts back the runner found at construction. Nested instances unwind in the right order
    // because locals are destroyed in reverse.
    ~ScriptedRunner() { SetStyledDialogRunner(previous); }

    int runs = 0;
    std::string caption, text;
    std::vector<std::string> buttons;
    std::vector<bool> highlighted;
    int width = 0;
    bool iconShown = false;

private:
    TStyledDialogRunner previous;
};

// Goes through click() so that the dialog's own handling sets the result, which is returned
// instead of the index. Qt ignores click() on a disabled button, so the result then stays what it
// was.
int Press(TBaseStyledDialogForm& d, int index) {
    d.Button(index)->click();
    return d.ResultButton();
}

class StyledDialogKinds : public ::testing::Test {
protected:
    // Qt needs an application object before the first widget is constructed, and each test here
    // builds dialogs.
    void SetUp() override { test::EnsureApplication(); }
};

TEST_F(StyledDialogKinds, InputFirstButtonFollowsText) {
    TStyledDialogFormSettings s;
    TStyledDialogOptions o;
    o.AddButton("ОК", true);
    o.AddButton("Отмена", false);
    o.SetMessage("Имя");
    TStyledDialogInputFormSettings in;
    // The dialog is only constructed, not run, so these checks read the state that construction
    // leaves.
    auto d = CreateStyledDialog<TInputStyledDialogForm>("старое", in, s, o);
    EXPECT_EQ(d->EditMessage(), "старое");
    EXPECT_TRUE(d->TextEdit()->hasSelectedText());
    EXPECT_TRUE(d->Button(0)->isEnabled());
    // clear() and setText() emit textChanged at once, so the button can be checked straight after
    // them without an event loop.
    d->TextEdit()->clear();
    EXPECT_FALSE(d->Button(0)->isEnabled());
    d->TextEdit()->setText("x");
    EXPECT_TRUE(d->Button(0)->isEnabled());
    // The edit sits below the text and the height includes it.
    EXPECT_EQ(d->TextEdit()->y(), d->GetIconBlockHeight() + d->GetTextBlockHeight());
    EXPECT_EQ(d->TextEdit()->x(), 30);
    // The height is the sum of the fixed blocks, the edit and 25 more: blocks of 150 and an edit
    // of 22 would give 197.
    EXPECT_EQ(d->height(), d->GetFixedBlocksHeight() + d->TextEdit()->height() + 25);

    auto empty = CreateStyledDialog<TInputStyledDialogForm>("", in, s, o);
    EXPECT_FALSE(empty->Button(0)->isEnabled()) << "an empty start text disables the first button";
}

TEST_F(StyledDialogKinds, ComboBoxListAndFirstButton) {
    TStyledDialogFormSettings s;
    TStyledDialogOptions o;
    o.AddButton("ОК", true);
    TStyledDialogComboBoxFormSettings cs;
    TStyledDialogComboBoxOptions co;
    co.Items = {"a"};
    co.SetDefaultValues();
    EXPECT_EQ(co.Items.size(), 1u) << "defaults leave the items";
    // CopyItemsFrom and AddItem append to what is there: "a" grows to "a", "b", "c", "d". That
    // gives the count of 4, and the initial text "c" is found at index 2.
    co.CopyItemsFrom({"b", "c"});
    co.AddItem("d");
    co.ReadOnly = true;
    co.InitialText = "c";
    auto d = CreateStyledDialog<TComboBoxStyledDialogForm>(cs, co, s, o);
    ASSERT_EQ(d->ComboBox()->count(), 4);
    EXPECT_FALSE(d->ComboBox()->isEditable());
    EXPECT_EQ(d->SelectedIndex(), 2);
    EXPECT_EQ(d->EditMessage(), "c");

    // The options object is reused, so its four items are still there. The empty entry goes in
    // front of them at index 0, which makes 5.
    co.HaveEmptyItem = true;
    co.ReadOnly = false;
    co.InitialText.clear();
    auto e = CreateStyledDialog<TComboBoxStyledDialogForm>(cs, co, s, o);
    ASSERT_EQ(e->ComboBox()->count(), 5);
    EXPECT_EQ(e->ComboBox()->itemText(0), QString());
    EXPECT_TRUE(e->ComboBox()->isEditable());
    // A text is set first so that emptying it is a real change. Setting an already empty edit to
    // "" would emit no signal and the check would prove nothing.
    e->ComboBox()->setEditText("zz");
    e->ComboBox()->setEditText("");
    EXPECT_TRUE(e->Button(0)->isEnabled()) << "an empty entry is a valid choice";

    co.HaveEmptyItem = false;
    auto f = CreateStyledDialog<TComboBoxStyledDialogForm>(cs, co, s, o);
    f->ComboBox()->setEditText("zz");
    EXPECT_TRUE(f->Button(0)->isEnabled());
    f->ComboBox()->setEditText("");
    EXPECT_FALSE(f->Button(0)->isEnabled());
}

TEST_F(StyledDialogKinds, MessagesAndQuestionsFillTheRecords) {
    {
        ScriptedRunner r([](TBaseStyledDialogForm& d) { return Press(d, 0); });
        StyledMessageOk("Заголовок", "Текст", sditError, sdatTalvir);
        EXPECT_EQ(r.runs, 1);
        EXPECT_EQ(r.caption, "Заголовок");
        EXPECT_EQ(r.text, "Текст");
        EXPECT_EQ(r.buttons, (std::vector<std::string>{"ОК"}));
        EXPECT_EQ(r.highlighted, (std::vector<bool>{true}));
        EXPECT_TRUE(r.iconShown);
    }
    {
        ScriptedRunner r([](TBaseStyledDialogForm& d) { return Press(d, 0); });
        // The false and the 600 have to reach the form: the single button is then not highlighted
        // and the dialog is 600 wide.
        StyledMessage("c", "t", "Закрыть", false, 600, sdatNone);
        EXPECT_EQ(r.width, 600);
        EXPECT_EQ(r.highlighted, (std::vector<bool>{false}));
    }
    struct Case {
        int press;  // -1: closed without a button
        bool expected;
    };
    // Each way of ending the dialog is played against three routines. Only button 0 gives true;
    // the second button and closing without a button both give false.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{-1, false}}) {
        ScriptedRunner r([&](TBaseStyledDialogForm& d) { return c.press < 0 ? -1 : Press(d, c.press); });
        EXPECT_EQ(StyledConfirmYesNo("c", "t", sditConfirmation, false, sdatTalvir), c.expected);
        // Compared before the next two calls, which run under the same runner and would append
        // their own buttons to these.
        EXPECT_EQ(r.buttons, (std::vector<std::string>{"Да", "Нет"}));
        EXPECT_EQ(r.highlighted, (std::vector<bool>{true, false}));
        EXPECT_EQ(StyledConfirmOkCancel("c", "t", sditWarning, 500, sdatTalvir), c.expected);
        EXPECT_EQ(StyledQuestion("c", "t", "A", "B", false, true, sditNone, true, sdatNone), c.expected);
    }
}

TEST_F(StyledDialogKinds, InputRoutinesWriteBackOnlyOnFirst) {
    {
        ScriptedRunner r([](TBaseStyledDialogForm& d) {
            // The runner hands over the base type. static_cast does not check the real one, so a
            // script must match the kind of dialog that its routine creates.
            static_cast<TInputStyledDialogForm&>(d).TextEdit()->setText("новое");
            return Press(d, 0);
        });
        std::string text = "старое";
        EXPECT_TRUE(StyledInputOkCancel(text, "Имя", "Введите имя", sdatTalvir));
        EXPECT_EQ(text, "новое");
        EXPECT_EQ(r.text, "Введите имя");
        EXPECT_FALSE(r.iconShown);
    }
    // The entry is changed before the dialog ends, so an unchanged variable shows that the routine
    // dropped the edit, both for the second button and for a close without one.
    for (int press : {1, -1}) {
        ScriptedRunner r([press](TBaseStyledDialogForm& d) {
            static_cast<TInputStyledDialogForm&>(d).TextEdit()->setText("новое");
            return press < 0 ? -1 : Press(d, press);
        });
        std::string text = "старое";
        EXPECT_FALSE(StyledInput(text, "c", "m", "Да", "Нет", true, false, sdatNone));
        EXPECT_EQ(text, "старое");
    }
    {
        // The runner itself writes the entry back whatever the result.
        ScriptedRunner r([](TBaseStyledDialogForm& d) {
            static_cast<TInputStyledDialogForm&>(d).TextEdit()->setText("");
            return -1;
        });
        std::string text = "старое";
        EXPECT_EQ(ExecuteInputStyledDialog(text, {}, {}, {}), -1);
        EXPECT_EQ(text, "");
    }
}

TEST_F(StyledDialogKinds, ComboBoxRoutinesChooseFromFixedList) {
    ScriptedRunner r([](TBaseStyledDialogForm& d) {
        auto& c = static_cast<TComboBoxStyledDialogForm&>(d);
        EXPECT_FALSE(c.ComboBox()->isEditable());
        EXPECT_EQ(c.EditMessage(), "Б");
        // Index 2 of the list "А", "Б", "В" is "В", which the routine writes back because button 0
        // ends the dialog.
        c.ComboBox()->setCurrentIndex(2);
        return Press(d, 0);
    });
    std::string text = "Б";
    EXPECT_TRUE(StyledComboBoxOkCancel(text, {"А", "Б", "В"}, "c", "m", sdatTalvir));
    EXPECT_EQ(text, "В");

    // Installed on top of r, which is still alive. At the end of the test this one is destroyed
    // first and hands back r's runner, then r hands back the one before it.
    ScriptedRunner cancel([](TBaseStyledDialogForm& d) {
        static_cast<TComboBoxStyledDialogForm&>(d).ComboBox()->setCurrentIndex(0);
        return -1;
    });
    text = "Б";
    // The script did select "А", but a result of -1 leaves the caller's text alone.
    EXPECT_FALSE(StyledComboBox(text, {"А", "Б"}, "c", "m", "1", "2", true, false, sdatNone));
    EXPECT_EQ(text, "Б");
}

TEST_F(StyledDialogKinds, LinkOpensOnlyWebAddresses) {
    std::vector<std::pair<std::string, std::string>> opened;
    // Records the browser and address pair and reports success, so the click below starts no
    // program.
    TUrlOpener previous = SetStyledLinkUrlOpener([&](const std::string& b, const std::string& u) {
        opened.emplace_back(b, u);
        return true;
    });
    TStyledDialogLinkOptions lo;
    // The defaults are read before they are overwritten. The default link has nothing after the
    // scheme, so by the table below it does not count as a web address.
    EXPECT_EQ(lo.UrlLink, "http://");
    EXPECT_EQ(lo.BrowserName, "Internet Explorer");
    lo.UrlCaption = "Объект";
    lo.UrlLink = "https://host/objects?id=1";
    lo.BrowserName = "Firefox";
    TStyledDialogOptions o;
    o.AddMessage("text");
    auto d = CreateStyledDialog<TLinkStyledDialog>(TStyledDialogLinkFormSettings{}, lo, TStyledDialogFormSettings{}, o);
    EXPECT_EQ(d->LinkCaptionLabel()->text(), QStringLiteral("Ссылка на объект:"));
    EXPECT_EQ(d->LinkLabel()->text(), QStringLiteral("Объект"));
    EXPECT_EQ(d->LinkLabel()->toolTip(), QStringLiteral("https://host/objects?id=1"));
    // The link starts 5 pixels after the end of its caption: a caption at 30 with a width of 100
    // puts it at 135.
    EXPECT_EQ(d->LinkLabel()->x(), d->LinkCaptionLabel()->x() + d->LinkCaptionLabel()->width() + 5);
    EXPECT_EQ(d->LinkLabel()->y(), d->GetIconBlockHeight() + d->GetTextBlockHeight() + 10);
    d->LinkLabelClick();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (std::pair<std::string, std::string>{"Firefox", "https://host/objects?id=1"}));
    // Restored before the last check, which has to meet the opener that was there before: the
    // recorder above returns true for any address.
    SetStyledLinkUrlOpener(previous);

    struct Case {
        const char* url;
        bool ok;
    };
    for (const Case& c : {Case{"http://a", true}, Case{"HTTPS://a/b?c=d", true}, Case{"http://", false},
                          Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
                          Case{"http://a\nb", false}, Case{"http://a b", false}, Case{"-http://a", false}})
        EXPECT_EQ(IsWebUrl(c.url), c.ok) << c.url;
    EXPECT_FALSE(OpenStyledLinkUrl("x", "file:///etc/passwd")) << "the default opener refuses other schemes";
}

TEST_F(StyledDialogKinds, AboutShowsTitleVersionAndAuthor) {
    // The labels are checked inside the script because the routine does not hand its dialog out.
    // EXPECT is needed here: the ASSERT macros return void, which does not compile in a lambda
    // returning int.
    ScriptedRunner r([](TBaseStyledDialogForm& d) {
        auto& a = static_cast<TAboutStyledDialogForm&>(d);
        EXPECT_EQ(a.LblVersion()->text(), QStringLiteral("Версия продукта: 1.0.0"));
        EXPECT_EQ(a.LblInfo()->text(), QStringLiteral("Система Corvane"));
        EXPECT_EQ(a.LblAutor()->text(), QStringLiteral("Автор"));
        EXPECT_GT(a.LblInfo()->y(), a.LblVersion()->y());
        EXPECT_GT(a.LblAutor()->y(), a.LblInfo()->y());
        return Press(d, 0);
    });
    StyledAbout("Тальвир", "Автор", sdatTalvir);
    EXPECT_EQ(r.caption, "О программе");
    EXPECT_EQ(r.text, "Тальвир");
    EXPECT_EQ(r.width, 550);
    EXPECT_TRUE(r.iconShown) << "the logo of the application";
    EXPECT_EQ(r.buttons, (std::vector<std::string>{"ОК"}));
}

}  // namespace
}  // namespace cvp
