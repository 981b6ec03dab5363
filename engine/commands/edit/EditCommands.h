#pragma once
// The editing commands' registration, in the order the main window registers them.
namespace cvp {

class TCommandManager;

void RegisterEditCommands(TCommandManager& cm);

}  // namespace cvp
