#pragma once
// The style windows as the annotation commands reach them without their Qt classes: a command
// hooks a window (by its tool-window class) to the edits of the style it shows and to its renames,
// and reads the style it shows. The Qt side installs the link with the panels' views; without it
// (a headless run) there is no style window to reach.
#include <functional>
#include <memory>
#include <string>

namespace cvp {

class IToolWindow;
class TCADApplication;
class TNamedObject;

// The tool-window class of the text styles window.
inline constexpr const char* TextStylesWindowClass = "TTextStylesForm";

class IStyleWindowLink {
public:
    virtual ~IStyleWindowLink() = default;
    // The window's edits of its style (with the tag of the control changed, 0 for none) and its
    // renames reach these; empty functions unhook it. False when the window is no style window.
    virtual bool Hook(IToolWindow& window, std::function<void(int tag)> onEdit, std::function<void()> onRename) = 0;
    // The window's changes of the style's line attribute sets (a label style window's) reach this;
    // an empty function unhooks it.
    virtual void HookAttributes(IToolWindow& window, std::function<void(int tag)> onChange) = 0;
    // The style the window shows; null without one.
    virtual const TNamedObject* Style(IToolWindow& window) = 0;
    // The window shows its style's settings again.
    virtual void Update(IToolWindow& window) = 0;
    // The window shows its collection's active style, without reporting it as an edit.
    virtual void ShowActiveStyle(IToolWindow& window) = 0;
};

void SetStyleWindowLink(std::unique_ptr<IStyleWindowLink> link);
IStyleWindowLink* StyleWindowLink();

// The style window of the class (made when create and the program has tool windows); null without
// one or without the link.
IToolWindow* StyleWindow(TCADApplication& app, const std::string& className, bool create);
// Hooks the window of the class, made when it is missing and create is set; nothing without one.
void HookStyleWindow(TCADApplication& app, const std::string& className, bool create,
                     std::function<void(int tag)> onEdit, std::function<void()> onRename);
// Unhooks the window of the class where there is one.
void UnhookStyleWindow(TCADApplication& app, const std::string& className);
// Shows the window of the class, made when it is missing.
void ShowStyleWindow(TCADApplication& app, const std::string& className);

}  // namespace cvp
