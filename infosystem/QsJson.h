#pragma once
// The JSON type of the information-system client. Members keep the order in which
// they were added, so that texts the client writes read as it built them.
#include <nlohmann/json.hpp>

#include <string>

namespace cvp {

using TQsJson = nlohmann::ordered_json;

// A member as text ("" when so is no object or the member is absent or null; strings unquoted,
// other values in their JSON form).
inline std::string QsJsonText(const TQsJson& so, const char* member) {
    if (!so.is_object()) return std::string();
    auto it = so.find(member);
    if (it == so.end() || it->is_null()) return std::string();
    return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace cvp
