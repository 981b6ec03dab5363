// The colour picker: a 16 x 16 grid of the 256 colours of a colour table with the chosen cell
// marked, a frame following the mouse and a small hint window that shows the index and the red,
// green and blue values of the cell under the mouse. A host gives it a parent and a position,
// copies the colour table to show into it, calls Init with the current index and a pick
// callback, and reads ActInd() or AColor() in that callback. The mouse handlers are plain
// methods (MouseDown, MouseMove, MouseLeave) that the widget's events call. UI thread only.
#pragma once

#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "engine/foundation/Types3D.h"

class QPainter;

namespace cvp {

// Called when the user has picked a cell.
using TPickColorProcedure = std::function<void()>;

// The hint: "<index> [<R>,<G>,<B>]" with each channel value in its own colour.
class TRGBHintWindow : public QWidget {
public:
    TRGBHintWindow();

    // Stores the texts and shows the window at Rect (screen coordinates) with AHint as its text.
    void ActivateRGBHint(const QRect& Rect, const std::string& AHint, const std::string& Index, const std::string& R,
                         const std::string& G, const std::string& B);
    const std::string& Text() const { return FText; }
    const std::string& nh() const { return Fnh; }
    const std::string& rh() const { return Frh; }
    const std::string& gh() const { return Fgh; }
    const std::string& bh() const { return Fbh; }

    // Writes the coloured texts; the paint event calls it.
    void Paint(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string FText, Fnh, Frh, Fgh, Fbh;
};

class TPColorPicker : public QWidget {
public:
    static constexpr int ClientSize = 242;  // 16 cells at a pitch of 15, with a 2-pixel margin

    explicit TPColorPicker(QWidget* AOwner = nullptr);
    ~TPColorPicker() override;

    // Stores the callback and the active index (-1 for none; an index above 255 counts as none)
    // and activates the grid. Does not repaint.
    void Init(int Index, TPickColorProcedure PickProc);

    // The colour table shown; the host fills it.
    const TColorTable& ColorTable() const { return CT; }
    void SetColorTable(const TColorTable& Table) { CT = Table; }

    bool Active() const { return FActive; }
    int ActRow() const { return act_row; }    // counted from 1
    int ActClmn() const { return act_clmn; }  // counted from 1
    int ActInd() const { return act_ind; }
    const TVector4F& AColor() const { return acolor; }
    int CellSize() const { return csize; }
    // The hover frame drawn last (empty when none is drawn).
    const QRect& PrevRect() const { return prev_rect; }
    const TRGBHintWindow& Hint() const { return *FHint; }
    const QTimer& HintTimer() const { return *FHintTimer; }
    // The colour cell i is painted with.
    QColor CellColor(int i) const;

    // The handlers, in control coordinates. Positions outside the client area are ignored.
    void MouseDown(int X, int Y);
    void MouseMove(int X, int Y);
    void MouseLeave();
    void HintTimerEvent();

    // Paints the grid, the hover frame and the active cell (only while active).
    void Paint(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void DrawActiveColor(QPainter& painter);
    static bool Inside(int X, int Y) { return X >= 0 && Y >= 0 && X < ClientSize && Y < ClientSize; }

    bool FActive = false;
    int act_row = 0, act_clmn = 0;
    int csize = 15;
    int mx = -1, my = -1;  // no position handled yet
    QRect prev_rect;
    std::unique_ptr<TRGBHintWindow> FHint;
    std::unique_ptr<QTimer> FHintTimer;
    TPickColorProcedure pickproc;
    TColorTable CT{};
    TVector4F acolor{};
    int act_ind = -1;
};

}  // namespace cvp
