#pragma once
// File utilities: showing a file in the desktop's file manager.
#include <string>

namespace cvp {

// Opens a file-manager window on the file's folder with the file selected (the desktop's
// org.freedesktop.FileManager1 service); true when the file exists and the file manager took the
// request.
bool SelectFileInExplorer(const std::string& FileName);

}  // namespace cvp
