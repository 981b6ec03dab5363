/*
 * Walks element trees upwards through Owner() and downwards through GetSubElement(), and gives
 * element kinds their display names. Nothing here takes ownership, so returned and collected
 * pointers still belong to the tree. The climbs stop only at a null owner, so an owner chain must
 * not form a ring.
 */
#include "engine/elements/ElementTree.h"

#include <array>

namespace cvp {

namespace {

// Indexed by type code: 2 gives "Отрезок". A name put in the middle would shift those after it,
// and a missing one would leave a null pointer at the end.
constexpr std::array<const char*, ElementTypeCount> KindNames = {
    "Неопределенный",
    "Точка",
    "Отрезок",
    "Ломаная линия",
    "Дуга",
    "Многоугольник",
    "Кривая",
    "Сплайн",
    "Составная линия",
    "Составной контур",
    "Текст",
    "Сфера",
    "Параллелепипед",
    "Конус",
    "Тор",
    "Блок",
    "Элемент вытягивания",
    "Элемент вращения",
    "Текстовый узел",
    "Символ KM3T",
    "Порт",
    "Кольцо",
    "Призма",
    "Таблица",
    "Размерный элемент",
    "Выноска",
    "Символ KR3T",
    "Символ KW3T",
    "Штриховка",
    "Сплайн поверхность",
    "Пирамида",
    "Переходный элемент",
    "PID Порт",
    "Символ P&ID",
    "Сеточный элемент",
};

}  // namespace

std::string ElementTypeDisplayName(std::uint8_t code) {
    return code < KindNames.size() ? KindNames[code] : KindNames[0];
}

TPLElement* GetTopOwner(TPLElement* element) {
    while (element && element->Owner()) element = element->Owner();
    return element;
}

// With topmost the owners above are searched first, and element itself is the answer only when
// none of them matches.
TPLElement* FindOwnerOfType(TPLElement* element, TElementTypeSet types, bool topmost) {
    if (!element) return nullptr;
    if (types.Empty()) return GetTopOwner(element);
    if (types.Contains(element->ElementType())) {
        if (topmost && element->Owner())
            if (TPLElement* higher = FindOwnerOfType(element->Owner(), types, true)) return higher;
        return element;
    }
    return FindOwnerOfType(element->Owner(), types, topmost);
}

void CollectSubElements(const TPLComplexElement& complex, TElementTypeSet types, TElements* list, bool recursive) {
    if (!list) return;
    for (int i = 0; i < complex.Count(); ++i) {
        TPLElement* e = complex.GetSubElement(i);
        if (types.Empty() || types.Contains(e->ElementType())) list->Add(e);
        // Descends even when e's own kind is not in types.
        if (recursive)
            if (auto* c = dynamic_cast<const TPLComplexElement*>(e)) CollectSubElements(*c, types, list, true);
    }
}

// A deleted complex sub-element is skipped with its whole subtree. The flag of complex itself is
// not tested here.
int WriteElementTree(TPLComplexElement& complex, TStream& Stream) {
    int n = 0;
    for (int i = 0; i < complex.Count(); ++i) {
        TPLElement* e = complex.GetSubElement(i);
        if (e->Deleted()) continue;
        if (auto* c = dynamic_cast<TPLComplexElement*>(e))
            n += WriteElementTree(*c, Stream);
        else
            n += e->WriteToStream(Stream, 0);
    }
    return n + complex.WriteToStream(Stream, 0);
}

}  // namespace cvp
