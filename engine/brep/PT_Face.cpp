#include "engine/brep/PT_Face.h"

#include "engine/brep/PT_PlanarFace.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"

namespace cvp {

void TPT_Face::Abstract(const char* operation) const {
    throw EAbstractError(std::string("Abstract face operation: ") + operation);
}

TRange3D TPT_Face::CalcRange() { Abstract("CalcRange"); }
TRange3D TPT_Face::CalcRealRange(const TMatrix4x4D&, const TRange3D&) { Abstract("CalcRealRange"); }
double TPT_Face::GetArea() const { Abstract("GetArea"); }
TEdgeFrame TPT_Face::CalcEdgeFrame(const TPT_Edge&, double, const TVector3F&) const { Abstract("CalcEdgeFrame"); }
bool TPT_Face::IsFacing(const TPT_Face&, bool, bool) const { Abstract("IsFacing"); }
TBOIntersectionStatus TPT_Face::ClassifyFace(const TPT_Face&) const { Abstract("ClassifyFace"); }
TRange3D TPT_Face::GetProjectedRange() const { Abstract("GetProjectedRange"); }
void TPT_Face::IntersectRay(TRaySurfaceIntersection&, const TVector3D&, const TVector3D&, bool, bool) const {
    Abstract("IntersectRay");
}
TVector3DArray TPT_Face::CalcVertices(double, double, double) const { Abstract("CalcVertices"); }
bool TPT_Face::IsEdgePointHidden(const TPT_Edge&, const TVector3D&, const TVector3D&, double, bool) const {
    Abstract("IsEdgePointHidden");
}
void TPT_Face::IntersectCurve(TP_Geometry*, int, TParametricObjectList&) const { Abstract("IntersectCurve"); }
void TPT_Face::IntersectEdge(TPT_Edge&, bool) const { Abstract("IntersectEdge"); }
void TPT_Face::CutEdge(TPT_Edge&, TPT_Face*, const TVector3D&) { Abstract("CutEdge"); }
void TPT_Face::HideEdge(TPT_Edge&, const TVector3D&, bool) const { Abstract("HideEdge"); }
void TPT_Face::ClearEdges() { Abstract("ClearEdges"); }
void TPT_Face::CalcSegments(double) { Abstract("CalcSegments"); }
void TPT_Face::Draw(double) const { Abstract("Draw"); }
void TPT_Face::AddEdge(TPT_WEdge*, bool, bool) { Abstract("AddEdge"); }
void TPT_Face::RemoveEdge(TPT_WEdge*) { Abstract("RemoveEdge"); }
void TPT_Face::CreateProjections() { Abstract("CreateProjections"); }
void TPT_Face::Project(const TMatrix4x4D&) { Abstract("Project"); }
int TPT_Face::GetContoursCount() const { Abstract("GetContoursCount"); }
int TPT_Face::GetContourCount(int) const { Abstract("GetContourCount"); }
TPT_WEdge* TPT_Face::GetEdge(int, int) const { Abstract("GetEdge"); }
TSurfaceData TPT_Face::GetSurfaceData(double, double) const { Abstract("GetSurfaceData"); }

double TPT_Face::CalcCurvature(const TPT_Edge&, double, const TVector3F&, TVector3F& K) const {
    K = {};
    return 0;
}

void TPT_Face::Translate(const TVector3D& V) {
    for (auto& r : Rules) r->Translate(V, false);
    Range3DTranslate(rng, V);
    for (auto& s : SilEdges) s->GObj->Translate(V, false);
}

void TPT_Face::ScaleUniform(double Factor, const TVector3D& Center) {
    for (auto& r : Rules) r->ScaleUniform(Factor, Center);
}

void TPT_Face::Transform(const TMatrix4x4D& M) {
    for (auto& r : Rules) r->Transform(M);
}

void TPT_Face::SetProcessed(bool Value) {
    for (auto& s : SilEdges) s->Processed = Value;
}

void TPT_Face::ClearHiddenParts(bool JoinCuts) {
    for (auto& s : SilEdges)
        if (s->pe) s->pe->ClearHiddenParts(JoinCuts);
}

void TPT_Face::ResetIntersected() {
    for (auto& s : SilEdges)
        if (s->pe) s->pe->Intersected = false;
}

void TPT_Face::CopyEnableParts() {
    for (auto& s : SilEdges)
        if (s->pe) s->pe->CopyEnableParts();
}

void TPT_Face::CopyVBParts() {
    for (auto& s : SilEdges)
        if (s->pe) s->pe->CopyVBParts();
}

TBOIntersectionStatus ClassifyFaceToPlane(const TPT_Face& Other, const TVector3D& P0, const TVector3D& N,
                                          const TRange3D& Range, bool Outward) {
    TBOIntersectionStatus result = boisUnknown;
    auto planeTest = [&](const TVector3D& OtherP, const TVector3D& OtherN, bool OtherOutward) {
        if (Vec3DParallel(N, OtherN, PointTolerance)) {
            const double d = PointPlaneDistance3D(OtherP, N, P0);
            if (d >= -PointTolerance && !Vec3DSameDirection(N, OtherN, LengthTolerance))
                result = OtherOutward && Outward ? boisNonIntersect : boisOutside;
        } else if (Range3DOverlap(Other.rng, Range, -PointTolerance)) {
            result = static_cast<TBOIntersectionStatus>(PlaneRangeSide(P0, N, Other.rng, LengthTolerance));
            if (result != boisInside && result != boisOutside) {
                const int own = PlaneRangeSide(OtherP, OtherN, Range, LengthTolerance);
                if (own == BoxSideInside || own == BoxSideOutside) result = boisUnknown;
            }
        }
    };
    switch (Other.SType) {
        case st2DRegion:
            if (auto* p = dynamic_cast<const TPT_PlanarFace*>(&Other)) {
                const TVector3D OtherN = Vector3FTo3D(p->GetNormal());
                planeTest(Vec3DScale(OtherN, -p->GetDist()), OtherN, p->Outward);
            }
            return result;
        case stMesh: return static_cast<TBOIntersectionStatus>(PlaneRangeSide(P0, N, Other.rng, LengthTolerance));
        default:
            // The curved kinds classify through their own planes and axes; without them the
            // face is not classified here.
            return boisUnknown;
    }
}

}  // namespace cvp
