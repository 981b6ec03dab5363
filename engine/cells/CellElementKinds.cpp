#include "engine/cells/CellElementKinds.h"

#include "engine/cells/KW3TCell.h"
#include "engine/cells/PLPort.h"
#include "engine/cells/PLTable.h"
#include "engine/cells/PPIDPort.h"
#include "engine/elements/ElementFactory.h"

namespace cvp {

void RegisterCellElementKinds(bool keepRegistered) {
    TElementFactory& factory = TElementFactory::Instance();
    auto reg = [&](std::uint8_t code, TElementCreator creator) {
        if (!keepRegistered || !factory.IsRegistered(code)) factory.Register(code, std::move(creator));
    };
    reg(etCell, [] { return std::make_unique<TPLCell>(); });
    reg(etKM3TCell, [] { return std::make_unique<TKM3TCell>(); });
    reg(etKW3TCell, [] { return std::make_unique<TKW3TCell>(); });
    reg(etPort, [] { return std::make_unique<TPLPort>(); });
    reg(etPIDPort, [] { return std::make_unique<TPPIDPort>(); });
    reg(etTable, [] { return std::make_unique<TPLTable>(); });
}

}  // namespace cvp
