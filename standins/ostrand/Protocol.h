#pragma once
// The codes of the information system's protocol as the stand-in reads them: attribute
// types, search condition types, comparison operators and search filter types.
namespace cvp::standin {

namespace AttType {
constexpr int Number = 1;
constexpr int String = 2;
constexpr int Date = 3;
constexpr int Time = 4;
constexpr int DateTime = 5;
constexpr int Text = 6;
constexpr int File = 7;
constexpr int ObjectLink = 8;
constexpr int ObjectCollection = 9;
constexpr int LinkCollection = 10;
}  // namespace AttType

namespace ConditionType {
constexpr int Attribute = 1;
constexpr int Name = 2;
constexpr int Class = 5;
constexpr int ModelLinks = 11;
constexpr int Guid = 15;
}  // namespace ConditionType

namespace Operator {
constexpr int Equal = 1;
constexpr int NotEqual = 2;
constexpr int Greater = 3;
constexpr int Less = 4;
constexpr int GreaterOrEqual = 5;
constexpr int LessOrEqual = 6;
constexpr int NotNull = 7;
constexpr int Null = 8;
constexpr int StartsWith = 9;
constexpr int Contains = 10;
constexpr int NotContains = 11;
constexpr int Nested = 12;  // linked objects that meet nested conditions
}  // namespace Operator

namespace FilterType {
constexpr int Root = 4;
constexpr int Class = 5;
}  // namespace FilterType

}  // namespace cvp::standin
