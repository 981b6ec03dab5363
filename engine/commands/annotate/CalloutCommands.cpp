/*
 * Places callouts point by point with one preview callout, shown as a dynamic element, and
 * registers a copy of it in the drawing when the leader is finished. FStep tells whether the first
 * point is still awaited, points_number counts the leader's points including the one that follows
 * the pointer, and FTerminatorStart tells from which end the leader is drawn. Activate and
 * Deactivate bracket the time the preview is on screen. The panel and the style window write to
 * FActiveStyle, the text editor to the callout's label, and the preview is then updated.
 */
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
#include "engine/commands/common/DrawingWatch.h"
#include "engine/commands/annotate/StyleWindowLink.h"
#include "engine/commands/annotate/TextEditor.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/foundation/VectorArithmetic.h"
#include "infrastructure/uloc.h"

namespace cvp {
namespace {

// The label text of the next callout, as the key-in gave it.
std::string& NextLabel() {
    // Launch knows the text before the command object exists, so it is left here for the
    // constructor to read. It stays until the next Launch replaces it.
    static std::string text;
    return text;
}

constexpr const char* StylesWindowClass = "TCalloutStylesForm";

}  // namespace

// --- Place Callout ------------------------------------------------------------------------------------------

TPlaceCalloutPanel::TPlaceCalloutPanel(TPlaceCalloutCommand& command)
    : TCommandPanel(LocStrings().L("Установка выноски"), 0, 0) {
    // The order is part of the logic: StartingPointChosen takes index 0 as a start at the
    // terminator and index 1 as a start at the label.
    StartingPoint.Items = {LocStrings().L("Терминатор"), LocStrings().L("Надпись")};
    // The handlers hold a reference to the command, so the panel must not outlive it.
    AddList(LocStrings().L("Стиль"), Style, [&command](int i) { command.StyleChosen(i); });
    AddButton(LocStrings().L("..."), StylesDown, [](bool) { ShowStyleWindow(commands::App(), StylesWindowClass); });
    AddList(LocStrings().L("Стартовая точка"), StartingPoint, [&command](int i) { command.StartingPointChosen(i); });
}

TPlaceCalloutCommand::TPlaceCalloutCommand() {
    TCADApplication& app = commands::App();
    auto panel = std::make_unique<TPlaceCalloutPanel>(*this);
    // Taken before ownership passes to SetUserForm; the pointer is good only while that form
    // lives.
    FPanel = panel.get();
    // The stored setting is forced into the two entries of the list: 7 becomes 1 and -2 becomes 0.
    const int start = std::clamp(static_cast<int>(commands::NumberSetting("CalloutStartPoint", 0)), 0, 1);
    FPanel->StartingPoint.ItemIndex = start;
    FTerminatorStart = start == 0;
    SetUserForm(std::move(panel));
    // A style of the command's own. Settings are copied into it, so trying them out on the preview
    // leaves the drawing's styles as they are.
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
        // Once a vertex has been fixed after the start (points_number 3 or more) the callout keeps
        // its axes, so a turn of the drawing axes midway does not affect it. Before that it takes
        // the new ones, with the editor's text if there is an editor.
        if (!da || points_number >= 3) return;
        Callout_Element->SetParams(FActiveStyle, Vector3DTo3F(da->Axe_X()), Vector3DTo3F(da->Axe_Y()),
                                   FDialog ? FDialog->EditorText() : Callout_Element->Text());
    };
    // The callout begun holds the styles of the drawing that was active: it is abandoned, and the
    // command starts again with a callout of the drawing active now.
    commands::WatchActiveDrawing(ev, [this](TPLFile*) { Restart(); });
}

// The order matters. FActivated is saved first because Deactivate clears it, and ResetLeader comes
// before Deactivate because that would take more than two points for a finished callout and
// register it in the drawing active now.
void TPlaceCalloutCommand::Restart() {
    const bool active = FActivated;
    FStep = TCalloutStep::StartPoint;
    ResetLeader();
    if (active) Deactivate();
    auto fresh = TPLCallOut::Create1(FActiveStyle, commands::App().AppStyles.StylesManager, Callout_Element->Text(),
                                     spt, ept, {1, 0, 0}, {0, 1, 0});
    // The editor edits the label of the callout to come, never the one dropped.
    if (FDialog) FDialog->Retarget(fresh->LabelObj());
    // The old callout can go only at this point: Deactivate has emptied the dynamic list that was
    // given its raw pointer, and the editor already has the new label.
    Callout_Element = std::move(fresh);
    if (active) Activate();
}

TPlaceCalloutCommand::~TPlaceCalloutCommand() {
    TCADApplication& app = commands::App();
    // The handlers that Activate put on this window capture the command, so they are taken off
    // before it is gone.
    if (IToolWindow* w = StyleWindow(app, StylesWindowClass, false)) {
        StyleWindowLink()->Hook(*w, nullptr, nullptr);
        StyleWindowLink()->HookAttributes(*w, nullptr);
    }
    if (FDialog) FDialog->Release(this);
    // The dynamic list was given a raw pointer to Callout_Element and has to be emptied before
    // that member is destroyed.
    app.CommandManager().ClearDList();
    FCursors.PopAll();
}

// The command works on the first leader alone. Null means the callout has none, and each caller
// tests for it.
TPLLeader* TPlaceCalloutCommand::Leader() const {
    return Callout_Element->LeadersCount() > 0 ? Callout_Element->GetLeader(0) : nullptr;
}

void TPlaceCalloutCommand::Launch(const TStringArray& pars, TCommandDef& cd) {
    TCADApplication& app = *CADApplication();
    TPLCommand* running = nullptr;
    // Returns before NextLabel is touched, so a repeated key-in leaves the running command and its
    // label alone.
    if (app.Listener().isCommandExist(cd.Name, running)) return;
    NextLabel() = KeyInText(pars);
    app.Listener().AddCommand(TPLCommand::CreateFromDef(cd, ""), &cd);
}

// With settingsToo false only the panel's list is renewed, as after a rename in the style window;
// with true the preview's style also takes over the active style's settings.
void TPlaceCalloutCommand::RefillStyles(bool settingsToo) {
    TCADApplication& app = commands::App();
    TStylesManager* sm = app.AppStyles.StylesManager;
    if (!sm) return;
    FPanel->Style = StyleListOf(sm->CalloutStyles);
    FPanel->Changed();
    if (!settingsToo) return;
    auto active = sm->CalloutStyles.ActiveStyle();
    if (!active) active = sm->CalloutStyles.GetStyle("");
    TCallOutSettings s = active->Settings();
    // s is a copy, so clearing the name here does not rename the active style.
    s.StyleName.clear();
    FActiveStyle->SetSettings(s);
    // The label's text style becomes the one the editor shows.
    sm->TextStyles.SetActive(s.TextStyle, true);
}

// May run again while the command is active. Styles, editor and window hooks are then set anew,
// while the FActivated test keeps the callout from being added to the dynamic list, and the cursor
// from being pushed, a second time.
void TPlaceCalloutCommand::Activate() {
    TCADApplication& app = commands::App();
    RefillStyles(true);
    Callout_Element->Rebuild();
    FDialog = TTextEditor::Of(app);
    if (FDialog) {
        FDialog->Hook(this);
        FDialog->OnEdit = [this](TTxtStyle&) {
            // The callout lays its label out anew; the editor follows the new label.
            Callout_Element->SetText(FDialog->EditorText());
            FDialog->Retarget(Callout_Element->LabelObj());
        };
        FDialog->On_Close = [this] {
            // Closed with the last drawing, the editor ends nothing: the command waits for a drawing.
            if (!commands::ActiveFile()) return;
            // Closing the editor counts as a reset: it ends the callout begun, or the whole
            // command if no point has been given. The flag only serves the signature.
            bool handled = false;
            Reset(handled);
        };
        FDialog->ShowEditor();
        if (Callout_Element->LabelObj()) {
            FDialog->UpdateForm(Callout_Element->LabelObj(), false);
            // The editor starts from the label's text (the key-in's), which typing then changes.
            if (FDialog->EditorText() != Callout_Element->Text()) FDialog->SetEditorText(Callout_Element->Text());
        }
    }
    if (IToolWindow* w = StyleWindow(app, StylesWindowClass, false)) {
        const auto changed = [this](int tag) { StyleWindowChanged(tag); };
        StyleWindowLink()->Hook(*w, changed, [this] { RefillStyles(false); });
        StyleWindowLink()->HookAttributes(*w, changed);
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
    // A count above two means a vertex was fixed after the start, so the callout is kept and
    // registered before the preview is taken down. With two there are just the start and the point
    // following the pointer, and nothing is stored.
    if (points_number > 2) Finish();
    TCommandManager& cm = app.CommandManager();
    cm.DynamicPlace = false;
    cm.ClearDList();
    app.Listener().DynamicDraw = false;
    cm.DrawAll();
    FCursors.PopAll();
    FActivated = false;
}

// Until the first point is given the whole callout follows the pointer through Origin; after that
// only the free end of the leader moves.
void TPlaceCalloutCommand::MouseMove(const TVector3D& p) {
    TPLLeader* leader = Leader();
    if (!leader) return;
    if (FStep == TCalloutStep::StartPoint) {
        commands::App().CommandManager().Origin = p;
        return;
    }
    MoveLeaderPoint(*leader, p);
}

// Moves the free end: the end point when drawing from the terminator, otherwise the start point.
// It returns false, moving nothing, when p lies within PointTolerance of the stored ept or spt.
// DataPoint stores each vertex it fixes there, so a second click on the same spot adds no segment
// of zero length.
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
            // The free end starts a little off p, since a leader with both ends on one point would
            // have no direction.
            ept = Vec3DAdd(p, LeaderNudge);
        } else {
            ept = p;
            spt = Vec3DAdd(p, LeaderNudge);
        }
        leader->SetStartPoint(spt);
        leader->SetEndPoint(ept);
        // From here on the leader holds the points themselves, so the origin used while the
        // callout followed the pointer goes back to zero.
        cm.DynamicPlace = false;
        cm.Origin = {};
        cm.CommandMessage("Укажите следующую точку");
        return;
    }
    if (!MoveLeaderPoint(*leader, p)) return;
    (FTerminatorStart ? ept : spt) = p;
    // Adding a new free point beyond p is what fixes the vertex at p. The first data point leaves
    // points_number at 2; the second raises it to 3: the start, the fixed vertex and the point
    // that follows the pointer.
    leader->AddPoint(Vec3DAdd(p, LeaderNudge), FTerminatorStart);
    ++points_number;
    cm.CommandMessage("Укажите следующую точку или Сброс для завершения");
}

void TPlaceCalloutCommand::ResetLeader() {
    points_number = 2;
    spt = {};
    ept = LeaderNudge;
    // AddPoint is given FTerminatorStart and DeletePoint its negation, yet both act on the free
    // end; keep the two flags opposite. Points are removed until two remain, and these are then
    // set to spt and ept.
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
    // Without a leader or an open drawing this leaves before anything has changed, so no
    // half-finished callout is registered.
    if (!leader || !file) return;
    // The point that follows the pointer goes.
    leader->DeletePoint(!FTerminatorStart);
    // Read before ResetLeader overwrites ept and spt. It becomes the origin below, so the emptied
    // preview waits at the last vertex placed until the pointer moves.
    const TVector3D last = FTerminatorStart ? ept : spt;
    // Drawn as its style says.
    commands::RegisterNewElement("Установка выноски", Callout_Element->CopyElement(), commands::TTakes::Level);
    ResetLeader();
    app.CommandManager().Origin = last;
}

// Works in two stages: with a callout begun it ends that callout and goes back to the first step;
// at the first step it removes the command.
void TPlaceCalloutCommand::Reset(bool& Handled) {
    Handled = true;
    TCADApplication& app = commands::App();
    if (FStep == TCalloutStep::StartPoint) {
        // Nothing of the command is used after this call, as the command may no longer exist.
        app.Listener().RemoveCommand(CommandId());
        return;
    }
    FStep = TCalloutStep::StartPoint;
    // Start given but no further vertex, so a count of 2, means there is nothing to register and
    // the start is discarded.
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
    // The handler is set aside while the style is made active, so that a change announced by
    // SetActive does not refill the list in the middle of the user's choice. It must be put back
    // below, or later style changes would go unnoticed.
    auto handler = std::move(Events().OnChangeCalloutStylesList);
    Events().OnChangeCalloutStylesList = nullptr;
    FPanel->Style.ItemIndex = index;
    sm->CalloutStyles.SetActive(StyleOfEntry(FPanel->Style, index), true);
    auto active = sm->CalloutStyles.ActiveStyle();
    if (!active) active = sm->CalloutStyles.GetStyle("");
    TCallOutSettings s = active->Settings();
    s.StyleName.clear();
    FActiveStyle->SetSettings(s);
    Events().OnChangeCalloutStylesList = std::move(handler);
    Callout_Element->Rebuild();
}

// The choice is saved under the name the constructor reads, so the next run of the command begins
// with it.
void TPlaceCalloutCommand::StartingPointChosen(int index) {
    FTerminatorStart = index == 0;
    FPanel->StartingPoint.ItemIndex = index;
    commands::App().CommandManager().CommandsSettings.AddVariable("CalloutStartPoint",
                                                                  TVariant(static_cast<std::int64_t>(index)));
}

// Whichever control changed, all settings of the selected style are copied; the tag only decides
// how much is redone. Tag 11 updates the attributes, tag 12 makes the text style active and
// rebuilds the callout. With no window or no callout style selected, FActiveStyle keeps its
// settings and the preview is still updated.
void TPlaceCalloutCommand::StyleWindowChanged(int tag) {
    TCADApplication& app = commands::App();
    IToolWindow* w = StyleWindow(app, StylesWindowClass, false);
    if (const auto* style = w ? dynamic_cast<const TCalloutStyle*>(StyleWindowLink()->Style(*w)) : nullptr) {
        TCallOutSettings s = style->Settings();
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

void RegisterCalloutCommands(TCommandManager& cm) {
    auto& loc = LocStrings();
    auto place = TCommandDef::CreateCommandDef(CommandClassOf<TPlaceCalloutCommand>(), "Place Callout",
                                               loc.L("Создание элементов"), loc.L("Установка выноски"), true);
    // Starting the command goes through Launch, which takes the label text from the parameters and
    // refuses a second instance. No such function is set for the leader command below.
    place->CP = TPlaceCalloutCommand::Launch;
    TParameterDef p;
    p.Name = loc.L("Text");
    place->Parameters = {p};
    cm.RegisterCommand(std::move(place), true);
    auto leader = TCommandDef::CreateCommandDef(CommandClassOf<TAddCalloutLeaderCommand>(), "Add Callout Leader",
                                                loc.L("Создание элементов"), loc.L("Добавление выносной линии"), true);
    cm.RegisterCommand(std::move(leader), true);
    // Written only if missing, so that a choice saved earlier survives registration. The default 0
    // means starting at the terminator.
    if (!cm.CommandsSettings.IsVarExists("CalloutStartPoint"))
        cm.CommandsSettings.AddVariable("CalloutStartPoint", TVariant(std::int64_t{0}));
}

}  // namespace cvp
