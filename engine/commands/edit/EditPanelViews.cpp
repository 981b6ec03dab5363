/*
 * Links each panel class of the editing commands to the view class that draws it. The link is made
 * by type through template arguments, so it needs no panel object and no running command.
 */
#include "engine/commands/edit/EditPanelViews.h"

#include "engine/commands/edit/AlignCommand.h"
#include "engine/commands/edit/CopyCommand.h"
#include "engine/commands/edit/ExtendCommand.h"
#include "engine/commands/edit/FormMatchAttributes.h"
#include "engine/commands/edit/GroupHolesCommand.h"
#include "engine/commands/edit/MatchCommand.h"
#include "engine/commands/edit/MirrorCommand.h"
#include "engine/commands/edit/Modify2DCommand.h"
#include "engine/commands/edit/RotateCommand.h"
#include "engine/commands/panel/CommandPanelView.h"
#include "engine/commands/place2d/PlacePanelView.h"

namespace cvp {

void RegisterEditPanelViews() {
    RegisterCommandPanelView<TCopyPanel>();
    RegisterCommandPanelView<TRotatePanel>();
    RegisterCommandPanelView<TMirrorPanel>();
    RegisterCommandPanelView<TAlignPanel>();
    RegisterCommandPanelView<TMatchPanel>();
    RegisterCommandPanelView<TMatchAttributesForm>();
    RegisterCommandPanelView<TExtendPanel>();
    RegisterCommandPanelView<TModify2DElement::TPanel>();
    // The other panels leave the view to the generic template. This one names its view as the
    // second argument, so changing the view means changing that argument.
    RegisterUserFormView<TGroupHoles::TPanel, TPlacePanelView>();
}

}  // namespace cvp
