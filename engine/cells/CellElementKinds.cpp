#include "engine/cells/CellElementKinds.h"

#include "engine/cells/KW3TCell.h"
#include "engine/cells/PLPort.h"
#include "engine/cells/PLTable.h"
#include "engine/cells/PPIDPort.h"
#include "engine/elements/ElementFactory.h"

namespace cvp {

void RegisterCellElementKinds() {
    TElementFactory& f = TElementFactory::Instance();
    f.Register(etCell, [] { return std::make_unique<TPLCell>(); });
    f.Register(etKM3TCell, [] { return std::make_unique<TKM3TCell>(); });
    f.Register(etKW3TCell, [] { return std::make_unique<TKW3TCell>(); });
    f.Register(etPort, [] { return std::make_unique<TPLPort>(); });
    f.Register(etPIDPort, [] { return std::make_unique<TPPIDPort>(); });
    f.Register(etTable, [] { return std::make_unique<TPLTable>(); });
}

}  // namespace cvp
