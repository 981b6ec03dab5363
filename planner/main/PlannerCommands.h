#pragma once
// The planner's commands on the engine's application object, behind a header that brings none of
// the engine's types (the planner's windows include it).
#include <functional>
#include <string>

namespace cvp {

class ISettingsStore;
class TCADApplication;

// The command and action registrations of the main window's preparation, in their fixed order.
void RegisterPlannerCommands(TCADApplication& app);
// Runs a command line on the application object; nothing without one.
void ExecutePlannerCommand(const std::string& line);
// The views' rendering contexts after a change of the docking.
void RestorePlannerViews();
// The construction axes: the export hook of the model binding and the room workspace's handler.
void StartConstructionAxes();
// Runs the work with the settings store holding back its writes, then saves them in one write (a
// failed save is logged; the store keeps the changes for its next write).
void WithSettingsInOneWrite(ISettingsStore& store, const std::function<void()>& work);
// The same with the application object's store (which outlives the application object).
void WithSettingsInOneWrite(TCADApplication& app, const std::function<void()>& work);

}  // namespace cvp
