#pragma once
// What a drawing file exported by the model-store stand-in holds, as the engine's loader reads it
// (kept apart from the information-system headers, whose names differ from the engine's).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>

namespace cvp {
class TKM3TCell;
}

namespace cvp::test {

// Every top-level plant cell of the drawing, in the file's order; a file that cannot be loaded
// fails the running test.
void ForEachDrawingCell(const std::filesystem::path& path, const std::function<void(const TKM3TCell&)>& visit);
// The model ids of the top-level plant cells of the drawing.
std::multiset<std::int32_t> DrawingCellIds(const std::filesystem::path& path);

}  // namespace cvp::test
