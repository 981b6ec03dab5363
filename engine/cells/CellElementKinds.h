// Registration of the element kinds of the cells subsystem in the element factory.
#pragma once

namespace cvp {

// Cells, plant, section and equipment cells, ports, P&ID ports and tables (call once at start-up,
// after the annotation kinds); with keepRegistered a kind registered before stays.
void RegisterCellElementKinds(bool keepRegistered = false);

}  // namespace cvp
