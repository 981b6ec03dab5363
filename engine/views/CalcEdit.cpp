/*
 * Works as a desk calculator dropped down under a line edit. The calculator keeps the shown text
 * beside its number, a left operand and one pending operator, and each input changes these and
 * leaves a text to show. The popup turns button captions and key presses into those inputs and
 * refreshes its display after them. The edit seeds the calculator from its own text when opening
 * and takes the display back when closing. Both sides share FClosing, which separates a close
 * asked for through CloseUp from a hide that Qt caused, so that one close ends in one Finish.
 */
#include "engine/views/CalcEdit.h"

#include "infrastructure/uloc.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace cvp {

namespace {

// Digits of an entry, and of a result shown.
constexpr std::size_t EntryDigits = 15;
constexpr int ResultDigits = 15;

// Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3. A negative zero, as
// from 0 * -5, prints as "-0" and is shown as "0".
std::string Formatted(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", ResultDigits, v);
    std::string s = buf;
    return s == "-0" ? "0" : s;
}

// Counts digits only, so the sign and the point take nothing from the entry limit.
std::size_t DigitCount(const std::string& s) {
    std::size_t n = 0;
    for (char c : s) n += c >= '0' && c <= '9' ? 1 : 0;
    return n;
}

}  // namespace

// --- the arithmetic ---------------------------------------------------------------------------------

void TCalculator::Show(double v) {
    FValue = v;
    FText = Formatted(v);
}

void TCalculator::TakeText() { FValue = std::strtod(FText.c_str(), nullptr); }

// FFresh and the zero value let the next digit start over. While FError stands, Sign, Operator and
// Equals do nothing; Digit, Point and the clearing inputs leave the state through SetValue, which
// also resets FAcc.
void TCalculator::Fail() {
    FError = true;
    FOp = 0;
    FFresh = true;
    FValue = 0;
    FText = LocStrings().L("Ошибка");
}

// A value that is not finite becomes 0, so the display never starts from "inf" or "nan".
void TCalculator::SetValue(double v) {
    FError = false;
    FOp = 0;
    FAcc = 0;
    FFresh = true;
    Show(std::isfinite(v) ? v : 0);
}

void TCalculator::Digit(int d) {
    if (d < 0 || d > 9) return;
    if (FError) SetValue(0);
    if (FFresh) {
        FText = "0";
        FFresh = false;
    }
    // Tested after the fresh entry is begun, otherwise a 15-digit result on the display would
    // block the first new digit.
    if (DigitCount(FText) >= EntryDigits) return;
    // A lone zero is replaced, not extended: "0" then 7 gives "7". "-0" is what backspacing "-0.5"
    // twice leaves, and 7 then gives "-7".
    if (FText == "0")
        FText = std::string(1, static_cast<char>('0' + d));
    else if (FText == "-0")
        FText = "-" + std::string(1, static_cast<char>('0' + d));
    else
        FText += static_cast<char>('0' + d);
    TakeText();
}

// A point that begins an entry gives "0."; a second point in the same entry is ignored.
void TCalculator::Point() {
    if (FError) SetValue(0);
    if (FFresh) {
        FText = "0";
        FFresh = false;
    }
    if (FText.find('.') == std::string::npos) FText += '.';
    TakeText();
}

// Works on the text and leaves FFresh alone, so a result can change sign too: 5, *, ±, =
// multiplies 5 by -5 and gives -25.
void TCalculator::Sign() {
    if (FError) return;
    if (FText == "0" || FText == "0.") return;
    FText = FText[0] == '-' ? FText.substr(1) : "-" + FText;
    TakeText();
}

// A result or a carried operand is not trimmed, only a typed entry. Removing the last digit of
// "-5" leaves a bare "-", which becomes "0".
void TCalculator::Back() {
    if (FError) {
        SetValue(0);
        return;
    }
    if (FFresh) return;
    FText.pop_back();
    if (FText.empty() || FText == "-") FText = "0";
    TakeText();
}

// FOp and FAcc stay, so 8 + 3 CE 2 = gives 10.
void TCalculator::ClearEntry() {
    if (FError) {
        SetValue(0);
        return;
    }
    FText = "0";
    FValue = 0;
    FFresh = true;
}

void TCalculator::Clear() { SetValue(0); }

// Puts the result in the display and in FAcc, so a chain goes on from the unrounded number. It
// leaves FOp to the caller, and on false Fail has already cleared it, so the caller must return at
// once.
bool TCalculator::Apply(double rhs) {
    double r = FAcc;
    switch (FOp) {
        case '+': r = FAcc + rhs; break;
        case '-': r = FAcc - rhs; break;
        case '*': r = FAcc * rhs; break;
        case '/':
            if (rhs == 0) {
                Fail();
                return false;
            }
            r = FAcc / rhs;
            break;
        default: r = rhs; break;
    }
    // Catches overflow, such as 1e308 * 10.
    if (!std::isfinite(r)) {
        Fail();
        return false;
    }
    Show(r);
    FAcc = r;
    return true;
}

void TCalculator::Operator(char op) {
    if (op != '+' && op != '-' && op != '*' && op != '/') return;
    if (FError) return;
    // A second operator in a row only replaces the pending one.
    if (FOp && !FFresh) {
        // For 2 + 3 * 4 = the "*" first makes FAcc 5, and "=" then gives 20.
        if (!Apply(FValue)) return;
    } else if (!FOp) {
        // With nothing pending, the display, typed or left by "=", becomes the left operand.
        FAcc = FValue;
    }
    FOp = op;
    FFresh = true;
}

// The operator is dropped afterwards, so a second "=" changes nothing.
void TCalculator::Equals() {
    if (FError || !FOp) return;
    if (!Apply(FValue)) return;
    FOp = 0;
    FFresh = true;
}

bool TCalculator::Key(char c) {
    if (c >= '0' && c <= '9')
        Digit(c - '0');
    else if (c == '.' || c == ',')
        Point();
    else if (c == '+' || c == '-' || c == '*' || c == '/')
        Operator(c);
    else if (c == '=')
        Equals();
    else
        return false;
    return true;
}

// --- the drop-down window ---------------------------------------------------------------------------

TCalcPopup::TCalcPopup(TCalcEdit& owner) : QFrame(nullptr, Qt::Popup), FOwner(owner) {
    setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(this);
    g->setContentsMargins(3, 3, 3, 3);
    g->setSpacing(2);
    FDisplay = new QLineEdit(this);
    FDisplay->setReadOnly(true);
    FDisplay->setAlignment(Qt::AlignRight);
    FDisplay->setFocusPolicy(Qt::NoFocus);
    g->addWidget(FDisplay, 0, 0, 1, 4);
    // An empty caption leaves its grid cell free; "=" gets a row of its own below.
    static const char* const rows[][4] = {
        {"←", "CE", "C", ""}, {"7", "8", "9", "/"}, {"4", "5", "6", "*"}, {"1", "2", "3", "-"}, {"0", "±", ".", "+"}};
    int r = 1;
    for (const auto& row : rows) {
        for (int c = 0; c < 4; ++c) {
            if (!*row[c]) continue;
            auto* b = new QToolButton(this);
            const QString caption = QString::fromUtf8(row[c]);
            b->setText(caption);
            // Button finds a button by this name.
            b->setObjectName(caption);
            // Without focus of their own, clicked buttons leave the keyboard with the popup.
            b->setFocusPolicy(Qt::NoFocus);
            b->setMinimumSize(26, 22);
            connect(b, &QToolButton::clicked, this, [this, caption] { Press(caption); });
            g->addWidget(b, r, c);
        }
        ++r;
    }
    auto* eq = new QToolButton(this);
    eq->setText("=");
    eq->setObjectName("=");
    eq->setFocusPolicy(Qt::NoFocus);
    eq->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(eq, &QToolButton::clicked, this, [this] { Press("="); });
    g->addWidget(eq, r, 0, 1, 4);
    Refresh();
}

QToolButton* TCalcPopup::Button(const QString& caption) const {
    for (QToolButton* b : findChildren<QToolButton*>())
        if (b->objectName() == caption) return b;
    return nullptr;
}

void TCalcPopup::Refresh() { FDisplay->setText(QString::fromStdString(FCalc.Display())); }

void TCalcPopup::Press(const QString& caption) {
    if (caption == "←")
        FCalc.Back();
    else if (caption == "CE")
        FCalc.ClearEntry();
    else if (caption == "C")
        FCalc.Clear();
    else if (caption == "±")
        FCalc.Sign();
    else if (caption == "=")
        FCalc.Equals();
    else if (caption.size() == 1)
        FCalc.Key(caption[0].toLatin1());
    Refresh();
    // With an error the popup closes as well, but Finish leaves the edit's text as it was: 5 / 0 =
    // writes nothing.
    if (caption == "=" && FOwner.CloseOnEquals) FOwner.CloseUp(true);
}

void TCalcPopup::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        // Handled here because Qt's own Escape on a popup would just close it, and hideEvent would
        // then write the value.
        case Qt::Key_Escape: FOwner.CloseUp(false); return;
        case Qt::Key_Return:
        case Qt::Key_Enter: Press("="); return;
        case Qt::Key_Backspace: Press("←"); return;
        case Qt::Key_Delete: Press("CE"); return;
        default: break;
    }
    const QString t = event->text();
    // A character outside Latin-1 turns into 0, which Key refuses, so the event goes on to QFrame.
    if (t.size() == 1 && FCalc.Key(t[0].toLatin1() == ',' ? '.' : t[0].toLatin1())) {
        Refresh();
        if (t == "=" && FOwner.CloseOnEquals) FOwner.CloseUp(true);
        return;
    }
    QFrame::keyPressEvent(event);
}

void TCalcPopup::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    // Closed by a click outside.
    if (!FOwner.FClosing) FOwner.Finish(true);
}

// --- the edit -----------------------------------------------------------------------------------------

TCalcEdit::TCalcEdit(QWidget* parent) : QWidget(parent) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    FEdit = new QLineEdit(this);
    FButton = new QToolButton(this);
    FButton->setArrowType(Qt::DownArrow);
    FButton->setFocusPolicy(Qt::NoFocus);
    l->addWidget(FEdit, 1);
    l->addWidget(FButton);
    setFocusProxy(FEdit);
    FEdit->installEventFilter(this);
    // The popup has no Qt parent, so this pointer alone owns it.
    FPopup = std::make_unique<TCalcPopup>(*this);
    connect(FButton, &QToolButton::clicked, this, [this] { CalcOpen() ? CloseUp(true) : DropDown(); });
}

TCalcEdit::~TCalcEdit() {
    // Raised first so that a hide during teardown cannot run Finish and OnCloseUp.
    FClosing = true;
    FPopup.reset();
}

bool TCalcEdit::CalcOpen() const { return FPopup->isVisible(); }

void TCalcEdit::DropDown() {
    if (CalcOpen()) return;
    bool ok = false;
    const double v = FEdit->text().trimmed().toDouble(&ok);
    FPopup->Calculator().SetValue(ok ? v : 0);
    FPopup->Refresh();
    // The size must be settled before the placement below reads width and height.
    FPopup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* sc = screen()) {
        const QRect area = sc->availableGeometry();
        // Shifts left to fit: at x 1850, 120 wide, with the area's right at 1919, it moves to
        // 1799. Too low, it goes above the edit instead.
        if (at.x() + FPopup->width() > area.right()) at.setX(std::max(area.left(), area.right() - FPopup->width()));
        if (at.y() + FPopup->height() > area.bottom()) at.setY(mapToGlobal(QPoint(0, 0)).y() - FPopup->height());
    }
    FPopup->move(at);
    FPopup->show();
    FPopup->setFocus(Qt::PopupFocusReason);
}

void TCalcEdit::CloseUp(bool apply) {
    if (FClosing || !CalcOpen()) return;
    // Keeps hideEvent from calling Finish(true) during the hide. It is lowered again before
    // Finish, so OnCloseUp may reopen the calculator.
    FClosing = true;
    FPopup->hide();
    FClosing = false;
    Finish(apply);
}

// OnCloseUp comes last, when the edit already holds the new text and the focus.
void TCalcEdit::Finish(bool apply) {
    const TCalculator& c = FPopup->Calculator();
    if (apply && !c.Error()) FEdit->setText(QString::fromStdString(c.Display()));
    FEdit->setFocus(Qt::PopupFocusReason);
    if (OnCloseUp) OnCloseUp();
}

bool TCalcEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FEdit && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_F4 || (k->key() == Qt::Key_Down && k->modifiers().testFlag(Qt::AltModifier))) {
            DropDown();
            // Returning true keeps the key from the line edit.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace cvp
