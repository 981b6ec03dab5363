/*
 * Places new texts in the drawing, either free at a clicked point or above, below or on a picked
 * curve, and registers the text and text node commands. A single preview text, FTextObj, gathers
 * the input from the panel, the text editor and the styles window; DataPoint then builds a
 * separate element from it. A free preview follows the cursor as a dynamic element, while for the
 * other placements PickElement computes its matrix and origin and OnPaint draws it.
 * PlacementChosen switches between these two paths, and End removes the command.
 */
#include "engine/commands/annotate/TextCommands.h"

#include "engine/annotation/PLText.h"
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
#include "engine/commands/annotate/TextEditor.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/foundation/VectorOperators.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_Line.h"
#include "engine/geometry/PG_Polyline.h"
#include "infrastructure/uloc.h"

#include <cmath>

namespace cvp {
namespace {

const char* const PlaceTextPrompt = "Введите текст для установки";
const char* const PlaceTextOperation = "Создание текстового элемента";

TElementTypeSet LinearKinds() {
    return {etLine, etLineString, etShape, etCurve, etBSpline, etComplexChain, etComplexShape};
}

// A - B.

}  // namespace

TPlaceTextPanel::TPlaceTextPanel(TPlaceTextCommand& command) : TCommandPanel(LocStrings().L("Установка текста"), 0, 0) {
    // The order of the entries matters: PlacementChosen casts the chosen index straight to
    // TTxtPlacement.
    for (const char* e : {"точка вставки", "над элементом", "под элементом", "по элементу"})
        Placement.Items.push_back(LocStrings().L(e));
    AddList(LocStrings().L("Размещение"), Placement, [&command](int i) { command.PlacementChosen(i); });
    AddNumber(LocStrings().L("Угол"), Angle, [&command](double v) { command.AngleChanged(v); });
    AddText(LocStrings().L("Ширина"), Width, [this, &command](const std::string& text) {
        // The text is stored first, because WidthEntered reads it from the panel and not from an
        // argument.
        Width.Text = text;
        command.WidthEntered();
    });
}

TPlaceTextCommand::TPlaceTextCommand() {
    TCADApplication& app = commands::App();
    FActiveStyle = std::make_shared<TTxtStyle>();
    // The setting is a plain number that may lie outside the enumeration, so it is clamped before
    // the cast; a stored 9 becomes tpOnElement.
    FPlacement = static_cast<TTxtPlacement>(
        std::clamp<int>(static_cast<int>(commands::NumberSetting("ActiveTextPlacement", 0)), tpOrigin, tpOnElement));
    FRotateAngle = commands::NumberSetting("ActiveAngle", 0);

    auto panel = std::make_unique<TPlaceTextPanel>(*this);
    FPanel = panel.get();
    FPanel->Placement.ItemIndex = FPlacement;
    FPanel->Angle.Value = FRotateAngle;
    FPanel->Angle.Enabled = FPlacement == tpOrigin;
    SetUserForm(std::move(panel));

    // The angle applies to a free text only. On a curve the direction comes from the matrix set in
    // PickElement, so the text starts at angle 0.
    FTextObj =
        TPLText::Create2("", FActiveStyle, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, FPlacement == tpOrigin ? FRotateAngle : 0);
    if (app.AppStyles.StylesManager) FTextObj->SetStyles(app.AppStyles.StylesManager);
    FTextObj->SetGraphicAttributes(app.GAttributes);
    FTextObj->SetColor(app.GAttributes.TextColor);

    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnDeactivateCommand = [this] { commands::App().Listener().DynamicDraw = false; };
    ev.OnMouse_Move = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        MouseMove(v, pt);
    };
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool& handled) {
        DataPoint(pt, handled);
    };
    ev.OnReset = [this](bool& handled) {
        handled = true;
        End();
    };
    ev.OnPickElement = [this] { PickElement(); };
    ev.OnChangeGraphicAttributes = [this] { FTextObj->SetGraphicAttributes(commands::App().GAttributes); };
    // The text to place takes the styles of the drawing active now.
    commands::WatchActiveDrawing(ev, [this](TPLFile*) {
        // A text keeps the first styles it is given: they are let go first.
        FTextObj->SetStylesRef(nullptr);
        if (TStylesManager* sm = commands::App().AppStyles.StylesManager)
            FTextObj->SetStyles(sm);
        else
            FTextObj->GenerateGraphics();
    });
    // A new coordinate system turns a free text only; a text placed on a curve keeps the direction
    // of that curve.
    ev.OnChangeCS = [this] {
        if (FPlacement != tpOrigin) return;
        if (auto* da = commands::DrawAid()) FTextObj->SetMatrix(da->RotMat());
    };
    // Texts placed on a curve are not in the dynamic list, so they are drawn here, and only after
    // the pick has ended and PickElement has given them a position.
    ev.OnPaint = [this](IView* v, bool&) {
        if (FPlacement == tpOrigin || PickMode() || !v) return;
        FTextObj->Draw(commands::App().RenderSettings, v->ViewOptions(), false, false);
    };
}

TPlaceTextCommand::~TPlaceTextCommand() {
    TCADApplication& app = commands::App();
    TCommandManager& cm = app.CommandManager();
    // The dynamic list was handed a raw pointer to FTextObj, so it is emptied before the members
    // are destroyed.
    cm.ClearDList();
    FCursors.PopAll();
    if (FDialog) FDialog->Release(this);
    UnhookStyleWindow(app, TextStylesWindowClass);
    cm.DynamicPlace = false;
    cm.Origin = {};
}

// Connects the editor and the styles window on every activation, but chooses the starting stage
// only on the first. The editor is filled from FTextObj, so it shows the text as it stands.
void TPlaceTextCommand::Activate() {
    TCADApplication& app = commands::App();
    FDialog = TTextEditor::Of(app);
    if (FDialog) {
        FDialog->Hook(this);
        FDialog->OnEdit = [this](TTxtStyle&) { DialogEdit(); };
        FDialog->On_Close = [this] { End(); };
        FDialog->ShowEditor();
        FDialog->UpdateForm(FTextObj.get(), false);
    }
    HookStyleWindow(
        app, TextStylesWindowClass, false, [this](int) { StylesWindowEdit(); }, nullptr);
    if (FActivated) return;  // a second start of the running command keeps its stage
    FActivated = true;
    if (FPlacement == tpOrigin)
        ShowOrigin();
    else
        StartElementPick();
}

void TPlaceTextCommand::ShowOrigin() {
    TCommandManager& cm = commands::App().CommandManager();
    cm.AddDynamicElement(FTextObj.get(), true);
    FCursors.Push(commands::RubberBandCursor);
    cm.CommandMessage(PlaceTextPrompt);
    // With no text yet there is nothing to show, so dynamic drawing stays off; DialogEdit turns it
    // on when the first characters arrive.
    const bool any = !FTextObj->GetText().empty();
    commands::App().Listener().DynamicDraw = any;
    cm.DynamicPlace = any;
}

void TPlaceTextCommand::StartElementPick() {
    stype = stSubElements;
    FPickFilter = LinearKinds();
    StartPick(false, "", false);
}

void TPlaceTextCommand::MouseMove(IView* view, TVector3D& pt) {
    if (FPlacement != tpOrigin || !view) return;
    TCADApplication& app = commands::App();
    auto* da = commands::DrawAid();
    // The text is turned to face the view only when the cursor enters a different view, and not
    // while the drawing aid is active. Within one view its matrix is left alone.
    if (view->ViewId() != lastView && !(da && da->Active())) FTextObj->SetMatrix(view->InvRotationMatrix());
    lastView = view->ViewId();
    if (FTextObj->SymbolsCount() > 0) app.CommandManager().Origin = pt;
}

// Finds a point P on the picked curve and the tangent T there, then sets the preview's axes and
// its distance from the curve. The text is not placed yet: the cursor changes to the confirming
// one and DataPoint creates the element.
void TPlaceTextCommand::PickElement() {
    TCADApplication& app = commands::App();
    lastView = PickView;
    ISnapView* sv = SnapViewOf(app.GetView(PickView));
    // Without a snap view the axes of a plan view stand in: looking along Z, with X to the right
    // and Y up.
    const TVector3D V = sv ? sv->ViewVector() : TVector3D{0, 0, 1};
    const TVector3D Xv = sv ? sv->ViewXVector() : TVector3D{1, 0, 0};
    const TVector3D Yv = sv ? sv->ViewYVector() : TVector3D{0, 1, 0};
    TVector3D P = PickPoint, T = Xv;
    bool found = false;
    TPLElement* e = PickedElement;
    if (auto* conic = dynamic_cast<TPG_ConicCurve*>(PickedGeometry)) {
        const TVector3D N = Vector3FTo3D(e->RecalcAxe3F(conic->Normal()));
        // The conic is cut by a plane through the pick point, normally square to the view's X
        // direction. If the conic's own normal runs along that direction, the two planes would be
        // parallel and give no points, so the view's Y direction is used.
        const TVector3D cut = Vec3DLength(Vec3DCross(N, Xv)) <= LengthTolerance ? Yv : Xv;
        TVector3DArray pts;
        if (IntersectPlaneConic(cut, PickPoint, *conic, pts) && !pts.empty()) {
            P = pts[0];
            // Of two intersections the one nearer to the pick point wins: at distances 5 and 2 the
            // second is taken. Equal distances also give the second.
            if (pts.size() > 1 && !(Vec3DDistance(pts[0], PickPoint) < Vec3DDistance(pts[1], PickPoint))) P = pts[1];
            // The curve's own coordinates for the parameter, the model's for the tangent.
            TVector3D local = P;
            if (TPLElement* owner = e) {
                const TVector3D c0 = owner->RecalcVertex3D(conic->Center(), conic);
                local = Vec3DAdd(conic->Center(), P - c0);
            }
            T = Vector3FTo3D(e->RecalcAxe3F(conic->TangentAtParameter(conic->ParameterAtPoint(local))));
            found = true;
        }
    } else if (auto* lin = dynamic_cast<TP_LinearGeometry*>(PickedGeometry)) {
        TVector3D A, B;
        bool segment = false;
        if (dynamic_cast<TPG_Line*>(lin)) {
            A = e->RecalcVertex3D(lin->GetStartPoint(), lin);
            B = e->RecalcVertex3D(lin->GetEndPoint(), lin);
            segment = true;
        } else if (dynamic_cast<TPG_Polyline*>(lin) && lin->VertsCount() > 1) {
            const TVertexList& v = lin->GetVertices();
            const int n = static_cast<int>(v.size());
            // The index is clamped to the vertex list, and the segment after the last vertex
            // closes back to the first. With 4 vertices, index 3 runs from vertex 3 to vertex 0.
            const int i = std::clamp(SegmentIndex, 0, n - 1);
            A = e->RecalcVertex3D(v[static_cast<std::size_t>(i)], lin);
            B = e->RecalcVertex3D(v[static_cast<std::size_t>(i + 1 >= n ? 0 : i + 1)], lin);
            segment = true;
        }
        if (segment) {
            const TVector3D d = Vec3DNormalize(B - A);
            // This normal is the segment's direction flattened to the screen, so the plane through
            // the pick point meets the line where a perpendicular on screen would. With V (0, 0,
            // 1) and d (1, 0, 0), V x d is (0, 1, 0) and the normal is (1, 0, 0).
            const TVector3D n = Vec3DCross(Vec3DNormalize(Vec3DCross(V, d)), V);
            if (Vec3DLength(d) > LengthTolerance && IntersectLinePlane(d, A, n, PickPoint, P)) {
                T = d;
                found = true;
            }
        } else {
            // Other curves: the tangent at the pick point.
            T = Vector3FTo3D(e->RecalcAxe3F(lin->TangentAtParameter(lin->ParameterAtPoint(PickPoint))));
            found = Vec3DLength(T) > LengthTolerance;
        }
    }
    // With no usable curve point, the text goes to the pick point itself and runs along the view's
    // X direction.
    if (!found) {
        P = PickPoint;
        T = Xv;
    }
    // Seen end-on, the text runs along the view's X direction.
    if (Vec3DLength(Vec3DCross(Vec3DNormalize(T), V)) <= LengthTolerance) T = Xv;
    TVector3D X;
    // The tangent is flattened to the screen to see whether it looks vertical there. If it does,
    // the text follows it as it is; otherwise its direction is worked out with the view's X axis.
    const TVector3D tp = Vec3DNormalize(T - Vec3DScale(V, Vec3DDot(V, T)));
    if (Vec3DLength(Vec3DCross(tp, Yv)) <= LengthTolerance)
        X = Vec3DNormalize(T);
    else
        X = Vec3DNormalize(Vec3DProjection(T, Xv));
    // For a unit X this double product is the part of V at right angles to X. The text thus faces
    // the viewer as far as its direction allows, even when the curve runs at a slant to the
    // screen.
    const TVector3D Z = Vec3DNormalize(Vec3DCross(X, Vec3DCross(V, X)));
    FTextObj->SetAngle(0);
    FTextObj->SetMatrix(MatFromXZ3F(Vector3DTo3F(X), Vector3DTo3F(Z)));
    const TVector3D Y = Vec3DCross(Z, X);
    const double Ls = FActiveStyle->LineSpace();
    const double H = FTextObj->AllStringsHeight();
    // The remainder gives the row of the alignment, on which the offset depends, because the
    // origin lies at the text's bottom, centre or top. With H = 10 and Ls = 2, rows 0, 1 and 2
    // give 2, 7, 12 above the element, -12, -7, -2 below it and -5, 0, 5 on it.
    const int row = static_cast<int>(FActiveStyle->Alignment()) % 3;  // 0 bottom, 1 centre, 2 top
    double offset = 0;
    switch (FPlacement) {
        case tpAboveElement: offset = Ls + H * row / 2.0; break;
        case tpBelowElement: offset = -Ls - H * (2 - row) / 2.0; break;
        case tpOnElement: offset = H * (row - 1) / 2.0; break;
        default: break;
    }
    FTextObj->SetOrigin(Vec3DAdd(P, Vec3DScale(Y, offset)));
    TCommandManager& cm = app.CommandManager();
    cm.CommandMessage("Подтвердить");
    EndPick();
    // The drawing aid is given the point on the curve, not the text's shifted origin.
    if (auto* da = commands::DrawAid()) da->SetOrigin(P);
    FCursors.Push(commands::ConfirmCursor);
    cm.DrawAll();
}

void TPlaceTextCommand::DataPoint(const TVector3D& pt, bool& Handled) {
    // With an empty text there is nothing to place, and the click is left unhandled.
    if (FTextObj->SymbolsCount() == 0) return;
    Handled = true;
    TCADApplication& app = commands::App();
    TPLFile* file = app.ActiveFile();
    TStylesManager* sm = app.AppStyles.StylesManager;
    if (!file || !sm) return;
    std::shared_ptr<TTxtStyle> style;
    if (!FActiveStyle->Name().empty()) {
        style = sm->TextStyles.ActiveStyle();
        if (!style) style = sm->TextStyles.GetStyle("");
        // A named style with unsaved changes must be settled before a text uses it. Yes accepts
        // the changes; any other answer undoes them, and FActiveStyle and the preview are then
        // reloaded, so that the new text matches the restored style.
        if (style->Modified()) {
            const std::string q = LocStrings().L("Стиль текста ") + "\"" + style->Name() + "\"" +
                                  LocStrings().L(" изменён. Сохранить изменения?");
            if (app.Ui().Ask(LocStrings().L("Подтверждение"), q, false) == TMessageAnswer::Yes) {
                sm->TextStyles.Accept(*style, true);
            } else {
                sm->TextStyles.Undo(*style, true);
                FActiveStyle->SetSettings(style->Settings());
                FTextObj->GenerateGraphics();
            }
        }
    } else {
        style = FActiveStyle->CopyPartial(FTextObj->GetText());
    }
    const bool free = FPlacement == tpOrigin;
    // A free text takes the clicked point and the panel's angle. On a curve the click only
    // confirms: the origin is the one computed in PickElement, wherever the cursor is.
    auto text = TPLText::Create2(FTextObj->GetText(), style, free ? pt : FTextObj->Origin(), FTextObj->Normal(),
                                 FTextObj->X_Axe(), free ? FTextObj->Angle() : 0);
    if (FTextWidth > LengthTolerance) text->SetTextWidth(FTextWidth);
    commands::RegisterNewElement(PlaceTextOperation, std::move(text));
    // On a curve, the confirming cursor is removed and the next pick begins. A free text stays on
    // the cursor, ready for another click.
    if (!free) {
        FCursors.Pop();
        StartElementPick();
    }
    app.CommandManager().DrawAll();
}

void TPlaceTextCommand::End() {
    TCADApplication& app = commands::App();
    // The colour used here is handed back to the application's attributes, from which the next
    // "Place Text" takes its text colour. This is done before the command is removed.
    app.GAttributes.TextColor = FTextObj->Color();
    if (app.AppStyles.StylesManager)
        app.GAttributes.TextColorValue = app.AppStyles.StylesManager->ColorOf(FTextObj->Color());
    app.Listener().RemoveCommand(CommandId());
}

void TPlaceTextCommand::DialogEdit() {
    TCADApplication& app = commands::App();
    if (IToolWindow* sw = StyleWindow(app, TextStylesWindowClass, false); sw && sw->IsVisible())
        StyleWindowLink()->Update(*sw);
    // Only a free text follows the cursor, so only then does the preview switch on or off as the
    // text gains or loses its content.
    if (FPlacement == tpOrigin) {
        const bool any = !FTextObj->GetText().empty();
        app.Listener().DynamicDraw = any;
        app.CommandManager().DynamicPlace = any;
    }
}

void TPlaceTextCommand::StylesWindowEdit() {
    TCADApplication& app = commands::App();
    TStylesManager* sm = app.AppStyles.StylesManager;
    IToolWindow* sw = StyleWindow(app, TextStylesWindowClass, false);
    if (!sm || !sw || !FActiveStyle->Name().empty()) return;
    const auto active = sm->TextStyles.ActiveStyle();
    // The styles are compared by address, so the window must show the active style object itself
    // and not one that merely looks the same.
    if (!active || StyleWindowLink()->Style(*sw) != active.get()) return;
    FActiveStyle->SetSettings(active->Settings());
    // The preview's colour changes only if the style fixes one; otherwise the colour chosen for
    // the text stays.
    if (active->FixedColor()) FTextObj->SetColor(active->TextColor());
    FTextObj->GenerateGraphics();
    if (FDialog) FDialog->UpdateForm(FTextObj.get(), false);
}

void TPlaceTextCommand::PlacementChosen(int index) {
    TCADApplication& app = commands::App();
    TCommandManager& cm = app.CommandManager();
    FPlacement = static_cast<TTxtPlacement>(std::clamp(index, 0, 3));
    cm.CommandsSettings.AddVariable("ActiveTextPlacement", TVariant(static_cast<std::int64_t>(FPlacement)));
    FPanel->Placement.ItemIndex = FPlacement;
    FPanel->Angle.Enabled = FPlacement == tpOrigin;
    FPanel->Changed();
    // The cursor of the former placement goes first; ShowOrigin or PickElement pushes the one that
    // suits the new placement.
    FCursors.PopAll();
    if (FPlacement != tpOrigin) {
        // A text on a curve leaves the dynamic list and loses its free angle. FRotateAngle keeps
        // the value, and the other branch restores it on the way back to free placing.
        FTextObj->SetAngle(0);
        cm.ClearDList();
        app.Listener().DynamicDraw = false;
        cm.DynamicPlace = false;
        if (!PickMode()) StartElementPick();
    } else {
        if (PickMode()) EndPick();
        HLElements.Clear();
        // Position and rotation left from a curve are removed, because the manager's Origin, set
        // in MouseMove, moves the free text to the cursor. A remaining origin would be added to
        // it.
        FTextObj->SetOrigin({0, 0, 0});
        FTextObj->SetMatrix(IdentityMatrix);
        FTextObj->SetAngle(FRotateAngle);
        // Clearing the list first keeps the text from being entered twice when free placing is
        // chosen while already in force.
        cm.ClearDList();
        ShowOrigin();
    }
}

void TPlaceTextCommand::AngleChanged(double degrees) {
    FRotateAngle = degrees;
    FPanel->Angle.Value = degrees;
    commands::App().CommandManager().CommandsSettings.AddVariable("ActiveAngle", TVariant(degrees));
    FTextObj->SetAngle(FRotateAngle);
}

void TPlaceTextCommand::WidthEntered() {
    double w = 0;
    if (!TypedWidth(FPanel->Width, w)) return;  // 0 keeps the width given before
    FPanel->Changed();
    FTextWidth = w;
    FTextObj->SetTextWidth(w);
}

void RegisterTextCommands(TCommandManager& cm) {
    auto& loc = LocStrings();
    const std::string create = loc.L("Создание элементов"), edit = loc.L("Редактирование элементов");
    cm.RegisterCommand(TCommandDef::CreateCommandDef(CommandClassOf<TPlaceTextCommand>(), "Place Text", create,
                                                     loc.L(PlaceTextOperation), true),
                       true);
    RegisterPlaceTextNode(cm);
    auto editText = TCommandDef::CreateCommandDef(CommandClassOf<TEditTextCommand>(), "Edit Text", edit,
                                                  loc.L("Редактирование текста"), true);
    // Only "Edit Text" gets its own launcher here, so that a click on a text handle opens that
    // very text. The handle types also include the text of a table cell.
    editText->HLP = TEditTextCommand::LaunchFromHandle;
    editText->SupportedElTypes = {etText};
    editText->SupportedHTypes = {htText, htTableCellText};
    cm.RegisterCommand(std::move(editText), true);
    auto modify = TCommandDef::CreateCommandDef(CommandClassOf<TModifyTextCommand>(), "Modify Text", edit,
                                                loc.L("Изменение текстового элемента"), true);
    modify->SupportedElTypes = {etText};
    modify->SupportedHTypes = {htVertex, htCenter, htText};
    cm.RegisterCommand(std::move(modify), true);
    RegisterEditTextNodeNumber(cm);
    // The default placement is added only if the setting does not exist yet, so a choice stored
    // earlier is kept.
    if (!cm.CommandsSettings.IsVarExists("ActiveTextPlacement"))
        cm.CommandsSettings.AddVariable("ActiveTextPlacement", TVariant(static_cast<std::int64_t>(0)));
}

}  // namespace cvp
