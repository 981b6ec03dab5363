// "Edit Text" and "Modify Text".
#include "engine/annotation/PLText.h"
#include "engine/annotation/PLTextNode.h"
#include "engine/annotation/StylesManager.h"
#include "engine/app/application/ElementsManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/ViewSeam.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/commands/annotate/CommandSupport.h"
#include "engine/commands/annotate/FormTextEditor.h"
#include "engine/commands/annotate/TextCommands.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/elements/PLHandle.h"
#include "engine/forms/styles/FormTextStyles.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/views/CalcEdit.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace cvp {
namespace {

// The text of a picked or selected element: a text itself, or a node's label.
TPLText* TextOf(TPLElement* e) {
    // The result points at the element itself or at the label inside its node, not at a copy.
    // Callers that change it therefore record the change on the element that TopOwnerOf returns.
    if (auto* t = dynamic_cast<TPLText*>(e)) return t;
    if (auto* n = dynamic_cast<TPLTextNode*>(e)) return &n->Text();
    return nullptr;
}

// A width typed into a calculator edit: its absolute value, none for 0 or no number.
bool TypedWidth(TCalcEdit& edit, double& w) {
    bool ok = false;
    const double v = std::fabs(edit.Edit()->text().replace(',', '.').toDouble(&ok));
    if (!ok || v <= LengthTolerance) return false;
    w = v;
    edit.Edit()->setText(QString::number(v, 'f', 4));
    return true;
}

}  // namespace

// --- Edit Text ------------------------------------------------------------------------------------------

TEditTextPanel::TEditTextPanel(TEditTextCommand& command) {
    setObjectName("EditTextPanel");
    setWindowTitle(Tr("Редактирование текста"));
    pnlGeneral = new QWidget(this);
    pnlGeneral->setObjectName("pnlGeneral");
    ActiveAngleSE = AngleSpin(pnlGeneral);
    TextWidthCE = new TCalcEdit(pnlGeneral);
    TextWidthCE->setObjectName("TextWidthCE");
    TextWidthCE->Edit()->setText("0.0000");
    QGridLayout* general = PanelGrid(*pnlGeneral);
    AddPanelRow(*general, "Угол", ActiveAngleSE);
    AddPanelRow(*general, "Ширина", TextWidthCE);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(pnlGeneral);
    lay->addStretch(1);
    // The angle and width rows start hidden, and Prepare shows them once it knows that the text
    // has no owner.
    ShowGeneral(false);
    connect(ActiveAngleSE, &QDoubleSpinBox::editingFinished, this,
            [this, &command] { command.AngleChanged(ActiveAngleSE->value()); });
    // Enter in a QLineEdit raises both returnPressed and editingFinished, so WidthEntered runs
    // twice. The second run reads the text as rewritten by the first: 12.34567 is stored first,
    // then 12.3457.
    connect(TextWidthCE->Edit(), &QLineEdit::returnPressed, this, [&command] { command.WidthEntered(); });
    connect(TextWidthCE->Edit(), &QLineEdit::editingFinished, this, [&command] { command.WidthEntered(); });
    TextWidthCE->OnCloseUp = [&command] { command.WidthEntered(); };
}

// Collapses the panel to a height of 5 when the rows are hidden, and passes the same minimum
// height to the hosting widget so that both shrink and grow together. The width stays at least 200
// in either state.
void TEditTextPanel::ShowGeneral(bool on) {
    pnlGeneral->setVisible(on);
    const int height = on ? pnlGeneral->sizeHint().height() : 5;
    setMinimumSize(std::max(200, pnlGeneral->sizeHint().width()), height);
    if (QWidget* host = parentWidget()) host->setMinimumHeight(height);
}

TEditTextCommand::TEditTextCommand() {
    auto panel = std::make_unique<TEditTextPanel>(*this);
    // The raw pointer is taken before the move, because the unique_ptr is empty once SetUserForm
    // has the panel.
    FPanel = panel.get();
    SetUserForm(std::move(panel));
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnPickElement = [this] { PickElement(); };
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D&, bool& handled) {
        DataPoint(handled);
    };
    ev.OnReset = [this](bool& handled) { Reset(handled); };
    // The held text belongs to the file being left, so it is dropped with both flags before
    // anything else can use it. A new pick starts only if none is running.
    ev.OnChangeActiveFile = [this](bool&) {
        FTextObj = nullptr;
        preselected = selected = false;
        FCursors.PopAll();
        if (FDialog) FDialog->hide();
        if (!PickMode()) StartTextPick();
    };
    ev.OnChangeGraphicAttributes = [this] {
        if (FTextObj) FTextObj->SetGraphicAttributes(commands::App().GAttributes);
    };
}

// The dialog and the styles window can outlive the command, and their callbacks capture this. Both
// are therefore detached here: Release answers the Hook made in Activate, and OnEdit is emptied.
TEditTextCommand::~TEditTextCommand() {
    TCADApplication& app = commands::App();
    FCursors.PopAll();
    if (FDialog) FDialog->Release(this);
    if (auto* sw = TextStylesWindow(app, false)) sw->OnEdit = nullptr;
    app.CommandManager().DrawAll();
}

// Starts the command on the text behind a handle; RegisterTextCommands installs it as the HLP of
// "Edit Text". It does nothing if a command of that name is already running, if there is no
// handle, or if the handle's element has no text.
void TEditTextCommand::LaunchFromHandle(TCommandDef& cd, TPLHandle* handle, TSelectionMode, const TVector3D&) {
    TCADApplication& app = *CADApplication();
    TPLCommand* running = nullptr;
    if (app.Listener().isCommandExist(cd.Name, running) || !handle) return;
    TPLText* text = TextOf(handle->Element());
    if (!text) return;
    auto cmd = TPLCommand::CreateFromDef(cd, "");
    auto* c = dynamic_cast<TEditTextCommand*>(cmd.get());
    if (!c) return;
    // Set before AddCommand, so that Activate finds the text in place and takes the preselected
    // path instead of looking at the selection or starting a pick.
    c->FTextObj = text;
    app.Listener().AddCommand(std::move(cmd), &cd);
}

void TEditTextCommand::StartTextPick() {
    stype = stSubElements;
    FPickFilter = {etText, etTextNode};
    StartPick(true, "", false);
}

// Finds the text to edit in three steps: one handed over by LaunchFromHandle, then a single
// selected element of the active file, then a pick by the user. DataPoint calls it again after an
// edit, so the hooks and flags are set afresh on each pass.
void TEditTextCommand::Activate() {
    TCADApplication& app = commands::App();
    FDialog = TFormTextDialog::Of(app);
    if (FDialog) {
        FDialog->Hook(this);
        FDialog->OnEdit = [this, &app](TTxtStyle&) {
            if (auto* sw = TextStylesWindow(app, false); sw && sw->isVisible()) sw->UpdateForm();
        };
        FDialog->On_Close = [this] {
            // With selected cleared first, Reset skips its step back to picking and removes the
            // command. Without this line, closing the dialog would start another pick.
            selected = false;
            bool handled = false;
            Reset(handled);
        };
    }
    if (auto* sw = TextStylesWindow(app, false)) sw->OnEdit = [this](QObject*) { StylesWindowEdit(); };
    // The two flags decide what follows the confirming click: after a preselected text the command
    // ends, after a selected or picked one it goes on to the next text.
    selected = preselected = false;
    if (FTextObj) {
        preselected = true;
        Prepare();
        return;
    }
    TElementsManager& em = app.ElementsManager();
    const TElementsArray sel = em.GetSelectedElements(-1, {}, false, false);
    if (sel.size() == 1) {
        TPLElement* e = sel.front();
        if (!InActiveFile(app, *e)) {
            em.ClearSelection(false);
        } else if (TPLText* t = TextOf(e)) {
            FTextObj = t;
            Prepare();
            selected = true;
            return;
        }
    } else {
        em.ClearSelection(false);
    }
    StartTextPick();
}

// Shows the fields that fit the text. Angle and width are offered only for a text without an
// owner. FRotateAngle is seeded from that text, so a confirmation with the angle field untouched
// writes the same angle back.
void TEditTextCommand::Prepare() {
    const bool free = FTextObj->Owner() == nullptr;
    FPanel->ShowGeneral(free);
    if (free) FRotateAngle = FTextObj->Angle();
    if (FDialog) {
        FDialog->Show();
        FDialog->UpdateForm(FTextObj, true);
    }
}

void TEditTextCommand::PickElement() {
    TCADApplication& app = commands::App();
    TPLText* text = TextOf(PickedElement);
    // The file test is made on the top owner, because the text may be a label inside a node.
    // Returning before EndPick leaves the pick running.
    if (!text || !InActiveFile(app, *TopOwnerOf(text))) return;  // picking goes on
    FTextObj = text;
    app.CommandManager().CommandMessage("Подтвердить");
    EndPick();
    Prepare();
    selected = true;
    FCursors.Push(commands::ConfirmCursor);
    app.CommandManager().DrawAll();
}

// Confirms the edit: wherever the click lands, the dialog's settings are applied to the held text.
// With no text chosen, the click is left unhandled.
void TEditTextCommand::DataPoint(bool& Handled) {
    if (!selected && !preselected) return;
    Handled = true;
    TCADApplication& app = commands::App();
    TPLFile* file = app.ActiveFile();
    TPLElement* top = TopOwnerOf(FTextObj);
    if (!file || !top) return;
    TPLText* text = FTextObj;
    // The change is recorded on the top owner, so editing a label records its whole node. Angle
    // and width are written only to a text without an owner, in line with the fields that Prepare
    // shows.
    ChangeElement(*file, "Редактирование текста", *top, otFullModElement, true, [&] {
        if (FDialog) FDialog->ApplyToElement(text);
        if (!text->Owner()) {
            if (FTextWidth > LengthTolerance) text->SetTextWidth(FTextWidth);
            text->SetAngle(FRotateAngle);
        }
    });
    // Cleared before the closing Activate, which would otherwise take the same text as handed over
    // and end after the next click.
    FTextObj = nullptr;
    // Activate edits a single selected text straight away, so a selection left here would bring
    // the finished text back.
    if (selected) file->ClearSelection();
    app.CommandManager().DrawAll();
    selected = false;
    FCursors.PopAll();
    if (FDialog) FDialog->hide();
    if (preselected) {
        // The return follows at once, so no member is used after the command has been removed.
        app.Listener().RemoveCommand(CommandId());
        return;
    }
    Activate();
}

// Steps back one stage: from a selected text to a new pick, otherwise out of the command. A
// preselected text has no pick to return to, so it takes the second way.
void TEditTextCommand::Reset(bool& Handled) {
    Handled = true;
    if (selected) {
        if (FDialog) FDialog->hide();
        selected = false;
        FTextObj = nullptr;
        FCursors.PopAll();
        StartTextPick();
        return;
    }
    commands::App().Listener().RemoveCommand(CommandId());
}

void TEditTextCommand::AngleChanged(double degrees) {
    FRotateAngle = degrees;
    // "ActiveAngle" is also the setting from which "Place Text" and the text node command read
    // their starting angle.
    commands::App().CommandManager().CommandsSettings.AddVariable("ActiveAngle", TVariant(degrees));
}

void TEditTextCommand::WidthEntered() {
    double w = 0;
    if (!TypedWidth(*FPanel->TextWidthCE, w)) return;
    FTextWidth = w;
    if (FTextObj) FTextObj->SetTextWidth(w);
}

void TEditTextCommand::StylesWindowEdit() {
    TStylesManager* sm = commands::App().AppStyles.StylesManager;
    auto* sw = TextStylesWindow(commands::App(), false);
    if (!FTextObj || !sm || !sw) return;
    const auto active = sm->TextStyles.ActiveStyle();
    // Reacts only when the active style has an empty name and is the one selected in the styles
    // window. Edits to a named style leave the text alone here.
    if (!active || sw->SelectedStyle() != active || !active->Name().empty()) return;
    if (FTextObj->TextStyle()) FTextObj->TextStyle()->SetSettings(active->Settings());
    // The settings were written to the style, not through the text, so its graphics are rebuilt
    // explicitly.
    FTextObj->GenerateGraphics();
    if (FDialog) FDialog->UpdateForm(FTextObj, false);
}

// --- Modify Text ------------------------------------------------------------------------------------------

TModifyTextCommand::TModifyTextCommand() {
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnPickElement = [this] { PickElement(); };
    ev.OnMouse_Move = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) { MouseMove(pt); };
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool& handled) {
        DataPoint(pt, handled);
    };
    ev.OnReset = [this](bool& handled) {
        handled = true;
        Abandon();
        commands::App().Listener().RemoveCommand(CommandId());
    };
    ev.OnChangeActiveFile = [this](bool&) {
        Abandon();
        if (!PickMode()) StartTextPick();
    };
}

TModifyTextCommand::~TModifyTextCommand() {
    // The listener may be gone already (the program ends): only what the command holds.
    if (DynamicTE) commands::App().CommandManager().ClearDList();
    FCursors.PopAll();
}

void TModifyTextCommand::StartTextPick() {
    stype = stAll;
    FPickFilter = {etText};
    StartPick(false, "", false);
}

void TModifyTextCommand::Activate() {
    // A repeated activation must not disturb a text already held or a pick already running.
    if (!OriginalTE && !PickMode()) StartTextPick();
}

void TModifyTextCommand::PickDataPoint(IView* Sender, TShiftState Shift, std::int32_t vp_x, std::int32_t vp_y,
                                       TVector3D& pt, bool& Handled) {
    // Stored before the base call, because PickedAtWidthGrip needs the pixel when the pick leads
    // to PickElement.
    FPickPixel = {static_cast<double>(vp_x), static_cast<double>(vp_y)};
    TPickElementCommand::PickDataPoint(Sender, Shift, vp_x, vp_y, pt, Handled);
}

// Decides between moving and widening by screen distance, so the outcome follows what the user
// sees at the current zoom. With the click 60 pixels from the origin and 10 from a vertex handle,
// the width is changed. A tie, or a view that is not found, means a move.
bool TModifyTextCommand::PickedAtWidthGrip(TPLText& text) const {
    const IView* view = commands::App().GetView(PickView);
    if (!view) return false;
    auto pixels = [&](const TVector3D& p) {
        const TVector2D v = view->GlobalPointToViewPoint(p);
        return std::hypot(v.x - FPickPixel.x, v.y - FPickPixel.y);
    };
    const double toOrigin = pixels(text.Origin());
    std::vector<std::unique_ptr<TPLHandle>> grips;
    text.GetHandles(grips);
    return std::any_of(grips.begin(), grips.end(),
                       [&](const auto& g) { return g->HandleType() == htVertex && pixels(g->Origin()) < toOrigin; });
}

void TModifyTextCommand::PickElement() {
    TCADApplication& app = commands::App();
    auto* text = dynamic_cast<TPLText*>(PickedElement);
    if (!text || !InActiveFile(app, *text)) return;
    // The pick point and the grip test are taken while the pick is still in force, before EndPick.
    const TVector3D at = PickPoint;
    const bool width = PickedAtWidthGrip(*text);
    EndPick();
    OriginalTE = text;
    TVector3F ax, ay, az;
    MatGetAxes3F(text->ModMatrix(), ax, ay, az);
    // The axes are normalized so that WidthAt measures true length along the text even if the
    // matrix carries a scale.
    sx = Vec3DNormalize(Vector3FTo3D(ax));
    sy = Vec3DNormalize(Vector3FTo3D(ay));
    FStep = width ? TModifyTextStep::Width : TModifyTextStep::Move;
    // A move is measured from the picked point, so the text does not jump to the cursor. A width
    // is measured from the text's origin.
    pt1 = MoveMode() ? at : text->Origin();

    TCommandManager& cm = app.CommandManager();
    // The preview works on a copy, and the original stays unchanged until DataPoint. Abandon frees
    // the copy.
    auto copy = text->CopyElement();
    DynamicTE.reset(static_cast<TPLText*>(copy.release()));
    FCursors.Push(commands::RubberBandCursor);
    cm.AddDynamicElement(DynamicTE.get(), true);
    // The copy already stands at its own coordinates, so the display offset starts at zero;
    // MouseMove then sets it to the displacement from pt1.
    cm.Origin = {};
    cm.ModMatrix = IdentityMatrix;
    if (auto* da = commands::DrawAid()) {
        da->SetOrigin(pt1);
        da->Orient(sx, sy);
        if (ResizeMode()) da->FixCS(true);
        da->Start();
    }
    cm.DynamicPlace = MoveMode();
    app.Listener().DynamicDraw = true;
}

// Projects the way from pt1 to p on the text's X axis, so sideways movement does not count. With
// pt1 (10, 0, 0), sx (1, 0, 0) and p (14, 3, 0) the result is 4; a point behind pt1 gives a
// negative value.
double TModifyTextCommand::WidthAt(const TVector3D& p) const { return Vec3DDot(Vector3DFromTo(pt1, p), sx); }

void TModifyTextCommand::MouseMove(const TVector3D& p) {
    if (!DynamicTE) return;
    if (MoveMode())
        commands::App().CommandManager().Origin = Vector3DFromTo(pt1, p);
    else if (ResizeMode())
        DynamicTE->SetTextWidth(WidthAt(p));
}

void TModifyTextCommand::DataPoint(const TVector3D& p, bool& Handled) {
    if (!OriginalTE) return;
    Handled = true;
    TCADApplication& app = commands::App();
    TPLFile* file = app.ActiveFile();
    const TVector3D d = Vector3DFromTo(pt1, p);
    // A click within LengthTolerance of pt1 records no change, yet the command still ends below.
    if (file && Vec3DLength(d) > LengthTolerance) {
        TPLText* text = OriginalTE;
        const bool move = MoveMode();
        const double w = WidthAt(p);
        ChangeElement(*file, "Изменение текстового элемента", *text, otFullModElement, false, [&] {
            if (move)
                text->Translate(d, false);
            else
                text->SetTextWidth(w);
        });
    }
    Abandon();
    app.Listener().RemoveCommand(CommandId());
}

// Returns the command to its state before the pick and can be called with nothing held. The
// dynamic list was given a raw pointer to the copy, so it is emptied before the copy is freed.
// FixCS(false) undoes the fixing made for a width change.
void TModifyTextCommand::Abandon() {
    TCADApplication& app = commands::App();
    TCommandManager& cm = app.CommandManager();
    if (DynamicTE) {
        cm.ClearDList();
        DynamicTE.reset();
        cm.DynamicPlace = false;
        cm.Origin = {};
        app.Listener().DynamicDraw = false;
        if (auto* da = commands::DrawAid()) da->FixCS(false);
    }
    FCursors.PopAll();
    OriginalTE = nullptr;
    FStep = TModifyTextStep::Pick;
}

}  // namespace cvp
