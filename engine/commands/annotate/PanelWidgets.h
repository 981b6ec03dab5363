#pragma once
// The Qt side the annotation panels and dialogs share: the style lists, the numbers and texts of
// calculator edits and the panels' layout.
#include <string>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QPushButton;
class QString;
class QWidget;

namespace cvp {

class TCalcEdit;
class TNamedObjectsCollection;

QString Tr(const char* text);

// Shows the entries and the one current (-1 none), leaving the entries as they are when they did
// not change.
void ShowList(QComboBox& list, const std::vector<std::string>& items, int current);
// "<без стиля>" and the names of the collection's named styles, the active one shown.
void FillStyleList(QComboBox& list, const TNamedObjectsCollection& styles);
// The style name of a list entry ("" for the first).
std::string StyleOfEntry(const QComboBox& list, int index);

// The number a calculator edit holds ("," taken as the decimal point); fallback when it holds none.
double EditNumber(const TCalcEdit& e, double fallback = 0);
// Shows the number in the edit.
void ShowEditNumber(TCalcEdit& e, double v);
// Shows the text in the edit (left as it is when it holds the text already), reporting nothing.
void ShowEditText(TCalcEdit& e, const std::string& text);

// The layout of a command panel: rows of a translated label and its controls in a grid, so that
// every label keeps its text whatever the font.
QGridLayout* PanelGrid(QWidget& host);
// A row: the label, the control, and an extra widget (a "..." button, a unit) after it.
void AddPanelRow(QGridLayout& grid, const char* label, QWidget* control, QWidget* extra = nullptr);
// The panel's least size, from its layout.
void FitPanel(QWidget& panel);
// After a row of the panel shows or hides (a word-wrapped notice among them): the panel's least
// height becomes what its rows need at its width, so that its window grows rather than squeezing
// the rows.
void RefitPanelHeight(QWidget& panel);
// A button with a bold caption ("..." by default).
QPushButton* BoldButton(QWidget* parent, const char* name, const QString& caption);
// The angle edit of the text panels: degrees, -360 to 360 in steps of 15.
QDoubleSpinBox* AngleSpin(QWidget* parent);

}  // namespace cvp
