/*
 * Turns a few stored points, a plane and a style into a drawn dimension: a label, dimension lines
 * or arcs, extension lines and terminators, held as sub-elements. Factories and most setters fill
 * the points and call Rebuild, which takes the linear, round or angular path through the shared
 * dim_*, ext_* and label_* fields and ends in CommonEnd. The label's text is set and measured
 * before the lines are laid out, and the label is moved into place after them. CommonEnd stores
 * the parts in a fixed order, because a dimension read from a stream is bound by position in
 * GenerateGraphics and rebuilt only when the parts do not fit.
 */
#include "engine/annotation/PLDimension.h"

#include "engine/annotation/FormatLanguage.h"
#include "engine/annotation/PLCallOut.h"
#include "engine/annotation/StyleHolder.h"
#include "engine/elements/KindProperties.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLHandle.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLLineString.h"
#include "engine/elements/PLShape.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/StreamUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"
#include "infrastructure/CvLogs.h"
#include "platform/Utf8.h"

#include <cfloat>
#include <cmath>

namespace cvp {

namespace {

// s is a distance only when v is a unit vector. Foot passes a whole segment as v and uses s as a
// fraction of it.
TVector3D Along(const TVector3D& p, const TVector3D& v, double s) { return Vec3DAdd(p, Vec3DScale(v, s)); }
TVector3D D(const TVector3F& v) { return Vector3FTo3D(v); }
TVector3F F(const TVector3D& v) { return Vector3DTo3F(v); }

// d * (d . v) / |d|^2, d itself when d is zero.
TVector3D Proj(const TVector3D& v, const TVector3D& d) {
    // d need not be a unit vector, since dividing by dd cancels its length: v = (3,4,0) on d =
    // (2,0,0) gives d * 6/4 = (3,0,0).
    const double dd = Vec3DDot(d, d);
    if (dd == 0) return d;
    return Vec3DScale(d, Vec3DDot(d, v) / dd);
}

// The foot of p on the line a-b and its parameter (0 at a, 1 at b).
TVector3D Foot(const TVector3D& p, const TVector3D& a, const TVector3D& b, double& t) {
    // t is not clamped, and callers read it to see on which side of the segment p falls: a =
    // (0,0,0), b = (10,0,0), p = (12,5,0) gives t = 1.2 and the foot (12,0,0). When a and b
    // coincide, t is 0 and the foot is a.
    const TVector3D ab = b - a;
    const double l2 = Vec3DDot(ab, ab);
    t = l2 > 0 ? Vec3DDot(p - a, ab) / l2 : 0;
    return Along(a, ab, t);
}

std::string Trimmed(const std::string& s) { return utf8::Trim(s); }

// The reading direction and the normal of a label (a text or a callout).
TVector3F LabelXAxis(const TPLElement& e) {
    // BindParts and UpdateLabel put only these two kinds into FLabelObj, so the constant axis at
    // the end is just a fallback.
    if (auto* c = dynamic_cast<const TPLCallOut*>(&e)) return c->X_Axe();
    if (auto* t = dynamic_cast<const TPLText*>(&e)) return t->X_Axe();
    return XAxis3F;
}
TVector3F LabelNormal(const TPLElement& e) {
    if (auto* c = dynamic_cast<const TPLCallOut*>(&e)) return c->Z_Axe();
    if (auto* t = dynamic_cast<const TPLText*>(&e)) return t->Normal();
    return ZAxis3F;
}

}  // namespace

// Null for a plain text label as well as for no label at all. The layout code uses this as its
// test for which of the two label kinds it is dealing with.
TPLCallOut* TPLDimension::LabelCallOut() const { return dynamic_cast<TPLCallOut*>(FLabelObj); }

// Gives the text object whichever kind the label has. It can be null, so callers check it before
// reading the text.
TPLText* TPLDimension::LabelTextObj() const {
    if (TPLCallOut* c = LabelCallOut()) return c->LabelObj();
    return dynamic_cast<TPLText*>(FLabelObj);
}

// Looks at the first leader alone. The placement code takes null to mean that the label has no
// leader to arrange and lies on or beside the line itself.
TPLLeader* TPLDimension::LabelLeader() const {
    TPLCallOut* c = LabelCallOut();
    return c && c->LeadersCount() > 0 ? c->GetLeader(0) : nullptr;
}

TPLDimension::TPLDimension() { FElementHeader.ElementType = etDimension; }

// Stores what the kinds have in common and builds nothing; the caller sets points and axes and
// then rebuilds. An empty labelText means the measured value is shown, any other text takes its
// place in UpdateLabel.
void TPLDimension::SetCommon(TDimensionType kind, std::shared_ptr<TDimensionStyle> style, TStylesManager* sman,
                             const std::string& labelText, TDimensionAlignment alignment, TTextPlacement placement) {
    FStyle = std::move(style);
    // The manager has to be known before the first rebuild, which returns without building
    // anything when there is none.
    SetStylesRef(sman);
    FDimensionType = kind;
    FCustomLabel = labelText;
    FCustomLbl = !labelText.empty();
    FAlignment = alignment;
    FTextPlacement = placement;
}

// dir becomes ExtPoint, the point the dimension line is drawn through. label matters for the
// layout only with tpManual, where its foot on the line gives the label's place.
std::unique_ptr<TPLDimension> TPLDimension::CreateLinear(std::shared_ptr<TDimensionStyle> style, TStylesManager* sman,
                                                         const TVector3D& start, const TVector3D& end,
                                                         const TVector3D& dir, const TVector3D& label,
                                                         const TVector3F& X, const TVector3F& Y, const TVector3F& Z,
                                                         const std::string& labelText, TDimensionAlignment alignment,
                                                         TTextPlacement placement) {
    auto d = std::make_unique<TPLDimension>();
    d->SetCommon(dtLinear, std::move(style), sman, labelText, alignment, placement);
    d->StartPoint = start;
    d->EndPoint = end;
    d->ExtPoint = dir;
    d->LabelPoint = label;
    // X and Z decide the plane: Rebuild starts by deriving Y again as Z cross X, so the Y stored
    // here lasts only until then.
    d->FX_Axe = X;
    d->FY_Axe = Y;
    d->FZ_Axe = Z;
    d->Rebuild(true, true);
    return d;
}

std::unique_ptr<TPLDimension> TPLDimension::CreateLinear2(std::shared_ptr<TDimensionStyle> style, TStylesManager* sman,
                                                          const std::string& labelText, const TVector3D& start,
                                                          const TVector3D& end, double offset, const TVector3F& X,
                                                          const TVector3F& Y) {
    auto d = std::make_unique<TPLDimension>();
    d->SetCommon(dtLinear, std::move(style), sman, labelText, daModel, tpAuto);
    d->StartPoint = start;
    d->EndPoint = end;
    // offset is measured from start along Y and may be negative, which puts the line on the other
    // side. With start (0,0,0), Y = (0,1,0) and offset 5 the line passes through (0,5,0). Y has to
    // be a unit vector for offset to be a true distance.
    d->ExtPoint = d->LabelPoint = Along(start, D(Y), offset);
    d->FX_Axe = X;
    d->FY_Axe = Y;
    // Z must be set before Rebuild, which computes Y back from Z and X. For perpendicular unit X
    // and Y this returns the same Y.
    d->FZ_Axe = Vec3FCross(X, Y);
    d->Rebuild(true, true);
    return d;
}

namespace {

// Serves the radius and diameter factories. As a free function it cannot reach the fields, so it
// fills the object through SetRound.
std::unique_ptr<TPLDimension> MakeRound(TDimensionType kind, std::shared_ptr<TDimensionStyle> style,
                                        TStylesManager* sman, const TVector3D& centre, const TVector3D& dir,
                                        const TVector3D& label, const TVector3F& X, const TVector3F& Z, double r1,
                                        double r2, const std::string& labelText, TDimensionAlignment alignment,
                                        TTextPlacement placement) {
    auto d = std::make_unique<TPLDimension>();
    d->SetRound(kind, std::move(style), sman, centre, dir, label, X, Z, r1, r2, labelText, alignment, placement);
    return d;
}

}  // namespace

void TPLDimension::SetRound(TDimensionType kind, std::shared_ptr<TDimensionStyle> style, TStylesManager* sman,
                            const TVector3D& centre, const TVector3D& dir, const TVector3D& label, const TVector3F& X,
                            const TVector3F& Z, double r1, double r2, const std::string& labelText,
                            TDimensionAlignment alignment, TTextPlacement placement) {
    SetCommon(kind, std::move(style), sman, labelText, alignment, placement);
    CenterPoint = centre;
    ExtPoint = dir;
    LabelPoint = label;
    FX_Axe = X;
    FZ_Axe = Z;
    radius_1 = r1;
    radius_2 = r2;
    // A radius whose direction point still lies on the centre has no direction yet and is built as
    // unfinished, which makes PlaceRadialLine ignore a manual label. A diameter is passed as
    // finished here, and Rebuild clears that itself when the label point and the direction point
    // coincide.
    Rebuild(true, kind == dtDiameter || !Vec3DEqualTol(dir, centre));
}

// After the build StartPoint and EndPoint may be swapped against the arguments: RebuildAngular
// turns the angle round when dir lies outside the sector that runs from start to end.
std::unique_ptr<TPLDimension> TPLDimension::CreateAngular(
    std::shared_ptr<TDimensionStyle> style, TStylesManager* sman, const TVector3D& start, const TVector3D& vertex,
    const TVector3D& end, const TVector3D& dir, const TVector3D& label, const TVector3F& X, const TVector3F& Z,
    const std::string& labelText, TDimensionAlignment alignment, TTextPlacement placement, TDimensionType kind) {
    auto d = std::make_unique<TPLDimension>();
    // Any kind other than dtAngleBetween becomes dtAngular, so this factory cannot produce a
    // dimension of another family.
    d->SetCommon(kind == dtAngleBetween ? dtAngleBetween : dtAngular, std::move(style), sman, labelText, alignment,
                 placement);
    d->StartPoint = start;
    d->CenterPoint = vertex;
    d->EndPoint = end;
    d->ExtPoint = dir;
    d->LabelPoint = label;
    d->FX_Axe = X;
    d->FZ_Axe = Z;
    d->Rebuild(true, true);
    return d;
}

// r1 is the half-axis along X and r2 the one across it. Equal radii make a circle; different ones
// make an ellipse, whose curve point nearest to dir is measured. With r1 below LengthTolerance
// nothing is built.
std::unique_ptr<TPLDimension> TPLDimension::CreateRadial(std::shared_ptr<TDimensionStyle> style, TStylesManager* sman,
                                                         const TVector3D& centre, const TVector3D& dir,
                                                         const TVector3D& label, const TVector3F& X, const TVector3F& Z,
                                                         double r1, double r2, const std::string& labelText,
                                                         TDimensionAlignment alignment, TTextPlacement placement) {
    return MakeRound(dtRadial, std::move(style), sman, centre, dir, label, X, Z, r1, r2, labelText, alignment,
                     placement);
}

// dir picks which diameter is drawn: the line passes through the centre towards it, and the value
// shown is twice the distance from the centre to the curve there.
std::unique_ptr<TPLDimension> TPLDimension::CreateDiameter(std::shared_ptr<TDimensionStyle> style, TStylesManager* sman,
                                                           const TVector3D& centre, const TVector3D& dir,
                                                           const TVector3D& label, const TVector3F& X,
                                                           const TVector3F& Z, double r1, double r2,
                                                           const std::string& labelText, TDimensionAlignment alignment,
                                                           TTextPlacement placement) {
    return MakeRound(dtDiameter, std::move(style), sman, centre, dir, label, X, Z, r1, r2, labelText, alignment,
                     placement);
}

// --- setters ----------------------------------------------------------------------------------

void TPLDimension::SetStartP(const TVector3D& p) {
    // For an angle the arc point moves along: it is put on the new first leg at the old arc
    // radius. With the centre at (0,0,0), ExtPoint (0,5,0) and p = (10,0,0) it becomes (5,0,0).
    // Nothing is rebuilt here, so the parts keep their shape until Rebuild runs.
    if (FDimensionType == dtAngular || FDimensionType == dtAngleBetween) {
        const double r = Vec3DLength(ExtPoint - CenterPoint);
        StartPoint = p;
        ExtPoint = Along(CenterPoint, Unit(StartPoint - CenterPoint), r);
    } else {
        StartPoint = p;
    }
}

// A null style is ignored and the present one stays. Otherwise everything is rebuilt, since text
// height, offsets, label kind and terminator shapes come from the style.
void TPLDimension::SetStyle(const std::shared_ptr<TDimensionStyle>& Value) {
    if (!Value) return;
    AssignElementStyle(FStyle, Value);
    Rebuild(true, true);
}

void TPLDimension::DetachStyle() {
    if (!DetachElementStyle(FStyle)) return;
    // The stored name goes together with the link, because SetStyles looks a style up by SName and
    // the record writes it when no style is held.
    SName.clear();
    FModified = true;
}

void TPLDimension::UseDocumentStyles(TStylesManager& sm) { UseDocumentStyle(FStyle, sm.DimensionStyles); }

// The comparison is with the text on show, unit name included, so entering what is already
// displayed does not turn a measured label into a custom one. An empty Value brings the measured
// value back.
void TPLDimension::SetLabelText(const std::string& Value) {
    const TPLText* shown = LabelTextObj();
    const std::string current = shown ? shown->GetText() : std::string();
    if (Trimmed(Value) == Trimmed(current)) return;
    FCustomLabel = Value;
    FCustomLbl = !Value.empty();
    FModified = true;
    Rebuild(true, true);
}

double TPLDimension::GetOffset() const {
    // Only the part of the offset along Y counts; how far ExtPoint has slid along the dimension
    // line does not change the result.
    const TVector3D p = Proj(ExtPoint - StartPoint, D(FY_Axe));
    const double l = Vec3DLength(p);
    // p is parallel to Y, so the sum of the two unit vectors vanishes just when p points against
    // Y. For Y = (0,1,0), p = (0,-3,0) gives -3 and p = (0,3,0) gives 3.
    return Vec3DLength(Vec3DAdd(D(FY_Axe), Unit(p))) < PointTolerance ? -l : l;
}

// The counterpart of GetOffset. ExtPoint is placed straight across from StartPoint, so its former
// position along the dimension line is lost.
void TPLDimension::SetOffset(double a) {
    ExtPoint = Along(StartPoint, D(FY_Axe), a);
    Rebuild(true, true);
}

// x and y are expected to be perpendicular unit vectors. Z has to be set before the rebuild, which
// recomputes Y from Z and X and would otherwise use the old plane.
void TPLDimension::SetOrientation(const TVector3F& x, const TVector3F& y) {
    FX_Axe = x;
    FY_Axe = y;
    FZ_Axe = Vec3FCross(x, y);
    Rebuild(true, true);
}

// While a manager is set this returns at once, so the parts are not bound a second time.
void TPLDimension::SetStyles(TElementStyles* sman) {
    if (FSM) return;
    TPLComplexElement::SetStyles(sman);
    // A style already held, such as one embedded in the record, wins over the lookup by name. This
    // comes before GenerateGraphics because a rebuild there needs a style.
    if (!FStyle)
        if (TStylesManager* m = Manager()) FStyle = m->GetDimensionStyle(SName);
    GenerateGraphics();
}

// The numbers name roles and not list positions: the second dimension line is 3, although the list
// stores it ahead of the extension lines. The null test comes first because the field of a missing
// part is null too and would otherwise match.
int TPLDimension::DefineSubElement(const TPLElement* element) const {
    if (!element) return -1;
    if (element == FLabelObj) return 0;
    if (element == FDimensionLine1) return 1;
    if (element == FExtensionLine1) return 2;
    if (element == FDimensionLine2) return 3;
    if (element == FExtensionLine2) return 4;
    if (element == FTerminator1) return 5;
    if (element == FTerminator2) return 6;
    return -1;
}

// --- rebuild ----------------------------------------------------------------------------------

double TPLDimension::LengthUnit() const { return FStyle && FStyle->Settings().UseTxtSize ? FontHeight : 1.0; }

// The length along the line that both terminators take together. With a width of 3 and a unit of
// 1, arrows need 6; marks need 3, since each is centred on its end and reaches inward by half its
// width.
double TPLDimension::TerminatorRoom() const {
    const TDimensionSettings& s = FStyle->Settings();
    if (s.TerminatorType == ttNone) return 0;
    double f = 2.0 * s.TerminatorWidth * LengthUnit();
    if (s.TerminatorType == ttMark) f /= 2;
    return f;
}

// Recomputes the parts from the stored points. With recalc_axes false the label axes stay and the
// measurement follows them. The early returns, for a missing manager or style or for points that
// are too close, come before CommonEnd and leave the existing parts in the list.
void TPLDimension::Rebuild(bool recalc_axes, bool is_finished) {
    DimLinesNumber = 1;
    ExtLinesNumber = 2;
    TermNumber = 2;
    // Y is never trusted as stored: the transforms and the record keep just X and Z.
    FY_Axe = Vec3FCross(FZ_Axe, FX_Axe);
    TStylesManager* sm = Manager();
    if (!sm || !FStyle) return;
    const TDimensionSettings& s = FStyle->Settings();
    FontHeight = sm->GetTextStyle(s.TextStyle)->SymbolHeight();
    // Style sizes are multiplied by this unit: the text height when UseTxtSize is set, otherwise
    // 1. FontHeight must therefore be read first. An offset of 0.5 with a text height of 4 then
    // gives 2.
    const double u = LengthUnit();
    Finished = is_finished;
    if (FDimensionType == dtRadial || FDimensionType == dtDiameter) {
        ExtLinesNumber = 0;
        if (radius_1 < LengthTolerance) return;
        if (FDimensionType == dtDiameter) {
            TermNumber = 2;
            // A label point on top of the direction point gives no place of its own, so manual
            // placement is dropped for this pass.
            if (Finished && Vec3DEqualTol(LabelPoint, ExtPoint)) Finished = false;
        } else {
            // A radius has a terminator at the curve end only; BuildTerminators removes the second
            // one by this count.
            TermNumber = 1;
        }
        // The order is fixed: laying out the lines sets label_origin, PlaceLabel uses it, and
        // CommonEnd draws the terminators at the dim_P1 and dim_P2 left by the layout.
        PlaceDimensionLines();
        PlaceLabel(label_origin);
        CommonEnd();
        return;
    }
    if (FDimensionType == dtAngular || FDimensionType == dtAngleBetween) {
        RebuildAngular();
        return;
    }
    if (FDimensionType != dtLinear) return;  // a linear segment has no geometry of its own

    dim_v = EndPoint - StartPoint;
    if (Vec3DLength(dim_v) < LengthTolerance) return;
    const double a = Vec3DAngle(dim_v, ExtPoint - EndPoint);
    // An angle of 0 or Pi means ExtPoint lies on the measured segment's own line and tells no side
    // for the offset. Treated as unfinished, the dimension gets a default offset in
    // CalcLinearAxes.
    if (Finished && (a < LengthTolerance || Pi - a < LengthTolerance)) Finished = false;
    if (recalc_axes) {
        CalcLinearAxes();
    } else {
        // The kept axes decide what is measured: the label's X for aligned text, the dimension's X
        // for horizontal text. The extension vectors are the offsets of both points along the
        // label's Y.
        const TVector3D d = s.TextOrientation == toAlign ? D(FLabel_X_Axe) : D(FX_Axe);
        dim_v = Proj(EndPoint - StartPoint, d);
        FLabel_Y_Axe = Vec3FCross(FLabel_Z_Axe, FLabel_X_Axe);
        ext_v1 = Proj(ExtPoint - StartPoint, D(FLabel_Y_Axe));
        ext_v2 = Proj(ExtPoint - EndPoint, D(FLabel_Y_Axe));
    }
    dim_P1 = Vec3DAdd(StartPoint, ext_v1);
    dim_dist = Vec3DLength(dim_v);
    // Lengths are taken before the vectors are made unit vectors. L2 is the way from EndPoint to
    // the dimension line, which the second extension line needs below.
    const double L2 = Vec3DLength(ext_v2);
    ext_v1 = Unit(ext_v1);
    ext_v2 = Unit(ext_v2);
    dim_v = Unit(dim_v);
    if (dim_dist < LengthTolerance) return;  // measured across its own direction
    PlaceDimensionLines();
    PlaceLabel(label_origin);
    ExtLinesNumber = 2;
    SetLine(FExtensionLine1, Along(StartPoint, ext_v1, s.ExtLineOffset * u),
            Along(dim_P1, ext_v1, s.ExtLineExtension * u));
    // Counted back from the dimension line: with L2 = 20, an offset of 1 and an extension of 2,
    // the line starts 20 - 1 before dim_P2, which is 1 away from EndPoint, and ends 2 beyond
    // dim_P2.
    SetLine(FExtensionLine2, Along(dim_P2, ext_v2, s.ExtLineOffset * u - L2),
            Along(dim_P2, ext_v2, s.ExtLineExtension * u));
    CommonEnd();
}

// Chooses the measured direction and the label axes. dim_v, ext_v1 and ext_v2 leave here with
// their full lengths, which Rebuild reads before it makes them unit vectors.
void TPLDimension::CalcLinearAxes() {
    const TDimensionSettings& s = FStyle->Settings();
    FZ_Axe = Vec3FCross(FX_Axe, FY_Axe);
    const TVector3D X = D(FX_Axe), Y = D(FY_Axe), Z = D(FZ_Axe);
    const double H = 2 * FontHeight;
    if (FAlignment == daView || FAlignment == daModel) {
        // These two alignments measure along X or along Y and not along the segment: b and c are
        // the segment's parts along the axes, d and e their lengths.
        TVector3D b = Proj(dim_v, X), c = Proj(dim_v, Y);
        double d = Vec3DLength(b), e = Vec3DLength(c);
        auto alongX = [&] {
            ext_v1 = Proj(ExtPoint - StartPoint, Y);
            ext_v2 = Proj(ExtPoint - EndPoint, Y);
            dim_v = b;
            FLabel_Y_Axe = FY_Axe;
        };
        auto alongY = [&] {
            ext_v1 = Proj(ExtPoint - StartPoint, X);
            ext_v2 = Proj(ExtPoint - EndPoint, X);
            dim_v = c;
            // Makes aligned text read from start to end. For a measured direction of +Y and Z
            // upward this is -X, and the label's X, taken as Y cross Z further down, becomes +Y.
            FLabel_Y_Axe = F(Vec3DCross(Z, Unit(dim_v)));
        };
        if (Finished) {
            // A segment parallel to one axis has no length along the other, so the choice is
            // forced and ExtPoint has no say.
            if (e < PointTolerance) {
                alongX();
            } else if (d < PointTolerance) {
                alongY();
            } else {
                // ExtPoint's direction from the middle is compared with the segment's slope. For
                // (0,0) to (10,5) the slope is 0.5: ExtPoint (6,10) gives 7.5 / 1 and measures 10
                // along X, ExtPoint (20,3) gives 0.5 / 15 and measures 5 along Y. hx of 0 is taken
                // first to avoid the division.
                const TVector3D M = Vec3DScale(Vec3DAdd(StartPoint, EndPoint), 0.5);
                const double hx = Vec3DLength(Proj(ExtPoint - M, X));
                const double hy = Vec3DLength(Proj(ExtPoint - M, Y));
                if (hx == 0 || hy / hx - e / d >= LengthTolerance)
                    alongX();
                else
                    alongY();
            }
        } else {
            // Without a usable ExtPoint the missing part of an axis-parallel segment is replaced
            // by the axis itself, so the offset still has a direction and nothing is divided by
            // zero.
            if (d == 0) b = X, d = 1;
            if (e == 0) c = Y, e = 1;
            if (d >= e) {
                dim_v = b;
                // The longer part is measured and the line is set H beyond EndPoint. For the
                // segment (0,0) to (10,5) with H = 4, the factors 1.8 and 0.8 give offsets of 9
                // and 4, so both ends come to y = 9.
                ext_v1 = Vec3DScale(c, H / e + 1);
                ext_v2 = Vec3DScale(c, H / e);
                FLabel_Y_Axe = FY_Axe;
            } else {
                dim_v = c;
                ext_v1 = Vec3DScale(b, H / d + 1);
                ext_v2 = Vec3DScale(b, H / d);
                FLabel_Y_Axe = F(Vec3DCross(Z, Unit(dim_v)));
            }
        }
        // Aligned text turns with the measured direction; horizontal text keeps the dimension's
        // own X whichever axis is measured.
        if (s.TextOrientation == toAlign) {
            FLabel_X_Axe = Vec3FCross(FLabel_Y_Axe, FZ_Axe);
        } else {
            FLabel_X_Axe = FX_Axe;
            FLabel_Y_Axe = Vec3FCross(FZ_Axe, FLabel_X_Axe);
        }
        FLabel_Z_Axe = FZ_Axe;
        return;
    }
    // daElement keeps just the part of the offset square to the segment, so the extension lines
    // stand upright on it. The remaining alignment takes the offset as it lies and may give
    // slanted extension lines. Unfinished, both use a square offset of H.
    if (FAlignment == daElement)
        ext_v1 = Finished ? Proj(ExtPoint - EndPoint, Vec3DCross(Z, dim_v)) : Vec3DScale(Unit(Vec3DCross(Z, dim_v)), H);
    else
        ext_v1 = Finished ? ExtPoint - EndPoint : Vec3DScale(Unit(Vec3DCross(Z, dim_v)), H);
    if (s.TextOrientation == toAlign) {
        // Projecting X onto the segment keeps the text reading in the sense of X even if the
        // points run the other way: for dim_v = (-10,0,0) and X = (1,0,0) this is (1,0,0). When X
        // is square to the segment the projection vanishes and Y takes its place.
        TVector3D lx = Unit(Proj(X, dim_v));
        if (Vec3DLength(lx) < LengthTolerance) {
            lx = Unit(Proj(Y, dim_v));
            FLabel_Z_Axe = F(Unit(Vec3DCross(X, lx)));
        } else {
            FLabel_Z_Axe = F(Unit(Vec3DCross(lx, Y)));
        }
        FLabel_X_Axe = F(lx);
    } else {
        FLabel_X_Axe = FX_Axe;
        FLabel_Z_Axe = FZ_Axe;
    }
    FLabel_Y_Axe = Vec3FCross(FLabel_Z_Axe, FLabel_X_Axe);
    // The dimension line is parallel to the segment here, so both points lie equally far from it.
    ext_v2 = ext_v1;
}

// Callers pass the length already multiplied by the style's scale. The unit name is added later,
// in UpdateLabel.
std::string TPLDimension::ValueText(double v) const {
    return FormatLabelNumber(v, FStyle->Settings().UnitsPrecision, InvariantValueFormatLocale());
}

// Needs dim_v to be set. UpdateLabel reads these axes, so the round layouts call this first.
void TPLDimension::RoundLabelAxes() {
    FLabel_Z_Axe = FZ_Axe;
    if (FStyle->Settings().TextOrientation == toAlign) {
        const TVector3D across = Vec3DCross(D(FZ_Axe), dim_v);
        // Y is projected onto the direction across the line, so the label's up side stays on the
        // side of Y: a line running towards -X still gets text that reads along +X. A line
        // parallel to Y leaves no projection, and the cross product itself is used.
        TVector3D y = Unit(Proj(D(FY_Axe), across));
        if (Vec3DLength(y) < LengthTolerance) y = Unit(across);
        FLabel_Y_Axe = F(y);
    } else {
        FLabel_Y_Axe = FY_Axe;
    }
    FLabel_X_Axe = Vec3FCross(FLabel_Y_Axe, FLabel_Z_Axe);
}

void TPLDimension::PlaceRadialLine() {
    const TDimensionSettings& s = FStyle->Settings();
    if (!Finished || FTextPlacement == tpAuto) {
        // The line from the curve to the user's point; also when placed automatically.
        dim_P2 = ExtPoint;
        // On an ellipse the line points from the curve to ExtPoint, so it turns inward when
        // ExtPoint lies inside. On a circle it points away from the centre in both cases.
        // NearestEllipsePoint fills dim_dist with the distance of the curve point from the centre.
        if (radius_1 != radius_2) {
            dim_P1 = NearestEllipsePoint(ExtPoint, dim_dist);
            dim_v = Unit(dim_P2 - dim_P1);
        } else {
            dim_v = Unit(ExtPoint - CenterPoint);
            dim_P1 = Along(CenterPoint, dim_v, radius_1);
            dim_dist = radius_1;
        }
        // The manual branch below projects the label onto these two points, so they are kept.
        StartPoint = dim_P1;
        EndPoint = dim_P2;
        RoundLabelAxes();
        UpdateLabel("R " + ValueText(dim_dist * s.Scale));
        if (s.TextOrientation == toHorizontal) {
            // label_size becomes the stretch of a slanted line that lies inside the label's box.
            // It must follow UpdateLabel, which sets the plain width, and precede the use of
            // label_size below.
            LabelChord(Unit(dim_v));
            label_origin = Along(ExtPoint, dim_v, label_size / 2);
        } else if (s.TextLocation == tlInline) {
            // Inline text is centred half its size beyond the end, so the line stops at its edge;
            // otherwise the centre lies half its size before the end and the text sits over the
            // line. A size of 10 gives 5 beyond or 5 before.
            label_origin = Along(FTextPlacement == tpManual ? LabelPoint : ExtPoint, dim_v, label_size / 2);
        } else {
            label_origin = Along(ExtPoint, dim_v, -label_size / 2);
        }
        SetDimLine(FDimensionLine1, dim_P1, dim_P2);
        return;
    }
    // This branch takes StartPoint, EndPoint and dim_dist as they stand and does not measure
    // again. The text is made only when there is no label yet.
    if (!FLabelObj) UpdateLabel("R " + ValueText(dim_dist * s.Scale));
    double t = 0;
    label_origin = Foot(LabelPoint, StartPoint, EndPoint, t);
    if (TPLLeader* lead = LabelLeader()) {
        // The callout's leader starts at the end of the line, which stays as it is.
        lead->SetStartPoint(EndPoint);
        SetDimLine(FDimensionLine1, dim_P1, dim_P2);
        return;
    }
    dim_v = Unit(ExtPoint - StartPoint);
    const double h = label_size / 2;
    const double side = s.TextLocation == tlInline ? -1 : 1;
    TVector3D a = StartPoint, b = ExtPoint;
    // A label past either end pulls the line along: up to its near edge for inline text, up to its
    // far edge otherwise. On a line of 20 with the label's foot at 30 and h = 5, the line ends at
    // 25 or at 35. With the foot between the ends the line stays as it is.
    if (t > 1) {
        b = Along(label_origin, dim_v, side * h);
    } else if (t < 0) {
        a = ExtPoint;
        b = Along(label_origin, dim_v, -side * h);
    }
    dim_P1 = a;
    dim_P2 = b;
    SetDimLine(FDimensionLine1, a, b);
}

// Finds the two ends of the diameter and its value, then sets the label so that
// PlaceDimensionLines knows label_size.
void TPLDimension::PlaceDiameterPoints() {
    const TDimensionSettings& s = FStyle->Settings();
    if (radius_1 != radius_2) {
        double r = 0;
        dim_P2 = NearestEllipsePoint(ExtPoint, r);
        dim_dist = 2 * r;
        dim_v = Unit(ExtPoint - dim_P2);
        if (dim_inside) {
            dim_P1 = Along(dim_P2, dim_v, dim_dist);
            dim_v = Vec3DNegate(dim_v);
        } else {
            dim_P1 = Along(dim_P2, dim_v, -dim_dist);
        }
    } else {
        const TVector3D v = ExtPoint - CenterPoint;
        // Tells whether ExtPoint lies within the circle, as with a radius of 10 and a point 4 from
        // the centre. The layout then centres the label on the diameter instead of putting it at
        // ExtPoint.
        dim_inside = radius_1 > Vec3DLength(v);
        dim_v = Unit(v);
        dim_P1 = Along(CenterPoint, dim_v, -radius_1);
        dim_P2 = Along(CenterPoint, dim_v, radius_1);
        dim_dist = 2 * radius_1;
    }
    StartPoint = dim_P1;
    EndPoint = dim_P2;
    RoundLabelAxes();
    UpdateLabel(s.DiamSymbol + ValueText(dim_dist * s.Scale));
    if (Finished && FTextPlacement == tpManual) {
        double t = 0;
        // With a label placed by hand, ExtPoint follows it along the diameter, so the point that
        // is stored and the label agree.
        ExtPoint = Foot(LabelPoint, StartPoint, EndPoint, t);
    }
}

// Works in the ellipse's own frame, in the first quadrant and with the longer half-axis first, and
// undoes these steps at the end. distance receives how far the found point is from the centre, not
// how far point is from the curve.
TVector3D TPLDimension::NearestEllipsePoint(const TVector3D& point, double& distance) const {
    const TMatrix4x4D Fm = MatFrameXZ3F(CenterPoint, FX_Axe, FZ_Axe);
    const TVector3D local = MatTransformPoint(MatInverse(Fm), point);
    const double x = local.x, y = local.y;
    // A quarter turn puts the longer half-axis first: (x, y) becomes (y, -x), and the return value
    // turns it back.
    const bool swapped = radius_2 - radius_1 > LengthTolerance;
    const double a = swapped ? radius_2 : radius_1, b = swapped ? radius_1 : radius_2;
    const double p = swapped ? y : -0.0 + x, q = swapped ? -x : y;
    const double e = std::fabs(p), d = std::fabs(q);
    double xr = 0, yr = 0;
    if (d == 0) {
        // A point on the long axis close enough to the centre is nearest to a curve point off that
        // axis. With a = 5, b = 3 and e = 1, k = 5/16, so the result is x = 1.56, y = 2.85.
        // Farther out, the end of the axis is nearest.
        if (a * a - b * b > a * e) {
            const double k = a * e / (a * a - b * b);
            xr = a * k;
            yr = b * std::sqrt(std::max(0.0, 1 - k * k));
        } else {
            xr = a;
        }
    } else if (e > 0) {
        // G is negative inside the ellipse, positive outside and zero on it, where the point is
        // its own answer. Its sign also picks the upper bound of the search.
        const double z0 = e / a, z1 = d / b, G = z0 * z0 + z1 * z1 - 1;
        if (G != 0) {
            const double r = (a / b) * (a / b);
            // Bisection for the root of the distance condition.
            double s0 = z1 - 1, s1 = G < 0 ? 0 : std::sqrt((r * z0) * (r * z0) + z1 * z1) - 1, sm = s0;
            // Halving ends once the midpoint equals one of the bounds, when doubles cannot split
            // the interval further; the count is just a cap. d is above zero here, so sm + 1 stays
            // at z1 or more and the division below holds.
            for (int i = 0; i < 1001; ++i) {
                sm = (s0 + s1) / 2;
                if (sm == s0 || sm == s1) break;
                const double g = (r * z0 / (sm + r)) * (r * z0 / (sm + r)) + (z1 / (sm + 1)) * (z1 / (sm + 1)) - 1;
                if (g > 0)
                    s0 = sm;
                else if (g < 0)
                    s1 = sm;
                else
                    break;
            }
            xr = r * e / (sm + r);
            yr = d / (sm + 1);
        } else {
            xr = e;
            yr = d;
        }
    } else {
        // On the short axis the nearest point is the end of that axis.
        yr = b;
    }
    distance = std::sqrt(xr * xr + yr * yr);
    // Brings the first-quadrant result back into the quadrant the point came from.
    xr = std::copysign(xr, p);
    yr = std::copysign(yr, q);
    const TVector3D back = swapped ? TVector3D{-yr, xr, 0} : TVector3D{xr, yr, 0};
    return MatTransformPoint(Fm, back);
}

// Lays out a straight dimension line by fractions of its span, 0 at dim_P1 and 1 at dim_P2. The
// label takes the stretch from t0 to t1, and the terminator room is tf. The results are
// label_origin, term_outside and one or two line pieces.
void TPLDimension::PlaceDimensionLines() {
    const TDimensionSettings& s = FStyle->Settings();
    const double f = TerminatorRoom();
    if (FDimensionType == dtRadial) {
        PlaceRadialLine();
        return;
    }
    if (FDimensionType == dtDiameter) {
        PlaceDiameterPoints();
    } else {
        dim_inside = true;
        dim_P2 = Along(dim_P1, dim_v, dim_dist);
        // The text must be set before anything below, since label_size decides whether the label
        // fits between the ends.
        UpdateLabel(ValueText(dim_dist * s.Scale));
    }
    if (s.TextOrientation == toHorizontal) LabelChord(Unit(dim_P2 - dim_P1));
    // g is the room the label takes on the line. It becomes 0 when a callout stands off the line
    // and no gap is needed.
    double g = label_size;
    double t = 0.5;
    TPLLeader* lead = LabelLeader();
    // A callout label on the line: its leader starts at the label origin and, when the label
    // does not fit, rises to the callout beside the line.
    auto leaderFromMiddle = [&](const TVector3D& up) {
        label_origin = Along(dim_P1, dim_v, 0.5 * dim_dist);
        lead->SetStartPoint(label_origin);
        if (label_size > dim_dist - f) {
            lead->SetEndPoint(Vec3DAdd(Along(label_origin, dim_v, FontHeight), Vec3DScale(up, 2 * FontHeight)));
            g = 0;
        } else {
            // A leader of no length is a signal to PlaceLabel, which then centres the callout by
            // its frame instead of moving it by its leader.
            lead->SetEndPoint(lead->StartPoint());
        }
    };
    if (FTextPlacement == tpManual && Finished && lead) {
        label_origin = Along(dim_P1, dim_v, 0.5 * dim_dist);
        // The callout moves as a whole, so its leader keeps the shape the user gave it and merely
        // starts at the middle of the line.
        LabelCallOut()->Translate(label_origin - lead->StartPoint(), false);
        g = 0;
    } else if (FTextPlacement == tpManual && Finished) {
        // t may come out below 0 or above 1 when the label was put beyond an end; the cases below
        // stretch the line to reach it.
        label_origin = Foot(LabelPoint, dim_P1, dim_P2, t);
        term_outside = dim_dist < 1.5 * f;
    } else if (FDimensionType == dtDiameter && dim_inside && lead) {
        leaderFromMiddle(D(FLabel_Y_Axe));
    } else if (FDimensionType == dtDiameter && dim_inside) {
        if (dim_dist < g + f) {
            // A label wider than the span goes past dim_P2 with room for the terminator: span 10,
            // g = 12, f = 4 gives t = 2, so the centre is at 20 and the near edge at 14. A label
            // of 8 stays in the middle and only the terminators turn outside.
            t = g > dim_dist ? (g / 2 + f) / dim_dist + 1 : 0.5;
            term_outside = true;
        } else {
            term_outside = false;
        }
    } else if (FDimensionType == dtDiameter) {
        Foot(ExtPoint, dim_P1, dim_P2, t);
        // ExtPoint lies outside the circle here. Inline text starts at ExtPoint and runs outward;
        // other text ends at it.
        t += (s.TextLocation == tlInline ? 1 : -1) * g / (2 * dim_dist);
        term_outside = dim_dist < 1.5 * f;
        if (lead) lead->SetEndPoint(lead->StartPoint());
    } else if (lead) {
        leaderFromMiddle(ext_v1);
    } else {
        // Stricter than for a diameter: the label leaves the span as soon as it does not fit
        // together with the terminators. Span 10, g = 8, f = 4 gives t = 1.8, so the centre is at
        // 18 and the near edge at 14.
        t = g > dim_dist - f ? (g / 2 + f) / dim_dist + 1 : 0.5;
    }
    if (!(FTextPlacement == tpManual && Finished)) label_origin = Along(dim_P1, dim_v, t * dim_dist);
    // Rebuild has already returned for a linear span below LengthTolerance, so dividing by
    // dim_dist is sound there.
    const double t0 = t - g / (2 * dim_dist), t1 = t + g / (2 * dim_dist), tf = f / dim_dist;
    auto at = [&](double p) { return Along(dim_P1, dim_v, p * dim_dist); };
    TVector3D P = dim_P1, Q = dim_P2, R, S;
    bool second = false;
    if (s.TextLocation == tlInline) {
        // The label begins before the left terminator's tail. If it ends before the tail as well,
        // one line runs from the label to the right tail; if it covers part of the tail, only the
        // two tails outside the span are drawn.
        if (term_outside && t0 <= -tf) {
            if (t1 <= -tf) {
                P = at(t1);
                Q = Along(dim_P2, dim_v, f);
            } else {
                P = Along(dim_P1, dim_v, -f);
                Q = dim_P1;
                R = dim_P2;
                S = Along(dim_P2, dim_v, f);
                second = true;
            }
        } else if (term_outside) {
            P = Along(dim_P1, dim_v, -f);
            // With the label starting before dim_P2, the line stops at it and the right end gets a
            // tail of its own. Otherwise a single line runs from the left tail to the label's near
            // edge.
            if (t0 < 1) {
                Q = at(t0);
                R = dim_P2;
                S = Along(dim_P2, dim_v, f);
                second = true;
            } else {
                Q = at(std::max(t0, tf));
            }
        } else if (t0 <= 0 && t1 < 1) {
            P = at(t1);
            Q = dim_P2;
        } else if (t0 > 0) {
            // Inline text interrupts the line: a span of 100 with a label of 20 in the middle
            // gives 0 to 40 and 60 to 100. If the label reaches or passes dim_P2, one piece up to
            // its near edge is enough.
            P = dim_P1;
            Q = at(t0);
            if (t1 < 1) {
                R = at(t1);
                S = dim_P2;
                second = true;
            }
        } else {
            // The label covers the whole span: no line shows.
            P = Q = label_origin;
        }
    } else if (term_outside) {
        // Text beside the line does not break it, so one line covers the span, both tails and the
        // whole label: span 10, f = 4 and a label from 14 to 22 give -4 to 22.
        P = Along(dim_P1, dim_v, std::min(t0 * dim_dist, -f));
        Q = Along(dim_P1, dim_v, std::max(dim_dist + f, t1 * dim_dist));
    } else {
        P = Along(dim_P1, dim_v, std::min(t0 * dim_dist, 0.0));
        Q = Along(dim_P1, dim_v, std::max(dim_dist, t1 * dim_dist));
    }
    SetDimLine(FDimensionLine1, P, Q);
    if (second) {
        // Rebuild starts with a count of 1. Without this raise CommonEnd would drop the second
        // piece.
        DimLinesNumber = 2;
        SetDimLine(FDimensionLine2, R, S);
    }
}

// --- angles -------------------------------------------------------------------------------------

void TPLDimension::ReverseAngle(double& A) {
    // Swapping the legs measures the other way round the vertex with the same normal: 60 degrees
    // becomes 300. Points, leg vectors, axes and A have to change together.
    std::swap(StartPoint, EndPoint);
    // While unfinished, ExtPoint follows the new first leg's end, because the arc radius is taken
    // from its distance to the vertex.
    if (!Finished) ExtPoint = StartPoint;
    std::swap(ext_v1, ext_v2);
    FX_Axe = F(ext_v1);
    FY_Axe = F(Unit(Vec3DCross(D(FLabel_Z_Axe), ext_v1)));
    A = 2 * Pi - A;
    inverse_angle = !inverse_angle;
}

// Flattens LabelPoint into the plane of the arc and keeps it so; a second call finds it in the
// plane and returns the same angle. The result is counted from the first leg about the label's
// normal.
double TPLDimension::AngleOfLabelPoint() {
    const TVector3D n = D(FLabel_Z_Axe);
    LabelPoint = LabelPoint - Vec3DScale(n, Vec3DDot(LabelPoint - CenterPoint, n));
    return Vec3DAngle2Pi(ext_v1, LabelPoint - CenterPoint, n);
}

// Measures from the first leg to the second about a normal on the side of FZ_Axe. Legs of no
// length, equal end points and collinear legs return early and leave the parts as they were.
void TPLDimension::RebuildAngular() {
    const TDimensionSettings& s = FStyle->Settings();
    const double u = LengthUnit();
    dim_v = StartPoint - CenterPoint;
    if (Vec3DLength(dim_v) < LengthTolerance) return;
    if (Finished && Vec3DEqualTol(ExtPoint, StartPoint)) Finished = false;
    if (Vec3DEqualTol(EndPoint, StartPoint) || Vec3DEqualTol(EndPoint, CenterPoint)) return;
    ext_v1 = Unit(StartPoint - CenterPoint);
    ext_v2 = Unit(EndPoint - CenterPoint);
    // The projection gives the legs' normal turned to the side of FZ_Axe, so the angle can exceed
    // half a turn: legs along +X and -Y with Z upward measure 270 degrees, not 90.
    const TVector3D nz = Unit(Proj(D(FZ_Axe), Vec3DCross(ext_v1, ext_v2)));
    if (Vec3DLength(nz) < LengthTolerance) return;  // collinear legs: no plane to measure in
    FLabel_Z_Axe = F(nz);
    if (s.TextOrientation == toAlign) {
        FX_Axe = F(ext_v1);
        FY_Axe = F(Unit(Vec3DCross(nz, ext_v1)));
    }
    double A = Vec3DAngle2Pi(ext_v1, ext_v2, nz);
    if (Finished) {
        ExtPoint = ExtPoint - Vec3DScale(nz, Vec3DDot(ExtPoint - CenterPoint, nz));
        // ExtPoint chooses which of the two angles is meant. With legs at 0 and 90 degrees and
        // ExtPoint at 200, it lies outside the first sector, so the 270 degrees from the second
        // leg round to the first are measured.
        if (Vec3DAngle2Pi(ext_v1, ExtPoint - CenterPoint, nz) > A) ReverseAngle(A);
        rad = Vec3DLength(ExtPoint - CenterPoint);
    } else {
        // While the user is still dragging, a jump of more than half a turn since the last pass
        // means the leg has crossed the other one. Going from 0.1 to 6.2 turns the angle round to
        // about 0.08, so the value does not leap.
        if (A - old_angle > Pi) ReverseAngle(A);
        rad = 2 * FontHeight + Vec3DLength(ExtPoint - CenterPoint);
    }
    // Stored after a possible reversal, so the next pass compares with the angle actually shown.
    old_angle = A;
    start_angle = 0;
    end_angle = A;
    // The length along the arc, in the same measure as label_size and the terminator room: a right
    // angle at radius 10 gives about 15.7.
    dim_dist = (end_angle - start_angle) * rad;
    const double a = end_angle - start_angle;
    const TValueFormatLocale& loc = InvariantValueFormatLocale();
    std::string text;
    if (s.AnglesFormat == afDegrees)
        text = FormatDegreesMinutesSeconds(a * 180 / Pi, s.AnglePrecision, loc);
    else if (s.AnglesFormat == afRadians)
        text = FormatLabelNumber(a, s.AnglePrecision, loc) + "r";
    else
        text = FormatLabelNumber(a * 180 / Pi, s.AnglePrecision, loc) + "°";
    UpdateLabel(text);
    // Needs label_size from UpdateLabel and provides label_origin and the label axes for
    // PlaceLabel.
    PlaceAngularLines();
    PlaceLabel(label_origin);
    ExtLinesNumber = 2;
    const double d1 = Vec3DLength(StartPoint - CenterPoint), d2 = Vec3DLength(EndPoint - CenterPoint);
    const double EO = s.ExtLineOffset * u, EE = s.ExtLineExtension * u;
    // An arc beyond the leg's end gets a line from that end outward. An arc that crosses the leg
    // gets one from just inside the arc towards StartPoint: with the leg 20 long, radius 10,
    // offset 1 and extension 2, it runs from 8 to 19.
    if (!Finished || rad >= d1)
        SetLine(FExtensionLine1, Along(StartPoint, ext_v1, EO), Along(CenterPoint, ext_v1, rad + EE));
    else
        SetLine(FExtensionLine1, Along(CenterPoint, ext_v1, rad - EE), Along(StartPoint, ext_v1, -EO));
    if (rad >= d2)
        SetLine(FExtensionLine2, Along(EndPoint, ext_v2, EO), Along(CenterPoint, ext_v2, rad + EE));
    else
        SetLine(FExtensionLine2, Along(CenterPoint, ext_v2, rad - EE), Along(EndPoint, ext_v2, -EO));
    CommonEnd();
}

// The layout of PlaceDimensionLines bent onto an arc: t is a fraction of the arc length, and the
// pieces are converted to angles at the end.
void TPLDimension::PlaceAngularLines() {
    const TDimensionSettings& s = FStyle->Settings();
    const double f = TerminatorRoom();
    const TVector3D nz = D(FLabel_Z_Axe);
    dim_P1 = Along(CenterPoint, ext_v1, rad);
    dim_P2 = Along(CenterPoint, ext_v2, rad);
    const bool manual = Finished && FTextPlacement == tpManual;
    if (s.TextOrientation == toHorizontal) {
        // The room along the arc: the chord of the label box across the arc's tangent there.
        label_pos_angle = manual ? AngleOfLabelPoint() : dim_dist / (2 * rad);
        label_v = Vec3DRotateAboutAxis(ext_v1, nz, label_pos_angle);
        // The tangent at the label's angle stands in for the line's direction, so that angle has
        // to be found before the size and then again for the final place.
        LabelChord(Unit(Vec3DCross(nz, label_v)));
    }
    // The terminators turn outside when they and the label do not fit on the arc together.
    term_outside = label_size + f > dim_dist;
    double t = 0.5;
    if (manual) {
        label_pos_angle = AngleOfLabelPoint();
        // A label nearer to the first leg from behind counts as lying before it. For 90 degrees
        // the limit is 45 + 180 = 225, so a label at 350 becomes -10 and t is about -0.11.
        if (label_pos_angle > end_angle / 2 + Pi) label_pos_angle -= 2 * Pi;
        t = label_pos_angle / end_angle;
    } else {
        // A label longer than the arc goes past its end, as on a straight line: arc 10, label 12,
        // f = 4 gives t = 2. A label that merely lacks room for the terminators stays in the
        // middle.
        if (dim_dist > PointTolerance && label_size > dim_dist)
            t = term_outside ? (label_size / 2 + f) / dim_dist + 1 : (label_size / 2) / dim_dist;
        label_pos_angle = start_angle + t * dim_dist / rad;
    }
    label_v = Vec3DRotateAboutAxis(ext_v1, nz, label_pos_angle);
    label_origin = Along(CenterPoint, label_v, rad);
    if (s.TextOrientation == toAlign) {
        // The label's up side points away from the vertex, so the text runs along the tangent.
        FLabel_Y_Axe = F(label_v);
        FLabel_X_Axe = Vec3FCross(FLabel_Y_Axe, FLabel_Z_Axe);
    } else {
        FLabel_X_Axe = FX_Axe;
        FLabel_Y_Axe = FY_Axe;
    }
    // The layout is done in radians, while SetArc takes degrees.
    const double deg = 180 / Pi;
    auto angleOf = [&](double p) { return start_angle + p * dim_dist / rad; };
    double a0 = start_angle, a1 = end_angle, b0 = 0, b1 = 0;
    bool two = false;
    // An arc of almost no length keeps the plain start and end angles, because the fractions below
    // divide by dim_dist.
    if (dim_dist > PointTolerance) {
        const double t1 = t + label_size / (2 * dim_dist), t0 = t1 - label_size / dim_dist, tf = f / dim_dist;
        const double phf = f / rad;
        // Inline text with terminators outside has three cases: a label past the right tail ends
        // one arc at its near edge, a label between the tails splits the arc in two, and a label
        // before the left tail starts one arc at its far edge.
        if (s.TextLocation == tlInline && term_outside) {
            if (t1 > tf + 1) {
                a0 = start_angle - phf;
                a1 = angleOf(std::min(t0, tf + 1));
            } else if (t0 > -tf && t1 < tf + 1) {
                a0 = start_angle - phf, a1 = angleOf(t0);
                b0 = angleOf(t1), b1 = end_angle + phf;
                two = true;
            } else {
                a0 = angleOf(std::max(t1, tf));
                a1 = end_angle + phf;
            }
        } else if (s.TextLocation == tlInline) {
            // The same three cases without tails, with the legs themselves as limits.
            if (t1 > 1) {
                a0 = start_angle;
                a1 = angleOf(std::min(t0, 1.0));
            } else if (t0 > 0) {
                a0 = start_angle, a1 = angleOf(t0);
                b0 = angleOf(t1), b1 = end_angle;
                two = true;
            } else {
                a0 = angleOf(std::max(t1, 0.0));
                a1 = end_angle;
            }
        } else if (term_outside) {
            // Unbroken text position: one arc stretched over the tails and the full width of the
            // label.
            a0 = std::min(t0 * dim_dist / rad, start_angle - phf);
            a1 = std::max(end_angle + phf, t1 * dim_dist / rad);
        } else {
            a0 = std::min(start_angle, angleOf(t0));
            a1 = std::max(end_angle, angleOf(t1));
        }
    }
    SetArc(FDimensionLine1, a0 * deg, a1 * deg);
    DimLinesNumber = two ? 2 : 1;
    if (two) SetArc(FDimensionLine2, b0 * deg, b1 * deg);
}

// --- label ------------------------------------------------------------------------------------

void TPLDimension::UpdateLabel(const std::string& text) {
    // Sets the label's content, style and axes and measures it into FontHeight and label_size. Its
    // position is left to PlaceLabel.
    const TDimensionSettings& s = FStyle->Settings();
    TStylesManager* sm = Manager();
    std::string label = text;
    // Custom text wins over everything. ShowLabel only decides whether the measured value carries
    // the unit's short name.
    if (FCustomLbl)
        label = FCustomLabel;
    else if (s.ShowLabel)
        label = Trimmed(text) + " " + sm->Units.Master.ShortName;
    // The label's kind follows the style: a label of the other kind is made anew.
    if (FLabelObj && (LabelCallOut() != nullptr) != s.CalloutAsLabel) Release(FLabelObj);
    if (s.CalloutAsLabel) {
        if (TPLCallOut* c = LabelCallOut()) {
            // If the settings name no text style and the callout's own style has no name either,
            // there is nothing to look up and the callout keeps the style it has.
            const bool named = !s.TextStyle.empty() || (c->Style() && !c->Style()->Name().empty());
            c->SetParams(named ? sm->GetCalloutStyleInstance(s.TextStyle) : c->Style(), FLabel_X_Axe, FLabel_Y_Axe,
                         label);
        } else {
            auto made = TPLCallOut::Create1(sm->GetCalloutStyleInstance(s.TextStyle), sm, label, {}, {}, FLabel_X_Axe,
                                            FLabel_Y_Axe);
            // The raw pointer is taken before ownership passes to the element list. Whoever
            // removes the part later has to clear this field, as Release does.
            FLabelObj = made.get();
            AddSubElement(std::move(made), false);
        }
        const TPLCallOut& c = *LabelCallOut();
        const TPLText* t = c.LabelObj();
        FontHeight = t && t->TextStyle() ? t->TextStyle()->SymbolHeight() : 0;
        const bool framed = c.Style() && c.Style()->Settings().FrameType != ftNone;
        // A framed callout takes its frame's width on the line; without a frame the text alone
        // counts.
        const double W = framed ? c.LabelWidth() : t ? t->MaxStringWidth() : 0;
        label_size = W + 2 * s.LabelHorizOffset * LengthUnit();
        return;
    }
    TMatrix4x4D rm = MatFromAxes3F(FLabel_X_Axe, FLabel_Y_Axe, FLabel_Z_Axe);
    auto* t = dynamic_cast<TPLText*>(FLabelObj);
    if (t) {
        const auto& cur = t->TextStyle();
        // The same rule as for a callout: an unnamed text style is kept when the settings name
        // none.
        if (!s.TextStyle.empty() || (cur && !cur->Name().empty()))
            t->SetTextStyle(sm->GetTextStyleInstance(s.TextStyle));
        t->SetRotateMatrix(rm);
        t->SetText(label);
    } else {
        auto made = TPLText::Create2(label, sm->GetTextStyleInstance(s.TextStyle), {}, FLabel_Z_Axe, FLabel_X_Axe, 0);
        made->SetStylesRef(sm);
        t = made.get();
        FLabelObj = t;
        AddSubElement(std::move(made), false);
    }
    FontHeight = t->TextStyle()->SymbolHeight();
    // The offset applies at both ends: text 20 wide with an offset of 1 and a unit of 1 takes 22.
    label_size = t->MaxStringWidth() + 2 * s.LabelHorizOffset * LengthUnit();
}

// Replaces label_size by the length of the line v inside the label's box. It overwrites its own
// input, so UpdateLabel has to set the plain width before a new call with another direction.
void TPLDimension::LabelChord(const TVector3D& v) {
    const TDimensionSettings& s = FStyle->Settings();
    const double H = FontHeight + 2 * s.LabelVertOffset * LengthUnit();
    const TVector3D lx = D(FLabel_X_Axe), ly = D(FLabel_Y_Axe);
    // A line parallel to the label's Y passes through the box's height; one parallel to its X
    // passes through the full width, which label_size already holds.
    if (Vec3DLength(Vec3DCross(v, ly)) < PointTolerance) {
        label_size = H;
        return;
    }
    if (Vec3DLength(Vec3DCross(v, lx)) < PointTolerance) return;
    const double ax = std::fabs(Vec3DDot(v, lx)), ay = std::fabs(Vec3DDot(v, ly));
    // The line leaves the box through the side it reaches first, the one with the larger ratio.
    // For a box of 20 by 5 and a line at 45 degrees, m = 0.035 and o = 0.141, which gives 1 /
    // 0.141 = 7.07.
    const double m = ax / label_size, o = ay / H;
    label_size = std::sqrt(ax * ax + ay * ay) / (m - o > -LengthTolerance ? m : o);
}

// pos is the label's point on the dimension line. The label is shifted from there along its own
// axes, by amounts that depend on text location, text alignment and the side of the extension
// lines.
void TPLDimension::PlaceLabel(const TVector3D& pos) {
    TPLCallOut* callout = LabelCallOut();
    auto* text = dynamic_cast<TPLText*>(FLabelObj);
    TPLLeader* lead = LabelLeader();
    if (callout ? !lead : !text || !text->TextStyle()) return;
    const TDimensionSettings& s = FStyle->Settings();
    const double u = LengthUnit();
    // The label's box about its centre (a callout's is its frame, or its text without one) and
    // the shift from there to the label's own origin.
    int column = 1, row = 1;
    double xs = 0, ys = 0, hw = 0, hh = 0, ASH = 0;
    if (callout) {
        const TPLText* t = callout->LabelObj();
        const bool framed = callout->Style() && callout->Style()->Settings().FrameType != ftNone;
        hw = framed ? callout->LabelWidth() / 2 : t ? t->MaxStringWidth() / 2 : 0.0;
        hh = framed ? callout->LabelHeight() / 2 : t ? t->AllStringsHeight() / 2 : 0.0;
    } else {
        const int al = static_cast<int>(text->TextStyle()->Alignment());
        // The alignment number holds the column times 3 plus the row: 5 is column 1, row 2, so the
        // text's origin is at the middle of its top edge. Column 0 means the left edge and row 0
        // the bottom one.
        column = al / 3, row = al % 3;
        const double W = text->MaxStringWidth();
        ASH = text->AllStringsHeight();
        xs = column == 0 ? -W / 2 : column == 2 ? W / 2 : 0.0;
        hw = W / 2, hh = FontHeight / 2;
    }
    // A callout whose leader has a length is only moved so that the leader starts at pos.
    const bool offsets = !callout || Vec3DEqualTol(lead->StartPoint(), lead->EndPoint());
    const TVector3D lx = D(FLabel_X_Axe), ly = D(FLabel_Y_Axe);
    // The parts of the extension direction along the label's axes; their signs tell on which side
    // of the measured points the dimension line lies.
    const double tx = Vec3DDot(lx, Proj(ext_v1, lx)), ty = Vec3DDot(ly, Proj(ext_v1, ly));
    if (!offsets) {
        xs = ys = 0;
    } else if (s.TextOrientation == toHorizontal) {
        // The offsets widen the box, so that the clearance is included when the box is pushed off
        // a slanted line.
        hw += s.LabelHorizOffset * u;
        hh += s.LabelVertOffset * u;
        ys = row == 0 ? -ASH / 2 : row == 2 ? ASH / 2 : 0.0;
        if (s.TextLocation != tlInline) {
            const double theta = Vec3DAngle(dim_v, lx);
            double c, b;
            if (theta < LengthTolerance || Pi - theta < LengthTolerance) {
                c = DBL_MAX;
                b = 0;
            } else if (std::fabs(Pi / 2 - theta) < LengthTolerance) {
                c = 0;
                b = DBL_MAX;
            } else {
                // b + hh is the upward shift at which the line just touches a corner of the box, c
                // + hw the sideways one. The smaller is used: hw = 10, hh = 3 at 45 degrees gives
                // 13 sideways, while at 10 degrees it gives about 4.8 upward.
                c = std::fabs(hh / std::tan(theta));
                b = std::fabs(hw * std::tan(theta));
            }
            if (s.TextLocation == tlAbove) {
                if (b - c > LengthTolerance) {
                    const bool back = (tx < -LengthTolerance && ty > -LengthTolerance) ||
                                      (tx > LengthTolerance && ty < -LengthTolerance);
                    xs += back ? -(c + hw) : (c + hw);
                } else {
                    ys += b + hh;
                }
            } else if (b - c > LengthTolerance) {
                xs += tx < -LengthTolerance ? -(c + hw) : (c + hw);
            } else {
                // ext_v1 points from the measured point to the dimension line, so following its
                // sign puts the label on the far side of the line.
                ys += ty < -LengthTolerance ? -(b + hh) : (b + hh);
            }
        }
    } else {
        const double LVO = s.LabelVertOffset * u;
        // Lifts the text clear of the line whatever its origin is: with LVO = 1 and hh = 2 the
        // shift is 1 for an origin at the bottom, 3 in the middle and 5 at the top.
        const auto above = [&] { ys = row == 0 ? LVO : row == 1 ? LVO + hh : LVO + 2 * hh; };
        if (s.TextLocation == tlInline)
            ys = row == 0 ? -hh : row == 2 ? hh : 0.0;
        else if (s.TextLocation == tlAbove || ty >= -LengthTolerance)
            above();
        else
            ys = row == 0 ? -LVO - 2 * hh : row == 1 ? -LVO - hh : -LVO;
    }
    const TVector3F off = Vec3FAdd(Vec3FScale(FLabel_X_Axe, xs), Vec3FScale(FLabel_Y_Axe, ys));
    const TVector3D R = Vec3DAdd(pos, D(off));
    const bool angular = FDimensionType == dtAngular || FDimensionType == dtAngleBetween;
    if (callout) {
        // With a leader of no length the frame's centre is the reference; otherwise the leader's
        // start goes to pos and the callout moves along with it.
        const TVector3D delta = R - (offsets ? callout->FrameCenter() : lead->StartPoint());
        if (Vec3DLength(delta) > LengthTolerance) callout->Translate(delta, true);
        if (angular) callout->SetParams(callout->Style(), FLabel_X_Axe, FLabel_Y_Axe, callout->Text());
        return;
    }
    text->SetOrigin(R);
    // For angles UpdateLabel runs before the label axes are settled in PlaceAngularLines, so they
    // are applied again here. The other kinds have their axes ready before the text is set.
    if (angular) text->SetRotateMatrix(MatFromAxes3F(FLabel_X_Axe, FLabel_Y_Axe, FLabel_Z_Axe));
}

// --- terminators and the common end -----------------------------------------------------------

void TPLDimension::Release(TPLElement*& field) {
    // Removal and clearing belong together: the fields are raw pointers into the element list, and
    // one left behind would point at a removed part.
    if (field) RemoveSubElement(field);
    field = nullptr;
}

// Moves an existing line instead of replacing it, so pointers to the part stay good through a
// rebuild.
void TPLDimension::SetLine(TPLLine*& line, const TVector3D& a, const TVector3D& b) {
    if (!line) {
        auto l = std::make_unique<TPLLine>(a, b);
        line = l.get();
        AddSubElement(std::move(l), false);
        return;
    }
    line->SetStartPoint(a);
    line->SetEndPoint(b);
}

// The field can hold a line or an arc. A part of the other type is released first, as it cannot
// take two end points.
void TPLDimension::SetDimLine(TPLinearElement*& line, const TVector3D& a, const TVector3D& b) {
    auto* l = dynamic_cast<TPLLine*>(line);
    if (line && !l) {
        // Release takes a reference to a TPLElement pointer, which the field's type cannot bind
        // to. It therefore gets a local copy, and the field has to be cleared separately.
        TPLElement* e = line;
        Release(e);
        line = nullptr;
    }
    SetLine(l, a, b);
    line = l;
}

// The angles are in degrees and counted from ext_v1 about the label's normal, so 0 is the first
// leg.
void TPLDimension::SetArc(TPLinearElement*& line, double startDeg, double endDeg) {
    auto* c = dynamic_cast<TPLCurve*>(line);
    if (line && !c) {
        TPLElement* e = line;
        Release(e);
        line = nullptr;
    }
    const TVector3F x = F(ext_v1);
    if (!c) {
        auto arc = TPLCurve::Arc(CenterPoint, x, FLabel_Z_Axe, rad, rad, startDeg, endDeg);
        line = arc.get();
        AddSubElement(std::move(arc), false);
        return;
    }
    c->SetParams(CenterPoint, FLabel_Z_Axe, x, rad, rad, startDeg, endDeg, false);
}

// Makes, reuses or removes the end symbols and shapes them at dim_P1 and dim_P2. It depends on
// dim_v, the leg vectors, term_outside and TermNumber left by the layout.
void TPLDimension::BuildTerminators() {
    const TDimensionSettings& s = FStyle->Settings();
    auto release = [&](TPLinearElement*& t) {
        TPLElement* e = t;
        Release(e);
        t = nullptr;
    };
    if (s.TerminatorType == ttNone) {
        release(FTerminator1);
        release(FTerminator2);
        TermNumber = 0;
        return;
    }
    // Each symbol type needs its own element class: a mark is a line, an arrow an open line
    // string, the rest a shape.
    auto fits = [&](const TPLinearElement* t) {
        switch (s.TerminatorType) {
            case ttMark: return dynamic_cast<const TPLLine*>(t) != nullptr;
            case ttArrow: return dynamic_cast<const TPLLineString*>(t) != nullptr;
            default: return dynamic_cast<const TPLShape*>(t) != nullptr;
        }
    };
    auto make = [&]() -> TPLinearElement* {
        std::unique_ptr<TPLinearElement> e;
        if (s.TerminatorType == ttMark)
            e = std::make_unique<TPLLine>();
        else if (s.TerminatorType == ttArrow)
            e = std::make_unique<TPLLineString>();
        else
            e = std::make_unique<TPLShape>();
        TPLinearElement* raw = e.get();
        AddSubElement(std::move(e), false);
        return raw;
    };
    // Only the first symbol is tested, and both go when it does not match. A null field fails the
    // test too, and releasing it does nothing.
    if (!fits(FTerminator1)) {
        release(FTerminator1);
        release(FTerminator2);
    }
    if (TermNumber == 1) release(FTerminator2);
    if (!FTerminator1) FTerminator1 = make();
    if (TermNumber == 2 && !FTerminator2) FTerminator2 = make();

    const double w = s.TerminatorWidth * LengthUnit(), h = s.TerminatorHeight * LengthUnit();
    const TVector3D n = Unit(Vec3DCross(D(FZ_Axe), dim_v));
    const bool radial = FDimensionType == dtRadial;
    // Turns arrows round when they stand outside the span, so that their tails lie beyond the
    // ends. A radius keeps its arrow as it is.
    const double k = term_outside && !radial ? -1 : 1;
    auto shape = [&](TPLinearElement* t, TVector3DArray pts) {
        if (auto* l = dynamic_cast<TPLLine*>(t)) {
            l->SetStartPoint(pts[0]);
            l->SetEndPoint(pts[1]);
            return;
        }
        if (auto* ls = dynamic_cast<TPLLineString*>(t)) {
            ls->PolylineGeometry()->SetData(std::move(pts), false, true);
        } else if (auto* sh = dynamic_cast<TPLShape*>(t)) {
            const bool filled = s.TerminatorType != ttCircle;
            sh->PolylineGeometry()->SetData(std::move(pts), filled, true);
            sh->SetFill(filled ? TFillType::Opaque : TFillType::None);
            sh->SetFillColor(s.TerminatorAttr.Color);
        }
        // The points were set directly on the geometry, so the element is told of the change here.
        // The line branch goes through setters and has returned already.
        t->OnChange(nullptr);
    };
    const bool angular = FDimensionType == dtAngular || FDimensionType == dtAngleBetween;
    auto angularEnds = [&](const TVector3D& tip, const TVector3D& ev, double dir) -> TVector3DArray {
        // On an arc the symbol follows the tangent at its leg, and the leg itself serves as the
        // direction across.
        const TVector3D tn = Unit(Vec3DCross(D(FLabel_Z_Axe), ev));
        if (s.TerminatorType == ttMark) {
            const TVector3D p = tip - Vec3DScale(tn, w / 2) - Vec3DScale(ev, h / 2);
            return {p, Vec3DAdd(Along(p, tn, w), Vec3DScale(ev, h))};
        }
        const TVector3D q = Along(tip, tn, dir * k * w) - Vec3DScale(ev, h / 2);
        return {q, tip, Along(q, ev, h)};
    };
    auto ends = [&](const TVector3D& tip, double dir) -> TVector3DArray {
        if (angular && s.TerminatorType != ttCircle && s.TerminatorType != ttPoint)
            return angularEnds(tip, dir > 0 ? ext_v1 : ext_v2, dir);
        if (s.TerminatorType == ttMark && radial) {
            // The mark of a radius is not centred on the tip: it starts w beyond it along the line
            // and ends level with it.
            const TVector3D p = Along(tip, dim_v, w) - Vec3DScale(n, h / 2);
            return {p, Along(p, n, h) - Vec3DScale(dim_v, w)};
        }
        if (s.TerminatorType == ttMark)
            return {tip - Vec3DScale(dim_v, w / 2) - Vec3DScale(n, h / 2),
                    Vec3DAdd(Vec3DAdd(tip, Vec3DScale(dim_v, w / 2)), Vec3DScale(n, h / 2))};
        if (s.TerminatorType == ttArrow || s.TerminatorType == ttTriangle) {
            // The tip lies on the end point and both tail points w away, h apart. With the tip at
            // (0,0), dim_v = +X, w = 3, h = 2 and dir * k = 1 the points are (3,-1), (0,0), (3,1).
            const TVector3D q = Along(tip, dim_v, dir * k * w) - Vec3DScale(n, h / 2);
            return {q, tip, Along(q, n, h)};
        }
        // Circle (an outline) and point (a filled dot): a 16-sided polygon of diameter w.
        TVector3DArray pts;
        // A point is drawn half as wide as a circle: w = 4 gives a radius of 1 against 2.
        const double r = (s.TerminatorType == ttPoint ? w / 4 : w / 2);
        for (int i = 0; i < 16; ++i) {
            const double a = 2 * Pi * i / 16;
            pts.push_back(Vec3DAdd(Along(tip, dim_v, r * std::cos(a)), Vec3DScale(n, r * std::sin(a))));
        }
        return pts;
    };
    // The opposite signs make the two tails point towards each other inside the span, or away from
    // each other when k is -1.
    shape(FTerminator1, ends(dim_P1, 1));
    if (FTerminator2) shape(FTerminator2, ends(dim_P2, -1));
}

// The last step of a successful rebuild: symbols first, then parts the counts no longer call for
// are dropped, and the list is put together anew with styles and attributes.
void TPLDimension::CommonEnd() {
    BuildTerminators();
    auto drop = [&](auto*& l) {
        TPLElement* e = l;
        Release(e);
        l = nullptr;
    };
    if (DimLinesNumber == 1) drop(FDimensionLine2);
    if (ExtLinesNumber == 0) drop(FExtensionLine1);
    if (ExtLinesNumber <= 1) drop(FExtensionLine2);
    // The list in its stored order.
    std::vector<std::unique_ptr<TPLElement>> parts = Clear();
    const TDimensionSettings& s = FStyle->Settings();
    // A callout label keeps the attributes its callout style gives its parts.
    auto take = [&](TPLElement* e, const TPLDisplayHeader& h) {
        if (!e) return;
        // Entries already moved out are null and e is not, so they cannot match again. Parts that
        // are not taken are destroyed together with the local list.
        for (auto& p : parts)
            if (p.get() == e) {
                if (e != FLabelObj || !LabelCallOut()) p->SetDisplayHeader(h);
                // Clearing the manager first lets SetStyles take effect even where a manager
                // already set makes it return at once, as in TPLDimension::SetStyles.
                p->SetStylesRef(nullptr);
                p->SetStyles(FSM);
                AddSubElement(std::move(p), false);
                return;
            }
    };
    // Label, dimension lines, extension lines, terminators is the order BindParts reads by
    // position, so changing it here would break stored dimensions.
    take(FLabelObj, s.TextAttr);
    take(FDimensionLine1, s.DimLinesAttr);
    if (DimLinesNumber == 2) take(FDimensionLine2, s.DimLinesAttr);
    if (ExtLinesNumber >= 1) take(FExtensionLine1, s.ExtLinesAttr);
    if (ExtLinesNumber == 2) take(FExtensionLine2, s.ExtLinesAttr);
    if (TermNumber >= 1) take(FTerminator1, s.TerminatorAttr);
    if (TermNumber == 2) take(FTerminator2, s.TerminatorAttr);
    CalcDimensionRange();
    // Marks the fields as bound, so GenerateGraphics does not bind or rebuild them again.
    FGeometryCreated = true;
}

void TPLDimension::CalcDimensionRange() {
    // The first box is taken as it is, because a union with the zero box would draw the origin
    // into the range. Without parts the range stays zero.
    bool first = true;
    TRange3D r{};
    for (const auto& e : FElements) {
        r = first ? e->Range() : Range3DUnion(r, e->Range());
        first = false;
    }
    FElementHeader.Range = r;
}

// Gives the usual counts for the kind. A dimension line broken by its label has one piece more, so
// CopyElement sets the real numbers afterwards.
void TPLDimension::UpdateSubElementCounts() {
    switch (FDimensionType) {
        case dtRadial: DimLinesNumber = 1, ExtLinesNumber = 0, TermNumber = 1; break;
        case dtDiameter: DimLinesNumber = 1, ExtLinesNumber = 0, TermNumber = 2; break;
        default: DimLinesNumber = 1, ExtLinesNumber = 2, TermNumber = 2; break;
    }
    if (FStyle && FStyle->Settings().TerminatorType == ttNone) TermNumber = 0;
}

// --- binding after reading --------------------------------------------------------------------

bool TPLDimension::BindParts() {
    const int n = Count();
    // The counts must add up to the list: a linear dimension with an unbroken line and two
    // terminators has 1 + 1 + 2 + 2 = 6 parts.
    if (n != 1 + DimLinesNumber + ExtLinesNumber + TermNumber) return false;
    // A part marked deleted is no part: it is not written again.
    for (int k = 0; k < n; ++k)
        if (GetSubElement(k)->Deleted()) return false;
    int i = 0;
    TPLElement* label = GetSubElement(i++);
    auto* callout = dynamic_cast<TPLCallOut*>(label);
    if (!dynamic_cast<TPLText*>(label) && !callout) return false;
    // A callout label whose own parts fit no callout cannot show the label.
    if (callout && (!callout->GeometryCreated() || callout->LeadersCount() == 0 || !callout->LabelObj())) return false;
    const bool angular = FDimensionType == dtAngular || FDimensionType == dtAngleBetween;
    std::vector<TPLinearElement*> dims;
    for (int k = 0; k < DimLinesNumber; ++k) {
        TPLElement* e = GetSubElement(i++);
        // The dimension line of an angle has to be an arc and that of any other kind a straight
        // line, since the layout and the record use them as such.
        TPLinearElement* l = angular ? static_cast<TPLinearElement*>(dynamic_cast<TPLCurve*>(e))
                                     : static_cast<TPLinearElement*>(dynamic_cast<TPLLine*>(e));
        if (!l) return false;
        dims.push_back(l);
    }
    std::vector<TPLLine*> lines;
    for (int k = 0; k < ExtLinesNumber; ++k) {
        auto* l = dynamic_cast<TPLLine*>(GetSubElement(i++));
        if (!l) return false;
        lines.push_back(l);
    }
    std::vector<TPLinearElement*> terms;
    for (int k = 0; k < TermNumber; ++k) {
        TPLElement* e = GetSubElement(i++);
        if (!dynamic_cast<TPLLine*>(e) && !dynamic_cast<TPLLineString*>(e) && !dynamic_cast<TPLShape*>(e)) return false;
        terms.push_back(static_cast<TPLinearElement*>(e));
    }
    // Fields are set only after the checks have passed, so a refusal leaves them as they were.
    FLabelObj = label;
    // ReadFromStream accepts no record with fewer than one dimension line, so dims has a first
    // entry.
    FDimensionLine1 = dims[0];
    FDimensionLine2 = DimLinesNumber == 2 ? dims[1] : nullptr;
    FExtensionLine1 = ExtLinesNumber >= 1 ? lines[0] : nullptr;
    FExtensionLine2 = ExtLinesNumber == 2 ? lines[1] : nullptr;
    FTerminator1 = TermNumber >= 1 ? terms[0] : nullptr;
    FTerminator2 = TermNumber == 2 ? terms[1] : nullptr;
    return true;
}

// Binds the parts that came with a record or a copy, once, and keeps their geometry as stored.
// Only the range is refreshed on later calls.
void TPLDimension::GenerateGraphics() {
    if (!FGeometryCreated) {
        if (BindParts()) {
            if (FStyle) {
                const TDimensionSettings& s = FStyle->Settings();
                if (!LabelCallOut()) FLabelObj->SetDisplayHeader(s.TextAttr);
                for (TPLElement* e :
                     {static_cast<TPLElement*>(FDimensionLine1), static_cast<TPLElement*>(FDimensionLine2)})
                    if (e) e->SetDisplayHeader(s.DimLinesAttr);
                for (TPLElement* e :
                     {static_cast<TPLElement*>(FExtensionLine1), static_cast<TPLElement*>(FExtensionLine2)})
                    if (e) e->SetDisplayHeader(s.ExtLinesAttr);
                for (TPLElement* e : {static_cast<TPLElement*>(FTerminator1), static_cast<TPLElement*>(FTerminator2)})
                    if (e) e->SetDisplayHeader(s.TerminatorAttr);
            }
            // The record stores just the flag for custom text, so the text itself is taken back
            // from the label.
            if (FCustomLbl)
                if (const TPLText* t = LabelTextObj()) FCustomLabel = t->GetText();
            FY_Axe = Vec3FCross(FZ_Axe, FX_Axe);
            // The label axes are not in the record either and are read from the label, so that a
            // rebuild which keeps the axes has something to follow.
            FLabel_X_Axe = LabelXAxis(*FLabelObj);
            FLabel_Z_Axe = LabelNormal(*FLabelObj);
            FLabel_Y_Axe = Vec3FCross(FLabel_Z_Axe, FLabel_X_Axe);
            FGeometryCreated = true;
        } else if (Count() > 0 || FDimensionType == dtLinear) {
            // Parts that are not what the record announces are not bound: they go, and the
            // dimension is built again from its points where it can be.
            Log::Warning("TPLDimension",
                         "dimension " + std::to_string(ID()) + ": stored parts do not match the record; rebuilt");
            // The fields are cleared before the list is emptied; otherwise the rebuild would take
            // them for live parts and try to reuse them.
            FLabelObj = nullptr;
            FDimensionLine1 = FDimensionLine2 = FExtensionLine1 = FExtensionLine2 = nullptr;
            FTerminator1 = FTerminator2 = nullptr;
            ClearObjects();
            Rebuild(true, true);
        }
    }
    CalcDimensionRange();
}

// --- record -----------------------------------------------------------------------------------

int TPLDimension::GetSize(int version) const {
    // Has to match WriteToStream byte for byte, so a change to the record means changing both.
    int n = TPLComplexElement::GetSize(version);
    // 1 for the kind, 24 for two axes, 5 for alignment, placement and counts and 1 for the flag
    // make 31. Round kinds add three points and two radii, 72 + 16 = 88, giving 119; the others
    // add five points, 120, giving 151.
    n += (FDimensionType == dtRadial || FDimensionType == dtDiameter) ? 119 : 151;
    if (FStyle && FStyle->Name().empty()) {
        // A style without a name is embedded whole, and its size is found by writing it into a
        // temporary stream.
        TMemoryStream m;
        n += FStyle->WriteToStream(m, version);
    } else {
        n += 1 + ShortTextLength(FStyle ? FStyle->Name() : SName);
    }
    return n;
}

// Changes the object as well: ExtPoint is first brought into line with the parts as drawn, then
// the record is written.
int TPLDimension::WriteToStream(TStream& Stream, int version) {
    if ((FDimensionType == dtAngular || FDimensionType == dtAngleBetween) && FExtensionLine1 && FExtensionLine2) {
        const TVector3D e1 = Unit(FExtensionLine1->EndPoint() - CenterPoint);
        const TVector3D e2 = Unit(FExtensionLine2->EndPoint() - CenterPoint);
        const double a = Vec3DAngle2Pi(e1, e2, D(FZ_Axe));
        // Puts ExtPoint on the arc, halfway between the legs as the extension lines show them:
        // legs at 0 and 90 degrees and radius 10 give the point at 45 degrees, 10 from the vertex.
        if (auto* arc = dynamic_cast<TPLCurve*>(FDimensionLine1))
            ExtPoint = Along(CenterPoint, Vec3DRotateAboutAxis(e1, D(FZ_Axe), a / 2), arc->Radius1());
    }
    if (FDimensionType == dtLinear && FDimensionLine1) {
        double t = 0;
        // The middle of the measured segment is dropped onto the dimension line, so the stored
        // point tells the line's offset.
        ExtPoint = Foot(Vec3DScale(Vec3DAdd(StartPoint, EndPoint), 0.5), FDimensionLine1->StartPoint(),
                        FDimensionLine1->EndPoint(), t);
    }
    // The values are checked before the first byte goes out, so a refused dimension leaves no
    // half-written record.
    RefuseNotFinite(*this, {FX_Axe.x, FX_Axe.y, FX_Axe.z, FZ_Axe.x, FZ_Axe.y, FZ_Axe.z, radius_1, radius_2});
    for (const TVector3D* p : {&StartPoint, &EndPoint, &ExtPoint, &LabelPoint, &CenterPoint})
        RefuseNotFinite(*this, {p->x, p->y, p->z});
    const std::int64_t start = Stream.Position();
    // n adds up the bytes written and is handed to FinishWrite, so each write below has to be
    // counted.
    int n = TPLComplexElement::WriteToStream(Stream, version);
    WriteByte(Stream, FDimensionType);
    n += 1 + WriteVector3F(FX_Axe, Stream) + WriteVector3F(FZ_Axe, Stream);
    if (FDimensionType == dtRadial || FDimensionType == dtDiameter) {
        n += WriteVector3D(CenterPoint, Stream) + WriteVector3D(ExtPoint, Stream) + WriteVector3D(LabelPoint, Stream);
        WriteValue<double>(Stream, radius_1);
        WriteValue<double>(Stream, radius_2);
        n += 16;
    } else {
        // ReadFromStream reads the points in this same order.
        for (const TVector3D* p : {&StartPoint, &EndPoint, &ExtPoint, &LabelPoint, &CenterPoint})
            n += WriteVector3D(*p, Stream);
    }
    WriteByte(Stream, FAlignment);
    WriteByte(Stream, FTextPlacement);
    WriteByte(Stream, DimLinesNumber);
    WriteByte(Stream, ExtLinesNumber);
    WriteByte(Stream, TermNumber);
    n += 5;
    if (FStyle && FStyle->Name().empty())
        n += FStyle->WriteToStream(Stream, version);
    else
        n += WriteShortText(Stream, FStyle ? FStyle->Name() : SName);
    WriteBool(Stream, FCustomLbl);
    n += 1;
    return FinishWrite(Stream, start, n, version);
}

int TPLDimension::ReadFromStream(TStream& Stream, int version) {
    // Reading only fills the fields. With the flag cleared, GenerateGraphics binds the parts
    // later.
    FGeometryCreated = false;
    TPLComplexElement::ReadFromStream(Stream, version);
    // 1 byte for the kind and 2 * 12 for the axes. The length is checked before reading, so a
    // short record is refused before its fields are filled.
    NeedInRecord(Stream, 25, "the dimension's kind and axes");
    const std::uint8_t kind = ReadByte(Stream);
    // The byte is checked before the cast, so that no value outside the enumeration gets into the
    // switches on the kind.
    if (kind > dtLinearSegment) RecordError(Stream, "dimension kind " + std::to_string(kind));
    FDimensionType = static_cast<TDimensionType>(kind);
    ReadVector3F(FX_Axe, Stream);
    ReadVector3F(FZ_Axe, Stream);
    const bool round = FDimensionType == dtRadial || FDimensionType == dtDiameter;
    NeedInRecord(Stream, round ? 88 : 120, "the dimension's points");
    if (round) {
        ReadVector3D(CenterPoint, Stream);
        ReadVector3D(ExtPoint, Stream);
        ReadVector3D(LabelPoint, Stream);
        radius_1 = ReadValue<double>(Stream);
        radius_2 = ReadValue<double>(Stream);
        // The record of a round kind holds neither end points nor the measured distance, so they
        // are derived here for the manual placement of a radius, which does not measure again.
        EndPoint = ExtPoint;
        dim_v = Unit(ExtPoint - CenterPoint);
        StartPoint = Along(CenterPoint, dim_v, radius_1);
        dim_dist = radius_1;
    } else {
        for (TVector3D* p : {&StartPoint, &EndPoint, &ExtPoint, &LabelPoint, &CenterPoint}) ReadVector3D(*p, Stream);
    }
    CheckFinite(Stream, {FX_Axe.x, FX_Axe.y, FX_Axe.z, FZ_Axe.x, FZ_Axe.y, FZ_Axe.z, radius_1, radius_2});
    CheckFinite(Stream, {StartPoint, EndPoint, ExtPoint, LabelPoint, CenterPoint});
    NeedInRecord(Stream, 6, "the dimension's counts");
    const std::uint8_t al = ReadByte(Stream), tp = ReadByte(Stream);
    DimLinesNumber = ReadByte(Stream);
    ExtLinesNumber = ReadByte(Stream);
    TermNumber = ReadByte(Stream);
    if (al > daArbitrary || tp > tpManual) RecordError(Stream, "dimension alignment or placement out of range");
    // At least one dimension line is required because BindParts takes the first one without
    // asking.
    if (DimLinesNumber < 1 || DimLinesNumber > 2 || ExtLinesNumber > 2 || TermNumber > 2)
        RecordError(Stream, "dimension part counts out of range");
    // The base class has read the parts by now, so the announced number can be compared before
    // anything is bound to them.
    if (static_cast<int>(TEMP_LIST.size()) != 1 + DimLinesNumber + ExtLinesNumber + TermNumber)
        RecordError(Stream, std::to_string(TEMP_LIST.size()) + " parts where the counts announce " +
                                std::to_string(1 + DimLinesNumber + ExtLinesNumber + TermNumber));
    FAlignment = static_cast<TDimensionAlignment>(al);
    FTextPlacement = static_cast<TTextPlacement>(tp);
    // When the record gives just a name, the style is fetched through the manager. With no manager
    // yet, SetStyles does the lookup later by SName.
    if (ReadElementStyle(Stream, version, SName, FStyle, "the dimension style",
                         [&](std::int64_t bytes, const char* what) { NeedInRecord(Stream, bytes, what); }))
        if (TStylesManager* m = Manager()) FStyle = m->GetDimensionStyleInstance(SName);
    NeedInRecord(Stream, 1, "the label flag");
    FCustomLbl = ReadBool(Stream);
    return FinishRead(Stream);
}

// --- copies -----------------------------------------------------------------------------------

void TPLDimension::CopyFieldsTo(TPLDimension& d) const {
    // FY_Axe and FLabel_Y_Axe are left out because GenerateGraphics derives them from the other
    // two axes.
    d.FX_Axe = FX_Axe;
    d.FZ_Axe = FZ_Axe;
    d.FLabel_X_Axe = FLabel_X_Axe;
    d.FLabel_Z_Axe = FLabel_Z_Axe;
    d.radius_1 = radius_1;
    d.radius_2 = radius_2;
    d.StartPoint = StartPoint;
    d.EndPoint = EndPoint;
    d.CenterPoint = CenterPoint;
    d.LabelPoint = LabelPoint;
    d.ExtPoint = ExtPoint;
    d.FDimensionType = FDimensionType;
    d.FAlignment = FAlignment;
    d.FTextPlacement = FTextPlacement;
    d.FCustomLbl = FCustomLbl;
    d.FCustomLabel = FCustomLabel;
    d.SName = SName;
}

// The light copy: the parts copied whole (as the callout's), the fields, no style, not linked.
std::unique_ptr<TPLElement> TPLDimension::CopyElement2() const {
    // The base version is named outright: a plain CopyElement() here would call the one below,
    // which calls this method again.
    std::unique_ptr<TPLElement> base = TPLComplexElement::CopyElement();
    if (auto* d = dynamic_cast<TPLDimension*>(base.get())) CopyFieldsTo(*d);
    return base;
}

std::unique_ptr<TPLElement> TPLDimension::CopyElement() const {
    std::unique_ptr<TPLElement> base = TPLDimension::CopyElement2();
    auto* d = dynamic_cast<TPLDimension*>(base.get());
    if (!d) return base;
    if (FStyle) d->FStyle = CopiedElementStyle(FStyle);
    d->UpdateSubElementCounts();
    // The real counts replace the usual ones, because a line broken in two would otherwise fail
    // the count check in BindParts and cause a rebuild.
    d->DimLinesNumber = DimLinesNumber;
    d->ExtLinesNumber = ExtLinesNumber;
    d->TermNumber = TermNumber;
    d->term_outside = term_outside;
    // The part fields of the copy are still unset; this points them at the copied parts.
    d->GenerateGraphics();
    return base;
}

// --- grips ------------------------------------------------------------------------------------

void TPLDimension::GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) {
    const TVector3D gx{1, 0, 0}, gy{0, 1, 0}, gz{0, 0, 1};
    auto* label = dynamic_cast<TPLText*>(FLabelObj);
    if (TPLCallOut* c = LabelCallOut()) {
        c->GetHandles(hl);
    } else if (label && label->TextStyle()) {
        const TMatrix4x4D& m = label->ModMatrix();
        const TVector3D x{m[0], m[1], m[2]}, y{m[4], m[5], m[6]}, z{m[8], m[9], m[10]};
        const double w = std::max(label->MaxStringWidth(), label->TextWidth());
        const double h = label->GlyphHeight();
        const int al = static_cast<int>(label->TextStyle()->Alignment());
        // The box corners are found from the origin by the same alignment code as in PlaceLabel.
        // For centred text of 20 by 4 the upper corner is at +10, +2 and the lower one at -10, -2.
        const double k = al / 3 == 0 ? w : al / 3 == 1 ? w / 2 : 0.0;
        const double v = al % 3 == 0 ? h : al % 3 == 1 ? h / 2 : 0.0;
        const TVector3D upper = Vec3DAdd(Along(label->Origin(), x, k), Vec3DScale(y, v));
        const TVector3D lower = upper - Vec3DScale(x, w) - Vec3DScale(y, h);
        hl.push_back(
            std::make_unique<TPLHandle>(htText, hsSpecial, "Изменение текста", "", lower, upper, x, y, z, label, 0));
        hl.push_back(std::make_unique<TPLHandle>(htCenter, hsCircle2D, "Позиция текста", "", label->Origin(),
                                                 label->Origin(), gx, gy, gz, label, 0));
    }
    // The index tells which point a grip stands for: 1 the start, 2 the end, 3 ExtPoint and 4 the
    // centre or vertex.
    auto grip = [&](THandleType t, THandleShape s, const char* name, const TVector3D& p, TPLElement* e, int i) {
        hl.push_back(std::make_unique<TPLHandle>(t, s, name, "", p, p, gx, gy, gz, e, i));
    };
    if (FDimensionType == dtRadial && FDimensionLine1) {
        grip(htVertex, hsSquare2D, "Начальная точка", FDimensionLine1->StartPoint(), FDimensionLine1, 1);
        grip(htVertex, hsSquare2D, "Конечная точка", ExtPoint, FDimensionLine1, 2);
        grip(htCenter, hsCircle2D, "Центр", CenterPoint, FDimensionLine1, 4);
        return;
    }
    if (FDimensionType == dtDiameter && FDimensionLine1) {
        grip(htVertex, hsSquare2D, "Начальная точка", FDimensionLine1->EndPoint(), FDimensionLine1, 1);
        grip(htCenter, hsCircle2D, "Центр", CenterPoint, FDimensionLine1, 4);
        return;
    }
    grip(htVertex, hsSquare2D, "Начальная точка", StartPoint, FExtensionLine1, 1);
    grip(htVertex, hsSquare2D, "Конечная точка", EndPoint, FExtensionLine2, 2);
    if (FDimensionType == dtAngular || FDimensionType == dtAngleBetween)
        grip(htCenter, hsCircle2D, "Вершина угла", CenterPoint, FExtensionLine1, 4);
    if (FDimensionType != dtLinearSegment) grip(htVertex, hsSquare2D, "Выносная точка", ExtPoint, FDimensionLine1, 3);
}

// --- transforms -------------------------------------------------------------------------------

void TPLDimension::Changed(bool OwnerCall) {
    // The range is taken from the parts, so they have to be transformed before this is called.
    // With OwnerCall true the owner started the change and is not notified back.
    CalcDimensionRange();
    FModified = true;
    if (!OwnerCall && FOwner) FOwner->OnChange(this);
}

void TPLDimension::TransformPoints(const TMatrix4x4D& m) {
    // The five points are transformed whatever the kind, so none falls behind if a later step
    // reads it.
    for (TVector3D* p : {&StartPoint, &EndPoint, &CenterPoint, &LabelPoint, &ExtPoint}) *p = MatTransformPoint(m, *p);
}

void TPLDimension::Translate(const TVector3D& value, bool OwnerCall) {
    // Tiny moves are skipped only for direct calls; an owner's move is carried out in any case, so
    // that its parts stay together.
    if (!OwnerCall && Vec3DLength(value) < LengthTolerance) return;
    for (auto& e : FElements) e->Translate(value, true);
    for (TVector3D* p : {&StartPoint, &EndPoint, &CenterPoint, &LabelPoint, &ExtPoint}) *p = Vec3DAdd(*p, value);
    // A shift does not change the size of the box, so moving it saves going through the parts.
    Range3DTranslate(FElementHeader.Range, value);
    FModified = true;
    if (!OwnerCall && FOwner) FOwner->OnChange(this);
}

void TPLDimension::Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall) {
    if (!OwnerCall && std::fabs(angle) < LengthTolerance) return;
    const TMatrix4x4D M = MatRotationAtPoint(Vec3FNormalize(axe), point, angle);
    for (auto& e : FElements) e->Transform(M, true);
    TransformPoints(M);
    // FY_Axe is not turned here, since Rebuild derives it from these two.
    FX_Axe = MatTransformVector3F(M, FX_Axe);
    FZ_Axe = MatTransformVector3F(M, FZ_Axe);
    Changed(OwnerCall);
}

void TPLDimension::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall) {
    for (auto& e : FElements) e->Scale(x_scale, y_scale, z_scale, point, true);
    for (TVector3D* p : {&StartPoint, &EndPoint, &CenterPoint, &LabelPoint, &ExtPoint})
        *p = ScalePoint3D(*p, point, x_scale, y_scale, z_scale);
    // Uneven factors change the length of a direction, so the axes are made unit vectors again.
    FX_Axe = Vec3FNormalize(Vec3FScaleXYZ(FX_Axe, x_scale, y_scale, z_scale));
    FZ_Axe = Vec3FNormalize(Vec3FScaleXYZ(FZ_Axe, x_scale, y_scale, z_scale));
    Changed(OwnerCall);
}

void TPLDimension::ScaleUniform(double value, const TVector3D& point, bool OwnerCall) {
    // A positive even scale leaves directions as they are, so the axes need no change.
    for (auto& e : FElements) e->ScaleUniform(value, point, true);
    for (TVector3D* p : {&StartPoint, &EndPoint, &CenterPoint, &LabelPoint, &ExtPoint})
        *p = ScalePointUniform3D(*p, point, value);
    Changed(OwnerCall);
}

void TPLDimension::Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) {
    const TMatrix4x4D M = MatMirror(point, direction);
    for (auto& e : FElements) e->Mirror(point, direction, true);
    TransformPoints(M);
    // If the mirror turns X round, from (1,0,0) to (-1,0,0), the negation gives (1,0,0) again, so
    // the reading direction is not reversed.
    FX_Axe = Vec3FNegate(MatTransformVector3F(M, FX_Axe));
    FZ_Axe = MatTransformVector3F(M, FZ_Axe);
    Changed(OwnerCall);
}

void TPLDimension::Transform(const TMatrix4x4D& mat, bool OwnerCall) {
    for (auto& e : FElements) e->Transform(mat, true);
    TransformPoints(mat);
    FX_Axe = MatTransformVector3F(mat, FX_Axe);
    FZ_Axe = MatTransformVector3F(mat, FZ_Axe);
    Changed(OwnerCall);
}

void TPLDimension::ProjectToXYPlane(bool OwnerCall) {
    // A plane already parallel to XY is only moved, by the height of the label point.
    if (Vec3DLength(Vec3DCross(D(FZ_Axe), {0, 0, 1})) < PointTolerance) {
        Translate({0, 0, -LabelPoint.z}, OwnerCall);
        return;
    }
    // Radii, diameters and angles in a tilted plane are left untouched.
    if (FDimensionType != dtLinear && FDimensionType != dtLinearSegment) return;
    // A plane standing upright on XY has no usable image there, so the points and parts are not
    // flattened.
    if (std::fabs(FZ_Axe.z) > PointTolerance) {
        for (TVector3D* p : {&StartPoint, &EndPoint, &ExtPoint, &LabelPoint}) p->z = 0;
        FZ_Axe = FZ_Axe.z > LengthTolerance ? TVector3F{0, 0, 1} : TVector3F{0, 0, -1};
        FX_Axe.z = 0;
        FX_Axe = Vec3FNormalize(FX_Axe);
        FY_Axe = Vec3FCross(FZ_Axe, FX_Axe);
        DropElementTextStyle(FStyle);
        // Flattened extension lines need not be square to the segment. With this alignment a later
        // rebuild takes the offset as it lies.
        FAlignment = daArbitrary;
        if (FLabelObj) {
            FLabel_X_Axe = LabelXAxis(*FLabelObj);
            FLabel_Z_Axe = LabelNormal(*FLabelObj);
            FLabel_Y_Axe = Vec3FCross(FLabel_Z_Axe, FLabel_X_Axe);
        }
        for (auto& e : FElements) e->ProjectToXYPlane(true);
        CalcDimensionRange();
    }
    FModified = true;
    if (FOwner) FOwner->OnChange(this);
}

// --- drawing ----------------------------------------------------------------------------------

void TPLDimension::Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    if ((FElementHeader.Aspect & rs.Aspects) == 0) return;
    if (CheckVisibility) {
        if (!Range3DInFrustum(FElementHeader.Range, dist, VO.Frustum)) return;
    } else {
        dist = FDIST;
    }
    // The range of the whole dimension has been tested or waived by now, so the label is drawn
    // without a test of its own.
    if (FLabelObj) FLabelObj->Draw(rs, VO, isSelected, false);
    for (TPLElement* e : {static_cast<TPLElement*>(FDimensionLine1), static_cast<TPLElement*>(FDimensionLine2),
                          static_cast<TPLElement*>(FExtensionLine1), static_cast<TPLElement*>(FExtensionLine2),
                          static_cast<TPLElement*>(FTerminator1), static_cast<TPLElement*>(FTerminator2)})
        if (e) e->Draw(rs, VO, isSelected, CheckVisibility);
}

void TPLDimension::DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    if ((FElementHeader.Aspect & rs.Aspects) == 0) return;
    if (CheckVisibility && !Range3DInFrustum(FElementHeader.Range, dist, VO.Frustum)) return;
    // The parts are not tested again, as the range tested above encloses them.
    if (FLabelObj) FLabelObj->DrawStandard(rs, VO, isSelected, false);
    for (TPLElement* e : {static_cast<TPLElement*>(FDimensionLine1), static_cast<TPLElement*>(FDimensionLine2),
                          static_cast<TPLElement*>(FExtensionLine1), static_cast<TPLElement*>(FExtensionLine2),
                          static_cast<TPLElement*>(FTerminator1), static_cast<TPLElement*>(FTerminator2)})
        if (e) e->DrawStandard(rs, VO, isSelected, false);
}

void TPLDimension::DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) {
    if ((FElementHeader.Aspect & rs.Aspects) == 0) return;
    if (CheckVisibility && !Range3DInFrustum(FElementHeader.Range, dist, VO.Frustum)) return;
    // Goes through the element list instead of the part fields, so it draws parts that are not
    // bound yet as well.
    for (auto& e : FElements) e->DrawConstruction(rs, VO, Hilite, false);
}

namespace {
std::string DimensionKind(TDimensionType t) {
    switch (t) {
        case dtLinear:
        case dtLinearSegment: return "Линейный";
        case dtRadial: return "Радиус";
        case dtDiameter: return "Диаметр";
        case dtAngular:
        case dtAngleBetween: return "Угловой";
    }
    // Reached only for a value outside the enumeration, which gets an empty name.
    return {};
}
}  // namespace

void TPLDimension::FillKindProperties(TKindProperties& p) const {
    p.General.Add("Тип размера", DimensionKind(DimType()));
    // An embedded style has no name, so it shows up here just like a missing style.
    p.General.Add("Имя стиля", Style() ? Style()->Name() : std::string());
    p.General.Add("Пользовательский текст", LabelText());
}

}  // namespace cvp
