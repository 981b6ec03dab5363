#pragma once
// The JSON type of the information-system client. Members keep the order in which
// they were added (or in which the server sent them), so that texts the client writes
// read as it built them and a value sent back keeps the server's order.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace cvp {

using TQsJson = nlohmann::ordered_json;

// Parses the first complete JSON value of a text (text after it is ignored) into `out`;
// false, and `out` null, when the text holds none. Members keep their order, a repeated
// member keeps its first place and takes the last value, as `TQsJson::parse` gives them;
// objects are built at their final size, so a large answer costs no more than the plain
// unordered parse.
bool QsParseJson(std::string_view text, TQsJson& out);

// Appends the text of `value.dump()` to `out`; strings, integers and literals without
// the serializer's temporary buffers.
void QsJsonDump(const TQsJson& value, std::string& out);

// A member as text ("" when so is no object or the member is absent or null; strings unquoted,
// other values in their JSON form).
inline std::string QsJsonText(const TQsJson& so, const char* member) {
    if (!so.is_object()) return std::string();
    auto it = so.find(member);
    if (it == so.end() || it->is_null()) return std::string();
    return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace cvp
