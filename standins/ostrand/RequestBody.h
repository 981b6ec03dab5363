#pragma once
// Reading of request bodies the stand-in receives, free of the HTTP library: JSON within a
// nesting limit, url-encoded forms and the file part of a multipart/form-data body.
#include "standins/ostrand/OstrandStore.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace cvp::standin {

// Parses a JSON body; a body that is not JSON or nests arrays and objects deeper than
// maxDepth levels is refused with RequestError 400, before anything is built from it.
Json ParseJsonBody(std::string_view text, int maxDepth);

// The fields of an application/x-www-form-urlencoded body ('+' and %XX decoded); the first
// of repeated names wins; false when an escape is malformed.
bool ParseForm(std::string_view text, std::map<std::string, std::string>& fields);

// The value of key= in a header line such as: form-data; filename="a.txt"
std::string HeaderParam(const std::string& line, const std::string& key);

struct FilePart {
    std::string Name, Data;
};

// The first part of a multipart/form-data body that carries a file name.
std::optional<FilePart> ParseMultipart(const std::string& body, const std::string& boundary);

}  // namespace cvp::standin
