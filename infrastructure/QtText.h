#pragma once
// Texts as Qt strings: UTF-8 text, and localised text (of a form's window, when given).
#include <QString>

#include <string>

#include "infrastructure/uloc.h"

namespace cvp {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline QString Q(const char* s) { return QString::fromUtf8(s); }
inline QString Tr(const char* s) { return QString::fromStdString(LocStrings().L(s)); }
inline QString Tr(const QObject* form, const char* text) { return QString::fromStdString(LocStrings().L(form, text)); }

}  // namespace cvp
