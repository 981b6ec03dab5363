#pragma once
// What the annotation commands share without a window: the undo steps they record, the active-file
// test of a picked element and the number of an edit's text.
#include "engine/foundation/Types3D.h"

#include <functional>
#include <string>

namespace cvp {

class TCADApplication;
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

inline constexpr const char* NotInActiveFile = "Изменения невозможны.Элемент не в активном файле.";

}  // namespace cvp
