#pragma once
// The JSON type of the information-system client. Members keep the order in which
// they were added, so that texts the client writes read as it built them.
#include <nlohmann/json.hpp>

namespace cvp {

using TQsJson = nlohmann::ordered_json;

} // namespace cvp
