// TPG_BSplineCurve: the B-spline and NURBS curve of spline elements: a control polygon
// (an owned TPG_Polyline), a TBSpline basis and optional weights; or an interpolating
// cubic defined by the points it passes through, or a Catmull-Rom curve whose control
// polygon holds each data point with two handles. The vertex list is the sampled
// polyline through which it is drawn, measured for extents and filled.
//
// Basis function k takes control point k mod m (m stored points), so a closed curve uses
// its first p points again after the last. Parameters run over the knot domain [0, 1].
// A curve is valid when its degree is below the number of control points.
//
// Rational curves are evaluated as such (sum N w P / sum N w). The fill triangulation
// names vertices by index (index n and above: the crossing vertices the tessellator
// made), so it survives every transform.
//
// Knot operations: Refine inserts knots, ConvertToCR raises every interior knot to the
// multiplicity of Bezier segments, SplitCurve and GetTrimmed cut at parameters; the
// curve's shape never changes. A closed curve is cut in its open clamped form.
#pragma once

#include <memory>
#include <vector>

#include "engine/geometry/BSpline.h"
#include "engine/geometry/PG_Polyline.h"

namespace cvp {

class TPG_BSplineCurve : public TP_LinearGeometry {
public:
    // An empty control polygon and basis (degree 0, no knots), invalid.
    TPG_BSplineCurve();
    ~TPG_BSplineCurve() override;

    static std::unique_ptr<TPG_BSplineCurve> BSplineCurve(TVector3DArray cont_pts, int cdegree, bool isClosed,
                                                          bool fill);
    static std::unique_ptr<TPG_BSplineCurve> NURBSCurve(TVector3DArray cont_pts, TSingleArray wts, int cdegree,
                                                        bool isClosed, bool fill);
    // The cubic through pts with chord-length parameters and estimated end directions.
    // A closed interpolating curve is not defined: isClosed is taken as open.
    static std::unique_ptr<TPG_BSplineCurve> InterpolationCurve(TVector3DArray pts, bool isClosed, bool fill);
    // The same with given end directions: t1 along the curve at its start, t2 from the
    // last point back into the curve.
    static std::unique_ptr<TPG_BSplineCurve> InterpolationCurve2(TVector3DArray pts, const TVector3D& t1,
                                                                 const TVector3D& t2, bool isClosed, bool fill);
    // The uniform cubic over the Catmull-Rom handle polygon of pts.
    static std::unique_ptr<TPG_BSplineCurve> CRSplineCurve(const TVector3DArray& pts);

    // With interpol, pts are interpolation points (kv and wts ignored). Otherwise pts are
    // control points; an empty or malformed kv gives the uniform knot vector.
    void SetData(TVector3DArray pts, TSingleArray kv, TSingleArray wts, int deg, bool interpol, bool ratio,
                 bool closure, bool fill, bool needRebuild);

    int Degree() const { return spl.FDegree; }
    bool Rational() const { return FRational; }
    bool Interpolation() const { return FInterpolation; }
    bool IsCatmullRom() const { return CatmullRom; }
    int CPointsCount() const { return FControlPoints->VertsCount(); }
    int IntPointsCount() const { return static_cast<int>(FInterpolationPoints.size()); }
    const TSingleArray& KnotVector() const { return spl.FKnots; }
    const TBSpline& Basis() const { return spl; }
    const TVector3DArray& InterpolationPoints() const { return FInterpolationPoints; }
    const TVertexList& ControlPoints() const { return FControlPoints->Vertices(); }
    const TPG_Polyline& ControlPolygon() const { return *FControlPoints; }
    TSingleArray GetWeights() const { return FWeights; }

    // Control points (index wraps as the polygon's GetVertex does).
    TVector3D GetControlPoint(int index) const;
    // Edits that keep the number of control points keep the knot vector.
    void SetControlPoint(int index, const TVector3D& value);
    void AddControlPoint(const TVector3D& value);
    void AddWeightedControlPoint(const TVector3D& value, float weight);
    void InsertControlPoint(int Index, const TVector3D& value);
    void RemoveControlPoint(int index);
    void SetDegree(int value);
    void SetOrder(int value);

    // Interpolation points; each edit re-solves the curve.
    void AddPoint(const TVector3D& value);
    void InsertPoint(int Index, const TVector3D& value);
    void RemovePoint(int index);
    void SetInterpolationPoint(int index, const TVector3D& value);
    TVector3D GetInterpolationPoint(int index) const;

    // Inserts the non-decreasing knots X (inside the domain); the curve does not change.
    void Refine(const TSingleArray& X);
    // Raises every interior knot to multiplicity min(3, degree): Bezier segments.
    void ConvertToCR();
    // The parts before and after t (not rebuilt).
    void SplitCurve(double t, std::unique_ptr<TPG_BSplineCurve>& c1, std::unique_ptr<TPG_BSplineCurve>& c2) const;
    // The points at t = 0 and at every distinct knot after it.
    TVector3DArray CalcIntervalsPoints() const;

    // The fill: primitives with their vertex indices (n and above: crossing vertices).
    const TTessModeArray& Modes() const { return FModes; }
    const std::vector<std::vector<int>>& FillIndices() const { return FFillIndices; }
    TNativeIntArray2 Addresses() const;
    int ISP_number() const { return static_cast<int>(ISPoints.size()); }

    // TP_Geometry
    void Validate() override;
    void Tessellate() override;
    std::unique_ptr<TP_Geometry> Clone() const override;
    TRange3D GetRange() const override;
    TRange3D CalcRealRange(const TMatrix4x4D& tm) const override;
    std::unique_ptr<TBoundingObject> GetBoundingObject() const override;
    void SetOwner(TGeometryOwner* owner) override;
    void Translate(const TVector3D& value, bool Unconditional) override;
    void Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool Unconditional) override;
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) override;
    void ScaleUniform(double value, const TVector3D& point) override;
    void Transform(const TMatrix4x4D& mat) override;
    void Mirror(const TVector3D& point, const TVector3D& direction) override;
    void Rebuild() override;
    void ProjectToXYPlane() override;
    void Draw(bool Wireframe, bool FillMode, bool Construction, double tlr, bool DynLOD) const override;
    std::unique_ptr<TP_Geometry> NewInstance() const override { return std::make_unique<TPG_BSplineCurve>(); }

    // TP_LinearGeometry
    int VStep() const override { return FStep; }
    bool Fill() const override { return Filled; }
    int CalcSegmentCount(double tlr, double min_da, double max_da) const override;
    void BuildVertices(int count) override;
    void DrawVertices(bool Wireframe, bool FillMode, bool Construction) const override;
    void SetClosed(bool Value) override;
    void SetFill(bool Value) override;
    void SetStartPoint(const TVector3D& Value) override;
    void SetEndPoint(const TVector3D& Value) override;
    void SetVStep(int Value) override { FStep = Value; }
    // The arc length of the curve.
    double GetLength() const override;
    TVector3FArray CalcTangents(int dyn_LOD) const override;
    TVector3DArray CalcVertices(double tlr, double min_da, double max_da, int sc) const override;
    // Length, and for a closed curve area and centroid of the region, from a fine sampling.
    TVector3D GetCentroid(double& glength, double& garea) override;
    TVector3D PointAtParameter(double t) const override;
    TVector3F TangentAtParameter(double t) const override;
    TVector3F CurvVectorAtParameter(double t) const override;
    // The parameter of the curve point nearest to pt.
    double ParameterAtPoint(const TVector3D& pt) const override;
    // A TPG_2DSpline of the (x, y) of the control points with a copy of the knots.
    std::unique_ptr<TP_2DLinearGeometry> Generate2DGeometry() const override;
    std::unique_ptr<TP_LinearGeometry> GetTrimmed(double t1, double t2, bool reverse) const override;
    // Reverses the direction; the knot vector is mirrored, so the shape stays.
    void Inverse() override;

private:
    struct TDerivs {
        TVector3D C, D1, D2;
    };
    TVector3D CP(int k) const;
    double Weight(int k) const;
    // The point and derivatives up to order (0..2) at t.
    TDerivs Evaluate(double t, int order) const;
    void Uniform() { spl.SetupKnots(FClosed, CPointsCount()); }
    void SetControlPolygon(TVector3DArray pts);
    // Interpolation points: parameters, knots and the solve (with given end directions).
    void SolveInterpolation(const TVector3D* t1, const TVector3D* t2);
    void SolveCatmullRom(const TVector3DArray& Q);
    void UpdateCREndHandles();
    void MovePoints(const std::function<TVector3D(const TVector3D&)>& f);
    void UpdatePlane();
    void ClearFill();
    const TVector3D& FillVertex(int index) const;
    // The control points and knots of the basis, unwrapped for a closed curve.
    void OpenForm(TVector3DArray& P, TSingleArray& U) const;
    // A closed curve becomes its open clamped equivalent (the same shape).
    void Unwrap();
    // The two parts of the curve cut at t.
    void Cut(double t, TVector3DArray& lowP, TSingleArray& lowU, TVector3DArray& upP, TSingleArray& upU) const;
    static std::unique_ptr<TPG_BSplineCurve> Piece(TVector3DArray P, TSingleArray U, int degree, bool rebuild);

    std::unique_ptr<TPG_Polyline> FControlPoints;
    TVector3DArray FInterpolationPoints;
    TBSpline spl;
    TSingleArray FWeights;
    int FStep = 1;
    bool Filled = false;
    bool FRational = false;
    bool CatmullRom = false;
    bool FInterpolation = false;
    TTessModeArray FModes;
    std::vector<std::vector<int>> FFillIndices;
    std::vector<std::unique_ptr<TVector3D>> ISPoints;
};

}  // namespace cvp
