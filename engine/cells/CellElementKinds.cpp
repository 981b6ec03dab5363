/*
 * Ties seven element type codes to functions that build an empty object of the matching class, so
 * that the shared factory can create such an element from its code alone. The keepRegistered
 * choice goes unchanged into each registration, so one call treats the seven kinds alike.
 */
#include "engine/cells/CellElementKinds.h"

#include "engine/cells/KR3TCell.h"
#include "engine/cells/KW3TCell.h"
#include "engine/cells/PLPort.h"
#include "engine/cells/PLTable.h"
#include "engine/cells/PPIDPort.h"
#include "engine/elements/ElementFactory.h"

namespace cvp {

void RegisterCellElementKinds(bool keepRegistered) {
    TElementFactory& f = TElementFactory::Instance();
    f.Register(
        etCell, [] { return std::make_unique<TPLCell>(); }, keepRegistered);
    f.Register(
        etKM3TCell, [] { return std::make_unique<TKM3TCell>(); }, keepRegistered);
    f.Register(
        etKR3TCell, [] { return std::make_unique<TKR3TCell>(); }, keepRegistered);
    f.Register(
        etKW3TCell, [] { return std::make_unique<TKW3TCell>(); }, keepRegistered);
    f.Register(
        etPort, [] { return std::make_unique<TPLPort>(); }, keepRegistered);
    f.Register(
        etPIDPort, [] { return std::make_unique<TPPIDPort>(); }, keepRegistered);
    f.Register(
        etTable, [] { return std::make_unique<TPLTable>(); }, keepRegistered);
}

}  // namespace cvp
