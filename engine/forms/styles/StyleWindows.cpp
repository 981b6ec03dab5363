#include "engine/forms/styles/StyleWindows.h"

#include "engine/forms/styles/FormCalloutStyles.h"
#include "engine/forms/styles/FormDimensionStyles.h"
#include "engine/forms/styles/FormTableCellStyles.h"
#include "engine/forms/styles/FormTableStyles.h"
#include "engine/forms/styles/FormTextStyles.h"

#include <functional>
#include <map>

namespace cvp {

namespace {

using TMaker = std::function<std::unique_ptr<IToolWindow>(TCADApplication&)>;

template <class W>
TMaker Maker() {
    return [](TCADApplication& app) { return std::make_unique<W>(app); };
}

const std::map<std::string, TMaker>& Makers() {
    static const std::map<std::string, TMaker> makers{
        {"TTextStylesForm", Maker<TTextStylesForm>()},
        {"TDimensionStylesForm", Maker<TDimensionStylesForm>()},
        {"TCalloutStylesForm", Maker<TCalloutStylesForm>()},
        {"TTableStylesForm", Maker<TTableStylesForm>()},
        {"TTableCellStylesForm", Maker<TTableCellStylesForm>()},
    };
    return makers;
}

}  // namespace

std::unique_ptr<IToolWindow> CreateStyleToolWindow(TCADApplication& app, const std::string& className) {
    const auto it = Makers().find(className);
    return it == Makers().end() ? nullptr : it->second(app);
}

const std::vector<std::string>& StyleToolWindowClasses() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& [k, v] : Makers()) n.push_back(k);
        return n;
    }();
    return names;
}

}  // namespace cvp
