// The calculator's arithmetic, and the calculator edit's drop-down on the offscreen platform.
#include "engine/views/CalcEdit.h"

#include "tests/engine/views/ViewTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace cvp {
namespace {

// Keys: digits, ".", "+", "-", "*", "/", "=" as typed; "b" backspace, "s" sign change, "e" clear
// entry, "c" clear.
void Press(TCalculator& c, const std::string& keys) {
    for (char k : keys) {
        switch (k) {
            case 'b': c.Back(); break;
            case 's': c.Sign(); break;
            case 'e': c.ClearEntry(); break;
            case 'c': c.Clear(); break;
            // A refused key ends only this helper, since ASSERT returns from the function it
            // stands in; the calling test goes on with the keys pressed so far.
            default: ASSERT_TRUE(c.Key(k)) << k;
        }
    }
}

TEST(CalculatorTest, KeysGiveTheDeskCalculatorsResults) {
    // Operators work strictly left to right: in "2+3*4=" the "*" first completes 2+3 and shows 5,
    // then "=" gives 5*4 = 20. With no second operand, "=" uses the display, so "5*=" is 5*5. An
    // operator straight after another replaces it: "9*-3=" is 9-3, not 9*(-3).
    struct Row {
        const char* name;
        double start;
        const char* keys;
        const char* display;
        double value;
    } rows[] = {
        {"Sum", 0, "12+3=", "15", 15},
        {"LeftToRight", 0, "2+3*4=", "20", 20},
        {"ChainShowsTheRunningResult", 0, "2+3*", "5", 5},
        {"EqualsTakesTheDisplay", 0, "5*=", "25", 25},
        {"Fraction", 0, "7/2=", "3.5", 3.5},
        {"OnePointOnly", 0, "1.5.2", "1.52", 1.52},
        {"OperatorReplaced", 0, "9*-3=", "6", 6},
        {"StartValueIsTheFirstOperand", 2.5, "*4=", "10", 10},
        {"ADigitReplacesTheStartValue", 2.5, "3", "3", 3},
        {"Backspace", 0, "123b", "12", 12},
        {"BackspaceToZero", 0, "7b", "0", 0},
        {"SignChange", 0, "5s+3=", "-2", -2},
        {"ClearEntryKeepsTheOperation", 0, "8+5e2=", "10", 10},
        {"ClearDropsTheOperation", 0, "8+5c2=", "2", 2},
        {"PointStartsWithZero", 0, ".5*2=", "1", 1},
        {"NegativeStart", -1.25, "*2=", "-2.5", -2.5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TCalculator c;
        // Set before any key, so an operator takes it as the left operand, while a digit begins a
        // new entry in its place.
        c.SetValue(r.start);
        Press(c, r.keys);
        EXPECT_EQ(c.Display(), r.display);
        EXPECT_DOUBLE_EQ(c.Value(), r.value);
        EXPECT_FALSE(c.Error());
    }
}

TEST(CalculatorTest, ADivisionByZeroShowsAnErrorUntilTheNextInput) {
    TCalculator c;
    Press(c, "4/0=");
    EXPECT_TRUE(c.Error());
    EXPECT_EQ(c.Pending(), 0);
    c.Operator('+');
    EXPECT_TRUE(c.Error()) << "an operator does not clear the error";
    // The digit 3 clears the error. A result of 4 also shows that nothing is left of the failed
    // division or of the "+" pressed during the error.
    Press(c, "3+1=");
    EXPECT_FALSE(c.Error());
    EXPECT_EQ(c.Display(), "4");
}

TEST(CalculatorTest, AnEntryKeepsFifteenDigits) {
    TCalculator c;
    // Nineteen digits go in and the last four are dropped without rounding. Press asserts that Key
    // accepts each one, so a surplus digit is ignored, not refused.
    Press(c, "1234567890123456789");
    EXPECT_EQ(c.Display(), "123456789012345");
}

class CalcEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs the application object before the first widget is constructed.
        test::ViewTestApp();
        edit = std::make_unique<TCalcEdit>();
        edit->OnCloseUp = [this] { ++closeUps; };
        edit->Edit()->setText("2.5");
        edit->show();
    }
    // Within the fixture's tests this hides the free Press above, so a string here is one button's
    // caption, not a sequence of keys.
    void Press(const char* caption) {
        QToolButton* b = edit->Popup()->Button(QString::fromUtf8(caption));
        ASSERT_NE(b, nullptr) << caption;
        b->click();
    }
    // sendEvent delivers before it returns, so the event can live on the stack and the popup needs
    // no keyboard focus.
    void Type(int key, const QString& text = {}) {
        QKeyEvent k(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(edit->Popup(), &k);
    }
    std::unique_ptr<TCalcEdit> edit;
    int closeUps = 0;
};

TEST_F(CalcEditTest, TheCalculatorStartsFromTheValueAndWritesItsResult) {
    edit->DropButton()->click();
    ASSERT_TRUE(edit->CalcOpen());
    EXPECT_EQ(edit->Popup()->DisplayEdit()->text().toStdString(), "2.5");
    Press("*");
    Press("4");
    // The 4 starts the second operand and replaces the 2.5 on the display; "=" then writes 2.5*4 =
    // 10.
    EXPECT_EQ(edit->Popup()->DisplayEdit()->text().toStdString(), "4");
    Press("=");
    EXPECT_FALSE(edit->CalcOpen()) << "\"=\" closes the calculator";
    EXPECT_EQ(edit->Edit()->text().toStdString(), "10");
    EXPECT_EQ(closeUps, 1);
}

TEST_F(CalcEditTest, KeysWorkTheCalculatorAndEscapeWritesNothing) {
    edit->DropDown();
    Type(Qt::Key_Plus, "+");
    Type(Qt::Key_1, "1");
    Type(Qt::Key_Comma, ",");
    Type(Qt::Key_5, "5");
    EXPECT_EQ(edit->Popup()->DisplayEdit()->text().toStdString(), "1.5");
    // Escape drops the unfinished 2.5+1.5, yet OnCloseUp still runs: it reports the closing, not a
    // written result.
    Type(Qt::Key_Escape);
    EXPECT_FALSE(edit->CalcOpen());
    EXPECT_EQ(edit->Edit()->text().toStdString(), "2.5");
    EXPECT_EQ(closeUps, 1);

    // Reopening reads the edit's text again, so the sum is 2.5-3 = -0.5, with nothing kept from
    // the cancelled one.
    edit->DropDown();
    Type(Qt::Key_Minus, "-");
    Type(Qt::Key_3, "3");
    Type(Qt::Key_Return);
    EXPECT_FALSE(edit->CalcOpen()) << "Enter is \"=\"";
    EXPECT_EQ(edit->Edit()->text().toStdString(), "-0.5");
    EXPECT_EQ(closeUps, 2);
}

TEST_F(CalcEditTest, AnErrorOrATextThatIsNoNumber) {
    // Text that doesn't parse starts the calculator at 0 and stays in the edit until a valid
    // result replaces it.
    edit->Edit()->setText("abc");
    edit->DropDown();
    EXPECT_EQ(edit->Popup()->DisplayEdit()->text().toStdString(), "0");
    Press("1");
    Press("/");
    Press("0");
    Press("=");
    EXPECT_FALSE(edit->CalcOpen());
    EXPECT_EQ(edit->Edit()->text().toStdString(), "abc") << "an error writes nothing";
}

TEST_F(CalcEditTest, WithoutCloseOnEqualsTheCalculatorStaysOpen) {
    edit->CloseOnEquals = false;
    edit->DropDown();
    Press("+");
    Press("1");
    Press("=");
    EXPECT_TRUE(edit->CalcOpen());
    EXPECT_EQ(closeUps, 0);
    // With "=" no longer closing, the result 2.5+1 reaches the edit here; the true argument asks
    // for it to be written.
    edit->CloseUp(true);
    EXPECT_EQ(edit->Edit()->text().toStdString(), "3.5");
    EXPECT_EQ(closeUps, 1);
    edit->CloseUp(true);
    EXPECT_EQ(closeUps, 1) << "closing a closed calculator does nothing";
}

TEST_F(CalcEditTest, F4OpensTheCalculator) {
    // The key goes to the inner line edit, where the user types, not to the surrounding widget.
    QKeyEvent k(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
    QApplication::sendEvent(edit->Edit(), &k);
    EXPECT_TRUE(edit->CalcOpen());
    // Closes without writing, so that the popup isn't still open when the fixture destroys the
    // edit.
    edit->CloseUp(false);
}

}  // namespace
}  // namespace cvp
