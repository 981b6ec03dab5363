/*
 * Turns edits of a callout leader's points into changes of its line part and keeps the head at its
 * start in step. An edit goes to the line first; then the terminator is rebuilt if the direction
 * at the start may have changed, and an event fires if the end point or the last segment did. The
 * callout owns the parts and the leader holds plain pointers to them, so a part is swapped through
 * DropPart and AdoptPart and the pointer is set again at once.
 */
#include "engine/annotation/PLLeader.h"

#include "engine/annotation/PLCallOut.h"
#include "engine/elements/PLBSpline.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLLineString.h"
#include "engine/elements/PLShape.h"
#include "engine/foundation/VectorArithmetic.h"

#include <cmath>

namespace cvp {

namespace {

TVector3D Along(const TVector3D& p, const TVector3D& v, double s) { return Vec3DAdd(p, Vec3DScale(v, s)); }

}  // namespace

int LeaderLinePointCount(const TPLinearElement& line) {
    if (auto* s = dynamic_cast<const TPLBSpline*>(&line)) return s->IPCount();
    return line.VertexCount();
}

TVector3D LeaderLinePoint(const TPLinearElement& line, int index) {
    if (auto* s = dynamic_cast<const TPLBSpline*>(&line)) return s->GetPoint(index);
    return line.GetVertex(index);
}

void SetLeaderLinePoint(TPLinearElement& line, int index, const TVector3D& value) {
    if (auto* s = dynamic_cast<TPLBSpline*>(&line))
        s->SetPoint(index, value);
    else
        line.SetVertex(index, value);
}

// --- construction ---------------------------------------------------------------------------

TPLLeader::TPLLeader(TPLCallOut& co, const TVector3D& start_point, const TVector3D& end_point) : FCallout(co) {
    const TCallOutSettings& s = co.Settings();
    std::unique_ptr<TPLElement> line;
    if (s.LeaderType == ltCurve)
        line = TPLBSpline::CubicSpline({start_point, end_point}, false);
    else
        line = std::make_unique<TPLLine>(start_point, end_point);
    // AdoptPart takes the ownership and hands back the pointer kept here. It must be set before
    // UpdateTerminator, which takes the start point and direction from this line.
    FLeaderLine = static_cast<TPLinearElement*>(co.AdoptPart(std::move(line), s.LeaderLineAttr));
    UpdateTerminator();
}

TPLLeader::TPLLeader(TPLCallOut& co, TPLinearElement* lline, TPLLine* iline, TPLElement* term)
    : FLeaderLine(lline), FInlineLeader(iline), FTerminator(term), FCallout(co) {}

// --- points ---------------------------------------------------------------------------------

int TPLLeader::PointCount() const { return FLeaderLine ? LeaderLinePointCount(*FLeaderLine) : 0; }

TVector3D TPLLeader::GetPoint(int index) const { return LeaderLinePoint(*FLeaderLine, index); }

TVector3D TPLLeader::StartPoint() const { return GetPoint(0); }

TVector3D TPLLeader::EndPoint() const { return GetPoint(PointCount() - 1); }

void TPLLeader::FireEndPoint() {
    if (OnChangeEndPoint) OnChangeEndPoint(*this);
}

void TPLLeader::FireLastSegment() {
    if (OnChangeLastSegment) OnChangeLastSegment(*this);
}

void TPLLeader::SetStartPoint(const TVector3D& Value) {
    if (Vec3DEqualTol(Value, StartPoint(), LengthTolerance)) return;
    SetLeaderLinePoint(*FLeaderLine, 0, Value);
    if (FCallout.Settings().TerminatorType != ttNone) UpdateTerminator();
    // On a two-point leader the start is also the near end of the last segment, so moving it turns
    // that segment while the end stays.
    if (PointCount() < 3) FireLastSegment();
}

void TPLLeader::SetEndPoint(const TVector3D& Value) {
    if (Vec3DEqualTol(Value, EndPoint(), LengthTolerance)) return;
    const bool spline = dynamic_cast<TPLBSpline*>(FLeaderLine) != nullptr;
    SetLeaderLinePoint(*FLeaderLine, PointCount() - 1, Value);
    // The terminator follows the direction at the start. Moving the end changes it on a single
    // line or a spline, but a line string of three or more points keeps its first segment.
    if (FCallout.Settings().TerminatorType != ttNone && (spline || dynamic_cast<TPLLine*>(FLeaderLine)))
        UpdateTerminator();
    FireEndPoint();
}

void TPLLeader::SetPoint(int index, const TVector3D& value) {
    if (index == 0) {
        SetStartPoint(value);
        return;
    }
    const int n = PointCount();
    if (index == n - 1) {
        SetEndPoint(value);
        return;
    }
    SetLeaderLinePoint(*FLeaderLine, index, value);
    // Point 1 sets the direction of the first segment and point n - 2 that of the last. With three
    // points index 1 is both, so the terminator is rebuilt and the event fires too.
    if (index == 1 && FCallout.Settings().TerminatorType != ttNone) UpdateTerminator();
    if (index == n - 2) FireLastSegment();
}

void TPLLeader::ReplaceLine(std::unique_ptr<TPLElement> line) {
    FCallout.DropPart(FLeaderLine);
    // Callers copy the points they need before this call, because the old line has been dropped by
    // now.
    FLeaderLine =
        static_cast<TPLinearElement*>(FCallout.AdoptPart(std::move(line), FCallout.Settings().LeaderLineAttr));
    FCallout.AssembleElement();
}

void TPLLeader::AddPoint(const TVector3D& value, bool to_end) {
    const bool center = FCallout.Settings().AttachmentPoint == apCenter;
    if (auto* sp = dynamic_cast<TPLBSpline*>(FLeaderLine)) {
        if (to_end) {
            if (center) sp->SetPoint(sp->IPCount() - 1, FCallout.FrameCenter());
            sp->AddInterpolarPoint(value);
            FireEndPoint();
        } else {
            sp->InsertPoint(0, value);
        }
        // Another interpolation point can bend the whole spline, so the start direction is taken
        // again even when the point went to the end.
        UpdateTerminator();
        return;
    }
    if (auto* ls = dynamic_cast<TPLLineString*>(FLeaderLine)) {
        if (to_end) {
            if (center) ls->SetVertex(ls->VertexCount() - 1, FCallout.FrameCenter());
            ls->AddVertex(value);
            FireEndPoint();
        } else {
            ls->InsertVertex(0, value);
            UpdateTerminator();
        }
        return;
    }
    const TVector3D start = StartPoint();
    // With start A, old end B and new point P the line string is A, B, P at the end or P, A, B at
    // the start; centre attachment puts the frame centre in the place of B.
    const TVector3D c = center ? FCallout.FrameCenter() : EndPoint();
    ReplaceLine(
        std::make_unique<TPLLineString>(to_end ? TVector3DArray{start, c, value} : TVector3DArray{value, start, c}));
    if (to_end)
        FireEndPoint();
    else
        UpdateTerminator();
}

void TPLLeader::DeletePoint(bool from_start) {
    if (auto* sp = dynamic_cast<TPLBSpline*>(FLeaderLine)) {
        if (sp->IPCount() < 3) return;
        if (from_start) {
            sp->RemovePoint(0);
        } else {
            sp->RemovePoint(sp->IPCount() - 1);
            FireEndPoint();
        }
        UpdateTerminator();
        return;
    }
    const int n = PointCount();
    if (n <= 2) return;
    // Two points are left, so the line string gives way to a single line. Removing from the start
    // keeps points 1 and 2, from the end points 0 and 1.
    if (n == 3) {
        const TVector3D a = from_start ? GetPoint(1) : GetPoint(0);
        const TVector3D b = from_start ? GetPoint(2) : GetPoint(1);
        ReplaceLine(std::make_unique<TPLLine>(a, b));
    } else if (auto* ls = dynamic_cast<TPLLineString*>(FLeaderLine)) {
        ls->RemoveVertex(from_start ? 0 : n - 1);
    }
    if (from_start)
        UpdateTerminator();
    else
        FireEndPoint();
}

// --- terminator -----------------------------------------------------------------------------

void TPLLeader::UpdateTerminator() {
    const TCallOutSettings& s = FCallout.Settings();
    if (s.TerminatorType == ttNone || !FLeaderLine || !FLeaderLine->LinearGeometry()) {
        FCallout.DropPart(FTerminator);
        return;
    }
    double w = s.TerminatorWidth, h = s.TerminatorHeight;
    // The sizes are then factors of the letter height: 0.8 at a height of 2.5 gives 2.
    if (s.UseTxtSize) {
        w *= FCallout.FontHeight();
        h *= FCallout.FontHeight();
    }
    const TP_LinearGeometry& g = *FLeaderLine->LinearGeometry();
    const TVector3D T = Vector3FTo3D(g.TangentAtParameter(0));
    const TVector3D S = g.StartPoint();
    // T runs from the start into the leader and N is square to it in the callout's plane: Z
    // (0,0,1) and T (1,0,0) give N (0,1,0).
    const TVector3D N = Vec3DCross(Vector3FTo3D(FCallout.Z_Axe()), T);
    std::unique_ptr<TPLElement> made;
    // A terminator that already has the right kind is changed in place; made is filled only when
    // there is none or it is of another kind.
    switch (s.TerminatorType) {
        case ttMark: {
            // With S at 0, T along x, N along y and w = h = 2 the stroke runs from (1,-1) to
            // (-1,1), slanting across the start point.
            const TVector3D a = Along(Along(S, T, w / 2), N, -h / 2), b = Along(Along(S, T, -w / 2), N, h / 2);
            if (auto* l = dynamic_cast<TPLLine*>(FTerminator)) {
                l->SetVertex(0, a);
                l->SetVertex(1, b);
            } else {
                made = std::make_unique<TPLLine>(a, b);
            }
            break;
        }
        case ttArrow:
        case ttTriangle: {
            // The tip is the middle point, at S: w = 3 and h = 2 give (3,-1), (0,0), (3,1), so the
            // arms open along the leader.
            TVector3DArray v{Along(Along(S, T, w), N, -h / 2), S, Along(Along(S, T, w), N, h / 2)};
            if (s.TerminatorType == ttArrow) {
                if (auto* l = dynamic_cast<TPLLineString*>(FTerminator))
                    l->PolylineGeometry()->SetData(std::move(v), false, true);
                else
                    made = std::make_unique<TPLLineString>(std::move(v));
            } else if (auto* sh = dynamic_cast<TPLShape*>(FTerminator)) {
                sh->PolylineGeometry()->SetData(std::move(v), true, true);
            } else {
                made = std::make_unique<TPLShape>(std::move(v), TFillType::Opaque);
            }
            break;
        }
        case ttCircle:
        case ttPoint: {
            const TVector3F x = Vector3DTo3F(T);
            if (auto* c = dynamic_cast<TPLCurve*>(FTerminator)) {
                c->SetFill(s.TerminatorType == ttPoint ? TFillType::Opaque : TFillType::None);
                c->SetParams(S, FCallout.Z_Axe(), x, w / 2, h / 2, 0, 360, true);
            } else {
                auto e = TPLCurve::Ellipse(S, FCallout.Z_Axe(), x, w / 2, h / 2);
                if (e) e->SetFill(s.TerminatorType == ttPoint ? TFillType::Opaque : TFillType::None);
                made = std::move(e);
            }
            break;
        }
        case ttNone: break;
    }
    // The old part leaves before the new one is adopted, and the callout is assembled again
    // because its parts changed. A terminator edited in place needs only its styles and header
    // refreshed.
    if (made) {
        FCallout.DropPart(FTerminator);
        FTerminator = FCallout.AdoptPart(std::move(made), s.TerminatorAttr);
        FCallout.AssembleElement();
    } else if (FTerminator) {
        FTerminator->SetStyles(FCallout.SM());
        FTerminator->SetDisplayHeader(s.TerminatorAttr);
    }
    if (FTerminator) FTerminator->OnChange(nullptr);
}

}  // namespace cvp
