// TPG_Line: the straight segment between two vertices, the geometry of line elements
// and the segment other parts create freely (trimmed pieces, snap targets). A line is
// never Planar; it is Linear exactly when valid (its ends more than 1e-7 apart in some
// coordinate). The Data of its construct record points at its vertex list.
#pragma once

#include "engine/geometry/P_LinearGeometry.h"

namespace cvp {

class TPG_Line : public TP_LinearGeometry {
public:
    // Two zero vertices, invalid.
    TPG_Line();
    TPG_Line(const TVector3D& start_pt, const TVector3D& end_pt);
    TPG_Line(double x1, double y1, double z1, double x2, double y2, double z2);

    // The unit vector from start to end; zero when they are not more than 1e-7 apart.
    TVector3D Direction() const;
    // Takes value (two vertices) as the vertex list and validates; other sizes are ignored.
    void SetVertices(TVertexList value);
    // The same without validation.
    void SetData(TVertexList value);
    // Both vertices set in place, then validated.
    void SetEnds(const TVector3D& start_pt, const TVector3D& end_pt);

    void Validate() override;
    std::unique_ptr<TP_Geometry> Clone() const override;
    std::unique_ptr<TBoundingObject> GetBoundingObject() const override;
    void Translate(const TVector3D& value, bool Unconditional) override;
    void Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool Unconditional) override;
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) override;
    void ScaleUniform(double value, const TVector3D& point) override;
    void Transform(const TMatrix4x4D& mat) override;
    void Mirror(const TVector3D& point, const TVector3D& direction) override;
    void Draw(bool Wireframe, bool FillMode, bool Construction, double tlr, bool DynLOD) const override;
    // The same as Draw; the centre offset and scale are not used.
    void Draw2(bool Wireframe, bool FillMode, bool Construction, double tlr, double cdx, double cdy, double cdz,
               double rscale, bool DynLOD) const override;
    std::unique_ptr<TP_Geometry> NewInstance() const override { return std::make_unique<TPG_Line>(); }

    double GetLength() const override;
    TVector3FArray CalcTangents(int dyn_LOD) const override;
    TVector3DArray CalcVertices(double tlr, double min_da, double max_da, int sc) const override;
    TVector3D GetCentroid(double& glength, double& garea) override;
    // start + (end - start)*t, not clamped.
    TVector3D PointAtParameter(double t) const override;
    TVector3F TangentAtParameter(double t) const override;
    // The signed length of the projection of pt - start on the line, over the length.
    double ParameterAtPoint(const TVector3D& pt) const override;
    std::unique_ptr<TP_2DLinearGeometry> Generate2DGeometry() const override;
    std::unique_ptr<TP_LinearGeometry> GetTrimmed(double t1, double t2, bool reverse) const override;
    // Swaps start and end (no validation, no rebuild).
    void Inverse() override;

private:
    void TransformBoth(const TMatrix4x4D& m);
};

}  // namespace cvp
