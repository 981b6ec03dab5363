#pragma once
// The tool-window seam of the CAD engine: the engine's tool windows and command panels as the
// application object finds, makes, shows, notifies and closes them. The program installs the
// factory of its Qt windows (TToolWindowFactory, engine/views/AppChildForm.h); a headless run
// has none (no window is made).
#include "engine/app/commands/PCommand.h"
#include "engine/foundation/Types3D.h"

#include <memory>
#include <string>

namespace cvp {

struct TStylesSet;

class IToolWindow {
public:
    virtual ~IToolWindow() = default;
    // Whether the window is of the class or of one derived from it.
    virtual bool IsKindOf(const std::string& className) const = 0;
    virtual bool IsVisible() const = 0;
    // Shows the window modelessly and brings it to the front.
    virtual void Show() = 0;
    // Closing hides the window; it keeps its state and is found again by the next lookup.
    virtual void Close() = 0;
    // The control of the name inside the window (the window itself for ""); null when it has none.
    virtual TUserForm* Component(const std::string& name) = 0;

    // The window's handlers of the application's notifications and its NeedFile flag.
    TAppFormEvents Events;
    // Given by the application when it makes the window: its style set and active graphic
    // attributes (neither owned) and the key-in runner.
    TStylesSet* Styles = nullptr;
    TAppGraphicAttributes* GAttrs = nullptr;
    std::function<void(const std::string&)> OnExecute;
};

class IToolWindowFactory {
public:
    virtual ~IToolWindowFactory() = default;
    // A new window of the class; null for a class it does not know.
    virtual std::unique_ptr<IToolWindow> CreateToolWindow(const std::string& className) = 0;
};

}  // namespace cvp
