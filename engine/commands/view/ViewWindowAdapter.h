#pragma once
// The view-window side of the Qt view window for the view commands: installs the provider through
// which `ViewWindowOf` reaches a `TViewPortForm`.
namespace cvp {

void InstallViewWindowProvider();

}  // namespace cvp
