#include "engine/commands/edit/MatchCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/edit/EditSupport.h"
#include "engine/commands/edit/FormMatchAttributes.h"
#include "infrastructure/uloc.h"
#include "platform/Format.h"

#include <cmath>

namespace cvp {

using namespace commands;
using namespace edit;

namespace {
constexpr const char* ChangeName = "Изменение графических атрибутов";

TPLElement* TopOwner(TPLElement* e) {
    while (e && e->Owner()) e = e->Owner();
    return e;
}

// The name of the element's level in its own drawing; "" when it has none.
std::string LevelNameOf(const TPLElement& e) {
    TPLElement* top = TopOwner(const_cast<TPLElement*>(&e));
    TPLFile* f = App().FileByID(top->FileId());
    if (!f) return {};
    for (const TLevelInfo& l : f->LevelsInfo().Levels)
        if (l.Exist && l.Number == e.Level()) return l.Name;
    return {};
}

struct TSetting {
    const char* Name;
    double Default;
};
constexpr TSetting ChangeSettings[] = {
    {"ElementAttributesReadMode", 0}, {"ElementLevelFlag", 1},         {"ElementColorFlag", 1},
    {"ElementLineWidthFlag", 1},      {"ElementLineStyleFlag", 1},     {"ElementTransparancyFlag", 1},
    {"ElementLevelValue", 0},         {"ElementColorValue", 0},        {"ElementLineWidthValue", 0},
    {"ElementLineStyleValue", 65535}, {"ElementTransparancyValue", 0},
};
}  // namespace

// --- Match Attributes -------------------------------------------------------------------------------

TMatchPanel::TMatchPanel() : TCommandPanel(LocStrings().L("Атрибуты"), 130, 120) {
    auto& loc = LocStrings();
    Level.Caption = loc.L("Слой");
    Color.Caption = loc.L("Цвет");
    Style.Caption = loc.L("Стиль линии");
    Weight.Caption = loc.L("Толщина линии");
    for (TPanelCheck* c : {&Level, &Color, &Style, &Weight}) {
        c->Checked = true;
        AddCheck("", *c);
    }
    LevelHint.Visible = false;
    AddLabel("", LevelHint);
}

TMatchAttributesCommand::TMatchAttributesCommand() {
    auto panel = std::make_unique<TMatchPanel>();
    FPanel = panel.get();
    SetUserForm(std::move(panel));
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] {
        stype = stSubElements;
        StartPick(true, "", false);
    };
    ev.OnPickElement = [this] { Picked(); };
    ev.OnReset = [this](bool& brk) {
        brk = true;
        App().Listener().RemoveCommand(CommandId());
    };
}

void TMatchAttributesCommand::Picked() {
    TPLElement* e = PickedElement;
    if (!e) return;
    TCADApplication& app = App();
    TAppGraphicAttributes& ga = app.GAttributes;
    bool taken = false;
    if (FPanel->Weight.Checked) {
        ga.LineWidth = e->LineWidth();
        taken = true;
    }
    if (FPanel->Style.Checked)
        for (const TLineStyle& ls : app.AppStyles.LineStyles)
            if (ls.Pattern == e->LineStyle()) {
                ga.LineStyle = e->LineStyle();
                taken = true;
                break;
            }
    if (FPanel->Color.Checked) {
        ga.Color = e->Color();
        taken = true;
    }
    if (FPanel->Level.Checked) {
        const std::string name = LevelNameOf(*e);
        TPLFile* active = ActiveFile();
        const int level = active ? active->LevelByName(name) : -1;
        FPanel->LevelMissing = level < 0;
        if (level < 0) {
            FPanel->LevelHint.Text = Format(LocStrings().L("Слой \"%s\" отсутствует в активном файле"), name);
        } else {
            FPanel->LevelHint.Text.clear();
            // The drawing's active level, which the attributes then take.
            active->SetActiveLevel(level);
            taken = true;
        }
        FPanel->LevelHint.Visible = FPanel->LevelMissing;
        FPanel->Changed();
    }
    if (taken) app.ChangeAppGAttributes();
    // The pick phase goes on for the next element.
    EndPick();
    StartPick(true, "", false);
}

// --- Change Attributes ------------------------------------------------------------------------------

TChangeAttributesCommand::TChangeAttributesCommand() {
    FReadMode = NumberSetting("ElementAttributesReadMode", 0) != 0;
    LevelFlag = NumberSetting("ElementLevelFlag", 1) != 0;
    ColorFlag = NumberSetting("ElementColorFlag", 1) != 0;
    LinewidthFlag = NumberSetting("ElementLineWidthFlag", 1) != 0;
    LinestyleFlag = NumberSetting("ElementLineStyleFlag", 1) != 0;
    TransparancyFlag = NumberSetting("ElementTransparancyFlag", 1) != 0;
    att.Level = static_cast<std::uint16_t>(NumberSetting("ElementLevelValue", 0));
    att.Color = static_cast<std::uint8_t>(NumberSetting("ElementColorValue", 0));
    att.LineWidth = static_cast<std::uint8_t>(NumberSetting("ElementLineWidthValue", 0));
    att.LineStyle = static_cast<std::uint16_t>(NumberSetting("ElementLineStyleValue", 65535));
    att.Transparency = static_cast<float>(NumberSetting("ElementTransparancyValue", 0));
    auto form = std::make_unique<TMatchAttributesForm>(*this);
    FForm = form.get();
    SetUserForm(std::move(form));
    OnReadAttributes = [this] { FForm->FormUpdate(); };
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnDeactivateCommand = [this] { Deactivate(); };
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D&, bool&) {
        ApplyToSelection();
    };
    ev.OnReset = [this](bool& brk) {
        brk = true;
        App().Listener().RemoveCommand(CommandId());
    };
    ev.OnPickElement = [this] { Picked(); };
}

TChangeAttributesCommand::~TChangeAttributesCommand() = default;

void TChangeAttributesCommand::RestartPick(bool actFileOnly) {
    stype = stSubElements;
    StartPick(true, "", actFileOnly);
}

void TChangeAttributesCommand::Activate() {
    if (OnActivate) OnActivate();
    TPLFile* active = ActiveFile();
    ea = active ? App().ElementsManager().GetSelectedElements(active->FileId(), {}, true, false) : TElementsArray{};
    selected = !ea.empty();
    FForm->FormUpdate();
    if (selected && !FReadMode) {
        FCursors.Push(FirstPointCursor);
        App().Listener().ACPromptMessage = "Подтвердить";
        return;
    }
    RestartPick(!FReadMode);
}

void TChangeAttributesCommand::ApplyToSelection() {
    if (!selected || FReadMode) return;
    App().ApplyAppGAttributesToSelection(LevelFlag, ColorFlag, TransparancyFlag, LinewidthFlag, LinestyleFlag, false,
                                         att);
}

void TChangeAttributesCommand::Picked() {
    TPLElement* e = PickedElement;
    if (!e) return;
    if (FReadMode) {
        if (LevelFlag) att.Level = e->Level();
        if (ColorFlag) att.Color = e->Color();
        if (LinewidthFlag) att.LineWidth = e->LineWidth();
        if (LinestyleFlag) att.LineStyle = e->LineStyle();
        if (TransparancyFlag) att.Transparency = 1 - e->AlphaValue();
        if (OnReadAttributes) OnReadAttributes();
        EndPick();
        RestartPick(false);
        return;
    }
    TPLElement* top = TopOwner(e);
    const std::string refusal = PickRefusal(*top, true);
    if (!refusal.empty()) {
        CM().InfoMessage(refusal);
        return;
    }
    TPLFile* f = ActiveFile();
    // Recorded whole: the level lives in the element header, a sub-element is stored with its
    // owner, and undo then brings back the element exactly as it was.
    const TElementOperationType record = otFullModElement;
    TChangeScope scope(*f, ChangeName);
    const std::int32_t obj = scope.Before(record, top->ID());
    if (LevelFlag) e->SetLevel(att.Level);
    if (ColorFlag) e->SetColor(att.Color);
    if (TransparancyFlag) e->SetAlphaValue(1 - att.Transparency);
    if (LinewidthFlag) e->SetLineWidth(att.LineWidth);
    if (LinestyleFlag) e->SetLineStyle(att.LineStyle);
    e->SetIsModified(true);
    top->SetIsModified(true);
    scope.After(obj, f->SaveElement(*top, true));
    scope.Commit();
    CM().DrawAll();
    EndPick();
    RestartPick(true);
}

void TChangeAttributesCommand::ChangeMode(bool readMode) {
    if (readMode == FReadMode) return;
    FReadMode = readMode;
    if (!readMode) {
        if (selected) {
            if (PickMode()) EndPick();
            FCursors.Push(FirstPointCursor);
            App().Listener().ACPromptMessage = "Подтвердить";
        } else {
            RestartPick(true);
        }
    } else {
        if (selected) FCursors.Pop();
        RestartPick(false);
    }
    FForm->FormUpdate();
}

void TChangeAttributesCommand::Deactivate() {
    if (PickMode()) EndPick();
    FCursors.PopAll();
    StoreSetting("ElementAttributesReadMode", FReadMode ? 1 : 0);
    StoreSetting("ElementLevelFlag", LevelFlag ? 1 : 0);
    StoreSetting("ElementColorFlag", ColorFlag ? 1 : 0);
    StoreSetting("ElementLineWidthFlag", LinewidthFlag ? 1 : 0);
    StoreSetting("ElementLineStyleFlag", LinestyleFlag ? 1 : 0);
    StoreSetting("ElementTransparancyFlag", TransparancyFlag ? 1 : 0);
    StoreSetting("ElementLevelValue", att.Level);
    StoreSetting("ElementColorValue", att.Color);
    StoreSetting("ElementLineWidthValue", att.LineWidth);
    StoreSetting("ElementLineStyleValue", att.LineStyle);
    StoreSetting("ElementTransparancyValue", att.Transparency);
}

void RegisterMatchCommands(TCommandManager& cm) {
    auto& loc = LocStrings();
    cm.RegisterCommand(TCommandDef::CreateCommandDef(CommandClassOf<TMatchAttributesCommand>(), "Match Attributes",
                                                     loc.L(OperationsCategory),
                                                     loc.L("Считывание графических атрибутов элемента"), true),
                       true);
    cm.RegisterCommand(TCommandDef::CreateCommandDef(CommandClassOf<TChangeAttributesCommand>(), "Change Attributes",
                                                     loc.L(OperationsCategory),
                                                     loc.L("Изменение графических атрибутов элемента"), true),
                       true);
    for (const TSetting& s : ChangeSettings) AddSetting(cm, s.Name, s.Default);
}

}  // namespace cvp
