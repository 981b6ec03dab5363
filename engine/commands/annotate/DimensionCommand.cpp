/*
 * Places dimensions of six kinds from clicked points or picked elements, with a live preview.
 * FStep is the state: DataPoint and PickElement move it on, MouseMove shapes the preview to match,
 * and once a click brings it to Placed, DataPoint calls PlaceDimension, which registers a copy and
 * starts the same kind again. Steps are compared with < and <=, so the order of the enum is part
 * of the logic. The handlers share Dim_Element, the preview shown through the dynamic list, and
 * FActiveStyle, a private copy of style settings. Deactivate followed by Activate starts afresh.
 */
#include "engine/commands/annotate/DimensionCommand.h"

#include "engine/annotation/DimensionStyle.h"
#include "engine/annotation/PLCallOut.h"
#include "engine/annotation/PLDimension.h"
#include "engine/annotation/StylesManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/app/snapping/SnapView.h"
#include "engine/commands/annotate/CommandSupport.h"
#include "engine/commands/common/DrawingWatch.h"
#include "engine/commands/annotate/StyleWindowLink.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/P_LinearGeometry.h"
#include "infrastructure/uloc.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cctype>

namespace cvp {
namespace {

// One row per kind. The words must differ by more than case, since Launch compares them in upper
// case.
struct TKindText {
    TDimensionType kind;
    const char* word;         // the key-in parameter
    const char* valueText;    // the parameter value's description
    const char* description;  // the command's description while placing
    const char* operation;    // the undo name
};

const TKindText KindTexts[] = {
    {dtLinear, "Linear", "Создание линейного размерного элемента", "Установка линейного размера",
     "Установка линейного размера"},
    {dtRadial, "Radial", "Создание размерного элемента радиуса", "Установка размера радиуса",
     "Установка размера радиуса"},
    {dtDiameter, "Diameter", "Создание размерного элемента диаметра", "Установка размера диаметра",
     "Установка размера диаметра"},
    {dtAngular, "AngularFrom3Points", "Создание углового размерного элемента по 3 точкам", "Установка углового размера",
     "Установка углового размера"},
    {dtAngleBetween, "AngleBetween", "Создание углового размера между элементами",
     "Установка углового размера между элементами", "Установка углового размера между элементами"},
    {dtLinearSegment, "Segment", "Создание размерного элемента по длине сегмента", "Образмерить линейный сегмент",
     "Установка линейного размера"},
};

// A kind without a row gets the first one, the linear texts, so the reference returned is always
// valid.
const TKindText& TextOf(TDimensionType t) {
    for (const TKindText& k : KindTexts)
        if (k.kind == t) return k;
    return KindTexts[0];
}

// Shorthands between the two vector types: points and view axes are TVector3D, while the axes kept
// for a dimension are TVector3F.
TVector3F F(const TVector3D& v) { return Vector3DTo3F(v); }
TVector3D D(const TVector3F& v) { return Vector3FTo3D(v); }

// The styles window is shown, hooked, unhooked and looked up under this one name; the calls have
// to agree on it.
constexpr const char* StylesWindowClass = "TDimensionStylesForm";

}  // namespace

// The order of the entries is a contract: an entry's index is cast straight to TDimensionAlignment
// or TTextPlacement, and the enum value is written back as ItemIndex. A new entry needs its enum
// value at the same position and a wider clamp in the command, both in the constructor and in the
// handler of the choice.
TPlaceDimensionPanel::TPlaceDimensionPanel(TPlaceDimensionCommand& command)
    : TCommandPanel(LocStrings().L("Размерный элемент"), 0, 0) {
    for (const char* e : {"Оси вида", "Оси модели", "Реальное", "Произвольное"})
        Alignment.Items.push_back(LocStrings().L(e));
    for (const char* e : {"Автоматически", "Вручную"}) TextPlacement.Items.push_back(LocStrings().L(e));
    AddList(LocStrings().L("Стиль"), Style, [&command](int i) { command.StyleChosen(i); });
    AddButton(LocStrings().L("..."), StylesDown, [](bool) { ShowStyleWindow(commands::App(), StylesWindowClass); });
    AddList(LocStrings().L("Размещение"), Alignment, [&command](int i) { command.AlignmentChosen(i); });
    AddList(LocStrings().L("Текст"), TextPlacement, [&command](int i) { command.TextPlacementChosen(i); });
}

TPlaceDimensionCommand::TPlaceDimensionCommand() {
    TCADApplication& app = commands::App();
    FActiveStyle = std::make_shared<TDimensionStyle>();
    auto panel = std::make_unique<TPlaceDimensionPanel>(*this);
    // Taken before the panel is moved into SetUserForm, which leaves this unique_ptr empty.
    FPanel = panel.get();
    // Stored numbers are clamped before the cast: 7 becomes 3 and -1 becomes 0, never a value
    // outside the panel's list.
    FAlignment = static_cast<TDimensionAlignment>(
        std::clamp(static_cast<int>(commands::NumberSetting("ActiveDimAlignment", 0)), 0, 3));
    FTextPlacement = static_cast<TTextPlacement>(
        std::clamp(static_cast<int>(commands::NumberSetting("ActiveDimTextPlacement", 0)), 0, 1));
    FPanel->Alignment.ItemIndex = FAlignment;
    FPanel->TextPlacement.ItemIndex = FTextPlacement;
    SetUserForm(std::move(panel));

    HookStyleWindow(
        app, StylesWindowClass, true, [this](int) { StylesWindowEdit(); }, [this] { StylesWindowRename(); });
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnDeactivateCommand = [this] { Deactivate(); };
    ev.OnMouse_Move = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        MouseMove(v, pt);
    };
    ev.OnDataMBDown = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool& handled) {
        DataPoint(v, pt, handled);
    };
    ev.OnReset = [this](bool& handled) { Reset(handled); };
    ev.OnPickElement = [this] { PickElement(); };
    ev.OnViewRotate = [this](IView* v, bool&) {
        // Turning another view does not concern the dimension, whose axes follow the view it was
        // begun in.
        if (v && v->ViewId() == startView) ChangeCS();
    };
    ev.OnChangeCS = [this] { ChangeCS(); };
    ev.OnChangeDimensionStylesList = [this] { RefillStyles(); };
    // The dimension begun belongs to the drawing that was active, whose styles it holds: it is
    // abandoned, and the command starts again in the drawing active now.
    commands::WatchActiveDrawing(ev, [this](TPLFile*) {
        Deactivate();
        Activate();
    });
}

// The styles window's callbacks capture this command and the dynamic list points to its preview,
// so both ties are cut here, before the members are destroyed.
TPlaceDimensionCommand::~TPlaceDimensionCommand() {
    TCADApplication& app = commands::App();
    UnhookStyleWindow(app, StylesWindowClass);
    app.CommandManager().ClearDList();
}

// Asked anew at each click and move, so a style chosen halfway changes how the next one is
// handled.
bool TPlaceDimensionCommand::CalloutLabel() const { return FActiveStyle->Settings().CalloutAsLabel; }

// Sets the state alone; nothing is picked or asked for until Activate runs. A command already at
// work has to go through Deactivate first, as Launch does.
void TPlaceDimensionCommand::SetKind(TDimensionType kind) {
    FDimType = kind;
    FStep = FirstStep();
}

// Linear and three-point angular dimensions are built from clicked points, the other kinds from
// picked elements. Begun, and through it Reset, measures progress from this step.
TDimensionStep TPlaceDimensionCommand::FirstStep() const {
    return FDimType == dtLinear || FDimType == dtAngular ? TDimensionStep::StartPoint : TDimensionStep::Element;
}

bool TPlaceDimensionCommand::Begun() const { return FStep > FirstStep(); }

// The first parameter is matched without regard to case, so "radial" finds dtRadial. A start while
// the command already runs turns the running one to the new kind instead of adding a second. Once
// a kind is found, pars is known to hold a parameter, which makes the later pars.front() calls
// valid.
void TPlaceDimensionCommand::Launch(const TStringArray& pars, TCommandDef& cd) {
    TCADApplication& app = *CADApplication();
    const TKindText* kind = nullptr;
    if (!pars.empty()) {
        std::string word = pars.front();
        std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::toupper(c); });
        for (const TKindText& k : KindTexts) {
            std::string w = k.word;
            std::transform(w.begin(), w.end(), w.begin(), [](unsigned char c) { return std::toupper(c); });
            if (w == word) kind = &k;
        }
    }
    if (!kind) {
        // Nothing starts; the user learns the words that start it, in the order the key-in offers them.
        auto& loc = LocStrings();
        std::string words;
        for (const TParameterDef& p : cd.Parameters)
            for (const std::string& v : p.Values) words += (words.empty() ? "" : ", ") + v;
        const std::string why = pars.empty() ? loc.L("не указан тип размера")
                                             : loc.L("неизвестный тип размера") + " \"" + pars.front() + "\"";
        app.Ui().ShowMessage(TMessageKind::Warning, "",
                             loc.L("Команда") + " \"" + cd.Name + "\" " + loc.L("не запущена") + ": " + why + ". " +
                                 loc.L("Типы размеров") + ": " + words);
        return;
    }
    TPLCommand* running = nullptr;
    if (app.Listener().isCommandExist(cd.Name, running)) {
        if (auto* c = dynamic_cast<TPlaceDimensionCommand*>(running)) {
            // Comes before the kind changes, so that the pick, preview and cursors of the old kind
            // are gone when the new one starts.
            c->Deactivate();
            c->UpdateDescription(cd, pars.front());
            c->SetKind(kind->kind);
            c->Activate();
        }
        return;
    }
    auto cmd = TPLCommand::CreateFromDef(cd, pars.front());
    auto* c = dynamic_cast<TPlaceDimensionCommand*>(cmd.get());
    if (!c) return;
    c->SetKind(kind->kind);
    app.Listener().AddCommand(std::move(cmd), &cd);
}

// --- axes ---------------------------------------------------------------------------------------------------

void TPlaceDimensionCommand::ViewAxes(IView* view) {
    ISnapView* sv = SnapViewOf(view);
    // Without a snap view the axes keep their former values; ModelAxes does the same.
    if (!sv) return;
    X_axe = F(sv->ViewXVector());
    Y_axe = F(sv->ViewYVector());
    Z_axe = F(sv->ViewVector());
}

// X becomes the model X or Y axis nearest to the view's X, Y the model Z axis or the view's Y laid
// flat. From above, with vx = (1,0,0) and vy = (0,1,0), v is zero and h is (0,1,0), so the model
// axes come out. From the front, with vy = (0,0,1), h is zero, so Y = (0,0,1) and Z = X × Y =
// (0,-1,0).
void TPlaceDimensionCommand::ModelAxes(IView* view) {
    ISnapView* sv = SnapViewOf(view);
    if (!sv) return;
    const TVector3D vx = sv->ViewXVector(), vy = sv->ViewYVector();
    const TVector3D ex{1, 0, 0}, ey{0, 1, 0}, ez{0, 0, 1};
    const TVector3D v = Vec3DProjection(ez, vy), h = Vec3DProjectOnPlane(vy, ez);
    // The margin of 0.001 settles near ties: model Z wins here and model X below, so in a view at
    // 45 degrees rounding noise does not flip the choice.
    TVector3D Y = Vec3DLength(h) - Vec3DLength(v) < 0.001 ? Vec3DNormalize(v) : Vec3DNormalize(h);
    const TVector3D a = Vec3DProjection(ex, vx), b = Vec3DProjection(ey, vx);
    const TVector3D X = Vec3DLength(b) - Vec3DLength(a) < 0.001 ? Vec3DNormalize(a) : Vec3DNormalize(b);
    // Takes out of Y its part along X, which makes the two perpendicular.
    Y = Vec3DCross(Vec3DCross(X, Y), X);
    X_axe = F(X);
    Y_axe = F(Y);
    Z_axe = F(Vec3DCross(X, Y));
}

// Turns the dimension begun when the drawing aid's axes or its own view change. With daView the
// aid's axes are taken as they are; otherwise X and Y are chosen by how the aid's axes lie in the
// start view. If that view cannot be had, the former axes are set again.
void TPlaceDimensionCommand::ChangeCS() {
    // Only a dimension with its start point given has axes of its own (a radius or diameter has none).
    if (FStep <= TDimensionStep::StartPoint || FDimType == dtRadial || FDimType == dtDiameter) return;
    TCADApplication& app = commands::App();
    auto* da = commands::DrawAid();
    if (!da) return;
    const TVector3D DX = da->Axe_X(), DY = da->Axe_Y(), DZ = da->Axe_Z();
    if (FAlignment == daView) {
        X_axe = F(DX);
        Y_axe = F(DY);
        Z_axe = F(DZ);
    } else if (ISnapView* sv = SnapViewOf(app.GetView(startView))) {
        const TVector3D V = sv->ViewVector(), VX = sv->ViewXVector(), VY = sv->ViewYVector();
        TVector3D X, Y;
        // The view direction lies in the aid's plane, so the plane is seen edge-on. X becomes the
        // plane axis closest to the view direction, and Y is perpendicular to X and to the view's
        // X.
        if (Vec3DPerpendicular(V, DZ, LengthTolerance)) {
            const TVector3D a = Vec3DProjection(DX, V), b = Vec3DProjection(DY, V);
            X = Vec3DLength(b) - Vec3DLength(a) < 0.001 ? Vec3DNormalize(a) : Vec3DNormalize(b);
            Y = Vec3DCross(X, VX);
        } else {
            // The aid's axis nearer to the view's X becomes X and the other becomes Y, both signed
            // to match the view. With DX = (1,0,0), DY = (0,1,0) and a view turned a quarter, VX =
            // (0,1,0) and VY = (-1,0,0), a is zero, so X = (0,1,0), Y = (-1,0,0) and Z is still
            // (0,0,1).
            const TVector3D a = Vec3DProjection(DX, VX), b = Vec3DProjection(DY, VX);
            if (Vec3DLength(b) - Vec3DLength(a) < 0.001) {
                X = Vec3DNormalize(a);
                Y = Vec3DNormalize(Vec3DProjection(DY, VY));
            } else {
                X = Vec3DNormalize(b);
                Y = Vec3DNormalize(Vec3DProjection(DX, VY));
            }
        }
        X_axe = F(X);
        Y_axe = F(Y);
        Z_axe = F(Vec3DCross(X, Y));
    }
    if (Dim_Element) Dim_Element->SetOrientation(X_axe, Y_axe);
}

// --- stages -------------------------------------------------------------------------------------------------

void TPlaceDimensionCommand::Activate() {
    TCADApplication& app = commands::App();
    FStep = FirstStep();
    is_finished = false;
    // The defaults matter when there is no styles manager, as RefillStyles then returns at once;
    // otherwise it overwrites them with the active style.
    FActiveStyle->SetSettings(TDimensionStyle::DefaultSettings());
    RefillStyles();
    const TKindText& k = TextOf(FDimType);
    app.Listener().ACDescription = LocStrings().L(k.description);
    SetDescription(LocStrings().L(k.description));
    if (FDimType == dtLinear || FDimType == dtAngular) {
        FCursors.Push(commands::FirstPointCursor);
        app.CommandManager().CommandMessage("Укажите начальную точку");
        return;
    }
    // The remaining kinds begin with a pick, narrowed to conic curves for radius and diameter and
    // to linear segments for the other two.
    stype = (FDimType == dtRadial || FDimType == dtDiameter) ? stConicCurve : stLinearSegment;
    FPickFilter = {};
    StartPick(true, "", false);
}

// Undoes what the steps may have set up, so it can be called at any stage, also with nothing
// begun. The dynamic list is cleared before Dim_Element goes, because it holds a bare pointer to
// it. FixPlane(false) releases the plane that LinearClick fixed.
void TPlaceDimensionCommand::Deactivate() {
    TCADApplication& app = commands::App();
    if (PickMode()) EndPick();
    FStep = FirstStep();
    app.CommandManager().ClearDList();
    Dim_Element.reset();
    app.Listener().DynamicDraw = false;
    FCursors.PopAll();
    if (auto* da = commands::DrawAid()) da->FixPlane(false);
    app.CommandManager().DrawAll();
}

// Takes ownership of the preview. The list is cleared first, since the assignment destroys the
// former dimension it may still point to.
void TPlaceDimensionCommand::ShowPreview(std::unique_ptr<TPLDimension> preview) {
    TCADApplication& app = commands::App();
    app.CommandManager().ClearDList();
    Dim_Element = std::move(preview);
    app.CommandManager().AddDynamicElement(Dim_Element.get(), true);
    app.Listener().DynamicDraw = true;
}

// Null without a preview, without a label callout, or when the callout has no leader; callers have
// to test for it.
TPLLeader* TPlaceDimensionCommand::LabelLeader() const {
    TPLCallOut* label = Dim_Element ? Dim_Element->LabelCallOut() : nullptr;
    return label && label->LeadersCount() > 0 ? label->GetLeader(0) : nullptr;
}

bool TPlaceDimensionCommand::AtLeaderPoint(const TVector3D& P) const { return Vec3DEqualTol(P, ept, PointTolerance); }

// With a callout as label, each click fixes one more leader point and the step stays LabelPoint,
// so a reset and not a click places the dimension. A plain label is settled by one click. A click
// on the last fixed point is ignored.
void TPlaceDimensionCommand::LabelClick(const TVector3D& P) {
    TCommandManager& cm = commands::App().CommandManager();
    if (CalloutLabel()) {
        TPLLeader* leader = LabelLeader();
        if (!leader || AtLeaderPoint(P)) return;
        leader->SetEndPoint(P);
        ept = P;
        // The added end is the moving point. It starts 0.001 beside the point just fixed, so that
        // the last stretch has a length; Reset deletes it before placing.
        leader->AddPoint(Vec3DAdd(P, {0.001, 0, 0}), true);
        cm.CommandMessage("Укажите следующую точку или Сброс для завершения");
        return;
    }
    SetLabelAt(P);
}

// Y = Z × X keeps the frame right-handed: X = (1,0,0) and Z = (0,0,1) give Y = (0,1,0). The axes
// are taken even when da is null.
void TPlaceDimensionCommand::TakeAxes(const TVector3D& X, const TVector3D& Z, TDrawAssistant* da) {
    X_axe = F(X);
    Z_axe = F(Z);
    Y_axe = F(Vec3DCross(Z, X));
    if (da) {
        da->Orient(X, D(Y_axe));
        da->SetAngleMode();
    }
}

void TPlaceDimensionCommand::LabelTo(const TVector3D& P) {
    FTextOrigin = P;
    if (Dim_Element) Dim_Element->SetLabelP(FTextOrigin);
}

// Reaching Placed is what makes DataPoint place the dimension as soon as the click handler
// returns.
void TPlaceDimensionCommand::SetLabelAt(const TVector3D& P) {
    LabelTo(P);
    FStep = TDimensionStep::Placed;
}

// Keeps the point and chooses the next step; the preview's own extension point is set by
// MouseMove. Manual text needs a label position first, automatic text is ready to be placed.
void TPlaceDimensionCommand::ExtensionClick(const TVector3D& P, bool manual) {
    FExtPoint = P;
    if (manual) {
        commands::App().CommandManager().CommandMessage("Укажите положение подписи");
        FStep = TDimensionStep::LabelPoint;
    } else {
        FStep = TDimensionStep::Placed;
    }
}

// In pick mode the click is left unhandled. Otherwise the kind's handler moves FStep on, and the
// one test at the end places the dimension whichever way Placed was reached. P is the event's own
// point, so a handler that writes to it changes what the caller gets back.
void TPlaceDimensionCommand::DataPoint(IView* view, TVector3D& P, bool& Handled) {
    if (PickMode()) return;
    Handled = true;
    switch (FDimType) {
        case dtLinear:
        case dtLinearSegment: LinearClick(view, P); break;
        case dtAngular: AngularClick(view, P); break;
        case dtAngleBetween: AngleBetweenClick(P); break;
        case dtRadial:
        case dtDiameter: RoundClick(P); break;
    }
    if (FStep == TDimensionStep::Placed) PlaceDimension();
}

// A segment dimension enters at ExtensionPoint, its ends set by PickElement; a linear one passes
// StartPoint and EndPoint first and shares the rest.
void TPlaceDimensionCommand::LinearClick(IView* view, const TVector3D& P) {
    TCommandManager& cm = commands::CM();
    if (FDimType == dtLinear && FStep == TDimensionStep::StartPoint) {
        startView = view ? view->ViewId() : 0;
        FStartPoint = P;
        if (FAlignment == daModel)
            ModelAxes(view);
        else
            ViewAxes(view);
        if (auto* da = commands::DrawAid()) {
            if (da->Active()) da->Orient(D(X_axe), D(Y_axe));
            da->FixPlane(true);
        }
        FStep = TDimensionStep::EndPoint;
        // All four points start in one place; MouseMove then pulls the end away from the start.
        ShowPreview(TPLDimension::CreateLinear(FActiveStyle, commands::App().AppStyles.StylesManager, FStartPoint,
                                               FStartPoint, FStartPoint, FStartPoint, X_axe, Y_axe, Z_axe, "",
                                               FAlignment, FTextPlacement));
        FCursors.Push(commands::RubberBandCursor);
        cm.CommandMessage("Укажите конечную точку");
    } else if (FDimType == dtLinear && FStep == TDimensionStep::EndPoint) {
        FEndPoint = P;
        Dim_Element->SetEndP(P);
        FStep = TDimensionStep::ExtensionPoint;
        is_finished = true;
        // The label first sits halfway: ends (0,0,0) and (10,0,0) put it at (5,0,0).
        FTextOrigin = Vec3DMidPoint(FStartPoint, FEndPoint);
        Dim_Element->SetLabelP(FTextOrigin);
        cm.CommandMessage("Укажите длину выносных линий");
    } else if (FStep == TDimensionStep::ExtensionPoint) {
        ExtensionClick(P, FTextPlacement == tpManual);
    } else if (FStep == TDimensionStep::LabelPoint) {
        LabelClick(P);
    }
    // At TDimensionStep::Element the segment is not picked yet.
}

// The clicks give start, centre, end, extension and, with manual text, the label. The preview is
// first made at the centre click, because an angle needs its vertex; until then there is nothing
// for MouseMove to update. From the end click on, P is set to the centre, so the caller gets the
// vertex back instead of the point clicked.
void TPlaceDimensionCommand::AngularClick(IView* view, TVector3D& P) {
    TCommandManager& cm = commands::CM();
    switch (FStep) {
        case TDimensionStep::StartPoint:
            FStartPoint = P;
            FStep = TDimensionStep::CentrePoint;
            startView = view ? view->ViewId() : 0;
            FCursors.Push(commands::RubberBandCursor);
            cm.CommandMessage("Укажите центральную точку");
            break;
        case TDimensionStep::CentrePoint: {
            FCenterPoint = P;
            if (FAlignment == daModel)
                ModelAxes(view);
            else
                ViewAxes(view);
            ISnapView* sv = SnapViewOf(view);
            const TVector3F Zv = sv ? F(sv->ViewVector()) : Z_axe;
            ShowPreview(TPLDimension::CreateAngular(FActiveStyle, commands::App().AppStyles.StylesManager, FStartPoint,
                                                    FCenterPoint, FStartPoint, FStartPoint, FStartPoint, X_axe, Zv, "",
                                                    FAlignment, FTextPlacement, dtAngular));
            FStep = TDimensionStep::EndPoint;
            is_finished = true;
            cm.CommandMessage("Укажите конечную точку");
            break;
        }
        case TDimensionStep::EndPoint:
            FEndPoint = P;
            // An inverse dimension has its sides swapped, so the side still open is its start
            // point. MouseMove makes the same distinction, and the two have to agree.
            if (Dim_Element->IsInverse())
                Dim_Element->SetStartP(P);
            else
                Dim_Element->SetEndP(P);
            FStep = TDimensionStep::ExtensionPoint;
            cm.CommandMessage("Укажите длину выносных линий");
            P = FCenterPoint;
            break;
        case TDimensionStep::ExtensionPoint:
            ExtensionClick(P, FTextPlacement == tpManual);
            P = FCenterPoint;
            break;
        case TDimensionStep::LabelPoint:
            SetLabelAt(P);
            P = FCenterPoint;
            break;
        default: break;
    }
}

void TPlaceDimensionCommand::AngleBetweenClick(TVector3D& P) {
    if (FStep < TDimensionStep::ExtensionPoint) return;  // the second segment is not picked yet
    // The extension click may itself set LabelPoint; the else keeps the same click from settling
    // the label too.
    if (FStep == TDimensionStep::ExtensionPoint)
        ExtensionClick(P, FTextPlacement == tpManual);
    else if (FStep == TDimensionStep::LabelPoint)
        SetLabelAt(P);
    P = FCenterPoint;
}

// With automatic text the extension click places the dimension. With manual text a callout label
// goes on to LabelPoint to have its leader drawn, while a plain label is placed at once. P comes
// back as the circle's centre, except while the points of a callout's leader are being clicked.
void TPlaceDimensionCommand::RoundClick(TVector3D& P) {
    if (FStep == TDimensionStep::ExtensionPoint) {
        FExtPoint = P;
        if (FTextPlacement != tpManual) {
            FStep = TDimensionStep::Placed;
        } else {
            commands::CM().CommandMessage("Укажите положение подписи");
            // A label without a callout stays where the pointer put it.
            FStep = CalloutLabel() ? TDimensionStep::LabelPoint : TDimensionStep::Placed;
        }
        is_finished = true;
        P = Origin;
    } else if (FStep == TDimensionStep::LabelPoint) {
        LabelClick(P);
        if (!CalloutLabel()) P = Origin;
    }
    // At TDimensionStep::Element the circle is not picked yet.
}

// Moves the part of the preview that the current step leaves open and rebuilds it. Before a
// preview exists, moves are ignored. The label follows the pointer at LabelPoint with manual text
// alone.
void TPlaceDimensionCommand::MouseMove(IView*, const TVector3D& P) {
    TCADApplication& app = commands::App();
    if (!app.Listener().DynamicDraw || !Dim_Element) return;
    const bool label = FStep == TDimensionStep::LabelPoint && FTextPlacement == tpManual;
    // The leader's end follows the pointer; false when it stays (the pointer on its last point).
    auto leaderEnd = [&](const TVector3D& at) {
        if (AtLeaderPoint(at)) return false;
        if (TPLLeader* leader = LabelLeader()) leader->SetEndPoint(at);
        return true;
    };
    switch (FDimType) {
        case dtLinear:
        case dtLinearSegment:
            if (FStep <= TDimensionStep::EndPoint) {
                FEndPoint = P;
                Dim_Element->SetEndP(P);
            } else if (FStep == TDimensionStep::ExtensionPoint) {
                FExtPoint = P;
                Dim_Element->SetExtP(P);
            } else if (label) {
                if (CalloutLabel()) {
                    // The leader has not moved, so the rebuild is skipped.
                    if (!leaderEnd(P)) return;
                } else {
                    LabelTo(P);
                }
            }
            break;
        case dtAngular:
        case dtAngleBetween:
            if (FStep <= TDimensionStep::EndPoint) {
                FEndPoint = P;
                // With an inverse angle the extension point goes along with the moving side;
                // otherwise just the end moves.
                if (Dim_Element->IsInverse()) {
                    Dim_Element->SetStartP(P);
                    Dim_Element->SetExtP(P);
                } else {
                    Dim_Element->SetEndP(P);
                }
            } else if (FStep == TDimensionStep::ExtensionPoint) {
                FExtPoint = P;
                Dim_Element->SetExtP(P);
            } else if (label) {
                LabelTo(P);
            }
            break;
        case dtRadial:
        case dtDiameter: {
            TVector3D Q;
            ISnapView* sv = SnapViewOf(app.GetView(PickView));
            // The pointer need not lie in the circle's plane, so it is carried along the view
            // direction onto it: looking along (0,0,1) at a circle at height 5, (3,4,0) becomes
            // (3,4,5). Without a hit the extension point and a plain label stay where they were.
            const bool hit = sv && IntersectLinePlane(sv->ViewVector(), P, D(Z_axe), Origin, Q);
            if (FStep <= TDimensionStep::ExtensionPoint) {
                if (hit) {
                    FExtPoint = Q;
                    Dim_Element->SetExtP(Q);
                    Dim_Element->SetLabelP(Q);
                }
            } else if (label) {
                if (CalloutLabel()) {
                    if (!leaderEnd(P)) return;
                } else if (hit) {
                    LabelTo(Q);
                }
            }
            break;
        }
    }
    try {
        // A rebuild that throws is run once more; a second exception goes on to the caller.
        Dim_Element->Rebuild(true, is_finished);
    } catch (const std::exception&) {
        Dim_Element->Rebuild(true, is_finished);
    }
}

// Turns the picked geometry into a preview and ends the pick, after which clicks reach the
// handlers of DataPoint. Geometry of the wrong kind returns before EndPick, so the pick goes on.
void TPlaceDimensionCommand::PickElement() {
    TCADApplication& app = commands::App();
    TStylesManager* sm = app.AppStyles.StylesManager;
    auto* da = commands::DrawAid();
    ISnapView* sv = SnapViewOf(app.GetView(PickView));
    if (!sv || !PickedGeometry) return;
    const TVector3D V = sv->ViewVector(), vx = sv->ViewXVector(), vy = sv->ViewYVector();
    // Temporary geometry is used as it stands; an element's geometry is converted through the
    // element it belongs to.
    auto modelPoint = [&](const TVector3D& p) {
        return IsTempGeometry(PickedGeometry) || !PickedElement ? p : PickedElement->RecalcVertex3D(p, PickedGeometry);
    };
    if (FDimType == dtRadial || FDimType == dtDiameter) {
        auto* conic = dynamic_cast<TPG_ConicCurve*>(PickedGeometry);
        if (!conic) return;
        Radius1 = conic->Radius1();
        Radius2 = conic->Radius2();
        Origin = modelPoint(conic->Center());
        const TVector3D N = Vec3DNormalize(D(PickedElement->RecalcAxe3F(conic->Normal())));
        // The circle's normal turned to the side of the view vector: a normal of (0,0,-1) in a
        // view along (0,0,1) gives Z = (0,0,1).
        TVector3D Z = Vec3DNormalize(Vec3DProjection(N, V));
        TVector3D X = Vec3DNormalize(Vec3DProjectOnPlane(vx, N));
        // The view's X runs along the normal and leaves nothing in the circle's plane, so X is
        // derived from the view's Y instead, as Y × Z.
        if (Vec3DLength(X) < LengthTolerance) {
            const TVector3D Y = Vec3DNormalize(Vec3DProjectOnPlane(vy, N));
            X = Vec3DCross(Y, Z);
        }
        // Both factories take the same parameters, so one call serves the two kinds.
        auto make = FDimType == dtRadial ? &TPLDimension::CreateRadial : &TPLDimension::CreateDiameter;
        ShowPreview(make(FActiveStyle, sm, Origin, Origin, Origin, F(X), F(Z), Radius1, Radius2, "", FAlignment,
                         FTextPlacement));
        FStep = TDimensionStep::ExtensionPoint;
        // The preview was made with the X taken from the view; the command and the drawing aid now
        // take the curve's own X axis.
        X = Vec3DNormalize(D(PickedElement->RecalcAxe3F(conic->X_Axe())));
        TakeAxes(X, Z, da);
        EndPick();
        FCursors.Push(commands::RubberBandCursor);
        return;
    }
    auto* lin = dynamic_cast<TP_LinearGeometry*>(PickedGeometry);
    if (!lin) return;
    const TVector3D S = modelPoint(lin->GetStartPoint()), E = modelPoint(lin->GetEndPoint());
    if (FDimType == dtLinearSegment) {
        FStartPoint = S;
        FEndPoint = E;
        FTextOrigin = Vec3DMidPoint(S, E);
        startView = PickView;
        if (FAlignment == daView)
            ViewAxes(app.GetView(PickView));
        else if (FAlignment == daModel)
            ModelAxes(app.GetView(PickView));
        else {
            // For the other alignments X follows the segment itself: from (0,0,0) to (10,0,0) with
            // the view's Y at (0,1,0), X = (1,0,0), Z = (0,0,1) and Y = (0,1,0).
            const TVector3D X = Vec3DNormalize(E - S);
            const TVector3D Z = Vec3DCross(X, vy);
            X_axe = F(X);
            Z_axe = F(Z);
            Y_axe = F(Vec3DCross(Z, X));
        }
        if (da) da->Orient(D(X_axe), D(Y_axe));
        ShowPreview(TPLDimension::CreateLinear(FActiveStyle, sm, S, E, S, FTextOrigin, X_axe, Y_axe, Z_axe, "",
                                               FAlignment, FTextPlacement));
        FStep = TDimensionStep::ExtensionPoint;
        EndPick();
        FCursors.Push(commands::RubberBandCursor);
        return;
    }
    // Angle between two segments.
    if (FStep == TDimensionStep::Element) {
        // The first segment is only remembered, together with the point at which it was picked.
        // EndPick is not called, so the same pick goes on to the second segment.
        t_v1 = S;
        t_v2 = E;
        FirstPickPoint = PickPoint;
        FStep = TDimensionStep::SecondElement;
        return;
    }
    const TVector3D d1 = Vec3DNormalize(t_v2 - t_v1), d2 = Vec3DNormalize(E - S);
    TVector3D C;
    // On failure the step stays SecondElement, so another segment can be tried against the first
    // one.
    if (!IntersectLines3D(t_v1, d1, S, d2, C, false)) {
        app.CommandManager().InfoMessage("Элементы не пересекаются");
        return;
    }
    FCenterPoint = C;
    // The leg runs to the end nearer to the pick, which selects the side of the crossing the user
    // pointed at. If that end is the vertex, the other is taken, as a leg without length has no
    // direction: for (0,0,0) to (10,0,0) with C = (0,0,0) and a pick at (2,0,0), the leg ends at
    // (10,0,0).
    auto legEnd = [&C](const TVector3D& a, const TVector3D& b, const TVector3D& pick) {
        TVector3D r = Vec3DDistance(a, pick) < Vec3DDistance(b, pick) ? a : b;
        if (Vec3DDistance(r, C) == 0) r = (r == a) ? b : a;
        return r;
    };
    FStartPoint = legEnd(t_v1, t_v2, FirstPickPoint);
    FEndPoint = legEnd(S, E, PickPoint);
    const TVector3D X = Vec3DNormalize(FStartPoint - FCenterPoint);
    // Perpendicular to both legs, then turned to the side of the view vector: legs (10,0,0) and
    // (0,10,0) give A = (0,0,10), so Z = (0,0,1) in a view along (0,0,1).
    const TVector3D A = Vec3DCross(X, FEndPoint - FCenterPoint);
    const TVector3D Z = Vec3DNormalize(Vec3DProjection(A, V));
    ShowPreview(TPLDimension::CreateAngular(FActiveStyle, sm, FStartPoint, FCenterPoint, FEndPoint, FStartPoint,
                                            FStartPoint, F(vx), F(V), "", FAlignment, FTextPlacement, dtAngleBetween));
    TakeAxes(X, Z, da);
    FStep = TDimensionStep::ExtensionPoint;
    EndPick();
    FCursors.Push(commands::RubberBandCursor);
}

void TPlaceDimensionCommand::PlaceDimension() {
    TCADApplication& app = commands::App();
    TPLFile* file = app.ActiveFile();
    if (!file || !Dim_Element) return;
    // A last rebuild brings the preview up to date before it is copied. The drawing gets the copy,
    // so Dim_Element stays the command's own and can be dropped freely.
    Dim_Element->Rebuild(true, true);
    // Drawn as its style says.
    commands::RegisterNewElement(TextOf(FDimType).operation, Dim_Element->CopyElement(), commands::TTakes::Level);
    app.Listener().DynamicDraw = false;
    app.CommandManager().ClearDList();
    app.CommandManager().DrawAll();
    FCursors.PopAll();
    FStep = FirstStep();
    Activate();
}

// Before the first point or element a reset ends the command; later it drops what was begun and
// starts over. The exception is a callout label whose leader is being drawn: there the reset
// completes the dimension.
void TPlaceDimensionCommand::Reset(bool& Handled) {
    Handled = true;
    if (!Begun()) {
        commands::App().Listener().RemoveCommand(CommandId());
        return;
    }
    if (FStep >= TDimensionStep::LabelPoint && FTextPlacement == tpManual && CalloutLabel() && Dim_Element) {
        // Removes the end that still follows the pointer, which leaves the points clicked.
        if (TPLLeader* leader = LabelLeader()) leader->DeletePoint(false);
        PlaceDimension();
    }
    // After a placement this also takes back the start PlaceDimension has just made, so that its
    // pick or cursor is not set up twice.
    Deactivate();
    Activate();
}

// --- styles and panel -----------------------------------------------------------------------------------------

void TPlaceDimensionCommand::RefillStyles() {
    TStylesManager* sm = commands::App().AppStyles.StylesManager;
    if (!sm) return;
    FPanel->Style = StyleListOf(sm->DimensionStyles);
    FPanel->Changed();
    // Without an active style the one with the empty name serves. Its settings are copied and the
    // name in the copy is cleared, so FActiveStyle carries the values without passing for the
    // named style.
    auto active = sm->DimensionStyles.ActiveStyle();
    if (!active) active = sm->DimensionStyles.GetStyle("");
    TDimensionSettings s = active->Settings();
    s.StyleName.clear();
    FActiveStyle->SetSettings(s);
    if (Dim_Element) Dim_Element->SetStyle(FActiveStyle);
}

void TPlaceDimensionCommand::StyleChosen(int index) {
    TStylesManager* sm = commands::App().AppStyles.StylesManager;
    if (!sm) return;
    // The handler is taken off while the active style changes, so that a list change announced
    // meanwhile does not refill the panel in the middle of this choice. It is put back at the end.
    auto handler = std::move(Events().OnChangeDimensionStylesList);
    // A moved-from std::function is in an unspecified state, so it is emptied explicitly.
    Events().OnChangeDimensionStylesList = nullptr;
    FPanel->Style.ItemIndex = index;
    sm->DimensionStyles.SetActive(StyleOfEntry(FPanel->Style, index), true);
    auto active = sm->DimensionStyles.ActiveStyle();
    if (!active) active = sm->DimensionStyles.GetStyle("");
    TDimensionSettings s = active->Settings();
    s.StyleName.clear();
    FActiveStyle->SetSettings(s);
    Events().OnChangeDimensionStylesList = std::move(handler);
}

// An index of -1 clamps to 0. The value is stored under the name the constructor reads, so the
// next command created starts with it, and a preview already shown takes it at once.
void TPlaceDimensionCommand::AlignmentChosen(int index) {
    FAlignment = static_cast<TDimensionAlignment>(std::clamp(index, 0, 3));
    FPanel->Alignment.ItemIndex = FAlignment;
    commands::App().CommandManager().CommandsSettings.AddVariable("ActiveDimAlignment",
                                                                  TVariant(static_cast<std::int64_t>(FAlignment)));
    if (Dim_Element) Dim_Element->SetAlignment(FAlignment);
}

// Changed halfway, this also redirects the clicks, because the extension click reads
// FTextPlacement to decide whether a label step follows.
void TPlaceDimensionCommand::TextPlacementChosen(int index) {
    FTextPlacement = static_cast<TTextPlacement>(std::clamp(index, 0, 1));
    FPanel->TextPlacement.ItemIndex = FTextPlacement;
    commands::App().CommandManager().CommandsSettings.AddVariable("ActiveDimTextPlacement",
                                                                  TVariant(static_cast<std::int64_t>(FTextPlacement)));
    if (Dim_Element) Dim_Element->SetTextPlacement(FTextPlacement);
}

// Without the window, or without a dimension style in it, nothing changes.
void TPlaceDimensionCommand::StylesWindowEdit() {
    IToolWindow* w = StyleWindow(commands::App(), StylesWindowClass, false);
    const auto* style = w ? dynamic_cast<const TDimensionStyle*>(StyleWindowLink()->Style(*w)) : nullptr;
    if (!style) return;
    // The command's own copy takes the settings; the named style stays the window's.
    TDimensionSettings s = style->Settings();
    s.StyleName.clear();
    FActiveStyle->SetSettings(s);
    if (Dim_Element) Dim_Element->Rebuild(true, true);
}

// A rename touches names alone, so just the list is rebuilt; unlike RefillStyles, the settings in
// use stay as they are.
void TPlaceDimensionCommand::StylesWindowRename() {
    TStylesManager* sm = commands::App().AppStyles.StylesManager;
    if (!sm) return;
    FPanel->Style = StyleListOf(sm->DimensionStyles);
    FPanel->Changed();
}

void RegisterDimensionCommand(TCommandManager& cm) {
    auto& loc = LocStrings();
    auto cd = TCommandDef::CreateCommandDef(CommandClassOf<TPlaceDimensionCommand>(), "Place Dimension",
                                            loc.L("Создание элементов"), loc.L("Создание размерного элемента"), true);
    cd->CP = TPlaceDimensionCommand::Launch;
    TParameterDef p;
    p.Name = loc.L("Тип");
    // This order is the one in which Launch lists the words in its warning. They come from the
    // table Launch matches against, so each value offered is also understood.
    for (TDimensionType t : {dtAngular, dtAngleBetween, dtDiameter, dtLinearSegment, dtLinear, dtRadial}) {
        p.Values.push_back(TextOf(t).word);
        p.Descriptions.push_back(loc.L(TextOf(t).valueText));
    }
    cd->Parameters = {p};
    cm.RegisterCommand(std::move(cd), true);
    // Added when absent, so values already stored survive the registration.
    for (const char* v : {"ActiveDimAlignment", "ActiveDimTextPlacement"})
        if (!cm.CommandsSettings.IsVarExists(v)) cm.CommandsSettings.AddVariable(v, TVariant(std::int64_t{0}));
}

}  // namespace cvp
