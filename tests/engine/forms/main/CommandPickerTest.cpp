// The command picker in both forms over a command manager with commands of no, one and two
// parameter definitions, and the key-in line's browser built on it.
#include "engine/forms/main/CommandPicker.h"

#include "engine/app/AppFakes.h"
#include "tests/engine/forms/ToolWindowsTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QSplitter>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

class PickerTest : public ::testing::Test {
protected:
    // Four commands in two categories. A parameter definition holds a name, its values and their
    // descriptions, matched by position; the axis parameter has no descriptions, so its list shows
    // the values themselves.
    void SetUp() override {
        FormsTestApp();
        Add("Place Arc", "Размещение", "Дуга", {});
        Add("Place Line", "Размещение", "Отрезок", {{"Режим", {"Single", "Chain"}, {"Один", "Цепочка"}}});
        Add("View Rotate", "Виды", "Поворот вида",
            {{"Ось", {"X", "Y", "Z"}, {}}, {"Угол", {"90", "180"}, {"Четверть", "Половина"}}});
        Add("Fit", "Виды", "Показать всё", {});
    }
    // The name is the key written to the command line, while the description is what the picker's
    // rows show and what FocusCommand looks for.
    void Add(const char* name, const char* cat, const char* desc, TParameterDefList params) {
        auto d = TCommandDef::CreateActionDef(name, cat, desc, false);
        d->Parameters = std::move(params);
        Host.CommandManager().RegisterCommand(std::move(d), true);
    }
    // OnText is set before the test calls Open, so Text also records what opening on a line
    // writes. The picker works on Host's command manager and must go before the fixture does; the
    // tests keep it as a local for that.
    std::unique_ptr<TCommandPicker> Make(bool combo, bool caseBlind = false) {
        auto p = std::make_unique<TCommandPicker>(Host.CommandManager(), combo, caseBlind);
        p->OnText = [this](const std::string& t) { Text = t; };
        p->resize(400, 240);
        return p;
    }
    TFakeHost Host;
    std::string Text;
};

// The first entry of the category box stands for all commands; the real categories follow it in
// sorted order. Opening on an empty line must not focus the first row by itself, as the empty key
// shows.
TEST_F(PickerTest, ComboFormOpensOnAllCommandsWithNoneFocused) {
    auto p = Make(true);
    ASSERT_NE(p->cbCategory, nullptr);
    EXPECT_EQ(p->cbCategory->itemText(0).toStdString(), "Все");
    EXPECT_EQ(p->cbCategory->itemText(1).toStdString(), "Виды");  // sorted
    p->Open("");
    EXPECT_EQ(p->Category(), "Все");
    EXPECT_EQ(p->CommandRows(), (std::vector<std::string>{"Дуга", "Отрезок", "Поворот вида", "Показать всё"}));
    EXPECT_EQ(p->FocusedKey(), "");
    EXPECT_FALSE(p->ParamListShown(1));
}

TEST_F(PickerTest, CommandWithoutParametersGivesItsBareKey) {
    auto p = Make(true);
    p->Open("");
    ASSERT_TRUE(p->FocusCommand("Дуга"));
    EXPECT_EQ(Text, "Place Arc");
    EXPECT_FALSE(p->ParamListShown(1));
    EXPECT_FALSE(p->ParamListShown(2));
}

TEST_F(PickerTest, DescribedValuesAreShownAndTheirValuesWritten) {
    auto p = Make(true);
    p->Open("");
    ASSERT_TRUE(p->FocusCommand("Отрезок"));
    ASSERT_TRUE(p->ParamListShown(1));
    EXPECT_FALSE(p->ParamListShown(2));
    EXPECT_EQ(p->ParamRows(1), (std::vector<std::string>{"Один", "Цепочка"}));
    // The row is found by its description and the value at the same position is written: "Цепочка"
    // is second, so "Chain" follows the key.
    ASSERT_TRUE(p->FocusParam(1, "Цепочка"));
    EXPECT_EQ(Text, "Place Line Chain");
}

TEST_F(PickerTest, TwoParameterListsSideBySide) {
    auto p = Make(true);
    // The splitter shares out its width only when it is laid out, so the picker has to be shown
    // before its sizes mean anything.
    p->show();
    p->Open("");
    ASSERT_TRUE(p->FocusCommand("Поворот вида"));
    ASSERT_TRUE(p->ParamListShown(1));
    ASSERT_TRUE(p->ParamListShown(2));
    EXPECT_EQ(p->ParamRows(1), (std::vector<std::string>{"X", "Y", "Z"}));  // no descriptions: the values
    const QList<int> sizes = p->splParams->sizes();
    ASSERT_EQ(sizes.size(), 2);
    // The two lists need only be about equal: up to 12 pixels of difference pass.
    EXPECT_LE(std::abs(sizes[0] - sizes[1]), 12);
    ASSERT_TRUE(p->FocusParam(1, "Y"));
    // With nothing chosen in the second list the line ends after the first value; "Половина" then
    // adds 180.
    EXPECT_EQ(Text, "View Rotate Y");
    EXPECT_EQ(p->ParamRows(2), (std::vector<std::string>{"Четверть", "Половина"}));
    ASSERT_TRUE(p->FocusParam(2, "Половина"));
    EXPECT_EQ(Text, "View Rotate Y 180");
}

TEST_F(PickerTest, OpeningOnAKnownLineFocusesTheCommandAndBothValues) {
    for (bool combo : {true, false}) {
        SCOPED_TRACE(combo);
        auto p = Make(combo);
        // The line is split into the key "View Rotate" and the values "Z" and "90". The category
        // moves to the command's own, so two rows are listed and not four, and 90 is found under
        // its description "Четверть".
        p->Open("View Rotate Z 90");
        EXPECT_EQ(p->Category(), "Виды");
        EXPECT_EQ(p->CommandRows(), (std::vector<std::string>{"Поворот вида", "Показать всё"}));
        EXPECT_EQ(p->FocusedKey(), "View Rotate");
        ASSERT_NE(p->tlParams1->currentItem(), nullptr);
        EXPECT_EQ(p->tlParams1->currentItem()->text(0).toStdString(), "Z");
        ASSERT_NE(p->tlParams2->currentItem(), nullptr);
        EXPECT_EQ(p->tlParams2->currentItem()->text(0).toStdString(), "Четверть");
        // Focusing the rows writes the line again, and it must come out the same as it went in.
        EXPECT_EQ(Text, "View Rotate Z 90");
    }
}

TEST_F(PickerTest, MatchingOfTheOpenedValuesFollowsTheCaseRule) {
    // The parse ignores case and gives the registered key; the typed value "z" then finds its row
    // only in the case-blind form (the key-in line's browser).
    auto exact = Make(true, false);
    // Only the third argument of Make differs between the two pickers, so the case rule alone
    // decides whether "z" finds the row "Z".
    exact->Open("view rotate z");
    EXPECT_EQ(exact->FocusedKey(), "View Rotate");
    EXPECT_EQ(exact->tlParams1->currentItem(), nullptr);
    auto blind = Make(true, true);
    blind->Open("view rotate z");
    EXPECT_EQ(blind->FocusedKey(), "View Rotate");
    ASSERT_NE(blind->tlParams1->currentItem(), nullptr);
    EXPECT_EQ(blind->tlParams1->currentItem()->text(0).toStdString(), "Z");
}

TEST_F(PickerTest, ALineThatDoesNotParseOpensOnAll) {
    auto p = Make(true);
    // An unknown command is no error: the picker opens just as it does on an empty line.
    p->Open("Nothing Here");
    EXPECT_EQ(p->Category(), "Все");
    EXPECT_EQ(p->FocusedKey(), "");
    EXPECT_EQ(p->CommandRows().size(), 4u);
}

TEST_F(PickerTest, PickingACategoryListsItsCommands) {
    auto p = Make(true);
    p->Open("");
    p->cbCategory->setCurrentIndex(p->cbCategory->findText(QString::fromUtf8("Размещение")));
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the test emits it to reach the picker's handler.
    emit p->cbCategory->activated(p->cbCategory->currentIndex());
    EXPECT_EQ(p->CommandRows(), (std::vector<std::string>{"Дуга", "Отрезок"}));
    EXPECT_EQ(p->FocusedKey(), "");
}

TEST_F(PickerTest, ListFormFollowsTheOwnersCategory) {
    auto p = Make(false);
    EXPECT_EQ(p->cbCategory, nullptr);
    // This form has no category box, so the owner passes the category as the second argument of
    // Open.
    p->Open("", "Размещение");
    EXPECT_EQ(p->CommandRows(), (std::vector<std::string>{"Дуга", "Отрезок"}));
    EXPECT_EQ(p->FocusedKey(), "");
    bool closed = false;
    p->OnClose = [&] { closed = true; };
    // No command is focused here, and the double click still asks the owner to close through
    // OnClose.
    p->DoubleClick();
    EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace cvp::test
