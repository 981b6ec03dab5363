#pragma once
// Registers the facility-element class with the information-system client for every
// facility-element class of the data scheme, so that the client makes facility elements of their
// objects (after each connection). Kept free of the engine's headers for the planner's units.
namespace cvp {

void RegisterFacilityElementClasses();

}  // namespace cvp
