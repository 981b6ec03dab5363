/*
 * Keeps the one installed link to the style windows and finds, hooks and shows those windows by
 * class name, so that commands need no Qt types.
 */
#include "engine/commands/annotate/StyleWindowLink.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/seams/ToolWindows.h"

namespace cvp {
namespace {

std::unique_ptr<IStyleWindowLink>& Link() {
    static std::unique_ptr<IStyleWindowLink> link;
    return link;
}

}  // namespace

void SetStyleWindowLink(std::unique_ptr<IStyleWindowLink> link) { Link() = std::move(link); }

IStyleWindowLink* StyleWindowLink() { return Link().get(); }

// The link is tested first, so without one no window is even created. A non-null result therefore
// lets the hooking functions use the link unchecked.
IToolWindow* StyleWindow(TCADApplication& app, const std::string& className, bool create) {
    return StyleWindowLink() ? app.GetDialogForm(className, create) : nullptr;
}

void HookStyleWindow(TCADApplication& app, const std::string& className, bool create,
                     std::function<void(int tag)> onEdit, std::function<void()> onRename) {
    if (IToolWindow* w = StyleWindow(app, className, create)) StyleWindowLink()->Hook(*w, onEdit, onRename);
}

void UnhookStyleWindow(TCADApplication& app, const std::string& className) {
    // Looks up without creating, since a window not yet made has nothing to unhook.
    if (IToolWindow* w = StyleWindow(app, className, false)) StyleWindowLink()->Hook(*w, nullptr, nullptr);
}

void ShowStyleWindow(TCADApplication& app, const std::string& className) {
    if (IToolWindow* w = app.GetDialogForm(className, true)) w->Show();
}

}  // namespace cvp
