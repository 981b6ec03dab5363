#pragma once
// What the annotation commands share without a window: the undo steps they record, the active-file
// test of a picked element, the style lists of their panels and the number of an edit's text.
#include "engine/commands/panel/CommandPanel.h"
#include "engine/foundation/Types3D.h"

#include <functional>
#include <string>

namespace cvp {

class TCADApplication;
class TNamedObjectsCollection;
class TPLElement;
class TPLFile;

// One undo operation changing an element: its before-image of the type, change(), the element
// saved (with its sub-elements when asked), its after-image.
void ChangeElement(TPLFile& file, const std::string& operation, TPLElement& element, TElementOperationType type,
                   bool withSubElements, const std::function<void()>& change);

// The element a change is recorded for: the top-most owner.
TPLElement* TopOwnerOf(TPLElement* e);
// Whether the element lies in the active drawing; otherwise the info line says it cannot be
// changed.
bool InActiveFile(TCADApplication& app, const TPLElement& e);

// The number a text holds, spaces around it left out and "," taken as the decimal point; fallback
// when it holds no finite number.
double ParseNumber(const std::string& text, double fallback = 0);

// A panel's list of styles: "<без стиля>" and the names of the collection's named styles, the
// active one shown (the first entry for none or a name the list does not hold).
TPanelList StyleListOf(const TNamedObjectsCollection& styles);
// The style name of a list entry ("" for the first and for none).
std::string StyleOfEntry(const TPanelList& list, int index);

// A width typed into the field: its size, when above zero, is taken and shown with four decimals;
// false (the field as it was) otherwise.
bool TypedWidth(TPanelText& field, double& w);

// A number as an edit shows it: at most six significant digits, without trailing zeros.
std::string NumberText(double v);

inline constexpr const char* NotInActiveFile = "Изменения невозможны.Элемент не в активном файле.";

}  // namespace cvp
