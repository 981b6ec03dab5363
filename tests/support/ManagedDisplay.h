#pragma once
// A display of the test's own with a window manager on it, as a user's desktop has one: an X
// server (Xvfb) on a free display and openbox managing its windows. The process's DISPLAY names it
// from the start on, so a Qt application made afterwards opens its windows there. Both programs
// are ended when the object goes.
#include <sys/types.h>

#include <string>
#include <vector>

namespace cvp::test {

class TManagedDisplay {
public:
    TManagedDisplay();
    ~TManagedDisplay();
    TManagedDisplay(const TManagedDisplay&) = delete;
    TManagedDisplay& operator=(const TManagedDisplay&) = delete;

    // Empty when the display and its window manager are ready; else what failed.
    const std::string& Error() const { return FError; }
    const std::string& Name() const { return FName; }
    // The managed top-level windows from the bottom to the top, as the window manager stacks them.
    std::vector<unsigned long> Stacking() const;

private:
    std::string FError, FName;
    pid_t FServer = -1, FManager = -1;
};

// True when window lies above below in the stacking (both listed).
bool StackedAbove(const std::vector<unsigned long>& stacking, unsigned long window, unsigned long below);

}  // namespace cvp::test
