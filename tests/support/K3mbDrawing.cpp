/*
 * Loads a drawing with the engine's own loader and passes its top-level plant cells to a callback;
 * the id list is collected through the same walk.
 */
#include "tests/support/K3mbDrawing.h"

#include "engine/annotation/PLText.h"
#include "engine/app/document/PLFile.h"
#include "engine/cells/CellElementKinds.h"
#include "engine/cells/KM3TCell.h"

#include <gtest/gtest.h>

namespace cvp::test {

void ForEachDrawingCell(const std::filesystem::path& path, const std::function<void(const TKM3TCell&)>& visit) {
    RegisterAnnotationElementKinds(true);
    RegisterCellElementKinds(true);
    TPLFile file(ft3D);
    // A failed load is recorded without leaving the function, so the walk below still runs.
    EXPECT_TRUE(file.LoadFromFile(path.string(), true, false)) << path;
    std::int32_t id = 0;
    // Elements of other types give null in the cast and are skipped.
    for (bool more = file.FirstElement(id, false); more; more = file.NextElement(id, false))
        if (auto* cell = dynamic_cast<TKM3TCell*>(file.GetElement(id))) visit(*cell);
}

std::multiset<std::int32_t> DrawingCellIds(const std::filesystem::path& path) {
    // A multiset keeps repeats: two cells with one model id count twice.
    std::multiset<std::int32_t> ids;
    ForEachDrawingCell(path, [&](const TKM3TCell& cell) { ids.insert(cell.ModelID); });
    return ids;
}

}  // namespace cvp::test
