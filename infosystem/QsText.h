#pragma once
// The order in which the information-system client keys its case-insensitive maps
// (data-scheme constants, required names): the platform's case-insensitive text order.
#include <string_view>

namespace cvp {

struct TQsCaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

}  // namespace cvp
