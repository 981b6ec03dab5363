#include "engine/annotation/PLCallOut.h"
#include "engine/annotation/PLDimension.h"
#include "engine/annotation/PLText.h"
#include "engine/annotation/PLTextNode.h"
#include "engine/elements/ElementFactory.h"

namespace cvp {

void RegisterAnnotationElementKinds(bool keepRegistered) {
    TElementFactory& factory = TElementFactory::Instance();
    auto reg = [&](std::uint8_t code, TElementCreator creator) {
        if (!keepRegistered || !factory.IsRegistered(code)) factory.Register(code, std::move(creator));
    };
    reg(etText, [] { return std::make_unique<TPLText>(); });
    reg(etTextNode, [] { return std::make_unique<TPLTextNode>(); });
    reg(etDimension, [] { return std::make_unique<TPLDimension>(); });
    reg(etCallout, [] { return std::make_unique<TPLCallOut>(); });
}

}  // namespace cvp
