#pragma once
// "Place LocalOrigin" (`TLocalOriginCommand`): one data point becomes the command manager's active
// local origin, and the command ends; the marker follows the pointer meanwhile. Starting it takes
// an active local origin away; a reset leaves none. It changes no drawing and needs none.
#include "engine/app/commands/PCommand.h"
#include "engine/commands/common/CursorStack.h"

namespace cvp {

class TCommandManager;

class TLocalOriginCommand final : public TPLCommand {
public:
    TLocalOriginCommand();
    const TVector3D& MarkerPosition() const { return lo; }

private:
    TVector3D lo;
    commands::TCursorStack FCursors;  // the cursors it pushed
};

void RegisterLocalOriginCommand(TCommandManager& cm);

}  // namespace cvp
