#include "engine/annotation/PLCallOut.h"
#include "engine/annotation/PLDimension.h"
#include "engine/annotation/PLText.h"
#include "engine/annotation/PLTextNode.h"
#include "engine/elements/ElementFactory.h"

namespace cvp {

void RegisterAnnotationElementKinds() {
    TElementFactory& f = TElementFactory::Instance();
    f.Register(etText, [] { return std::make_unique<TPLText>(); });
    f.Register(etTextNode, [] { return std::make_unique<TPLTextNode>(); });
    f.Register(etDimension, [] { return std::make_unique<TPLDimension>(); });
    f.Register(etCallout, [] { return std::make_unique<TPLCallOut>(); });
}

}  // namespace cvp
