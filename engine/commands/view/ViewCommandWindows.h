#pragma once
// The Qt side of the view and inspection commands, installed once by a program before its first
// key-in: the view-window provider, the clip volume and find-and-replace tool windows, the views
// of the measurement and element properties panels, and the pick list and hover hint windows.
namespace cvp {

void RegisterViewCommandWindows();

}  // namespace cvp
