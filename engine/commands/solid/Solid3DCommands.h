#pragma once
// The registration of the solid commands, in the order the host registers them.
namespace cvp {
class TCommandManager;
// Sphere family; slab; cone; torus; extrusion; revolution; editing by panel and by grips.
void RegisterSolid3DCommands(TCommandManager& cm);
}  // namespace cvp
