#pragma once
// A TK variant with an element in every table the planner makes: the demo's own rows (pipelines,
// metal, the elements not dismantled) and, for every other table section, a new element of the
// section's class in the room with a row of the variant for it. OfficeCheck.h's TablesMissingFrom
// checks a report of it.
#include <map>
#include <string>

namespace cvp {
class TQsObject;
}

namespace cvp::test {

// Adds the elements and rows to the variant of the demo's room 001 through the connected client;
// the table names with the element each one's row names. Throws std::runtime_error naming what
// could not be made.
std::map<std::string, std::string> AddAnElementToEveryTable(TQsObject& variant);

}  // namespace cvp::test
