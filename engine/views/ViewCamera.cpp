/*
 * Holds the state of one 3D view (target point, two angles, a parallel and a perspective volume)
 * and derives from it the matrices, frustum planes and view axes. Mouse, scroll, fit and settings
 * calls change the state and go through UpdateView, which rebuilds the derived values. Conversions
 * between pixels and model points read those derived values, so they are as fresh as the last
 * UpdateView. AddChanges stores settings records that undo and redo bring back through
 * SetVPSettings. Painting, depth reading and picking are left to callbacks, which may be unset.
 */
#include "engine/views/ViewCamera.h"

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace cvp {
namespace {

constexpr double DegToRad = Pi / 180.0;
// Angle comparisons of the settings record and the orientation animation.
constexpr double AngleMatch = AngleTolerance;
// The least scale of a pixel a zoom may reach.
constexpr double MinPixelScale = 1e-6;

// Plain difference with no wrapping: 359.999 and 0 do not match, nor do -90 and 270, so
// SetVPSettings tests both forms of an angle.
bool Near(double a, double b) { return std::fabs(a - b) < AngleMatch; }

// Matrices are column-major and act on column vectors: m[4..6] is the image of Y. A positive angle
// turns Y towards Z.
TMatrix4x4D RotX(double deg) {
    const double c = std::cos(deg * DegToRad), s = std::sin(deg * DegToRad);
    TMatrix4x4D m = IdentityMatrix;
    m[5] = c;
    m[6] = s;
    m[9] = -s;
    m[10] = c;
    return m;
}

// A positive angle turns X towards Y.
TMatrix4x4D RotZ(double deg) {
    const double c = std::cos(deg * DegToRad), s = std::sin(deg * DegToRad);
    TMatrix4x4D m = IdentityMatrix;
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
    return m;
}

// The layout of glFrustum: m[11] = -1 puts -z into w, so the later division by w makes distant
// things smaller. Needs 0 < n < f and a volume of non-zero width and height.
TMatrix4x4D FrustumMatrix(double l, double r, double b, double t, double n, double f) {
    TMatrix4x4D m{};
    m[0] = 2 * n / (r - l);
    m[5] = 2 * n / (t - b);
    m[8] = (r + l) / (r - l);
    m[9] = (t + b) / (t - b);
    m[10] = -(f + n) / (f - n);
    m[11] = -1;
    m[14] = -2 * f * n / (f - n);
    return m;
}

// Unlike the frustum, n may be negative here, and is by default: the volume then reaches to both
// sides of the target. w stays 1.
TMatrix4x4D OrthoMatrix(double l, double r, double b, double t, double n, double f) {
    TMatrix4x4D m{};
    m[0] = 2 / (r - l);
    m[5] = 2 / (t - b);
    m[10] = -2 / (f - n);
    m[12] = -(r + l) / (r - l);
    m[13] = -(t + b) / (t - b);
    m[14] = -(f + n) / (f - n);
    m[15] = 1;
    return m;
}

// Gives the homogeneous result; dividing by w, and checking it for zero first, is left to the
// caller.
TVector4D Transform4(const TMatrix4x4D& m, double x, double y, double z, double w) {
    return {m[0] * x + m[4] * y + m[8] * z + m[12] * w, m[1] * x + m[5] * y + m[9] * z + m[13] * w,
            m[2] * x + m[6] * y + m[10] * z + m[14] * w, m[3] * x + m[7] * y + m[11] * z + m[15] * w};
}

// The line through Q along D against the plane; Q when they do not meet.
TVector3D LinePlane(const TVector3D& Q, const TVector3D& D, const TPlane& pl) {
    // D need not be of unit length for the result, but the parallel test compares nd with a fixed
    // tolerance and so depends on D's length.
    const double nd = pl.a * D.x + pl.b * D.y + pl.c * D.z;
    if (std::fabs(nd) < LengthTolerance) return Q;
    const double t = -(pl.a * Q.x + pl.b * Q.y + pl.c * Q.z + pl.d) / nd;
    return Vec3DAdd(Q, Vec3DScale(D, t));
}

// Takes off or adds one turn at most, which is enough after a mouse step: 370 becomes 10 and -360
// becomes 0, while 360 itself stays.
double WrapAngle(double a) {
    if (a - 360 > LengthTolerance) return a - 360;
    if (a + 360 < LengthTolerance) return a + 360;
    return a;
}

// Turns a difference of two angles into the shorter way round: 270 becomes -90. Exactly 180 or
// -180 keeps its sign. One turn is enough for differences between -540 and 540.
double HalfTurn(double a) {
    if (a > 180 + LengthTolerance) return a - 360;
    if (a < -180 - LengthTolerance) return a + 360;
    return a;
}

// g must not be zero. Under the default rounding mode a tie goes to the even multiple: with g = 1,
// 2.5 gives 2 and 3.5 gives 4.
double RoundToGrid(double v, double g) { return g * std::nearbyint(v / g); }

// Milliseconds cut to 32 bits wrap round after about 49 days; unsigned differences of two
// readings, as RotateToOrientation takes them, stay right across the wrap.
std::uint32_t SteadyTicks() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

// ax is the turn about the model's Z, made first, and ay the tilt about the screen's X, made after
// it (see UpdateView). For voFront the tilt of -90 brings the model's Z up the screen. voCustom
// has no angles of its own and gives zeros, so callers holding custom angles must not pass it.
void OrientationAngles(TViewOrientation o, double& ax, double& ay) {
    switch (o) {
        case voTop: ax = 0, ay = 0; break;
        case voBottom: ax = 0, ay = 180; break;
        case voFront: ax = 0, ay = -90; break;
        case voBack: ax = 180, ay = -90; break;
        case voLeft: ax = 90, ay = -90; break;
        case voRight: ax = -90, ay = -90; break;
        case voIso: ax = 45, ay = -45; break;
        case voCustom: ax = 0, ay = 0; break;
    }
}

// Gives the orientation and angles a cube code leads to. On false, o and ay have been overwritten
// already while ax has not, so the outputs are meant to be used on true alone.
bool NaviCubeCodeTarget(std::int32_t code, double anglex, double angley, TViewOrientation& o, double& ax, double& ay) {
    o = voCustom;
    ay = angley;
    if (code == 1) {
        ax = anglex - 45;
        // Keeps the turned angle above -315: from -270 the step gives -315, which becomes 45. Code
        // 2 does the mirror image above 315.
        if (ax + 315 < LengthTolerance) ax += 360;
        return true;
    }
    if (code == 2) {
        ax = anglex + 45;
        if (ax - 315 > LengthTolerance) ax -= 360;
        return true;
    }
    // A row with voCustom carries its own angles. In a row with a named orientation the zeros are
    // placeholders, and the angles come from OrientationAngles, so that they are written down in
    // one place.
    struct Row {
        std::int32_t Code;
        TViewOrientation O;
        double Ax, Ay;
    };
    static constexpr Row table[] = {
        {111, voCustom, 45, -135},  {112, voCustom, 45, -90},   {113, voIso, 0, 0},         {121, voCustom, 90, -135},
        {122, voLeft, 0, 0},        {123, voCustom, 90, -45},   {131, voCustom, 135, -135}, {132, voCustom, 135, -90},
        {133, voCustom, 135, -45},  {211, voCustom, 0, -135},   {212, voFront, 0, 0},       {213, voCustom, 0, -45},
        {221, voBottom, 0, 0},      {223, voTop, 0, 0},         {231, voCustom, 180, -135}, {232, voBack, 0, 0},
        {233, voCustom, 180, -45},  {311, voCustom, 315, -135}, {312, voCustom, 315, -90},  {313, voCustom, 315, -45},
        {321, voCustom, 270, -135}, {322, voRight, 0, 0},       {323, voCustom, 270, -45},  {331, voCustom, 225, -135},
        {332, voCustom, 225, -90},  {333, voCustom, 225, -45},
    };
    for (const Row& r : table)
        if (r.Code == code) {
            o = r.O;
            if (o == voCustom) {
                ax = r.Ax;
                ay = r.Ay;
            } else {
                OrientationAngles(o, ax, ay);
            }
            return true;
        }
    return false;
}

// TickCount gets a real clock here; RotateToOrientation goes through this member and does no
// animation when it is empty.
TViewCamera::TViewCamera() : TickCount(SteadyTicks) { InitViewDefaults(); }

// Resets the state without building matrices or painting; UpdateView has to follow before
// conversions are used. The viewport comes first because the volume's width needs the aspect, and
// RecomputeFrustum last because it reads vTop, vFar, CenterDistance, Min_vNear and PersAngle.
void TViewCamera::InitViewDefaults() {
    UpdateViewport(ClientWidth, ClientHeight);
    // A view that has had no height yet may have no aspect; 1 keeps the parallel volume from
    // having zero width.
    const double aspect = FViewOptions.Aspect > 0 ? FViewOptions.Aspect : 1.0;
    dx = dy = dz = 0;
    Anglex = Angley = 0;
    FPivotPoint = tdv = ZeroVector3D;
    vNear = -100;
    vFar = 100;
    vTop = 100;
    vBottom = -100;
    vRight = 100 * aspect;
    vLeft = -100 * aspect;
    Min_vNear = 1;
    CenterDistance = -100;
    FViewOrientation = voTop;
    grid_size = 1;
    grid_type = goTop;
    FoneColor = FoneColorT = FoneColorB = TVector4F{0, 0, 0, 1};
    GridColor = TVector4F{1, 1, 1, 1};
    TextColor = TextColorG = 0;
    AnimateRotation = true;
    FLight.Enabled = true;
    FLight.Position = {0, 0, 1, 0};
    FLight.Material.Ambient = {0.3f, 0.3f, 0.3f, 1};
    FLight.Material.Diffuse = FLight.Material.Specular = {0.7f, 0.7f, 0.7f, 1};
    FFrontMat.Ambient = {0.3f, 0.3f, 0.3f, 0};
    FFrontMat.Specular = {0.2f, 0.2f, 0.2f, 0};
    FBackMat.Ambient = {0.3f, 0.3f, 0.3f, 0};
    FBackMat.Specular = {0.05f, 0.05f, 0.05f, 0};
    ShowGradient = false;
    NC_location = 0;
    tr_mult = 0.5;
    TViewOptions& o = FViewOptions;
    o.VPSize = 2 * vTop;
    // Used as pTop / pNear, so it is the tangent of half the vertical opening angle, not an angle:
    // 0.267949 is about 15 degrees to each side.
    o.PersAngle = 0.267949;
    o.Mode = true;
    o.Fill = o.Perspective = o.TransparentMode = o.ShowTextNodes = o.ShowInformation = o.HiddenLines = o.Silhouette =
        o.Multisampling = o.ShowGlobalAxes = o.ShowGrid = o.SnapToGrid = o.GraphicsMode = o.ImageMode = false;
    o.ShowLineWeights = o.ShowLineStyles = o.ShowAxes = o.UseClipVolume = true;
    o.LineWidthScaleFactor = 1.0f;
    RecomputeFrustum();
}

// The viewport is stored as left, bottom, width, height with its origin at the lower left, while
// mouse rows count from the top. A client area of 800 by 600 with a bottom inset of 20 gives {0,
// 20, 800, 580}.
void TViewCamera::UpdateViewport(std::int32_t clientWidth, std::int32_t clientHeight, const TViewportInsets& insets) {
    ClientWidth = clientWidth;
    ClientHeight = clientHeight;
    const std::int32_t w = std::max(0, clientWidth - insets.Left - insets.Right);
    const std::int32_t h = std::max(0, clientHeight - insets.Top - insets.Bottom);
    FViewport = {insets.Left, insets.Bottom, w, h};
    // At zero height the last aspect is kept, since the volumes are computed from it later.
    if (h > 0) FViewOptions.Aspect = static_cast<double>(w) / h;
    FViewOptions.VPPixelSize = h;
}

// Bottom and right carry scroll bars, and a tool bar on such a side replaces the scroll size
// instead of adding to it. With a scroll size of 16 and a bar of 30 on the right, Right is 30 and
// Bottom 16.
TViewportInsets ViewportInsets(const TViewFrame& f) {
    TViewportInsets r;
    const bool bar = f.BarShown();
    const std::int32_t scroll = f.ScrollBars ? f.ScrollSize : 0;
    r.Bottom = bar && f.Side == TBarSide::Bottom ? f.BarSize : scroll;
    r.Right = bar && f.Side == TBarSide::Right ? f.BarSize : scroll;
    r.Top = bar && f.Side == TBarSide::Top ? f.BarSize : 0;
    r.Left = bar && f.Side == TBarSide::Left ? f.BarSize : 0;
    return r;
}

void TViewCamera::Resize(const TPixelRect& bounds, std::int32_t clientWidth, std::int32_t clientHeight,
                         const TViewportInsets& insets) {
    // Model units per pixel at the target's distance, in the old viewport. It must be taken before
    // UpdateViewport overwrites the height. In perspective the near plane's height, 2 * pTop, is
    // carried out to the target by -CenterDistance / pNear.
    double s = 0;
    const double W0 = FViewport[2], H0 = FViewport[3];
    if (IsReady && H0 > 0) {
        s = FViewOptions.Perspective ? -2 * pTop * CenterDistance / (pNear * H0) : 2 * vTop / H0;
    }
    UpdateViewport(clientWidth, clientHeight, insets);
    const double W = FViewport[2], H = FViewport[3];
    if (IsReady && W0 > 0 && H0 > 0 && W > 0 && H > 0) {
        // The volumes grow with the pixels, so the model keeps its size on screen: from 800 to
        // 1000 pixels wide, vRight goes from 100 to 125.
        vRight *= W / W0;
        vLeft = -vRight;
        vTop *= H / H0;
        vBottom = -vTop;
        pRight *= W / W0;
        pLeft = -pRight;
        pTop *= H / H0;
        pBottom = -pTop;
        // Keeps the model at its place on the screen when a border moves. Dragging the right
        // border out by 100 pixels moves the view's centre 50 pixels right; ex is -100, and the
        // target moves by 0.5 * s * 100 to the right with it. The first call has no earlier bounds
        // and shifts nothing.
        if (!IsEmbedded && FHasBounds) {
            const double ex = (FBounds.Left - bounds.Left) + (FBounds.Right - bounds.Right);
            const double ey = (FBounds.Top - bounds.Top) + (FBounds.Bottom - bounds.Bottom);
            if (FViewOptions.Mode2D) {
                dx -= 0.5 * s * ex;
                dy += 0.5 * s * ey;
                dz = 0;
            } else {
                const TVector3D shift =
                    Vec3DScale(Vec3DAdd(Vec3DScale(FViewXVector, s * ex), Vec3DScale(FViewYVector, -s * ey)), -0.5);
                dx += shift.x;
                dy += shift.y;
                dz += shift.z;
            }
        }
    } else if (!IsReady || W0 <= 0 || H0 <= 0) {
        // No earlier viewport to scale from: the volume takes the view's aspect, so that a pixel
        // is as wide as it is high (an empty view is never fitted).
        vRight = vTop * FViewOptions.Aspect;
        vLeft = -vRight;
        pRight = pTop * FViewOptions.Aspect;
        pLeft = -pRight;
    }
    RefreshScale();
    // The next Resize measures the movement of the borders from here.
    FBounds = bounds;
    FHasBounds = true;
    UpdateView();
}

// Takes over a new place when the size is the same, so that the next Resize does not mistake the
// move for a shifted border. When the size differs the old bounds stay, because Resize still needs
// them.
void TViewCamera::MovedWithoutResize(const TPixelRect& bounds) {
    if (bounds.Right - bounds.Left == FBounds.Right - FBounds.Left &&
        bounds.Bottom - bounds.Top == FBounds.Bottom - FBounds.Top) {
        FBounds = bounds;
        FHasBounds = true;
    }
}

// Pixels per unit and its inverse: 500 pixels over a VPSize of 200 give 2.5 and 0.4. With either
// value zero the last scale stays, which avoids a division by zero. In perspective VPSize is the
// height of the near plane, so the scale holds there; PixelScale carries it to the target.
void TViewCamera::RefreshScale() {
    if (FViewOptions.VPSize != 0 && FViewOptions.VPPixelSize != 0) {
        FViewOptions.PixPerUnit = FViewOptions.VPPixelSize / FViewOptions.VPSize;
        UnitsPerPixel = 1 / FViewOptions.PixPerUnit;
    }
}

// In perspective the shift by the negative CenterDistance, which sets the target in front of the
// eye, is part of the projection. The model-view matrix therefore puts the target at the origin in
// both projections.
TMatrix4x4D TViewCamera::ProjectionMatrix() const {
    if (FViewOptions.Perspective)
        return MatMultiply(FrustumMatrix(pLeft, pRight, pBottom, pTop, pNear, pFar),
                           MatTranslation({0, 0, CenterDistance}));
    return OrthoMatrix(vLeft, vRight, vBottom, vTop, vNear, vFar);
}

// The step that brings the derived state up to date after a change of target, angles or volumes.
// With an empty view or volume it returns at once and the previous matrices stay in force.
void TViewCamera::UpdateView() {
    FViewOptions.VPSize = FViewOptions.Perspective ? 2 * pTop : 2 * vTop;
    if (FViewOptions.VPSize == 0 || FViewOptions.VPPixelSize == 0) return;
    RefreshScale();
    cdx = cdy = cdz = 0;
    FProjMatrix = ProjectionMatrix();
    // A tenth of the volume's height, the distance of one scroll line.
    Step = (vTop - vBottom) * 0.1;
    // Read from right to left: the target goes to the origin, then the turn about Z, then the tilt
    // about X. Swapping the rotations would make the tilt follow the model's X instead of the
    // screen's.
    const TMatrix4x4D mv = MatMultiply(MatMultiply(RotX(Angley), RotZ(Anglex)), MatTranslation({-dx, -dy, -dz}));
    FModelViewMatrix = mv;
    UpdateFrustum();
    if (FViewOrientation != voCustom && FViewOrientation != voIso)
        FModelViewMatrix = MatSnapUnits(FModelViewMatrix, LengthTolerance);
    TMatrix4x4D rot = FModelViewMatrix;
    // Without the translation the inverse is a pure rotation, and its columns are the screen's
    // right, up and towards-the-viewer directions in model coordinates. FViewVector thus points
    // out of the screen.
    rot[12] = rot[13] = rot[14] = 0;
    if (std::fabs(MatDeterminant(rot)) > RoundoffTolerance) {
        FInvRotationMatrix = MatInverse(rot);
        FViewXVector = {FInvRotationMatrix[0], FInvRotationMatrix[1], FInvRotationMatrix[2]};
        FViewYVector = {FInvRotationMatrix[4], FInvRotationMatrix[5], FInvRotationMatrix[6]};
        FViewVector = {FInvRotationMatrix[8], FInvRotationMatrix[9], FInvRotationMatrix[10]};
    }
    // The depth plane is perpendicular to the view, so it is rebuilt once FViewVector is new;
    // before that it would keep the old tilt.
    SetDepth(FLastDepthPoint);
    // Painting comes last, when the matrices, axes and depth plane agree.
    if (!FViewOptions.GraphicsMode && !FViewOptions.ImageMode && IsVisible && OnPaint) OnPaint();
}

// Each plane is a sum or difference of rows of projection times model-view: the clip condition -w
// <= x becomes row 3 + row 0 >= 0. The order is left, right, bottom, top, far, near, with normals
// pointing inwards; PickFrustum relies on it.
void TViewCamera::UpdateFrustum() {
    const TMatrix4x4D C = MatMultiply(FProjMatrix, FModelViewMatrix);
    auto row = [&](int r) { return TPlane{C[r], C[4 + r], C[8 + r], C[12 + r]}; };
    auto add = [](const TPlane& a, const TPlane& b, double k) {
        return TPlane{a.a + k * b.a, a.b + k * b.b, a.c + k * b.c, a.d + k * b.d};
    };
    const TPlane r3 = row(3);
    TFrustumVolume& f = FViewOptions.Frustum;
    f[0] = add(r3, row(0), 1);
    f[1] = add(r3, row(0), -1);
    f[2] = add(r3, row(1), 1);
    f[3] = add(r3, row(1), -1);
    f[4] = add(r3, row(2), -1);
    f[5] = add(r3, row(2), 1);
    // Unit normals make d a length in model units, which PickFrustum needs to move a plane by a
    // distance.
    for (TPlane& p : f) PlaneNormalize(p);
}

// Derives the perspective volume from the parallel one and CenterDistance. With the defaults (vTop
// 100, vFar 100, PersAngle 0.267949, CenterDistance -100) the near distance would be about -273,
// so Min_vNear takes over: pNear is 1, pFar 200 and pTop about 0.268.
void TViewCamera::RecomputeFrustum() {
    const double pa = FViewOptions.PersAngle;
    // A near distance must be positive, hence the lower limit; a zero PersAngle would divide by
    // zero and takes the limit directly.
    pNear = std::max<double>(Min_vNear, pa != 0 ? -vTop / pa - CenterDistance : Min_vNear);
    pFar = vFar - CenterDistance;
    pTop = pNear * pa;
    pBottom = -pTop;
    pRight = pTop * FViewOptions.Aspect;
    pLeft = -pRight;
}

void TViewCamera::Changed() {
    if (OnStateChanged) OnStateChanged();
}

// Choosing the projection already in force adds no history step. The perspective volume is
// recomputed on switching to it because zooming in 2D by the mouse drag changes the parallel
// volume alone.
void TViewCamera::SetPerspective(bool value) {
    if (FViewOptions.Perspective == value) return;
    if (value) RecomputeFrustum();
    FViewOptions.Perspective = value;
    Changed();
    AddChanges();
    UpdateView();
}

// Reads the two angles back out of a rotation composed as in UpdateView. The columns Z and X are
// the images of the model's axes; their angles to the fixed axes give the sizes, the cross
// products the signs. For a front view Z is (0, 1, 0), the cross product points along -X, and ay
// becomes -90. Position and scale are not read, and the view is not updated.
void TViewCamera::SetModelViewMatrix(const TMatrix4x4D& m) {
    FActiveModelViewMatrix = m;
    const TVector3D X{m[0], m[1], m[2]}, Z{m[8], m[9], m[10]};
    double ay = Vec3DAngle(ZAxis3D, Z) / DegToRad;
    if (Vec3DDot(XAxis3D, Vec3DCross(ZAxis3D, Z)) < 0) ay = -ay;
    double ax = Vec3DAngle(XAxis3D, X) / DegToRad;
    if (Vec3DDot(Z, Vec3DCross(XAxis3D, X)) < 0) ax = -ax;
    Anglex = static_cast<float>(ax);
    Angley = static_cast<float>(ay);
}

// Leaves ModeHint set, while the two button paths, SetRenderModeButtons and ChooseRenderMode,
// clear it.
void TViewCamera::SetMode(bool shaded) {
    if (FViewOptions.Mode == shaded) return;
    FViewOptions.Mode = shaded;
    ModeHint = true;
    Changed();
    AddChanges();
    if (OnPaint) OnPaint();
}

// Shading wins over hidden lines when both are asked for. Neither paints nor adds a history step,
// so SetVPSettings can use it while playing back a record.
void TViewCamera::SetRenderModeButtons(bool shade, bool hidden) {
    if (shade) {
        FViewOptions.Mode = true;
        FViewOptions.Silhouette = FViewOptions.HiddenLines = false;
    } else {
        FViewOptions.Mode = false;
        FViewOptions.HiddenLines = hidden;
    }
    ModeHint = false;
    Changed();
}

// 0 is shaded, 2 lines with hidden edges or silhouette, 1 plain lines. Mode is tested first, so
// leftover line flags do not matter while shading is on.
std::int32_t TViewCamera::RenderModeIndex() const {
    if (FViewOptions.Mode) return 0;
    return FViewOptions.HiddenLines || FViewOptions.Silhouette ? 2 : 1;
}

void TViewCamera::ChooseProjection(std::int32_t tag) {
    SetPerspective(tag == 2);
    // SetPerspective returns without a notification when nothing changes; this call tells the
    // listener even then.
    Changed();
}

// Tag 1 is shaded, 3 hidden lines, and other tags plain lines. Choosing the mode in force leaves
// early, so it neither repaints nor fills the history.
void TViewCamera::ChooseRenderMode(std::int32_t tag) {
    TViewOptions& o = FViewOptions;
    bool changed = false;
    if (tag == 1) {
        if (!o.Mode) {
            o.Mode = true;
            o.Silhouette = o.HiddenLines = false;
            changed = true;
        }
    } else if (tag == 3) {
        if (!o.HiddenLines) {
            o.Mode = false;
            o.HiddenLines = true;
            changed = true;
        }
    } else if (o.Mode || o.HiddenLines) {
        o.Mode = o.HiddenLines = false;
        changed = true;
    }
    if (!changed) return;
    ModeHint = false;
    Changed();
    if (OnPaint) OnPaint();
    AddChanges();
}

// Records the name of the orientation alone; the angles must be set by the caller.
void TViewCamera::SetViewOrientation(TViewOrientation o) {
    FViewOrientation = o;
    Changed();
}

// --- conversions ---------------------------------------------------------------------------

TVector3D TViewCamera::GetRealPoint(std::int32_t vp_x, std::int32_t vp_y, double vp_z) const {
    // Mouse rows count downwards, window rows upwards. Row 0 is treated as row 1, which keeps the
    // result below ClientHeight.
    const double winY = ClientHeight - (vp_y == 0 ? 1 : vp_y);
    const TMatrix4x4D inv = MatInverse(MatMultiply(FProjMatrix, FModelViewMatrix));
    if (FViewport[2] == 0 || FViewport[3] == 0) return ZeroVector3D;
    // Maps the viewport to -1..1: in a viewport 800 wide starting at 0, pixel 400 gives 0. Depth
    // goes the same way, with vp_z 0 on the near plane and 1 on the far plane.
    const double nx = (vp_x - FViewport[0]) / static_cast<double>(FViewport[2]) * 2 - 1;
    const double ny = (winY - FViewport[1]) / static_cast<double>(FViewport[3]) * 2 - 1;
    const double nz = 2 * vp_z - 1;
    const TVector4D r = Transform4(inv, nx, ny, nz, 1);
    // A point at infinity has no model coordinates; the zero point is returned, so callers cannot
    // tell it from the origin.
    if (r.w == 0) return ZeroVector3D;
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

TVector3D TViewCamera::GlobalPointToViewPoint(double x, double y, double z) const {
    const TVector4D e = Transform4(FModelViewMatrix, x, y, z, 1);
    const TVector4D c = Transform4(FProjMatrix, e.x, e.y, e.z, e.w);
    if (c.w == 0) return ZeroVector3D;
    const double nx = c.x / c.w, ny = c.y / c.w, nz = c.z / c.w;
    const double winX = FViewport[0] + (nx + 1) / 2 * FViewport[2];
    const double winY = FViewport[1] + (ny + 1) / 2 * FViewport[3];
    return {winX, ClientHeight - winY, (nz + 1) / 2};
}

// With useDepth the depth is read from the picture and z is ignored.
TVector3D TViewCamera::ViewPointToGlobalPoint(std::int32_t x, std::int32_t y, double z, bool useDepth) const {
    double depth = z;
    if (useDepth) {
        float d = 1;
        // No reader, or a reader that fails, counts as nothing drawn: 1 is the far plane.
        if (!OnReadDepth || !OnReadDepth(x, y, d)) d = 1;
        // Nothing drawn there: the depth of the working depth point.
        depth = 1 - d < AngleTolerance
                    ? GlobalPointToViewPoint(FLastDepthPoint.x, FLastDepthPoint.y, FLastDepthPoint.z).z
                    : d;
    }
    return GetRealPoint(x, y, depth);
}

// CenterDistance is negative, so the eye lies on the viewer's side of the target: in a top view of
// the origin with -100 it is at (0, 0, 100).
TVector3D TViewCamera::EyePoint() const {
    return Vec3DAdd(TVector3D{dx, dy, dz}, Vec3DScale(FViewVector, -CenterDistance));
}

TVector3D TViewCamera::ViewPointToDepthPoint(std::int32_t x, std::int32_t y) const {
    // The line of sight starts on the near plane. In perspective it runs away from the eye through
    // that point; in a parallel view the lines share one direction, and its sign does not matter
    // to LinePlane.
    const TVector3D P0 = GetRealPoint(x, y, 0);
    const TVector3D D = FViewOptions.Perspective ? Vec3DNormalize(Vec3DAdd(P0, Vec3DNegate(EyePoint()))) : FViewVector;
    return LinePlane(P0, D, FDepthFlat);
}

// Mouse positions get their third coordinate from this plane, which passes through the point and
// faces the viewer.
void TViewCamera::SetDepth(const TVector3D& value) {
    FLastDepthPoint = value;
    FDepthFlat = PlaneFromPointNormal(value, FViewVector);
}

// True when the projected corners all lie inside. Points on the left and right edges count as
// inside, points on the top and bottom edges do not.
bool TViewCamera::IsRangeInRect(const TRange3D& rng, const TPixelRect& rect) const {
    for (const TVector3D& c : Range3DCorners(rng)) {
        const TVector3D p = GlobalPointToViewPoint(c.x, c.y, c.z);
        if (!(rect.Left <= p.x && p.x <= rect.Right && rect.Top < p.y && p.y < rect.Bottom)) return false;
    }
    return true;
}

// Model units per pixel at the target's distance. In perspective UnitsPerPixel belongs to the near
// plane and grows with distance: 0.01 with pNear 1 and CenterDistance -100 gives 1 unit per pixel.
// Mouse moves use this so that the model keeps up with the cursor.
double TViewCamera::PixelScale() const {
    return FViewOptions.Perspective ? -UnitsPerPixel * CenterDistance / pNear : UnitsPerPixel;
}

// --- fences ----------------------------------------------------------------------------------

TFrustumVolume TViewCamera::FrustumByFence(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const {
    // A mere click has no extent; with zero width or height corner points would coincide and
    // define no plane.
    w = std::max(w, 1);
    h = std::max(h, 1);
    const std::int32_t x2 = x + w, y2 = y + h;
    const TVector3D N1 = GetRealPoint(x, y, 0), N2 = GetRealPoint(x2, y, 0), N3 = GetRealPoint(x2, y2, 0),
                    N4 = GetRealPoint(x, y2, 0);
    const TVector3D F1 = GetRealPoint(x, y, 1), F2 = GetRealPoint(x2, y, 1), F3 = GetRealPoint(x2, y2, 1);
    // The same order as in UpdateFrustum: left, right, bottom, top, far, near. The order of the
    // points within a plane decides which way its normal looks, so swapping two of them turns the
    // plane round.
    return {PlaneFrom3Points(N4, N1, F1), PlaneFrom3Points(N2, N3, F3), PlaneFrom3Points(N3, N4, F3),
            PlaneFrom3Points(N1, N2, F1), PlaneFrom3Points(F1, F2, F3), PlaneFrom3Points(N2, N1, N3)};
}

TFenceVolume TViewCamera::CalcFenceVolume(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const {
    w = std::max(w, 1);
    h = std::max(h, 1);
    const TVector3D P1 = GetRealPoint(x, y, 0), P2 = GetRealPoint(x + w, y + h, 0);
    // In perspective the sides spread with depth, so each plane needs a point on the far plane
    // too. In a parallel view two opposite corners and the view's axes are enough.
    if (FViewOptions.Perspective) {
        const TVector3D P3 = GetRealPoint(x + w, y, 0), P4 = GetRealPoint(x, y + h, 0);
        const TVector3D Q1 = GetRealPoint(x, y, 1), Q2 = GetRealPoint(x + w, y + h, 1);
        return {PlaneFrom3Points(P4, P1, Q1), PlaneFrom3Points(P3, P2, Q2), PlaneFrom3Points(P2, P4, Q2),
                PlaneFrom3Points(P1, P3, Q1)};
    }
    return {PlaneFromPointNormal(P1, FViewXVector), PlaneFromPointNormal(P2, Vec3DNegate(FViewXVector)),
            PlaneFromPointNormal(P2, FViewYVector), PlaneFromPointNormal(P1, Vec3DNegate(FViewYVector))};
}

// The fence's side planes keep slots 0 to 3, the left, right, bottom and top places of
// UpdateFrustum.
TFrustumVolume TViewCamera::FenceVolumeToFrustumVolume(const TFenceVolume& fv) const {
    const TVector3D v = FViewVector;
    const bool persp = FViewOptions.Perspective;
    return {fv[0],
            fv[1],
            fv[2],
            fv[3],
            TPlane{-v.x, -v.y, -v.z, persp ? pFar : vFar},
            TPlane{v.x, v.y, v.z, persp ? pNear : vNear}};
}

// Narrows the view's frustum to a box of w by h pixels centred on x, y by moving the side planes
// inwards. At 0.4 units per pixel in a viewport 800 wide, x = 100 and w = 10 move the left plane
// by 38 and the right by 278; of 320 units 4 remain, which is 10 pixels.
TFrustumVolume TViewCamera::PickFrustum(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const {
    TFrustumVolume f = FViewOptions.Frustum;
    const double upp = UnitsPerPixel;
    f[0].d -= (x - w / 2.0) * upp;
    f[1].d -= (FViewport[2] - x - w / 2.0) * upp;
    f[2].d -= (FViewport[3] - y - h / 2.0) * upp;
    f[3].d -= (y - h / 2.0) * upp;
    return f;
}

// --- camera operations -------------------------------------------------------------------------

bool TViewCamera::HasPivot() const {
    // The zero point stands for no pivot, which is what SetPivotPoint and SetNavigation store to
    // clear it.
    return std::fabs(FPivotPoint.x) >= LengthTolerance || std::fabs(FPivotPoint.y) >= LengthTolerance ||
           std::fabs(FPivotPoint.z) >= LengthTolerance;
}

// Picks what is drawn around the pixel and takes the first hit's depth for the pivot; without a
// hit the pivot is cleared and rotation goes about the target.
void TViewCamera::SetPivotPoint(std::int32_t x, std::int32_t y) {
    TSelectionBuffer hits;
    if (OnSelectRegion) hits = OnSelectRegion(x, y, 4, 4, 5000, false, true);
    if (hits.empty()) {
        FPivotPoint = tdv = ZeroVector3D;
        return;
    }
    FPivotPoint = ViewPointToGlobalPoint(x, y, hits.front().EDepth, false);
    // Target and angles are kept as they were at this moment. MouseMove computes the turned target
    // from them afresh at each step, so rounding errors do not add up during a long drag.
    FTargetPoint = {dx, dy, dz};
    const TVector3D r = Vec3DAdd(FPivotPoint, Vec3DNegate(FTargetPoint));
    tdv = {Vec3DDot(r, FViewXVector), Vec3DDot(r, FViewYVector), Vec3DDot(r, FViewVector)};
    sax = Anglex;
    say = Angley;
}

// Centres the view on the range and sets both volumes to enclose it, whichever projection is in
// force. A range without volume, or one with no visible width and height, leaves the volumes
// alone.
void TViewCamera::FitRange(const TRange3D& rng, bool isClip) {
    if (Range3DVolume(rng) <= LengthTolerance) return;
    const TVector3D c = Range3DCenter(rng);
    dx = c.x;
    dy = c.y;
    dz = c.z;
    // The matrix still holds the old target, which does no harm: the extents are differences, and
    // a translation drops out of them.
    const TRange3D t = Range3DOfPointsTransformed(Range3DCorners(rng), FModelViewMatrix);
    const double w = t.Xmax - t.Xmin, h = t.Ymax - t.Ymin, d = t.Zmax - t.Zmin;
    if (w < LengthTolerance && h < LengthTolerance) return;
    const double aspect = FViewOptions.Aspect, pa = FViewOptions.PersAngle;
    // The side that fills the view first decides. At aspect 1.5 a range 200 by 100 has the ratio
    // 2, so width rules: vRight is 100 and vTop 66.7. A flat height is tested first to avoid
    // dividing by it.
    const bool byWidth = h < LengthTolerance || w / h > aspect;
    if (isClip) {
        vFar = 2 * std::max({w, h, d});
        vNear = -vFar;
    }
    if (byWidth) {
        vRight = w / 2;
        vLeft = -vRight;
        vTop = vRight / aspect;
        vBottom = -vTop;
        // Works out to aspect * pa, the half width seen per unit of distance.
        const double tn = std::tan(std::atan2(aspect * pa, 1.0));
        // Puts the near face of the range where it just fills the width. For w = 200, d = 100 and
        // tn = 0.4 the distance is 100 / 0.4 + 50 = 300, so the face lies 250 away, where the half
        // width is 100.
        CenterDistance = -(w / 2) / tn - d / 2;
        pNear = std::max<double>(Min_vNear, -vTop / pa - CenterDistance);
        pFar = vFar - CenterDistance;
        pRight = pNear * tn;
        pLeft = -pRight;
        pTop = pRight / aspect;
        pBottom = -pTop;
    } else {
        vTop = h / 2;
        vBottom = -vTop;
        vRight = vTop * aspect;
        vLeft = -vRight;
        CenterDistance = -(h / 2) / pa - d / 2;
        RecomputeFrustum();
    }
    // Set before UpdateView, which builds the depth plane through this point.
    FLastDepthPoint = c;
    UpdateView();
}

// The width and height FitRange would give, without touching the view; the choice of side and the
// formulas must stay in step with it. A range that cannot be fitted gives the present size. In
// perspective the sizes are those of the near plane.
void TViewCamera::CalcVisibleSize(const TRange3D& rng, double& rwidth, double& rheight) const {
    const bool persp = FViewOptions.Perspective;
    rwidth = persp ? 2 * pRight : 2 * vRight;
    rheight = persp ? 2 * pTop : 2 * vTop;
    if (Range3DVolume(rng) <= LengthTolerance) return;
    const TRange3D t = Range3DOfPointsTransformed(Range3DCorners(rng), FModelViewMatrix);
    const double w = t.Xmax - t.Xmin, h = t.Ymax - t.Ymin, d = t.Zmax - t.Zmin;
    if (w < LengthTolerance && h < LengthTolerance) return;
    const double aspect = FViewOptions.Aspect, pa = FViewOptions.PersAngle;
    const bool byWidth = h < LengthTolerance || w / h > aspect;
    const double tn = std::tan(std::atan2(aspect * pa, 1.0));
    if (byWidth) {
        rwidth = w;
        rheight = w / aspect;
    } else {
        rheight = h;
        rwidth = h * aspect;
    }
    if (!persp) return;
    const double C = byWidth ? -(w / 2) / tn - d / 2 : -(h / 2) / pa - d / 2;
    // The near distance follows from the fitted height and distance, with the same lower limit as
    // in RecomputeFrustum.
    const double n = std::max<double>(Min_vNear, -rheight / 2 / pa - C);
    if (byWidth) {
        rwidth = 2 * n * tn;
        rheight = rwidth / aspect;
    } else {
        rheight = 2 * n * pa;
        rwidth = aspect * rheight;
    }
}

// Deepens the volume but does not make it shallower, and keeps it symmetrical about the target.
// The largest extent is used rather than the depth alone, so the range is not cut off when the
// view is turned about its centre.
void TViewCamera::ExpandDepth(const TRange3D& rng, bool SetDPlane) {
    if (SetDPlane) FLastDepthPoint = Range3DCenter(rng);
    const TRange3D t = Range3DOfPointsTransformed(Range3DCorners(rng), FModelViewMatrix);
    const double m = std::max({t.Xmax - t.Xmin, t.Ymax - t.Ymin, t.Zmax - t.Zmin});
    vFar = std::max(vFar, m);
    vNear = -vFar;
    pFar = vFar - CenterDistance;
    UpdateView();
}

// Adds no history step, unlike ZoomByFence.
void TViewCamera::SetCenter(const TVector3D& v) {
    dx = v.x;
    dy = v.y;
    dz = v.z;
    UpdateView();
}

// The fence's width alone sets the factor, and its height is ignored so that the aspect stays. A
// fence 50 wide in a volume 200 wide gives k = 0.25, and vTop goes from 100 to 25. A fence without
// width changes nothing.
void TViewCamera::ZoomByFence(const TFence& fnc) {
    const double width = vRight - vLeft;
    if (width == 0) return;
    const double k = Vec3DDistance(fnc.RightTop, fnc.LeftTop) / width;
    if (k <= 0) return;
    vRight *= k;
    vLeft *= k;
    vTop *= k;
    vBottom *= k;
    const TVector3D c = Vec3DMidPoint(fnc.LeftBottom, fnc.RightTop);
    dx = c.x;
    dy = c.y;
    dz = FViewOptions.Mode2D ? 0 : c.z;
    if (!FViewOptions.Mode2D) {
        // The eye moves closer by the same factor, so the perspective view zooms along with the
        // parallel one.
        CenterDistance *= k;
        const double pa = FViewOptions.PersAngle;
        pNear = std::max<double>(Min_vNear, vNear - CenterDistance);
        pFar = vFar - CenterDistance;
        pTop = pNear * pa;
        pBottom = -pTop;
        pRight = pTop * FViewOptions.Aspect;
        pLeft = -pRight;
    }
    UpdateView();
    AddChanges();
}

// Turns the view to a named orientation, or to ax, ay for voCustom, and records one history step.
// The animation runs inside this call, which returns when it is over.
void TViewCamera::RotateToOrientation(TViewOrientation o, double ax, double ay) {
    if (o == voCustom && FViewOrientation == voCustom && std::fabs(Anglex - ax) < AngleMatch &&
        std::fabs(Angley - ay) < AngleMatch)
        return;
    double tx = ax, ty = ay;
    if (o != voCustom) OrientationAngles(o, tx, ty);
    // The shorter way round: from 0 to 270 the view turns by -90.
    const double da = HalfTurn(tx - Anglex), db = HalfTurn(ty - Angley);
    const double n = std::max(std::nearbyint(std::fabs(da)), std::nearbyint(std::fabs(db)));
    // Starts with steps of about one degree on the larger angle; a turn that rounds to less than
    // one degree is made in a single step.
    double sx = n < 1 ? da : da / n, sy = n < 1 ? db : db / n;
    if (AnimateRotation && TickCount) {
        const double endX = Anglex + da, endY = Angley + db;
        const std::uint32_t t0 = TickCount();
        std::uint32_t prev = t0;
        for (;;) {
            Anglex = static_cast<float>(Anglex + sx);
            Angley = static_cast<float>(Angley + sy);
            UpdateView();
            const std::uint32_t now = TickCount();
            // A second is the limit, however slow painting is. Leaving here also guarantees that
            // t0 + 1000 - now below does not run below zero.
            if (now - t0 >= 1000) break;
            if (std::fabs(endX - Anglex) < AngleMatch && std::fabs(endY - Angley) < AngleMatch) break;
            const std::uint32_t L = now - prev;
            prev = now;
            if (L > 0) {
                // Spreads what is left over the frames that still fit, judged by the last one.
                // After 400 ms with a frame of 20 ms, 600 / 20 = 30 frames remain, so 60 degrees
                // go on in steps of 2. At least one frame is assumed, which prevents overshooting.
                const double frames = static_cast<double>(t0 + 1000 - now) / L;
                const double k = std::max(frames, 1.0);
                sx = (endX - Anglex) / k;
                sy = (endY - Angley) / k;
            }
        }
    }
    // Writes the exact target: the loop may stop short of it, or end a whole turn away, such as at
    // -90 for 270.
    Anglex = static_cast<float>(tx);
    Angley = static_cast<float>(ty);
    UpdateView();
    SetViewOrientation(o);
    AddChanges();
    if (OnRotate) OnRotate();
}

// Follows the line of sight from P to the grid, rounds there, and returns along the sight line to
// P's depth. The result thus appears on the grid point on screen while keeping the working depth.
TVector3D TViewCamera::SnapToGridPoint(const TVector3D& P) const {
    const bool persp = FViewOptions.Perspective;
    const TVector3D E = EyePoint();
    auto ray = [&](const TVector3D& Q) { return persp ? Vec3DNormalize(Vec3DAdd(Q, Vec3DNegate(E))) : FViewVector; };
    const double g = grid_size;
    // A zero grid size would divide by zero in RoundToGrid.
    if (g <= 0) return P;
    TVector3D G;
    if (grid_type == goView) {
        const double a = Vec3DDot(P, FViewXVector), b = Vec3DDot(P, FViewYVector);
        G = Vec3DAdd(Vec3DScale(FViewXVector, RoundToGrid(a, g)), Vec3DScale(FViewYVector, RoundToGrid(b, g)));
    } else {
        const TVector3D N = grid_type == goTop ? ZAxis3D : grid_type == goFront ? YAxis3D : XAxis3D;
        const TVector3D D = ray(P);
        // The grid is seen edge-on, so the line of sight does not meet it and the point stays
        // unsnapped.
        if (std::fabs(Vec3DDot(D, N)) < LengthTolerance) return P;
        G = LinePlane(P, D, TPlane{N.x, N.y, N.z, 0});
        // The coordinate along the grid's normal is left alone: goTop rounds x and y, goFront x
        // and z, goRight y and z. With g = 10, x 23 and y 47 on a top grid become 20 and 50.
        if (grid_type != goRight) G.x = RoundToGrid(G.x, g);
        if (grid_type != goFront) G.y = RoundToGrid(G.y, g);
        if (grid_type != goTop) G.z = RoundToGrid(G.z, g);
    }
    TVector3D R = LinePlane(G, ray(G), PlaneFromPointNormal(P, FViewVector));
    if (grid_type == goTop && FViewOptions.Mode2D) R.z = 0;
    return R;
}

// vnNone ends a navigation, and other values begin one. MouseMove adds no history steps while
// dragging, so the AddChanges made on ending turns the whole drag into one undo step.
void TViewCamera::SetNavigation(TViewNavigationMode value) {
    NavMode = value;
    auto cursor = [&](std::int32_t id) {
        CursorId = id;
        if (OnSetCursor) OnSetCursor(id);
    };
    if (value == vnNone) {
        FPivotPoint = tdv = ZeroVector3D;
        cursor(OldCursor);
        AddChanges();
        FViewOptions.DK = 0;
        if (OnPaint) OnPaint();
        return;
    }
    // Height has no meaning in 2D; the mode is refused and the cursor stays as it was.
    if (value == vnElevating && FViewOptions.Mode2D) {
        NavMode = vnNone;
        return;
    }
    // Remembered before the new cursor is set, since vnNone puts it back.
    OldCursor = CursorId;
    // Indexed by the mode's value, so the order must follow the enumeration, and a new mode needs
    // an entry here.
    static constexpr std::int32_t ids[] = {0, 1, 10, 4, 2, 3};
    cursor(ids[value]);
}

// --- mouse -------------------------------------------------------------------------------------

TVector3D TViewCamera::ModelPointAt(std::int32_t x, std::int32_t y) const {
    const TVector3D P = ViewPointToDepthPoint(x, y);
    return FViewOptions.SnapToGrid ? SnapToGridPoint(P) : P;
}

// A press on the navigation cube turns the view and is not passed to the listener.
void TViewCamera::MouseDown(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y) {
    nav_click = false;
    if (anz > 0) {
        TViewOrientation o;
        double ax = 0, ay = 0;
        if (NaviCubeCodeTarget(anz, Anglex, Angley, o, ax, ay)) RotateToOrientation(o, ax, ay);
        // The cube has turned under a resting mouse, so what lies there is picked again.
        if (OnPickNaviCube) OnPickNaviCube(X, Y, 6, 6);
        // Makes MouseUp swallow the release that belongs to this press; the next press clears it.
        nav_click = true;
        return;
    }
    if (ViewMouseDown) {
        const TVector3D P = ModelPointAt(X, Y);
        ViewMouseDown(EventSender, Button, Shift, X, Y, P.x, P.y, P.z);
    }
}

void TViewCamera::MouseUp(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y) {
    // Stored even when the release is swallowed, because MouseMove measures its step from here.
    last_x = X;
    last_y = Y;
    if (nav_click || !ViewMouseUp) return;
    const TVector3D P = ModelPointAt(X, Y);
    ViewMouseUp(EventSender, Button, Shift, X, Y, P.x, P.y, P.z);
}

// A square of 120 pixels, 5 pixels off a corner of the viewport, in client coordinates with y
// downwards. Location 0 is lower left, 1 lower right, 3 upper left, and other values upper right.
// In a full 800 by 600 view location 0 gives 5..125 across and 475..595 down.
TPixelRect TViewCamera::NaviCubeRect() const {
    const std::int32_t x = FViewport[0], w = FViewport[2];
    const std::int32_t B = ClientHeight - FViewport[1], T = B - FViewport[3];
    TPixelRect r;
    const bool left = NC_location == 0 || NC_location == 3;
    const bool bottom = NC_location == 0 || NC_location == 1;
    r.Left = left ? x + 5 : x + w - 125;
    r.Right = r.Left + 120;
    r.Top = bottom ? B - 125 : T + 5;
    r.Bottom = r.Top + 120;
    return r;
}

void TViewCamera::MouseMove(TShiftState Shift, std::int32_t X, std::int32_t Y) {
    const double dX = X - last_x, dY = Y - last_y;
    last_x = X;
    last_y = Y;
    // A repeated event at the same place does nothing, neither notifying nor repainting.
    if (dX == 0 && dY == 0) return;
    // Told before the view moves, so the point belongs to the picture the user still sees.
    if (ViewMouseMove) {
        const TVector3D P = ModelPointAt(X, Y);
        ViewMouseMove(EventSender, Shift, X, Y, P.x, P.y, P.z);
    }
    const bool is2D = FViewOptions.Mode2D;
    if (NavMode != vnNone) {
        const double pp = PixelScale();
        switch (NavMode) {
            case vnRotating: {
                // Half a degree per pixel: a drag of 180 pixels is a quarter turn.
                Anglex = static_cast<float>(Anglex + 0.5 * dX);
                Angley = is2D ? 0.0f : static_cast<float>(Angley + 0.5 * dY);
                if (HasPivot()) {
                    // The target turns about the pivot by the change of the view rotation, so the
                    // pivot keeps its pixel: t = p + R(now)^T R(at pivot) (t0 - p).
                    const TMatrix4x4D turn = MatMultiply(MatMultiply(RotZ(-Anglex), RotX(say - Angley)), RotZ(sax));
                    const TVector3D c = Vec3DAdd(
                        FPivotPoint, MatTransformVector(turn, Vec3DAdd(FTargetPoint, Vec3DNegate(FPivotPoint))));
                    dx = c.x;
                    dy = c.y;
                    dz = c.z;
                }
                Anglex = static_cast<float>(WrapAngle(Anglex));
                Angley = static_cast<float>(WrapAngle(Angley));
                // A hand-turned view is no longer a named one; left named, it would have its
                // matrix snapped in UpdateView.
                if (FViewOrientation != voCustom) SetViewOrientation(voCustom);
                break;
            }
            case vnMoving:
            case vnSliding:
                if (is2D) {
                    // The target moves against the mouse, so the model follows it. Screen y runs
                    // downwards, hence the opposite sign for dy.
                    dx -= pp * dX;
                    dy += pp * dY;
                    dz = 0;
                } else if (NavMode == vnMoving) {
                    const TVector3D m = Vec3DAdd(Vec3DScale(FViewXVector, -pp * dX), Vec3DScale(FViewYVector, pp * dY));
                    dx += m.x;
                    dy += m.y;
                    dz += m.z;
                } else {
                    // Slides over the model's horizontal plane: the movement is turned by the
                    // angle about Z alone, and dz stays whatever the tilt.
                    const double s = std::sin(Anglex * DegToRad), c = std::cos(Anglex * DegToRad);
                    dx += pp * (dY * s - dX * c);
                    dy += pp * (dY * c + dX * s);
                }
                break;
            case vnElevating: dz += pp * dY; break;
            case vnZooming: {
                // Each pixel multiplies, so the speed feels the same at any scale: 10 pixels down
                // enlarge the volume by about 1.22 (the model shrinks), 10 up reduce it to about
                // 0.82.
                const double f = dY < 0 ? std::pow(0.98, std::fabs(dY)) : std::pow(1.02, dY);
                vRight *= f;
                vTop *= f;
                vLeft = -vRight;
                vBottom = -vTop;
                if (!is2D) {
                    CenterDistance *= f;
                    RecomputeFrustum();
                }
                break;
            }
            case vnNone: break;
        }
        // Held while a navigation moves the view; SetNavigation(vnNone) sets it back to 0.
        FViewOptions.DK = 0.6;
        UpdateView();
        return;
    }
    if (!FViewOptions.ShowAxes) return;
    const std::int32_t oldAnz = anz;
    const double oldMult = tr_mult;
    tr_mult = 0.5;
    // Cleared before the pick, so that leaving the cube also shows as a change and repaints.
    anz = -1;
    const TPixelRect r = NaviCubeRect();
    if (X > r.Left && X < r.Right && Y > r.Top && Y < r.Bottom) {
        tr_mult = 1.0;
        if (OnPickNaviCube) OnPickNaviCube(X, Y, 6, 6);
    }
    // Repaints when the part under the mouse or the emphasis changes, not on every move.
    if ((anz != oldAnz || tr_mult != oldMult) && OnPaint) OnPaint();
}

// Zooms about the cursor. Returns false, with the view unchanged, when the cursor is outside the
// viewport or the scale would leave its limits.
bool TViewCamera::MouseWheel(std::int32_t delta, TShiftState Shift, std::int32_t X, std::int32_t Y) {
    if (OnGetZoomKoeff)
        OnGetZoomKoeff();
    else
        wheel_koeff = 1.2;
    const std::int32_t vx = FViewport[0], vy = FViewport[1], vw = FViewport[2], vh = FViewport[3];
    const std::int32_t row = ClientHeight - Y;
    if (!(vx <= X && X <= vx + vw && vy <= row && row <= vy + vh)) return false;
    // One wheel notch is 120; Ctrl halves the effect. With a factor of 1.2, a notch of +120 gives
    // 1.2^-1 = 0.83, or 0.91 with Ctrl, and the model grows.
    const double steps = -delta / (Shift.Contains(ssCtrl) ? 240.0 : 120.0);
    const double f = static_cast<float>(std::pow(wheel_koeff, steps));
    const double pp = PixelScale();
    // Checked before anything is changed, so a refused zoom leaves no trace.
    if (pp * f > 1e9 || pp * f < MinPixelScale) return false;
    // A parallel volume shallower than 100 pixels' worth of units is deepened, so that zooming out
    // does not leave it a thin slice.
    if (!FViewOptions.Perspective && vFar - vNear < 100 * pp) {
        vFar += 100 * pp;
        vNear = -vFar;
    }
    vRight *= f;
    vLeft *= f;
    vTop *= f;
    vBottom *= f;
    // Keeps the point under the cursor in place. With the cursor 100 pixels right of the centre,
    // 0.4 units per pixel and f = 0.5, rx is -50 and the target moves 20 units right. The point 40
    // units from the old target is 20 from the new one, again 100 pixels at 0.2.
    const double rx = (X - vx - vw / 2.0) * (f - 1);
    const double ry = (row - vy - vh / 2.0) * (f - 1);
    if (FViewOptions.Mode2D) {
        dx -= pp * rx;
        dy -= pp * ry;
        dz = 0;
    } else {
        const TVector3D m = Vec3DAdd(Vec3DScale(FViewXVector, pp * rx), Vec3DScale(FViewYVector, pp * ry));
        dx -= m.x;
        dy -= m.y;
        dz -= m.z;
        CenterDistance *= f;
        RecomputeFrustum();
    }
    UpdateView();
    AddChanges();
    // The zoom changes the view without a mouse move, so the listener is given the point afresh.
    if (ViewMouseMove) {
        const TVector3D P = ViewPointToDepthPoint(X, Y);
        ViewMouseMove(EventSender, Shift, X, Y, P.x, P.y, P.z);
    }
    WheelZoom = true;
    if (OnWheelZoom) OnWheelZoom();
    return true;
}

// --- settings and history ------------------------------------------------------------------------

TViewSettings TViewCamera::GetSettings() const {
    // The choice of snapping and the grid's size and type are not copied, so undo leaves them
    // alone.
    const TViewOptions& o = FViewOptions;
    TViewSettings s;
    s.dx = dx;
    s.dy = dy;
    s.dz = dz;
    s.AngleX = Anglex;
    s.AngleY = Angley;
    s.PersAngle = o.PersAngle;
    s.vNear = vNear;
    s.vFar = vFar;
    s.vLeft = vLeft;
    s.vRight = vRight;
    s.vTop = vTop;
    s.vBottom = vBottom;
    s.CenterDistance = CenterDistance;
    s.Min_vNear = Min_vNear;
    s.ViewOrient = FViewOrientation;
    s.FColor = Vector4FToColor(FoneColor, false);
    s.FColorT = Vector4FToColor(FoneColorT, false);
    s.FColorB = Vector4FToColor(FoneColorB, false);
    s.TxtColor = TextColor;
    s.TxtColorG = TextColorG;
    s.gradient = ShowGradient;
    // Despite its name this field carries Mode, where true means shaded; SetVPSettings reads it
    // back the same way.
    s.wiremode = o.Mode;
    s.silhuette = o.Silhouette;
    s.hiddenlines = o.HiddenLines;
    s.perspective = o.Perspective;
    s.ShowInfo = o.ShowInformation;
    s.Fill = o.Fill;
    s.MultiSampling = o.Multisampling;
    s.Transparency = o.TransparentMode;
    s.ShowAxes = o.ShowAxes;
    s.ShowTextNodes = o.ShowTextNodes;
    s.ShowLS = o.ShowLineStyles;
    s.ShowLW = o.ShowLineWeights;
    s.ShowGrid = o.ShowGrid;
    s.Mode2D = o.Mode2D;
    s.AnimateRotation = AnimateRotation;
    s.UseClipVolume = o.UseClipVolume;
    s.NaviCubeLocation = NC_location;
    return s;
}

// Applies a record, from undo, redo or the caller. The orientation is worked out from the angles,
// not taken from ViewOrient, and angles near a named view are set exactly to it. The record's
// left, right and bottom are not used: the view may have another shape now, so the width comes
// from vTop and the present aspect.
void TViewCamera::SetVPSettings(const TViewSettings& s, bool add_changes) {
    dx = s.dx;
    dy = s.dy;
    dz = s.dz;
    double ax = s.AngleX, ay = s.AngleY;
    if (ax > 360 - AngleMatch) ax -= 360;
    TViewOrientation o = voCustom;
    // -90 and 270 are the same tilt and are brought to -90: a record with 270 for both angles
    // becomes -90, -90 and counts as voRight.
    const bool ayDown = Near(ay, -90) || Near(ay, 270);
    if (Near(ax, 0)) {
        ax = 0;
        if (Near(ay, 0)) {
            ay = 0;
            o = voTop;
        } else if (Near(ay, 180)) {
            ay = 180;
            o = voBottom;
        } else if (ayDown) {
            ay = -90;
            o = voFront;
        }
    } else if (Near(ax, 90)) {
        ax = 90;
        if (ayDown) ay = -90, o = voLeft;
    } else if (Near(ax, 180)) {
        ax = 180;
        if (ayDown) ay = -90, o = voBack;
    } else if (Near(ax, -90) || Near(ax, 270)) {
        ax = -90;
        if (ayDown) ay = -90, o = voRight;
    } else if (Near(ax, 45)) {
        ax = 45;
        if (Near(ay, -45)) ay = -45, o = voIso;
    }
    Anglex = static_cast<float>(ax);
    Angley = static_cast<float>(ay);
    vNear = s.vNear;
    vFar = s.vFar;
    vTop = s.vTop;
    vBottom = -vTop;
    vRight = vTop * FViewOptions.Aspect;
    vLeft = -vRight;
    CenterDistance = s.CenterDistance;
    Min_vNear = static_cast<float>(s.Min_vNear);
    FViewOptions.PersAngle = s.PersAngle;
    RecomputeFrustum();
    FViewOptions.VPSize = FViewOptions.Perspective ? 2 * pTop : 2 * vTop;
    RefreshScale();
    SetViewOrientation(o);
    FoneColor = ColorToVector4F(s.FColor);
    FoneColorT = ColorToVector4F(s.FColorT);
    FoneColorB = ColorToVector4F(s.FColorB);
    // Backgrounds are opaque whatever the conversion from a colour gave.
    FoneColor.w = FoneColorT.w = FoneColorB.w = 1;
    TextColor = s.TxtColor;
    TextColorG = s.TxtColorG;
    ShowGradient = s.gradient;
    TViewOptions& vo = FViewOptions;
    vo.Mode = s.wiremode;
    vo.Mode2D = s.Mode2D;
    vo.Perspective = s.perspective;
    vo.ShowInformation = s.ShowInfo;
    vo.Fill = s.Fill;
    vo.TransparentMode = s.Transparency;
    // A record may come from a view that could multisample; here it is switched on if this one
    // can.
    vo.Multisampling = s.MultiSampling && MultiSamplePossible;
    vo.ShowAxes = s.ShowAxes;
    NC_location = s.NaviCubeLocation;
    vo.ShowTextNodes = s.ShowTextNodes;
    vo.ShowLineStyles = s.ShowLS;
    vo.ShowLineWeights = s.ShowLW;
    vo.ShowGrid = s.ShowGrid;
    vo.UseClipVolume = s.UseClipVolume;
    SetRenderModeButtons(s.wiremode, s.hiddenlines);
    AnimateRotation = s.AnimateRotation;
    // Undo and redo pass false: a new step here would cut off the records still to be redone.
    if (add_changes) AddChanges();
    // Before the view is ready the state is stored, and a later UpdateView puts it into effect.
    if (IsReady) UpdateView();
}

// tag holds the thumb position of the previous call and is updated here, so each bar needs its
// own. Returns the position the thumb should take; codes not listed change nothing.
std::int32_t TViewCamera::Scroll(TScrollCode code, std::int32_t position, std::int32_t& tag,
                                 const TVector3D& lineStep) {
    double lines = 0;
    switch (code) {
        case scLineUp: lines = -1; break;
        case scLineDown: lines = 1; break;
        case scPageUp: lines = -10; break;
        case scPageDown: lines = 10; break;
        // Dragging moves by the distance since the last event, so many small moves add up to the
        // whole.
        case scTrack: lines = position - tag; break;
        case scEndScroll: break;
        default: return tag;
    }
    if (code != scTrack && code != scEndScroll) {
        const std::int32_t step = std::abs(lines) > 1 ? 10 : 1;
        // The thumb stops at the ends of its range but the target still moves by the full step.
        // From 50 a page down gives 60 and a move of ten lines.
        position = std::clamp(tag + (lines < 0 ? -step : step), 0, ScrollRange);
    }
    if (lines != 0) {
        dx += lines * lineStep.x;
        dy += lines * lineStep.y;
        dz += lines * lineStep.z;
    }
    tag = position;
    UpdateView();
    // A drag becomes one history step, added when scEndScroll arrives.
    if (code != scTrack) AddChanges();
    return position;
}

std::int32_t TViewCamera::HScrollBarScroll(TScrollCode code, std::int32_t position, std::int32_t& tag) {
    // Across the view in the model's plan: the depth of the target stays.
    const double k = Step * FViewOptions.Aspect;
    // Step is a tenth of the view's height, so k is a tenth of its width, and a page of ten lines
    // moves by one full width.
    return Scroll(code, position, tag, {FViewXVector.x * k, FViewXVector.y * k, 0});
}

std::int32_t TViewCamera::VScrollBarScroll(TScrollCode code, std::int32_t position, std::int32_t& tag) {
    // The thumb runs downwards, the view up.
    return Scroll(code, position, tag, Vec3DScale(FViewYVector, -Step));
}

// AS_Index is the entry of the present state. Records after it are dropped before the new one is
// added: with five records and the index at 2, records 0 to 2 stay and the new one becomes 3.
void TViewCamera::AddChanges() {
    ++AS_Index;
    SettingsStack.resize(static_cast<std::size_t>(AS_Index));
    SettingsStack.push_back(GetSettings());
}

// Record 0 is the earliest state and cannot be undone.
void TViewCamera::UndoChanges() {
    if (AS_Index <= 0) return;
    --AS_Index;
    SetVPSettings(SettingsStack[static_cast<std::size_t>(AS_Index)], false);
}

void TViewCamera::RedoChanges() {
    // The size is made signed first; with an empty history an unsigned size - 1 would wrap to a
    // huge number.
    if (AS_Index >= static_cast<std::int32_t>(SettingsStack.size()) - 1) return;
    ++AS_Index;
    SetVPSettings(SettingsStack[static_cast<std::size_t>(AS_Index)], false);
}

}  // namespace cvp
