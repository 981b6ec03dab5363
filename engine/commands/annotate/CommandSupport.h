#pragma once
// What the annotation commands share: the undo steps they record, the active-file test of a
// picked element, the shared command variables and the style lists of their panels.
#include "engine/foundation/Types3D.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QComboBox;
class QString;

namespace cvp {

class TCADApplication;
class TCommandManager;
class TNamedObjectsCollection;
class TPLElement;
class TPLFile;

QString Tr(const char* text);

// The value of a command variable as a number; fallback when it is not there.
double CommandVariable(TCommandManager& cm, const char* name, double fallback);

// One undo operation registering a new element in the file; the element's id.
std::int32_t RegisterNewElement(TPLFile& file, const std::string& operation, std::unique_ptr<TPLElement> element);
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

inline constexpr const char* NotInActiveFile = "Изменения невозможны.Элемент не в активном файле.";

}  // namespace cvp
