// "Modify 2D": the pick, the grip launch, the drag of vertices, segments and arcs, and the
// command's life; the modes of texts, dimensions and callouts are in Modify2DCommand.Annotations.cpp.
#include "engine/annotation/PLCallOut.h"
#include "engine/annotation/PLDimension.h"
#include "engine/annotation/PLText.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/app/snapping/SnapView.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/edit/EditSupport.h"
#include "engine/commands/edit/Modify2DCommand.h"
#include "engine/elements/PComplexLinearElement.h"
#include "engine/elements/PLComplexShape.h"
#include "engine/elements/PLHandle.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLLineString.h"
#include "engine/elements/PLShape.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "infrastructure/uloc.h"

#include <algorithm>
#include <cmath>

namespace cvp {

using namespace commands;
using namespace edit;

namespace {

constexpr const char* ModifyKey = "Modify 2D";
constexpr const char* ModifyName = "Редактирование 2Д элементов";
constexpr const char* OperationName = "Редактирование 2Д элемента";
constexpr double TwoPiRad = 6.283185307179586;

// The conic curve of a kind edited as an arc; null for any other element and for none.
TPG_ConicCurve* ArcOf(TPLElement* e) {
    TPLinearElement* le = e ? e->AsLinear() : nullptr;
    return le ? le->ArcCurve() : nullptr;
}

// The complex shape an element is; null for any other element and for none.
TPLComplexShape* RegionOf(TPLElement* e) {
    TPComplexLinearElement* ce = e ? e->AsComplexLinear() : nullptr;
    return ce ? ce->AsComplexShape() : nullptr;
}

// The items of the arc method list and the methods they select.
struct TMethodItem {
    const char* text;
    TModify2DElement::TCurveModification method;
};
constexpr TMethodItem MethodItems[] = {{"Угол дуги", TModify2DElement::cmChangeAngle},
                                       {"Радиус вокруг центра", TModify2DElement::cmRadius},
                                       {"Радиус сохраняя концы", TModify2DElement::cmRadiusPE},
                                       {"Перемещение дуги", TModify2DElement::cmMove}};

TPLElement* TopOf(TPLElement* e) {
    while (e && e->Owner()) e = e->Owner();
    return e;
}

double Norm2Pi(double a) {
    a = std::fmod(a, TwoPiRad);
    return a < 0 ? a + TwoPiRad : a;
}

// The parameter of the curve's point in the direction of p from the centre.
double ParameterToward(const TPG_ConicCurve& c, const TVector3D& p) {
    const double a = Vec3DAngle2Pi(Vector3FTo3D(c.X_Axe()), Vec3DNormalize(p - c.Center()), Vector3FTo3D(c.Normal()));
    return c.IsCircle() ? a : Norm2Pi(c.AngleToStandardParameter(a));
}

// The arc from S through P to T; false (nothing changed) when the points are in one line.
bool ArcThrough(TPG_ConicCurve& c, const TVector3D& S, const TVector3D& T, const TVector3D& P) {
    const TVector3D r = T - S, s = P - S;
    const TVector3D rs = Vec3DCross(r, s);
    const double q = Vec3DLengthSqr(rs);
    if (q <= LengthTolerance) return false;
    const TVector3D k = Vec3DScale(s, Vec3DLengthSqr(r)) - Vec3DScale(r, Vec3DLengthSqr(s));
    const TVector3D C = Vec3DAdd(S, Vec3DScale(Vec3DCross(k, rs), 1 / (2 * q)));
    const TVector3D N = Vec3DNormalize(Vec3DCross(s, r));
    const TVector3D X = Vec3DNormalize(S - C);
    const double R = Vec3DDistance(S, C);
    const double g = Vec3DAngle2Pi(X, Vec3DNormalize(T - C), N);
    c.SetData(C, Vector3DTo3F(N), Vector3DTo3F(X), R, R, 0, g, false, false, true);
    return true;
}

}  // namespace

TModify2DElement::TPanel::TPanel() : TCommandPanel(LocStrings().L(ModifyName), 200, 10) {
    CurveMethodCB.Visible = false;
    VertexTypeCB.Visible = false;
    ParamCE.Visible = false;
}

TModify2DElement::TModify2DElement() {
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnDeactivateCommand = [this] { Deactivate(); };
    // What is dragged belongs to the drawing that was active.
    ev.OnChangeActiveFile = [this](bool&) { App().Listener().RemoveCommand(CommandId()); };
    ev.OnPickElement = [this] { Picked(); };
    ev.OnMouse_Move = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        if (started) MouseMove(pt);
    };
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        if (started) DataPoint(pt);
    };
    ev.OnReset = [this](bool&) { Reset(); };
    curve_method = static_cast<TCurveModification>(std::clamp(static_cast<int>(NumberSetting("ArcMethod", 0)), 0, 3));
    vertex_type = std::clamp(static_cast<int>(NumberSetting("VertexType", 0)), 0, 2);
    vertex_param = NumberSetting("VertexParameter", 1);
    auto& loc = LocStrings();
    auto panel = std::make_unique<TPanel>();
    FPanel = panel.get();
    FPanel->VertexTypeCB.Items = {loc.L("Острая"), loc.L("Скругление"), loc.L("Усечение")};
    FPanel->VertexTypeCB.ItemIndex = vertex_type;
    FPanel->ParamCE.Value = vertex_param;
    FPanel->AddList(loc.L("Тип модификации"), FPanel->CurveMethodCB, [this](int i) { ChooseCurveMethod(i); });
    // The vertex kind's close-up changes nothing; its parameter is kept as a positive number.
    FPanel->AddList(loc.L("Тип вершины"), FPanel->VertexTypeCB, [](int) {});
    FPanel->AddNumber(loc.L("Радиус"), FPanel->ParamCE, [this](double v) {
        vertex_param = std::abs(v);
        FPanel->ParamCE.Value = vertex_param;
    });
    SetUserForm(std::move(panel));
}

TModify2DElement::~TModify2DElement() = default;

void TModify2DElement::LaunchFromHandle(TCommandDef& cd, TPLHandle* handle, TSelectionMode, const TVector3D&) {
    TCADApplication& app = *CADApplication();
    TPLCommand* running = nullptr;
    if (!handle || !handle->Element() || app.Listener().isCommandExist(ModifyKey, running)) return;
    auto cmd = TPLCommand::CreateFromDef(cd, "");
    auto* c = dynamic_cast<TModify2DElement*>(cmd.get());
    if (!c) return;
    c->HandleMode = true;
    c->SetPickedElement(handle->Element());
    c->PickPoint = handle->Origin();
    c->PickView = app.Listener().LastView ? app.Listener().LastView->ViewId() : 0;
    c->VIndex = handle->HIndex();
    // A text's vertex grip is its width grip, measured from the grip's reference point.
    if (handle->Element()->AsText() && handle->HandleType() == htVertex) {
        c->resize = true;
        c->PickPoint = handle->Apoint();
    }
    app.ClearHandles();
    app.Listener().AddCommand(std::move(cmd), &cd);
}

// --- held elements ------------------------------------------------------------------------------------

TPLElement* TModify2DElement::TopOriginal() const {
    TPLFile* f = App().FileByID(FFile);
    return f ? f->GetElement(FTopId) : nullptr;
}

namespace {
TPLElement* Follow(TPLElement* e, const std::vector<int>& path) {
    for (int i : path) {
        auto* c = e && e->IsComplex() ? static_cast<TPLComplexElement*>(e) : nullptr;
        if (!c || i < 0 || i >= c->Count()) return nullptr;
        e = c->GetSubElement(i);
    }
    return e;
}
}  // namespace

TPLElement* TModify2DElement::Original() const { return Follow(TopOriginal(), FPath); }
TPLElement* TModify2DElement::InCopy() const { return Follow(FDynamic, FPath); }

// --- life -----------------------------------------------------------------------------------------------

void TModify2DElement::Activate() {
    stype = stSubElements;
    FPickFilter = {etLine,         etLineString,   etShape, etCurve,     etBSpline,
                   etComplexChain, etComplexShape, etText,  etDimension, etCallout};
    if (started) ClearDrag();
    FMode = mdNone;
    if (HandleMode) {
        Picked();
        if (started) return;
    }
    StartPick(true, "", true);
}

void TModify2DElement::Deactivate() {
    if (PickMode()) EndPick();
    const bool annotation = FMode == mdText || FMode == mdDimension || FMode == mdCallout;
    if (started) ClearDrag();
    if (!annotation) SaveVariables();
    resize = false;
}

void TModify2DElement::SaveVariables() {
    StoreSetting("VertexType", vertex_type);
    StoreSetting("VertexParameter", vertex_param);
    StoreSetting("ArcMethod", curve_method);
}

void TModify2DElement::ShowPanel(bool on) {
    FPanel->CurveMethodCB.Visible = on;
    FPanel->MinHeight = on ? 30 : 5;
    FPanel->Changed();
}

void TModify2DElement::ClearDrag() {
    if (auto* da = commands::DrawAid()) {
        da->FixAxe(false);
        da->FixPlane(false);
        da->FixCS(false);
    }
    started = false;
    App().Listener().DynamicDraw = false;
    CM().ClearDListAndFreeElements();
    FDynamic = nullptr;
    dline1 = dline2 = nullptr;
    prev_geom = next_geom = nullptr;
    FCursors.PopAll();
    FMode = mdNone;
    CM().DrawAll();
}

void TModify2DElement::Finish() {
    if (HandleMode) {
        App().Listener().RemoveCommand(CommandId());
        return;
    }
    StartPick(true, "", true);
}

void TModify2DElement::Reset() {
    ShowPanel(false);
    const bool dragging = started;
    ClearDrag();
    if (dragging && !HandleMode) {
        StartPick(true, "", true);
        return;
    }
    App().Listener().RemoveCommand(CommandId());
}

void TModify2DElement::Picked() {
    TPLElement* picked = PickedElement;
    if (!picked) return;
    TPLElement* top = TopOf(picked);
    const std::string refusal = PickRefusal(*top, true);
    if (!refusal.empty()) {
        CM().InfoMessage(refusal);
        return;
    }
    FFile = top->FileId();
    FTopId = top->ID();
    FPath.clear();
    for (TPLElement* e = picked; e != top; e = e->Owner())
        FPath.insert(FPath.begin(), static_cast<TPLComplexElement*>(e->Owner())->GetElementIndex(e));
    if (TPLText* t = top->AsText()) {
        PickText(*t);
        return;
    }
    if (TPLDimension* d = top->AsDimension()) {
        PickDimension(*d);
        return;
    }
    if (TPLCallOut* c = top->AsCallout()) {
        PickCallout(*c);
        return;
    }
    if (picked->AsText()) return;  // a text inside another element
    Pick2D(top);
}

void TModify2DElement::AidFrame(bool start) {
    TDrawAssistant* da = commands::DrawAid();
    if (!da) return;
    da->SetOrigin(Origin);
    if (Vec3DLength(sx) > LengthTolerance && Vec3DLength(sy) > LengthTolerance) da->Orient(sx, sy);
    if (start) da->Start();
}

// --- 2D ---------------------------------------------------------------------------------------------------

void TModify2DElement::Pick2D(TPLElement* top) {
    TPLinearElement* le = PickedElement ? PickedElement->AsLinear() : nullptr;
    if (!le || !le->LinearGeometry()) return;
    const TVertexEditing how = le->VertexEditing();
    const bool isCurve = how == TVertexEditing::Arc;
    const bool isLinear =
        how == TVertexEditing::Ends || how == TVertexEditing::Polyline || how == TVertexEditing::Polygon;
    TPComplexLinearElement* owner = le->Owner() ? le->Owner()->AsComplexLinear() : nullptr;
    // A rounded or chamfered corner of a complex element and a B-spline have no drag of their own.
    if (owner && owner->IsVertexElement(le)) return;
    if (!isCurve && !isLinear) return;
    SolidMode = top->IsSolidComplex();
    // In grip mode the grip gives the segment.
    if (HandleMode) {
        if (how == TVertexEditing::Ends) {
            if (VIndex == 1) SegmentIndex = 0;
        } else if (how == TVertexEditing::Polyline) {
            SegmentIndex = VIndex == le->LinearGeometry()->VertsCount() - 1 ? VIndex - 1 : VIndex;
        } else {
            SegmentIndex = VIndex;
        }
    }
    std::unique_ptr<TPLElement> copy = top->CopyElement();
    if (!copy) return;
    FDynamic = copy.get();
    TPLinearElement* cle = InCopy() ? InCopy()->AsLinear() : nullptr;
    if (!cle || !cle->LinearGeometry()) {
        FDynamic = nullptr;
        return;
    }
    if (PickMode()) EndPick();
    FMode = md2D;
    move_segment = is_stp = is_ep = rad1 = false;
    prev_geom = next_geom = nullptr;
    is_complex = owner != nullptr;
    if (is_complex) {
        auto* cowner = static_cast<TPComplexLinearElement*>(cle->Owner());
        if (TPLComplexShape* region = RegionOf(cowner); region && !SolidMode) region->SetFill(TFillType::None);
        is_planar = cowner->ComplexGeometry()->Planar();
        nn = cowner->ComplexGeometry()->Normal();
        int contour = 0;
        cowner->ComplexGeometry()->GetJoinedElements(cle->LinearGeometry(), prev_geom, next_geom, contour);
        if (prev_geom == cle->LinearGeometry()) prev_geom = nullptr;
        if (next_geom == cle->LinearGeometry()) next_geom = nullptr;
    } else {
        is_planar = cle->LinearGeometry()->Planar();
        nn = cle->LinearGeometry()->Normal();
    }
    CM().AddDynamicElement(std::move(copy), true);
    sx = {1, 0, 0};
    sy = {0, 1, 0};
    if (isCurve)
        ClassifyArc();
    else
        ClassifyLinear();
    started = true;
    AidFrame(HandleMode);
    App().Listener().ACPromptMessage = "Подтвердить";
    FCursors.Push(RubberBandCursor);
    App().Listener().DynamicDraw = true;
}

TVector3D TModify2DElement::OnPlane(const TVector3D& p) const {
    return is_planar ? ProjectPointToPlaneAt(p, Vector3FTo3D(nn), v1) : p;
}

void TModify2DElement::ClassifyLinear() {
    auto* cle = static_cast<TPLinearElement*>(InCopy());
    const TP_LinearGeometry* g = cle->LinearGeometry();
    g->GetSegment(SegmentIndex, v1, v2);
    v1_index = SegmentIndex;
    const double d1 = Vec3DDistance(PickPoint, v1), d2 = Vec3DDistance(PickPoint, v2);
    const int n = g->VertsCount();
    const bool closed = cle->isClosed();
    ISnapView* sv = SnapViewOf(App().GetView(PickView));
    const TVector3D viewZ = sv ? sv->ViewVector() : TVector3D{0, 0, 1};
    const TVector3D viewX = sv ? sv->ViewXVector() : TVector3D{1, 0, 0};
    const TVector3D viewY = sv ? sv->ViewYVector() : TVector3D{0, 1, 0};
    TDrawAssistant* da = commands::DrawAid();
    if (cle->VertexEditing() == TVertexEditing::Ends && !is_complex) {
        if (d1 - d2 <= LengthTolerance) {
            is_stp = true;
            v1_index = 0;
            Origin = v2;
            sx = Vec3DNormalize(v1 - v2);
        } else {
            is_ep = true;
            v1_index = 1;
            Origin = v1;
            sx = Vec3DNormalize(v2 - v1);
        }
        sy = Vec3DCross(viewZ, sx);
        if (Vec3DLength(sy) < LengthTolerance) sy = Vec3DCross(viewX, sx);
        sy = Vec3DNormalize(sy);
        if (da) da->FixAxe(true);
        return;
    }
    const double L = Vec3DDistance(v1, v2);
    bool atEnd = false;  // the segment's end vertex moves
    if (L <= LengthTolerance) {
        if (SegmentIndex == 0)
            is_stp = true;
        else if (SegmentIndex == n - 1)
            is_ep = true;
    } else if (d1 / L <= 0.25) {
        is_stp = v1_index == 0 && !closed;
    } else if (d2 / L <= 0.25) {
        atEnd = true;
        v1_index = SegmentIndex + 1;
        if (closed && n > 0) v1_index %= n;
        is_ep = !closed && v1_index == n - 1;
    } else {
        move_segment = true;
        v2_index = SegmentIndex + 1;
        if (closed && n > 0) v2_index %= n;
    }
    Origin = move_segment ? PickPoint : atEnd ? v2 : v1;
    sx = Vec3DNormalize(v2 - v1);
    if (is_planar) {
        const TVector3D N = Vector3FTo3D(nn);
        if (!move_segment) {
            if (v1_index == 0 && !prev_geom && !closed) {
                sx = Vec3DNormalize(v2 - v1);
            } else if (v1_index == n - 1 && !next_geom && !closed) {
                sx = Vec3DNormalize(v1 - v2);
            } else {
                TVector3D X = Vec3DProjectOnPlane(viewX, N);
                if (Vec3DLength(X) < LengthTolerance) X = Vec3DProjectOnPlane(viewY, N);
                sx = Vec3DNormalize(X);
            }
        }
        sy = Vec3DNormalize(Vec3DCross(N, sx));
    } else {
        sy = Vec3DNormalize(Vec3DCross(viewZ, sx));
    }
    if (da) da->FixPlane(true);
}

void TModify2DElement::ClassifyArc() {
    const TPG_ConicCurve& c = *ArcOf(InCopy());
    const TVector3D C = c.Center(), N = Vector3FTo3D(c.Normal());
    const TVector3D X = Vector3FTo3D(c.X_Axe()), Y = Vector3FTo3D(c.Y_Axe());
    const bool closed = c.Closed();
    TDrawAssistant* da = commands::DrawAid();
    Origin = C;
    if (!HandleMode || VIndex > 6) {
        std::vector<std::string> items = {MethodItems[0].text, MethodItems[1].text};
        if (c.IsCircle()) {
            items.push_back(MethodItems[2].text);
        } else {
            if (curve_method == cmRadiusPE) curve_method = cmRadius;
            const TVector3D w = PickPoint - C;
            const double a = std::abs(Vec3DDot(w, X)) / c.Radius1(), b = std::abs(Vec3DDot(w, Y)) / c.Radius2();
            rad1 = a > b;
        }
        if (!closed) {
            if (is_complex)
                items.push_back(MethodItems[3].text);
            else if (curve_method == cmMove)
                curve_method = cmRadius;
        } else {
            curve_method = cmRadius;
        }
        if (!closed) {
            auto& loc = LocStrings();
            FPanel->CurveMethodCB.Items.clear();
            int index = 0;
            for (std::size_t i = 0; i < items.size(); ++i) {
                FPanel->CurveMethodCB.Items.push_back(loc.L(items[i]));
                for (const TMethodItem& m : MethodItems)
                    if (items[i] == m.text && m.method == curve_method) index = static_cast<int>(i);
            }
            FPanel->CurveMethodCB.ItemIndex = index;
            ShowPanel(true);
        }
        if (curve_method == cmMove || curve_method == cmRadiusPE) Origin = PickPoint;
        sx = Vec3DNormalize(c.StartPoint() - C);
        if (curve_method == cmChangeAngle) {
            const double at = Vec3DAngle2Pi(sx, Vec3DNormalize(PickPoint - C), N);
            if (at >= (c.EndAngle() - c.StartAngle()) / 2) {
                is_ep = true;
                sx = Vec3DNormalize(c.EndPoint() - C);
            } else {
                is_stp = true;
            }
        } else if (curve_method == cmRadius) {
            sx = X;
        }
        sy = Vec3DCross(N, sx);
    } else {
        sx = X;
        sy = Y;
        switch (VIndex) {
            case 0:
                curve_method = cmMove;
                sx = sy = {};  // the aid keeps its axes
                break;
            case 1:
            case 3:
                curve_method = cmRadius;
                rad1 = true;
                if (VIndex == 3) sx = Vec3DNegate(X), sy = Vec3DNegate(Y);
                break;
            case 2:
            case 4:
                curve_method = cmRadius;
                rad1 = false;
                sx = VIndex == 2 ? Y : Vec3DNegate(Y);
                sy = VIndex == 2 ? Vec3DNegate(X) : X;
                break;
            default:
                curve_method = cmChangeAngle;
                (VIndex == 5 ? is_stp : is_ep) = true;
                break;
        }
    }
    if (da) {
        da->SetAngleMode();
        da->FixPlane(true);
    }
    if (!closed) {
        auto l = std::make_unique<TPLLine>(C, c.StartPoint());
        l->SetLineWidth(1);
        l->SetLineStyle(0xEEEE);
        l->SetColor(0);
        auto l2 = l->CopyElement();
        dline1 = l.get();
        dline2 = static_cast<TPLLine*>(l2.get());
        dline2->SetEndPoint(c.EndPoint());
        CM().AddDynamicElement(std::unique_ptr<TPLElement>(std::move(l)), false);
        CM().AddDynamicElement(std::move(l2), false);
    }
}

void TModify2DElement::ChooseCurveMethod(int item) {
    const auto& items = FPanel->CurveMethodCB.Items;
    if (item < 0 || item >= static_cast<int>(items.size())) return;
    auto& loc = LocStrings();
    TCurveModification m = cmRadiusPE;
    for (const TMethodItem& mi : MethodItems)
        if (items[item] == loc.L(mi.text)) m = mi.method;
    FPanel->CurveMethodCB.ItemIndex = item;
    if (m == curve_method) return;
    // The preview starts again from the element's own curve.
    TPG_ConicCurve* curve = ArcOf(InCopy());
    const TPG_ConicCurve* original = ArcOf(Original());
    if (curve && original) {
        const TPG_ConicCurve& o = *original;
        curve->SetData(o.Center(), o.Normal(), o.X_Axe(), o.Radius1(), o.Radius2(), o.StartAngle(), o.EndAngle(),
                       o.Closed(), o.Fill(), true);
        InCopy()->OnChange(InCopy());
        UpdateRadiusLines();
        is_stp = is_ep = false;
        if (m == cmChangeAngle) {
            const TVector3D C = o.Center();
            const double at = Vec3DAngle2Pi(Vec3DNormalize(o.StartPoint() - C), Vec3DNormalize(PickPoint - C),
                                            Vector3FTo3D(o.Normal()));
            (at >= (o.EndAngle() - o.StartAngle()) / 2 ? is_ep : is_stp) = true;
        }
        if (TDrawAssistant* da = commands::DrawAid()) {
            da->SetOrigin(m == cmMove ? PickPoint : o.Center());
            if (m == cmChangeAngle)
                da->Orient(Vector3FTo3D(o.X_Axe()), Vector3FTo3D(o.Y_Axe()));
            else
                da->Orient({1, 0, 0}, {0, 1, 0});
        }
    }
    curve_method = m;
    CM().DrawAll();
}

void TModify2DElement::MouseMove(TVector3D& pt) {
    if (FMode == md2D)
        Preview2D(pt);
    else
        PreviewAnnotation(pt);
}

void TModify2DElement::DataPoint(TVector3D& pt) {
    if (FMode == md2D)
        Commit2D(pt);
    else
        CommitAnnotation(pt);
}

void TModify2DElement::ApplyVertexMove(TPLinearElement& e, const TVector3D& P) const {
    if (!move_segment) {
        e.SetVertex(v1_index, P);
        return;
    }
    const TVector3D D = P - PickPoint;
    e.SetVertex(v1_index, Vec3DAdd(v1, D));
    e.SetVertex(v2_index, Vec3DAdd(v2, D));
}

// Changes the curve of curveElement by the method for the point P; original is the element's curve
// as it is in the drawing, the reference of a move and of the arc through the ends.
void TModify2DElement::ApplyArc(TPLElement& curveElement, const TPG_ConicCurve& original, const TVector3D& P) const {
    TPG_ConicCurve& c = *ArcOf(&curveElement);
    switch (curve_method) {
        case cmMove: c.SetCenter(Vec3DAdd(original.Center(), P - PickPoint)); break;
        case cmChangeAngle: {
            const double sweep = c.EndAngle() - c.StartAngle();
            const double t = ParameterToward(c, P);
            TVector3F n = c.Normal();
            double a1 = c.StartAngle(), a2 = c.EndAngle();
            // Beyond half a turn past the other end the arc turns over to the other side.
            if (!is_stp) {
                const double a = Norm2Pi(t - a1);
                if (a - sweep <= M_PI) {
                    a2 = a1 + a;
                } else {
                    n = Vec3FNegate(n);
                    a1 = -a1;
                    a2 = a1 + TwoPiRad - a;
                }
            } else {
                const double a = Norm2Pi(a2 - t);
                if (a - sweep <= M_PI) {
                    a1 = a2 - a;
                } else {
                    n = Vec3FNegate(n);
                    a2 = -a2;
                    a1 = a2 - (TwoPiRad - a);
                }
            }
            c.SetData(c.Center(), n, c.X_Axe(), c.Radius1(), c.Radius2(), a1, a2, false, c.Fill(), true);
            break;
        }
        case cmRadius: {
            const TVector3D w = P - c.Center();
            if (c.IsCircle()) {
                const double r = Vec3DLength(w);
                if (r > LengthTolerance) {
                    c.SetRadius1(r);
                    c.SetRadius2(r);
                }
            } else if (rad1) {
                const double r = std::abs(Vec3DDot(w, Vector3FTo3D(c.X_Axe())));
                if (r > LengthTolerance) c.SetRadius1(r);
            } else {
                const double r = std::abs(Vec3DDot(w, Vector3FTo3D(c.Y_Axe())));
                if (r > LengthTolerance) c.SetRadius2(r);
            }
            break;
        }
        case cmRadiusPE: ArcThrough(c, original.StartPoint(), original.EndPoint(), P); break;
    }
    c.Rebuild();
    curveElement.OnChange(&curveElement);
}

void TModify2DElement::UpdateRadiusLines() {
    const TPG_ConicCurve* curve = ArcOf(InCopy());
    if (!curve || !dline1 || !dline2) return;
    const TPG_ConicCurve& c = *curve;
    dline1->SetStartPoint(c.Center());
    dline1->SetEndPoint(c.StartPoint());
    dline2->SetStartPoint(c.Center());
    dline2->SetEndPoint(c.EndPoint());
}

void TModify2DElement::Preview2D(TVector3D& pt) {
    TPLElement* ce = InCopy();
    const TPG_ConicCurve* original = ArcOf(Original());
    if (ArcOf(ce)) {
        if (!original) return;
        ApplyArc(*ce, *original, pt);
        UpdateRadiusLines();
    } else if (TPLinearElement* le = ce ? ce->AsLinear() : nullptr) {
        pt = OnPlane(pt);
        ApplyVertexMove(*le, pt);
    }
    if (SolidMode && FDynamic) FDynamic->GenerateGraphics();
}

void TModify2DElement::Commit2D(TVector3D pt) {
    TPLFile* f = ActiveFile();
    TPLElement* top = TopOriginal();
    TPLElement* e = Original();
    if (!f || !top || !e || f->FileId() != FFile) {
        ShowPanel(false);
        ClearDrag();
        Finish();
        return;
    }
    TChangeScope scope(*f, OperationName);
    const std::int32_t obj = scope.Before(otFullModElement, top->ID());
    if (TPG_ConicCurve* curve = ArcOf(e)) {
        TPLElement* shown = InCopy();
        if (curve_method == cmChangeAngle && ArcOf(shown)) {
            // The arc as the preview shows it at that point (also when the preview turned it over).
            ApplyArc(*shown, *curve, pt);
            e->AsLinear()->TakeArc(*ArcOf(shown));
        } else {
            const std::unique_ptr<TP_Geometry> before = curve->Clone();
            ApplyArc(*e, static_cast<const TPG_ConicCurve&>(*before), pt);
        }
    } else if (TPLinearElement* le = e->AsLinear()) {
        ApplyVertexMove(*le, OnPlane(pt));
    }
    if (TPLComplexShape* region = RegionOf(e->Owner())) region->GenerateGraphics();
    if (SolidMode) top->GenerateGraphics();
    top->SetIsModified(true);
    f->SaveElement(*top, true);
    scope.After(obj, top->ID());
    scope.Commit();
    ShowPanel(false);
    ClearDrag();
    Finish();
}

// --- registration ---------------------------------------------------------------------------------------

void RegisterModify2DCommand(TCommandManager& cm) {
    auto cd =
        TCommandDef::CreateCommandDef(CommandClassOf<TModify2DElement>(), ModifyKey,
                                      LocStrings().L("Редактирование элементов"), LocStrings().L(ModifyName), true);
    cd->SupportedHTypes = {htVertex, htCenter, htOrigin};
    cd->SupportedElTypes = {etLine,         etLineString, etShape,     etCurve,  etComplexChain,
                            etComplexShape, etText,       etDimension, etCallout};
    cd->HLP = TModify2DElement::LaunchFromHandle;
    cm.RegisterCommand(std::move(cd), true);
    AddSetting(cm, "VertexType", 0);
    AddSetting(cm, "VertexParameter", 1);
    AddSetting(cm, "ArcMethod", 0);
}

}  // namespace cvp
