#pragma once
// What the annotation commands share: the undo steps they record, the active-file test of a
// picked element and the style lists of their panels.
#include "engine/foundation/Types3D.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QPushButton;
class QString;
class QWidget;

namespace cvp {

class TCADApplication;
class TCalcEdit;
class TNamedObjectsCollection;
class TPLElement;
class TPLFile;
class TTextStylesForm;

QString Tr(const char* text);

// The text styles window (made when asked); null without one.
TTextStylesForm* TextStylesWindow(TCADApplication& app, bool create);

// One undo operation changing an element: its before-image of the type, change(), the element
// saved (with its sub-elements when asked), its after-image.
void ChangeElement(TPLFile& file, const std::string& operation, TPLElement& element, TElementOperationType type,
                   bool withSubElements, const std::function<void()>& change);

// The element a change is recorded for: the top-most owner.
TPLElement* TopOwnerOf(TPLElement* e);
// Whether the element lies in the active drawing; otherwise the info line says it cannot be
// changed.
bool InActiveFile(TCADApplication& app, const TPLElement& e);

// "<без стиля>" and the names of the collection's named styles, the active one shown.
void FillStyleList(QComboBox& list, const TNamedObjectsCollection& styles);
// The style name of a list entry ("" for the first).
std::string StyleOfEntry(const QComboBox& list, int index);

// The number a calculator edit holds ("," taken as the decimal point); fallback when it holds none.
double EditNumber(const TCalcEdit& e, double fallback = 0);
// Shows the number in the edit.
void ShowEditNumber(TCalcEdit& e, double v);

// The layout of a command panel: rows of a translated label and its controls in a grid, so that
// every label keeps its text whatever the font.
QGridLayout* PanelGrid(QWidget& host);
// A row: the label, the control, and an extra widget (a "..." button, a unit) after it.
void AddPanelRow(QGridLayout& grid, const char* label, QWidget* control, QWidget* extra = nullptr);
// The panel's least size, from its layout.
void FitPanel(QWidget& panel);
// A button with a bold caption ("..." by default).
QPushButton* BoldButton(QWidget* parent, const char* name, const QString& caption);
// The angle edit of the text panels: degrees, -360 to 360 in steps of 15.
QDoubleSpinBox* AngleSpin(QWidget* parent);

inline constexpr const char* NotInActiveFile = "Изменения невозможны.Элемент не в активном файле.";

}  // namespace cvp
