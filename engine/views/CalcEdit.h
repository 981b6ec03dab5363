#pragma once
// A number edit with a drop-down calculator, for the engine's tool windows: a line edit and a
// button that opens a small calculator under it. The calculator starts from the edit's value and
// takes digits, the point, the sign change, the four operators, "=", backspace and the two clears
// from its buttons or the keyboard; closing it writes the shown value into the edit ("=" closes it
// when CloseOnEquals is set, Enter is "=", Escape closes it without writing, a click outside
// closes it writing). `TCalculator` is the arithmetic alone, without widgets. UI thread only.
#include <QFrame>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QLineEdit;
class QToolButton;

namespace cvp {

// A four-function calculator as on a desk: the display is the entry being typed or the last
// result; an operator after an entry first carries out the pending one (left to right); "=" takes
// the display as the second operand when none was typed ("5 * =" gives 25). A division by zero
// shows an error until the next input or clear.
class TCalculator {
public:
    // Starts afresh from v: no pending operation, the next digit begins a new entry.
    void SetValue(double v);
    double Value() const { return FValue; }
    const std::string& Display() const { return FText; }
    bool Error() const { return FError; }
    // The pending operator, 0 for none.
    char Pending() const { return FOp; }

    void Digit(int d);
    void Point();
    // Changes the sign of the display.
    void Sign();
    void Back();
    // Clears the entry; Clear also drops the pending operation.
    void ClearEntry();
    void Clear();
    // One of '+', '-', '*', '/'.
    void Operator(char op);
    void Equals();
    // A key's character ("0"-"9", ".", ",", "+", "-", "*", "/", "="); false when it means nothing.
    bool Key(char c);

private:
    void Show(double v);
    void TakeText();
    void Fail();
    bool Apply(double rhs);

    std::string FText = "0";
    double FValue = 0;
    double FAcc = 0;
    char FOp = 0;
    bool FFresh = true;  // the next digit begins a new entry
    bool FError = false;
};

class TCalcEdit;

// The calculator's drop-down window.
class TCalcPopup final : public QFrame {
public:
    explicit TCalcPopup(TCalcEdit& owner);
    TCalculator& Calculator() { return FCalc; }
    QLineEdit* DisplayEdit() const { return FDisplay; }
    // A button by its caption ("7", "+", "=", "C", "CE", "←", "±", ".").
    QToolButton* Button(const QString& caption) const;
    // Shows the calculator's display.
    void Refresh();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Press(const QString& caption);

    TCalcEdit& FOwner;
    TCalculator FCalc;
    QLineEdit* FDisplay;
};

class TCalcEdit : public QWidget {
public:
    explicit TCalcEdit(QWidget* parent = nullptr);
    ~TCalcEdit() override;

    QLineEdit* Edit() const { return FEdit; }
    QToolButton* DropButton() const { return FButton; }
    TCalcPopup* Popup() const { return FPopup.get(); }
    bool CalcOpen() const;
    // Opens the calculator under the edit, starting from the edit's value (0 for a text that is no
    // number).
    void DropDown();
    // Closes the calculator; with apply the shown value goes into the edit. OnCloseUp runs either way.
    void CloseUp(bool apply);

    // "=" closes the calculator.
    bool CloseOnEquals = true;
    std::function<void()> OnCloseUp;

protected:
    // F4 and Alt+Down open the calculator.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TCalcPopup;
    // Writes the value (apply, no error), gives the edit the focus back, runs OnCloseUp.
    void Finish(bool apply);

    QLineEdit* FEdit;
    QToolButton* FButton;
    std::unique_ptr<TCalcPopup> FPopup;  // a window of its own
    bool FClosing = false;
};

}  // namespace cvp
