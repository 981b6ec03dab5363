#include "engine/elements/PLBSplineSurface.h"

#include "engine/foundation/StreamUtils.h"

namespace cvp {

namespace {

constexpr int HeadData = 8;  // flags, orders and the two counts

}  // namespace

TPLBSplineSurface::TPLBSplineSurface() {
    FElementHeader.ElementType = etBSplineSurface;
    SetGeometry(std::make_unique<TPG_BSplineSurface>());
}

std::unique_ptr<TPLBSplineSurface> TPLBSplineSurface::BSpline(TVector3DArray2 cont_pts, int U_order, int V_order,
                                                              bool /*isClosed*/) {
    auto e = std::make_unique<TPLBSplineSurface>();
    const int v = static_cast<int>(cont_pts.size());
    const int u = v > 0 ? static_cast<int>(cont_pts[0].size()) : 0;
    e->Surface()->SetData(false, false, U_order, V_order, u, v, std::move(cont_pts), {}, true);
    e->OnChange(e.get());
    return e;
}

std::unique_ptr<TPLBSplineSurface> TPLBSplineSurface::NURBS(TVector3DArray2 cont_pts, TSingleArray2 wts, int U_order,
                                                            int V_order, bool /*isClosed*/) {
    auto e = std::make_unique<TPLBSplineSurface>();
    const int v = static_cast<int>(cont_pts.size());
    const int u = v > 0 ? static_cast<int>(cont_pts[0].size()) : 0;
    e->Surface()->SetData(true, false, U_order, V_order, u, v, std::move(cont_pts), std::move(wts), true);
    e->OnChange(e.get());
    return e;
}

void TPLBSplineSurface::SetU_Order(int v) {
    Surface()->SetUOrder(v);
    OnChange(this);
}

void TPLBSplineSurface::SetV_Order(int v) {
    Surface()->SetVOrder(v);
    OnChange(this);
}

void TPLBSplineSurface::SetCPoint(int u_index, int v_index, const TVector3D& value) {
    Surface()->SetControlPoint(u_index, v_index, value);
    SetIsModified(true);
}

void TPLBSplineSurface::AddU_ControlPoints(TVector3DArray value) {
    if (value.empty()) return;
    const auto rows = static_cast<std::size_t>(V_Count());
    if (rows > 0 && value.size() > rows) value.resize(rows);
    Surface()->AddUControlPoints(value);
    SetIsModified(true);
}

void TPLBSplineSurface::AddV_ControlPoints(TVector3DArray value) {
    if (value.empty()) return;
    const auto cols = static_cast<std::size_t>(U_Count());
    if (cols > 0 && value.size() > cols) value.resize(cols);
    Surface()->AddVControlPoints(value);
    SetIsModified(true);
}

int TPLBSplineSurface::GetSize(int /*version*/) const {
    const int uv = U_Count() * V_Count();
    return TPLElement::GetSize(0) + HeadData + 24 * uv + (Surface()->Rational() ? 4 * uv : 0);
}

int TPLBSplineSurface::WriteToStream(TStream& Stream, int version) {
    const TPG_BSplineSurface& g = *Surface();
    const int U = g.U_CPCount(), V = g.V_CPCount();
    CheckStoredCount(U, 0xFFFF, "points per row");
    CheckStoredCount(V, 0xFFFF, "rows");
    CheckStoredCount(g.U_Order(), 0xFF, "as the U order");
    CheckStoredCount(g.V_Order(), 0xFF, "as the V order");
    const std::int64_t start = Stream.Position();
    int n = TPLElement::WriteToStream(Stream, version);
    n += PutFlag(Stream, g.Rational()) + PutFlag(Stream, g.Closed());
    WriteValue<std::uint8_t>(Stream, static_cast<std::uint8_t>(g.U_Order()));
    WriteValue<std::uint8_t>(Stream, static_cast<std::uint8_t>(g.V_Order()));
    WriteValue<std::uint16_t>(Stream, static_cast<std::uint16_t>(U));
    WriteValue<std::uint16_t>(Stream, static_cast<std::uint16_t>(V));
    n += 6;
    TVector3DArray row(static_cast<std::size_t>(U));
    for (int v = 0; v < V; ++v) {
        for (int u = 0; u < U; ++u) row[static_cast<std::size_t>(u)] = g.GetControlPoint(u, v);
        WriteVertexArray(Stream, row);
        n += 24 * U;
    }
    if (g.Rational()) {
        const TSingleArray2& w = g.GetWeights();
        for (int v = 0; v < V; ++v)
            for (int u = 0; u < U; ++u) {
                const auto vi = static_cast<std::size_t>(v), ui = static_cast<std::size_t>(u);
                WriteValue<float>(Stream, vi < w.size() && ui < w[vi].size() ? w[vi][ui] : 1.0f);
                n += 4;
            }
    }
    return FinishWrite(Stream, start, n, version);
}

int TPLBSplineSurface::ReadFromStream(TStream& Stream, int version) {
    TPLElement::ReadFromStream(Stream, version);
    NeedInRecord(Stream, HeadData, "the surface's counts");
    const bool rational = TakeFlag(Stream), closed = TakeFlag(Stream);
    const int uo = ReadValue<std::uint8_t>(Stream), vo = ReadValue<std::uint8_t>(Stream);
    const int U = ReadValue<std::uint16_t>(Stream), V = ReadValue<std::uint16_t>(Stream);
    const std::int64_t uv = static_cast<std::int64_t>(U) * V;
    CheckReadCount(Stream, uv, rational ? 28 : 24, "control points");
    TVector3DArray2 pts(static_cast<std::size_t>(V));
    for (auto& row : pts) {
        ReadVertexArray(Stream, row, static_cast<std::size_t>(U));
        CheckFinite(Stream, row);
    }
    TSingleArray2 wts;
    if (rational) {
        wts.assign(static_cast<std::size_t>(V), TSingleArray(static_cast<std::size_t>(U)));
        for (auto& row : wts)
            for (float& w : row) {
                w = ReadValue<float>(Stream);
                CheckFinite(Stream, {static_cast<double>(w)});
            }
    }
    FCapacity = static_cast<int>(uv);
    Surface()->SetData(rational, closed, uo, vo, U, V, std::move(pts), std::move(wts), true);
    CheckShapeRange(Stream);
    return FinishRead(Stream);
}

std::unique_ptr<TPLElement> TPLBSplineSurface::CopyElement() const {
    std::unique_ptr<TPLElement> copy = BaseCopy();
    if (auto* c = dynamic_cast<TPLBSplineSurface*>(copy.get())) {
        c->SetGeometry(FGeometry->Clone());
        c->GenerateGraphics();
    }
    return copy;
}

}  // namespace cvp
