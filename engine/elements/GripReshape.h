#pragma once
// A solid kind reshaped through one of its grips (Modify 3DElement): the grip being dragged, and
// how the kind has the drag followed. Each solid kind answers through TPLElement::GripFollow and
// reshapes itself through TPLElement::ReshapeByGrip; a kind without reshaping grips changes nothing.
#include <cstdint>
#include <numbers>

#include "engine/foundation/Types3D.h"

namespace cvp {

// The grip dragged: its index among the element's grips, its origin, the point it stands at and
// its axes.
struct TGripDrag {
    std::int32_t Index = 0;
    TVector3D Origin, At;
    TVector3D X, Y, Z;
};

// How a dragged grip is followed: where the drawing aid stands (at the grip's point, at its
// origin, or turning about its point), and which of the grip's points the pointer must leave for
// the drag to change anything, while it moves and at the click.
struct TGripFollow {
    enum TAid : std::uint8_t { AidAtPoint, AidAtOrigin, AidTurning };
    TAid Aid = AidAtPoint;
    bool MoveFromOrigin = false;
    bool ClickFromOrigin = true;
};

// Radians in degrees, as the grips set their angles.
inline double GripDegrees(double rad) { return rad * 180 / std::numbers::pi; }

}  // namespace cvp
