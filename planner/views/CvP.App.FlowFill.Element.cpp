// The flow fill's one use of the facility elements, in a unit of its own.
#include "workspace/uFacilityElement.h"

namespace cvp {

bool UpdateFacilityElementCategory(TQsObject* Obj) {
    auto* element = dynamic_cast<TFacilityElement*>(Obj);
    if (!element) return false;
    element->UpdateSolidWasteCategory();
    return true;
}

}  // namespace cvp
