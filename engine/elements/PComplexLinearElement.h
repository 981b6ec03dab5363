// TPComplexLinearElement: the base of the complex chain and the complex shape, a complex
// element whose sub-elements are curves joined end to start, with a chain or region geometry
// of its own made of the sub-elements' geometries. It keeps the corners (rounded or chamfered
// vertices between parts) and drags the touching end of a neighbour along when one part's
// end moves. Taking a part out also takes its curve out of the contours.
#pragma once

#include <memory>
#include <vector>

#include "engine/elements/PLComplexElement.h"
#include "engine/elements/PLinearElement.h"
#include "engine/geometry/P_ComplexLinearGeometry.h"

namespace cvp {

class TPLComplexShape;

// A rounded or chamfered corner between two linear parts of a complex linear element.
class TPVertexElement {
public:
    TPVertexElement() = default;
    // The corner at the end of prev_elem: an arc of radius param tangent to both parts
    // (rounded; lines, line strings and circular arcs), or a line cutting both back by param
    // (chamfer; lines and line strings whose meeting segments are at least param long). The
    // parts are trimmed to the corner; the new corner element is handed over by TakeElement.
    // Nothing is made when the parts do not allow it.
    TPVertexElement(bool rounded, TPLinearElement* prev_elem, TPLinearElement* next_elem, double param);
    // Another kind, vertex and parameter for the corner between FPrevElement and
    // FNextElement: both parts are first brought back to meet at vert, then a rounded or
    // chamfered corner is cut from them as the constructor does. True when a corner element
    // was made (TakeElement hands it over); a sharp corner makes none.
    bool Modify(TVertexType vtype, const TVector3D& vert, double param);
    std::unique_ptr<TPLinearElement> TakeElement() { return std::move(FMade); }

    TPLinearElement* FElement = nullptr;  // a sub-element of the chain; not owned
    TPLinearElement* FPrevElement = nullptr;
    TPLinearElement* FNextElement = nullptr;
    bool FIsRounded = false;
    bool FDrawTangents = false;
    std::int32_t FIndex = 0;
    double FParam = 0;
    TVector3D FVertex;

private:
    // Cuts the corner of FParam at FVertex from the two parts into FMade and FElement.
    void Build();

    std::unique_ptr<TPLinearElement> FMade;
};

class TPComplexLinearElement : public TPLComplexElement {
public:
    TP_ComplexLinearGeometry* ComplexGeometry() const {
        return static_cast<TP_ComplexLinearGeometry*>(FGeometry.get());
    }
    TPComplexLinearElement* AsComplexLinear() override { return this; }
    virtual TVector3D StartPoint() const { return ComplexGeometry()->GetStartPoint(); }
    virtual TVector3D EndPoint() const { return ComplexGeometry()->GetEndPoint(); }
    virtual double ELength() const { return ComplexGeometry()->GetLength(); }
    virtual bool isLinear() const { return false; }
    virtual bool isClosed() const { return false; }
    virtual bool isSelfIntersect() const { return false; }
    // The element as a complex shape (a region of sub-elements); null for a chain.
    virtual TPLComplexShape* AsComplexShape() { return nullptr; }
    // The geometry's plane is always written; the result is its Planar flag.
    virtual bool isPlanar(TVector3F& Normal, double& D) const;

    int VENumber() const { return static_cast<int>(FVertexElements.size()); }
    TPVertexElement* VertexElement(int i) const { return FVertexElements.at(static_cast<std::size_t>(i)).get(); }
    // A corner already bound to one of the parts takes that part's place as its index.
    void AddVertexElement(std::unique_ptr<TPVertexElement> elem);
    bool IsVertexElement(const TPLElement* elem) const;
    // Gives the corner whose element is part ind a new kind, vertex and parameter. Nothing
    // happens (null) when ind names no part or the part is no corner element. Otherwise the
    // former corner element leaves this element and is handed to the caller: part ind is
    // then the new corner element, or, for a sharp corner or one the parts do not allow, the
    // two neighbours meet at vert and the corner is dropped.
    std::unique_ptr<TPLElement> ModifyVertex(int ind, TVertexType vtype, const TVector3D& vert, double param);
    // Reverses the order of the parts and the curve of the whole; modified, not notified.
    void Inverse();

    bool IsInvalid() const override { return !FGeometry || FGeometry->IsInvalid(); }
    void OnChange(TPLElement* Sender) override;
    std::unique_ptr<TPLElement> SetSubElement(int ind, std::unique_ptr<TPLElement> el) override;
    std::unique_ptr<TPLElement> RemoveSubElement(TPLElement* elem) override;
    std::vector<std::unique_ptr<TPLElement>> Clear() override;
    void ClearObjects() override;
    void ClearGeometry() override { FGeometry.reset(); }

protected:
    // The corners' elements again from their indices (an index outside the parts names none).
    void BindCorners();
    // Replaces (or with null removes) curve old in the contours.
    void ReplaceCurve(const TP_Geometry* old, TP_LinearGeometry* now);
    // The grips of one part: "Вершина " + running number, "Сегмент " + segment name.
    void PartHandles(TPLElement* part, int firstVertex, int segmentName, bool closedSegments,
                     std::vector<std::unique_ptr<TPLHandle>>& hl) const;
    // Chain and region drawing: aspect, visibility, tolerance, colour and width; false when
    // nothing is to be drawn.
    bool PrepareDraw(const TRenderSettings& rs, TViewOptions& VO, bool highlight, const TVector4F& hc,
                     bool CheckVisibility);

    std::vector<std::unique_ptr<TPVertexElement>> FVertexElements;
};

}  // namespace cvp
