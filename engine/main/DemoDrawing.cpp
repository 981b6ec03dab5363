#include "engine/main/DemoDrawing.h"

#include "engine/annotation/PLText.h"
#include "engine/app/document/PLFile.h"
#include "engine/cells/CellElementKinds.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLSlab.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace cvp {

bool WriteDemoDrawing(const std::string& path, std::int32_t elements) {
    RegisterAnnotationElementKinds(true);
    RegisterCellElementKinds(true);
    TPLFile file(ft3D);
    // A room is four walls and a box: five elements, rooms of 6 x 4 units in a square block.
    const std::int32_t rooms = std::max<std::int32_t>(1, elements / 5);
    const std::int32_t side = static_cast<std::int32_t>(std::ceil(std::sqrt(double(rooms))));
    const double w = 6, d = 4;
    std::int32_t made = 0;
    for (std::int32_t r = 0; r < rooms; ++r) {
        const double x = (r % side) * w, y = (r / side) * d;
        const std::uint8_t colour = static_cast<std::uint8_t>(1 + r % 7);
        const double walls[4][4] = {
            {x, y, x + w, y}, {x + w, y, x + w, y + d}, {x + w, y + d, x, y + d}, {x, y + d, x, y}};
        for (const auto& s : walls) {
            std::unique_ptr<TPLElement> line = std::make_unique<TPLLine>(s[0], s[1], 0, s[2], s[3], 0);
            line->SetColor(0);
            line->SetLineWidth(2);
            if (file.RegisterElement(line) > 0) ++made;
        }
        auto slab = std::make_unique<TPLSlab>();
        const double l = 1.5 + (r % 3) * 0.5, b = 1 + (r % 2) * 0.5, h = 0.8 + (r % 4) * 0.3;
        slab->SetParams({x + w / 2, y + d / 2, 0}, {0, 0, 1}, {1, 0, 0}, l, b, l, b, h, 0, 0, true);
        slab->SetColor(colour);
        std::unique_ptr<TPLElement> e = std::move(slab);
        if (file.RegisterElement(e) > 0) ++made;
    }
    return made > 0 && file.SaveToFile(path);
}

}  // namespace cvp
