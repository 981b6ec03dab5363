#pragma once
// Percent-encoding of bytes for URLs, URIs and object names: every byte outside the unreserved
// set (A–Z a–z 0–9 - . _ ~) and outside `alsoKept` becomes %XX with upper-case hex digits.
#include <string>
#include <string_view>

namespace cvp {

std::string PercentEncode(std::string_view text, std::string_view alsoKept = {});

}  // namespace cvp
