/*
 * Runs the measuring command as a small state machine driven by listener events, with the current
 * mode deciding which handlers act. Activation labels the form's rows and then either waits for
 * data points (distance) or starts a pick with a filter suited to the mode. Handlers put formatted
 * results into a shared array of strings, or the extents into a range, and ShowMeasureValues
 * copies them to the form. The key-in either switches a running command to another mode or creates
 * a new one, whose mode has to be set before it is added.
 */
#include "engine/commands/view/MeasureCommand.h"

#include "engine/annotation/StylesManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/view/InspectionFormat.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Polyline.h"
#include "infrastructure/uloc.h"
#include "platform/Utf8.h"
#include "platform/gl/GLApi.h"

#include <cmath>
#include <numbers>

namespace cvp {

using namespace commands;

namespace {

constexpr std::int32_t DistanceIdleCursor = 9;
constexpr std::int32_t DistanceChainCursor = 7;
// Gives a line that has only its start point a second, slightly different end, so it is not of
// zero length before the cursor moves.
const TVector3D Nudge{PointTolerance, 0, 0};

struct TModeRows {
    const char* Description;
    const char* Caption;
    std::vector<std::pair<const char*, int>> Rows;  // label, unit kind (0 none, 1 U, 2 "°", 3 "кв U", 4 "куб U")
    int Height;
};

// The table is indexed by the enum value, so its entries must stand in the order of TMeasureType:
// mRadius is 3 and takes the fourth entry. The number of rows in an entry must also agree with the
// count ShowMeasureValues writes for that mode.
const TModeRows& RowsOf(TMeasureType t) {
    static const TModeRows rows[] = {
        {"Измерение расстояния между точками",
         "Измерение расстояния",
         {{"Последнее расстояние:", 1}, {"Всего расстояние:", 1}, {"dX:", 1}, {"dY:", 1}, {"dZ:", 1}},
         135},
        {"Измерение угла между прямыми", "Измерение угла", {{"Угол:", 2}}, 35},
        {"Измерение длины элемента",
         "Измерение длины",
         {{"Длина:", 1}, {"Уклон к пл-ти OXY:", 0}, {"Уклон к пл-ти OXZ:", 0}, {"Уклон к пл-ти OYZ:", 0}},
         110},
        {"Измерение радиуса/диаметра",
         "Измерение радиуса",
         {{"Радиус1:", 1}, {"Диаметр1:", 1}, {"Радиус2:", 1}, {"Диаметр2:", 1}},
         110},
        {"Измерение площади элемента", "Измерение площади поверхности", {{"Площадь элемента:", 3}}, 35},
        {"Измерение габаритов",
         "Измерение габаритов",
         {{"dX:", 1},
          {"dY:", 1},
          {"dZ:", 1},
          {"Координата Xmin:", 1},
          {"Координата Xmax:", 1},
          {"Координата Ymin:", 1},
          {"Координата Ymax:", 1},
          {"Координата Zmin:", 1},
          {"Координата Zmax:", 1}},
         245},
        {"Измерение объёма элемента", "Измерение объёма поверхности", {{"Объём элемента:", 4}}, 35},
    };
    return rows[t];
}

TElementTypeSet AreaKinds() {
    return {etShape,
            etCurve,
            etBSpline,
            etComplexShape,
            etSphere,
            etSlab,
            etConic,
            etTorus,
            etCell,
            etExtrudedElement,
            etRevolvedElement,
            etKM3TCell,
            etRectell,
            etPrism,
            etKR3TCell,
            etKW3TCell,
            etPattern,
            etBSplineSurface,
            etPyramid,
            etTransitionElement,
            etMesh};
}

// The area kinds without etShape, etCurve, etBSpline, etComplexShape and etPattern.
TElementTypeSet VolumeKinds() {
    return {etSphere,
            etSlab,
            etConic,
            etTorus,
            etCell,
            etExtrudedElement,
            etRevolvedElement,
            etKM3TCell,
            etRectell,
            etPrism,
            etKR3TCell,
            etKW3TCell,
            etBSplineSurface,
            etPyramid,
            etTransitionElement,
            etMesh};
}

// Climbs the owner chain to the element that has no owner; an element without one is returned
// itself, and null gives null.
TPLElement* TopOwnerOf(TPLElement* e) {
    while (e && e->Owner()) e = e->Owner();
    return e;
}

}  // namespace

TMeasureCommand::TMeasureCommand()
    : dist_linestr(std::make_unique<TPG_Polyline>()), dist_line(std::make_unique<TPG_Line>()) {
    TPLEvents& ev = Events();
    ev.OnDataMBDown = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        MeasureDataPoint(v, pt);
    };
    ev.OnDeactivateCommand = [this] { MeasureDeactivate(); };
    ev.OnActivateCommand = [this] { MeasureActivate(); };
    ev.OnPickElement = [this] { MeasurePickElement(); };
    ev.OnMouse_Move = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        MeasureMouseMove(v, pt);
    };
    ev.OnDrawDynamics = [this](IView* v, bool&) { MeasureDrawDynamics(v); };
    ev.OnReset = [this](bool&) { MeasureReset(); };
    ev.OnAfterPaint = [this](IView*, bool&) { MeasureAfterPaint(); };
    auto form = std::make_unique<TMeasureForm>();
    // The raw pointer is taken before the move, because SetUserForm takes over ownership and the
    // local pointer is empty afterwards.
    FForm = form.get();
    SetUserForm(std::move(form));
}

// Defaulted here and not in the header, where TPG_Polyline and TPG_Line are only forward declared:
// unique_ptr needs the complete types to delete them.
TMeasureCommand::~TMeasureCommand() = default;

void TMeasureCommand::SwitchMode(TMeasureType t) {
    // Has to run before mtype changes, since it looks at the old mode to decide between popping
    // the cursor and ending the pick.
    MeasureDeactivate();
    mtype = t;
    ShowMeasureValues();
    MeasureActivate();
}

void TMeasureCommand::MeasureActivate() {
    TCADApplication& app = App();
    TMeasureForm& f = *FForm;
    // Hides the rows of the previous mode; without this, going from the nine rows of mRange to the
    // single row of mAngle would leave eight stale ones visible.
    f.ClearForm();
    // The unit shown when there is no styles manager to give the master unit's short name.
    std::string u = "мм";
    if (TStylesManager* sm = app.AppStyles.StylesManager) u = sm->Units.Master.ShortName;
    const TModeRows& m = RowsOf(mtype);
    auto& loc = LocStrings();
    app.Listener().ACDescription = loc.L(m.Description);
    f.SetCaption(loc.L(m.Caption));
    // The panel that shows the form takes the caption of the mode (it was docked before activation).
    if (app.Listener().ActiveCommand() == this && app.CommandManager().AddUserPanelProcedure)
        app.CommandManager().AddUserPanelProcedure(UserPanelDock, f.Caption(), &f, true, false);
    for (std::size_t i = 0; i < m.Rows.size(); ++i) {
        std::string unit;
        switch (m.Rows[i].second) {
            case 1: unit = u; break;
            case 2: unit = "°"; break;
            case 3: unit = "кв " + u; break;
            case 4: unit = "куб " + u; break;
            default: break;
        }
        f.SetAddParamControls(static_cast<int>(i), loc.L(m.Rows[i].first), unit);
    }
    f.PanelHeight = m.Height;
    // ClearForm has emptied the values above, so they are written again once the rows are
    // labelled.
    ShowMeasureValues();
    if (mtype == mDistance) {
        // Distance mode keeps exactly one cursor of its own on the stack: this one, or the chain
        // cursor that replaces it after the first point. MeasureDeactivate relies on that and pops
        // once.
        FCursors.Push(DistanceIdleCursor);
        app.CommandManager().CommandMessage("Укажите начальную точку");
        return;
    }
    switch (mtype) {
        case mAngle: stype = stLinearSegment; break;
        case mRadius: stype = stConicCurve; break;
        // The base's filter narrows what can be picked, but the handler still checks the geometry
        // type with a dynamic_cast before using it.
        case mElement: stype = st2DGeometry; break;
        case mArea:
            stype = stAll;
            FPickFilter = AreaKinds();
            break;
        case mRange: stype = stAll; break;
        case mVolume:
            stype = stAll;
            FPickFilter = VolumeKinds();
            break;
        case mDistance: break;
    }
    StartPick(true, "", false);
}

void TMeasureCommand::MeasureDeactivate() {
    TCADApplication& app = App();
    if (mtype == mDistance)
        FCursors.Pop();
    else if (FPickMode)
        EndPick();
    app.CommandManager().DrawAll();
}

// Writes the leading strings of the shared array to the form, as many as the mode has rows.
// Extents are the exception: they are kept as numbers in rng and formatted here, sizes first and
// then the limits, so Xmin 10 and Xmax 35 give 25 in the first row.
void TMeasureCommand::ShowMeasureValues() {
    TMeasureForm& f = *FForm;
    auto copy = [&](int n) {
        for (int i = 0; i < n; ++i) f.SetValue(i, values[static_cast<std::size_t>(i)]);
    };
    switch (mtype) {
        case mDistance: copy(5); break;
        case mElement:
        case mRadius: copy(4); break;
        case mAngle:
        case mArea:
        case mVolume: copy(1); break;
        case mRange: {
            const double v[9] = {rng.Xmax - rng.Xmin,
                                 rng.Ymax - rng.Ymin,
                                 rng.Zmax - rng.Zmin,
                                 rng.Xmin,
                                 rng.Xmax,
                                 rng.Ymin,
                                 rng.Ymax,
                                 rng.Zmin,
                                 rng.Zmax};
            for (int i = 0; i < 9; ++i) f.SetValue(i, InspectionNumber(v[i]));
            break;
        }
    }
}

// Vertex of the picked geometry in model coordinates. Temporary geometry is used as it stands;
// other geometry goes through the element's RecalcVertex3D. Geometry that is not linear gives a
// default vector.
TVector3D TMeasureCommand::ModelVertex(int index) const {
    const auto* lg = dynamic_cast<const TP_LinearGeometry*>(PickedGeometry);
    if (!lg) return {};
    const TVector3D v = lg->GetVertex(index);
    return IsTempGeometry(PickedGeometry) ? v : PickedElement->RecalcVertex3D(v, PickedGeometry);
}

void TMeasureCommand::MeasurePickElement() {
    if (!PickedElement) return;
    const TRenderSettings& rs = App().DrawRenderSettings();
    // Rows a mode does not fill must come out blank, not with the result of the previous pick.
    values.fill({});
    switch (mtype) {
        case mAngle: {
            const TVector3D d = ModelVertex(1) - ModelVertex(0);
            // An angle needs two picks. The first only stores its direction and returns without
            // touching the form; the second computes the angle and clears the flag, so the third
            // pick starts a new pair.
            if (!ElementPicked) {
                t_v1 = d;
                ElementPicked = true;
                return;
            }
            t_v2 = d;
            // Radians to degrees: pi/2 becomes 90.
            Ang = Vec3DAngle(t_v1, t_v2) * 180 / std::numbers::pi;
            ElementPicked = false;
            values[0] = InspectionNumber(Ang);
            break;
        }
        case mRadius: {
            const auto* conic = dynamic_cast<const TPG_ConicCurve*>(PickedGeometry);
            if (!conic) return;
            Rad1 = conic->Radius1();
            Rad2 = conic->Radius2();
            values[0] = InspectionNumber(Rad1);
            values[1] = InspectionNumber(2 * Rad1);
            // A circle fills only the first two rows: radius 50 gives 50 and 100. Radii 50 and 30
            // give 50, 100, 30 and 60.
            if (Rad2 != Rad1) {
                values[2] = InspectionNumber(Rad2);
                values[3] = InspectionNumber(2 * Rad2);
            }
            break;
        }
        case mElement: {
            const auto* lg = dynamic_cast<const TP_LinearGeometry*>(PickedGeometry);
            if (!lg) return;
            Len = lg->GetLength();
            values[0] = InspectionNumber(Len);
            if (!lg->Curved()) {
                const int n = lg->VertsCount();
                int i0 = 0, i1 = 1;
                // A plain line always uses vertices 0 and 1. Other geometry uses the picked
                // segment, and the modulo closes it: with 4 vertices, segment 3 runs from vertex 3
                // to vertex 0.
                if (!dynamic_cast<const TPG_Line*>(lg) && n > 0) {
                    i0 = SegmentIndex;
                    i1 = (SegmentIndex + 1) % n;
                }
                const TVector3D p1 = ModelVertex(i0), p2 = ModelVertex(i1);
                const double d = Vec3DDistance(p1, p2);
                // Guards the divisions below; for a shorter segment the slopes stay blank. From
                // (0,0,0) to (30,0,40) the distance is 50 and the slopes are 0.8, 0 and 0.6. The
                // sign follows the direction from p1 to p2.
                if (d > LengthTolerance) {
                    // The slope to a plane is the direction cosine of the axis normal to it.
                    values[1] = InspectionNumber((p2.z - p1.z) / d);
                    values[2] = InspectionNumber((p2.y - p1.y) / d);
                    values[3] = InspectionNumber((p2.x - p1.x) / d);
                }
            }
            break;
        }
        case mArea: values[0] = InspectionNumber(PickedElement->Area()); break;
        case mRange: {
            // Extents are those of the outermost owner, while area and volume are asked of the
            // picked element itself. If no range can be calculated, rng is reset and the rows show
            // zeros.
            TPLElement* top = TopOwnerOf(PickedElement);
            if (!top->CalcElementRange(IdentityMatrix, rs.Aspects, rng)) rng = {};
            break;
        }
        case mVolume:
            values[0] = InspectionNumber(PickedElement->CalcVolume(rs.Aspects, 0, false, false, false));
            break;
        case mDistance: return;
    }
    ShowMeasureValues();
}

// The first point starts a chain; each later one adds a leg and updates the totals. For points
// (0,0,0), (3,4,0) and (3,4,12) the second gives a leg of 5 and a total of 5, the third a leg of
// 12 and a total of 17.
void TMeasureCommand::MeasureDataPoint(IView* view, const TVector3D& P) {
    if (mtype != mDistance) return;
    TCADApplication& app = App();
    if (!StartPointed) {
        if (auto* da = commands::ActiveDrawAid()) {
            da->SetAngleMode();
            da->SetRotateOnDP(true);
        }
        FCursors.Pop();
        FCursors.Push(DistanceChainCursor);
        app.Listener().DynamicDraw = true;
        last_vertex = 1;
        app.CommandManager().CommandMessage("Укажите следующую точку");
        StartPointed = true;
        Dist = 0;  // a new chain totals from its own start
        dist_linestr->ClearVertices();
        dist_linestr->AddVertex(P);
        // A placeholder that makes the chain a drawable polyline from its first point; the third
        // data point overwrites it.
        dist_linestr->AddVertex(P + Nudge);
        avp = view;
    } else {
        // After two points the vertices are P0, the placeholder and P1. The third point moves P1
        // down to index 1 and takes index 2 itself, giving P0, P1, P2. From then on points are
        // simply appended.
        if (last_vertex == 2) {
            dist_linestr->SetVertex(1, dist_linestr->GetVertex(2));
            dist_linestr->SetVertex(2, P);
        } else {
            dist_linestr->AddVertex(P);
        }
        ++last_vertex;
        const TVector3D D = P - FLastPoint;
        const double L = Vec3DLength(D);
        Dist += L;
        values[0] = InspectionNumber(L);
        values[1] = InspectionNumber(Dist);
        values[2] = InspectionNumber(D.x);
        values[3] = InspectionNumber(D.y);
        values[4] = InspectionNumber(D.z);
        ShowMeasureValues();
    }
    // The rubber line starts again at the new point and stays tiny until the mouse moves.
    // FLastPoint is updated last, because the leg above is measured from its old value.
    dist_line->SetStartPoint(P);
    dist_line->SetEndPoint(P + Nudge);
    FLastPoint = P;
}

void TMeasureCommand::MeasureMouseMove(IView* view, const TVector3D& pt) {
    if (mtype != mDistance || !StartPointed) return;
    dist_line->SetEndPoint(pt);
    // The rubber line follows the cursor into whichever view it enters; MeasureDrawDynamics skips
    // the others.
    avp = view;
}

void TMeasureCommand::MeasureDrawDynamics(IView* view) {
    if (mtype != mDistance || !StartPointed || view != avp) return;
    GLApi& gl = CurrentGL();
    // Depth test and lighting are switched off so that the model does not hide or shade the rubber
    // line.
    GLCapsOff overlay(gl, {GL_DEPTH_TEST, GL_LIGHTING});
    gl.Color3f(1.0f, 0.0f, 1.0f);
    gl.LineWidth(1.0f);
    dist_line->Draw(true, false, false, 0, false);
}

// Draws the fixed part of the chain, in the same colour as the rubber line but without its view
// check, so the chain appears in each view that is painted.
void TMeasureCommand::MeasureAfterPaint() {
    if (mtype != mDistance || !StartPointed) return;
    GLApi& gl = CurrentGL();
    gl.Color3f(1.0f, 0.0f, 1.0f);
    gl.LineWidth(1.0f);
    dist_linestr->Draw(true, false, false, 0, false);
}

void TMeasureCommand::MeasureReset() {
    TCADApplication& app = App();
    // The first reset only ends the chain and returns to waiting for a start point, with the last
    // results left on the form. A further reset finds no chain and removes the command.
    if (mtype == mDistance && StartPointed) {
        FCursors.Pop();
        StartPointed = false;
        last_vertex = 0;
        dist_linestr->ClearVertices();
        if (auto* da = commands::ActiveDrawAid()) da->SetRotateOnDP(false);
        FCursors.Push(DistanceIdleCursor);
        app.Listener().DynamicDraw = false;
        return;
    }
    // While a pick is under way this handler leaves the command in place.
    if (!FPickMode) app.Listener().RemoveCommand(CommandId());
}

// --- the key-in ------------------------------------------------------------------------------------

void MeasureLaunch(const TStringArray& pars, TCommandDef& cd) {
    if (pars.empty()) return;
    // Makes the mode word independent of case; the table below must therefore be in capitals.
    const std::string w = utf8::Upper(pars[0]);
    static const std::pair<const char*, TMeasureType> modes[] = {
        {"DISTANCE", mDistance}, {"RADIUS", mRadius}, {"LENGTH", mElement}, {"ANGLE", mAngle},
        {"AREA", mArea},         {"RANGE", mRange},   {"VOLUME", mVolume}};
    const auto* m = std::find_if(std::begin(modes), std::end(modes), [&](const auto& p) { return w == p.first; });
    if (m == std::end(modes)) return;
    TCADApplication& app = *CADApplication();
    TPLCommand* running = nullptr;
    // The name must match the one given in RegisterMeasureCommand, or a running command would not
    // be found and a second one would be added.
    if (app.Listener().isCommandExist("Measure", running))
        if (auto* mc = dynamic_cast<TMeasureCommand*>(running)) {
            mc->SwitchMode(m->second);
            return;
        }
    auto cmd = std::make_unique<TMeasureCommand>();
    // Activation reads the mode to choose rows and filter, so it is set before AddCommand takes
    // the command over.
    cmd->SetMeasureType(m->second);
    cmd->ShowMeasureValues();
    app.Listener().AddCommand(std::move(cmd), &cd);
}

void RegisterMeasureCommand(TCommandManager& cm) {
    auto& loc = LocStrings();
    auto cd = TCommandDef::CreateCommandDef(CommandClassOf<TMeasureCommand>(), "Measure", "Измерения",
                                            loc.L("Измерительные средства"), false);
    cd->CP = MeasureLaunch;
    TParameterDef p;
    p.Name = loc.L("Тип");
    // Each word, put in capitals, has to be in the table of MeasureLaunch, and the descriptions
    // below follow the same order.
    p.Values = {"Distance", "Radius", "Angle", "Length", "Area", "Range", "Volume"};
    p.Descriptions = {"Измерение расстояния", "Измерение радиуса",   "Измерение угла",  "Измерение длины",
                      "Измерение площади",    "Измерение габаритов", "Измерение объёма"};
    cd->Parameters = {p};
    cm.RegisterCommand(std::move(cd), true);
}

}  // namespace cvp
