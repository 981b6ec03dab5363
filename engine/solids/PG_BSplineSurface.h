// TPG_BSplineSurface: a tensor-product B-spline or NURBS surface patch over a rectangular
// grid of control points (FCPCount_V rows of FCPCount_U points, optional weights of the
// same shape), with an order per direction and a closed flag in U. It evaluates into a
// grid of points and normals at its level of detail and draws the outline or the shaded
// patch, refining the grid by doubling when a finer one is needed. It builds no boundary
// edges or faces, so the boundary-based queries see an empty boundary.
//
// Rational surfaces are evaluated in the rational form; a closed U direction wraps the
// control points of each row so that the surface closes.
#pragma once

#include "engine/geometry/BSpline.h"
#include "engine/solids/P_3DGeometry.h"

namespace cvp {

class TPG_BSplineSurface : public TP_3DGeometry {
public:
    TPG_BSplineSurface() = default;

    // The grid is taken as given; no evaluation until Rebuild.
    static std::unique_ptr<TPG_BSplineSurface> BSpline(TVector3DArray2 cont_pts, int U_order, int V_order,
                                                       bool isClosed);
    static std::unique_ptr<TPG_BSplineSurface> NURBS(TVector3DArray2 cont_pts, TSingleArray2 wts, int U_order,
                                                     int V_order, bool isClosed);

    // Stores all of it (the counts as given, the weights only when rational); Validate
    // checks the counts against the arrays.
    void SetData(bool is_rational, bool is_closed, int u_order, int v_order, int u_points_number, int v_points_number,
                 TVector3DArray2 cpoints, TSingleArray2 wts, bool needRebuild);
    void SetControlPoints(TVector3DArray2 value);
    const TVector3DArray2& GetControlPoints() const { return FControlPoints; }
    // Row V_index, entry U_index; an index outside the grid is ignored (origin for the getter).
    void SetControlPoint(int U_index, int V_index, const TVector3D& value);
    TVector3D GetControlPoint(int U_index, int V_index) const;
    void SetWeights(TSingleArray2 value);
    const TSingleArray2& GetWeights() const { return FWeights; }
    int U_Order() const { return FDegree_U + 1; }
    int V_Order() const { return FDegree_V + 1; }
    void SetUOrder(int value);
    void SetVOrder(int value);
    int U_CPCount() const { return FCPCount_U; }
    int V_CPCount() const { return FCPCount_V; }
    bool Rational() const { return FRational; }
    bool Closed() const { return FClosed; }
    int CountU() const { return FCount_U; }
    int CountV() const { return FCount_V; }
    int StepU() const { return FStep_U; }
    int StepV() const { return FStep_V; }
    const TVector3FArray2& Normals() const { return FNormals; }

    // Appends point i of value to row i (value sets the row count); no rebuild.
    void AddUControlPoints(const TVector3DArray& value);
    // Appends value as a new last row; no rebuild.
    void AddVControlPoints(const TVector3DArray& value);
    void AddUWeightedControlPoints(const TVector3DArray& value, const TSingleArray& weights);
    void AddVWeightedControlPoints(const TVector3DArray& value, const TSingleArray& weights);
    // The same at column (row) Index, clamped into 0..count; no rebuild.
    void InsertUControlPoints(int Index, const TVector3DArray& value);
    void InsertVControlPoints(int Index, const TVector3DArray& value);

    // Valid with both degrees at least 1, more control points than the degree in each
    // direction, a grid (and, when rational, positive weights) of the stored counts.
    void Validate() override;
    std::unique_ptr<TP_Geometry> Clone() const override;
    std::unique_ptr<TP_Geometry> NewInstance() const override { return std::make_unique<TPG_BSplineSurface>(); }
    void Rebuild() override;
    // The evaluated grid, rows by columns.
    TVector3DArray2 GetVertices() const override { return FVertices; }
    // The range of the control points.
    TRange3D GetRange() const override;
    void Translate(const TVector3D& value, bool Unconditional) override;
    void Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool Unconditional) override;
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) override;
    void ScaleUniform(double value, const TVector3D& point) override;
    void Mirror(const TVector3D& point, const TVector3D& direction) override;
    void Transform(const TMatrix4x4D& mat) override;
    // The outline (wireframe) or the shaded strips; a finer grid is evaluated first when
    // tlr asks for more samples than the grid has (the grid is a cache of the shape).
    void Draw(bool Wireframe, bool FillMode, bool Construction, double tlr, bool DynLOD) const override;
    // No boundary: nothing to show per view and no mesh form.
    void CalcVisibleEdges(const TVector3D&, const TMatrix4x4D&, double) override {}
    TAcadMeshList CalcAcadMesh(bool, double, double, double) const override { return {}; }

    // Samples wanted for the tolerance tlr, between 4 and 256 in each direction.
    void SamplesFor(double tlr, int& su, int& sv) const;
    // Evaluates the grid at the current levels of detail (FLOD_U + 1 by FLOD_V + 1).
    void EvaluateGrid();
    // Levels doubled until they give su and sv samples, strides set; evaluates when needed.
    void Refine(int su, int sv);

private:
    void PrepareBases();
    void PolygonSizes();
    // Every stored point and normal through f and g.
    template <class FP, class FN>
    void ForEachPoint(FP f, FN g);

    TSingleArray2 FWeights;
    int FCPCount_U = 0;
    int FCPCount_V = 0;
    int FDegree_U = 0;
    int FDegree_V = 0;
    bool FRational = false;
    bool FClosed = false;
    TBSpline FBasis_U;
    TBSpline FBasis_V;
    TSingleArray2 UBasisValues, VBasisValues, UDerivativeValues, VDerivativeValues;
    TVector3FArray2 FNormals;
    TVector3DArray2 FControlPoints;
    TVector3DArray2 FVertices;
    double FU_size = 0;
    double FV_size = 0;
};

}  // namespace cvp
