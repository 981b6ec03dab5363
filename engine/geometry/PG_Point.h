// TPG_Point: the geometry of point elements, one position.
#pragma once

#include "engine/geometry/P_Geometry.h"

namespace cvp {

class TPG_Point : public TP_Geometry {
public:
    // At the origin, invalid.
    TPG_Point();
    // Valid, at value.
    explicit TPG_Point(const TVector3D& value);
    TPG_Point(double x, double y, double z);

    const TVector3D& Vertex() const { return FVertex; }
    // Stores the position and nothing else.
    void SetVertex(const TVector3D& value) { FVertex = value; }

    std::unique_ptr<TP_Geometry> Clone() const override;
    TRange3D GetRange() const override;
    TRange3D CalcRealRange(const TMatrix4x4D& tm) const override;
    std::unique_ptr<TBoundingObject> GetBoundingObject() const override;
    void Translate(const TVector3D& value, bool Unconditional) override;
    // Nothing while invalid, nor for |angle| < 1e-7 unless Unconditional.
    void Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool Unconditional) override;
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) override;
    void ScaleUniform(double value, const TVector3D& point) override;
    void Transform(const TMatrix4x4D& mat) override;
    void Mirror(const TVector3D& point, const TVector3D& direction) override;
    void ProjectToXYPlane() override { FVertex.z = 0; }
    void Draw(bool Wireframe, bool FillMode, bool Construction, double tlr, bool DynLOD) const override;
    std::unique_ptr<TP_Geometry> NewInstance() const override { return std::make_unique<TPG_Point>(); }

private:
    TVector3D FVertex;
};

}  // namespace cvp
