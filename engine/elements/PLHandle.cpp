/*
 * Builds, sizes and draws editing grips as screen symbols, model-space outlines or small solids.
 * The constructor fixes the colours and fills FGeometry, whose slot order depends on type and
 * shape; Recalc and the drawing methods reach the items by that order through unchecked casts, so
 * the three must change together. Recalc turns pixel sizes into model units for one view and
 * leaves r, tlr, FSize, dv, FRange and FDist in the grip. Draw reads them back, so it must follow
 * a Recalc for the same view, and another view's Recalc overwrites them.
 */
#include "engine/elements/PLHandle.h"

#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/elements/PLElement.h"
#include "engine/elements/PLSlab.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Polyline.h"
#include "engine/solids/PG_Box.h"
#include "engine/solids/PG_Conic3D.h"
#include "engine/solids/PG_Torus.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

constexpr TVector3B Cyan{44, 173, 191}, CyanLight{195, 236, 241};
constexpr TVector3B Yellow{233, 236, 18}, YellowLight{223, 223, 229};
constexpr TVector3B Black{0, 0, 0};

// Scales colour bytes to the 0 to 1 range; 233 becomes about 0.914. Alpha is already a fraction
// and has an effect where blending is enabled.
void Color(const TVector3B& c, float alpha = 1.0f) {
    CurrentGL().Color4f(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha);
}

// half is half the edge length, so a half of 5 gives a cube 10 units wide about c.
TRange3D CubeAt(const TVector3D& c, double half) {
    TRange3D r = Range3DSymmetric(half);
    Range3DTranslate(r, c);
    return r;
}

TVector3F F3(const TVector3D& v) { return Vector3DTo3F(v); }

// A cone of the grip symbols: base at o along z, radii r1 and r2, height h.
void SetCone(TP_Geometry& g, const TVector3D& o, const TVector3D& z, const TVector3D& x, double r1, double r2, double h,
             bool solid) {
    static_cast<TPG_Conic3D&>(g).SetData(o, F3(z), F3(x), r1, r2, h, 0, 0, 0, 0, solid, true);
}

// Grips of these types hold a five-cornered polygon in slot 0, which the tag lambda in Recalc
// rewrites corner by corner.
bool IsTableTag(THandleType t) { return t == htTable || t == htTableRow || t == htTableColumn; }
// Slot 0 of these grips is a rectangle in model space. Its size follows the element and not the
// zoom, so Recalc just reads its range.
bool IsRectangleGrip(THandleType t) { return t == htTableCell || t == htText || t == htTableCellText; }

}  // namespace

// Neither colours nor geometry are set up here. With type htGeneral, Recalc takes its default
// branch, which does not touch the empty FGeometry.
TPLHandle::TPLHandle() = default;

// The axes are stored at unit length because Recalc multiplies them directly by model lengths. The
// element's type is read now, while elem is alive; a null elem gives no table grip.
TPLHandle::TPLHandle(THandleType h_type, THandleShape h_shape, std::string name, std::string desc,
                     const TVector3D& orgn, const TVector3D& ap, const TVector3D& x, const TVector3D& y,
                     const TVector3D& z, TPLElement* elem, std::int32_t hind)
    : FType(h_type),
      FShape(h_shape),
      FName(std::move(name)),
      FDescription(std::move(desc)),
      FElement(elem),
      FHIndex(hind),
      FOrigin(orgn),
      FXAxe(Vec3DNormalize(x)),
      FYAxe(Vec3DNormalize(y)),
      FZAxe(Vec3DNormalize(z)),
      cp(ap),
      FTableGrip(elem && elem->ElementType() == etTable) {
    // Both calls depend on the type, shape and index set above, and BuildGeometry also on the
    // axes, the two points and the element.
    SetColorsByType();
    BuildGeometry();
}

// Tests the stored flag and hands the pointer on without reading through it. The element may
// already be gone, so a receiver can rely on the pointer as an identity, not as a live object.
TPLHandle::~TPLHandle() {
    if (FTableGrip && OnTableGripDestroyed) OnTableGripDestroyed(FElement);
}

void TPLHandle::SetColorsByType() {
    // Rotation grips take their colour from the axis index: 1 red, 2 green, 3 blue, anything else
    // black.
    auto axis = [&] {
        switch (FHIndex) {
            case 1: return std::pair<TVector3B, TVector3B>{{255, 0, 0}, {255, 213, 213}};
            case 2: return std::pair<TVector3B, TVector3B>{{0, 224, 0}, {213, 255, 213}};
            case 3: return std::pair<TVector3B, TVector3B>{{0, 64, 255}, {213, 213, 255}};
            default: return std::pair<TVector3B, TVector3B>{Black, Black};
        }
    };
    std::pair<TVector3B, TVector3B> c{Black, Black};
    switch (FType) {
        case htVertex:
        case ht3DElementVertex:
        case htPortMove:
        case htClipVolumeVertex: c = {Cyan, CyanLight}; break;
        case htCenter:
        case htOrigin:
        case htAngle:
        case htClipVolumePosition:
        case htText:
        case htTableCell:
        case htTableCellText:
        case htTablePartsPlacement: c = {Yellow, YellowLight}; break;
        case htElementProperties: c = {{192, 192, 192}, {212, 212, 212}}; break;
        case htPortExtend: c = {{255, 0, 0}, {255, 213, 213}}; break;
        case htPortRotate: c = {{0, 64, 255}, {213, 213, 255}}; break;
        case ht2DRotate:
        case ht3DRotate:
        case htClipVolumeRotate: c = axis(); break;
        case htPlanePosition: c = {{192, 150, 255}, CyanLight}; break;
        case htTable:
        case htTableRow:
        case htTableColumn: c = {{163, 248, 136}, YellowLight}; break;
        case htTableBreak: c = {{233, 18, 18}, YellowLight}; break;
        // Types not listed stay black. Table cell borders come here too, but are drawn in the
        // highlight colour instead.
        default: break;
    }
    FColor1 = c.first;
    FColor2 = c.second;
}

// Lays out FGeometry in two steps: items that depend on the type first, then those of the 3D
// shape. Most sizes here are placeholders until Recalc; the rectangles, border lines and the break
// tip are already in their real place.
void TPLHandle::BuildGeometry() {
    const TVector3D d = Vector3DFromTo(FOrigin, cp);
    // FOrigin and cp are opposite corners, and the other two come from the diagonal's parts along
    // the axes. With plain x and y axes, origin (0, 0) and cp (4, 2) give (0, 0), (0, 2), (4, 2),
    // (4, 0).
    auto rectangle = [&] {
        TVector3DArray v{FOrigin, FOrigin + Vec3DProjection(FYAxe, d), cp, FOrigin + Vec3DProjection(FXAxe, d)};
        return TPG_Polyline::Polygon(std::move(v), true);
    };
    if (IsTableTag(FType)) {
        // Just the count of five corners matters, since Recalc replaces every one of them.
        FGeometry.push_back(TPG_Polyline::Polygon({{0, 0, 0}, {1, 1, 0}, {1, 2, 0}, {-1, 2, 0}, {-1, 1, 0}}, true));
    } else if (IsRectangleGrip(FType)) {
        FGeometry.push_back(rectangle());
    } else if (FType == htTableCellBorderH || FType == htTableCellBorderV) {
        FGeometry.push_back(std::make_unique<TPG_Line>(FOrigin, cp));
    } else if (FType == htTableBreak) {
        // The tip sits three quarters along the x axis on the far y side: origin (0, 0) and cp (8,
        // 2) give (6, 2). Recalc reads this vertex back as its anchor and moves the other two, so
        // it must be right here and stay first.
        const TVector3D tip = FOrigin + Vec3DProjection(FYAxe, d) + Vec3DProjection(FXAxe, d * 0.75);
        FGeometry.push_back(TPG_Polyline::Polygon({tip, tip + TVector3D{-1, -1, 0}, tip + TVector3D{1, -1, 0}}, true));
        FGeometry.push_back(rectangle());
    }
    // Shaft first, head second. Recalc gives both their real radii, heights and places.
    auto arrow = [&] {
        FGeometry.push_back(TPG_Conic3D::Cone({0, 0, 0}, {0, 0, 1}, 0.1, 0, false));
        FGeometry.push_back(TPG_Conic3D::Cone({0, 0, 0}, {0, 0, 1}, 0.1, 0, true));
    };
    switch (FShape) {
        // Recalc finds the box as the last item, so nothing may be appended after it.
        case hsBox3D: FGeometry.push_back(TPG_Box::Cube({0, 0, 0}, F3(FXAxe), F3(FZAxe), 1, true)); break;
        case hsAxe3D:
            // The quarter ring must come before the arrow: slots 0, 1 and 2 are ring, shaft and
            // head in Recalc and Draw3DSymbol.
            FGeometry.push_back(TPG_Torus::Torus({0, 0, 0}, F3(FZAxe), F3(FXAxe), 1, 0.1, Pi / 2, false));
            arrow();
            break;
        case hsVector3D:
            arrow();
            // The face rectangle takes slot 2, behind the arrow. If the element is no slab, both
            // sizes stay 0.
            if (FType == htPlanePosition) {
                double w = 0, h = 0;
                PlaneSizes(w, h);
                FGeometry.push_back(
                    TPG_Polyline::Polygon(RectanglePoints(FOrigin, F3(FXAxe), F3(FYAxe), w, h, true), false));
            }
            break;
        default: break;
    }
}

// Indices up to 2 give width by height, 3 and 4 length by height, higher ones length by width. For
// a slab of length 4, width 2 and height 1, index 3 gives w = 4 and h = 1.
void TPLHandle::PlaneSizes(double& w, double& h) const {
    const auto* box = dynamic_cast<const TPLSlab*>(FElement);
    // Leaves w and h as they came in, so callers set them to 0 first.
    if (!box) return;
    if (FHIndex <= 2) {
        w = box->Width();
        h = box->Height();
    } else if (FHIndex <= 4) {
        w = box->Length();
        h = box->Height();
    } else {
        w = box->Length();
        h = box->Width();
    }
}

// The order matters: the pixel radius sizes the geometry, the geometry gives the range, and the
// range decides visibility. The symbol size and the shift towards the eye follow for visible grips
// alone.
void TPLHandle::Recalc(const TViewOptions& VO, const TVector3D& vv) {
    // One pixel in model units, used as the drawing tolerance; 0 when the view has no positive
    // scale, which avoids a division by zero.
    tlr = VO.PixPerUnit > 0 ? 1.0 / VO.PixPerUnit : 0.0;
    const double px = std::max<double>(VO.VPPixelSize, 1);
    // Model units per pixel without perspective: a view 200 units wide on 800 pixels gives 0.25.
    const double unit = VO.VPSize / px;
    // Turns k pixels into a model length at the depth of the given point and stores it in r. With
    // VPSize 200, 800 pixels and k = 20, r is 5 in a parallel view; in perspective with FDist 100
    // and PersAngle 0.5 it is 20 * 300 / 800 = 7.5.
    auto radius = [&](double k, const TVector3D& at) {
        PointInFrustum(at, FDist, VO.Frustum);
        r = VO.Perspective ? k * (VO.VPSize + 2 * FDist * VO.PersAngle) / px : k * unit;
    };
    // Places the five template corners in the grip's own x and y axes, scaled by r, so radius must
    // run first. The range is read after Rebuild so that it matches the moved corners.
    auto tag = [&](const TVector3D* ab) {
        auto* poly = static_cast<TPG_Polyline*>(FGeometry[0].get());
        for (int i = 0; i < 5; ++i) poly->SetVertex(i, FOrigin + (FXAxe * (ab[i].x * r) + FYAxe * (ab[i].y * r)));
        poly->Rebuild();
        FRange = poly->GetRange();
    };
    switch (FType) {
        case ht3DRotate:
        case htClipVolumeRotate:
            radius(35, cp);
            // Derived afresh from the fixed point cp, so repeated calls do not let the origin
            // drift.
            FOrigin = cp + FZAxe * r;
            FRange = CubeAt(FOrigin, r);
            if (FShape == hsAxe3D && FGeometry.size() >= 3) {
                // With r = 100 the ring has radius 100 and tube radius 5, the shaft is 110 long
                // and the head adds 30. The ring's centre is shifted by one tube radius along x
                // and y.
                static_cast<TPG_Torus&>(*FGeometry[0])
                    .SetData(cp + (FXAxe * (0.05 * r) + FYAxe * (0.05 * r)), F3(FZAxe), F3(FXAxe), r, 0.05 * r, Pi / 2,
                             false, true);
                SetCone(*FGeometry[1], cp, FZAxe, FXAxe, 0.05 * r, 0.05 * r, 1.1 * r, false);
                SetCone(*FGeometry[2], cp + FZAxe * (1.1 * r), FZAxe, FXAxe, 0.1 * r, 0, 0.3 * r, true);
            }
            break;
        case htPortExtend:
        case htPortRotate:
            radius(20, cp);
            FOrigin = cp + FZAxe * r;
            FRange = CubeAt(FOrigin, r);
            if (FShape == hsVector3D && FGeometry.size() >= 2) {
                SetCone(*FGeometry[0], cp, FZAxe, FXAxe, 0.1 * r, 0.1 * r, r, false);
                // The head's base lies at cp + FZAxe * r, which is also the grip's origin.
                SetCone(*FGeometry[1], cp + FZAxe * r, FZAxe, FXAxe, 0.3 * r, 0, 0.4 * r, true);
            }
            break;
        case htPlanePosition:
            radius(20, FOrigin);
            FRange = CubeAt(FOrigin, r);
            if (FShape == hsVector3D && FGeometry.size() >= 3) {
                // Decides which slot holds the shaft and which the head. Draw3DSymbol draws slot 0
                // first, so the slot order is the paint order; with front set, the head is painted
                // last.
                const double zv = Vec3DDot(vv, FZAxe);
                const bool front = zv > LengthTolerance;
                SetCone(*FGeometry[front ? 0 : 1], FOrigin, FZAxe, FXAxe, 0.12 * r, 0.12 * r, 0.5 * r, false);
                SetCone(*FGeometry[front ? 1 : 0], FOrigin + FZAxe * (0.5 * r), FZAxe, FXAxe, 0.6 * r, 0, 0.5 * r,
                        true);
                if (!Vec3DParallel(FZAxe, vv, AngleTolerance)) {
                    // The rectangle shrinks for a positive zv, grows for a negative one and keeps
                    // the face's size near zero. With w = 10 and r = 5 it becomes 9, 11 or 10
                    // wide.
                    const double m = std::fabs(zv) < AngleTolerance ? 0 : (zv > AngleTolerance ? -1 : 1);
                    double w = 0, h = 0;
                    PlaneSizes(w, h);
                    auto* rect = static_cast<TPG_Polyline*>(FGeometry[2].get());
                    const TVector3DArray p =
                        RectanglePoints(FOrigin, F3(FXAxe), F3(FYAxe), w + 0.2 * r * m, h + 0.2 * r * m, true);
                    for (int i = 0; i < 4; ++i) rect->SetVertex(i, p[static_cast<std::size_t>(i)]);
                    rect->SetFill(true);
                    rect->Rebuild();
                    // Includes the rectangle, so the grip still counts as visible when the arrow
                    // has left the view but part of the face has not.
                    FRange = Range3DUnion(FRange, rect->GetRange());
                }
            }
            break;
        case htTable: {
            radius(10, FOrigin);
            // Corner offsets in units of r, here 10 pixels. The shape is close to the row tag
            // below, turned 45 degrees about its tip and moved to the table's corner.
            static const TVector3D ab[5] = {
                {-0.5, 0.5, 0}, {-0.571, 1.561, 0}, {-1.066, 2.066, 0}, {-2.066, 1.066, 0}, {-1.561, 0.571, 0}};
            tag(ab);
            break;
        }
        case htTableRow:
        case htTableColumn: {
            radius(10, FOrigin);
            static const TVector3D ab[5] = {{0, 0.5, 0}, {0.7, 1.3, 0}, {0.7, 2, 0}, {-0.7, 2, 0}, {-0.7, 1.3, 0}};
            tag(ab);
            break;
        }
        case htTableBreak: {
            auto* tri = static_cast<TPG_Polyline*>(FGeometry[0].get());
            // Vertex 0 is the fixed anchor, and the base corners are set from it. With tip (6, 2),
            // r = 1 and plain axes they are (5, 1) and (7, 1).
            const TVector3D tip = tri->GetVertex(0);
            radius(10, tip);
            tri->SetVertex(1, Vector3DFromTo(FXAxe * r + FYAxe * r, tip));
            tri->SetVertex(2, Vector3DFromTo(FYAxe * r, tip + FXAxe * r));
            tri->Rebuild();
            FRange = Range3DUnion(tri->GetRange(), FGeometry[1]->GetRange());
            break;
        }
        // The offset matches Draw2DSymbol, which moves this symbol up by 1.3 times its size of 8
        // pixels: 1.3 * 8 = 10.4. Change both together.
        case htElementProperties: FRange = CubeAt(FOrigin + FYAxe * (10.4 * unit), 8 * unit); break;
        case htTablePartsPlacement: FRange = CubeAt(FOrigin, 10 * unit); break;
        case htText:
        case htTableCell:
        case htTableCellText: FRange = FGeometry[0]->GetRange(); break;
        case htTableCellBorderH:
        case htTableCellBorderV:
            FRange = Range3DFromPoint(FOrigin);
            Range3DAddPoint(FRange, cp);
            break;
        default: FRange = CubeAt(FOrigin, (FShape == hsRhomb2D ? 6 : 5) * unit); break;
    }
    // From here FDist belongs to the whole range and no longer to the single point measured in
    // radius.
    FIsVisible = Range3DInFrustum(FRange, FDist, VO.Frustum);
    if (!FIsVisible) {
        // Puts a hidden grip behind every visible one when distances are compared. FSize and dv
        // keep their values from an earlier call, so check IsVisible before using them.
        FDist = DBL_MAX;
        return;
    }
    if (VO.Perspective) {
        // Moves the 2D symbol halfway to the eye, so that it lies in front of the element.
        dv = Vec3DNormalize(Vector3DFromTo(FOrigin, vv)) * (0.5 * FDist);
        // At half the distance the term 2 * FDist * PersAngle from radius becomes FDist *
        // PersAngle, which keeps the pixel size right for the shifted symbol.
        FSize = (VO.VPSize + FDist * VO.PersAngle) / px;
    } else {
        dv = vv * (0.2 * VO.VPSize);
        FSize = unit;
    }
    // FSize is half the symbol's extent. At 0.25 units per pixel, a square grip gets 5 * 0.25 =
    // 1.25 and is 10 pixels wide.
    if (FType == htOrigin || FType == htClipVolumePosition || FType == htElementProperties)
        FSize *= 8;
    else if (FType == htTablePartsPlacement || FShape == hsRhomb2D)
        FSize *= 6;
    else
        FSize *= 5;
    if (FShape == hsBox3D && !FGeometry.empty()) {
        const double d = 2 * FSize;
        // Starts one half size before cp on each axis, so the box is centred on it: cp at 10 and
        // FSize 1.25 give 8.75 to 11.25.
        const TVector3D corner = cp + (FXAxe + FYAxe + FZAxe) * -FSize;
        static_cast<TPG_Box&>(*FGeometry.back()).SetData(corner, F3(FZAxe), F3(FXAxe), d, d, d, d, d, 0, 0, true, true);
    }
}

// Works in local coordinates around 0, since Draw has already moved and turned the matrix. The
// pick pass sets no colours, because a hit is told by the loaded name.
void TPLHandle::Draw2DSymbol(bool constr, const TVector3B& c1, const TVector3B& c2) const {
    GLApi& gl = CurrentGL();
    const double s = FSize;
    // lastInSecond picks the vertex that gets c2 and so a colour gradient: 1 the last, 0 the
    // first, a negative value none.
    auto fan = [&](std::initializer_list<std::pair<double, double>> pts, int lastInSecond) {
        gl.Begin(GL_TRIANGLE_FAN);
        int i = 0, n = static_cast<int>(pts.size());
        for (auto [x, y] : pts) {
            if (!constr) Color(lastInSecond >= 0 && i == (lastInSecond ? n - 1 : 0) ? c2 : c1);
            gl.Vertex3d(x, y, 0);
            ++i;
        }
        gl.End();
    };
    auto loop = [&](std::initializer_list<std::pair<double, double>> pts, float grey = 0.0f) {
        gl.Color3f(grey, grey, grey);
        gl.Begin(GL_LINE_LOOP);
        for (auto [x, y] : pts) gl.Vertex3d(x, y, 0);
        gl.End();
    };
    if (!constr) {
        gl.Disable(GL_LIGHTING);
        gl.LineWidth(1.0f);
    }
    if (FType == htElementProperties) {
        // This shift needs no undoing here, as Draw wraps the call in PushMatrix and PopMatrix.
        gl.Translated(0, 1.3 * s, 0);
        fan({{-0.8 * s, s}, {-0.8 * s, -s}, {0.8 * s, -s}, {0.8 * s, s}}, 1);
        if (constr) return;
        loop({{-0.8 * s, -s}, {0.8 * s, -s}, {0.8 * s, s}, {-0.8 * s, s}}, 0.1f);
        gl.Color3f(0.4f, 0.4f, 0.4f);
        gl.Begin(GL_LINES);
        for (double y : {0.5 * s, 0.0, -0.5 * s}) {
            gl.Vertex3d(-0.8 * s, y, 0);
            gl.Vertex3d(0.8 * s, y, 0);
        }
        gl.End();
        return;
    }
    switch (FShape) {
        case hsSquare2D:
            fan({{-s, s}, {-s, -s}, {s, -s}, {s, s}}, 1);
            if (!constr) loop({{-s, -s}, {s, -s}, {s, s}, {-s, s}});
            break;
        case hsCircle2D: {
            gl.Begin(GL_TRIANGLE_FAN);
            if (!constr) Color(c2);
            gl.Vertex3d(0, 0, 0);
            if (!constr) Color(c1);
            // Steps of 30 degrees. The 13th point repeats the first to close the fan; the outline
            // leaves it out because a line loop closes itself.
            static const double cs[13][2] = {
                {1, 0},         {0.866, 0.5},   {0.5, 0.866}, {0, 1},        {-0.5, 0.866}, {-0.866, 0.5}, {-1, 0},
                {-0.866, -0.5}, {-0.5, -0.866}, {0, -1},      {0.5, -0.866}, {0.866, -0.5}, {1, 0}};
            for (const auto& p : cs) gl.Vertex3d(p[0] * s, p[1] * s, 0);
            gl.End();
            if (!constr) {
                gl.Color3f(0, 0, 0);
                gl.Begin(GL_LINE_LOOP);
                for (int i = 0; i < 12; ++i) gl.Vertex3d(cs[i][0] * s, cs[i][1] * s, 0);
                gl.End();
            }
            break;
        }
        case hsRhomb2D:
            if (constr) {
                fan({{s, 0}, {0, s}, {-s, 0}, {0, -s}, {s, 0}}, -1);
            } else {
                fan({{-s, 0}, {0, -s}, {s, 0}, {0, s}}, 1);
                loop({{s, 0}, {0, s}, {-s, 0}, {0, -s}, {s, 0}});
            }
            break;
        default: break;  // the triangle has no drawing
    }
}

void TPLHandle::DrawSpecial(const TRenderSettings& rs, bool constr, bool highlight, const TVector3B& c1) const {
    GLApi& gl = CurrentGL();
    auto filled = [&](int i) { FGeometry[static_cast<std::size_t>(i)]->Draw(false, true, false, tlr, true); };
    auto outline = [&](int i) { FGeometry[static_cast<std::size_t>(i)]->Draw(true, false, false, tlr, true); };
    if (IsTableTag(FType) || FType == htTableBreak) {
        const bool brk = FType == htTableBreak;
        // The break's rectangle is drawn as an outline in both passes, so it can be picked along
        // its edges and not across its inside, while the triangle is picked by area.
        if (brk) {
            Color(c1);
            outline(1);
        }
        if (!constr) {
            if (!brk) Color(c1);
            gl.Disable(GL_LIGHTING);
            gl.LineWidth(1.0f);
        }
        filled(0);
        if (!constr) {
            gl.Color3f(0, 0, 0);
            outline(0);
        }
        return;
    }
    switch (FType) {
        case htTableCellBorderH:
        case htTableCellBorderV:
            // A border can be picked at any time but is shown just while highlighted, one wider
            // than the element's own line, or 2 wide without an element.
            if (constr) {
                outline(0);
            } else if (highlight) {
                gl.Enable(GL_LIGHTING);
                GLColor(rs.HiliteColor);
                gl.LineWidth(static_cast<float>((FElement ? FElement->LineWidth() : 1) + 1));
                outline(0);
            }
            break;
        case htTableCell:
            if (constr) {
                filled(0);
            } else if (highlight || FSelected) {
                gl.Enable(GL_LIGHTING);
                gl.Enable(GL_BLEND);
                // Selection wins over highlighting: a selected cell gets the fainter tint of about
                // 20 percent, a merely highlighted one 50 percent.
                if (FSelected)
                    Color(FLColor1, 50 / 255.0f);
                else
                    gl.Color4f(rs.HiliteColor.x, rs.HiliteColor.y, rs.HiliteColor.z, 0.5f);
                filled(0);
                gl.Disable(GL_BLEND);
            }
            break;
        case htText:
        case htTableCellText:
            if (constr) {
                filled(0);
            } else if (highlight) {
                GLColor(rs.HiliteColor);
                // If no hook is set, a highlighted text grip draws nothing, though its rectangle
                // can still be picked.
                if (DrawTextGlyphs) DrawTextGlyphs(FElement);
            }
            break;
        default: break;
    }
}

void TPLHandle::Draw3DSymbol(bool constr, bool highlight, const TVector3B& c1) const {
    GLApi& gl = CurrentGL();
    auto filled = [&](std::size_t i, double t) { FGeometry[i]->Draw(false, true, false, t, true); };
    auto lit = [&] {
        Color(c1);
        gl.Enable(GL_LIGHTING);
    };
    const std::size_t n = FGeometry.size();
    switch (FShape) {
        case hsBox3D:
            if (n < 1) return;
            if (!constr) {
                lit();
                filled(n - 1, tlr);
            }
            break;
        case hsAxe3D: {
            if (n < 3) return;
            // The arrow is left out of the pick pass; the ring and the quarter disc drawn below
            // catch the hit.
            if (!constr) {
                lit();
                filled(1, tlr);
                filled(2, tlr);
            }
            filled(0, 1.2 * tlr);
            gl.Enable(GL_BLEND);
            gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            Color(c1, (highlight ? 50 : 80) / 255.0f);
            const float nz[3] = {static_cast<float>(FZAxe.x), static_cast<float>(FZAxe.y), static_cast<float>(FZAxe.z)};
            gl.Begin(GL_TRIANGLE_FAN);
            gl.Normal3fv(nz);
            gl.Vertex3d(cp.x, cp.y, cp.z);
            // Nine rim points in steps of 11.25 degrees, from the x axis at i = 0 to the y axis at
            // i = 8, fill the quarter inside the ring.
            for (int i = 0; i <= 8; ++i) {
                const double a = i * Pi / 16;
                const TVector3D p = cp + (FXAxe * (r * std::cos(a)) + FYAxe * (r * std::sin(a)));
                gl.Vertex3d(p.x, p.y, p.z);
            }
            gl.End();
            gl.Disable(GL_BLEND);
            break;
        }
        case hsVector3D: {
            if (n < 2) return;
            if (constr) {
                for (std::size_t i = 0; i < 2; ++i) {
                    auto& cone = static_cast<TPG_Conic3D&>(*FGeometry[i]);
                    // Recalc may have swapped the slots, so the head is recognised by its zero top
                    // radius and not by its index.
                    if (cone.TopRadius() > PointTolerance) {
                        filled(i, tlr);
                    } else {
                        const double r1 = cone.BaseRadius();
                        // Narrows the head to half its base radius for picking. The cone is shared
                        // with the visible drawing, so the old radius must go back right after.
                        cone.SetBaseRadius(r1 / 2);
                        filled(i, tlr);
                        cone.SetBaseRadius(r1);
                    }
                }
            } else {
                lit();
                filled(0, tlr);
                filled(1, tlr);
            }
            // The face can be picked by its outline at any time; its tint and visible outline
            // appear just while highlighted.
            if (n >= 3) {
                if (constr) {
                    FGeometry[2]->Draw(true, false, false, tlr, true);
                } else if (highlight) {
                    gl.Enable(GL_BLEND);
                    Color(FLColor1, 50 / 255.0f);
                    filled(2, tlr);
                    gl.Disable(GL_BLEND);
                    FGeometry[2]->Draw(true, false, false, tlr, true);
                }
            }
            break;
        }
        default: break;
    }
}

void TPLHandle::Draw(const TRenderSettings& rs, const TMatrix4x4D& rm, bool constr, bool highlight) const {
    GLApi& gl = CurrentGL();
    // The grip's own address is the pick name, so the grip must stay alive until the hits have
    // been read.
    if (constr) TP_Geometry::LoadName(reinterpret_cast<std::uintptr_t>(this));
    const TVector3B& c1 = highlight ? FLColor1 : FColor1;
    const TVector3B& c2 = highlight ? FLColor2 : FColor2;
    switch (FShape) {
        case hsSquare2D:
        case hsCircle2D:
        case hsTriangle2D:
        case hsRhomb2D: {
            const TVector3D at = FOrigin + dv;
            gl.PushMatrix();
            // The matrix calls apply to vertices in reverse: the symbol is first turned about its
            // own centre to face the screen, then moved into place.
            gl.Translated(at.x, at.y, at.z);
            gl.MultMatrixd(rm.data());
            Draw2DSymbol(constr, c1, c2);
            gl.PopMatrix();
            break;
        }
        case hsSpecial: DrawSpecial(rs, constr, highlight, c1); break;
        default: Draw3DSymbol(constr, highlight, c1); break;
    }
    if (constr) TP_Geometry::PopName();
}

}  // namespace cvp
