// TPLLineString: the open polyline element (etLineString), a chain of straight segments
// through its vertices, with vertex editing, splitting and line styles. Its record holds the
// vertex count (32-bit in file version 1, 16-bit otherwise) and the vertices.
#pragma once

#include "engine/elements/PLinearElement.h"
#include "engine/geometry/PG_Polyline.h"

namespace cvp {

class TPLLineString : public TPLinearElement {
public:
    TPLLineString();
    explicit TPLLineString(TVector3DArray verts);

    TPG_Polyline* PolylineGeometry() const { return static_cast<TPG_Polyline*>(FGeometry.get()); }
    void AddVertex(const TVector3D& data);
    void InsertVertex(int index, const TVector3D& data);
    void RemoveVertex(int index);

    double Area() const override { return 0; }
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
    void SetVertex(int index, const TVector3D& value) override;
    bool isLinear() const override { return LinearGeometry()->Linear(); }
    bool isSelfIntersect() const override { return LinearGeometry()->SelfIntersect(); }
    bool isPlanar(TVector3F& Normal, double& D) const override;
    // rest_part is a fraction of the length; null when nothing is left after it.
    std::unique_ptr<TPLElement> SplitElement(double rest_part) override;
    const char* KindWord() const override { return "Polyline"; }
    TVertexEditing VertexEditing() const override { return TVertexEditing::Polyline; }
    void InsertVertexAt(int index, const TVector3D& p, bool atEnd) override {
        atEnd ? AddVertex(p) : InsertVertex(index, p);
    }
    void RemoveVertexAt(int index) override { RemoveVertex(index); }
    void FillKindProperties(TKindProperties& p) const override;

private:
    std::unique_ptr<TPLElement> Copy(bool rebuild) const;
};

// The split of a vertex path at the fraction rest_part of its length (segments from the
// first to the last vertex): the vertices up to the split point and those from it; false
// when no segment reaches past the split.
bool SplitVertexPath(TVector3DSpan v, double rest_part, TVector3DArray& head, TVector3DArray& tail);

}  // namespace cvp
