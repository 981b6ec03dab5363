/*
 * Keeps a connection point with a frame of three axes, stored in the frame of its owner. FZ_Axe is
 * the direction and FX_Axe the auxiliary direction; FY_Axe is derived from them as Z x X, so code
 * that changes either must renew it. Where no auxiliary direction is known, DefaultFrame derives X
 * and Y from Z. The transforms finish in Changed, which refreshes the range and informs the owner,
 * and the record code rebuilds whatever an older layout does not store.
 */
#include "engine/cells/PLPort.h"

#include <GL/gl.h>

#include <cmath>

#include "engine/cells/CellRecordUtils.h"
#include "engine/cells/PLCell.h"
#include "engine/elements/KindProperties.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/StreamUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "platform/Utf8.h"
#include "platform/gl/GLApi.h"

namespace cvp {

// The point geometry is created here because the other constructors and the factories set its
// vertex right afterwards.
TPLPort::TPLPort() {
    FElementHeader.ElementType = etPort;
    SetGeometry(std::make_unique<TPG_Point>(ZeroVector3D));
    FDisplayHeader.LineWidth = 1;
}

TPLPort::TPLPort(const std::string& Name, bool is_vector, const TVector3D& port_origin, const TVector3D& port_direction,
                 const TVector3D& aux_direction)
    : TPLPort() {
    FName = Name;
    IsConnector = is_vector;
    PortType = is_vector ? ptVector : ptPoint;
    PointGeometry()->SetVertex(port_origin);
    // The axes are taken as given, without normalizing. Z (0,0,1) and X (1,0,0) give Y (0,1,0).
    FZ_Axe = port_direction;
    FX_Axe = aux_direction;
    FY_Axe = Vec3DCross(FZ_Axe, FX_Axe);
    OnChange(this);
}

std::unique_ptr<TPLPort> TPLPort::Create2(const std::string& Name, const TVector3D& LocalOrigin,
                                          const TVector3D& LocalDirection, double /*Size*/) {
    auto p = std::make_unique<TPLPort>();
    p->FName = Name;
    p->PointGeometry()->SetVertex(LocalOrigin);
    // The length decides the kind of port: (0,0,2) makes a vector port with direction (0,0,1),
    // while (0,0,0.4) or a zero vector makes a point port.
    if (Vec3DLength(LocalDirection) > 0.5) {
        p->PortType = ptVector;
        p->FZ_Axe = Vec3DNormalize(LocalDirection);
        p->DefaultFrame();
        p->IsConnector = true;
    } else {
        p->PortType = ptPoint;
        p->PointFrame();
    }
    p->OnChange(p.get());
    return p;
}

std::unique_ptr<TPLPort> TPLPort::Create3(const std::string& Name, bool is_connector, const TVector3D& port_origin,
                                          const TVector3D& port_direction, const TVector3D& aux_direction,
                                          TPLPortType ptype) {
    auto p = std::make_unique<TPLPort>();
    p->FName = Name;
    p->IsConnector = is_connector;
    p->PortType = ptype;
    p->PointGeometry()->SetVertex(port_origin);
    p->FZ_Axe = port_direction;
    // A very short auxiliary direction counts as not given, and the frame is then derived from Z.
    if (Vec3DLength(aux_direction) < LooseTolerance) {
        p->DefaultFrame();
    } else {
        p->FX_Axe = aux_direction;
        p->FY_Axe = Vec3DCross(p->FZ_Axe, p->FX_Axe);
    }
    p->OnChange(p.get());
    return p;
}

// Builds Y as Z x (0,0,1) and X as Y x Z. For Z (1,0,0) this gives Y (0,-1,0) and X (0,0,1).
// FZ_Axe has to be set before the call.
void TPLPort::DefaultFrame() {
    FY_Axe = Vec3DCross(FZ_Axe, ZAxis3D);
    // For a vertical direction the cross product vanishes, so Y is fixed instead: Z (0,0,1) gives
    // X (1,0,0), and Z (0,0,-1) gives X (-1,0,0).
    if (Vec3DLength(FY_Axe) < LengthTolerance)
        FY_Axe = YAxis3D;
    else
        FY_Axe = Vec3DNormalize(FY_Axe);
    FX_Axe = Vec3DCross(FY_Axe, FZ_Axe);
}

// The same frame that DefaultFrame derives for a direction along +X.
void TPLPort::PointFrame() {
    FX_Axe = {0, 0, 1};
    FY_Axe = {0, -1, 0};
    FZ_Axe = {1, 0, 0};
}

// --- properties -----------------------------------------------------------------------

void TPLPort::SetOrigin(const TVector3D& v) {
    // The range follows the vertex at once, but the owner is not informed; SetData does that.
    PointGeometry()->SetVertex(v);
    FElementHeader.Range = FGeometry->GetRange();
    FModified = true;
}

void TPLPort::SetDirection(const TVector3D& v) {
    const TVector3D d = Vec3DNormalize(v);
    // Compared after normalizing, so a vector that differs from the present direction just in
    // length changes nothing.
    if (Vec3DEqualTol(d, FZ_Axe, LengthTolerance)) return;
    FZ_Axe = d;
    // This replaces the auxiliary direction too, so a caller who sets both must set the direction
    // first.
    DefaultFrame();
    FModified = true;
}

void TPLPort::SetAuxDirection(const TVector3D& v) {
    const TVector3D d = Vec3DNormalize(v);
    if (Vec3DEqualTol(d, FX_Axe, LengthTolerance)) return;
    FX_Axe = d;
    // Y is normalized because the given X need not be perpendicular to Z, and their cross product
    // is then shorter than 1.
    FY_Axe = Vec3DNormalize(Vec3DCross(FZ_Axe, FX_Axe));
    FModified = true;
}

// Without an owner the port's own values already count as global; this holds for the three
// directions below as well.
TVector3D TPLPort::GlobalOrigin() const { return FOwner ? RecalcVertex3D(Origin(), FGeometry.get()) : Origin(); }
TVector3D TPLPort::GlobalDirection() const { return FOwner ? FOwner->RecalcAxe3D(FZ_Axe) : FZ_Axe; }
TVector3D TPLPort::GlobalAuxDirection() const { return FOwner ? FOwner->RecalcAxe3D(FX_Axe) : FX_Axe; }
TVector3D TPLPort::GlobalYDirection() const { return FOwner ? FOwner->RecalcAxe3D(FY_Axe) : FY_Axe; }

void TPLPort::SetData(const TVector3D& orgn, const TVector3D& dir, const TVector3D& adir) {
    PointGeometry()->SetVertex(orgn);
    FZ_Axe = Vec3DNormalize(dir);
    if (Vec3DLength(adir) < LooseTolerance) {
        DefaultFrame();
    } else {
        FX_Axe = adir;
        FY_Axe = Vec3DNormalize(Vec3DCross(FZ_Axe, FX_Axe));
    }
    FElementHeader.Range = FGeometry->GetRange();
    FModified = true;
    // The owner is informed once, after origin, axes and range agree with each other.
    if (FOwner) FOwner->OnChange(this);
}

// Answers axes for orienting something at the port, starting from those of the owning cell, or
// from the world axes when the owner is no cell. A point port gets these reference axes; the other
// types get nz along their global direction.
void TPLPort::CalcOrientationAxes(TVector3D& nx, TVector3D& ny, TVector3D& nz) const {
    nx = XAxis3D;
    nz = ZAxis3D;
    if (auto* cell = dynamic_cast<const TPLCell*>(FOwner)) {
        nx = cell->AxeX();
        nz = cell->AxeZ();
    }
    if (PortType == ptPoint) {
        ny = Vec3DCross(nz, nx);
        return;
    }
    const TVector3D d = GlobalDirection();
    // The cross product needs the reference nz, so it must be taken before nz is overwritten.
    const TVector3D t = Vec3DCross(d, nz);
    nz = d;
    // With world axes as reference and d (1,0,0), ny is (0,-1,0) and nx is (0,0,1).
    if (Vec3DLength(t) >= PointTolerance) {
        ny = Vec3DNormalize(t);
        nx = Vec3DCross(ny, nz);
    } else {
        // The direction runs along the reference Z, so the cross product cannot give ny. The
        // reference nx serves instead: d (0,0,1) and nx (1,0,0) give ny (0,1,0).
        ny = Vec3DCross(nz, nx);
    }
}

void TPLPort::AddAttribute(const std::string& aname, const TVariant& key, const TVariant& value,
                           bool OverwriteIfExist) {
    // The list is created on first use. A null list and an empty one differ in the record:
    // WriteToStream writes a presence byte of 0 for null alone.
    if (!FUserAttributes) FUserAttributes = std::make_unique<TKM3TAttrList>();
    if (TKM3TAttribute* a = FUserAttributes->AttrByName(aname)) {
        // An attribute that exists is kept unchanged without OverwriteIfExist, though the port is
        // marked modified either way.
        if (OverwriteIfExist) {
            a->SetKey(key);
            a->SetValue(value);
        }
    } else {
        FUserAttributes->AddAttribute(aname, key, value, true);
    }
    SetIsModified(true);
}

void TPLPort::ClearAttributes() {
    if (!FUserAttributes) return;
    // The list object stays, so the record still announces a list.
    FUserAttributes->Clear();
    SetIsModified(true);
}

std::unique_ptr<TPLPort> TPLPort::Clone() const {
    // Uses the global placement, so the result, which has no owner, stands where this port stands
    // in the model. CopyElement keeps the local values instead.
    auto p = Create3(FName, IsConnector, GlobalOrigin(), GlobalDirection(), GlobalAuxDirection(), PortType);
    p->FFileId = FFileId;
    p->FSM = FSM;
    p->SetColorValue(FColor);
    p->FVisible = FVisible;
    p->PortScheme = PortScheme;
    if (FUserAttributes) {
        p->FUserAttributes = std::make_unique<TKM3TAttrList>();
        p->FUserAttributes->AddAttributes(FUserAttributes.get(), true);
    }
    return p;
}

std::unique_ptr<TPLElement> TPLPort::CopyElement() const {
    std::unique_ptr<TPLElement> copy = BaseCopy();
    auto* p = dynamic_cast<TPLPort*>(copy.get());
    if (!p) return copy;
    p->FName = FName;
    p->PointGeometry()->SetVertex(Origin());
    p->FZ_Axe = FZ_Axe;
    p->FX_Axe = FX_Axe;
    p->PortScheme = PortScheme;
    p->PortType = PortType;
    p->IsConnector = IsConnector;
    p->FElementHeader.Range = FElementHeader.Range;
    if (FUserAttributes) {
        // The copy gets a list object of its own, as each port owns its list through a unique
        // pointer.
        p->FUserAttributes = std::make_unique<TKM3TAttrList>();
        p->FUserAttributes->AddAttributes(FUserAttributes.get(), true);
    }
    return copy;
}

// --- transforms -----------------------------------------------------------------------

void TPLPort::Changed(bool OwnerCall) {
    // Shared end of the transforms, to be called after geometry and axes are set, since the owner
    // reads the port's range while handling OnChange.
    FElementHeader.Range = FGeometry->GetRange();
    FModified = true;
    if (!OwnerCall && FOwner) FOwner->OnChange(this);
}

// The Y axis follows Z x X after every turn, as the reader rebuilds it.
void TPLPort::Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall) {
    if (!OwnerCall && std::fabs(angle) < LengthTolerance) return;
    const TMatrix4x4D R = MatRotationAtPoint(Vec3FNormalize(axe), point, angle);
    FGeometry->Transform(R);
    FZ_Axe = MatTransformVector(R, FZ_Axe);
    FX_Axe = MatTransformVector(R, FX_Axe);
    FY_Axe = Vec3DCross(FZ_Axe, FX_Axe);
    Changed(OwnerCall);
}

void TPLPort::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall) {
    FGeometry->Scale(x_scale, y_scale, z_scale, point);
    // Unequal factors tilt an axis, so it is normalized again: (0.6,0.8,0) with factors 2, 1, 1
    // becomes (1.2,0.8,0) and then about (0.83,0.55,0).
    FZ_Axe = Vec3DNormalize(Vec3DScaleXYZ(FZ_Axe, x_scale, y_scale, z_scale));
    FX_Axe = Vec3DNormalize(Vec3DScaleXYZ(FX_Axe, x_scale, y_scale, z_scale));
    FY_Axe = Vec3DCross(FZ_Axe, FX_Axe);
    Changed(OwnerCall);
}

void TPLPort::ScaleUniform(double value, const TVector3D& point, bool OwnerCall) {
    // The axes are left alone, since one positive factor for the three directions does not turn
    // them.
    FGeometry->ScaleUniform(value, point);
    Changed(OwnerCall);
}

void TPLPort::Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) {
    FGeometry->Mirror(point, direction);
    const TMatrix4x4D M = MatMirror(point, direction);
    FZ_Axe = MatTransformVector(M, FZ_Axe);
    FX_Axe = MatTransformVector(M, FX_Axe);
    // Y is derived again, not mirrored, which keeps the frame right-handed. For a mirror turning x
    // to -x, Z (0,0,1) and X (1,0,0) become (0,0,1) and (-1,0,0), so Y is (0,-1,0), where
    // mirroring it would have left (0,1,0).
    FY_Axe = Vec3DCross(FZ_Axe, FX_Axe);
    Changed(OwnerCall);
}

void TPLPort::Transform(const TMatrix4x4D& mat, bool OwnerCall) {
    FGeometry->Transform(mat);
    FX_Axe = MatTransformVector(mat, FX_Axe);
    FZ_Axe = MatTransformVector(mat, FZ_Axe);
    FY_Axe = Vec3DCross(FZ_Axe, FX_Axe);
    Changed(OwnerCall);
}

void TPLPort::SetTransform(double ox, double oy, double oz, double ax, double ay, double az) {
    PointGeometry()->SetVertex({ox, oy, oz});
    const double k = Pi / 180;
    const TMatrix4x4D M = MatMultiply(MatRotationAtPoint(ZAxis3F, ZeroVector3D, az * k),
                                      MatMultiply(MatRotationAtPoint(YAxis3F, ZeroVector3D, ay * k),
                                                  MatRotationAtPoint(XAxis3F, ZeroVector3D, ax * k)));
    // The columns of the matrix are the turned axes. With az 90 and the other angles 0, X is
    // (0,1,0), Z is (0,0,1) and Y comes out as (-1,0,0).
    FX_Axe = {M[0], M[1], M[2]};
    FZ_Axe = {M[8], M[9], M[10]};
    FY_Axe = Vec3DCross(FZ_Axe, FX_Axe);
    FElementHeader.Range = FGeometry->GetRange();
    FModified = true;
}

// --- drawing --------------------------------------------------------------------------

void TPLPort::Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool /*CheckVisibility*/) {
    // Ports stay hidden in graphics and image mode, and when their aspect bits share none with the
    // bits being rendered.
    if (VO.GraphicsMode || VO.ImageMode || (FElementHeader.Aspect & rs.Aspects) == 0) return;
    if (isSelected)
        GLColor(rs.SelectionColor);
    else if (PortType == ptVector)
        GLColor({1, 0, 0, 1});
    else
        GLColor({1, 1, 0, 1});
    // The colour has already been set when VO.Mode ends the call.
    if (VO.Mode) return;
    CurrentGL().PointSize(static_cast<float>(FDisplayHeader.LineWidth));
    FGeometry->Draw(false, false, false, tlr, true);
}

void TPLPort::DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool /*CheckVisibility*/) {
    if ((FElementHeader.Aspect & rs.Aspects) == 0) return;
    const float w = LineWidthInPixels(rs, VO, FDisplayHeader.LineWidth);
    GLColor(Hilite ? rs.HiliteColor : FColor);
    // A highlighted point is drawn one pixel larger, besides taking the highlight colour.
    CurrentGL().PointSize(Hilite ? w + 1 : w);
    FGeometry->Draw(false, false, true, tlr, true);
}

// --- records --------------------------------------------------------------------------

namespace {

bool CurrentLayout(int version) { return version <= 0 || version > 10; }

void WriteType(TStream& s, std::uint8_t t) {
    // The type takes the first of four bytes and the rest are zero; the reader uses that first
    // byte alone.
    const std::uint8_t b[4] = {t, 0, 0, 0};
    s.WriteBuffer(b, 4);
}

}  // namespace

// The sizes are 98 bytes of common part plus the port part counted in ReadFromStream: 102, 101, 81
// or 209. The current layout adds the attribute list when there is one.
int TPLPort::GetSize(int version) const {
    if (CurrentLayout(version)) return 200 + (FUserAttributes ? FUserAttributes->GetSize(version) : 0);
    if (version >= 8) return 199;
    if (version >= 2) return 179;
    return 307;
}

int TPLPort::WriteToStream(TStream& Stream, int version) {
    const std::int64_t start = Stream.Position();
    int n = TPLElement::WriteToStream(Stream, version);
    WriteFixedAnsi(Stream, FName, 16);
    WriteValue<std::int32_t>(Stream, PortScheme);
    n += 20 + WriteVector3D(Origin(), Stream);
    if (version >= 2 && version <= 7) {
        // These versions store no port type, and the reader tells a point port by a direction no
        // longer than 0.5. The zero vector is therefore needed: the (1,0,0) set by PointFrame
        // would come back as a vector port.
        n += WriteVector3D(PortType == ptPoint ? ZeroVector3D : FZ_Axe, Stream);
        const std::uint8_t reserved[8] = {};
        Stream.WriteBuffer(reserved, 8);
        n += 8;
    } else if (version == 1) {
        n += WriteVector3D(FZ_Axe, Stream);
        const std::uint8_t reserved[136] = {};
        Stream.WriteBuffer(reserved, 136);
        n += 136;
    } else {
        n += WriteVector3D(FZ_Axe, Stream);
        n += WriteVector3D(FX_Axe, Stream);
        WriteType(Stream, PortType);
        n += 4;
    }
    WriteValue<std::int32_t>(Stream, ModelId);
    WriteValue<std::uint8_t>(Stream, IsConnector ? 1 : 0);
    n += 5;
    if (CurrentLayout(version)) {
        WriteValue<std::uint8_t>(Stream, FUserAttributes ? 1 : 0);
        n += 1;
        if (FUserAttributes) n += FUserAttributes->WriteToStream(Stream, version);
    }
    return FinishWrite(Stream, start, n, version);
}

int TPLPort::ReadFromStream(TStream& Stream, int version) {
    TPLElement::ReadFromStream(Stream, version);
    const bool current = CurrentLayout(version);
    // Name, scheme and origin take 44 bytes, model ID and connector flag 5. Between them stand 52
    // bytes from version 8 on, 32 in versions 2 to 7 and 160 in version 1; the current layout adds
    // the presence byte.
    const int fixed = current ? 102 : version >= 8 ? 101 : version >= 2 ? 81 : 209;
    NeedInRecord(Stream, fixed, "the port part");
    FName = utf8::Trim(ReadFixedAnsi(Stream, 16));
    PortScheme = ReadValue<std::int32_t>(Stream);
    TVector3D o;
    ReadVector3D(o, Stream);
    TVector3D z;
    ReadVector3D(z, Stream);
    // Starts from the port's present values, for the layouts that store neither an auxiliary
    // direction nor a type.
    TVector3D x = FX_Axe;
    std::uint8_t type = PortType;
    if (version >= 2 && version <= 7) {
        Stream.SetPosition(Stream.Position() + 8);
    } else if (version == 1) {
        Stream.SetPosition(Stream.Position() + 136);
    } else {
        ReadVector3D(x, Stream);
        std::uint8_t b[4];
        Stream.ReadBuffer(b, 4);
        type = b[0];
    }
    ModelId = ReadValue<std::int32_t>(Stream);
    IsConnector = ReadValue<std::uint8_t>(Stream) != 0;
    // The numbers and the type are checked before the geometry, the axes and PortType take them
    // over.
    CheckFinite(Stream, {o.x, o.y, o.z, z.x, z.y, z.z, x.x, x.y, x.z});
    if (type > ptAxial) RecordError(Stream, "the port type " + std::to_string(type) + " is unknown");
    PointGeometry()->SetVertex(o);
    FZ_Axe = z;
    if (current || version >= 8) {
        FX_Axe = x;
        PortType = static_cast<TPLPortType>(type);
        FY_Axe = Vec3DCross(FZ_Axe, FX_Axe);
    } else if (version >= 2) {
        // The type is inferred from the direction, so a turn, branch or axial port written in
        // these versions returns as a vector port.
        if (Vec3DLength(z) > 0.5) {
            PortType = ptVector;
            DefaultFrame();
        } else {
            PortType = ptPoint;
            PointFrame();
        }
    }
    // Attributes from before the read must not survive when the record brings none.
    FUserAttributes.reset();
    if (current) {
        const bool exists = ReadValue<std::uint8_t>(Stream) != 0;
        if (exists) {
            // Filled apart from the port, which takes the list over after it has been read to its
            // end.
            auto list = std::make_unique<TKM3TAttrList>();
            ReadAttrListBounded(Stream, RecordEnd(), *list, version);
            FUserAttributes = std::move(list);
        }
        // In the current layout a stored connector flag does not count for point and turn ports.
        if (PortType == ptPoint || PortType == ptTurn) IsConnector = false;
    }
    FElementHeader.Range = FGeometry->GetRange();
    return FinishRead(Stream);
}

namespace {
std::string PortKind(TPLPortType t) {
    switch (t) {
        case ptPoint: return "Точка";
        case ptVector: return "Вектор";
        case ptTurn: return "Поворот";
        case ptBranch: return "Ответвление";
        case ptAxial: return "На оси";
    }
    // Reached for a value outside the listed types, which gives an empty text.
    return {};
}
}  // namespace

void TPLPort::FillKindProperties(TKindProperties& p) const {
    p.General.Add("Имя", Name());
    p.Extended.Add("Тип порта", PortKind(PortType));
    p.Extended.Add("Соединительный", IsConnector);
    p.Extended.Add("Схема порта", PortScheme);
    // These are the port's values in its owner's frame, not the global ones.
    p.Geometry.Add("Точка вставки", Origin());
    p.Geometry.Add("Направление", Direction());
    p.Geometry.Add("Доп. направление", AuxDirection());
}

}  // namespace cvp
