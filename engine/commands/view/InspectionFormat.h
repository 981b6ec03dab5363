#pragma once
// How the inspection windows (measurement, element properties) write numbers: rounded to 4
// decimals, in the shortest form with up to 15 significant digits, with the decimal separator of
// the user's locale (taken once from the environment; tests set it).
#include <string>

namespace cvp {

std::string InspectionNumber(double value);
// A value not rounded (the scalar rows of the properties panel).
std::string InspectionNumberExact(double value);
char InspectionDecimalSeparator();
void SetInspectionDecimalSeparator(char separator);

}  // namespace cvp
