/*
 * Runs two commands on numbered text nodes: one places a new node at each data click, the other
 * gives an existing node a free number. Both work through event handlers set in their constructors
 * and a panel whose controls call back into the command. Placing keeps a working copy of the
 * active text style, refreshed when the style, the list or the drawing changes. Renumbering
 * alternates between picking a node and applying a number, and its step, node pointer and cursors
 * have to change together.
 */
#include "engine/commands/annotate/TextNodeCommands.h"

#include "engine/annotation/PLTextNode.h"
#include "engine/annotation/StylesManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/commands/annotate/CommandSupport.h"
#include "engine/commands/annotate/StyleWindowLink.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/elements/PLHandle.h"
#include "infrastructure/uloc.h"

namespace cvp {
// --- Place TextNode -----------------------------------------------------------------------------------

TPlaceTextNodePanel::TPlaceTextNodePanel(TPlaceTextNodeCommand& command)
    : TCommandPanel(LocStrings().L("Установка текстового узла"), 0, 0) {
    AddList(LocStrings().L("Стиль"), Style, [&command](int i) { command.StyleChosen(i); });
    AddButton(LocStrings().L("..."), StylesDown,
              [](bool) { commands::App().CommandManager().Execute("Dialog TextStyles"); });
    AddNumber(LocStrings().L("Угол"), Angle, [&command](double v) { command.AngleChanged(v); });
}

// The angle starts from the "ActiveAngle" setting, which AngleChanged() writes, so a new start of
// the command takes up the angle last entered.
TPlaceTextNodeCommand::TPlaceTextNodeCommand() {
    FActiveStyle = std::make_shared<TTxtStyle>();
    FRotateAngle = commands::NumberSetting("ActiveAngle", 0);
    auto panel = std::make_unique<TPlaceTextNodePanel>(*this);
    // The raw pointer is taken before the move below, which leaves `panel` empty; the command
    // reaches its form through FPanel from then on.
    FPanel = panel.get();
    FPanel->Angle.Value = FRotateAngle;
    SetUserForm(std::move(panel));

    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] {
        TCADApplication& a = commands::App();
        RefillStyles();
        HookStyleWindow(
            a, TextStylesWindowClass, false, [this](int) { StylesWindowEdit(); }, nullptr);
        // Activation can come again while the command lives; the count test keeps a second cursor
        // from being stacked on the first.
        if (FCursors.Count() == 0) FCursors.Push(commands::RubberBandCursor);
        a.CommandManager().CommandMessage("Укажите точку вставки");
        a.CommandManager().DynamicPlace = true;
    };
    ev.OnChangeTextStylesList = [this] { RefillStyles(); };
    // Without an active style in the manager, the working copy keeps the settings it had.
    ev.OnChangeActiveFile = [this](bool&) {
        if (TStylesManager* sm = commands::App().AppStyles.StylesManager)
            if (auto s = sm->TextStyles.ActiveStyle()) FActiveStyle->SetSettings(s->Settings());
    };
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool& handled) {
        DataPoint(pt, handled);
    };
    ev.OnReset = [this](bool& handled) {
        handled = true;
        // Removing the command comes last, so the handler reads nothing of it afterwards.
        commands::App().Listener().RemoveCommand(CommandId());
    };
}

// Takes back what activation set up: the cursor, the dynamic placing flag and the hook in the
// style window, whose callback captures this command.
TPlaceTextNodeCommand::~TPlaceTextNodeCommand() {
    TCADApplication& app = commands::App();
    FCursors.PopAll();
    app.CommandManager().DynamicPlace = false;
    UnhookStyleWindow(app, TextStylesWindowClass);
}

// Reloads both the panel's list and the working copy. Settings are copied rather than the style
// shared, so a later change to the manager's style reaches this command only through another copy.
void TPlaceTextNodeCommand::RefillStyles() {
    TStylesManager* sm = commands::App().AppStyles.StylesManager;
    if (!sm) return;
    FPanel->Style = StyleListOf(sm->TextStyles);
    FPanel->Changed();
    auto active = sm->TextStyles.ActiveStyle();
    if (!active) active = sm->TextStyles.GetStyle("");
    FActiveStyle->SetSettings(active->Settings());
}

void TPlaceTextNodeCommand::StyleChosen(int index) {
    TCADApplication& app = commands::App();
    TStylesManager* sm = app.AppStyles.StylesManager;
    if (!sm) return;
    // "<без стиля>" makes the default style active, as in the text editor.
    FPanel->Style.ItemIndex = index;
    // The active style is read back after this call instead of being taken from the list entry, so
    // the working copy follows what the manager really made active.
    sm->TextStyles.SetActive(StyleOfEntry(FPanel->Style, index), false);
    auto active = sm->TextStyles.ActiveStyle();
    if (!active) active = sm->TextStyles.GetStyle("");
    FActiveStyle->SetSettings(active->Settings());
    if (IToolWindow* sw = StyleWindow(app, TextStylesWindowClass, false); sw && sw->IsVisible())
        StyleWindowLink()->ShowActiveStyle(*sw);
}

// Takes over an edit made in the style window only while the working copy is unnamed and the
// window shows the very style object that is active. An edit to some other style there leaves the
// next node's look alone.
void TPlaceTextNodeCommand::StylesWindowEdit() {
    TStylesManager* sm = commands::App().AppStyles.StylesManager;
    IToolWindow* sw = StyleWindow(commands::App(), TextStylesWindowClass, false);
    if (!sm || !sw || !FActiveStyle->Name().empty()) return;
    const auto active = sm->TextStyles.ActiveStyle();
    if (active && StyleWindowLink()->Style(*sw) == active.get()) FActiveStyle->SetSettings(active->Settings());
}

void TPlaceTextNodeCommand::AngleChanged(double degrees) {
    FRotateAngle = degrees;
    FPanel->Angle.Value = degrees;
    commands::App().CommandManager().CommandsSettings.AddVariable("ActiveAngle", TVariant(degrees));
}

void TPlaceTextNodeCommand::DataPoint(const TVector3D& pt, bool& Handled) {
    // Set before the checks, so the click is consumed even when no node is placed, for instance
    // when adding the style fails.
    Handled = true;
    TCADApplication& app = commands::App();
    TPLFile* file = app.ActiveFile();
    TStylesManager* sm = app.AppStyles.StylesManager;
    if (!file || !sm) return;
    std::shared_ptr<TTxtStyle> style;
    if (!FActiveStyle->Name().empty()) {
        // The drawing keeps the style; a different one of that name is replaced only when the
        // user agrees.
        if (!sm->TextStyles.Add(*FActiveStyle, aaQuery, nullptr, true)) return;
        // Nodes placed with a named style share the manager's object of that name, not the working
        // copy.
        style = sm->TextStyles.GetStyle(FActiveStyle->Name());
    } else {
        // Each unnamed node gets its own copy; sharing FActiveStyle would let later choices in the
        // panel restyle nodes already placed.
        style = FActiveStyle->CopyStyle();
    }
    auto node = std::make_unique<TPLTextNode>(0, "", pt, style);
    if (auto* da = commands::DrawAid()) node->SetMatrix(da->RotMat());
    node->SetAngle(FRotateAngle);
    // Ownership passes on here, so the matrix and angle have to be set before. The command stays
    // active, ready for the next click.
    commands::RegisterNewElement("Создание текстового узла", std::move(node));
    app.CommandManager().DrawAll();
}

// --- Edit TextNodeNumber ------------------------------------------------------------------------------

TEditTextNodeNumberPanel::TEditTextNodeNumberPanel(TEditTextNodeNumberCommand& command)
    : TCommandPanel(LocStrings().L("Изменение номера узла"), 0, 0) {
    AddInteger(LocStrings().L("Номер узла"), Number, [&command](int n) { command.NumberEntered(n); });
    AddButton(LocStrings().L("применить"), ApplyDown, [&command](bool) { command.ApplyClick(); });
}

TEditTextNodeNumberCommand::TEditTextNodeNumberCommand() {
    auto panel = std::make_unique<TEditTextNodeNumberPanel>(*this);
    FPanel = panel.get();
    SetUserForm(std::move(panel));
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnPickElement = [this] { PickElement(); };
    ev.OnReset = [this](bool& handled) { Reset(handled); };
    // The node pointers are not owned and belong to the drawing being left, so they are dropped.
    // All this comes before Activate(), which would otherwise take FGiven as picked again or, in
    // the Apply step, start no pick. A grip start goes on as an ordinary one from here.
    ev.OnChangeActiveFile = [this](bool&) {
        Accepted = false;
        FStep = TNodeNumberStep::Pick;
        FTextNodeObj = nullptr;
        FGiven = nullptr;
        HandleMode = false;
        FCursors.PopAll();
        Activate();
    };
}

TEditTextNodeNumberCommand::~TEditTextNodeNumberCommand() = default;

void TEditTextNodeNumberCommand::LaunchFromHandle(TCommandDef& cd, TPLHandle* handle, TSelectionMode,
                                                  const TVector3D&) {
    TCADApplication& app = *CADApplication();
    TPLCommand* running = nullptr;
    if (app.Listener().isCommandExist(cd.Name, running)) return;
    auto cmd = TPLCommand::CreateFromDef(cd, "");
    auto* c = dynamic_cast<TEditTextNodeNumberCommand*>(cmd.get());
    if (!c || !handle) return;
    // The element is read from the handle before ClearHandles(), and both fields are set before
    // AddCommand(), because Activate() looks at FGiven to skip the picking.
    c->FGiven = handle->Element();
    c->HandleMode = true;
    app.ClearHandles();
    app.Listener().AddCommand(std::move(cmd), &cd);
}

void TEditTextNodeNumberCommand::StartNodePick() {
    FPickFilter = {etTextNode};
    StartPick(true, "", false);
}

// A node given by a grip takes the same path as a clicked one. Otherwise picking starts only if
// none is running and no node is waiting for its number, so a repeated activation keeps the node
// already chosen.
void TEditTextNodeNumberCommand::Activate() {
    if (FGiven) {
        SetPickedElement(FGiven);
        PickElement();
        return;
    }
    if (!PickMode() && FStep == TNodeNumberStep::Pick) StartNodePick();
}

void TEditTextNodeNumberCommand::PickElement() {
    TCADApplication& app = commands::App();
    // The pick may land on a part of the node, so the topmost owner is what gets tested; anything
    // but a text node is ignored.
    auto* node = dynamic_cast<TPLTextNode*>(TopOwnerOf(PickedElement));
    if (!node) return;
    if (!InActiveFile(app, *node)) {
        // Picking goes on.
        if (!PickMode()) StartNodePick();
        return;
    }
    FTextNodeObj = node;
    app.CommandManager().CommandMessage("Подтвердить");
    FPanel->Number.Value = node->Number();
    // The step has to be set before NumberEntered(), which enables the button only in the Apply
    // step.
    FStep = TNodeNumberStep::Apply;
    NumberEntered(node->Number());
    if (!HandleMode && PickMode()) EndPick();
    FCursors.Push(commands::ConfirmCursor);
    app.CommandManager().DrawAll();
}

// CheckTxtNodeNumber() returns true for a number in use. Say 7 is taken and 8 is free: typing 8
// sets Accepted and stores 8; typing 7 next clears Accepted and disables the button, while
// FCurrentNumber still holds 8. That number is therefore valid only together with Accepted.
void TEditTextNodeNumberCommand::NumberEntered(int n) {
    TPLFile* file = commands::App().ActiveFile();
    FPanel->Number.Value = n;
    if (!file || file->CheckTxtNodeNumber(n)) {
        Accepted = false;
        ShowApply(false);
        return;
    }
    Accepted = true;
    ShowApply(FStep == TNodeNumberStep::Apply);
    FCurrentNumber = n;
}

void TEditTextNodeNumberCommand::ShowApply(bool enabled) {
    FPanel->ApplyEnabled = enabled;
    FPanel->Changed();
}

// Repeats the conditions behind the button's state, so a call arriving at another time changes
// nothing.
void TEditTextNodeNumberCommand::ApplyClick() {
    TCADApplication& app = commands::App();
    TPLFile* file = app.ActiveFile();
    if (!file || !FTextNodeObj || !Accepted || FStep != TNodeNumberStep::Apply) return;
    HLElements.Clear();
    TPLTextNode* node = FTextNodeObj;
    // The node's number and the drawing's node counter are written within one change, under one
    // description.
    ChangeElement(*file, "Редактирование номера текстового узла", *node, otModElement, false, [&] {
        node->SetNodeNumber(FCurrentNumber);
        file->SetTxtNodeCounter(FCurrentNumber);
    });
    file->ClearSelection();
    app.CommandManager().DrawAll();
    // The number now belongs to the node, so another click does nothing until a free one is
    // entered.
    Accepted = false;
    ShowApply(false);
    // A grip start keeps its node and stays in the Apply step, ready for another number; an
    // ordinary start goes back to picking.
    if (HandleMode) return;
    FStep = TNodeNumberStep::Pick;
    FTextNodeObj = nullptr;
    FCursors.PopAll();
    StartNodePick();
}

// Steps back one stage at a time: with a node chosen by picking, the first reset drops it and
// resumes the pick, and the next one ends the command. A grip start has no pick to return to and
// ends at once.
void TEditTextNodeNumberCommand::Reset(bool& Handled) {
    Handled = true;
    if (!HandleMode && FStep == TNodeNumberStep::Apply) {
        FStep = TNodeNumberStep::Pick;
        FTextNodeObj = nullptr;
        FCursors.PopAll();
        StartNodePick();
        return;
    }
    commands::App().Listener().RemoveCommand(CommandId());
}

void RegisterPlaceTextNode(TCommandManager& cm) {
    cm.RegisterCommand(TCommandDef::CreateCommandDef(CommandClassOf<TPlaceTextNodeCommand>(), "Place TextNode",
                                                     LocStrings().L("Создание элементов"),
                                                     LocStrings().L("Создание текстового узла"), true),
                       true);
}

void RegisterEditTextNodeNumber(TCommandManager& cm) {
    auto number = TCommandDef::CreateCommandDef(CommandClassOf<TEditTextNodeNumberCommand>(), "Edit TextNodeNumber",
                                                LocStrings().L("Редактирование элементов"),
                                                LocStrings().L("Редактирование номера текстового узла"), true);
    // Connects the text grip of a node to LaunchFromHandle(). These fields are filled in before
    // the move below hands the definition to the manager.
    number->HLP = TEditTextNodeNumberCommand::LaunchFromHandle;
    number->SupportedElTypes = {etTextNode};
    number->SupportedHTypes = {htText};
    cm.RegisterCommand(std::move(number), true);
}

}  // namespace cvp
