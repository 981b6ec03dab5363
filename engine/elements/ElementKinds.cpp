// The element kinds of the element model, registered in the factory on its first use.
#include "engine/elements/ElementFactory.h"
#include "engine/elements/PLLine.h"

namespace cvp {

void RegisterElementModelKinds(TElementFactory& f) {
    f.Register(etPoint, [] { return std::make_unique<TPLPoint>(); });
    f.Register(etLine, [] { return std::make_unique<TPLLine>(); });
}

}  // namespace cvp
