#include "engine/commands/annotate/AnnotationCommands.h"

#include "engine/commands/annotate/FormTextEditor.h"
#include "engine/commands/annotate/TextCommands.h"

namespace cvp {

void RegisterAnnotationCommands(TCommandManager& cm) {
    RegisterToolWindowClass<TFormTextDialog>("TFormTextDialog");
    RegisterTextCommands(cm);
}

}  // namespace cvp
