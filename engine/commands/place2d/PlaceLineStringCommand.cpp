/*
 * Turns data points into polylines, rectangles and regular polygons and registers each finished
 * element in the drawing. Each constructor hooks lambdas to the command's events, reads the stored
 * settings and builds the panel; the first data point starts a preview, pointer moves reshape it,
 * and finishing registers the result and clears the preview. Progress lives in `points_number` for
 * the polyline and in `FStep` for the other two, and the handlers choose their branch by it.
 * Starting pushes the rubber cursor over the idle one, so ending pops once. Previews stay owned by
 * the command while the dynamic list holds raw pointers.
 */
#include "engine/commands/place2d/PlaceLineStringCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/common/VectorSupport.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLLineString.h"
#include "engine/elements/PLShape.h"
#include "engine/geometry/PG_Polyline.h"
#include "infrastructure/uloc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cvp {

using namespace commands;

namespace {

// The pointer this close to the first vertex in every coordinate offers closing the polyline.
constexpr double VertexTolerance = 1e-5;

constexpr const char* StartVertexPrompt = "Укажите начальную вершину";
constexpr const char* NextVertexPrompt = "Укажите следующую вершину или Сброс для завершения";
constexpr const char* StartPointPrompt = "Укажите начальную точку";

// Takes and returns ownership, so it can wrap a `make_unique` call in one expression.
template <class T>
std::unique_ptr<T> WithAttributes(std::unique_ptr<T> e) {
    e->SetGraphicAttributes(App().GAttributes);
    return e;
}

// Replaces the vertices inside the existing geometry and keeps its fill. The shape object stays
// the same, so the pointer held by the dynamic list remains valid while the preview changes.
void SetShapeVertices(TPLShape& s, TVector3DArray v) {
    TPG_Polyline* g = s.PolylineGeometry();
    g->SetData(std::move(v), g->Fill(), true);
}

}  // namespace

// === polyline ====================================================================================

TPlaceLineString::TPlaceLineString() {
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnDeactivateCommand = [this] { Deactivate(); };
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) { DataPoint(pt); };
    ev.OnMouse_Move = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) { MouseMove(pt); };
    // The first reset ends the polyline and leaves the command running; a reset with nothing
    // started removes the command.
    ev.OnReset = [this](bool& brk) {
        brk = true;
        if (FStarted)
            Finish(false);
        else
            App().Listener().RemoveCommand(CommandId());
    };
    ev.OnPaint = [this](IView* v, bool&) { Paint(v); };
    ev.OnChangeGraphicAttributes = [this] { ApplyAttributes(); };
    // The mode change acts as a click on the join box, so the panel and `JoinLines` stay in step.
    ev.OnChangeMode = [this](bool&) { JoinClick(!JoinLines); };
    ev.OnUndo = [this](bool& brk) { brk = UndoVertex(); };

    // The end points are placeholders; the first data point moves both before the line goes into
    // the dynamic list.
    dline = WithAttributes(std::make_unique<TPLLine>(TVector3D{0, 0, 0}, TVector3D{0, 0, 1}));

    auto& loc = LocStrings();
    auto panel = std::make_unique<TPanel>();
    // The raw pointer is taken before the panel is moved into `SetUserForm`, since the handlers go
    // on using it afterwards.
    FPanel = panel.get();
    JoinLines = BoolSetting("JoinSegments", true);
    FPanel->JoinChB = {loc.L("Объединять сегменты"), JoinLines, true};
    // The box starts disabled: closing is offered once the pointer comes back to the first vertex.
    FPanel->ClosureChB = {loc.L("Замкнуть элемент"), BoolSetting("CloseContour", true), false};
    FPanel->AddCheck("", FPanel->JoinChB, [this](bool c) { JoinClick(c); });
    FPanel->AddCheck("", FPanel->ClosureChB, [this](bool c) { ClosureClick(c); });
    FPanel->FillHost.Adopt();
    SetUserForm(std::move(panel));
}

TPlaceLineString::~TPlaceLineString() = default;

void TPlaceLineString::Activate() {
    CM().ClearDList();
    FCursors.Push(PlaceIdleCursor);
    Prompt(StartVertexPrompt);
}

void TPlaceLineString::Deactivate() {
    CM().ClearDList();
    FCursors.Pop();
    StoreSetting("CloseContour", FPanel->ClosureChB.Checked ? 1 : 0);
    StoreSetting("JoinSegments", JoinLines ? 1 : 0);
}

// Reads the vertices back from the element under construction. A single point has no element yet,
// so it comes from `start_point`; with no points the result is empty.
TVector3DArray TPlaceLineString::Vertices() const {
    TVector3DArray v;
    if (!temp_elem) {
        if (points_number >= 1) v.push_back(start_point);
        return v;
    }
    for (int i = 0; i < temp_elem->VertexCount(); ++i) v.push_back(temp_elem->GetVertex(i));
    return v;
}

// The element's type grows with the count: one point has just the rubber band, two make a
// `TPLLine`, three a `TPLLineString`, and later points are appended to that string. `UndoVertex`
// walks the same ladder down, so a change to one needs the same change in the other.
void TPlaceLineString::DataPoint(const TVector3D& pt) {
    last_point = pt;
    ++points_number;
    TCADApplication& app = App();
    if (points_number == 1) {
        // Both ends start on the click, so the band has zero length until the pointer moves.
        dline->SetStartPoint(last_point);
        dline->SetEndPoint(last_point);
        CM().AddDynamicElement(dline.get(), true);
        FCursors.Push(PlaceRubberCursor);
        app.Listener().DynamicDraw = true;
        start_point = last_point;
        Prompt(NextVertexPrompt);
        FStarted = true;
        if (TDrawAssistant* da = ActiveDrawAid()) da->SetRotateOnDP(true);
    } else if (points_number == 2) {
        temp_elem = WithAttributes(std::make_unique<TPLLine>(start_point, last_point));
    } else if (points_number == 3) {
        // The band's start is still the previous click here, as it is moved at the end of this
        // method. After clicks A, B and C the array is {A, B, C}.
        TVector3DArray v{start_point, dline->StartPoint(), last_point};
        temp_elem = WithAttributes(std::make_unique<TPLLineString>(std::move(v)));
    } else {
        // The closing click is counted but not added as a vertex. With A, B, C placed and a fourth
        // click on A, `Finish` still finds three vertices in `temp_elem` and makes a shape of
        // three, without a doubled corner.
        if (FClosureAcceptWaiting && FPanel->ClosureChB.Checked && JoinLines) {
            Finish(true);
            return;
        }
        // The cast holds because the third point replaced the single line with a line string.
        static_cast<TPLLineString&>(*temp_elem).AddVertex(last_point);
        FPanel->ClosureChB.Enabled = false;
    }
    // The band now runs from the newest vertex; the third point and the undo both depend on this.
    dline->SetStartPoint(last_point);
}

void TPlaceLineString::MouseMove(const TVector3D& pt) {
    if (!FStarted) return;
    dline->SetEndPoint(pt);
    // Closing needs joined segments and at least three vertices, since two cannot enclose an area.
    if (!JoinLines || points_number < 3) return;
    if (Vec3DEqualTol(dline->EndPoint(), start_point, VertexTolerance)) {
        FPanel->ClosureChB.Enabled = true;
        if (FPanel->ClosureChB.Checked) {
            FClosureAcceptWaiting = true;
            FPanel->FillHost.ShowWithForm();
        }
    } else if (FPanel->ClosureChB.Enabled) {
        // The pointer has left the first vertex, so the offer is withdrawn. Testing `Enabled`
        // first keeps this from repeating on each later move.
        FClosureAcceptWaiting = false;
        FPanel->ClosureChB.Enabled = false;
        FPanel->FillHost.SetVisible(false);
    }
}

// Registers what has been drawn, if there are at least two vertices, and returns the command to
// waiting for a first vertex. A single point registers nothing, which lets `UndoVertex` use this
// as its way to cancel.
void TPlaceLineString::Finish(bool closed) {
    TCADApplication& app = App();
    FStarted = false;
    Unsnap();
    // Copied before `temp_elem` is moved out or reset, because `Vertices` reads from it.
    const TVector3DArray v = Vertices();
    const std::size_t n = v.size();
    if (n >= 2) {
        std::vector<std::unique_ptr<TPLElement>> made;
        std::string op = "Создание отрезка";
        // Unjoined segments become n - 1 separate lines: four vertices give three, passed together
        // in one registration under one operation name.
        if (!JoinLines && n >= 3) {
            for (std::size_t i = 0; i + 1 < n; ++i) made.push_back(std::make_unique<TPLLine>(v[i], v[i + 1]));
        } else if (n == 2) {
            // The preview line itself becomes the drawing's element, so ownership passes on and
            // `temp_elem` is left null.
            made.push_back(std::move(temp_elem));
        } else if (closed) {
            // A closed outline needs a different type from the line string, so a new shape is
            // built from the copied vertices with the current fill type.
            made.push_back(std::make_unique<TPLShape>(v, app.GAttributes.FillType));
            op = "Создание контура";
        } else {
            made.push_back(std::move(temp_elem));
            op = "Создание ломаной линии";
        }
        RegisterNewElements(op, std::move(made));
    }
    // Releases the element in the cases that built new ones; where it was moved out this does
    // nothing.
    temp_elem.reset();
    CM().ClearDList();
    app.Listener().DynamicDraw = false;
    if (TDrawAssistant* da = ActiveDrawAid()) da->SetRotateOnDP(false);
    points_number = 0;
    FCursors.Pop();
    FClosureAcceptWaiting = false;
    FPanel->ClosureChB.Enabled = false;
    FPanel->FillHost.SetVisible(false);
    Prompt(StartVertexPrompt);
    CM().DrawAll();
}

// Takes back the last vertex and returns true, or returns false when there is none. Undoing the
// first vertex cancels the whole polyline.
bool TPlaceLineString::UndoVertex() {
    if (points_number == 0) return false;
    if (points_number == 1) {
        Finish(false);
        return true;
    }
    TVector3DArray v = Vertices();
    v.pop_back();
    if (points_number == 2) {
        temp_elem.reset();
    } else if (points_number == 3) {
        // `v` has already lost its last vertex, so its two remaining points rebuild the single
        // line.
        temp_elem = WithAttributes(std::make_unique<TPLLine>(v[0], v[1]));
    } else {
        // Vertex indices start at 0, so with five points the last one is index 4.
        static_cast<TPLLineString&>(*temp_elem).RemoveVertex(points_number - 1);
    }
    // At least one vertex is left here, since the counts 0 and 1 returned earlier.
    const TVector3D last = v.back();
    dline->SetStartPoint(last);
    if (TDrawAssistant* da = ActiveDrawAid()) {
        da->SetOrigin(last);
        // Turns the drawing aid along the segment that is now last, with Y taken as Z x X.
        // Coinciding vertices, or a segment along the aid's Z, give no usable axis and leave its
        // orientation as it was.
        if (v.size() >= 2) {
            TVector3D x = last - v[v.size() - 2];
            if (Len(x) > PointTolerance) {
                x = Unit(x);
                TVector3D y = Cross(da->Axe_Z(), x);
                if (Len(y) > PointTolerance) da->Orient(x, Unit(y));
            }
        }
    }
    last_point = last;
    --points_number;
    CM().DrawAll();
    return true;
}

// The dynamic list holds just the rubber band, so the segments already placed are drawn here.
void TPlaceLineString::Paint(IView* view) {
    if (!temp_elem || !view) return;
    TViewOptions& vo = view->ViewOptions();
    const TRenderSettings& rs = App().DrawRenderSettings();
    if (vo.ConstructionMode)
        temp_elem->DrawConstruction(rs, vo, false, false);
    else
        temp_elem->Draw(rs, vo, false, false);
}

void TPlaceLineString::ApplyAttributes() {
    if (temp_elem) temp_elem->SetGraphicAttributes(App().GAttributes);
    dline->SetGraphicAttributes(App().GAttributes);
}

void TPlaceLineString::JoinClick(bool checked) {
    FPanel->JoinChB.Checked = checked;
    JoinLines = checked;
    FPanel->ClosureChB.Enabled = JoinLines;
    FPanel->FillHost.SetVisible(JoinLines && FPanel->ClosureChB.Checked);
}

void TPlaceLineString::ClosureClick(bool checked) {
    FPanel->ClosureChB.Checked = checked;
    FPanel->FillHost.SetVisible(checked);
}

// === rectangle ===================================================================================

TPlaceRectangle::TPlaceRectangle() {
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] {
        FCursors.Push(PlaceIdleCursor);
        Prompt(StartPointPrompt);
    };
    ev.OnDeactivateCommand = [this] {
        StoreSetting("RectanglePlaceMethod", Rotated ? 1 : 0);
        CM().ClearDList();
        FCursors.Pop();
    };
    ev.OnDataMBDown = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        DataPoint(v, pt);
    };
    ev.OnMouse_Move = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        MouseMove(v, pt);
    };
    ev.OnReset = [this](bool&) {
        if (Started())
            Abandon();
        else
            App().Listener().RemoveCommand(CommandId());
    };
    ev.OnChangeGraphicAttributes = [this] {
        if (Started() && drect) drect->SetGraphicAttributes(App().GAttributes);
    };
    Rotated = NumberSetting("RectanglePlaceMethod", 0) > 0;
    auto& loc = LocStrings();
    auto panel = std::make_unique<TPanel>();
    FPanel = panel.get();
    FPanel->cbxPlaceMethod = {{loc.L("Ортогонально"), loc.L("Повернутый")}, Rotated ? 1 : 0, true};
    FPanel->AddList(loc.L("Способ"), FPanel->cbxPlaceMethod, [this](int i) { MethodCloseUp(i); });
    FPanel->FillHost.Adopt();
    FPanel->FillHost.ShowWithForm();
    SetUserForm(std::move(panel));
}

TPlaceRectangle::~TPlaceRectangle() = default;

// An index outside the list is ignored. Changing the method drops a rectangle in progress, because
// the two methods read the steps differently.
void TPlaceRectangle::MethodCloseUp(int index) {
    if (index < 0 || index > 1) return;
    FPanel->cbxPlaceMethod.ItemIndex = index;
    Rotated = index == 1;
    if (Started()) Abandon();
}

// `drect` must exist before this call, and it must outlive its entry in the dynamic list: `Finish`
// and `Abandon` clear the list before they reset the pointer.
void TPlaceRectangle::StartPlacement() {
    CM().AddDynamicElement(drect.get(), true);
    FCursors.Push(PlaceRubberCursor);
    App().Listener().DynamicDraw = true;
    FStep = TRectangleStep::SecondPoint;
}

void TPlaceRectangle::DataPoint(IView* view, const TVector3D& pt) {
    if (FStep == TRectangleStep::FirstPoint) {
        start_point = pt;
        // The rectangle lies in the plane of the click: the drawing aid's when it is active, else
        // the view's.
        const TClickFrame f = ActiveFrame(view);
        ax = Unit(f.X);
        ay = Unit(f.Y);
        // A provisional size for the first preview; the first `Update` replaces all four vertices.
        const double size = Rotated ? 0.001 : 1.0;
        drect = TPLShape::Rectangle(pt, V3F(ax), V3F(ay), size, size, TFillType::None);
        drect->SetGraphicAttributes(App().GAttributes);
        StartPlacement();
        if (Rotated) {
            Prompt("Укажите длину элемента и направление оси X");
            if (TDrawAssistant* da = ActiveDrawAid()) da->SetRotateOnDP(true);
        } else {
            Prompt("Укажите противоположную точку");
        }
        return;
    }
    // Applies to the second and third points alike: a click on the first corner is ignored and the
    // step stays.
    if (Len(pt - start_point) <= LengthTolerance) return;
    if (Rotated && FStep == TRectangleStep::SecondPoint) {
        // Runs while the step is still `SecondPoint`, so that vertex 1 becomes the end of the
        // first edge, which is read back below.
        Update(view, pt);
        // The width runs across the first edge in the plane of the click.
        const TVector3D n = ActiveFrame(view).N;
        const TVector3D edge = drect->GetVertex(1) - start_point;
        const TVector3D across = Unit(Cross(n, edge));
        // An edge along the normal gives no perpendicular; the axis from the first click then
        // stays.
        if (Len(across) > 0) ay = across;
        FStep = TRectangleStep::ThirdPoint;
        Prompt("Укажите ширину элемента и направление оси Y");
        return;
    }
    // `Update` picks its branch by `FStep`, so the step is reset after it.
    Update(view, pt);
    FStep = TRectangleStep::FirstPoint;
    Finish();
}

void TPlaceRectangle::MouseMove(IView* view, const TVector3D& pt) {
    if (Started() && Len(pt - start_point) > LengthTolerance) Update(view, pt);
}

// Rebuilds all four corners from the first corner and the pointer, by method and step. Callers
// first make sure that the pointer is farther than `LengthTolerance` from the first corner.
void TPlaceRectangle::Update(IView*, const TVector3D& pt) {
    const TVector3D d = pt - start_point;
    TVector3DArray v(4);
    v[0] = start_point;
    if (!Rotated) {
        // Projecting on both axes drops any offset from the plane. With the corner at the origin,
        // axes along X and Y and the pointer at (3, 2, 5), the corners are (0, 0, 0), (3, 0, 0),
        // (3, 2, 0) and (0, 2, 0).
        const TVector3D dx = ax * Dot(ax, d), dy = ay * Dot(ay, d);
        v[1] = start_point + dx;
        v[2] = start_point + dx + dy;
        v[3] = start_point + dy;
    } else if (FStep == TRectangleStep::SecondPoint) {
        // The rectangle is folded flat, with corners in coinciding pairs, so it shows as the first
        // edge alone.
        v[1] = start_point + d;
        v[2] = v[1];
        v[3] = start_point;
    } else {
        // The first edge is fixed by now, and just the pointer's offset along `ay` counts. For an
        // edge from the origin to (4, 0, 0), `ay` along Y and the pointer at (1, 3, 0), the width
        // is (0, 3, 0) and the far corner (4, 3, 0).
        const TVector3D w = Proj(ay, d);
        v[1] = drect->GetVertex(1);
        v[2] = v[1] + w;
        v[3] = start_point + w;
    }
    SetShapeVertices(*drect, std::move(v));
}

void TPlaceRectangle::Finish() {
    FCursors.Pop();
    TVector3DArray v;
    for (int i = 0; i < drect->Count(); ++i) v.push_back(drect->GetVertex(i));
    // A new shape is made from the preview's vertices, since the preview was created without a
    // fill; this one takes the current fill type.
    RegisterNewElement("Создание прямоугольника", std::make_unique<TPLShape>(std::move(v), App().GAttributes.FillType));
    Prompt(StartPointPrompt);
    App().Listener().DynamicDraw = false;
    CM().ClearDList();
    drect.reset();
    if (TDrawAssistant* da = ActiveDrawAid()) {
        da->SetRotateOnDP(false);
        da->Stop();
    }
    CM().DrawAll();
}

// The same clean-up as `Finish` with nothing registered; the command stays active and waits for a
// first corner.
void TPlaceRectangle::Abandon() {
    CM().ClearDList();
    FCursors.Pop();
    App().Listener().DynamicDraw = false;
    Prompt(StartPointPrompt);
    if (TDrawAssistant* da = ActiveDrawAid()) {
        da->SetRotateOnDP(false);
        da->Stop();
    }
    FStep = TRectangleStep::FirstPoint;
    drect.reset();
}

// === polygon =====================================================================================

TVector3DArray RegularPolygonVertices(TPolygonMethod method, int sides, double radius, const TVector3D& p0,
                                      const TVector3D& p, const TVector3D& normal) {
    // The vertices lie on a circle about `c` with radius `r`, at angles measured from `u` towards
    // `w`. The method decides the centre, the radius and the starting angle `a0`; the loop is
    // common to all three.
    TVector3DArray v;
    if (Len(p - p0) <= LengthTolerance || sides < 3) return v;
    const double step = 2 * std::numbers::pi / sides;
    TVector3D c = p0, u, w;
    double r = 0, a0 = 0;
    if (method == TPolygonMethod::BySide) {
        const double l = Len(p - p0);
        // An edge of length l spans the angle 2*pi/n at the centre, so r = l / (2 sin(pi/n)), and
        // the centre lies r cos(pi/n) from the edge's midpoint, on the side of normal x d. A
        // square on the edge (0, 0) to (2, 0) with the normal along +Z gets r = 1.414 and the
        // centre (1, 1).
        r = l * 0.5 / std::sin(std::numbers::pi / sides);
        const TVector3D d = Unit(p - p0);
        c = Vec3DMidPoint(p0, p) + Cross(normal, d) * (r * std::cos(std::numbers::pi / sides));
        u = Unit(p - c);
    } else {
        // A given radius above the tolerance wins, and `p` then sets just the direction; otherwise
        // the distance to `p` is the radius.
        r = radius > LengthTolerance ? radius : Len(p - p0);
        u = Unit(p - p0);
        if (method == TPolygonMethod::Circumscribed) {
            // Here the edges touch the circle, so the vertices lie farther out, at r / cos(pi/n),
            // and the half-step turn puts an edge's midpoint towards `p`. A square about a unit
            // circle with `p` along X has its vertices at (±1, ±1) and touches the circle at (1,
            // 0).
            r /= std::cos(std::numbers::pi / sides);
            a0 = std::numbers::pi / sides;
        }
    }
    w = Cross(normal, u);
    // The last pass makes a full turn, so without the half step the list ends at the vertex
    // towards `p`. For the square on an edge above, the order is (2, 2), (0, 2), (0, 0), (2, 0).
    for (int k = 1; k <= sides; ++k) {
        const double a = a0 + k * step;
        v.push_back(c + (u * std::cos(a) + w * std::sin(a)) * r);
    }
    return v;
}

TPlacePolygon::TPlacePolygon() {
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] {
        FCursors.Push(PlaceIdleCursor);
        Prompt(StartPointPrompt);
    };
    ev.OnDeactivateCommand = [this] {
        StoreSetting("PolygonPlaceMethod", static_cast<int>(pl_method));
        StoreSetting("PolygonEdgesNumber", e_number);
        StoreSetting("PolygonCircleRadius", c_radius);
        CM().ClearDList();
        FCursors.Pop();
    };
    ev.OnDataMBDown = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        DataPoint(v, pt);
    };
    ev.OnMouse_Move = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        if (Started()) Update(pt);
    };
    ev.OnReset = [this](bool&) {
        if (Started())
            Abandon();
        else
            App().Listener().RemoveCommand(CommandId());
    };
    ev.OnChangeGraphicAttributes = [this] {
        if (Started() && dshape) dshape->SetGraphicAttributes(App().GAttributes);
    };
    // Clamped before the cast so that a stored number outside the list cannot become an unknown
    // method.
    pl_method = static_cast<TPolygonMethod>(std::clamp(static_cast<int>(NumberSetting("PolygonPlaceMethod", 0)), 0, 2));
    e_number = std::clamp(static_cast<int>(NumberSetting("PolygonEdgesNumber", 3)), 3, 1000);
    c_radius = std::abs(NumberSetting("PolygonCircleRadius", 0));
    auto& loc = LocStrings();
    auto panel = std::make_unique<TPanel>();
    FPanel = panel.get();
    FPanel->cbxPlaceMethod = {
        {loc.L("Вписанный"), loc.L("Описанный"), loc.L("По стороне")}, static_cast<int>(pl_method), true};
    FPanel->seEdges = {static_cast<double>(e_number), true, true, 3, 1000, 0};
    // The radius has no part in building on an edge, so its edit is disabled for that method.
    FPanel->ceRadius = {c_radius, pl_method != TPolygonMethod::BySide, true};
    FPanel->AddList(loc.L("Способ"), FPanel->cbxPlaceMethod, [this](int i) { MethodCloseUp(i); });
    FPanel->AddInteger(loc.L("Количество сторон"), FPanel->seEdges, [this](int v) { EdgesChanged(v); });
    FPanel->AddNumber(loc.L("Радиус"), FPanel->ceRadius, [this](double v) { RadiusEntered(v); });
    FPanel->FillHost.Adopt();
    FPanel->FillHost.ShowWithForm();
    SetUserForm(std::move(panel));
}

TPlacePolygon::~TPlacePolygon() = default;

void TPlacePolygon::MethodCloseUp(int index) {
    if (index < 0 || index > 2) return;
    pl_method = static_cast<TPolygonMethod>(index);
    FPanel->cbxPlaceMethod.ItemIndex = index;
    FPanel->ceRadius.Enabled = pl_method != TPolygonMethod::BySide;
    if (Started()) Abandon();
}

// Writes the clamped value back to the panel, so a typed 2 shows as 3. The minimum matters because
// fewer than three sides yield no vertices.
void TPlacePolygon::EdgesChanged(int value) {
    e_number = std::clamp(value, 3, 1000);
    FPanel->seEdges.Value = e_number;
    App().Listener().RepeatDynam();
}

// Zero is kept and means that the pointer gives the radius.
void TPlacePolygon::RadiusEntered(double value) {
    c_radius = std::abs(value);
    FPanel->ceRadius.Value = c_radius;
    App().Listener().RepeatDynam();
}

void TPlacePolygon::DataPoint(IView* view, const TVector3D& pt) {
    if (FStep == TPolygonStep::FirstPoint) {
        start_point = pt;
        const TClickFrame f = ViewFrame(view);
        n = f.N;
        // This shape just starts the preview, so a radius below 1 is raised to 1 here; the first
        // successful `Update` computes the real vertices from `c_radius`.
        dshape = TPLShape::RegularPolygon(pt, V3F(f.X), V3F(n), e_number,
                                          pl_method != TPolygonMethod::BySide ? std::max(c_radius, 1.0) : 1.0,
                                          pl_method == TPolygonMethod::Inscribed, TFillType::None);
        // Without a shape the step stays at `FirstPoint`, and the next click begins again.
        if (!dshape) return;
        dshape->SetGraphicAttributes(App().GAttributes);
        CM().AddDynamicElement(dshape.get(), true);
        FCursors.Push(PlaceRubberCursor);
        App().Listener().DynamicDraw = true;
        FStep = TPolygonStep::SecondPoint;
        Prompt("Укажите длину элемента и направление оси X");
        return;
    }
    // A second click on the first point gives no vertices, so the polygon stays in progress and
    // waits for another.
    if (Update(pt)) Finish();
}

// Returns false and leaves the preview as it was when the point is too close to the first one. It
// needs `dshape`, which exists from the first click until `Finish` or `Abandon`.
bool TPlacePolygon::Update(const TVector3D& pt) {
    TVector3DArray v = RegularPolygonVertices(pl_method, e_number, c_radius, start_point, pt, n);
    if (v.empty()) return false;
    SetShapeVertices(*dshape, std::move(v));
    return true;
}

void TPlacePolygon::Finish() {
    FStep = TPolygonStep::FirstPoint;
    FCursors.Pop();
    TVector3DArray v;
    // Copied from the preview, which the closing click has just updated, before it is released
    // below.
    for (int i = 0; i < dshape->Count(); ++i) v.push_back(dshape->GetVertex(i));
    RegisterNewElement("Создание многоугольника", std::make_unique<TPLShape>(std::move(v), App().GAttributes.FillType));
    Prompt(StartPointPrompt);
    App().Listener().DynamicDraw = false;
    CM().ClearDList();
    dshape.reset();
    if (TDrawAssistant* da = ActiveDrawAid()) da->Stop();
    CM().DrawAll();
}

// Drops the preview before anything is registered; both a reset and a change of method come here.
void TPlacePolygon::Abandon() {
    CM().ClearDList();
    FCursors.Pop();
    App().Listener().DynamicDraw = false;
    Prompt(StartPointPrompt);
    if (TDrawAssistant* da = ActiveDrawAid()) da->Stop();
    FStep = TPolygonStep::FirstPoint;
    dshape.reset();
}

// === registration ================================================================================

void RegisterLineStringCommands(TCommandManager& cm) {
    auto& loc = LocStrings();
    // Registers one command under its key; the description is localised, while the key is passed
    // as it is.
    const auto def = [&](const TPLCommandClass* cls, const char* key, const char* desc) {
        cm.RegisterCommand(TCommandDef::CreateCommandDef(cls, key, "Создание элементов", loc.L(desc), true), true);
    };
    def(CommandClassOf<TPlaceLineString>(), "Place Polyline", "Создание ломаной линии");
    // The names must match those that the constructors read and the deactivation handlers store.
    // The defaults repeat the constructors' fallback values, so a change belongs in both places.
    AddSetting(cm, "JoinSegments", 1);
    AddSetting(cm, "CloseContour", 1);
    def(CommandClassOf<TPlaceRectangle>(), "Place Rectangle", "Создание прямоугольника");
    AddSetting(cm, "RectanglePlaceMethod", 0);
    def(CommandClassOf<TPlacePolygon>(), "Place Polygon", "Создание многоугольника");
    AddSetting(cm, "PolygonPlaceMethod", 0);
    AddSetting(cm, "PolygonEdgesNumber", 3);
    AddSetting(cm, "PolygonCircleRadius", 0);
}

}  // namespace cvp
