#pragma once
// The snap candidates of a construction-mode pick: every hit of that pass names the pick record
// of a geometry (its object the geometry, its data the piece drawn), which becomes the geometry,
// the segment of a polyline or hatch boundary, and the hit's depth.
#include "engine/app/snapping/SnapView.h"
#include "engine/foundation/Types3D.h"

#include <vector>

namespace cvp {

TSnapCandidate SnapCandidateOfHit(const TSelElement& hit);
std::vector<TSnapCandidate> SnapCandidatesOfHits(const TSelectionBuffer& hits);

}  // namespace cvp
