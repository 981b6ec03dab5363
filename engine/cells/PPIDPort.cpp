/*
 * Keeps a P&ID port as one point plus a local direction vector and carries both through editing,
 * drawing and storage. The point lives in the geometry object and the direction beside it, so the
 * transforms treat each separately. Rotate, Scale, ScaleUniform and Mirror end in Changed, which
 * refreshes the range, marks the port modified and tells the owner. WriteToStream and
 * ReadFromStream handle the same fields in the same order and must change together.
 */
#include "engine/cells/PPIDPort.h"

#include <GL/gl.h>

#include <cmath>

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/StreamUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "platform/Utf8.h"
#include "platform/gl/GLApi.h"

namespace cvp {

TPPIDPort::TPPIDPort() {
    FElementHeader.ElementType = etPIDPort;
    // PointGeometry casts FGeometry to TPG_Point unchecked, so a point must be in place before
    // anything touches the origin; the other constructor runs this one first.
    SetGeometry(std::make_unique<TPG_Point>(ZeroVector3D));
}

TPPIDPort::TPPIDPort(TPPIDPortType port_type, const std::string& port_name, const TVector3D& port_origin,
                     const TVector3D& port_direction)
    : TPPIDPort() {
    FName = port_name;
    PointGeometry()->SetVertex(port_origin);
    FDirection = port_direction;
    PortType = port_type;
}

void TPPIDPort::SetLocalDirection(const TVector3D& v) {
    const TVector3D d = Vec3DNormalize(v);
    // Compared after normalising, so passing (2,0,0) to a port that faces (1,0,0) leaves FModified
    // alone.
    if (Vec3DEqualTol(d, FDirection, LengthTolerance)) return;
    FDirection = d;
    FModified = true;
}

std::unique_ptr<TPLElement> TPPIDPort::CopyElement() const {
    std::unique_ptr<TPLElement> copy = BaseCopy();
    auto* p = dynamic_cast<TPPIDPort*>(copy.get());
    if (!p) return copy;
    p->FName = FName;
    p->PointGeometry()->SetVertex(LocalOrigin());
    p->FDirection = FDirection;
    p->PortType = PortType;
    p->FElementHeader.Range = FElementHeader.Range;
    return copy;
}

// With OwnerCall true the owner itself drives the change and is not called back.
void TPPIDPort::Changed(bool OwnerCall) {
    FElementHeader.Range = FGeometry->GetRange();
    FModified = true;
    if (!OwnerCall && FOwner) FOwner->OnChange(this);
}

void TPPIDPort::Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall) {
    // The angle is in radians. A tiny turn is dropped only on a direct call; one coming from the
    // owner is still applied and still ends in Changed.
    if (!OwnerCall && std::fabs(angle) < LengthTolerance) return;
    const TMatrix4x4D R = MatRotationAtPoint(Vec3FNormalize(axe), point, angle);
    FGeometry->Transform(R);
    FDirection = MatTransformVector(R, FDirection);
    Changed(OwnerCall);
}

void TPPIDPort::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall) {
    FGeometry->Scale(x_scale, y_scale, z_scale, point);
    // Uneven factors tilt the direction and change its length, hence the normalising: (0.6,0.8,0)
    // scaled by 2,1,1 becomes (1.2,0.8,0) and is stored as about (0.83,0.55,0).
    FDirection = Vec3DNormalize(Vec3DScaleXYZ(FDirection, x_scale, y_scale, z_scale));
    Changed(OwnerCall);
}

void TPPIDPort::ScaleUniform(double value, const TVector3D& point, bool OwnerCall) {
    // A positive uniform factor turns no direction, so FDirection stays as it is.
    FGeometry->ScaleUniform(value, point);
    Changed(OwnerCall);
}

void TPPIDPort::Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) {
    FGeometry->Mirror(point, direction);
    FDirection = MatTransformVector(MatMirror(point, direction), FDirection);
    Changed(OwnerCall);
}

void TPPIDPort::SetTransform(double ox, double oy, double oz, double ax, double ay, double az) {
    PointGeometry()->SetVertex({ox, oy, oz});
    const double k = Pi / 180;
    const TMatrix4x4D M = MatMultiply(MatRotationAtPoint(ZAxis3F, ZeroVector3D, az * k),
                                      MatMultiply(MatRotationAtPoint(YAxis3F, ZeroVector3D, ay * k),
                                                  MatRotationAtPoint(XAxis3F, ZeroVector3D, ax * k)));
    // The angles come in degrees. The first three matrix entries are the image of the X axis: az =
    // 180 with ax = ay = 0 gives (-1,0,0).
    FDirection = {M[0], M[1], M[2]};
}

void TPPIDPort::Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool /*CheckVisibility*/) {
    if ((FElementHeader.Aspect & rs.Aspects) == 0 || VO.GraphicsMode || VO.ImageMode) return;
    if (isSelected)
        GLColor(rs.SelectionColor);
    else if (PortType == pptAux)
        GLColor({1, 1, 0, 1});
    else if (PortType == pptPiping)
        GLColor({1, 0.5f, 0, 1});
    else if (PortType == pptSignal)
        GLColor({0, 0.5f, 1, 1});
    if (VO.Mode) return;
    GLApi& gl = CurrentGL();
    gl.PushMatrix();
    const TVector3D o = LocalOrigin();
    // The translation serves only the arrow, whose vertices are relative to the origin. It is
    // popped before FGeometry draws, since the point holds its own position.
    gl.Translated(o.x, o.y, o.z);
    if (ShowVector && VO.PixPerUnit > 0) {
        // At 8 pixels per unit s is 5, so the shaft ends at 5.75 and the tip lies at 7.5 units,
        // which is 60 pixels at this and every other zoom.
        const double s = 40 / VO.PixPerUnit;
        const TMatrix4x4D m = MatFromXZ(FDirection, ZAxis3D);
        gl.MultMatrixd(m.data());
        const double fan[4][3] = {{1.5 * s, 0, 0}, {s, -0.2 * s, 0}, {1.15 * s, 0, 0}, {s, 0.2 * s, 0}};
        gl.Begin(GL_TRIANGLE_FAN);
        for (const auto& v : fan) gl.Vertex3dv(v);
        gl.End();
        const double shaft[2][3] = {{0, 0, 0}, {1.15 * s, 0, 0}};
        gl.Begin(GL_LINES);
        for (const auto& v : shaft) gl.Vertex3dv(v);
        gl.End();
    }
    gl.PopMatrix();
    gl.PointSize(5);
    FGeometry->Draw(false, false, false, tlr, true);
}

void TPPIDPort::DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool /*CheckVisibility*/) {
    if ((FElementHeader.Aspect & rs.Aspects) == 0) return;
    const float w = LineWidthInPixels(rs, VO, FDisplayHeader.LineWidth);
    GLColor(Hilite ? rs.HiliteColor : FColor);
    CurrentGL().PointSize(Hilite ? w + 1 : w);
    FGeometry->Draw(false, false, true, tlr, true);
}

int TPPIDPort::WriteToStream(TStream& Stream, int version) {
    const std::int64_t start = Stream.Position();
    int n = TPLElement::WriteToStream(Stream, version);
    WriteFixedAnsi(Stream, FName, 16);
    // This part takes 16 + 24 + 24 + 4 = 68 bytes, the amount ReadFromStream asks for before it
    // reads.
    n += 16 + WriteVector3D(LocalOrigin(), Stream);
    n += WriteVector3D(FDirection, Stream);
    const std::uint8_t type[4] = {PortType, 0, 0, 0};
    Stream.WriteBuffer(type, 4);
    return FinishWrite(Stream, start, n + 4, version);
}

int TPPIDPort::ReadFromStream(TStream& Stream, int version) {
    TPLElement::ReadFromStream(Stream, version);
    NeedInRecord(Stream, 68, "the P&ID port part");
    FName = utf8::Trim(ReadFixedAnsi(Stream, 16));
    TVector3D o, d;
    ReadVector3D(o, Stream);
    ReadVector3D(d, Stream);
    std::uint8_t type[4];
    Stream.ReadBuffer(type, 4);
    // Origin, direction and type stay in locals until they have been checked; the type byte has to
    // be 0 to 2 before the cast to the enum.
    CheckFinite(Stream, {o.x, o.y, o.z, d.x, d.y, d.z});
    if (type[0] > pptSignal) RecordError(Stream, "the P&ID port type " + std::to_string(type[0]) + " is unknown");
    PointGeometry()->SetVertex(o);
    FDirection = d;
    PortType = static_cast<TPPIDPortType>(type[0]);
    FElementHeader.Range = FGeometry->GetRange();
    return FinishRead(Stream);
}

}  // namespace cvp
