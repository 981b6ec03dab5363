#pragma once
// The Qt views of the solid commands' panels: the parameter panel is shown by the command
// panels' view, rebuilt when the editing command refills it, with the buttons below it.
namespace cvp {
// Registers the views with the main window.
void RegisterSolidPanelViews();
}  // namespace cvp
