#pragma once
// Loads the demo project (resources/ostrand-demo/demo.json and the files it names) into
// an empty store. Entities are named by keys; a key is also the entity's data-scheme
// constant, and the data-scheme object's "DataScheme.ini" is generated from all keys.
#include "standins/ostrand/OstrandStore.h"

#include <filesystem>
#include <string>

namespace cvp::standin {

// The fixed identifiers of the data scheme.
inline const std::string kDataSchemeClass = "8f3b834c-b924-eb11-80d7-bc647091e19f";
inline const std::string kDataSchemeAttribute = "d1b39072-b924-eb11-80d7-bc647091e19f";
inline const std::string kDataSchemeObject = "c15988a3-b924-eb11-80d7-bc647091e19f";

// Throws std::runtime_error naming the first inconsistency of the demo description.
void LoadDemo(OstrandStore& store, const std::filesystem::path& demoDir);

// The GUIDs the loader gives keyed entities that carry no explicit "Id".
std::string DemoClassId(const std::string& key);
std::string DemoAttributeId(const std::string& key);
std::string DemoObjectId(const std::string& key);

}  // namespace cvp::standin
