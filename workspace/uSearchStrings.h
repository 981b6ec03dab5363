#pragma once
// Search-filter texts of the room workspace: the element-class filter, the search
// filter items of the data-scheme classes whose objects are facility elements.
#include <string>
#include <vector>

namespace cvp {

// The data-scheme keys of the facility-element classes, in the filter's order.
const std::vector<std::string>& ElementClassKeys();

// "{"Type": 5, "Value": "<GUID>"}, ..." for every key the connected server's data
// scheme knows. Built at every call, so a new connection never sees the GUIDs of the
// last one; empty when no data scheme is loaded.
std::string ElementClassesFilter();

}  // namespace cvp
