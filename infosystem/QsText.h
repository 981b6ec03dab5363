#pragma once
// Text helpers of the information-system client: case-insensitive comparison of
// the names it looks up (data-scheme constants, required names), GUID checks.
// Names are Latin identifiers; letters outside ASCII compare as they stand.
#include <string>
#include <string_view>

namespace cvp {

std::string QsUpperCase(std::string_view text);
bool QsSameText(std::string_view a, std::string_view b);

struct TQsCaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

} // namespace cvp
