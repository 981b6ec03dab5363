#pragma once
// Demo drawings for the drawing application: a floor of rooms with walls as lines, each room with
// a box standing in it, repeated until the drawing holds about `elements` elements (for tests and
// benchmarks of size); and the floor plan of the demo building.
#include <cstdint>
#include <string>

namespace cvp {

// Writes the drawing; false when it cannot be written.
bool WriteDemoDrawing(const std::string& path, std::int32_t elements);

// The floor plan of the demo building's mark 0.000 (the drawing the build ships): its rooms either
// side of a corridor with hatched walls, doors, the rooms' numbers, names and areas as texts and
// numbered text nodes, dimensions, the table of rooms, equipment symbols as cells, a pipe run,
// and the walls and equipment as 3D bodies, each discipline on a level of its own ("Стены",
// "Двери", "Оборудование", "Трубопроводы", "Тексты", "Размеры", "Таблицы", "3D"). False when it
// cannot be written.
bool WriteDemoFloorPlan(const std::string& path);

// The cell library the build ships beside the program (workspace/CvCAD-demo.qvcl): the floor plan's
// equipment symbols "Насос", "Ёмкость" and "Теплообменник" as cells, for "Place Cell". False when
// it cannot be written.
bool WriteDemoCellLibrary(const std::string& path);

}  // namespace cvp
