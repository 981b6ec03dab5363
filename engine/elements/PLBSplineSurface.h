// TPLBSplineSurface: the spline surface element (etBSplineSurface) on a TPG_BSplineSurface:
// a B-spline or NURBS net of V rows of U control points with an order per direction. Record
// (every version): flags, orders, the 16-bit counts U and V, the points row by row and, for a
// rational surface, the weights in the same order: 106 + 24 U V (+ 4 U V) bytes, which is what
// GetSize answers. A net with more than 65535 points in a direction is refused on writing.
#pragma once

#include "engine/elements/P3DElement.h"
#include "engine/solids/PG_BSplineSurface.h"

namespace cvp {

class TPLBSplineSurface : public TP3DElement {
public:
    TPLBSplineSurface();

    // cont_pts: V rows of U points. isClosed is not used.
    static std::unique_ptr<TPLBSplineSurface> BSpline(TVector3DArray2 cont_pts, int U_order, int V_order,
                                                      bool isClosed);
    static std::unique_ptr<TPLBSplineSurface> NURBS(TVector3DArray2 cont_pts, TSingleArray2 wts, int U_order,
                                                    int V_order, bool isClosed);

    TPG_BSplineSurface* Surface() const { return static_cast<TPG_BSplineSurface*>(FGeometry.get()); }

    int U_Count() const { return Surface()->U_CPCount(); }
    int V_Count() const { return Surface()->V_CPCount(); }
    int U_Order() const { return Surface()->U_Order(); }
    int V_Order() const { return Surface()->V_Order(); }
    void SetU_Order(int v);
    void SetV_Order(int v);
    // U x V of the last record read.
    int Capacity() const { return FCapacity; }

    // Point (u, v) of the net; the element is marked modified, the owner is not told.
    void SetCPoint(int u_index, int v_index, const TVector3D& value);
    // One point more in every row (value cut to the row count when longer); nothing for none.
    void AddU_ControlPoints(TVector3DArray value);
    // One row more (cut to the row length when longer); nothing for none.
    void AddV_ControlPoints(TVector3DArray value);

    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    // A clone of the surface.
    std::unique_ptr<TPLElement> CopyElement() const override;
    std::unique_ptr<TPLElement> CopyElement2() const override { return CopyElement(); }
    const char* KindWord() const override { return "BSplineSurface"; }

private:
    int FCapacity = 0;
};

}  // namespace cvp
