#pragma once
// Registers the facility-element class with the information-system client for every
// facility-element class of the data scheme, so that the client makes facility elements of their
// objects (after each connection). Kept free of the engine's headers for the planner's units.
namespace cvp {

void RegisterFacilityElementClasses();
// Registers the measurement point for the measurements that have an X coordinate (those of waste
// flows have none and stay plain objects) and the two phantom kinds, the objects that a room's
// radiation-environment object holds (after each connection).
void RegisterRoomObjectClasses();

}  // namespace cvp
