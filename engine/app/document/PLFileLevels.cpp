/*
 * Counts top-level elements per level, and moves the parts of complex elements to the level of
 * their top-most owner so that a level can be deleted. The function that takes a file opens a
 * TChangeScope, passes it to the overload that does the work, and commits only on success. That
 * overload reads the parts' records from the store before it saves the owners and again
 * afterwards.
 */
#include "engine/app/document/PLFileLevels.h"

#include "engine/app/document/ChangeScope.h"
#include "engine/app/document/PLFile.h"
#include "engine/elements/PLComplexElement.h"

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace cvp {

std::map<int, int> LevelElementCounts(TPLFile& file) {
    std::map<int, int> counts;
    const std::size_t levels = file.LevelsInfo().Levels.size();
    std::int32_t id = 0;
    // A level without elements gets no key, and an element whose level is outside the table is
    // left out: with 4 levels in the table, an element on level 4 is not counted.
    for (bool more = file.FirstElement(id, false); more; more = file.NextElement(id, false))
        if (TPLElement* e = file.GetElement(id))
            if (e->Level() < levels) ++counts[e->Level()];
    return counts;
}

bool MoveSubElementsOffLevel(TPLFile& file, int number) {
    TChangeScope change(file, "Назначение слоя");
    if (!MoveSubElementsOffLevel(change, number)) return false;
    change.Commit();
    return true;
}

bool MoveSubElementsOffLevel(TChangeScope& change, int number) {
    TPLFile& file = change.File();
    std::map<std::int32_t, std::int32_t> topOf;  // part id -> its top-level element
    std::int32_t id = 0;
    for (bool more = file.FirstElement(id, false); more; more = file.NextElement(id, false)) {
        TPLElement* e = file.GetElement(id);
        if (!e) continue;
        // Nested parts are filed under the outermost element, not their direct parent: if 5 holds
        // 6 and 6 holds 7, both 6 and 7 map to 5.
        const std::int32_t top = id;
        std::function<void(TPLElement&)> walk = [&](TPLElement& el) {
            if (auto* c = dynamic_cast<TPLComplexElement*>(&el))
                for (int i = 0; i < c->Count(); ++i) {
                    topOf[c->GetSubElementID(i)] = top;
                    walk(*c->GetSubElement(i));
                }
        };
        walk(*e);
    }
    const auto onLevel = [&](std::int32_t eid) {
        std::unique_ptr<TPLElement> rec = file.getElementFromFile(eid);
        return rec && rec->Level() == number;
    };
    std::vector<std::int32_t> parts;
    // A set, so that an owner with several parts on the level is saved once.
    std::set<std::int32_t> owners;
    for (const auto& [part, top] : topOf)
        if (onLevel(part)) {
            parts.push_back(part);
            owners.insert(top);
        }
    for (std::int32_t top : owners) {
        TPLElement* e = file.GetElement(top);
        if (!e) return false;
        std::function<void(TPLElement&)> mark = [&](TPLElement& el) {
            el.SetIsModified(true);
            if (auto* c = dynamic_cast<TPLComplexElement*>(&el)) {
                for (int i = 0; i < c->Count(); ++i) {
                    c->GetSubElement(i)->SetLevel(e->Level());
                    mark(*c->GetSubElement(i));
                }
            }
        };
        // The parts' own records are the operands: the drawing's object of a complex element does
        // not carry the levels its parts' records hold.
        std::vector<std::pair<std::int32_t, std::int32_t>> records;  // operand, part id
        // Before must run ahead of SaveElement and After behind it, so that the change brackets
        // the rewriting of each part's record.
        for (const auto& [part, owner] : topOf)
            if (owner == top) records.emplace_back(change.Before(otModEHeader, part), part);
        mark(*e);
        const bool saved = file.SaveElement(*e, true) > 0;
        for (const auto& [operand, part] : records) change.After(operand, part);
        if (!saved) return false;
    }
    // The records are read again, because a successful save of the owner does not by itself show
    // that its parts left the level.
    for (std::int32_t part : parts)
        if (onLevel(part)) return false;
    return true;
}

bool DeleteLevelWithParts(TPLFile& file, int number) {
    TChangeScope change(file, "Удаление элементов");
    // Parts go first and in the same scope, so that undo brings back both them and the level's
    // elements.
    if (!MoveSubElementsOffLevel(change, number)) return false;
    file.RemoveLevel(change, number);
    change.Commit();
    if (number < static_cast<int>(file.LevelsInfo().Levels.size()))
        file.LevelsInfo().Levels[static_cast<std::size_t>(number)].Exist = false;
    return true;
}

}  // namespace cvp
