#pragma once
// A demo drawing for the drawing application: a floor of rooms with walls as lines, each room
// with a box standing in it, repeated until the drawing holds about `elements` elements.
#include <cstdint>
#include <string>

namespace cvp {

// Writes the drawing; false when it cannot be written.
bool WriteDemoDrawing(const std::string& path, std::int32_t elements);

}  // namespace cvp
