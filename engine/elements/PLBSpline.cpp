#include "engine/elements/PLBSpline.h"

#include "engine/elements/KindProperties.h"
#include "engine/elements/PLHandle.h"
#include "engine/foundation/StreamUtils.h"

namespace cvp {

TPLBSpline::TPLBSpline() {
    FElementHeader.ElementType = etBSpline;
    SetGeometry(std::make_unique<TPG_BSplineCurve>());
}

std::unique_ptr<TPLBSpline> TPLBSpline::CubicSpline(TVector3DArray data_pts, bool isClosed) {
    auto s = std::make_unique<TPLBSpline>();
    s->SetGeometry(TPG_BSplineCurve::InterpolationCurve(std::move(data_pts), isClosed, false));
    s->OnChange(s.get());
    return s;
}

std::unique_ptr<TPLBSpline> TPLBSpline::BSpline(TVector3DArray cont_pts, int order, bool isClosed) {
    auto s = std::make_unique<TPLBSpline>();
    s->SetGeometry(TPG_BSplineCurve::BSplineCurve(std::move(cont_pts), order - 1, isClosed, false));
    s->OnChange(s.get());
    return s;
}

std::unique_ptr<TPLBSpline> TPLBSpline::NURBS(TVector3DArray cont_pts, TSingleArray wts, int order, bool isClosed) {
    auto s = std::make_unique<TPLBSpline>();
    s->SetGeometry(TPG_BSplineCurve::NURBSCurve(std::move(cont_pts), std::move(wts), order - 1, isClosed, false));
    s->OnChange(s.get());
    return s;
}

void TPLBSpline::SetOrder(int value) {
    Curve()->SetOrder(value);
    OnChange(this);
}

void TPLBSpline::SetCPoint(int index, const TVector3D& value) {
    Curve()->SetControlPoint(index, value);
    OnChange(this);
}

void TPLBSpline::SetPoint(int index, const TVector3D& value) {
    Curve()->SetInterpolationPoint(index, value);
    OnChange(this);
}

void TPLBSpline::AddControlPoint(const TVector3D& value) {
    Curve()->AddControlPoint(value);
    OnChange(this);
}

void TPLBSpline::AddWeightedControlPoint(const TVector3D& value, double weight) {
    Curve()->AddWeightedControlPoint(value, static_cast<float>(weight));
    OnChange(this);
}

void TPLBSpline::InsertCPoint(int index, const TVector3D& value) {
    Curve()->InsertControlPoint(index, value);
    OnChange(this);
}

void TPLBSpline::InsertPoint(int index, const TVector3D& value) {
    Curve()->InsertPoint(index, value);
    OnChange(this);
}

void TPLBSpline::RemoveCPoint(int index) {
    Curve()->RemoveControlPoint(index);
    OnChange(this);
}

void TPLBSpline::RemovePoint(int index) {
    Curve()->RemovePoint(index);
    OnChange(this);
}

void TPLBSpline::AddInterpolarPoint(const TVector3D& value) {
    Curve()->AddPoint(value);
    OnChange(this);
}

void TPLBSpline::SetParams(TVector3DArray pts, TSingleArray kv, TSingleArray wts, int deg, bool interpol, bool ratio,
                           bool closure, bool fill) {
    Curve()->SetData(std::move(pts), std::move(kv), std::move(wts), deg, interpol, ratio, closure, fill, true);
}

// --- record ---------------------------------------------------------------------------

// One weight per stored control point (1 where the curve has none).
TSingleArray TPLBSpline::StoredWeights() const {
    TSingleArray w = Curve()->GetWeights();
    w.resize(static_cast<std::size_t>(Count()), 1.0f);
    return w;
}

int TPLBSpline::GetSize(int version) const {
    const TPG_BSplineCurve& g = *Curve();
    const int N = g.CPointsCount(), K = static_cast<int>(g.KnotVector().size());
    int n = 98 + 9 + 24 * N + 4 * K + (g.Rational() ? 4 * N : 0);
    if (HasInterpolationField(version)) n += g.Interpolation() ? 3 + 24 * g.IntPointsCount() : 1;
    return n;
}

int TPLBSpline::WriteToStream(TStream& Stream, int version) {
    const TPG_BSplineCurve& g = *Curve();
    const bool interp = HasInterpolationField(version) && g.Interpolation();
    CheckStoredCount(g.CPointsCount(), 65535, "control points");
    CheckStoredCount(static_cast<std::int64_t>(g.KnotVector().size()), 65535, "knots");
    if (interp) CheckStoredCount(g.IntPointsCount(), 65535, "interpolation points");
    CheckStoredCount(g.Degree(), 255, "degrees");
    RefuseNotFinite(*this, TVector3DArray(g.ControlPoints().begin(), g.ControlPoints().begin() + g.CPointsCount()));
    if (interp) RefuseNotFinite(*this, g.InterpolationPoints());
    const std::int64_t start = Stream.Position();
    int n = TPLElement::WriteToStream(Stream, version);
    WriteValue<std::uint8_t>(Stream, g.Rational() ? 1 : 0);
    WriteValue<std::uint8_t>(Stream, g.Closed() ? 1 : 0);
    WriteValue(Stream, static_cast<std::uint8_t>(FFill));
    WriteValue(Stream, FFillColor);
    WriteValue(Stream, static_cast<std::uint8_t>(g.Degree()));
    WriteValue(Stream, static_cast<std::uint16_t>(g.CPointsCount()));
    n += 7;
    const TVertexList& cp = g.ControlPoints();
    WriteVertexArray(Stream, TVector3DArray(cp.begin(), cp.begin() + g.CPointsCount()));
    n += 24 * g.CPointsCount();
    if (g.Rational()) {
        for (float w : StoredWeights()) WriteValue(Stream, w);
        n += 4 * g.CPointsCount();
    }
    WriteValue(Stream, static_cast<std::uint16_t>(g.KnotVector().size()));
    for (float k : g.KnotVector()) WriteValue(Stream, k);
    n += 2 + 4 * static_cast<int>(g.KnotVector().size());
    if (HasInterpolationField(version)) {
        WriteValue<std::uint8_t>(Stream, interp ? 1 : 0);
        ++n;
        if (interp) {
            WriteValue(Stream, static_cast<std::uint16_t>(g.IntPointsCount()));
            WriteVertexArray(Stream, g.InterpolationPoints());
            n += 2 + 24 * g.IntPointsCount();
        }
    }
    return FinishWrite(Stream, start, n, version);
}

int TPLBSpline::ReadFromStream(TStream& Stream, int version) {
    TPLElement::ReadFromStream(Stream, version);
    NeedInRecord(Stream, 7, "the spline's flags");
    const bool rational = ReadValue<std::uint8_t>(Stream) != 0;
    const bool closed = ReadValue<std::uint8_t>(Stream) != 0;
    FFill = static_cast<TFillType>(ReadValue<std::uint8_t>(Stream));
    FFillColor = ReadValue<std::uint8_t>(Stream);
    const int degree = ReadValue<std::uint8_t>(Stream);
    const std::int64_t N = ReadValue<std::uint16_t>(Stream);
    CheckReadCount(Stream, N, rational ? 28 : 24, "control points");
    TVector3DArray cp;
    ReadVertexArray(Stream, cp, static_cast<std::size_t>(N));
    CheckFinite(Stream, cp);
    TSingleArray w;
    if (rational) {
        w.resize(static_cast<std::size_t>(N));
        for (float& x : w) x = ReadValue<float>(Stream);
    }
    NeedInRecord(Stream, 2, "the knot count");
    const std::int64_t K = ReadValue<std::uint16_t>(Stream);
    CheckReadCount(Stream, K, 4, "knots");
    TSingleArray kv(static_cast<std::size_t>(K));
    for (float& k : kv) k = ReadValue<float>(Stream);
    bool interp = false;
    TVector3DArray ip;
    if (HasInterpolationField(version)) {
        NeedInRecord(Stream, 1, "the interpolation flag");
        interp = ReadValue<std::uint8_t>(Stream) != 0;
        if (interp) {
            NeedInRecord(Stream, 2, "the interpolation point count");
            const std::int64_t M = ReadValue<std::uint16_t>(Stream);
            CheckReadCount(Stream, M, 24, "interpolation points");
            ReadVertexArray(Stream, ip, static_cast<std::size_t>(M));
            CheckFinite(Stream, ip);
        }
    }
    const int n = FinishRead(Stream);
    ResolveFillColor();
    Curve()->SetData(interp ? std::move(ip) : std::move(cp), std::move(kv), std::move(w), degree, interp, rational,
                     closed, FFill != TFillType::None, true);
    return n;
}

std::unique_ptr<TPLElement> TPLBSpline::Copy(bool rebuild) const {
    std::unique_ptr<TPLElement> copy = BaseCopy();
    auto* s = dynamic_cast<TPLBSpline*>(copy.get());
    if (!s) return copy;
    const TPG_BSplineCurve& g = *Curve();
    s->FFill = FFill;
    s->FFillColor = FFillColor;
    TVector3DArray pts;
    if (g.Interpolation())
        pts = g.InterpolationPoints();
    else
        pts.assign(g.ControlPoints().begin(), g.ControlPoints().begin() + g.CPointsCount());
    s->Curve()->SetData(std::move(pts), g.KnotVector(), g.Rational() ? StoredWeights() : TSingleArray{}, g.Degree(),
                        g.Interpolation(), g.Rational(), g.Closed(), FFill != TFillType::None, rebuild);
    s->FElementHeader.Range = FElementHeader.Range;
    return copy;
}

std::unique_ptr<TPLElement> TPLBSpline::CopyElement() const { return Copy(true); }
std::unique_ptr<TPLElement> TPLBSpline::CopyElement2() const { return Copy(false); }

void TPLBSpline::GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) {
    const TPG_BSplineCurve& g = *Curve();
    const int n = g.Interpolation() ? g.IntPointsCount() : g.CPointsCount();
    for (int i = 0; i < n; ++i) {
        const TVector3D p = g.Interpolation() ? g.GetInterpolationPoint(i) : g.GetControlPoint(i);
        hl.push_back(std::make_unique<TPLHandle>(htVertex, hsSquare2D, "Вершина " + std::to_string(i), "", p, p,
                                                 XAxis3D, YAxis3D, ZAxis3D, this, i));
    }
}

bool TPLBSpline::isPlanar(TVector3F& Normal, double& D) const {
    if (!Curve()->Planar()) return false;
    Curve()->GetPlane(D, Normal);
    return true;
}

void TPLBSpline::Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    DrawRegion(rs, VO, isSelected, CheckVisibility, {true, true, true, false});
}

void TPLBSpline::DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    DrawRegion(rs, VO, isSelected, CheckVisibility, {false, true, false, false});
}

void TPLBSpline::DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) {
    DrawRegionConstruction(rs, VO, Hilite, CheckVisibility, true);
}

void TPLBSpline::FillKindProperties(TKindProperties& p) const {
    TPRegionElement::FillKindProperties(p);
    AddFillRows(p, Fill(), FillColor());
    p.Geometry.Add("Замкнутая", Closure());
    p.Geometry.Add("Степень", Order() - 1);
    const bool interpolated = Interpolation();
    const int count = interpolated ? IPCount() : Count();
    TKindRow& points = p.Geometry.Add(interpolated ? "Точки интерполяции" : "Контрольные точки", count);
    for (int i = 0; i < count; ++i)
        points.Add("Точка [" + std::to_string(i) + "]", interpolated ? GetPoint(i) : GetCPoint(i));
    const TSingleArray& knots = KnotVector();
    TKindRow& fragments = p.Geometry.Add("Фрагменты", knots.size());
    for (std::size_t i = 0; i < knots.size(); ++i) fragments.Add("Фрагмент [" + std::to_string(i) + "]", knots[i]);
    AddLengthRow(p, ELength());
}

}  // namespace cvp
