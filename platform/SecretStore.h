#pragma once
// The desktop's protected secret store (the Secret Service, through libsecret when it is installed
// and a session bus is reachable): looks up a stored secret by its attributes. Nothing is ever
// written; a missing library, bus or entry gives an empty text.
#include <map>
#include <string>

namespace cvp {

std::string LookupStoredSecret(const std::map<std::string, std::string>& attributes);

// The login name of the user running the process.
std::string SystemUserName();

}  // namespace cvp
