#include "engine/commands/annotate/AnnotationCommands.h"

#include "engine/commands/annotate/AnnotationPanelViews.h"
#include "engine/commands/annotate/CalloutCommands.h"
#include "engine/commands/annotate/DimensionCommand.h"
#include "engine/commands/annotate/FormTableProperties.h"
#include "engine/commands/annotate/FormTextEditor.h"
#include "engine/commands/annotate/TableCommands.h"
#include "engine/commands/annotate/TextCommands.h"

namespace cvp {

void RegisterAnnotationCommands(TCommandManager& cm) {
    RegisterToolWindowClass<TFormTextDialog>("TFormTextDialog");
    RegisterToolWindowClass<TTablePropertiesForm>("TTablePropertiesForm");
    RegisterAnnotationPanelViews();
    RegisterTextCommands(cm);
    RegisterDimensionCommand(cm);
    RegisterCalloutCommands(cm);
    RegisterTableCommands(cm);
}

}  // namespace cvp
