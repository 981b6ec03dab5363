// TPLShape: the closed polygon element (etShape): rectangles, regular polygons and free
// polygons, fillable (opaque or outline) and with an optional hatch. Its record holds the
// fill settings, the vertices and, in the current layout, the hatch record.
#pragma once

#include "engine/elements/PLinearElement.h"
#include "engine/geometry/PG_Polyline.h"

namespace cvp {

class TPLShape : public TPRegionElement {
public:
    TPLShape();
    TPLShape(TVector3DArray verts, TFillType fill);
    // Corners O, O + X*width, O + X*width + Y*height, O + Y*height.
    static std::unique_ptr<TPLShape> Rectangle(const TVector3D& origin, const TVector3F& X_Axe, const TVector3F& Y_Axe,
                                               double width, double height, TFillType fill);
    // edge_number vertices about origin in the plane of X_Axe and normal x X_Axe; on the circle
    // of radius size when Inscribe, its edges touching it otherwise. Null for fewer than three
    // edges or a normal parallel to X_Axe.
    static std::unique_ptr<TPLShape> RegularPolygon(const TVector3D& origin, const TVector3F& X_Axe,
                                                    const TVector3F& normal, std::int32_t edge_number, double size,
                                                    bool Inscribe, TFillType fill);

    TPG_Polyline* PolylineGeometry() const { return static_cast<TPG_Polyline*>(FGeometry.get()); }
    int Count() const { return PolylineGeometry()->VertsCount(); }
    TVector3F Normal() const { return PolylineGeometry()->Normal(); }
    void AddVertex(const TVector3D& data);
    void InsertVertex(int index, const TVector3D& data);
    void RemoveVertex(int index);

    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    std::unique_ptr<TPLElement> CopyElement() const override;
    std::unique_ptr<TPLElement> CopyElement2() const override;
    void Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override {
        Draw(rs, VO, isSelected, CheckVisibility);
    }
    void DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) override;
    // Nothing within 1e-7 on every axis.
    void SetVertex(int index, const TVector3D& value) override;
    bool isLinear() const override { return LinearGeometry()->Linear(); }
    bool isClosed() const override { return true; }
    bool isSelfIntersect() const override { return LinearGeometry()->SelfIntersect(); }
    bool isPlanar(TVector3F& Normal, double& D) const override;
    // The shape keeps its vertices up to the split point; the rest becomes a line string.
    std::unique_ptr<TPLElement> SplitElement(double rest_part) override;
    bool AttachPattern(std::unique_ptr<TPG_HatchObject> pattern, bool inv_norm) override;
    const char* KindWord() const override { return "Shape"; }
    TVertexEditing VertexEditing() const override { return TVertexEditing::Polygon; }
    void InsertVertexAt(int index, const TVector3D& p, bool atEnd) override {
        atEnd ? AddVertex(p) : InsertVertex(index, p);
    }
    void RemoveVertexAt(int index) override { RemoveVertex(index); }
    void FillKindProperties(TKindProperties& p) const override;

private:
    void SetVertices(TVertexList verts, bool rebuild);
};

}  // namespace cvp
