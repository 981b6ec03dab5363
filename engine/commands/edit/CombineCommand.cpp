#include "engine/commands/edit/CombineCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/document/PLFile.h"
#include "engine/cells/PLCell.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/edit/EditSupport.h"
#include "infrastructure/uloc.h"

namespace cvp {

using namespace commands;
using namespace edit;

void LaunchCreateBlockAction(const TStringArray&, TCommandDef&) {
    TPLFile* f = ActiveFile();
    if (!f) return;
    TElementsArray list = App().ElementsManager().GetSelectedElements(f->FileId(), {}, true, false);
    if (list.empty()) return;
    // The cell is built from copies before the drawing changes, so a failure there loses nothing.
    // The copies keep their levels.
    auto cell = std::make_unique<TPLCell>();
    for (TPLElement* e : list) {
        std::unique_ptr<TPLElement> c = e->CopyElement();
        c->ClearAllID();
        cell->AdoptSubElement(std::move(c), true);
    }
    std::vector<std::int32_t> ids;
    for (TPLElement* e : list) ids.push_back(e->ID());
    TChangeScope scope(*f, "Объединение элементов в блок");
    std::unique_ptr<TPLElement> block = std::move(cell);
    // The originals go only once the block holds them.
    // The block stands on the active level, its parts where they stood.
    if (AddNewElement(scope, block, TTakes::OwnLevel) > 0)
        for (std::int32_t eid : ids) scope.Remove(eid);
    scope.Commit();
    CM().DrawAll();
}

void RegisterCreateBlockAction(TCommandManager& cm) {
    auto& loc = LocStrings();
    auto cd = TCommandDef::CreateActionDef("Create Block", loc.L("Создание элементов"),
                                           loc.L("Объединение элементов в блок"), true);
    cd->CP = LaunchCreateBlockAction;
    cm.RegisterCommand(std::move(cd), true);
}

}  // namespace cvp
