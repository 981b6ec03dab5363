#pragma once
// A parameter of a key-in as its command definition lists it: the name and the descriptions of
// its words in the user's language.
#include "engine/app/commands/PCommand.h"

#include <string>

namespace cvp::commands {

// The parameter of that name with its words, each described in the same order (the descriptions
// may be fewer than the words); the name and the descriptions translated.
TParameterDef Param(const std::string& name, TStringArray values, const TStringArray& descriptions);

}  // namespace cvp::commands
