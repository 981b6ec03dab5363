#pragma once
// `TCvPApplication`: the planner's kind of the engine's application object. Its start never reads
// the command line and never opens a drawing file; `CorrectShortCut` swaps the engine's two
// selection mouse shortcuts (Alt adds, Ctrl inverts).
#include "engine/app/application/uApplicationObjects.h"

#include <string>
#include <vector>

namespace cvp {

class TCvPApplication : public TCADApplication {
public:
    using TCADApplication::TCADApplication;

    // Cell libraries, shortcuts, default commands; no active file, whatever args hold.
    void StartApplication(const std::vector<std::string>& args) override;
    // "Add Selection" becomes Alt + left button (10), "Invert Selection" Ctrl + left button (12).
    void CorrectShortCut();
};

}  // namespace cvp
