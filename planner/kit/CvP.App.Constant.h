#pragma once
// The planner's folders: the program folder, the per-user data folder "RuZovovez" under the roaming
// application data, and the report templates beside the program. Paths end with "/".
#include <string>

namespace cvp {

// The folder of the program file, with a trailing "/".
std::string GetApplicationFolder();
// <roaming application data>/RuZovovez/, created with its parents when missing (a failure is ignored).
std::string GetUserDataFolder();
// GetApplicationFolder() + "Templates/".
std::string GetTemplatesFolder();

}  // namespace cvp
