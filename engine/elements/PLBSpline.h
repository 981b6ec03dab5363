// TPLBSpline: the free-form curve element (etBSpline): a B-spline or NURBS curve given by
// control points, knots and weights, or an interpolating cubic through placed points;
// fillable when closed. Its record holds the flags, the control points, weights, knots and,
// from file version 14 on, the interpolation points.
#pragma once

#include "engine/elements/PLinearElement.h"
#include "engine/geometry/PG_BSplineCurve.h"

namespace cvp {

class TPLBSpline : public TPRegionElement {
public:
    TPLBSpline();
    static std::unique_ptr<TPLBSpline> CubicSpline(TVector3DArray data_pts, bool isClosed);
    static std::unique_ptr<TPLBSpline> BSpline(TVector3DArray cont_pts, int order, bool isClosed);
    static std::unique_ptr<TPLBSpline> NURBS(TVector3DArray cont_pts, TSingleArray wts, int order, bool isClosed);

    TPG_BSplineCurve* Curve() const { return static_cast<TPG_BSplineCurve*>(FGeometry.get()); }
    bool Interpolation() const { return Curve()->Interpolation(); }
    int Count() const { return Curve()->CPointsCount(); }
    int IPCount() const { return Curve()->IntPointsCount(); }
    const TSingleArray& KnotVector() const { return Curve()->KnotVector(); }
    int Order() const { return Curve()->Degree() + 1; }
    void SetOrder(int value);
    bool Closure() const { return Curve()->Closed(); }
    void SetClosure(bool value) { Curve()->SetClosed(value); }

    TVector3D GetCPoint(int index) const { return Curve()->GetControlPoint(index); }
    TVector3D GetPoint(int index) const { return Curve()->GetInterpolationPoint(index); }
    void SetCPoint(int index, const TVector3D& value);
    void SetPoint(int index, const TVector3D& value);
    void AddControlPoint(const TVector3D& value);
    void AddWeightedControlPoint(const TVector3D& value, double weight);
    void InsertCPoint(int index, const TVector3D& value);
    void InsertPoint(int index, const TVector3D& value);
    void RemoveCPoint(int index);
    void RemovePoint(int index);
    void AddInterpolarPoint(const TVector3D& value);
    void Refine(const TSingleArray& rv) { Curve()->Refine(rv); }
    void ConvertToCR() { Curve()->ConvertToCR(); }
    void SetParams(TVector3DArray pts, TSingleArray kv, TSingleArray wts, int deg, bool interpol, bool ratio,
                   bool closure, bool fill);

    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    std::unique_ptr<TPLElement> CopyElement() const override;
    std::unique_ptr<TPLElement> CopyElement2() const override;
    void GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) override;
    void Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) override;
    TVector3D GetVertex(int /*index*/) const override { Abstract("GetVertex"); }
    bool isLinear() const override { return Curve()->Linear(); }
    bool isClosed() const override { return Curve()->Closed(); }
    bool isSelfIntersect() const override { return Curve()->SelfIntersect(); }
    bool isPlanar(TVector3F& Normal, double& D) const override;
    const char* KindWord() const override { return "Spline"; }
    void FillKindProperties(TKindProperties& p) const override;

private:
    static bool HasInterpolationField(int version) { return version == 0 || version >= 14; }
    TSingleArray StoredWeights() const;
    std::unique_ptr<TPLElement> Copy(bool rebuild) const;
};

}  // namespace cvp
