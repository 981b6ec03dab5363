// The dialog "Настройки печати линий": the paper width in millimetres of each of the 16 screen
// line widths, and for each line style a print pattern and a multiplier of it. It edits the
// application's render settings in place and stores them when it closes.
#pragma once

#include <QDialog>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace cvp {

class TCADApplication;

// The runs of a 16-step pattern from step 0: each run's state and length in steps.
struct TPatternRun {
    bool Drawn = false;
    int Steps = 0;
};
std::vector<TPatternRun> PatternRuns(std::uint16_t pattern);
// The label of a run: its length on paper (steps x 0.35 mm x the multiplier) and " мм".
std::string PatternRunLabel(int steps, int scale);

// The box that shows a pattern, one 16-pixel cell a step from the top, and reports a click on a
// step.
class TPatternBox : public QWidget {
public:
    explicit TPatternBox(QWidget* parent);
    std::uint16_t Pattern = 0xFFFF;
    int Scale = 1;
    bool HasPattern = false;
    std::function<void(int x, int y)> OnClick;
    QSize sizeHint() const override { return {110, 258}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
};

class TPrintSettingsForm : public QDialog {
public:
    explicit TPrintSettingsForm(QWidget* parent = nullptr);

    // Columns of the styles list: the description, the screen pattern, the print pattern and the
    // multiplier (the last three hidden).
    enum { colDescription, colPattern, colPrintPattern, colScale };

    void FormShow();
    void FormClose();
    void StylesTLFocusedNodeChanged();
    void PatternPBMouseDown(int x, int y);
    void SpinChanged(int value);
    void btnResetClick();

    std::uint16_t active_pattern = 0xFFFF;
    int scale = 1;
    std::string sname;

    QTabWidget* Pages;
    QTreeWidget *TreeListPT, *StylesTL;
    TPatternBox* PatternPB;
    QSpinBox* cxSpinEdit1;
    QToolButton* btnReset;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int r) override;

private:
    TCADApplication* App() const;
    void Store();
    bool FFilling = false;
};

}  // namespace cvp
