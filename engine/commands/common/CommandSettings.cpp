/*
 * Reads and writes the command manager's settings by name, with a fallback for each number read.
 */
#include "engine/commands/common/CommandSettings.h"

#include "engine/commands/common/CommandContext.h"
#include "engine/app/commands/CommandManager.h"

#include <exception>

namespace cvp::commands {

void AddSetting(TCommandManager& cm, const std::string& name, const TVariant& value) {
    // The test keeps a value already stored under this name from being reset to the default.
    if (!cm.CommandsSettings.IsVarExists(name)) cm.CommandsSettings.AddVariable(name, value);
}

double NumberSetting(const std::string& name, double fallback) {
    const TPLVariable* v = CM().CommandsSettings.VarByName(name);
    if (!v) return fallback;
    try {
        // An exception from the conversion counts as no number.
        return VarToDouble(v->Value());
    } catch (const std::exception&) {
        return fallback;
    }
}

void StoreSetting(const std::string& name, const TVariant& value) { CM().CommandsSettings.AddVariable(name, value); }

}  // namespace cvp::commands
