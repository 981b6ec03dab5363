#pragma once
// The Qt views of the editing commands' panels: the generic command panel view for each, the
// placement panels' view (with the fill settings) for "Group Holes".
namespace cvp {

// Registers the views with the main window (once, next to RegisterEditCommands).
void RegisterEditPanelViews();

}  // namespace cvp
