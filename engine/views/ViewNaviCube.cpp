// The navigation cube of a view: a small cube in one corner that turns with the model, with
// pickable cells, edge-on tabs, axis letters on the faces turned to the viewer and rotation
// arrows (a square and two axis arrows in 2D).
#include "engine/foundation/VectorArithmetic.h"
#include "engine/views/ViewRenderer.h"

#include <array>
#include <cmath>
#include <vector>

namespace cvp {
namespace {

// A face is seen edge-on when the view vector's component along its axis is within this.
constexpr double EdgeOn = 0.05;
// Marks the cell, tab or arrow whose id equals the camera's anz, the id PickNaviCube last found
// under the pointer.
constexpr float Orange[3] = {0.92f, 0.647f, 0.071f};
constexpr float AxisColours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// Indexes other than 0 and 1 all give Z, so the loops here pass 0 to 2.
TVector3D Axis(int a) { return a == 0 ? XAxis3D : a == 1 ? YAxis3D : ZAxis3D; }

// Quads of the axis letters in a face's square: u to the right and v up as the face is read from
// outside; a minimum face has the minus bar left of its letter.
using TFaceQuad = std::array<TVector2D, 4>;

// Corners are fractions of the face's edge, which the caller scales by the cube's size, and run
// counterclockwise as seen from outside. With minus the letter moves right from 0.3..0.7 to
// 0.42..0.82, clear of the bar at 0.15..0.35.
std::vector<TFaceQuad> AxisLetterQuads(int axis, bool minus) {
    constexpr double t = 0.1;  // stroke
    const double x0 = minus ? 0.42 : 0.3, x1 = x0 + 0.4, y0 = 0.25, y1 = 0.75;
    const double xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
    std::vector<TFaceQuad> q;
    if (minus) q.push_back({{{0.15, 0.45}, {0.35, 0.45}, {0.35, 0.55}, {0.15, 0.55}}});
    switch (axis) {
        case 0:
            // A slanted stroke is a parallelogram: for a plain letter it stands on 0.3..0.4 at the
            // bottom and ends at 0.6..0.7 at the top.
            q.push_back({{{x0, y0}, {x0 + t, y0}, {x1, y1}, {x1 - t, y1}}});
            q.push_back({{{x1 - t, y0}, {x1, y0}, {x0 + t, y1}, {x0, y1}}});
            break;
        case 1:
            q.push_back({{{xm - t / 2, ym}, {xm + t / 2, ym}, {x0 + t, y1}, {x0, y1}}});
            q.push_back({{{xm - t / 2, ym}, {xm + t / 2, ym}, {x1, y1}, {x1 - t, y1}}});
            q.push_back({{{xm - t / 2, y0}, {xm + t / 2, y0}, {xm + t / 2, ym}, {xm - t / 2, ym}}});
            break;
        default:
            q.push_back({{{x0, y1 - t}, {x1, y1 - t}, {x1, y1}, {x0, y1}}});
            q.push_back({{{x0, y0}, {x1, y0}, {x1, y0 + t}, {x0, y0 + t}}});
            // The diagonal is cut 1.4 strokes wide horizontally because a slanted band is thinner
            // across than along the horizontal: 0.14 wide here gives about 0.106 across, close to
            // the 0.1 of the bars.
            q.push_back({{{x0, y0 + t}, {x0 + 1.4 * t, y0 + t}, {x1, y1 - t}, {x1 - 1.4 * t, y1 - t}}});
            break;
    }
    return q;
}

}  // namespace

// Draws the cube or, with selecting, sends its pickable shapes to GL's selection mode with a name
// before each and no colours. The caller must have pushed a name already, since LoadName replaces
// the top of the stack. Ids 1 and 2 are the arrows; the others are 100 X + 10 Y + Z, each digit 1
// at the axis's minimum side, 2 in the middle and 3 at its maximum side, so 223 is the middle of
// the top face.
void TViewRenderer::DrawNaviCube(bool selecting) {
    GLScope scope(FGL);
    const TViewCamera& c = FCam;
    const TViewOptions& o = c.FViewOptions;
    // The cube's edge is fifty pixels in view units, so it keeps its size on screen while zooming:
    // at 0.02 units a pixel it is 1.
    const double S = static_cast<float>(50 * c.UnitsPerPixel);
    const double tr = c.tr_mult;
    // Locations 0 and 1 are bottom left and bottom right, 3 is top left, and any other value ends
    // up top right.
    const bool left = c.NC_location == 0 || c.NC_location == 3;
    const bool bottom = c.NC_location == 0 || c.NC_location == 1;
    double ax, ay, az;
    if (o.Perspective) {
        // The tangent of atan2 is just the ratio of the two lengths. With pRight 5, S 1 and pNear
        // 10, tx is 0.4, and a cube on the right is placed at 5 - 0.6 = 4.4.
        const double tx = std::tan(std::atan2(c.pRight - S, c.pNear));
        const double ty = std::tan(std::atan2(c.pTop - S, c.pNear));
        ax = left ? c.pLeft + S * (1 - tx) : c.pRight - S * (1 - tx);
        ay = bottom ? c.pBottom + 0.2 * S * (1 - ty) : c.pTop - 2 * S * (1 - ty);
        az = -S - c.pNear - c.CenterDistance;
    } else {
        // This point is where the arrows sit. The cube's centre goes S higher by the later
        // Translated, so it ends up 1.2 S above the bottom edge or S below the top edge.
        ax = left ? c.vLeft + S : c.vRight - S;
        ay = bottom ? c.vBottom + 0.2 * S : c.vTop - 2 * S;
        az = 0;
    }
    // GL rejects LoadName between Begin and End, so each shape is named before its Begin.
    auto name = [&](GLuint n) {
        if (selecting) FGL.LoadName(n);
    };
    auto colour = [&](const float* rgb, double alpha) {
        if (!selecting) FGL.Color4f(rgb[0], rgb[1], rgb[2], static_cast<float>(alpha));
    };
    auto vertex = [&](const TVector3D& p) { FGL.Vertex3d(p.x, p.y, p.z); };
    auto normal = [&](const TVector3D& n) {
        const float f[3] = {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
        FGL.Normal3fv(f);
    };

    FGL.MatrixMode(GL_MODELVIEW);
    FGL.PushMatrix();
    FGL.LoadIdentity();
    // Never hidden by the model; a selection pass leaves the frame's depth alone.
    if (!selecting) FGL.Clear(GL_DEPTH_BUFFER_BIT);
    FGL.Translated(ax, ay, az);

    // At half strength or less the arrows are neither drawn nor named, so an arrow that is not
    // shown cannot be picked either.
    if (tr > 0.5) {
        FGL.PushMatrix();
        FGL.Rotated(c.Angley, 1, 0, 0);
        const bool up = c.FViewVector.z > 0;
        for (const int side : {1, -1}) {
            // The two ids change sides when the view vector's z changes sign: the right arrow is 1
            // while z is positive and 2 otherwise.
            const GLuint id = (side > 0) == up ? 1 : 2;
            name(id);
            static constexpr float Violet[3] = {0.6f, 0, 1};
            if (static_cast<std::int32_t>(id) == c.anz)
                colour(Orange, 0.75 * tr);
            else
                colour(Violet, 1);
            // The arrow head is a cone with its tip at 0.15 S and its rim at 0.4 S. Thirteen rim
            // points lie 30 degrees apart, the last repeating the first to close the ring.
            FGL.Begin(GL_TRIANGLE_FAN);
            vertex({side * 0.15 * S, 0, 0});
            for (int k = 0; k <= 12; ++k) {
                const double t = k * Pi / 6;
                vertex({side * 0.4 * S, 0.08 * S * std::cos(t), 0.08 * S * std::sin(t)});
            }
            FGL.End();
            FGL.Begin(GL_LINE_STRIP);
            // The shaft is an arc of radius 0.5 S that starts at the middle of the cone's rim and
            // bends outward in seven steps of 7.2 degrees, upward or downward with the view.
            for (int j = 0; j < 8; ++j) {
                double t;
                if (side > 0)
                    t = up ? j * Pi / 25 - Pi / 2 : Pi / 2 - j * Pi / 25;
                else
                    t = up ? -Pi / 2 - j * Pi / 25 : Pi / 2 + j * Pi / 25;
                const double cy = up ? 0.5 * S : -0.5 * S;
                vertex({side * 0.4 * S + 0.5 * S * std::cos(t), cy + 0.5 * S * std::sin(t), 0});
            }
            FGL.End();
        }
        FGL.PopMatrix();
    }

    // GL applies the last transform first: points turn about Z by Anglex, then about X by Angley,
    // and then move up to the cube's centre.
    FGL.Translated(0, S, 0);
    FGL.Rotated(c.Angley, 1, 0, 0);
    FGL.Rotated(c.Anglex, 0, 0, 1);

    // This branch returns early, so it has to switch off blending and lighting and pop the matrix
    // itself, as the end of the method does for the cube.
    if (o.Mode2D) {
        FGL.Translated(-S / 2, -S / 2, 0);
        if (!selecting) {
            FGL.Begin(GL_LINES);
            colour(AxisColours[0], 1);
            vertex({0, 0, 0});
            vertex({S, 0, 0});
            colour(AxisColours[1], 1);
            vertex({0, 0, 0});
            vertex({0, S, 0});
            FGL.End();
            FGL.Begin(GL_TRIANGLES);
            colour(AxisColours[0], 1);
            vertex({0.8 * S, -0.08 * S, 0});
            vertex({S, 0, 0});
            vertex({0.8 * S, 0.08 * S, 0});
            colour(AxisColours[1], 1);
            vertex({-0.08 * S, 0.8 * S, 0});
            vertex({0, S, 0});
            vertex({0.08 * S, 0.8 * S, 0});
            FGL.End();
        }
        FGL.Enable(GL_LIGHTING);
        FGL.Enable(GL_BLEND);
        FGL.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // The square shows only while it is the highlighted id, but a selection pass must send it
        // regardless, or it could never become highlighted.
        if (selecting || c.anz == 223) {
            name(223);
            colour(Orange, 0.75 * tr);
            FGL.Begin(GL_QUADS);
            normal(ZAxis3D);
            vertex({0, 0, 0});
            vertex({S, 0, 0});
            vertex({S, S, 0});
            vertex({0, S, 0});
            FGL.End();
        }
        FGL.Disable(GL_BLEND);
        FGL.Disable(GL_LIGHTING);
        FGL.PopMatrix();
        return;
    }

    // The cube is built from 0 to S on each axis; this shift puts its centre on the point it turns
    // about.
    FGL.Translated(-S / 2, -S / 2, -S / 2);
    if (!selecting) {
        FGL.Begin(GL_LINES);
        for (int a = 0; a < 3; ++a) {
            colour(AxisColours[a], 1);
            vertex({0, 0, 0});
            vertex(Vec3DScale(Axis(a), S));
        }
        FGL.End();
    }
    FGL.Enable(GL_LIGHTING);
    FGL.Enable(GL_BLEND);
    FGL.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Both rows add up to 1. The outer cells are wider for picking than for drawing (6 against 5
    // pixels of the 50), so the narrow edge and corner cells catch the pointer slightly beyond
    // what they show.
    const double selW[3] = {0.12, 0.76, 0.12}, drawW[3] = {0.1, 0.8, 0.1};
    const double* widths = selecting ? selW : drawW;
    auto face = [&](int a, bool max) {
        // Columns run along colAxis, rows along rowAxis.
        const int colAxis = a == 0 ? 1 : 0, rowAxis = a == 2 ? 1 : 2;
        const double plane = max ? S : 0, out = max ? 1 : -1;
        double start[3] = {0, widths[0] * S, (widths[0] + widths[1]) * S};
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j) {
                int d[3];
                d[a] = max ? 3 : 1;
                d[colAxis] = j;
                d[rowAxis] = i;
                // On the maximum X face, the middle column of the top row gives 323. Cells of
                // neighbouring faces that share an edge or a corner get the same id, so they light
                // up together.
                const std::int32_t id = 100 * d[0] + 10 * d[1] + d[2];
                const bool corner = (i != 2) && (j != 2);
                double u0 = start[j - 1], u1 = u0 + widths[j - 1] * S;
                double v0 = start[i - 1], v1 = v0 + widths[i - 1] * S;
                double h = plane;
                // A highlighted corner doubles in size about its centre and lifts off the face: a
                // cell from 0 to 0.1 S becomes -0.05 S to 0.15 S, raised by 0.05 S above its
                // neighbours.
                if (id == c.anz && corner) {
                    const double cu = u1 - u0, cv = v1 - v0;
                    u0 -= cu / 2;
                    u1 = u0 + 2 * cu;
                    v0 -= cv / 2;
                    v1 = v0 + 2 * cv;
                    h += out * 0.05 * S;
                }
                if (id == c.anz)
                    colour(Orange, corner ? 1.0 : 0.75 * tr);
                else
                    colour(AxisColours[a], 0.3 * tr);
                name(static_cast<GLuint>(id));
                auto at = [&](double u, double v) {
                    TVector3D p;
                    p[a] = h;
                    p[colAxis] = u;
                    p[rowAxis] = v;
                    return p;
                };
                FGL.Begin(GL_QUADS);
                normal(Vec3DScale(Axis(a), out));
                vertex(at(u0, v0));
                vertex(at(u1, v0));
                vertex(at(u1, v1));
                vertex(at(u0, v1));
                FGL.End();
            }
    };
    // Stands in for a face seen edge-on: two triangles outside the cube, pointing at it, with the
    // tip 0.6 S and the base 0.8 S from the centre. Each has the id of its face's middle cell,
    // such as 322 for the maximum X side, so the face stays pickable. w is the base's width, taken
    // across the axis.
    auto tabs = [&](int a) {
        const TVector3D C{S / 2, S / 2, S / 2};
        const TVector3D& Y = c.FViewYVector;
        TVector3D w;
        const bool alongZ = Vec3DLength(Vec3DCross(c.FViewVector, ZAxis3D)) < EdgeOn;
        if (a == 2)
            w = Vec3DScale(c.FViewXVector, 0.3 * S);
        else if (alongZ)
            w = a == 0 ? TVector3D{0, 0.3 * S, 0} : TVector3D{0.3 * S, 0, 0};
        else
            w = a == 0 ? Vec3DScale(TVector3D{0, Y.y, Y.z}, 0.3 * S) : Vec3DScale(TVector3D{Y.x, 0, Y.z}, 0.3 * S);
        // First the tab of the maximum face for X and Z, of the minimum face for Y.
        const bool firstMax = a != 1;
        for (int k = 0; k < 2; ++k) {
            const bool max = (k == 0) == firstMax;
            int d[3] = {2, 2, 2};
            d[a] = max ? 3 : 1;
            const std::int32_t id = 100 * d[0] + 10 * d[1] + d[2];
            const TVector3D u = Vec3DScale(Axis(a), max ? 1 : -1);
            const TVector3D A = Vec3DAdd(C, Vec3DScale(u, 0.6 * S));
            const TVector3D base = Vec3DAdd(A, Vec3DScale(u, 0.2 * S));
            const TVector3D b1 = Vec3DAdd(base, Vec3DScale(w, -0.5)), b2 = Vec3DAdd(base, Vec3DScale(w, 0.5));
            if (id == c.anz)
                colour(Orange, 1);
            else
                colour(AxisColours[a], 0.5 * tr);
            name(static_cast<GLuint>(id));
            FGL.Begin(GL_TRIANGLES);
            // The second tab points the other way, so its base corners are swapped to keep both
            // wound alike.
            normal(Vec3DNormalize(Vec3DCross(Axis(a), w)));
            vertex(A);
            vertex(k == 0 ? b1 : b2);
            vertex(k == 0 ? b2 : b1);
            FGL.End();
        }
    };
    // Each axis gives one face or one pair of tabs: a component of 0.5 draws the maximum face,
    // -0.5 the minimum face, and 0.03 the tabs.
    for (const int a : {2, 0, 1}) {
        const double comp = c.FViewVector[a];
        if (comp < -EdgeOn)
            face(a, false);
        else if (comp > EdgeOn)
            face(a, true);
        else
            tabs(a);
    }
    // Letters carry no name of their own, so a selection pass leaves them out and the cells
    // beneath them are hit.
    if (!selecting) {
        // The letters lie on the faces; a face seen all but edge-on still gets its letter.
        FGL.Enable(GL_POLYGON_OFFSET_FILL);
        // The letters share the plane of the cells; the negative offset pulls them towards the
        // viewer so that they win the depth test.
        FGL.PolygonOffset(-1, -1);
        for (const int a : {2, 0, 1}) {
            const double comp = c.FViewVector[a];
            if (std::fabs(comp) <= LengthTolerance) continue;
            const bool minus = comp < 0;
            const TVector3D n = Vec3DScale(Axis(a), minus ? -1 : 1);
            // Read upright: side faces with model Z up, the top with Y up, the bottom with -Y up.
            const TVector3D up = a != 2 ? ZAxis3D : minus ? TVector3D{0, -1, 0} : YAxis3D;
            const TVector3D right = Vec3DCross(up, n);
            const TVector3D centre = Vec3DAdd(TVector3D{S / 2, S / 2, S / 2}, Vec3DScale(n, S / 2));
            // The lower left corner of the face as it is read. For the maximum X face, right is Y
            // and up is Z, which gives (S, 0, 0).
            const TVector3D origin = Vec3DAdd(centre, Vec3DScale(Vec3DAdd(right, up), -S / 2));
            colour(AxisColours[a], 1);
            FGL.Begin(GL_QUADS);
            normal(n);
            for (const TFaceQuad& q : AxisLetterQuads(a, minus))
                for (const TVector2D& p : q)
                    vertex(Vec3DAdd(origin, Vec3DAdd(Vec3DScale(right, p.x * S), Vec3DScale(up, p.y * S))));
            FGL.End();
        }
        FGL.Disable(GL_POLYGON_OFFSET_FILL);
    }
    FGL.Disable(GL_BLEND);
    FGL.Disable(GL_LIGHTING);
    FGL.PopMatrix();
}

}  // namespace cvp
