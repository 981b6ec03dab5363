#pragma once
// Flat blue push buttons without a button class of their own: `TcxButtonHelper` paints a button
// (rounded or square) in the colour of its state with a centred caption; `DrawBlueButtonRounded` and
// `DrawBlueButtonRect` put that painting on any `QAbstractButton`.
#include <QColor>
#include <QPainterPath>
#include <QRect>

class QAbstractButton;
class QPainter;

namespace cvp {

enum TcxButtonState { cxbsDefault, cxbsNormal, cxbsHot, cxbsPressed, cxbsDisabled };

// The fill colour of a blue button in a state.
QColor BlueButtonColor(TcxButtonState state);
// The state in which the button is drawn now (disabled, pressed, under the pointer, default, normal).
TcxButtonState ButtonDrawState(const QAbstractButton& button);

// The rounded-rectangle outline shared by the kit's rounded shapes: corners of `radius` (0: square).
QPainterPath RoundRectPath(double x, double y, double width, double height, double radius);

class TcxButtonHelper {
public:
    // Paints the button: the parent's background, the state colour (rounded with radius 5 over
    // left, top, width, height - 1, or the whole rectangle), the caption centred in the button's font,
    // a focus frame when it has the focus. The rounded kind makes the caption colour white for good.
    static void Paint(QAbstractButton& button, QPainter& painter, bool rounded);
};

// From now on the button is painted by `TcxButtonHelper`.
void DrawBlueButtonRounded(QAbstractButton& button);
void DrawBlueButtonRect(QAbstractButton& button);

}  // namespace cvp
