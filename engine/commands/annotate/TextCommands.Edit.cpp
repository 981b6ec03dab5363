// "Edit Text".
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
#include "engine/commands/annotate/StyleWindowLink.h"
#include "engine/commands/annotate/TextEditor.h"
#include "engine/commands/annotate/TextCommands.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/elements/PLHandle.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"

#include <algorithm>
#include <cmath>

namespace cvp {
namespace {

// The text of a picked or selected element: a text itself, or a node's label.
TPLText* TextOf(TPLElement* e) {
    if (auto* t = dynamic_cast<TPLText*>(e)) return t;
    if (auto* n = dynamic_cast<TPLTextNode*>(e)) return &n->Text();
    return nullptr;
}

// A width typed into a calculator edit: its absolute value, none for 0 or no number.

}  // namespace

// --- Edit Text ------------------------------------------------------------------------------------------

TEditTextPanel::TEditTextPanel(TEditTextCommand& command)
    : TCommandPanel(LocStrings().L("Редактирование текста"), 0, 0) {
    AddNumber(LocStrings().L("Угол"), Angle, [&command](double v) { command.AngleChanged(v); });
    AddText(LocStrings().L("Ширина"), Width, [this, &command](const std::string& text) {
        Width.Text = text;
        command.WidthEntered();
    });
}

TEditTextCommand::TEditTextCommand() {
    auto panel = std::make_unique<TEditTextPanel>(*this);
    FPanel = panel.get();
    SetUserForm(std::move(panel));
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnPickElement = [this] { PickElement(); };
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D&, bool& handled) {
        DataPoint(handled);
    };
    ev.OnReset = [this](bool& handled) { Reset(handled); };
    ev.OnChangeActiveFile = [this](bool&) {
        FTextObj = nullptr;
        preselected = selected = false;
        FCursors.PopAll();
        if (FDialog) FDialog->HideEditor();
        if (!PickMode()) StartTextPick();
    };
    ev.OnChangeGraphicAttributes = [this] {
        if (FTextObj) FTextObj->SetGraphicAttributes(commands::App().GAttributes);
    };
}

TEditTextCommand::~TEditTextCommand() {
    TCADApplication& app = commands::App();
    FCursors.PopAll();
    if (FDialog) FDialog->Release(this);
    UnhookStyleWindow(app, TextStylesWindowClass);
    app.CommandManager().DrawAll();
}

void TEditTextCommand::LaunchFromHandle(TCommandDef& cd, TPLHandle* handle, TSelectionMode, const TVector3D&) {
    TCADApplication& app = *CADApplication();
    TPLCommand* running = nullptr;
    if (app.Listener().isCommandExist(cd.Name, running) || !handle) return;
    TPLText* text = TextOf(handle->Element());
    if (!text) return;
    auto cmd = TPLCommand::CreateFromDef(cd, "");
    auto* c = dynamic_cast<TEditTextCommand*>(cmd.get());
    if (!c) return;
    c->FTextObj = text;
    app.Listener().AddCommand(std::move(cmd), &cd);
}

void TEditTextCommand::StartTextPick() {
    stype = stSubElements;
    FPickFilter = {etText, etTextNode};
    StartPick(true, "", false);
}

void TEditTextCommand::Activate() {
    TCADApplication& app = commands::App();
    FDialog = TTextEditor::Of(app);
    if (FDialog) {
        FDialog->Hook(this);
        FDialog->OnEdit = [this, &app](TTxtStyle&) {
            if (IToolWindow* sw = StyleWindow(app, TextStylesWindowClass, false); sw && sw->IsVisible())
                StyleWindowLink()->Update(*sw);
        };
        FDialog->On_Close = [this] {
            selected = false;
            bool handled = false;
            Reset(handled);
        };
    }
    HookStyleWindow(
        app, TextStylesWindowClass, false, [this](int) { StylesWindowEdit(); }, nullptr);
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

void TEditTextCommand::Prepare() {
    const bool free = FTextObj->Owner() == nullptr;
    FPanel->General = free;
    FPanel->Changed();
    if (free) FRotateAngle = FTextObj->Angle();
    if (FDialog) {
        FDialog->ShowEditor();
        FDialog->UpdateForm(FTextObj, true);
    }
}

void TEditTextCommand::PickElement() {
    TCADApplication& app = commands::App();
    TPLText* text = TextOf(PickedElement);
    if (!text || !InActiveFile(app, *TopOwnerOf(text))) return;  // picking goes on
    FTextObj = text;
    app.CommandManager().CommandMessage("Подтвердить");
    EndPick();
    Prepare();
    selected = true;
    FCursors.Push(commands::ConfirmCursor);
    app.CommandManager().DrawAll();
}

void TEditTextCommand::DataPoint(bool& Handled) {
    if (!selected && !preselected) return;
    Handled = true;
    TCADApplication& app = commands::App();
    TPLFile* file = app.ActiveFile();
    TPLElement* top = TopOwnerOf(FTextObj);
    if (!file || !top) return;
    TPLText* text = FTextObj;
    ChangeElement(*file, "Редактирование текста", *top, otFullModElement, true, [&] {
        if (FDialog) FDialog->ApplyToElement(text);
        if (!text->Owner()) {
            if (FTextWidth > LengthTolerance) text->SetTextWidth(FTextWidth);
            text->SetAngle(FRotateAngle);
        }
    });
    FTextObj = nullptr;
    if (selected) file->ClearSelection();
    app.CommandManager().DrawAll();
    selected = false;
    FCursors.PopAll();
    if (FDialog) FDialog->HideEditor();
    if (preselected) {
        app.Listener().RemoveCommand(CommandId());
        return;
    }
    Activate();
}

void TEditTextCommand::Reset(bool& Handled) {
    Handled = true;
    if (selected) {
        if (FDialog) FDialog->HideEditor();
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
    FPanel->Angle.Value = degrees;
    commands::App().CommandManager().CommandsSettings.AddVariable("ActiveAngle", TVariant(degrees));
}

void TEditTextCommand::WidthEntered() {
    double w = 0;
    if (!TypedWidth(FPanel->Width, w)) return;
    FPanel->Changed();
    FTextWidth = w;
    if (FTextObj) FTextObj->SetTextWidth(w);
}

void TEditTextCommand::StylesWindowEdit() {
    TStylesManager* sm = commands::App().AppStyles.StylesManager;
    IToolWindow* sw = StyleWindow(commands::App(), TextStylesWindowClass, false);
    if (!FTextObj || !sm || !sw) return;
    const auto active = sm->TextStyles.ActiveStyle();
    if (!active || StyleWindowLink()->Style(*sw) != active.get() || !active->Name().empty()) return;
    if (FTextObj->TextStyle()) FTextObj->TextStyle()->SetSettings(active->Settings());
    FTextObj->GenerateGraphics();
    if (FDialog) FDialog->UpdateForm(FTextObj, false);
}

// --- Modify Text ------------------------------------------------------------------------------------------

}  // namespace cvp
