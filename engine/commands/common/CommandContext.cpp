#include "engine/commands/common/CommandContext.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/app/snapping/SnapView.h"
#include "engine/app/snapping/SnapsCommand.h"
#include "engine/elements/PLElement.h"

namespace cvp::commands {

TCADApplication& App() { return *CADApplication(); }
TCommandManager& CM() { return App().CommandManager(); }
TPLFile* ActiveFile() { return App().ActiveFile(); }

std::vector<std::int32_t> RegisterNewElements(const std::string& name,
                                              std::vector<std::unique_ptr<TPLElement>> elements) {
    TPLFile* f = ActiveFile();
    if (!f) return {};
    return cvp::RegisterNewElements(*f, name, std::move(elements));
}

std::int32_t RegisterNewElement(const std::string& name, std::unique_ptr<TPLElement> element) {
    TPLFile* f = ActiveFile();
    return f ? cvp::RegisterNewElement(*f, name, std::move(element)) : 0;
}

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
