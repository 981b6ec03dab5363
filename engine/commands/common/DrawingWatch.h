#pragma once
// What a running command holds of the drawing active when it began (an element made with that
// drawing's styles, its levels or colours) goes with that drawing. The watch tells the command when
// the active drawing is another one: the drawing closed (the next one or none active), another
// activated, a files set opened. The same drawing told again (saved under a new name) is no change.
#include "engine/app/commands/PCommand.h"

#include <functional>

namespace cvp {

class TPLFile;

namespace commands {

// Sets events.OnChangeActiveFile: gone runs with the drawing active now (null without one) each
// time the active drawing differs from the one active at the call or at the last change.
void WatchActiveDrawing(TPLEvents& events, std::function<void(TPLFile* now)> gone);

}  // namespace commands
}  // namespace cvp
