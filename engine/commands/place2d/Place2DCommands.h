#pragma once
// The registration of the 2D placement commands, in the order the host registers them.
namespace cvp {
class TCommandManager;
// Polyline, rectangle and polygon; ellipse and arc; complex line; port; local origin; cell.
void RegisterPlace2DCommands(TCommandManager& cm);
}  // namespace cvp
