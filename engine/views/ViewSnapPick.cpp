/*
 * Turns the hits of a selection pass into snap candidates, one per hit and in the same order. The
 * 64-bit name of a hit is split to find its pick record, and the type of the geometry behind it
 * decides how the segment is read.
 */
#include "engine/views/ViewSnapPick.h"

#include "engine/geometry/PG_HatchObject.h"
#include "engine/geometry/PG_Polyline.h"
#include "engine/geometry/P_Geometry.h"

namespace cvp {

TSnapCandidate SnapCandidateOfHit(const TSelElement& hit) {
    TSnapCandidate c;
    c.Depth = hit.EDepth;
    // A hit with no name still yields a candidate, carrying its depth alone.
    if (hit.EAddr == 0) return c;
    const auto* record = TP_Geometry::RecordOfName(static_cast<std::uint32_t>(hit.EAddr >> 32),
                                                   static_cast<std::uint32_t>(hit.EAddr & 0xFFFFFFFFu));
    c.Record = record;
    c.Object = record->Obj;
    c.Geometry = static_cast<TP_Geometry*>(record->Obj);
    if (!c.Geometry) return c;
    if (const auto* pl = dynamic_cast<const TPG_Polyline*>(c.Geometry)) {
        c.Segment = pl->SegmentOfRecord(record);
    } else if (const auto* h = dynamic_cast<const TPG_HatchObject*>(c.Geometry)) {
        const auto& picks = h->PickRecords();
        // Data is read as a segment number only for a record inside the hatch's own array;
        // otherwise Segment keeps its default.
        if (!picks.empty() && record >= picks.data() && record < picks.data() + picks.size())
            c.Segment = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(record->Data));
    }
    return c;
}

std::vector<TSnapCandidate> SnapCandidatesOfHits(const TSelectionBuffer& hits) {
    std::vector<TSnapCandidate> r;
    r.reserve(hits.size());
    for (const TSelElement& h : hits) r.push_back(SnapCandidateOfHit(h));
    return r;
}

}  // namespace cvp
