#include "infosystem/QsVariant.h"

#include "platform/DateTime.h"

#include <cstdio>

namespace cvp {

std::string QsDateTimeToText(double dateTime) {
    TDateTimeParts p = DecodeDateTime(dateTime);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.4d-%.2d-%.2dT%.2d:%.2d:%.2d", p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second);
    return buf;
}

}  // namespace cvp
