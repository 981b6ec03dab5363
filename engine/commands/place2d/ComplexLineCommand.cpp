/*
 * Draws a chain of straight runs and arcs point by point and registers it as one element at the
 * end. Mouse and key events arrive through the handlers set in the constructor: data points extend
 * the chain, pointer moves update the rubber-band line, arc and guides, and Finish turns the
 * collected pieces into a line, line string, arc, shape or complex element. FStep tells which
 * point is expected and FSegment which kind of piece it makes; points holds the vertices of the
 * straight run under way. Switching the kind, undoing a step and closing the contour all rebuild
 * this shared state, so that the next data point continues from last_point.
 */
#include "engine/commands/place2d/ComplexLineCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/place2d/PlaceLineStringCommand.h"
#include "engine/elements/PLComplexChain.h"
#include "engine/elements/PLComplexShape.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLLineString.h"
#include "engine/elements/PLShape.h"
#include "infrastructure/uloc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cvp {

using namespace commands;

namespace {

constexpr const char* StartVertexPrompt = "Укажите начальную вершину";
constexpr const char* NextVertexPrompt = "Укажите следующую вершину или Сброс для завершения";
constexpr const char* ArcCentrePrompt = "Укажите центр дуги";
constexpr const char* ArcAnglePrompt = "Укажите величину угла";

// Angle from a to b counter-clockwise about n, in radians from 0 up to a full turn. Cross and dot
// product scale alike, so the vectors need no unit length. For a = (1,0,0), b = (0,-1,0), n =
// (0,0,1) atan2 gives -90 degrees, returned as 270. Vectors too short to have a direction give 0.
double AngleAbout(const TVector3D& a, const TVector3D& b, const TVector3D& n) {
    if (Len(a) * Len(b) <= LengthTolerance) return 0;
    double t = std::atan2(Dot(Cross(a, b), Unit(n)), Dot(a, b));
    if (t < 0) t += TwoPi;
    return t;
}

void Dashed(TPLElement& e, bool colour0) {
    // Works on a copy, so the application's current attributes stay as the user set them.
    TAppGraphicAttributes ga = App().GAttributes;
    ga.LineWidth = 1;
    ga.LineStyle = 61166;
    if (colour0) ga.Color = 0;
    e.SetGraphicAttributes(ga);
}

template <class T>
std::unique_ptr<T> WithAttributes(std::unique_ptr<T> e) {
    e->SetGraphicAttributes(App().GAttributes);
    return e;
}

TVector3DArray VerticesOf(const TPLinearElement& e) {
    TVector3DArray v;
    for (int i = 0; i < e.VertexCount(); ++i) v.push_back(e.GetVertex(i));
    return v;
}

}  // namespace

TPlaceComplexLine::TPlaceComplexLine() {
    // The coordinates here are placeholders; the first data point puts the helpers in place. The
    // command owns them and hands plain pointers to the dynamic list, so the list is cleared when
    // a chain ends.
    dynam_line = WithAttributes(std::make_unique<TPLLine>(TVector3D{0, 0, 0}, TVector3D{0, 0, 1}));
    dynam_arc = TPLCurve::Arc({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1, 1, 0, 360);
    Dashed(*dynam_arc, false);
    a_line1 = std::make_unique<TPLLine>(TVector3D{0, 0, 0}, TVector3D{0, 0, 1});
    Dashed(*a_line1, true);
    a_line2 = std::make_unique<TPLLine>(TVector3D{0, 0, 0}, TVector3D{0, 0, 1});
    Dashed(*a_line2, true);

    auto& loc = LocStrings();
    auto panel = std::make_unique<TPanel>();
    FPanel = panel.get();
    // Stored settings are clamped to the items of the lists, as seg and vt serve as item indexes
    // and seg is cast to the segment type.
    const int seg = std::clamp(static_cast<int>(NumberSetting("SegmentType", 0)), 0, 1);
    const int vt = std::clamp(static_cast<int>(NumberSetting("VertexType", 0)), 0, 2);
    vertex_param = NumberSetting("VertexParameter", 1);
    FPanel->SegmentTypeCB = {{loc.L("Линия"), loc.L("Дуга")}, seg, true};
    FPanel->VertexTypeCB = {{loc.L("Острая"), loc.L("Скругление"), loc.L("Усечение")}, vt, true};
    // Both fields edit the same parameter, and at most one of them shows, depending on the vertex
    // type.
    FPanel->ParamCE = {vertex_param, true, vt == 1};
    FPanel->ChamferCE = {vertex_param, true, vt == 2};
    // The box starts disabled and is enabled while the contour can be closed.
    FPanel->ClosureChB = {loc.L("Замкнуть элемент"), BoolSetting("CloseContour", true), false};
    FPanel->AddList(loc.L("Тип сегмента"), FPanel->SegmentTypeCB, [this](int i) { SegmentTypeChosen(i); });
    FPanel->AddList(loc.L("Тип вершины"), FPanel->VertexTypeCB, [this](int i) { VertexTypeChosen(i); });
    const auto paramEntered = [this](double v) {
        // A negative entry loses its sign and both fields get the result: -5 shows as 5 in each.
        vertex_param = std::abs(v);
        FPanel->ParamCE.Value = FPanel->ChamferCE.Value = vertex_param;
    };
    FPanel->AddNumber(loc.L("Радиус"), FPanel->ParamCE, paramEntered);
    FPanel->AddNumber(loc.L("Длина"), FPanel->ChamferCE, paramEntered);
    FPanel->AddCheck("", FPanel->ClosureChB, [this](bool c) { ClosureClick(c); });
    FPanel->FillHost.Adopt();
    // FPanel was taken before this move and serves to reach the panel's fields afterwards.
    SetUserForm(std::move(panel));
    FSegment = static_cast<TSegmentType>(seg);

    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnDeactivateCommand = [this] { Deactivate(); };
    ev.OnDataMBDown = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        DataPoint(v, pt);
    };
    ev.OnMouse_Move = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        MouseMove(v, pt);
    };
    ev.OnReset = [this](bool&) {
        // The first reset ends the chain and keeps what was drawn; a reset with no chain begun
        // removes the command.
        if (Started())
            Finish(false);
        else
            App().Listener().RemoveCommand(CommandId());
    };
    ev.OnPaint = [this](IView* v, bool&) { Paint(v); };
    ev.OnChangeMode = [this](bool&) {
        SwitchMode();
        // SwitchMode changes FSegment but not the list, so the shown item is set here.
        FPanel->SegmentTypeCB.ItemIndex = static_cast<int>(FSegment);
    };
    ev.OnUndo = [this](bool& brk) { brk = UndoStep(); };
    ev.OnChangeCS = [this] {
        // While an arc is being swept its normal must stay perpendicular to X, so new axes are not
        // taken over in that step.
        if (FSegment == TSegmentType::Arc && FStep != TChainStep::ArcEnd)
            if (TDrawAssistant* da = ActiveDrawAid()) N = da->Axe_Z();
    };
    ev.OnChangeGraphicAttributes = [this] {
        for (auto& e : elements) e->SetGraphicAttributes(App().GAttributes);
        dynam_line->SetGraphicAttributes(App().GAttributes);
    };
}

TPlaceComplexLine::~TPlaceComplexLine() = default;

void TPlaceComplexLine::Activate() {
    CM().ClearDList();
    FCursors.Push(PlaceIdleCursor);
    Prompt(StartVertexPrompt);
}

void TPlaceComplexLine::Deactivate() {
    // Finish pops the rubber cursor, so it has to run before the idle cursor is popped below.
    if (Started()) Finish(false);
    CM().ClearDList();
    FCursors.Pop();
}

// A cast of a null pointer gives null, so having no last piece counts as not an arc.
bool TPlaceComplexLine::LastIsArc() const { return dynamic_cast<const TPLCurve*>(LastPiece()) != nullptr; }

// The arc runs from angle 0, along X, to endDeg. EndDeg is kept because MouseMove compares the
// next angle with it.
void TPlaceComplexLine::SetArc(double endDeg) {
    EndDeg = endDeg;
    dynam_arc->SetParams(C, V3F(N), V3F(X), R, R, 0, EndDeg, false);
}

// d points from the centre to the start of the arc, so C + X * R gives that start again. Callers
// check first that d is longer than the tolerance, since Unit needs a direction.
void TPlaceComplexLine::ArcAbout(const TVector3D& centre, const TVector3D& d) {
    C = centre;
    R = Len(d);
    X = Unit(d);
}

double TPlaceComplexLine::SweepTo(const TVector3D& u) const { return AngleAbout(X, u, N) * 180 / std::numbers::pi; }

// Preview for the step in which the centre is still sought: a whole dashed circle about C.
void TPlaceComplexLine::FullCircle() {
    dynam_arc->SetParams(C, V3F(N), V3F(X), R, R, 0, 360, true);
    EndDeg = 360;
    Dashed(*dynam_arc, false);
}

void TPlaceComplexLine::GuidesTo(const TVector3D& p) {
    a_line1->SetEndPoint(p);
    a_line2->SetEndPoint(p);
}

// The enabled state of the box records that closing is on offer, so withdrawing does its work
// once. A data point is taken as closing when the box is also checked.
void TPlaceComplexLine::OfferClosing(bool possible) {
    if (possible) {
        FPanel->ClosureChB.Enabled = true;
        if (FPanel->ClosureChB.Checked) {
            FClosureAcceptWaiting = true;
            FPanel->FillHost.ShowWithForm();
        }
    } else if (FPanel->ClosureChB.Enabled) {
        FClosureAcceptWaiting = false;
        FPanel->ClosureChB.Enabled = false;
        FPanel->FillHost.SetVisible(false);
    }
}

void TPlaceComplexLine::DataPoint(IView* view, TVector3D& pt) {
    // Must be taken before last_point is overwritten: it leads from the new point to the old end
    // of the chain. The closing flag is likewise saved before OfferClosing can clear it.
    const TVector3D d = last_point - pt;
    const bool closing = FClosureAcceptWaiting;
    // A closing point is the chain's first point, so that the contour meets its start.
    last_point = closing ? start_point : pt;
    last_frame = ActiveFrame(view);
    if (FSegment == TSegmentType::Line) {
        // With a single piece the closing point is not stored: points A, B, C become a shape of
        // those three vertices. With several pieces it is added, so that the last straight run
        // really ends at the start.
        const bool single = elements.size() <= 1;
        if (!(closing && single)) points.push_back(last_point);
        dynam_line->SetStartPoint(last_point);
        dynam_line->SetEndPoint(last_point);
        if (FStep == TChainStep::Start) {
            if (TDrawAssistant* da = ActiveDrawAid()) da->SetRotateOnDP(true);
            FCursors.Push(PlaceRubberCursor);
            CM().AddDynamicElement(dynam_line.get(), true);
            Prompt(NextVertexPrompt);
            start_point = last_point;
            FStep = TChainStep::Next;
            App().Listener().DynamicDraw = true;
        } else if (!(closing && single)) {
            // The piece grows with the run: two points add a line, the third replaces it by a line
            // string, and later ones are appended to that. The cast below holds because a run of
            // more than three points already ends in a line string.
            if (points.size() == 2) {
                elements.push_back(WithAttributes(std::make_unique<TPLLine>(points[0], points[1])));
            } else if (points.size() == 3) {
                elements.back() = WithAttributes(std::make_unique<TPLLineString>(points));
            } else if (points.size() > 3) {
                static_cast<TPLLineString&>(*elements.back()).AddVertex(last_point);
            }
        }
        if (closing) {
            Finish(true);
            return;
        }
        OfferClosing(false);
        FClosureAcceptWaiting = false;
        CM().DrawAll();
        return;
    }
    if (FStep == TChainStep::Start) {
        if (TDrawAssistant* da = ActiveDrawAid()) da->SetRotateOnDP(true);
        FCursors.Push(PlaceRubberCursor);
        N = last_frame.N;
        C = last_point;
        FullCircle();
        CM().AddDynamicElement(dynam_arc.get(), true);
        GuidesTo(last_point);
        CM().AddDynamicElement(a_line1.get(), true);
        CM().AddDynamicElement(a_line2.get(), true);
        start_point = last_point;
        points = {last_point};
        FStep = TChainStep::Next;
        App().Listener().DynamicDraw = true;
        Prompt(ArcCentrePrompt);
        return;
    }
    if (FStep == TChainStep::Next) {
        if (Len(d) < LengthTolerance) {
            // A centre on the end of the chain gives no radius. The point is refused and
            // last_point, overwritten above, is put back to the chain's end.
            last_point = points.empty() ? start_point : points.back();
            return;
        }
        ArcAbout(pt, d);
        a_line1->SetStartPoint(C);
        a_line2->SetStartPoint(C);
        a_line1->SetEndPoint(C + X * R);
        last_point = C + X * R;  // the arc starts at the end of the chain
        FStep = TChainStep::ArcEnd;
        TDrawAssistant* da = ActiveDrawAid();
        // The normal is needed before SetArc and before the axes are turned towards the arc's
        // start.
        N = da ? da->Axe_Z() : last_frame.N;
        SetArc(0);
        dynam_arc->SetGraphicAttributes(App().GAttributes);
        if (da) {
            da->SetAngleMode();
            // Holds the drawing plane while the angle is given; it is released when the arc is
            // complete.
            da->FixPlane(true);
            da->Orient(X, Cross(N, X));
        }
        Prompt(ArcAnglePrompt);
        return;
    }
    // The point gives a direction, not the end itself. With C at the origin, X = (1,0,0), N =
    // (0,0,1) and R = 2, a point (0,5,0) gives a sweep of 90 degrees and the end (0,2,0).
    const TVector3D u = Unit(pt - C);
    if (Len(u) < LengthTolerance) return;
    auto arc = TPLCurve::Arc(C, V3F(X), V3F(N), R, R, 0, SweepTo(u));
    arc->SetGraphicAttributes(App().GAttributes);
    elements.push_back(std::move(arc));
    FStep = TChainStep::Next;
    last_point = C + u * R;
    if (TDrawAssistant* da = ActiveDrawAid()) {
        // Turns the axes so that the first lies along the arc's tangent at its end and the second
        // points to the centre, which lets the next piece continue smoothly.
        da->Orient(Cross(-u, N), -u);
        da->SetOrigin(last_point);
        da->FixPlane(false);
    }
    // pt is the event's own point; writing it back gives the caller the end on the circle instead
    // of the place clicked.
    pt = last_point;
    if (closing) {
        Finish(true);
        return;
    }
    OfferClosing(false);
    Prompt(ArcCentrePrompt);
    FClosureAcceptWaiting = false;
    // A straight run that follows starts from the end of this arc.
    points = {last_point};
    C = last_point;
    FullCircle();
    GuidesTo(last_point);
    CM().DrawAll();
}

void TPlaceComplexLine::MouseMove(IView* view, const TVector3D& P) {
    if (!Started()) return;
    bool possible = false;
    if (FSegment == TSegmentType::Line) {
        dynam_line->SetEndPoint(P);
        // Closing needs more than one piece or three points; returning to the start after a single
        // segment would enclose nothing.
        possible = Vec3DEqualTol(P, start_point, PointTolerance) && (elements.size() > 1 || points.size() >= 3);
    } else if (FStep == TChainStep::Next) {
        const TVector3D d = last_point - P;
        // With the pointer on the end of the chain there is no radius, so the last circle stays.
        if (Len(d) > LengthTolerance) {
            ArcAbout(P, d);
            FullCircle();
        }
        a_line1->SetStartPoint(P);
        a_line2->SetStartPoint(P);
    } else {
        const TVector3D u = Unit(P - C);
        if (Len(u) > LengthTolerance) {
            const double a = SweepTo(u);
            // A jump of more than half a turn means the pointer passed back over the arc's start.
            // From EndDeg 10 to an angle of 350 the difference is 340, so the normal flips and the
            // arc becomes 10 degrees the other way.
            if (a - EndDeg > 180) {
                // The pointer went round the other way: so does the arc.
                N = -N;
                SetArc(360 - a);
            } else {
                SetArc(a);
            }
            a_line2->SetEndPoint(C + u * R);
            // Tests the arc's end, not the pointer, which may be far from the circle.
            possible = Vec3DEqualTol(dynam_arc->EndPoint(), start_point, PointTolerance);
        }
    }
    OfferClosing(possible);
    (void)view;
}

// Expects a chain that was begun, because it pops the rubber cursor pushed at the first point.
// Without any pieces it registers nothing and just resets the state for a new chain.
void TPlaceComplexLine::Finish(bool closed) {
    Unsnap();
    if (TDrawAssistant* da = ActiveDrawAid()) da->SetRotateOnDP(false);
    TCADApplication& app = App();
    if (elements.size() > 1) {
        std::vector<std::unique_ptr<TPLElement>> contour;
        // The pieces are moved out, so elements holds null pointers until it is cleared below.
        for (auto& e : elements) contour.push_back(std::move(e));
        if (closed) {
            auto shape = std::make_unique<TPLComplexShape>();
            shape->AddContour(contour, false);
            RegisterNewElement("Создание составного контура", std::move(shape));
        } else {
            auto chain = std::make_unique<TPLComplexChain>();
            chain->AddContour(contour);
            RegisterNewElement("Создание составной линии", std::move(chain));
        }
    } else if (elements.size() == 1) {
        std::unique_ptr<TPLinearElement> e = std::move(elements.front());
        // Arcs and single lines are sorted out first and registered as they are, closed or not;
        // what remains is a line string, which becomes a shape when closed.
        if (dynamic_cast<TPLCurve*>(e.get())) {
            RegisterNewElement("Создание дуги", std::move(e));
        } else if (dynamic_cast<TPLLine*>(e.get())) {
            RegisterNewElement("Создание отрезка", std::move(e));
        } else if (closed) {
            RegisterNewElement("Создание контура",
                               std::make_unique<TPLShape>(VerticesOf(*e), app.GAttributes.FillType));
        } else {
            RegisterNewElement("Создание ломаной линии", std::move(e));
        }
    }
    points.clear();
    elements.clear();
    CM().ClearDList();
    CM().DrawAll();
    FCursors.Pop();
    FStep = TChainStep::Start;
    app.Listener().DynamicDraw = false;
    FullCircle();
    GuidesTo(last_point);
    FPanel->ClosureChB.Enabled = false;
    FClosureAcceptWaiting = false;
    FPanel->FillHost.SetVisible(false);
    Prompt(StartVertexPrompt);
}

// Flips the kind of segment even before a chain is begun. The branches below read the old kind and
// step, so FSegment and FStep change after them.
void TPlaceComplexLine::SwitchMode() {
    CM().ClearDList();
    if (Started()) {
        if (FSegment == TSegmentType::Line) {
            // to arcs
            TDrawAssistant* da = ActiveDrawAid();
            N = da ? da->Axe_Z() : last_frame.N;
            C = last_point;
            FullCircle();
            CM().AddDynamicElement(dynam_arc.get(), true);
            GuidesTo(last_point);
            CM().AddDynamicElement(a_line1.get(), true);
            CM().AddDynamicElement(a_line2.get(), true);
            Prompt(ArcCentrePrompt);
        } else {
            TDrawAssistant* da = ActiveDrawAid();
            // Drops an arc whose end was not yet given and goes back to the end of the last
            // finished piece.
            if (TPLinearElement* last = LastPiece()) {
                last_point = last->EndPoint();
                if (LastIsArc()) {
                    points = {last_point};
                    // The axes need turning back here if the centre was already given, since that
                    // step had aimed them at the arc's start.
                    if (FStep == TChainStep::ArcEnd && da) {
                        const TVector3D t = V3(static_cast<TPLCurve*>(last)->TangentAtParameter(1));
                        da->Orient(t, Cross(da->Axe_Z(), t));
                    }
                } else {
                    // Loading the vertices lets the next point extend this piece: after a line of
                    // two vertices it makes the third and turns the line into a line string.
                    points = VerticesOf(*last);
                    if (da && points.size() >= 2) {
                        const TVector3D t = Unit(points.back() - points[points.size() - 2]);
                        da->Orient(t, Cross(da->Axe_Z(), t));
                    }
                }
            } else {
                points = {last_point};
                if (FStep == TChainStep::ArcEnd && da) da->Orient(last_frame.X, last_frame.Y);
            }
            dynam_line->SetStartPoint(last_point);
            dynam_line->SetEndPoint(last_point);
            CM().AddDynamicElement(dynam_line.get(), true);
            Prompt(NextVertexPrompt);
        }
    }
    FSegment = FSegment == TSegmentType::Line ? TSegmentType::Arc : TSegmentType::Line;
    App().Listener().RepeatDynam();
    if (FStep == TChainStep::ArcEnd) FStep = TChainStep::Next;
}

void TPlaceComplexLine::SegmentTypeChosen(int index) {
    // SwitchMode toggles, so choosing the kind already in use must stop here or it would select
    // the other one.
    if (index < 0 || index > 1 || static_cast<TSegmentType>(index) == FSegment) return;
    FPanel->SegmentTypeCB.ItemIndex = index;
    SwitchMode();
}

void TPlaceComplexLine::VertexTypeChosen(int index) {
    if (index < 0 || index > 2) return;
    FPanel->VertexTypeCB.ItemIndex = index;
    FPanel->ParamCE.Visible = index == 1;
    FPanel->ChamferCE.Visible = index == 2;
}

void TPlaceComplexLine::ClosureClick(bool checked) {
    FPanel->ClosureChB.Checked = checked;
    // Checking the box shows the fill settings just while closing is on offer.
    FPanel->FillHost.SetVisible(checked && FPanel->ClosureChB.Enabled);
}

// Takes back the last vertex or arc and returns whether there was something to undo. With a first
// point and no pieces it ends the chain; with no chain begun it returns false.
bool TPlaceComplexLine::UndoStep() {
    if (elements.empty()) {
        if (!Started()) return false;
        Finish(false);
        CM().DrawAll();
        return true;
    }
    TPLinearElement& last = *elements.back();
    const bool arc = LastIsArc();
    // After an arc, points holds just the arc's end, so the count is 1 and the whole arc is
    // removed.
    const int count = arc ? static_cast<int>(points.size()) : last.VertexCount();
    TVector3D e, x;
    if (count <= 2) {
        // The piece goes entirely, so the chain now ends at e, its start. x becomes the direction
        // there: that of the piece before at its end, or of the removed piece itself if it was the
        // first.
        e = last.StartPoint();
        if (elements.size() == 1) {
            if (auto* c = dynamic_cast<TPLCurve*>(&last))
                x = V3(c->TangentAtParameter(0));
            else
                x = last.EndPoint() - last.StartPoint();
        } else {
            TPLinearElement& before = *elements[elements.size() - 2];
            if (auto* c = dynamic_cast<TPLCurve*>(&before))
                x = V3(c->TangentAtParameter(1));
            else
                x = before.EndPoint() - before.GetVertex(before.VertexCount() - 2);
        }
        elements.pop_back();
    } else if (count == 3) {
        // Both vertices are copied out before the assignment below destroys the line string they
        // come from.
        const TVector3D v0 = last.GetVertex(0);
        e = last.GetVertex(1);
        elements.back() = WithAttributes(std::make_unique<TPLLine>(v0, e));
        x = e - v0;
    } else {
        auto& ls = static_cast<TPLLineString&>(last);
        // With four vertices, number 3 is removed, the chain ends at number 2, and x runs from
        // number 1 to number 2.
        ls.RemoveVertex(count - 1);
        e = ls.GetVertex(count - 2);
        x = e - ls.GetVertex(count - 3);
    }
    // The run under way is the last straight piece, or starts afresh at the end.
    if (TPLinearElement* p = LastPiece(); p && !LastIsArc() && FSegment == TSegmentType::Line)
        points = VerticesOf(*p);
    else
        points = {e};
    if (TDrawAssistant* da = ActiveDrawAid()) {
        da->SetOrigin(e);
        // Without a usable direction the current X axis is kept; a direction along the Z axis
        // leaves the axes unturned, as it gives no second axis.
        x = Len(x) < PointTolerance ? da->Axe_X() : Unit(x);
        const TVector3D y = Cross(da->Axe_Z(), x);
        if (Len(y) > PointTolerance) da->Orient(x, Unit(y));
    }
    if (FSegment == TSegmentType::Line) {
        dynam_line->SetStartPoint(e);
    } else {
        // Fits the preview circle through the new chain end about the old centre; if the two
        // coincide, the former radius and direction stay.
        R = Len(e - C) > LengthTolerance ? Len(e - C) : R;
        X = Len(e - C) > LengthTolerance ? Unit(e - C) : X;
        if (TDrawAssistant* da = ActiveDrawAid()) N = da->Axe_Z();
        FullCircle();
        GuidesTo(e);
        // An arc that waited for its end is given up, and the next point is a centre again.
        FStep = TChainStep::Next;
    }
    last_point = e;
    CM().DrawAll();
    return true;
}

void TPlaceComplexLine::Paint(IView* view) {
    // The pieces are not registered until Finish, so the command draws them itself in each view.
    if (!view || elements.empty()) return;
    TViewOptions& vo = view->ViewOptions();
    const TRenderSettings& rs = App().DrawRenderSettings();
    for (auto& e : elements) {
        if (vo.ConstructionMode)
            e->DrawConstruction(rs, vo, false, false);
        else
            e->Draw(rs, vo, false, false);
    }
}

void RegisterComplexLineCommand(TCommandManager& cm) {
    cm.RegisterCommand(
        TCommandDef::CreateCommandDef(CommandClassOf<TPlaceComplexLine>(), "Place ComplexLine", "Создание элементов",
                                      LocStrings().L("Создание составной линии"), true),
        true);
    // The names and defaults match those the constructor passes when it reads the settings, and
    // have to stay the same in both places.
    AddSetting(cm, "SegmentType", 0);
    AddSetting(cm, "VertexType", 0);
    AddSetting(cm, "VertexParameter", 1.0);
    AddSetting(cm, "CloseContour", 1);
}

}  // namespace cvp
