// Free routines over element trees: the display name of an element kind, the climb up an
// element's owner chain, the collection of a complex element's sub-elements into a list,
// and the writing of a whole complex element tree as a run of records (each sub-element
// before its owner; ReadElementFromStream of the element factory links them again).
#pragma once

#include <string>

#include "engine/elements/PLComplexElement.h"

namespace cvp {

// "Отрезок" for etLine; "Неопределенный" for codes without a name.
std::string ElementTypeDisplayName(std::uint8_t code);
// The top-most element of the owner chain (element itself without owner).
TPLElement* GetTopOwner(TPLElement* element);
// The nearest element of the chain (element included) whose kind is in types, or with
// topmost the highest one; an empty set gives the top owner; null for a null element.
TPLElement* FindOwnerOfType(TPLElement* element, TElementTypeSet types, bool topmost);
// Appends the sub-elements of complex whose kind is in types (all for an empty set), depth
// first, each before its own sub-elements when recursive.
void CollectSubElements(const TPLComplexElement& complex, TElementTypeSet types, TElements* list, bool recursive);
// Writes every sub-element (a complex one with its tree first), then complex itself, all in
// version 0; answers the bytes written. The tree must carry distinct IDs and matching
// ComplexIds. Deleted sub-elements are not written.
int WriteElementTree(TPLComplexElement& complex, TStream& Stream);

}  // namespace cvp
