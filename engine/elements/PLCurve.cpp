/*
 * Wraps one TPG_ConicCurve as a curve element: an arc, circle or ellipse with an optional fill and
 * hatch. Centre, axes, radii and angles live in the geometry, in radians, while the element's own
 * interface takes and returns degrees. The fill style is kept in the element and repeated to the
 * geometry as a yes-or-no flag, so reading, copying and SetParams hand over both. The record has
 * several layouts, and GetSize, WriteToStream and ReadFromStream have to agree on them byte for
 * byte.
 */
#include "engine/elements/PLCurve.h"

#include <cmath>

#include "engine/elements/KindProperties.h"
#include "engine/elements/PLHandle.h"
#include "engine/foundation/StreamUtils.h"
#include "engine/foundation/VectorArithmetic.h"

namespace cvp {

namespace {

constexpr double Deg = Pi / 180.0;
constexpr double DegPerRad = 180 / M_PI;

// Puts out the 10 bytes per value that ReadExt takes back; the fixed sizes of the version 1 record
// rest on this.
void WriteExt(TStream& s, double v) {
    const auto b = DoubleToExtended(v);
    s.WriteBuffer(b.data(), b.size());
}

double ReadExt(TStream& s) {
    std::uint8_t b[10];
    s.ReadBuffer(b, sizeof b);
    return ExtendedToDouble(b);
}

// Separate statements fix the reading order x, y, z; as arguments of one function call the three
// reads could run in any order.
TVector3D ReadExt3(TStream& s) {
    TVector3D v;
    v.x = ReadExt(s);
    v.y = ReadExt(s);
    v.z = ReadExt(s);
    return v;
}

void WriteExt3(TStream& s, const TVector3D& v) {
    WriteExt(s, v.x);
    WriteExt(s, v.y);
    WriteExt(s, v.z);
}

}  // namespace

TPLCurve::TPLCurve() {
    FElementHeader.ElementType = etCurve;
    SetGeometry(std::make_unique<TPG_ConicCurve>());
}

// The flag makes ReadFromStream take the 104-byte layout when the version is 1; with other
// versions it has no effect there.
std::unique_ptr<TPLCurve> TPLCurve::Arc_OldVersion() {
    auto c = std::make_unique<TPLCurve>();
    c->FOldArc = true;
    return c;
}

std::unique_ptr<TPLCurve> TPLCurve::Made(std::unique_ptr<TPG_ConicCurve> g) {
    auto c = std::make_unique<TPLCurve>();
    // Without a geometry the curve keeps the default conic from its constructor, so the caller
    // gets an element in either case.
    if (g) {
        g->SetFill(false);
        c->SetGeometry(std::move(g));
    }
    c->OnChange(c.get());
    return c;
}

std::unique_ptr<TPLCurve> TPLCurve::Arc(const TVector3D& center, const TVector3F& x_axe, const TVector3F& z_axe,
                                        double rad1, double rad2, double st_angle, double end_angle) {
    auto c = std::make_unique<TPLCurve>();
    // SetData wants the normal before the X axis, the reverse of this method's parameters. Both
    // have the same type, so the compiler would not notice a swap.
    c->Conic()->SetData(center, z_axe, x_axe, rad1, rad2, st_angle * Deg, end_angle * Deg, false, false, true);
    c->OnChange(c.get());
    return c;
}

std::unique_ptr<TPLCurve> TPLCurve::Circle(const TVector3D& Center, const TVector3F& Norm, double Radius) {
    const TVector3F n = Vec3FNormalize(Norm);
    TVector3F x{1, 0, 0};
    // A normal along plus or minus Z is parallel to (0, 0, 1) and the cross product would vanish,
    // so X stays (1, 0, 0). For the normal (0, 1, 0), x becomes (-1, 0, 0), and angle 0 of the
    // circle lies on that side.
    if (std::fabs(std::fabs(static_cast<double>(n.z)) - 1.0) >= LengthTolerance)
        x = Vec3FNormalize(Vec3FCross({0, 0, 1}, n));
    auto c = std::make_unique<TPLCurve>();
    c->Conic()->SetData(Center, n, x, Radius, Radius, 0, TwoPi, true, false, true);
    c->OnChange(c.get());
    return c;
}

std::unique_ptr<TPLCurve> TPLCurve::Ellipse(const TVector3D& Center, const TVector3F& Norm, const TVector3F& VectX,
                                            double R1, double R2) {
    auto c = std::make_unique<TPLCurve>();
    c->Conic()->SetData(Center, Norm, VectX, R1, R2, 0, TwoPi, true, false, true);
    c->OnChange(c.get());
    return c;
}

std::unique_ptr<TPLCurve> TPLCurve::Ellipse1(const TVector3D& P1, const TVector3D& P2, const TVector3D& P3,
                                             const TVector3D& P4, const TVector3D& P5) {
    return Made(TPG_ConicCurve::EllipseBy5Points(P1, P2, P3, P4, P5, false));
}

std::unique_ptr<TPLCurve> TPLCurve::ArcBy3Points(const TVector3D& P1, const TVector3D& P2, const TVector3D& P3) {
    return Made(TPG_ConicCurve::By3Points(P1, P2, P3, false, false));
}

std::unique_ptr<TPLCurve> TPLCurve::CircleBy3Points(const TVector3D& P1, const TVector3D& P2, const TVector3D& P3) {
    return Made(TPG_ConicCurve::By3Points(P1, P2, P3, true, false));
}

std::unique_ptr<TPLCurve> TPLCurve::ByPointRotation(const TVector3D& startPoint, const TVector3D& Center,
                                                    const TVector3F& axe, double rot_angle) {
    return Made(TPG_ConicCurve::ByPointRotation(startPoint, Center, axe, rot_angle * Deg));
}

void TPLCurve::SetCenter(const TVector3D& v) {
    // A move within the tolerance returns before OnChange, so setting the same centre again causes
    // no update.
    if (Vec3DEqualTol(Conic()->Center(), v, LengthTolerance)) return;
    Conic()->SetCenter(v);
    OnChange(this);
}

double TPLCurve::StartAngle() const { return Conic()->StartAngle() / Deg; }
double TPLCurve::EndAngle() const { return Conic()->EndAngle() / Deg; }

void TPLCurve::SetStartAngle(double value) {
    double a = value * Deg;
    if (std::fabs(a - Conic()->StartAngle()) < ParameterTolerance) return;
    // Keeps the sweep within one full turn by limiting the new value, not by moving the other end:
    // with the end at 90 degrees, a start of -300 becomes -270.
    a = std::max(a, Conic()->EndAngle() - TwoPi);
    Conic()->SetStartAngle(a);
    OnChange(this);
}

void TPLCurve::SetEndAngle(double value) {
    double a = value * Deg;
    if (std::fabs(a - Conic()->EndAngle()) < ParameterTolerance) return;
    // The mirror of the limit in SetStartAngle: with the start at 30 degrees, an end of 400
    // becomes 390.
    a = std::min(a, Conic()->StartAngle() + TwoPi);
    Conic()->SetEndAngle(a);
    OnChange(this);
}

void TPLCurve::SetRadius1(double value) {
    if (std::fabs(value - Conic()->Radius1()) < LengthTolerance) return;
    Conic()->SetRadius1(value);
    OnChange(this);
}

void TPLCurve::SetRadius2(double value) {
    if (std::fabs(value - Conic()->Radius2()) < LengthTolerance) return;
    Conic()->SetRadius2(value);
    OnChange(this);
}

void TPLCurve::SetParams(const TVector3D& c, const TVector3F& n, const TVector3F& x, double r1, double r2, double a1,
                         double a2, bool cl) {
    // The fill flag is taken from FFill, so new parameters do not change whether the curve is
    // filled.
    Conic()->SetData(c, n, x, r1, r2, a1 * Deg, a2 * Deg, cl, FFill != TFillType::None, true);
    OnChange(this);
}

void TPLCurve::TakeArc(const TPG_ConicCurve& s) {
    // The geometry gives radians and SetParams expects degrees, hence the conversion here and back
    // again there. Fill and hatch are not taken over from s.
    SetParams(s.Center(), s.Normal(), s.X_Axe(), s.Radius1(), s.Radius2(), s.StartAngle() * DegPerRad,
              s.EndAngle() * DegPerRad, s.Closed());
}

// --- record ---------------------------------------------------------------------------

int TPLCurve::GetSize(int version) const {
    // The part written by the base class is 98 bytes in each layout. Version 1 adds 160, versions
    // 2 to 5 add 83, and the current layout adds one more byte for the hatch flag, then the hatch
    // itself if there is one.
    if (version == 1) return 258;
    if (version >= 2 && version <= 5) return 181;
    return 182 + (FHasPattern && FPattern ? FPattern->GetSize(version) : 0);
}

int TPLCurve::WriteToStream(TStream& Stream, int version) {
    const TPG_ConicCurve& g = *Conic();
    const TVector3D c = g.Center();
    const TVector3F x = g.X_Axe(), z = g.Normal();
    // Runs before the first byte goes out, so that a NaN or infinite value is met while the stream
    // is still untouched.
    RefuseNotFinite(
        *this, {c.x, c.y, c.z, x.x, x.y, x.z, z.x, z.y, z.z, g.StartAngle(), g.EndAngle(), g.Radius1(), g.Radius2()});
    // Has to precede the base class call, which writes the common part of the record.
    FElementHeader.ElementType = etCurve;
    const std::int64_t start = Stream.Position();
    int n = TPLElement::WriteToStream(Stream, version);
    if (version == 1) {
        for (double v : {g.StartAngle(), g.EndAngle(), g.Radius1(), g.Radius2()}) WriteExt(Stream, v);
        const TVector3D x = Vector3FTo3D(g.X_Axe()), nrm = Vector3FTo3D(g.Normal());
        WriteExt3(Stream, x);
        // The Y axis is computed as normal x X to fill its place in the record; the reader skips
        // it.
        WriteExt3(Stream, Vec3DCross(nrm, x));
        WriteExt3(Stream, nrm);
        WriteExt3(Stream, g.Center());
        // Sixteen values of 10 bytes: two angles, two radii and four vectors of three.
        n += 160;
    } else {
        n += WriteVector3D(g.Center(), Stream);
        n += WriteVector3F(g.X_Axe(), Stream);
        n += WriteVector3F(g.Normal(), Stream);
        for (double v : {g.StartAngle(), g.EndAngle(), g.Radius1(), g.Radius2()}) WriteValue(Stream, v);
        WriteValue<std::uint8_t>(Stream, g.Closed() ? 1 : 0);
        WriteValue(Stream, static_cast<std::uint8_t>(FFill));
        WriteValue(Stream, FFillColor);
        // Four doubles make 32 bytes, and the closed flag, fill style and fill colour add 3.
        n += 35;
        if (version == 0 || version >= 6) {
            // The same condition as in GetSize; if the two differed, the announced size would not
            // match the bytes written.
            const bool pattern = FHasPattern && FPattern;
            WriteValue<std::uint8_t>(Stream, pattern ? 1 : 0);
            ++n;
            if (pattern) n += FPattern->WriteToStream(Stream, version);
        }
    }
    return FinishWrite(Stream, start, n, version);
}

int TPLCurve::ReadFromStream(TStream& Stream, int version) {
    TPLElement::ReadFromStream(Stream, version);
    TVector3D c, x, nrm;
    TVector3F xf, nf;
    double a1 = 0, a2 = 0, r1 = 0, r2 = 0;
    bool closed = false;
    std::uint8_t hasPattern = 0;
    FFill = TFillType::None;
    if (version == 1 && FOldArc) {
        // Four doubles, the centre of 24 bytes and two axes of 12, each followed by 12 bytes that
        // are skipped: 32 + 24 + 24 + 24 = 104. This layout has no closed flag, so the curve stays
        // open.
        NeedInRecord(Stream, 104, "the old arc");
        a1 = ReadValue<double>(Stream);
        a2 = ReadValue<double>(Stream);
        r1 = ReadValue<double>(Stream);
        r2 = ReadValue<double>(Stream);
        ReadVector3D(c, Stream);
        ReadVector3F(xf, Stream);
        Stream.SetPosition(Stream.Position() + 12);
        ReadVector3F(nf, Stream);
        Stream.SetPosition(Stream.Position() + 12);
    } else if (version == 1) {
        NeedInRecord(Stream, 160, "the curve");
        a1 = ReadExt(Stream);
        a2 = ReadExt(Stream);
        r1 = ReadExt(Stream);
        r2 = ReadExt(Stream);
        x = ReadExt3(Stream);
        ReadExt3(Stream);  // the Y axis, derived
        nrm = ReadExt3(Stream);
        c = ReadExt3(Stream);
        xf = Vector3DTo3F(x);
        nf = Vector3DTo3F(nrm);
        // Version 1 stores no closed flag, so a sweep of one full turn stands for it: 0 to 2 pi is
        // closed, 0 to pi is an arc.
        closed = std::fabs(TwoPi - (a2 - a1)) < ParameterTolerance;
    } else {
        const bool current = version == 0 || version >= 6;
        // The extra byte is the hatch flag, present for version 0 and from version 6 on.
        NeedInRecord(Stream, current ? 84 : 83, "the curve");
        ReadVector3D(c, Stream);
        ReadVector3F(xf, Stream);
        ReadVector3F(nf, Stream);
        a1 = ReadValue<double>(Stream);
        a2 = ReadValue<double>(Stream);
        r1 = ReadValue<double>(Stream);
        r2 = ReadValue<double>(Stream);
        closed = ReadValue<std::uint8_t>(Stream) != 0;
        FFill = static_cast<TFillType>(ReadValue<std::uint8_t>(Stream));
        FFillColor = ReadValue<std::uint8_t>(Stream);
        if (current) hasPattern = ReadValue<std::uint8_t>(Stream);
    }
    // Has to come before the turns are counted, since the arithmetic below needs finite angles.
    CheckFinite(Stream, {c.x, c.y, c.z, xf.x, xf.y, xf.z, nf.x, nf.y, nf.z, a1, a2, r1, r2});
    // A start beyond a full turn is brought back by whole turns, so that reading what was
    // written leaves the angles as they are.
    if (a1 > TwoPi - ParameterTolerance) {
        // Both angles move by the same number of turns, which keeps the sweep. A start of 810
        // degrees with an end of 900 gives floor(450 / 360) + 1 = 2 turns, so the arc becomes 90
        // to 180.
        const double turns = std::floor((a1 - TwoPi + ParameterTolerance) / TwoPi) + 1;
        a1 -= turns * TwoPi;
        a2 -= turns * TwoPi;
        // Rounding in the division can leave the start just at the limit; one more turn then
        // brings it under.
        if (a1 > TwoPi - ParameterTolerance) {
            a1 -= TwoPi;
            a2 -= TwoPi;
        }
    }
    // Drops the hatch of an earlier read, so an element read again from a record without one does
    // not keep it.
    FPattern.reset();
    FHasPattern = false;
    if (hasPattern) {
        // The hatch is part of this record and must be read before FinishRead closes it. The flag
        // is raised afterwards, so it stays false if the reading fails with an exception.
        ReadPattern(Stream, version, false);
        FHasPattern = true;
    }
    const int n = FinishRead(Stream);
    FElementHeader.ElementType = etCurve;
    ResolveFillColor();
    // Follows the reading of FFill, from which the geometry's fill flag is taken, and uses the
    // angles after the turns were removed.
    Conic()->SetData(c, nf, xf, r1, r2, a1, a2, closed, FFill != TFillType::None, true);
    if (FPattern) FPattern->SetOwner(this);
    return n;
}

// Shared by both copy methods. The base class makes the new element, then the fill and conic are
// carried over, and the hatch comes last, when the copy has its contour data.
std::unique_ptr<TPLElement> TPLCurve::Copy(bool rebuild, bool pattern) const {
    std::unique_ptr<TPLElement> copy = BaseCopy();
    auto* c = dynamic_cast<TPLCurve*>(copy.get());
    // If the base copy is not a curve it is returned as it came, without shape or fill from here.
    if (!c) return copy;
    const TPG_ConicCurve& g = *Conic();
    c->FFill = FFill;
    c->FFillColor = FFillColor;
    c->Conic()->SetData(g.Center(), g.Normal(), g.X_Axe(), g.Radius1(), g.Radius2(), g.StartAngle(), g.EndAngle(),
                        g.Closed(), FFill != TFillType::None, rebuild);
    if (pattern) CopyPatternTo(*c);
    return copy;
}

std::unique_ptr<TPLElement> TPLCurve::CopyElement() const { return Copy(true, true); }
// The lighter copy: the geometry is told not to rebuild and the hatch is not carried over.
std::unique_ptr<TPLElement> TPLCurve::CopyElement2() const { return Copy(false, false); }

// --- grips ----------------------------------------------------------------------------

void TPLCurve::GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) {
    const TPG_ConicCurve& g = *Conic();
    const TVector3D c = g.Center();
    const TVector3D X = Vector3FTo3D(g.X_Axe()), Y = Vector3FTo3D(g.Y_Axe()), Z = Vector3FTo3D(g.Normal());
    auto grip = [&](THandleType t, THandleShape s, const char* name, const TVector3D& at, int index) {
        hl.push_back(std::make_unique<TPLHandle>(t, s, name, "", at, c, X, Y, Z, this, index));
    };
    grip(htOrigin, hsCircle2D, "Центр", c, 0);
    // The points at 0, 90, 180 and 270 degrees. The names repeat because opposite points belong to
    // the same radius; the index, 1 to 4, tells them apart.
    const TVector3D q[4] = {Vec3DAdd(c, Vec3DScale(X, g.Radius1())), Vec3DAdd(c, Vec3DScale(Y, g.Radius2())),
                            Vec3DAdd(c, Vec3DScale(X, -g.Radius1())), Vec3DAdd(c, Vec3DScale(Y, -g.Radius2()))};
    const char* names[4] = {"Радиус 1", "Радиус 2", "Радиус 1", "Радиус 2"};
    if (g.Closed()) {
        // A closed curve shows all four points and no end grips; the one at 270 degrees has a
        // handle type of its own.
        for (int i = 0; i < 4; ++i) grip(i == 3 ? ht3DElementVertex : htVertex, hsSquare2D, names[i], q[i], i + 1);
        return;
    }
    constexpr double tol = AngleTolerance;  // degrees
    const double a1 = StartAngle(), a2 = EndAngle();
    for (int i = 0; i < 4; ++i) {
        const double quadrant = 90.0 * i;
        // On an arc a point gets a grip if it lies strictly inside the sweep: from 30 to 200
        // degrees those at 90 and 180 appear, with indices 2 and 3. One that coincides with an end
        // is left out, as grip 5 or 6 already sits there.
        if (a1 < quadrant - tol && a2 > quadrant + tol) grip(htVertex, hsSquare2D, names[i], q[i], i + 1);
    }
    grip(htVertex, hsSquare2D, "Угол 1", g.StartPoint(), 5);
    grip(htVertex, hsSquare2D, "Угол 2", g.EndPoint(), 6);
}

// Turns the curve about the world X, Y and Z directions through its centre, in that order, then
// shifts it. The order matters, as rotations do not commute. The centre is read once: turning
// about it leaves it in place, and the shift comes last, so c remains the right pivot throughout.
void TPLCurve::SetTransform(double ox, double oy, double oz, double ax, double ay, double az) {
    const TVector3D c = Conic()->Center();
    Conic()->Rotate(ax * Deg, {1, 0, 0}, c, true);
    Conic()->Rotate(ay * Deg, {0, 1, 0}, c, true);
    Conic()->Rotate(az * Deg, {0, 0, 1}, c, true);
    Conic()->Translate({ox, oy, oz}, true);
}

// A conic lies in one plane, so the answer is always true. GetPlane takes the distance before the
// normal, the reverse of this method.
bool TPLCurve::isPlanar(TVector3F& Normal, double& D) const {
    Conic()->GetPlane(D, Normal);
    return true;
}

bool TPLCurve::AttachPattern(std::unique_ptr<TPG_HatchObject> pattern, bool inv_norm) {
    // An open curve bounds no area to hatch. The pattern was passed by value, so on refusal it is
    // destroyed and the caller does not get it back; an existing hatch stays.
    if (!pattern || !Conic()->Closed()) return false;
    FPattern = std::move(pattern);
    FHasPattern = true;
    // The owner is set before Attach, so the hatch already knows its element when it is tied to
    // the contour.
    FPattern->SetOwner(this);
    FPattern->Attach(LinearGeometry(), inv_norm, true);
    return true;
}

// --- drawing --------------------------------------------------------------------------

void TPLCurve::Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    // The drawing itself is done by the shared region code; this view and DrawStandard differ just
    // in the flags passed.
    DrawRegion(rs, VO, isSelected, CheckVisibility, {true, true, true, false});
}

void TPLCurve::DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    DrawRegion(rs, VO, isSelected, CheckVisibility, {false, true, false, false});
}

void TPLCurve::DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) {
    DrawRegionConstruction(rs, VO, Hilite, CheckVisibility, true);
}

void TPLCurve::FillKindProperties(TKindProperties& p) const {
    TPRegionElement::FillKindProperties(p);
    const bool closed = Conic()->Closed();
    // The kind follows the closed flag, not the radii alone: an open piece of an ellipse is listed
    // as an arc too.
    p.Type = closed ? (IsCircle() ? "Круг" : "Эллипс") : "Дуга";
    AddFillRows(p, Fill(), FillColor());
    p.Geometry.Add("Замкнутая", closed);
    p.Geometry.Add("Радиус 1", Radius1());
    p.Geometry.Add("Радиус 2", Conic()->Radius2());
    p.Geometry.Add("Начальный угол", StartAngle());
    p.Geometry.Add("Конечный угол", EndAngle());
    p.Geometry.Add("Центр", Center());
    p.Geometry.Add("Нормаль", Normal());
    p.Geometry.Add("Ось X", X_Axe());
    p.Geometry.Add("Ось Y", Y_Axe());
    AddLengthRow(p, ELength());
}

}  // namespace cvp
