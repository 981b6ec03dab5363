/*
 * Takes one clicked point as the command manager's local origin and then ends the command. The
 * handlers set in the constructor share lo, the last pointer position, which the drawing handler
 * shows as the marker. Both a data point and a reset end in RemoveCommand, and the cursor pushed
 * on activation is popped on deactivation.
 */
#include "engine/commands/place2d/LocalOriginCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/place2d/PlaceLineStringCommand.h"
#include "engine/commands/common/VectorSupport.h"
#include "engine/views/ContentManager.h"
#include "infrastructure/uloc.h"

namespace cvp {

using namespace commands;

TLocalOriginCommand::TLocalOriginCommand() {
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] {
        TCommandManager& cm = App().CommandManager();
        // The old origin goes as soon as the command starts, so a reset afterwards does not bring
        // it back.
        if (cm.LocalOrigin.Active) {
            cm.LocalOrigin.Active = false;
            cm.DrawAll();
        }
        FCursors.Push(PlaceRubberCursor);
        Prompt("Укажите точку вставки");
    };
    ev.OnDeactivateCommand = [this] { FCursors.Pop(); };
    ev.OnMouse_Move = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) { lo = pt; };
    ev.OnDrawDynamics = [this](IView* v, bool&) {
        // A view that does not implement IViewPicking shows no marker.
        if (auto* p = dynamic_cast<IViewPicking*>(v)) p->DrawLOrigin(lo);
    };
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool& brk) {
        brk = true;
        TCommandManager& cm = App().CommandManager();
        cm.LocalOrigin.Active = true;
        // The origin comes from the clicked point itself, not from lo, which serves the marker.
        cm.LocalOrigin.Position = pt;
        App().Listener().RemoveCommand(CommandId());
    };
    ev.OnReset = [this](bool& brk) {
        brk = true;
        App().Listener().RemoveCommand(CommandId());
    };
}

void RegisterLocalOriginCommand(TCommandManager& cm) {
    cm.RegisterCommand(
        TCommandDef::CreateCommandDef(CommandClassOf<TLocalOriginCommand>(), "Place LocalOrigin", "Блоки",
                                      LocStrings().L("Создание локальной точки вставки"), false),
        true);
}

}  // namespace cvp
