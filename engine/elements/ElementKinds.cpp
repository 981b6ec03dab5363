// The element kinds of the element model, registered in the factory on its first use.
#include "engine/elements/ElementFactory.h"
#include "engine/elements/PLBSpline.h"
#include "engine/elements/PLComplexChain.h"
#include "engine/elements/PLComplexShape.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLLineString.h"
#include "engine/elements/PLShape.h"
#include "engine/elements/PLBSplineSurface.h"
#include "engine/elements/PLConicElement.h"
#include "engine/elements/PLExtrudedElement.h"
#include "engine/elements/PLMesh.h"
#include "engine/elements/PLPrism.h"
#include "engine/elements/PLRectPyramid.h"
#include "engine/elements/PLRectell.h"
#include "engine/elements/PLRevolvedElement.h"
#include "engine/elements/PLSlab.h"
#include "engine/elements/PLSphere.h"
#include "engine/elements/PLTorus.h"
#include "engine/elements/PLTransitionElement.h"

namespace cvp {

// Stores creators only and builds no element. Each Register call leaves keepRegistered at false,
// so running this again puts these classes back over whatever was registered for the same codes.
// Each code appears once, so the order of the lines does not matter.
void RegisterElementModelKinds(TElementFactory& f) {
    // The lambda captures nothing and makes a fresh element on each call. Its unique_ptr to the
    // derived class converts to the std::unique_ptr<TPLElement> of TElementCreator.
    f.Register(etPoint, [] { return std::make_unique<TPLPoint>(); });
    f.Register(etLine, [] { return std::make_unique<TPLLine>(); });
    f.Register(etLineString, [] { return std::make_unique<TPLLineString>(); });
    // Made by a static function of TPLCurve and not by make_unique; what it returns must still
    // convert to std::unique_ptr<TPLElement>.
    f.Register(etArc, [] { return TPLCurve::Arc_OldVersion(); });
    f.Register(etShape, [] { return std::make_unique<TPLShape>(); });
    f.Register(etCurve, [] { return std::make_unique<TPLCurve>(); });
    f.Register(etBSpline, [] { return std::make_unique<TPLBSpline>(); });
    // The chain is made empty. Its sub-elements come as records of their own and are linked to it
    // later by ReadElementFromStream.
    f.Register(etComplexChain, [] { return std::make_unique<TPLComplexChain>(); });
    f.Register(etComplexShape, [] { return std::make_unique<TPLComplexShape>(); });
    f.Register(etSphere, [] { return std::make_unique<TPLSphere>(); });
    f.Register(etSlab, [] { return std::make_unique<TPLSlab>(); });
    f.Register(etConic, [] { return std::make_unique<TPLConicElement>(); });
    f.Register(etTorus, [] { return std::make_unique<TPLTorus>(); });
    f.Register(etBSplineSurface, [] { return std::make_unique<TPLBSplineSurface>(); });
    // The pairing matters more than the names: ReadElement picks the creator by the code in the
    // record's header, so a wrong pair would hand the record to another class's reader.
    f.Register(etPyramid, [] { return std::make_unique<TPLRectPyramid>(); });
    f.Register(etExtrudedElement, [] { return std::make_unique<TPLExtrudedElement>(); });
    f.Register(etPrism, [] { return std::make_unique<TPLPrism>(); });
    f.Register(etRevolvedElement, [] { return std::make_unique<TPLRevolvedElement>(); });
    f.Register(etRectell, [] { return std::make_unique<TPLRectell>(); });
    f.Register(etTransitionElement, [] { return std::make_unique<TPLTransitionElement>(); });
    f.Register(etMesh, [] { return std::make_unique<TPLMesh>(); });
}

}  // namespace cvp
