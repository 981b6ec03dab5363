#include "engine/commands/common/CommandContext.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/app/snapping/SnapView.h"
#include "engine/app/snapping/SnapsCommand.h"

namespace cvp::commands {

TCADApplication& App() { return *CADApplication(); }
TCommandManager& CM() { return App().CommandManager(); }
TPLFile* ActiveFile() { return App().ActiveFile(); }

TDrawAssistant* DrawAid() { return dynamic_cast<TDrawAssistant*>(App().DrawAssistant()); }

TDrawAssistant* ActiveDrawAid() {
    TDrawAssistant* da = DrawAid();
    return da && da->Active() ? da : nullptr;
}

void Unsnap() {
    if (auto* s = dynamic_cast<TSnapCommand*>(App().Snapper())) s->Unsnap();
}

void Prompt(const std::string& text) { CM().CommandMessage(text); }

TClickFrame ViewFrame(IView* view) {
    TClickFrame f;
    if (ISnapView* sv = SnapViewOf(view)) {
        f.X = sv->ViewXVector();
        f.Y = sv->ViewYVector();
        f.N = sv->ViewVector();
    }
    return f;
}

TClickFrame ActiveFrame(IView* view) {
    if (TDrawAssistant* da = ActiveDrawAid()) return {da->Axe_X(), da->Axe_Y(), da->Axe_Z()};
    return ViewFrame(view);
}

}  // namespace cvp::commands
