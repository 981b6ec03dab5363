#include "engine/elements/PLHandle.h"

#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/elements/PLElement.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Polyline.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

constexpr TVector3B Cyan{44, 173, 191}, CyanLight{195, 236, 241};
constexpr TVector3B Yellow{233, 236, 18}, YellowLight{223, 223, 229};
constexpr TVector3B Black{0, 0, 0};

TVector3D Add(const TVector3D& a, const TVector3D& b) { return Vec3DAdd(a, b); }
TVector3D Mul(const TVector3D& a, double s) { return Vec3DScale(a, s); }

void Color(const TVector3B& c, float alpha = 1.0f) {
    CurrentGL().Color4f(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha);
}

TRange3D CubeAt(const TVector3D& c, double half) {
    TRange3D r = Range3DSymmetric(half);
    Range3DTranslate(r, c);
    return r;
}

bool IsTableTag(THandleType t) { return t == htTable || t == htTableRow || t == htTableColumn; }
bool IsRectangleGrip(THandleType t) { return t == htTableCell || t == htText || t == htTableCellText; }

}  // namespace

TPLHandle::TPLHandle() = default;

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
    SetColorsByType();
    BuildGeometry();
}

TPLHandle::~TPLHandle() {
    if (FTableGrip && OnTableGripDestroyed) OnTableGripDestroyed(FElement);
}

void TPLHandle::SetColorsByType() {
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
        default: break;
    }
    FColor1 = c.first;
    FColor2 = c.second;
}

void TPLHandle::BuildGeometry() {
    const TVector3D d = Vector3DFromTo(FOrigin, cp);
    auto rectangle = [&] {
        TVector3DArray v{FOrigin, Add(FOrigin, Vec3DProjection(FYAxe, d)), cp, Add(FOrigin, Vec3DProjection(FXAxe, d))};
        return TPG_Polyline::Polygon(std::move(v), true);
    };
    if (IsTableTag(FType)) {
        FGeometry.push_back(TPG_Polyline::Polygon({{0, 0, 0}, {1, 1, 0}, {1, 2, 0}, {-1, 2, 0}, {-1, 1, 0}}, true));
    } else if (IsRectangleGrip(FType)) {
        FGeometry.push_back(rectangle());
    } else if (FType == htTableCellBorderH || FType == htTableCellBorderV) {
        FGeometry.push_back(std::make_unique<TPG_Line>(FOrigin, cp));
    } else if (FType == htTableBreak) {
        const TVector3D tip = Add(Add(FOrigin, Vec3DProjection(FYAxe, d)), Vec3DProjection(FXAxe, Mul(d, 0.75)));
        FGeometry.push_back(TPG_Polyline::Polygon({tip, Add(tip, {-1, -1, 0}), Add(tip, {1, -1, 0})}, true));
        FGeometry.push_back(rectangle());
    }
}

void TPLHandle::Recalc(const TViewOptions& VO, const TVector3D& vv) {
    tlr = VO.PixPerUnit > 0 ? 1.0 / VO.PixPerUnit : 0.0;
    const double px = std::max<double>(VO.VPPixelSize, 1);
    const double unit = VO.VPSize / px;
    auto radius = [&](double k, const TVector3D& at) {
        PointInFrustum(at, FDist, VO.Frustum);
        r = VO.Perspective ? k * (VO.VPSize + 2 * FDist * VO.PersAngle) / px : k * unit;
    };
    auto tag = [&](const TVector3D* ab) {
        auto* poly = static_cast<TPG_Polyline*>(FGeometry[0].get());
        for (int i = 0; i < 5; ++i)
            poly->SetVertex(i, Add(FOrigin, Add(Mul(FXAxe, ab[i].x * r), Mul(FYAxe, ab[i].y * r))));
        poly->Rebuild();
        FRange = poly->GetRange();
    };
    switch (FType) {
        case ht3DRotate:
        case htClipVolumeRotate:
            radius(35, cp);
            FOrigin = Add(cp, Mul(FZAxe, r));
            FRange = CubeAt(FOrigin, r);
            break;
        case htPortExtend:
        case htPortRotate:
            radius(20, cp);
            FOrigin = Add(cp, Mul(FZAxe, r));
            FRange = CubeAt(FOrigin, r);
            break;
        case htPlanePosition:
            radius(20, FOrigin);
            FRange = CubeAt(FOrigin, r);
            break;
        case htTable: {
            radius(10, FOrigin);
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
            const TVector3D tip = tri->GetVertex(0);
            radius(10, tip);
            tri->SetVertex(1, Vector3DFromTo(Add(Mul(FXAxe, r), Mul(FYAxe, r)), tip));
            tri->SetVertex(2, Vector3DFromTo(Mul(FYAxe, r), Add(tip, Mul(FXAxe, r))));
            tri->Rebuild();
            FRange = Range3DUnion(tri->GetRange(), FGeometry[1]->GetRange());
            break;
        }
        case htElementProperties: FRange = CubeAt(Add(FOrigin, Mul(FYAxe, 10.4 * unit)), 8 * unit); break;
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
    FIsVisible = Range3DInFrustum(FRange, FDist, VO.Frustum);
    if (!FIsVisible) {
        FDist = DBL_MAX;
        return;
    }
    if (VO.Perspective) {
        dv = Mul(Vec3DNormalize(Vector3DFromTo(FOrigin, vv)), 0.5 * FDist);
        FSize = (VO.VPSize + FDist * VO.PersAngle) / px;
    } else {
        dv = Mul(vv, 0.2 * VO.VPSize);
        FSize = unit;
    }
    if (FType == htOrigin || FType == htClipVolumePosition || FType == htElementProperties)
        FSize *= 8;
    else if (FType == htTablePartsPlacement || FShape == hsRhomb2D)
        FSize *= 6;
    else
        FSize *= 5;
}

void TPLHandle::Draw2DSymbol(bool constr, const TVector3B& c1, const TVector3B& c2) const {
    GLApi& gl = CurrentGL();
    const double s = FSize;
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
                if (DrawTextGlyphs) DrawTextGlyphs(FElement);
            }
            break;
        default: break;
    }
}

void TPLHandle::Draw(const TRenderSettings& rs, const TMatrix4x4D& rm, bool constr, bool highlight) const {
    GLApi& gl = CurrentGL();
    if (constr) TP_Geometry::LoadName(reinterpret_cast<std::uintptr_t>(this));
    const TVector3B& c1 = highlight ? FLColor1 : FColor1;
    const TVector3B& c2 = highlight ? FLColor2 : FColor2;
    switch (FShape) {
        case hsSquare2D:
        case hsCircle2D:
        case hsTriangle2D:
        case hsRhomb2D: {
            const TVector3D at = Add(FOrigin, dv);
            gl.PushMatrix();
            gl.Translated(at.x, at.y, at.z);
            gl.MultMatrixd(rm.data());
            Draw2DSymbol(constr, c1, c2);
            gl.PopMatrix();
            break;
        }
        case hsSpecial: DrawSpecial(rs, constr, highlight, c1); break;
        default: break;  // 3D shapes are drawn by the 3D kinds' grips
    }
    if (constr) TP_Geometry::PopName();
}

}  // namespace cvp
