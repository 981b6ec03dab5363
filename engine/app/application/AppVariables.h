#pragma once
// The application variables: named text values in the order they were added, names compared
// without regard to case. A value may refer to others as "$(name)", replaced when it is read.
#include "engine/foundation/Types3D.h"

#include <string>

namespace cvp {

// Longest name inside "$(...)" and the part after a reference that is kept.
inline constexpr std::size_t MaxVarNameLength = 510;
inline constexpr std::size_t MaxVarTailLength = 5012;

// An existing variable takes the value and the owner's code (its name and flags stay) and, with
// setFlags, the flags; otherwise one is appended.
void AddVar(TCFGVars& vars, const std::string& VarName, const std::string& AppName, const std::string& VarValue,
            bool setFlags = false, bool ReadOnly = false, bool notDeletable = false);
// The first variable of the name; null when none.
const TCFGVar* FindVar(const TCFGVars& vars, const std::string& VarName);
// The value with its references replaced; "" when there is none.
std::string GetVar(const TCFGVars& vars, const std::string& VarName);
// Replaces every reference. A "$(" without ")" within the name's reach, or a reference back to a
// variable being expanded, ends the replacement and leaves the rest of the text as it stands.
std::string UpdateVar(const TCFGVars& vars, const std::string& s);
// Only the letter case of the first variable of that name changes.
void RenameVar(TCFGVars& vars, const std::string& VarName);
void DeleteVar(TCFGVars& vars, const std::string& VarName);

}  // namespace cvp
