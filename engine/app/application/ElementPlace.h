#pragma once
// An element of an open drawing by its place, for what is kept across the user's steps (a panel's
// rows, a highlight, the element under the pointer, search hits): the drawing, the top element's id and the steps down
// to a sub-element. A drawing closed, an element deleted, or undo putting a new object in the
// element's place leaves a place that resolves to the live object or to none, never to a freed one.
#include <cstdint>
#include <vector>

namespace cvp {

class TPLElement;

struct TElementPlace {
    // The steps from a text node to its text and to its number; other steps are sub-element indices.
    static constexpr std::int32_t NodeText = -1;
    static constexpr std::int32_t NodeNumber = -2;

    std::int32_t FileId = -1;
    std::int32_t Id = 0;
    std::vector<std::int32_t> Path;

    // The place of an element of an open drawing, a sub-element's through its owners.
    static TElementPlace Of(const TPLElement& e);
    TElementPlace Sub(std::int32_t step) const;
    // The element now at the place, or null.
    TPLElement* Resolve() const;
    bool operator==(const TElementPlace&) const = default;
};

}  // namespace cvp
