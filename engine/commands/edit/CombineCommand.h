#pragma once
// The action "Create Block": the elements selected in the active drawing become one new cell
// holding copies of them, and the elements themselves are deleted, as one undo operation.
#include "engine/app/commands/PCommand.h"

namespace cvp {

class TCommandManager;

void LaunchCreateBlockAction(const TStringArray& pars, TCommandDef& cd);
void RegisterCreateBlockAction(TCommandManager& cm);

}  // namespace cvp
