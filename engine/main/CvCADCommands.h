#pragma once
// The command units the drawing application registers while its main window prepares itself,
// in their fixed order (registration order gives the command ids). A command unit that lands adds
// its one line to `RegisterCvCADCommands`, at its place in the order written there.
namespace cvp {

class TCADApplication;

void RegisterCvCADCommands(TCADApplication& app);

}  // namespace cvp
