/*
 * Passes the one command manager through the four registration functions in turn, so that a single
 * call makes the annotation commands known to it.
 */
#include "engine/commands/annotate/AnnotationCommands.h"

#include "engine/commands/annotate/CalloutCommands.h"
#include "engine/commands/annotate/DimensionCommand.h"
#include "engine/commands/annotate/TableCommands.h"
#include "engine/commands/annotate/TextCommands.h"

namespace cvp {

void RegisterAnnotationCommands(TCommandManager& cm) {
    RegisterTextCommands(cm);
    RegisterDimensionCommand(cm);
    RegisterCalloutCommands(cm);
    RegisterTableCommands(cm);
}

}  // namespace cvp
