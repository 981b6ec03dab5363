#pragma once
// Operations of a drawing on its levels that look at the elements: how many elements stand on
// each level, and deleting a level whose complex elements' parts stand on it.
#include <map>

namespace cvp {

class TChangeScope;
class TPLFile;

// The elements on each level number (top-level elements of the drawing, levels of its table only).
std::map<int, int> LevelElementCounts(TPLFile& file);

// Parts of complex elements whose own records stand on the level take the level of their
// top-most owner (which is saved), as one undo operation or a part of the caller's change. False,
// and the change taken back, when a part could not be moved; errors of the drawing pass to the
// caller, the change taken back.
bool MoveSubElementsOffLevel(TPLFile& file, int number);
bool MoveSubElementsOffLevel(TChangeScope& change, int number);

// The level deleted from the table once no part of a complex element stands on it (which would
// otherwise lose that part from its element together with the level), the parts moved and the
// level's elements deleted as one undo operation; false, and nothing changed, when a part could
// not be moved.
bool DeleteLevelWithParts(TPLFile& file, int number);

}  // namespace cvp
