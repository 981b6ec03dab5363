// The two simplest drawing elements: TPLPoint, one point in model space (etPoint, a
// 122-byte record), and TPLLine, a straight segment (etLine, a 146-byte record in every
// file version).
#pragma once

#include "engine/elements/PLinearElement.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Point.h"

namespace cvp {

class TPLPoint : public TPLElement {
public:
    TPLPoint();
    explicit TPLPoint(const TVector3D& p);
    TPLPoint(double x, double y, double z);

    TPG_Point* PointGeometry() const { return static_cast<TPG_Point*>(FGeometry.get()); }
    TVector3D Vertex() const { return PointGeometry()->Vertex(); }
    // Nothing within 1e-7 on every axis; otherwise stored and OnChange(this).
    void SetVertex(const TVector3D& p);

    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    std::unique_ptr<TPLElement> CopyElement() const override;
    void Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override {
        Draw(rs, VO, isSelected, CheckVisibility);
    }
    void DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) override;
    const char* KindWord() const override { return "Point"; }
    void FillKindProperties(TKindProperties& p) const override;

private:
    void DrawPoint(const TRenderSettings& rs, const TViewOptions& VO, bool highlight, const TVector4F& hc,
                   bool construction);
};

class TPLLine : public TPLinearElement {
public:
    TPLLine();
    TPLLine(const TVector3D& StartPoint, const TVector3D& EndPoint);
    TPLLine(double x1, double y1, double z1, double x2, double y2, double z2);

    TPG_Line* LineGeometry() const { return static_cast<TPG_Line*>(FGeometry.get()); }

    double Area() const override { return 0; }
    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    std::unique_ptr<TPLElement> CopyElement() const override;
    void Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override {
        Draw(rs, VO, isSelected, CheckVisibility);
    }
    void DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) override;
    // Stored and notified every time (no equality test).
    void SetStartPoint(const TVector3D& value) override;
    void SetEndPoint(const TVector3D& value) override;
    // Index 0 the start, 1 the end; others do nothing.
    void SetVertex(int index, const TVector3D& value) override;
    bool isLinear() const override { return true; }
    // A new line from start + direction * rest_part (a distance) to the end; this line stays.
    std::unique_ptr<TPLElement> SplitElement(double rest_part) override;
    const char* KindWord() const override { return "Line"; }
    TVertexEditing VertexEditing() const override { return TVertexEditing::Ends; }
    void FillKindProperties(TKindProperties& p) const override;
};

}  // namespace cvp
