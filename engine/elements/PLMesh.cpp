/*
 * Wraps a ready-made mesh as a drawing element and keeps the element's stored range in step with
 * it. Points are held in the mesh's own coordinates, and the mesh matrix followed by the origin
 * takes them to the model, an order that the range and the point conversion both follow.
 * Transformations change the mesh and then either carry the stored range along or have it worked
 * out anew. Loading is the strictest path: the mesh is parsed from a separate buffer, checked,
 * rebuilt and only then measured.
 */
#include "engine/elements/PLMesh.h"

#include <cmath>

#include "engine/elements/KindProperties.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"

namespace cvp {

TPLMesh::TPLMesh() {
    FElementHeader.ElementType = etMesh;
    SetGeometry(std::make_unique<TPG_Mesh>());
}

// Brings the range up to date but does not set FModified or tell the owner.
void TPLMesh::SetMeshMatrix(const TMatrix4x4D& value) {
    Mesh()->SetMeshMatrix(value);
    RecalcRange();
}

void TPLMesh::RecalcRange() {
    // Without a part 0 there is nothing to measure, so the range shrinks to the origin point.
    if (!Mesh()->GetMeshData(0)) {
        FElementHeader.Range = Range3DFromPoint(Mesh()->Origin());
        return;
    }
    TRange3D r = Mesh()->GetRange();
    // The matrix comes before the origin. A local x range of 0 to 1 with a scale of 2 and an
    // origin at x = 10 gives 0 to 2 and then 10 to 12; the other order would give 20 to 22.
    Range3DTransform(r, Mesh()->MeshMatrix());
    Range3DTranslate(r, Mesh()->Origin());
    FElementHeader.Range = r;
}

bool TPLMesh::GetNearestSegment(const TVector3D& ray_point, const TVector3D& ray_dir, TVector3D& s1, TVector3D& s2,
                                TVector3D& np) const {
    return Mesh()->GetNearestSegment(ray_point, ray_dir, s1, s2, np);
}

void TPLMesh::OnChange(TPLElement* /*Sender*/) {
    RecalcRange();
    FModified = true;
    // The owner gets this mesh as the sender, whatever was passed in.
    if (!FGlobalTransform && FOwner) FOwner->OnChange(this);
}

int TPLMesh::GetSize(int version) const { return TPLElement::GetSize(version) + Mesh()->GetSize(version); }

int TPLMesh::WriteToStream(TStream& Stream, int version) {
    const std::int64_t start = Stream.Position();
    int n = TPLElement::WriteToStream(Stream, version);
    n += Mesh()->WriteToStream(Stream, version);
    return FinishWrite(Stream, start, n, version);
}

void TPLMesh::CheckPoints(const TStream& Stream) const {
    const TPG_Mesh& m = *Mesh();
    const TVector3D o = m.Origin();
    const TVector3F x = m.X_Axe(), y = m.Y_Axe(), z = m.Z_Axe();
    // The axes need only be finite, while the origin must also lie within the model's extent.
    CheckFinite(Stream, {o.x, o.y, o.z, x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z});
    CheckInModel(Stream, {o.x, o.y, o.z});
    auto inModel = [&](const std::vector<float>& a) {
        // Written as a negated <= so that NaN, which fails every comparison, is refused together
        // with values that are too large.
        for (float v : a)
            if (!(std::fabs(v) <= MaxRecordCoordinate)) RecordError(Stream, "a mesh point is not finite or too far");
    };
    inModel(m.WireVertices());
    for (int i = 0; i < m.GetMeshCount(); ++i) {
        inModel(m.GetMeshData(i)->Vertices);
        for (float v : m.GetMeshData(i)->Normals)
            if (!std::isfinite(v)) RecordError(Stream, "a mesh normal is not finite");
    }
}

int TPLMesh::ReadFromStream(TStream& Stream, int version) {
    TPLElement::ReadFromStream(Stream, version);
    // The mesh reads from the record's own bytes, so no count can reach past its Size.
    const std::int64_t at = Stream.Position();
    // The buffer holds exactly what is left of this record, and the mesh parser sees nothing else.
    std::vector<std::uint8_t> body(static_cast<std::size_t>(RecordLeft(Stream)));
    Stream.ReadBuffer(body.data(), body.size());
    TMemoryStream sub(std::move(body));
    try {
        Mesh()->ReadFromStream(sub, version);
    } catch (const EReadError& e) {
        // Goes back to where the mesh data starts, so that the error is raised at that place, and
        // turns a read error of the sub-stream into a record error of the main one.
        Stream.SetPosition(at);
        RecordError(Stream, e.what());
    }
    // The main stream advances only by what the mesh consumed: starting at 98 with 480 of 500
    // bytes used, it stands at 578.
    Stream.SetPosition(at + sub.Position());
    // Must precede Rebuild and RecalcRange, which would otherwise work with unchecked coordinates.
    CheckPoints(Stream);
    Mesh()->Rebuild();
    RecalcRange();
    return FinishRead(Stream);
}

std::unique_ptr<TPLElement> TPLMesh::CopyElement() const {
    std::unique_ptr<TPLElement> copy = BaseCopy();
    if (auto* c = dynamic_cast<TPLMesh*>(copy.get())) {
        c->Mesh()->CopyData(*Mesh());
        c->Mesh()->Rebuild();
        // Topology is recognised after the copied data has been rebuilt, and only if the source
        // has faces.
        if (!Mesh()->GFaces().empty()) c->Mesh()->RecognizeTopology();
    }
    return copy;
}

bool TPLMesh::CalcElementRange(const TMatrix4x4D& tm, std::uint16_t aspects, TRange3D& rng) const {
    // A hidden mesh, or one with no aspect in common with the request, returns false and leaves
    // rng alone.
    if (!FVisible || (aspects & FElementHeader.Aspect) == 0) return false;
    rng = Mesh()->CalcRealRange(tm);
    return true;
}

// Used where the caller has already moved the range, so unlike OnChange it does not measure the
// mesh again. OwnerCall means that the owner started the change and need not be told.
void TPLMesh::Changed(bool OwnerCall) {
    FModified = true;
    if (!OwnerCall && FOwner) FOwner->OnChange(this);
}

void TPLMesh::Translate(const TVector3D& value, bool OwnerCall) {
    if (Vec3DLength(value) < LengthTolerance) return;
    Mesh()->Translate(value, false);
    Range3DTranslate(FElementHeader.Range, value);
    Changed(OwnerCall);
}

void TPLMesh::Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall) {
    if (std::fabs(angle) < LengthTolerance) return;
    const TMatrix4x4D R = MatRotationAtPoint(axe, point, angle);
    Mesh()->Transform(R);
    // The range goes through the same matrix as the mesh, which keeps the two together.
    Range3DTransform(FElementHeader.Range, R);
    Changed(OwnerCall);
}

void TPLMesh::Scale(double x_scale, double /*y_scale*/, double /*z_scale*/, const TVector3D& point, bool OwnerCall) {
    ScaleUniform(x_scale, point, OwnerCall);
}

// The range is not scaled here: without OwnerCall, OnChange measures the changed mesh afresh.
// FModified is set by hand because OnChange does not run in the other case.
void TPLMesh::ScaleUniform(double value, const TVector3D& point, bool OwnerCall) {
    Mesh()->ScaleUniform(value, point);
    FModified = true;
    if (!OwnerCall) OnChange(nullptr);
}

void TPLMesh::Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) {
    Mesh()->Mirror(point, direction);
    FModified = true;
    if (!OwnerCall) OnChange(nullptr);
}

void TPLMesh::Transform(const TMatrix4x4D& mat, bool OwnerCall) {
    Mesh()->Transform(mat);
    Range3DTransform(FElementHeader.Range, mat);
    Changed(OwnerCall);
}

void TPLMesh::DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    Draw(rs, VO, isSelected, CheckVisibility);
}

TVector3D TPLMesh::OwnPointToModel(const TVector3D& v, const TP_Geometry* /*g*/) const {
    return Vec3DAdd(Mesh()->Origin(), MatTransformVector(Mesh()->MeshMatrix(), v));
}

// A direction has no position, so the origin is left out. With a scale of 2 and an origin at
// (10,0,0), the vector (1,0,0) becomes (2,0,0) as an axis but (12,0,0) as a point.
TVector3D TPLMesh::OwnAxeToModel(const TVector3D& v) const { return MatTransformVector(Mesh()->MeshMatrix(), v); }

// The mesh counts: of the one mesh, or summed over all of them.
void TPLMesh::FillKindProperties(TKindProperties& p) const {
    TP3DElement::FillKindProperties(p);
    AddSolidPlacement(p, *this);
    const int count = MeshCount();
    p.Geometry.Add("Число сеток", count);
    if (count == 0) return;
    long long vertices = 0, polygons = 0;
    for (int i = 0; i < count; ++i)
        if (const TPG_MeshData* d = Mesh()->GetMeshData(i)) {
            vertices += d->FVC;
            // An FIC of 36 with a PCount of 3 adds 12. A part whose PCount is not positive adds
            // its vertices only, which also avoids a division by zero.
            if (d->PCount > 0) polygons += std::lround(static_cast<double>(d->FIC) / d->PCount);
        }
    p.Geometry.Add("Количество вершин", vertices);
    p.Geometry.Add("Количество полигонов", polygons);
}

}  // namespace cvp
