/*
 * Carries a picked profile from selection to its replacement by a made element. StartPicking opens
 * the pick, a derived command confirms it through TakeProfile and collects its points, and
 * RegisterMade swaps the result in by the profile id kept in between. Reset and a change of
 * drawing consult UnderWay and call Abandon to drop the work.
 */
#include "engine/commands/solid/ProfileSweepCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/common/VectorSupport.h"
#include "engine/commands/solid/Place3DCommand.h"
#include "engine/elements/PLElement.h"
#include "infrastructure/uloc.h"

namespace cvp {

using namespace commands;
using namespace solid;

TProfileSweepCommand::TSweepPanel::TSweepPanel(const std::string& caption)
    : TCommandPanel(LocStrings().L(caption), 185, 95) {}

TProfileSweepCommand::TProfileSweepCommand(std::unique_ptr<TSweepPanel> panel, TElementTypeSet filter)
    : FFilter(filter) {
    auto& loc = LocStrings();
    FSweep = panel.get();
    is_solid = BoolSetting(ElementTypeVar, true);
    // List index 0 is the solid and 1 the surface, the reverse of the stored setting, where 1 is
    // the solid. TypeCloseUp and StoreCommon keep to the same mapping.
    FSweep->TypeCB = {{loc.L("Тело"), loc.L("Поверхность")}, is_solid ? 0 : 1, true};
    FSweep->KeepProfileChB = {loc.L("Сохранять профиль"), BoolSetting("KeepProfile", false), true};
    FSweep->AddList(loc.L("Тип элемента"), FSweep->TypeCB, [this](int i) { TypeCloseUp(i); });
    SetUserForm(std::move(panel));
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { StartPicking(); };
    ev.OnReset = [this](bool& brk) {
        brk = true;
        // UnderWay is pure virtual in this class; the call reaches the derived override because
        // the handler runs after construction, not within this constructor.
        if (UnderWay())
            Abandon();
        else
            App().Listener().RemoveCommand(CommandId());
        App().CommandManager().DrawAll();
    };
    // The profile belongs to the drawing that was active: another one gives it up.
    ev.OnChangeActiveFile = [this](bool&) {
        if (UnderWay()) Abandon();
    };
}

TProfileSweepCommand::~TProfileSweepCommand() = default;

void TProfileSweepCommand::AddKeepProfile() { FSweep->AddCheck("", FSweep->KeepProfileChB, {}); }

void TProfileSweepCommand::TypeCloseUp(int index) {
    FSweep->TypeCB.ItemIndex = index == 0 ? 0 : 1;
    is_solid = index == 0;
}

void TProfileSweepCommand::StartPicking() {
    FPickFilter = FFilter;
    stype = stAll;
    StartPick(true, "", false);
}

// FProfileId is assigned after the checks have passed, so a refused pick leaves the earlier id in
// place. The id is kept rather than the pointer, and later steps look the element up again, which
// lets them notice that it has gone.
bool TProfileSweepCommand::TakeProfile(TVector3F& normal) {
    TPLElement* e = PickedElement;
    if (!e) return false;
    const std::string refusal = ProfileRefusal(*e, normal);
    if (!refusal.empty()) {
        App().CommandManager().InfoMessage(refusal);
        return false;
    }
    FProfileId = e->ID();
    return true;
}

void TProfileSweepCommand::RegisterMade(const std::string& opName, std::unique_ptr<TPLElement> made) {
    RegisterFromProfile(opName, FProfileId, FSweep->KeepProfileChB.Checked, std::move(made));
}

void TProfileSweepCommand::StoreCommon() {
    StoreSetting(ElementTypeVar, is_solid ? 1 : 0);
    StoreSetting("KeepProfile", FSweep->KeepProfileChB.Checked ? 1 : 0);
}

}  // namespace cvp
