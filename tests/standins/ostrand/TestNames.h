#pragma once
// Names of the test classes and objects that several store tests create.
#include <string>

#include "standins/ostrand/Crypto.h"

namespace cvp::test {

inline const std::string kRoomClass = standin::NameGuid("test:class:Room");
inline const std::string kRoom = standin::NameGuid("test:object:room");

}  // namespace cvp::test
