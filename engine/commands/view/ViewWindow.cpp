/*
 * Finds the window side of a view by casting the view itself, then by asking the provider, which
 * sits in a function-local static and so exists before its first use.
 */
#include "engine/commands/view/ViewWindow.h"

#include "engine/app/seams/ViewSeam.h"

namespace cvp {

namespace {
std::function<IViewWindow*(IView*)>& Provider() {
    static std::function<IViewWindow*(IView*)> provider;
    return provider;
}
}  // namespace

IViewWindow* ViewWindowOf(IView* view) {
    if (!view) return nullptr;
    if (auto* w = dynamic_cast<IViewWindow*>(view)) return w;
    return Provider() ? Provider()(view) : nullptr;
}

void SetViewWindowProvider(std::function<IViewWindow*(IView*)> provider) { Provider() = std::move(provider); }

}  // namespace cvp
