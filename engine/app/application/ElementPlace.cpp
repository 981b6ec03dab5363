/*
 * Turns an element into a place (document id, top element id, steps down) and finds the element
 * again from it. Of climbs the owner chain and has StepTo name the step taken at each level;
 * Resolve looks up the document and top element anew on each call and walks the same steps down.
 * The two must agree on what each step means, so a change to StepTo's numbering needs its match in
 * Resolve.
 */
#include "engine/app/application/ElementPlace.h"

#include "engine/annotation/PLTextNode.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/document/PLFile.h"
#include "engine/elements/PLComplexElement.h"

#include <algorithm>

namespace cvp {

namespace {
// The step from owner to its part e; false when e is not one of owner's parts.
bool StepTo(const TPLElement& owner, const TPLElement& e, std::int32_t& step) {
    // Text nodes are handled before the complex check because their two parts get the negative
    // steps, which cannot collide with sub-element indices.
    if (const auto* node = dynamic_cast<const TPLTextNode*>(&owner)) {
        const bool text = &node->Text() == &e;
        if (!text && &node->NumberText() != &e) return false;
        step = text ? TElementPlace::NodeText : TElementPlace::NodeNumber;
        return true;
    }
    if (!owner.IsComplex()) return false;
    const auto& c = static_cast<const TPLComplexElement&>(owner);
    for (int i = 0; i < c.Count(); ++i)
        if (c.GetSubElement(i) == &e) {
            step = i;
            return true;
        }
    return false;
}
}  // namespace

TElementPlace TElementPlace::Of(const TPLElement& e) {
    TElementPlace p;
    const TPLElement* at = &e;
    while (const TPLElement* owner = at->Owner()) {
        std::int32_t step = 0;
        // A broken owner link gives the default place (file -1, id 0) instead of a partial path
        // that could lead to another element.
        if (!StepTo(*owner, *at, step)) return {};
        p.Path.push_back(step);
        at = owner;
    }
    // Steps were gathered from the element upwards. For sub-element 2 of sub-element 1 of the top
    // element, the loop pushes 2, 1 and this makes it 1, 2, the order Resolve follows.
    std::reverse(p.Path.begin(), p.Path.end());
    p.FileId = at->FileId();
    p.Id = at->ID();
    return p;
}

TElementPlace TElementPlace::Sub(std::int32_t step) const {
    TElementPlace p = *this;
    p.Path.push_back(step);
    return p;
}

TPLElement* TElementPlace::Resolve() const {
    TCADApplication* app = CADApplication();
    TPLFile* f = app ? app->Files.FilebyID(FileId) : nullptr;
    TPLElement* e = f ? f->GetElement(Id) : nullptr;
    for (const std::int32_t step : Path) {
        if (!e) return nullptr;
        if (step < 0) {
            auto* node = dynamic_cast<TPLTextNode*>(e);
            if (!node) return nullptr;
            e = step == NodeText ? static_cast<TPLElement*>(&node->Text()) : &node->NumberText();
        } else {
            if (!e->IsComplex()) return nullptr;
            auto* c = static_cast<TPLComplexElement*>(e);
            // An index past the present count gives null, so a place outlives the removal of
            // sub-elements; the next round, or the return, passes that null on.
            e = step < c->Count() ? c->GetSubElement(step) : nullptr;
        }
    }
    return e;
}

}  // namespace cvp
