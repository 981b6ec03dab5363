/*
 * Builds a key-in parameter whose name and descriptions are translated through LocStrings, while
 * its words are moved in unchanged.
 */
#include "engine/commands/common/KeyInParameter.h"

#include "infrastructure/uloc.h"

namespace cvp::commands {

TParameterDef Param(const std::string& name, TStringArray values, const TStringArray& descriptions) {
    TParameterDef p;
    p.Name = LocStrings().L(name);
    p.Values = std::move(values);
    for (const std::string& d : descriptions) p.Descriptions.push_back(LocStrings().L(d));
    return p;
}

}  // namespace cvp::commands
