/*
 * Hands the shared element factory one maker for each of four annotation kinds: text, text node,
 * dimension and callout. Each maker builds a new default-constructed element on every call, and
 * keepRegistered goes unchanged with all four registrations.
 */
#include "engine/annotation/PLCallOut.h"
#include "engine/annotation/PLDimension.h"
#include "engine/annotation/PLText.h"
#include "engine/annotation/PLTextNode.h"
#include "engine/elements/ElementFactory.h"

namespace cvp {

void RegisterAnnotationElementKinds(bool keepRegistered) {
    TElementFactory& f = TElementFactory::Instance();
    f.Register(
        etText, [] { return std::make_unique<TPLText>(); }, keepRegistered);
    f.Register(
        etTextNode, [] { return std::make_unique<TPLTextNode>(); }, keepRegistered);
    f.Register(
        etDimension, [] { return std::make_unique<TPLDimension>(); }, keepRegistered);
    f.Register(
        etCallout, [] { return std::make_unique<TPLCallOut>(); }, keepRegistered);
}

}  // namespace cvp
