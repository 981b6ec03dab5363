#include "engine/commands/annotate/CalloutCommands.h"

#include "engine/annotation/CalloutStyle.h"
#include "engine/annotation/PLCallOut.h"
#include "engine/annotation/PLLeader.h"
#include "engine/annotation/StylesManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/commands/annotate/CommandSupport.h"
#include "engine/commands/annotate/FormTextEditor.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/forms/styles/FormCalloutStyles.h"
#include "engine/foundation/VectorArithmetic.h"
#include "infrastructure/uloc.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace cvp {
namespace {

const TVector3D Nudge{0.001, 0, 0};

// The label text of the next callout, as the key-in gave it.
std::string& NextLabel() {
    static std::string text;
    return text;
}

TCalloutStylesForm* CalloutStylesWindow(TCADApplication& app, bool create) {
    return dynamic_cast<TCalloutStylesForm*>(app.GetDialogForm("TCalloutStylesForm", create));
}

}  // namespace

// --- Place Callout ------------------------------------------------------------------------------------------

TPlaceCalloutPanel::TPlaceCalloutPanel(TPlaceCalloutCommand& command) {
    setObjectName("PlaceCalloutPanel");
    setWindowTitle(Tr("Установка выноски"));
    StyleCombo = new QComboBox(this);
    StyleCombo->setObjectName("StyleCombo");
    auto* btn = BoldButton(this, "StylesBtn", "...");
    StartingPoint = new QComboBox(this);
    StartingPoint->setObjectName("StartingPoint");
    StartingPoint->addItem(Tr("Терминатор"));
    StartingPoint->addItem(Tr("Надпись"));
    QGridLayout* grid = PanelGrid(*this);
    AddPanelRow(*grid, "Стиль", StyleCombo, btn);
    AddPanelRow(*grid, "Стартовая точка", StartingPoint);
    FitPanel(*this);
    connect(StyleCombo, QOverload<int>::of(&QComboBox::activated), this, [&command](int i) { command.StyleChosen(i); });
    connect(StartingPoint, QOverload<int>::of(&QComboBox::activated), this,
            [&command](int i) { command.StartingPointChosen(i); });
    connect(btn, &QPushButton::clicked, this, [] {
        if (auto* w = CalloutStylesWindow(*CADApplication(), true)) w->Show();
    });
}

TPlaceCalloutCommand::TPlaceCalloutCommand() {
    TCADApplication& app = commands::App();
    auto panel = std::make_unique<TPlaceCalloutPanel>(*this);
    FPanel = panel.get();
    const int start = std::clamp(static_cast<int>(commands::NumberSetting("CalloutStartPoint", 0)), 0, 1);
    FPanel->StartingPoint->setCurrentIndex(start);
    FTerminatorStart = start == 0;
    SetUserForm(std::move(panel));
    FActiveStyle = std::make_shared<TCalloutStyle>();
    Callout_Element =
        TPLCallOut::Create1(FActiveStyle, app.AppStyles.StylesManager, NextLabel(), spt, ept, {1, 0, 0}, {0, 1, 0});

    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnDeactivateCommand = [this] { Deactivate(); };
    ev.OnMouse_Move = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) { MouseMove(pt); };
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool& handled) {
        DataPoint(pt, handled);
    };
    ev.OnReset = [this](bool& handled) { Reset(handled); };
    ev.OnChangeCalloutStylesList = [this] { RefillStyles(true); };
    ev.OnChangeCS = [this] {
        auto* da = commands::DrawAid();
        if (!da || points_number >= 3) return;
        Callout_Element->SetParams(FActiveStyle, Vector3DTo3F(da->Axe_X()), Vector3DTo3F(da->Axe_Y()),
                                   FDialog ? FDialog->EditorText() : Callout_Element->Text());
    };
}

TPlaceCalloutCommand::~TPlaceCalloutCommand() {
    TCADApplication& app = commands::App();
    if (auto* w = CalloutStylesWindow(app, false)) {
        w->OnEdit = nullptr;
        w->OnAttrChange = nullptr;
        w->OnRename = nullptr;
    }
    if (FDialog) FDialog->Release(this);
    app.CommandManager().ClearDList();
    FCursors.PopAll();
}

TPLLeader* TPlaceCalloutCommand::Leader() const {
    return Callout_Element->LeadersCount() > 0 ? Callout_Element->GetLeader(0) : nullptr;
}

void TPlaceCalloutCommand::Launch(const TStringArray& pars, TCommandDef& cd) {
    TCADApplication& app = *CADApplication();
    TPLCommand* running = nullptr;
    if (app.Listener().isCommandExist(cd.Name, running)) return;
    NextLabel() = pars.empty() ? std::string() : pars.front();
    app.Listener().AddCommand(TPLCommand::CreateFromDef(cd, ""), &cd);
}

void TPlaceCalloutCommand::RefillStyles(bool settingsToo) {
    TCADApplication& app = commands::App();
    TStylesManager* sm = app.AppStyles.StylesManager;
    if (!sm) return;
    FillStyleList(*FPanel->StyleCombo, sm->CalloutStyles);
    if (!settingsToo) return;
    auto active = sm->CalloutStyles.ActiveStyle();
    if (!active) active = sm->CalloutStyles.GetStyle("");
    TCallOutSettings s = active->Settings();
    s.StyleName.clear();
    FActiveStyle->SetSettings(s);
    // The label's text style becomes the one the editor shows.
    sm->TextStyles.SetActive(s.TextStyle, true);
}

void TPlaceCalloutCommand::Activate() {
    TCADApplication& app = commands::App();
    RefillStyles(true);
    Callout_Element->Rebuild();
    FDialog = TFormTextDialog::Of(app);
    if (FDialog) {
        FDialog->Hook(this);
        FDialog->OnEdit = [this](TTxtStyle&) {
            // The callout lays its label out anew; the editor follows the new label.
            Callout_Element->SetText(FDialog->EditorText());
            FDialog->Retarget(Callout_Element->LabelObj());
        };
        FDialog->On_Close = [this] {
            bool handled = false;
            Reset(handled);
        };
        FDialog->Show();
        if (Callout_Element->LabelObj()) FDialog->UpdateForm(Callout_Element->LabelObj(), false);
    }
    if (auto* w = CalloutStylesWindow(app, false)) {
        const auto changed = [this](QObject* sender) {
            StyleWindowChanged(sender ? sender->property("Tag").toInt() : 0);
        };
        w->OnEdit = changed;
        w->OnAttrChange = changed;
        w->OnRename = [this](QObject*) { RefillStyles(false); };
    }
    if (FActivated) return;
    FActivated = true;
    TCommandManager& cm = app.CommandManager();
    cm.AddDynamicElement(Callout_Element.get(), true);
    FCursors.Push(commands::RubberBandCursor);
    cm.CommandMessage("Укажите начальную точку");
    cm.DynamicPlace = true;
    app.Listener().DynamicDraw = true;
}

void TPlaceCalloutCommand::Deactivate() {
    TCADApplication& app = commands::App();
    if (points_number > 2) Finish();
    TCommandManager& cm = app.CommandManager();
    cm.DynamicPlace = false;
    cm.ClearDList();
    app.Listener().DynamicDraw = false;
    cm.DrawAll();
    FCursors.PopAll();
    FActivated = false;
}

void TPlaceCalloutCommand::MouseMove(const TVector3D& p) {
    TPLLeader* leader = Leader();
    if (!leader) return;
    if (FStep == TCalloutStep::StartPoint) {
        commands::App().CommandManager().Origin = p;
        return;
    }
    MoveLeaderPoint(*leader, p);
}

bool TPlaceCalloutCommand::MoveLeaderPoint(TPLLeader& leader, const TVector3D& p) {
    if (FTerminatorStart) {
        if (Vec3DEqualTol(p, ept, PointTolerance)) return false;
        leader.SetEndPoint(p);
    } else {
        if (Vec3DEqualTol(p, spt, PointTolerance)) return false;
        leader.SetStartPoint(p);
    }
    return true;
}

void TPlaceCalloutCommand::DataPoint(const TVector3D& p, bool& Handled) {
    Handled = true;
    TPLLeader* leader = Leader();
    if (!leader) return;
    TCommandManager& cm = commands::App().CommandManager();
    if (FStep == TCalloutStep::StartPoint) {
        FStep = TCalloutStep::NextPoint;
        if (FTerminatorStart) {
            spt = p;
            ept = Vec3DAdd(p, Nudge);
        } else {
            ept = p;
            spt = Vec3DAdd(p, Nudge);
        }
        leader->SetStartPoint(spt);
        leader->SetEndPoint(ept);
        cm.DynamicPlace = false;
        cm.Origin = {};
        cm.CommandMessage("Укажите следующую точку");
        return;
    }
    if (!MoveLeaderPoint(*leader, p)) return;
    (FTerminatorStart ? ept : spt) = p;
    leader->AddPoint(Vec3DAdd(p, Nudge), FTerminatorStart);
    ++points_number;
    cm.CommandMessage("Укажите следующую точку или Сброс для завершения");
}

void TPlaceCalloutCommand::ResetLeader() {
    points_number = 2;
    spt = {};
    ept = Nudge;
    if (TPLLeader* leader = Leader()) {
        while (leader->PointCount() > 2) leader->DeletePoint(!FTerminatorStart);
        leader->SetStartPoint(spt);
        leader->SetEndPoint(ept);
    }
}

void TPlaceCalloutCommand::Finish() {
    TCADApplication& app = commands::App();
    TPLLeader* leader = Leader();
    TPLFile* file = app.ActiveFile();
    if (!leader || !file) return;
    // The point that follows the pointer goes.
    leader->DeletePoint(!FTerminatorStart);
    const TVector3D last = FTerminatorStart ? ept : spt;
    RegisterNewElement(*file, "Установка выноски", Callout_Element->CopyElement());
    ResetLeader();
    app.CommandManager().Origin = last;
}

void TPlaceCalloutCommand::Reset(bool& Handled) {
    Handled = true;
    TCADApplication& app = commands::App();
    if (FStep == TCalloutStep::StartPoint) {
        app.Listener().RemoveCommand(CommandId());
        return;
    }
    FStep = TCalloutStep::StartPoint;
    if (points_number > 2)
        Finish();
    else
        ResetLeader();
    app.CommandManager().DynamicPlace = true;
    app.CommandManager().DrawAll();
    app.CommandManager().CommandMessage("Укажите начальную точку");
    app.Listener().RepeatDynam();
}

void TPlaceCalloutCommand::StyleChosen(int index) {
    TStylesManager* sm = commands::App().AppStyles.StylesManager;
    if (!sm) return;
    auto handler = std::move(Events().OnChangeCalloutStylesList);
    Events().OnChangeCalloutStylesList = nullptr;
    sm->CalloutStyles.SetActive(StyleOfEntry(*FPanel->StyleCombo, index), true);
    auto active = sm->CalloutStyles.ActiveStyle();
    if (!active) active = sm->CalloutStyles.GetStyle("");
    TCallOutSettings s = active->Settings();
    s.StyleName.clear();
    FActiveStyle->SetSettings(s);
    Events().OnChangeCalloutStylesList = std::move(handler);
    Callout_Element->Rebuild();
}

void TPlaceCalloutCommand::StartingPointChosen(int index) {
    FTerminatorStart = index == 0;
    commands::App().CommandManager().CommandsSettings.AddVariable("CalloutStartPoint",
                                                                  TVariant(static_cast<std::int64_t>(index)));
}

void TPlaceCalloutCommand::StyleWindowChanged(int tag) {
    TCADApplication& app = commands::App();
    auto* w = CalloutStylesWindow(app, false);
    if (w && w->Style()) {
        TCallOutSettings s = w->Style()->Settings();
        s.StyleName.clear();
        FActiveStyle->SetSettings(s);
    }
    if (tag >= 12) {
        if (TStylesManager* sm = app.AppStyles.StylesManager)
            sm->TextStyles.SetActive(FActiveStyle->Settings().TextStyle, true);
        Callout_Element->Rebuild();
    } else {
        Callout_Element->UpdateAttributes();
    }
}

// --- Add Callout Leader -------------------------------------------------------------------------------------

TAddCalloutLeaderCommand::TAddCalloutLeaderCommand() {
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnPickElement = [this] { PickElement(); };
    ev.OnMouse_Move = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) { MouseMove(pt); };
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool& handled) {
        DataPoint(pt, handled);
    };
    ev.OnReset = [this](bool& handled) { Reset(handled); };
    ev.OnDeactivateCommand = [this] { DropPreview(); };
    ev.OnChangeActiveFile = [this](bool&) {
        // The callout belongs to the drawing that was active: the leader is abandoned.
        DropPreview();
        if (!PickMode()) StartCalloutPick();
    };
}

TAddCalloutLeaderCommand::~TAddCalloutLeaderCommand() {
    // The listener may be gone already (the program ends): only what the command holds.
    if (Callout_Element) commands::App().CommandManager().ClearDList();
    FCursors.PopAll();
}

void TAddCalloutLeaderCommand::StartCalloutPick() {
    FPickFilter = {etCallout};
    ParentFilter = {};
    stype = stAll;
    StartPick(false, "", false);
}

void TAddCalloutLeaderCommand::Activate() {
    FStep = TLeaderStep::Pick;
    if (!PickMode()) StartCalloutPick();
}

void TAddCalloutLeaderCommand::PickElement() {
    TCADApplication& app = commands::App();
    auto* callout = dynamic_cast<TPLCallOut*>(TopOwnerOf(PickedElement));
    if (!callout || !InActiveFile(app, *callout)) return;
    auto copy = callout->CopyElement();
    std::unique_ptr<TPLCallOut> preview(static_cast<TPLCallOut*>(copy.release()));
    TPLLeader* leader = preview->AddLeader();
    if (!leader) {
        app.CommandManager().InfoMessage("Выноска с текстом вдоль выносной линии не принимает новых линий");
        return;
    }
    Original = callout;
    Callout_Element = std::move(preview);
    Leader = leader;
    Origin = Callout_Element->FrameCenter();
    lp = Leader->EndPoint();
    TCommandManager& cm = app.CommandManager();
    cm.AddDynamicElement(Callout_Element.get(), true);
    FStep = TLeaderStep::FirstPoint;
    EndPick();
    if (auto* da = commands::ActiveDrawAid()) {
        da->SetOrigin(Origin);
        da->Orient(Vector3FTo3D(Callout_Element->X_Axe()), Vector3FTo3D(Callout_Element->Y_Axe()));
    }
    cm.CommandMessage("Укажите следующую точку или Сброс для завершения");
    FCursors.Push(commands::RubberBandCursor);
    app.Listener().DynamicDraw = true;
}

void TAddCalloutLeaderCommand::MouseMove(const TVector3D& p) {
    if (FStep == TLeaderStep::Pick || !Leader) return;
    if (Vec3DEqualTol(p, FStep == TLeaderStep::NextPoint ? lp : Origin, PointTolerance)) return;
    Leader->SetStartPoint(p);
}

void TAddCalloutLeaderCommand::DataPoint(const TVector3D& p, bool& Handled) {
    if (FStep == TLeaderStep::Pick || !Leader) return;
    Handled = true;
    if (Vec3DEqualTol(p, Origin, PointTolerance)) return;
    FStep = TLeaderStep::NextPoint;
    Leader->SetStartPoint(p);
    lp = p;
    Leader->AddPoint(Vec3DAdd(p, Nudge), false);
}

void TAddCalloutLeaderCommand::Finish() {
    TCADApplication& app = commands::App();
    TPLFile* file = app.ActiveFile();
    if (file && Original && Leader) {
        Leader->DeletePoint(true);  // the moving point
        const int n = Leader->PointCount();
        std::vector<TVector3D> pts;
        for (int i = 0; i < n; ++i) pts.push_back(Leader->GetPoint(i));
        TPLCallOut* target = Original;
        ChangeElement(*file, "Добавление выносной линии", *target, otFullModElement, true, [&] {
            TPLLeader* added = target->AddLeader();
            if (!added || n < 2) return;
            // Every point of the drawn leader but its end, which the callout attaches itself.
            added->SetStartPoint(pts[static_cast<std::size_t>(n - 2)]);
            for (int i = n - 3; i >= 0; --i) added->AddPoint(pts[static_cast<std::size_t>(i)], false);
        });
    }
    DropPreview();
    app.CommandManager().DrawAll();
    StartCalloutPick();
}

void TAddCalloutLeaderCommand::DropPreview() {
    TCADApplication& app = commands::App();
    if (Callout_Element) {
        app.CommandManager().ClearDList();
        Callout_Element.reset();
        app.Listener().DynamicDraw = false;
    }
    FCursors.PopAll();
    Leader = nullptr;
    Original = nullptr;
    FStep = TLeaderStep::Pick;
}

void TAddCalloutLeaderCommand::Reset(bool& Handled) {
    Handled = true;
    if (FStep == TLeaderStep::NextPoint) {
        Finish();
        return;
    }
    if (FStep == TLeaderStep::FirstPoint) {
        DropPreview();
        StartCalloutPick();
        commands::App().CommandManager().DrawAll();
        return;
    }
    commands::App().Listener().RemoveCommand(CommandId());
}

void RegisterCalloutCommands(TCommandManager& cm) {
    auto& loc = LocStrings();
    auto place = TCommandDef::CreateCommandDef(CommandClassOf<TPlaceCalloutCommand>(), "Place Callout",
                                               loc.L("Создание элементов"), loc.L("Установка выноски"), true);
    place->CP = TPlaceCalloutCommand::Launch;
    TParameterDef p;
    p.Name = loc.L("Text");
    place->Parameters = {p};
    cm.RegisterCommand(std::move(place), true);
    auto leader = TCommandDef::CreateCommandDef(CommandClassOf<TAddCalloutLeaderCommand>(), "Add Callout Leader",
                                                loc.L("Создание элементов"), loc.L("Добавление выносной линии"), true);
    cm.RegisterCommand(std::move(leader), true);
    if (!cm.CommandsSettings.IsVarExists("CalloutStartPoint"))
        cm.CommandsSettings.AddVariable("CalloutStartPoint", TVariant(std::int64_t{0}));
}

}  // namespace cvp
