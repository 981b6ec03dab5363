#include "engine/cells/KR3TCell.h"

#include <GL/gl.h>

#include <cmath>

#include "engine/elements/PLExtrudedElement.h"
#include "engine/elements/PLRevolvedElement.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/StreamUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"
#include "engine/geometry/IntersectMath.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

constexpr int SectionPartSize = 48;
constexpr int KindPartSize = 4;
constexpr const char* GridColumns = "LCR";
constexpr const char* GridRows = "BCT";
constexpr const char* GridStations = "SCE";
const TVector3D Back{0, 0, -1}, Ahead{0, 0, 1};

// Point p (0..8) of the section grid: its column and row.
int Column(int p) { return p % 3; }
int Row(int p) { return p / 3; }
int Point9(int p) { return ((p % 9) + 9) % 9; }

}  // namespace

TKR3TCell::TKR3TCell() { FElementHeader.ElementType = etKR3TCell; }

TKR3TCell::TKR3TCell(std::unique_ptr<TPLElement> section, TSEType ctype, const std::string& cname,
                     const TVector3D& corigin, double sheight, double swidth)
    : TKM3TCell(cname, corigin), FType(ctype), FHeight(sheight), FWidth(swidth) {
    FElementHeader.ElementType = etKR3TCell;
    std::unique_ptr<TPLElement> body;
    if (ctype == stSectionExtrude || ctype == stCustomExtrude)
        body = TPLExtrudedElement::Create1(std::move(section), {0, 0, 0}, {0, 0, 1}, true);
    else if (ctype == stSectionRevolve)
        body = TPLRevolvedElement::Create1(std::move(section), {0, 0, 0}, {0, 1, 0}, DegToRad(0.05), true);
    if (body) AddSubElement(std::move(body), true);
    CreatePorts();
}

TKR3TCell::TKR3TCell(TSEType ctype, const std::string& cname, double sheight, double swidth)
    : TKM3TCell(cname, {0, 0, 0}), FType(ctype), FHeight(sheight), FWidth(swidth) {
    FElementHeader.ElementType = etKR3TCell;
    CreatePorts();
}

TKR3TCell::~TKR3TCell() = default;

// --- body and section ------------------------------------------------------------------

TPLExtrudedElement* TKR3TCell::Extrusion() const {
    return Count() > 0 ? dynamic_cast<TPLExtrudedElement*>(GetSubElement(0)) : nullptr;
}

TPLRevolvedElement* TKR3TCell::Revolution() const {
    return Count() > 0 ? dynamic_cast<TPLRevolvedElement*>(GetSubElement(0)) : nullptr;
}

TPLElement* TKR3TCell::GetSection() const {
    auto* body = Count() > 0 ? dynamic_cast<TPLComplexElement*>(GetSubElement(0)) : nullptr;
    if (!body || !(Extrusion() || Revolution()) || body->Count() == 0) return nullptr;
    return body->GetSubElement(0);
}

double TKR3TCell::GetElementLength() const {
    if (FType != stSectionExtrude && FType != stCustomExtrude) return 0;
    const TPLExtrudedElement* e = Extrusion();
    return e ? e->Distance() : 0;
}

double TKR3TCell::GetElementAngle() const {
    if (FType != stSectionRevolve && FType != stCustomRevolve) return 0;
    const TPLRevolvedElement* r = Revolution();
    return r ? r->Angle() : 0;
}

double TKR3TCell::GetRotationRadius() const {
    if (FType != stSectionRevolve && FType != stCustomRevolve) return 0;
    const TPLRevolvedElement* r = Revolution();
    return r ? Vec3DLength(r->Origin()) : 0;
}

void TKR3TCell::SetElementLength(double a) {
    TPLExtrudedElement* e = Extrusion();
    if (!e || (FType != stSectionExtrude && FType != stCustomExtrude)) return;
    FLength = a;
    e->SetDistance(a);
    UpdatePorts();
}

void TKR3TCell::SetElementAngle(double a) {
    TPLRevolvedElement* r = Revolution();
    if (!r || (FType != stSectionRevolve && FType != stCustomRevolve)) return;
    FRAngle = a;
    r->SetAngle(a);
    UpdatePorts();
}

void TKR3TCell::SetRotationRadius(double a) {
    TPLRevolvedElement* r = Revolution();
    if (!r || (FType != stSectionRevolve && FType != stCustomRevolve)) return;
    FRadius = a;
    r->SetOrigin({a, 0, 0});
    UpdatePorts();
}

void TKR3TCell::RebuildBody() {
    if (TPLRevolvedElement* r = Revolution()) {
        r->Revolution()->Rebuild();
        r->OnChange(r);
    }
}

TVector3D TKR3TCell::ActiveShift() const {
    const int p = Point9(FActivePort);
    return {-FWidth / 2 * Column(p), -FHeight / 2 * Row(p), 0};
}

void TKR3TCell::SetActivePort(int Value) {
    if (!SectionKind() || Value == FActivePort || Count() == 0) return;
    const int p0 = Point9(FActivePort), p1 = Point9(Value);
    TVector3D p{FWidth / 2 * (Column(p0) - Column(p1)), FHeight / 2 * (Row(p0) - Row(p1)), 0};
    if (std::fabs(FAngle) > LengthTolerance) p = MatTransformVector(MatRotation(ZAxis3D, FAngle), p);
    if (FType == stSectionExtrude) {
        if (TPLExtrudedElement* e = Extrusion()) e->Translate(p, false);
    } else if (TPLElement* s = Revolution() ? GetSection() : nullptr) {
        s->Translate(p, false);
        RebuildBody();
    }
    FActivePort = p1;
    UpdatePorts();
}

void TKR3TCell::SetSectionAngle(double a) {
    if (!SectionKind() || std::fabs(a - FAngle) < LengthTolerance) return;
    const TVector3D about{FX_Offset, FY_Offset, 0};
    if (FType == stSectionExtrude) {
        if (TPLExtrudedElement* e = Extrusion()) e->Rotate(a - FAngle, ZAxis3F, about, false);
    } else if (TPLElement* s = Revolution() ? GetSection() : nullptr) {
        s->Rotate(a - FAngle, ZAxis3F, about, false);
        RebuildBody();
    }
    FAngle = a;
    UpdatePorts();
}

void TKR3TCell::SetOffset(double dx, double dy) {
    if (!SectionKind()) return;
    if (std::fabs(dx - FX_Offset) < LengthTolerance && std::fabs(dy - FY_Offset) < LengthTolerance) return;
    const TVector3D d{dx - FX_Offset, dy - FY_Offset, 0};
    if (FType == stSectionExtrude) {
        if (TPLExtrudedElement* e = Extrusion()) e->Translate(d, false);
    } else if (TPLElement* s = Revolution() ? GetSection() : nullptr) {
        s->Translate(d, false);
        RebuildBody();
    }
    FX_Offset = dx;
    FY_Offset = dy;
    UpdatePorts();
}

void TKR3TCell::ResetSection() {
    TPLElement* P = GetSection();
    if (!P) return;
    P->Translate({-FX_Offset, -FY_Offset, 0}, false);
    P->Rotate(-FAngle, ZAxis3F, {0, 0, 0}, false);
    P->Translate(Vec3DNegate(ActiveShift()), false);
}

void TKR3TCell::ApplyParams() {
    if (Count() == 0) return;
    if (FType == stCustomExtrude) {
        if (TPLExtrudedElement* e = Extrusion()) e->SetDistance(FLength);
    } else if (FType == stCustomRevolve) {
        if (TPLRevolvedElement* r = Revolution()) r->SetAngle(FRAngle);
    } else if (TPLElement* P = GetSection()) {
        P->Translate(ActiveShift(), false);
        if (std::fabs(FAngle) > LengthTolerance) P->Rotate(FAngle, ZAxis3F, {0, 0, 0}, false);
        P->Translate({FX_Offset, FY_Offset, 0}, false);
        if (FType == stSectionExtrude) {
            if (TPLExtrudedElement* e = Extrusion()) {
                e->SetDistance(FLength);
                e->Extrusion()->Rebuild();
                e->OnChange(e);
            }
        } else if (FType == stSectionRevolve) {
            if (TPLRevolvedElement* r = Revolution()) r->SetAngle(FRAngle);
            RebuildBody();
        }
    }
    UpdatePorts();
}

void TKR3TCell::SetParams(const TVector3D& orgn, const TVector3D& x, const TVector3D& z, int aport, double elength,
                          double eangle, double sh, double sw, double sang, double xo, double yo, double rad) {
    ResetSection();
    FActivePort = Point9(aport);
    FLength = elength;
    FRAngle = eangle;
    FHeight = sh;
    FWidth = sw;
    FAngle = sang;
    FX_Offset = xo;
    FY_Offset = yo;
    FRadius = rad;
    FGO = orgn;
    FCM = MatFromXZ(x, z);
    ApplyParams();
    UpdatePorts();
}

void TKR3TCell::CopyParams(const TKR3TCell& s) {
    if (FType == stCustomExtrude) {
        TPLExtrudedElement* e = Extrusion();
        const TPLExtrudedElement* se = s.Extrusion();
        if (e && se) e->SetDistance(se->Distance());
        return;
    }
    if (FType == stSectionRevolve)
        if (TPLRevolvedElement* r = Revolution())
            if (const TPLRevolvedElement* sr = s.Revolution()) r->SetAxes(sr->X_Axe(), sr->Y_Axe(), sr->Z_Axe());
    SetParams(s.FGO, s.AxeX(), s.AxeZ(), s.FActivePort, s.GetElementLength(), s.GetElementAngle(), s.FHeight, s.FWidth,
              s.FAngle, s.FX_Offset, s.FY_Offset, s.GetRotationRadius());
}

// --- ports -----------------------------------------------------------------------------

void TKR3TCell::CreatePorts() {
    FPorts.clear();
    auto add = [this](std::string name, const TVector3D& o, const TVector3D& d) {
        FPorts.push_back(std::make_unique<TPSPort>(std::move(name), o, d));
        FPorts.back()->SetOwner(this);
    };
    if (SectionKind()) {
        for (int station = 0; station < 3; ++station)
            for (int p = 0; p < 9; ++p) {
                const std::string name{GridColumns[Column(p)], GridRows[Row(p)], GridStations[station]};
                add(name, {FWidth / 2 * Column(p), FHeight / 2 * Row(p), 0.5 * station}, station == 2 ? Ahead : Back);
            }
    }
    add("ESP", {0, 0, 0}, Back);
    add("ECP", {0, 0, 0.5}, Back);
    add("EEP", {0, 0, 1}, Ahead);
    if (FType == stSectionRevolve) add("ERP", {0, 0, 0}, {0, 1, 0});
}

void TKR3TCell::UpdatePorts() {
    if (Count() == 0 || FPorts.empty()) return;
    auto port = [this](int i) -> TPSPort& { return *FPorts[static_cast<std::size_t>(i)]; };
    if (SectionKind() && FPorts.size() >= 30) {
        const int ca = Column(Point9(FActivePort)), ra = Row(Point9(FActivePort));
        const bool turned = std::fabs(FAngle) > LengthTolerance;
        const TMatrix4x4D T = MatRotation(ZAxis3D, FAngle);
        for (int p = 0; p < 9; ++p) {
            TVector3D o{FWidth / 2 * Column(p) - FWidth / 2 * ca, FHeight / 2 * Row(p) - FHeight / 2 * ra, 0};
            if (turned) o = MatTransformVector(T, o);
            port(p).SetOrigin(Vec3DAdd(o, {FX_Offset, FY_Offset, 0}));
            port(p).SetDirection(Back);
        }
        if (FType == stSectionExtrude) {
            const TPLExtrudedElement* e = Extrusion();
            if (!e) return;
            const TVector3D D2 = e->PointEnd() - e->PointStart(), D1 = Vec3DScale(D2, 0.5);
            for (int i = 9; i < 18; ++i) {
                port(i).SetOrigin(Vec3DAdd(port(i - 9).Origin(), D1));
                port(i).SetDirection(Back);
            }
            for (int i = 18; i < 27; ++i) {
                port(i).SetOrigin(Vec3DAdd(port(i - 18).Origin(), D2));
                port(i).SetDirection(Ahead);
            }
            port(27).SetOrigin({0, 0, 0});
            port(27).SetDirection(Back);
            port(28).SetOrigin(D1);
            port(28).SetDirection(Back);
            port(29).SetOrigin(D2);
            port(29).SetDirection(Ahead);
        } else {
            const TPLRevolvedElement* r = Revolution();
            if (!r) return;
            const TVector3F Z = r->Z_Axe();
            const TVector3D O = r->Origin();
            const double a = r->Angle();
            const TMatrix4x4D M1 = MatRotationAtPoint(Z, O, a * Pi / 360), M2 = MatRotationAtPoint(Z, O, a * Pi / 180);
            for (int i = 9; i < 18; ++i) {
                port(i).SetOrigin(MatTransformPoint(M1, port(i - 9).Origin()));
                port(i).SetDirection(MatTransformVector(M1, port(i - 9).Direction()));
            }
            for (int i = 18; i < 27; ++i) {
                port(i).SetOrigin(MatTransformPoint(M2, port(i - 18).Origin()));
                port(i).SetDirection(Vec3DNegate(MatTransformVector(M2, port(i - 18).Direction())));
            }
            port(27).SetOrigin({0, 0, 0});
            port(27).SetDirection(Back);
            port(28).SetOrigin({M1[12], M1[13], M1[14]});
            port(28).SetDirection(Vec3DNegate(TVector3D{M1[8], M1[9], M1[10]}));
            port(29).SetOrigin({M2[12], M2[13], M2[14]});
            port(29).SetDirection({M2[8], M2[9], M2[10]});
            // The revolution axis port is placed from where it was made, so that it does not
            // drift with every placement.
            if (FPorts.size() > 30) {
                port(30).SetOrigin({0, 0, 0});
                port(30).SetDirection({0, 1, 0});
            }
        }
        for (auto& p : FPorts) {
            p->SetOrigin(Vec3DAdd(MatTransformVector(FCM, p->Origin()), FGO));
            p->SetDirection(MatTransformVector(FCM, p->Direction()));
        }
    } else if (FType == stCustomExtrude && FPorts.size() >= 3) {
        if (const TPLExtrudedElement* e = Extrusion()) {
            port(0).SetOrigin(FGO);
            port(1).SetOrigin(Vec3DAdd(MatTransformVector(FCM, e->PointEnd()), FGO));
            port(1).SetDirection(MatTransformVector(FCM, Ahead));
        }
    }
    RecalcRange();
}

TPSPort* TKR3TCell::GetPort(int index) const {
    if (index < 0 || index >= AttachPortsCount()) return nullptr;
    return FPorts[static_cast<std::size_t>(index)].get();
}

TPSPort* TKR3TCell::GetPortByName(const std::string& pname) const {
    for (const auto& p : FPorts)
        if (p->Name() == pname) return p.get();
    return nullptr;
}

TPSPort* TKR3TCell::GetStartPort() const { return GetPort(SectionKind() ? 27 : 0); }
TPSPort* TKR3TCell::GetEndPort() const { return GetPort(SectionKind() ? 29 : 2); }

TPSPort* TKR3TCell::GetNearestPort(const TVector3D& pt, double prec) const {
    TPSPort* result = nullptr;
    double best = -1;
    for (const auto& p : FPorts) {
        const double d = Vec3DDistance(p->Origin(), pt);
        if (best < 0 || d - best < prec) {
            result = p.get();
            best = d;
        }
    }
    return result;
}

TPSPort* TKR3TCell::GetNearestPort2(const TVector3D& ray_point, const TVector3D& ray_dir) const {
    TPSPort* S = GetPortByName("ESP");
    TPSPort* C = GetPortByName("ECP");
    TPSPort* E = GetPortByName("EEP");
    if (!S || !E) return nullptr;
    auto dist = [&](const TPSPort* p) { return PointLineDistance3D(ray_point, ray_dir, p->Origin()); };
    const double dS = dist(S), dE = dist(E), dC = C ? dist(C) : dE;
    TPSPort* result = nullptr;
    if (dC > dS)
        result = dE > dS ? S : E;
    else
        result = (C && dE > dC) ? C : E;
    if (FType == stCustomExtrude || FType == stCustomRevolve) return result;
    TVector3D I;
    if (!IntersectLinePlane(ray_dir, ray_point, S->Direction(), S->Origin(), I)) return result;
    const double reach = std::min(FWidth, FHeight) / 4;
    for (int i = 0; i <= AttachPortsCount() - 3; ++i)
        if (dist(FPorts[static_cast<std::size_t>(i)].get()) <= reach)
            result = FPorts[static_cast<std::size_t>(i)].get();
    return result;
}

void TKR3TCell::OrientByPort(const TPSPort* aport, const TPSPort* target_port) {
    FCM = IdentityMatrix;
    if (!aport || !target_port) return;
    const auto* target = dynamic_cast<const TPLCell*>(target_port->Owner());
    const TVector3D Y = target ? target->AxeY() : YAxis3D;
    FCM = MatAlignDirections(aport->Direction(), AxeY(), Vec3DNegate(target_port->Direction()), Y);
}

void TKR3TCell::CopyPortsTo(TKR3TCell& c) const {
    c.FType = FType;
    c.FPorts.clear();
    for (const auto& p : FPorts) {
        c.FPorts.push_back(std::make_unique<TPSPort>(p->Name(), p->Origin(), p->Direction()));
        c.FPorts.back()->SetOwner(&c);
    }
}

// --- copies, transforms, drawing ------------------------------------------------------

std::unique_ptr<TPLElement> TKR3TCell::CopyElement() const {
    std::unique_ptr<TPLElement> copy = TKM3TCell::CopyElement();
    if (auto* c = dynamic_cast<TKR3TCell*>(copy.get())) {
        CopyPortsTo(*c);
        c->FActivePort = FActivePort;
        c->FHeight = FHeight;
        c->FWidth = FWidth;
        c->FAngle = FAngle;
        c->FX_Offset = FX_Offset;
        c->FY_Offset = FY_Offset;
    }
    return copy;
}

std::unique_ptr<TPLElement> TKR3TCell::CopyElement2() const {
    std::unique_ptr<TPLElement> copy = TKM3TCell::CopyElement2();
    if (auto* c = dynamic_cast<TKR3TCell*>(copy.get())) CopyPortsTo(*c);
    return copy;
}

void TKR3TCell::GenerateGraphics() {
    TKM3TCell::GenerateGraphics();
    UpdatePorts();
}

void TKR3TCell::Translate(const TVector3D& value, bool /*OwnerCall*/) {
    if (Vec3DLength(value) < LengthTolerance) return;
    TKM3TCell::Translate(value, false);
    for (auto& p : FPorts) p->SetOrigin(Vec3DAdd(p->Origin(), value));
}

void TKR3TCell::Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool /*OwnerCall*/) {
    TKM3TCell::Rotate(angle, axe, point, false);
    if (std::fabs(angle) < LengthTolerance) return;
    const TMatrix4x4D R = MatRotationAtPoint(Vec3FNormalize(axe), point, angle);
    for (auto& p : FPorts) p->SetOrigin(MatTransformPoint(R, p->Origin()));
}

void TKR3TCell::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool /*OwnerCall*/) {
    TKM3TCell::Scale(x_scale, y_scale, z_scale, point, false);
    for (auto& p : FPorts) p->SetOrigin(ScalePoint3D(p->Origin(), point, x_scale, y_scale, z_scale));
}

void TKR3TCell::ScaleUniform(double value, const TVector3D& point, bool /*OwnerCall*/) {
    TKM3TCell::Scale(value, value, value, point, false);
    for (auto& p : FPorts) p->SetOrigin(ScalePointUniform3D(p->Origin(), point, value));
}

void TKR3TCell::Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) {
    const TMatrix4x4D M = MatMirror(point, direction);
    if (TPSPort* end = GetEndPort()) FGO = MatTransformPoint(M, end->Origin());
    const TVector3D X = FType == stSectionRevolve && GetEndPort()
                            ? MatTransformVector(M, Vec3DCross(AxeY(), GetEndPort()->Direction()))
                            : MatTransformVector(M, AxeX());
    const TVector3D Y = MatTransformVector(M, AxeY());
    FCM = MatFromAxes(X, Y, Vec3DCross(X, Y));
    IFCM = MatInverse(FCM);
    UpdatePorts();
    Mirrored = !Mirrored;
    FModified = true;
    if (!OwnerCall && FOwner) FOwner->OnChange(this);
}

void TKR3TCell::Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    TPLCell::Draw(rs, VO, isSelected, CheckVisibility);
    if (!RangeVisible || !VO.SelectionMode || FPorts.empty()) return;
    GLApi& gl = CurrentGL();
    gl.Begin(GL_POINTS);
    for (const auto& p : FPorts) gl.Vertex3dv(&p->Origin().x);
    gl.End();
}

// --- record ----------------------------------------------------------------------------

int TKR3TCell::GetSize(int version) const {
    return TKM3TCell::GetSize(version) + (SectionKind() ? SectionPartSize : KindPartSize);
}

int TKR3TCell::WriteToStream(TStream& Stream, int version) {
    const std::int64_t start = Stream.Position();
    int n = WritePlantRecord(Stream, version);
    WriteValue<std::int32_t>(Stream, FType);
    n += KindPartSize;
    if (SectionKind()) {
        WriteValue<std::int32_t>(Stream, FActivePort);
        for (double v : {FHeight, FWidth, FAngle, FX_Offset, FY_Offset}) WriteValue<double>(Stream, v);
        n += SectionPartSize - KindPartSize;
    }
    return FinishWrite(Stream, start, n, version);
}

int TKR3TCell::ReadFromStream(TStream& Stream, int version) {
    ReadPlantRecord(Stream, version);
    NeedInRecord(Stream, KindPartSize, "the member kind");
    const std::int32_t kind = ReadValue<std::int32_t>(Stream);
    if (kind < stSectionExtrude || kind > stFreeform)
        RecordError(Stream, "unknown member kind " + std::to_string(kind));
    FType = static_cast<TSEType>(kind);
    if (SectionKind()) {
        NeedInRecord(Stream, SectionPartSize - KindPartSize, "the section part");
        // Taken as the setter takes it: one of the nine section points.
        FActivePort = Point9(ReadValue<std::int32_t>(Stream));
        for (double* v : {&FHeight, &FWidth, &FAngle, &FX_Offset, &FY_Offset}) *v = ReadValue<double>(Stream);
        CheckFinite(Stream, {FHeight, FWidth, FAngle, FX_Offset, FY_Offset});
        CheckInModel(Stream, {FHeight, FWidth, FAngle, FX_Offset, FY_Offset});
    }
    CreatePorts();
    return FinishRead(Stream);
}

}  // namespace cvp
