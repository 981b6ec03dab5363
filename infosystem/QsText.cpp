#include "infosystem/QsText.h"

#include "platform/Utf8.h"

namespace cvp {

bool TQsCaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
    return utf8::CompareText(a, b) < 0;
}

}  // namespace cvp
