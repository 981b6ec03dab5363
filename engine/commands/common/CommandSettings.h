#pragma once
// The command manager's settings the commands keep between runs (`CommandsSettings`, kept for
// the run of the program): added once with a default at registration, read as a number with a
// fallback, written back.
#include "engine/foundation/Variant.h"

#include <string>

namespace cvp {

class TCommandManager;

namespace commands {

// Adds the setting with its default unless it is there already.
void AddSetting(TCommandManager& cm, const std::string& name, const TVariant& value);
// The setting as a number; fallback when it is missing or holds no number.
double NumberSetting(const std::string& name, double fallback);
inline bool BoolSetting(const std::string& name, bool fallback) { return NumberSetting(name, fallback ? 1 : 0) != 0; }
// Writes the setting (added when missing).
void StoreSetting(const std::string& name, const TVariant& value);

}  // namespace commands
}  // namespace cvp
