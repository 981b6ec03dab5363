/*
 * Replaces complex elements of the active drawing with copies of their direct parts. Activate
 * takes the selection or starts a pick, the next data point runs Drop, and Drop ends in Reset,
 * which starts another pick or removes the command. All replacements of one click go through a
 * single change scope. LaunchDropCommand creates the command or reuses the running one, and
 * KM3TMode narrows what Drop accepts.
 */
#include "engine/commands/edit/DropCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/cells/KM3TCell.h"
#include "engine/cells/PLCell.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/elements/PLComplexElement.h"
#include "infrastructure/uloc.h"
#include "platform/Utf8.h"

namespace cvp {

using namespace commands;
using namespace edit;

namespace {
constexpr const char* DropName = "Разбиение элементов";

// Without km3tOnly, every TPLComplexElement qualifies. With it, the element and each of its direct
// parts must be a TKM3TCell: a cell holding two such cells and one line is refused, while one with
// no parts passes. Deeper levels are not examined.
bool Droppable(const TPLElement& e, bool km3tOnly) {
    const auto* c = dynamic_cast<const TPLComplexElement*>(&e);
    if (!c) return false;
    if (!km3tOnly) return true;
    if (!dynamic_cast<const TKM3TCell*>(&e)) return false;
    for (int i = 0; i < c->Count(); ++i)
        if (!dynamic_cast<const TKM3TCell*>(c->GetSubElement(i))) return false;
    return true;
}
}  // namespace

TDropCommand::TDropCommand() {
    SetUseDrawAssistant(false);
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnDeactivateCommand = [this] { Deactivate(); };
    ev.OnChangeActiveFile = [this](bool&) { App().Listener().RemoveCommand(CommandId()); };
    ev.OnPickElement = [this] { Picked(); };
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D&, bool& brk) {
        brk = true;
        Drop();
    };
    ev.OnReset = [this](bool&) { Reset(); };
}

TDropCommand::~TDropCommand() = default;

void TDropCommand::Activate() {
    FElements = SelectedOfAllFiles();
    if (!FElements.empty()) {
        FCursors.Push(FirstPointCursor);
        App().Listener().ACPromptMessage = "Подтвердить";
        return;
    }
    // The filter limits a pick to these element kinds. A selection made beforehand does not pass
    // through it, which is one reason Drop tests each element with Droppable.
    FPickFilter = {etComplexChain, etComplexShape, etCell,     etKM3TCell, etTable,
                   etDimension,    etCallout,      etKR3TCell, etKW3TCell, etPIDCell};
    StartPick(true, "", true);
}

void TDropCommand::Picked() {
    const std::string refusal = PickRefusal(*PickedElement, true);
    if (!refusal.empty()) {
        CM().InfoMessage(refusal);
        return;
    }
    // Only the picked element is taken, whatever else is selected. The picked flag makes Reset go
    // on to another pick instead of ending the command.
    FElements = TElementsArray{PickedElement};
    EndPick();
    picked = true;
    FCursors.Push(FirstPointCursor);
    CM().CommandMessage("Подтвердить");
}

void TDropCommand::Drop() {
    if (FElements.empty()) return;
    App().ElementsManager().ClearSelection(false);
    FElements.Filter(true, true);
    TPLFile* f = ActiveFile();
    if (FElements.empty() || !f) return;
    TChangeScope scope(*f, DropName);
    for (TPLElement* e : FElements.Get()) {
        // Elements that do not qualify are skipped and stay as they are; the rest of the list is
        // still processed. This test also makes the static_cast below valid.
        if (!Droppable(*e, KM3TMode)) continue;
        auto* complex = static_cast<TPLComplexElement*>(e);
        const auto* cell = dynamic_cast<const TPLCell*>(e);
        // The parts first, each a before and after record of its own; then the element.
        std::vector<std::unique_ptr<TPLElement>> parts;
        // Only one level is taken apart: a part that is itself complex is copied whole and can be
        // dropped again later. Parts marked as deleted are left out, so they do not reappear in
        // the drawing.
        for (int i = 0; i < complex->Count(); ++i) {
            const TPLElement* s = complex->GetSubElement(i);
            if (!s || s->Deleted()) continue;
            std::unique_ptr<TPLElement> c = s->CopyElement();
            // The copy becomes an independent element: it gives up its identifiers and its link to
            // the complex element, and takes the level of the element being dropped in place of
            // its own.
            c->ClearAllID();
            c->SetComplexId(0);
            c->SetLevel(e->Level());
            // Parts of a cell are brought to their place in the drawing by the cell's matrix first
            // and its origin second. With a matrix that doubles and an origin at x = 100, a point
            // at 5 goes to 10 and then 110; the other order would give 210. Other complex elements
            // have their parts copied without this step.
            if (cell) {
                c->Transform(cell->CellMatrix(), false);
                c->Translate(cell->GlobalOrigin(), false);
            }
            parts.push_back(std::move(c));
        }
        for (std::unique_ptr<TPLElement>& c : parts) scope.Add(c);
        scope.Remove(e->ID());
        HLElements.Clear();
    }
    scope.Commit();
    CM().DrawAll();
    // After a pick this returns to picking the next element; after a selection it ends the
    // command.
    Reset();
}

void TDropCommand::Reset() {
    if (!picked) {
        App().Listener().RemoveCommand(CommandId());
        return;
    }
    FElements.clear();
    picked = false;
    FCursors.Pop();
    StartPick(true, "", true);
}

void TDropCommand::Deactivate() {
    FElements.clear();
    if (PickMode()) EndPick();
    FCursors.PopAll();
    CM().DrawAll();
}

// Keeps to one running instance, found by the name under which RegisterDropCommand registers it.
// The parameter is compared in upper case, so "km3t" works too. For a running command the mode can
// only be switched on; launching again without the parameter leaves it unchanged.
void LaunchDropCommand(const TStringArray& pars, TCommandDef& cd) {
    TCADApplication& app = App();
    TPLCommand* running = nullptr;
    TDropCommand* cmd = nullptr;
    if (app.Listener().isCommandExist("Drop Elements", running)) cmd = dynamic_cast<TDropCommand*>(running);
    const bool km3t = !pars.empty() && utf8::Upper(pars[0]) == "KM3T";
    if (cmd) {
        if (km3t) cmd->KM3TMode = true;
        return;
    }
    auto made = std::make_unique<TDropCommand>();
    // Set before AddCommand, because ownership of the command passes to the listener there.
    made->KM3TMode = km3t;
    app.Listener().AddCommand(std::move(made), &cd);
}

void RegisterDropCommand(TCommandManager& cm) {
    auto& loc = LocStrings();
    auto cd = TCommandDef::CreateCommandDef(CommandClassOf<TDropCommand>(), "Drop Elements",
                                            loc.L("Редактирование элементов"), loc.L("Разбитие элементов"), true);
    cd->CP = LaunchDropCommand;
    TParameterDef p;
    p.Values = {"KM3T"};
    p.Descriptions = {"Разбитие элементов KM3T"};
    cd->Parameters = {p};
    cm.RegisterCommand(std::move(cd), true);
}

}  // namespace cvp
