// "Place TextNode" and "Edit TextNodeNumber".
#include "engine/annotation/PLTextNode.h"
#include "engine/annotation/StylesManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/commands/annotate/CommandSupport.h"
#include "engine/commands/annotate/TextCommands.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/elements/PLHandle.h"
#include "engine/forms/styles/FormTextStyles.h"
#include "infrastructure/uloc.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace cvp {  // --- Place TextNode -----------------------------------------------------------------------------------

TPlaceTextNodePanel::TPlaceTextNodePanel(TPlaceTextNodeCommand& command) {
    setObjectName("PlaceTextNodePanel");
    setWindowTitle(Tr("Установка текстового узла"));
    StyleCombo = new QComboBox(this);
    StyleCombo->setObjectName("StyleCombo");
    StylesBtn = BoldButton(this, "StylesBtn", "...");
    ActiveAngleSE = AngleSpin(this);
    QGridLayout* grid = PanelGrid(*this);
    AddPanelRow(*grid, "Стиль", StyleCombo, StylesBtn);
    AddPanelRow(*grid, "Угол", ActiveAngleSE);
    FitPanel(*this);
    // QComboBox::activated is raised by the user's choice alone, so refilling the list from code
    // does not call StyleChosen.
    connect(StyleCombo, QOverload<int>::of(&QComboBox::activated), this, [&command](int i) { command.StyleChosen(i); });
    connect(StylesBtn, &QPushButton::clicked, this, [this] { Execute("Dialog TextStyles"); });
    connect(ActiveAngleSE, &QDoubleSpinBox::editingFinished, this,
            [this, &command] { command.AngleChanged(ActiveAngleSE->value()); });
}

TPlaceTextNodeCommand::TPlaceTextNodeCommand() {
    TCADApplication& app = commands::App();
    // The command keeps a style object of its own and copies settings into it, so the drawing's
    // styles are not changed through it.
    FActiveStyle = std::make_shared<TTxtStyle>();
    FRotateAngle = commands::NumberSetting("ActiveAngle", 0);
    auto panel = std::make_unique<TPlaceTextNodePanel>(*this);
    FPanel = panel.get();
    // The panel listens to editingFinished, which setValue does not raise, so this start value is
    // not written back as a new setting.
    FPanel->ActiveAngleSE->setValue(FRotateAngle);
    FPanel->OnExecute = [&app](const std::string& k) { app.CommandManager().Execute(k); };
    SetUserForm(std::move(panel));

    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] {
        TCADApplication& a = commands::App();
        RefillStyles();
        if (auto* sw = TextStylesWindow(a, false)) sw->OnEdit = [this](QObject*) { StylesWindowEdit(); };
        // The count check keeps a second activation from stacking another cursor.
        if (FCursors.Count() == 0) FCursors.Push(commands::RubberBandCursor);
        a.CommandManager().CommandMessage("Укажите точку вставки");
        a.CommandManager().DynamicPlace = true;
    };
    ev.OnChangeTextStylesList = [this] { RefillStyles(); };
    ev.OnChangeActiveFile = [this](bool&) {
        if (TStylesManager* sm = commands::App().AppStyles.StylesManager)
            if (auto s = sm->TextStyles.ActiveStyle()) FActiveStyle->SetSettings(s->Settings());
    };
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool& handled) {
        DataPoint(pt, handled);
    };
    ev.OnReset = [this](bool& handled) {
        handled = true;
        commands::App().Listener().RemoveCommand(CommandId());
    };
}

// Undoes what activation set up: the cursor, the dynamic placing and the styles window callback,
// which captures this and must not outlive the command.
TPlaceTextNodeCommand::~TPlaceTextNodeCommand() {
    TCADApplication& app = commands::App();
    FCursors.PopAll();
    app.CommandManager().DynamicPlace = false;
    if (auto* sw = TextStylesWindow(app, false)) sw->OnEdit = nullptr;
}

// Rebuilds the combo from the drawing's styles and copies the active style's settings into
// FActiveStyle. Where no style is active, the one filed under the empty name is used instead.
// Without a styles manager nothing changes.
void TPlaceTextNodeCommand::RefillStyles() {
    TStylesManager* sm = commands::App().AppStyles.StylesManager;
    if (!sm) return;
    FillStyleList(*FPanel->StyleCombo, sm->TextStyles);
    auto active = sm->TextStyles.ActiveStyle();
    if (!active) active = sm->TextStyles.GetStyle("");
    FActiveStyle->SetSettings(active->Settings());
}

void TPlaceTextNodeCommand::StyleChosen(int index) {
    TCADApplication& app = commands::App();
    TStylesManager* sm = app.AppStyles.StylesManager;
    if (!sm) return;
    // "<без стиля>" makes the default style active, as in the text editor.
    sm->TextStyles.SetActive(StyleOfEntry(*FPanel->StyleCombo, index), false);
    auto active = sm->TextStyles.ActiveStyle();
    if (!active) active = sm->TextStyles.GetStyle("");
    FActiveStyle->SetSettings(active->Settings());
    if (auto* sw = TextStylesWindow(app, false); sw && sw->isVisible()) {
        // ChangeStyle may raise OnEdit, which would lead back into StylesWindowEdit in the middle
        // of this choice. The callback is therefore taken out for the call and put back
        // afterwards.
        auto hook = std::move(sw->OnEdit);
        sw->OnEdit = nullptr;
        sw->ChangeStyle();
        sw->OnEdit = std::move(hook);
    }
}

void TPlaceTextNodeCommand::StylesWindowEdit() {
    TStylesManager* sm = commands::App().AppStyles.StylesManager;
    auto* sw = TextStylesWindow(commands::App(), false);
    // Only while the command's own style has no name are edits from the styles window followed.
    // The edited style must also be both the active one and the one selected in the window.
    if (!sm || !sw || !FActiveStyle->Name().empty()) return;
    const auto active = sm->TextStyles.ActiveStyle();
    if (active && sw->SelectedStyle() == active) FActiveStyle->SetSettings(active->Settings());
}

void TPlaceTextNodeCommand::AngleChanged(double degrees) {
    FRotateAngle = degrees;
    commands::App().CommandManager().CommandsSettings.AddVariable("ActiveAngle", TVariant(degrees));
}

// Places one node for each click, and the command stays active for the next one. The click counts
// as handled even when no file or styles manager is there to take the node.
void TPlaceTextNodeCommand::DataPoint(const TVector3D& pt, bool& Handled) {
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
        // After Add, the node is given the drawing's style object, found by name, and not the
        // command's working one.
        style = sm->TextStyles.GetStyle(FActiveStyle->Name());
    } else {
        // A nameless style is copied for each node, so later changes to FActiveStyle do not reach
        // nodes already placed.
        style = FActiveStyle->CopyStyle();
    }
    auto node = std::make_unique<TPLTextNode>(0, "", pt, style);
    node->SetGraphicAttributes(app.GAttributes);
    // The node takes its orientation from the drawing aid where there is one, and the angle from
    // the panel is set after that.
    if (auto* da = commands::DrawAid()) node->SetMatrix(da->RotMat());
    node->SetAngle(FRotateAngle);
    RegisterNewElement(*file, "Создание текстового узла", std::move(node));
    app.CommandManager().DrawAll();
}

// --- Edit TextNodeNumber ------------------------------------------------------------------------------

TEditTextNodeNumberPanel::TEditTextNodeNumberPanel(TEditTextNodeNumberCommand& command) {
    setObjectName("EditTextNodeNumberPanel");
    setWindowTitle(Tr("Изменение номера узла"));
    ActiveNumberSE = new QSpinBox(this);
    ActiveNumberSE->setObjectName("ActiveNumberSE");
    ActiveNumberSE->setRange(1, 1000000000);
    ActiveNumberSE->setValue(1);
    ActiveNumberSE->setAlignment(Qt::AlignRight);
    StylesBtn = BoldButton(this, "StylesBtn", Tr("применить"));
    QGridLayout* grid = PanelGrid(*this);
    AddPanelRow(*grid, "Номер узла", ActiveNumberSE, StylesBtn);
    FitPanel(*this);
    StylesBtn->setEnabled(false);
    // QSpinBox::valueChanged is also raised by setValue, which is why PickElement blocks the
    // signals while it fills in the node's number.
    connect(ActiveNumberSE, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [&command](int n) { command.NumberEntered(n); });
    connect(StylesBtn, &QPushButton::clicked, this, [&command] { command.ApplyClick(); });
}

TEditTextNodeNumberCommand::TEditTextNodeNumberCommand() {
    auto panel = std::make_unique<TEditTextNodeNumberPanel>(*this);
    FPanel = panel.get();
    SetUserForm(std::move(panel));
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnPickElement = [this] { PickElement(); };
    ev.OnReset = [this](bool& handled) { Reset(handled); };
    ev.OnChangeActiveFile = [this](bool&) {
        // FGiven must be cleared before Activate, which would otherwise take up the element of the
        // former file again. With the step back at Pick and HandleMode off, Activate starts an
        // ordinary pick.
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
    // The element and the mode are set before AddCommand, so that Activate goes straight to
    // PickElement without asking the user to pick.
    c->FGiven = handle->Element();
    c->HandleMode = true;
    app.ClearHandles();
    app.Listener().AddCommand(std::move(cmd), &cd);
}

void TEditTextNodeNumberCommand::StartNodePick() {
    FPickFilter = {etTextNode};
    StartPick(true, "", false);
}

// Feeds a handed-over element through PickElement, as if it had been picked, so both ways share
// the same checks. Otherwise a pick starts, unless one is running or a node is already held.
void TEditTextNodeNumberCommand::Activate() {
    if (FGiven) {
        PickedElement = FGiven;
        PickElement();
        return;
    }
    if (!PickMode() && FStep == TNodeNumberStep::Pick) StartNodePick();
}

void TEditTextNodeNumberCommand::PickElement() {
    TCADApplication& app = commands::App();
    // Going up to the top owner lets a pick on the label inside a node count as the node.
    auto* node = dynamic_cast<TPLTextNode*>(TopOwnerOf(PickedElement));
    if (!node) return;
    if (!InActiveFile(app, *node)) {
        // Picking goes on.
        if (!PickMode()) StartNodePick();
        return;
    }
    FTextNodeObj = node;
    app.CommandManager().CommandMessage("Подтвердить");
    {
        // With signals blocked, NumberEntered does not run while FStep is still Pick, when it
        // would leave the button disabled. It is called explicitly below once FStep is Apply,
        // which also covers a node whose number equals the value already shown, where valueChanged
        // would stay silent.
        const QSignalBlocker b(FPanel->ActiveNumberSE);
        FPanel->ActiveNumberSE->setValue(node->Number());
    }
    FStep = TNodeNumberStep::Apply;
    NumberEntered(node->Number());
    if (!HandleMode && PickMode()) EndPick();
    FCursors.Push(commands::ConfirmCursor);
    app.CommandManager().DrawAll();
}

void TEditTextNodeNumberCommand::NumberEntered(int n) {
    TPLFile* file = commands::App().ActiveFile();
    // A true result from CheckTxtNodeNumber refuses the number: the button goes grey and
    // FCurrentNumber keeps the last accepted value. Accepted must therefore be tested before
    // FCurrentNumber is used.
    if (!file || file->CheckTxtNodeNumber(n)) {
        Accepted = false;
        FPanel->StylesBtn->setEnabled(false);
        return;
    }
    Accepted = true;
    FPanel->StylesBtn->setEnabled(FStep == TNodeNumberStep::Apply);
    FCurrentNumber = n;
}

// Writes the accepted number to the node and sets the file's node counter to it inside the same
// recorded change. Clearing Accepted then prevents a second click from applying the number again.
void TEditTextNodeNumberCommand::ApplyClick() {
    TCADApplication& app = commands::App();
    TPLFile* file = app.ActiveFile();
    if (!file || !FTextNodeObj || !Accepted || FStep != TNodeNumberStep::Apply) return;
    HLElements.Clear(false);
    HLGeometries.clear();
    TPLTextNode* node = FTextNodeObj;
    ChangeElement(*file, "Редактирование номера текстового узла", *node, otModElement, false, [&] {
        node->SetNodeNumber(FCurrentNumber);
        file->SetTxtNodeCounter(FCurrentNumber);
    });
    file->ClearSelection();
    app.CommandManager().DrawAll();
    Accepted = false;
    FPanel->StylesBtn->setEnabled(false);
    // A node given by a handle stays held, so another number can be entered for it; the button
    // comes back once NumberEntered accepts one. In pick mode the command goes on to the next
    // node.
    if (HandleMode) return;
    FStep = TNodeNumberStep::Pick;
    FTextNodeObj = nullptr;
    FCursors.PopAll();
    StartNodePick();
}

// Leaves a picked node and goes back to picking, or ends the command if no node is held. A node
// given by a handle was not picked, so there the command ends at once.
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

}  // namespace cvp
