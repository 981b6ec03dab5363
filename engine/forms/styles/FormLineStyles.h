// The line styles window: the user's own line styles (entries 8 onward of the application's
// list; the eight built-in ones are never shown), each a description and a 16-step dash pattern
// edited as 16 cells. Save hands the list to the application, which stores it and tells the
// other windows.
#pragma once

#include "engine/annotation/LineStyleRows.h"
#include "engine/forms/styles/FormStylesBase.h"

#include <cstdint>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace cvp {

class TLineStylesForm : public TStyleToolWindow {
public:
    explicit TLineStylesForm(QWidget* parentForm = nullptr);

    void Refresh();
    void StylesTLFocusedNodeChanged(int row);
    // A press at x in the pattern box: cell x div 16 toggles its step (x = 256 toggles none).
    void PatternPBMouseDown(int x);
    void AllOnBtnClick();
    void AllOffBtnClick();
    void StyleNameTEChanged(const std::string& text);
    void NewBtnClick();
    void DeleteBtnClick();
    void SaveBtnClick();
    // The pattern box's picture.
    void PatternPBPaint(QPainter& p);

    // The rows the list shows and the style being edited.
    const TLineStyleRows& Rows() const { return FRows; }
    int RowCount() const { return FRows.Count(); }

    QTreeWidget* StylesTL;
    QToolButton *NewBtn, *DeleteBtn, *SaveBtn;
    QLabel* NameLbl;
    QLineEdit* StyleNameTE;
    QGroupBox* PatternGB;
    QWidget* PatternPB;
    QPushButton *AllOnBtn, *AllOffBtn;

protected:
    void FormShow() override { Refresh(); }

private:
    void EnableEditor(bool on);
    void PatternEdited();
    // The list shows the rows; the editors show the focused row's style.
    void ShowRows();
    void ShowRow(int row);
    void ShowEdited();

    TLineStyleRows FRows;
};

}  // namespace cvp
