#pragma once
// What a drawing file exported by the model-store stand-in holds, as the engine's loader reads it
// (kept apart from the information-system headers, whose names differ from the engine's).
#include <cstdint>
#include <filesystem>
#include <set>

namespace cvp::test {

// The model ids of the top-level plant cells of the drawing; a file that cannot be loaded fails
// the running test.
std::multiset<std::int32_t> DrawingCellIds(const std::filesystem::path& path);

}  // namespace cvp::test
