#pragma once
// Search-filter texts of the room workspace: the element-class filter, the search
// filter items of the data-scheme classes whose objects are facility elements.
#include <string>
#include <vector>

namespace cvp {

class TQsObject;

// The data-scheme keys of the facility-element classes, in the filter's order: one list for the
// room's element search and for the registration of the facility-element class.
const std::vector<std::string>& ElementClassKeys();
// The GUIDs of those classes that the connected server's data scheme knows, in that order.
std::vector<std::string> ElementClassGuids();

// The GUID text of a data-scheme object key; empty when the data scheme does not name it.
std::string DataSchemeObjectGuid(const std::string& key);
// The object of a data-scheme object key: the loaded constant, else the object of its GUID from the
// client's store or read from the server; null when the data scheme does not name it.
TQsObject* DataSchemeObject(const std::string& key);
// True when the object is the data-scheme object of the key (the same object or the same GUID);
// sends no request.
bool IsDataSchemeObject(const TQsObject* obj, const std::string& key);

// "{"Type": 5, "Value": "<GUID>"}, ..." for every key the connected server's data
// scheme knows. Built at every call, so a new connection never sees the GUIDs of the
// last one; empty when no data scheme is loaded.
std::string ElementClassesFilter();

}  // namespace cvp
