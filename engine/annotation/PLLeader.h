// TPLLeader: one leader of a callout, from the annotated point (its start, where the
// terminator sits) to the label (its end). It is not an element: it points at up to three
// parts of its callout's sub-element list (the leader line, the inline leader, the
// terminator), turns point edits into changes of the leader line, builds the terminator from
// the callout style, and tells the callout when its end point moved or its last segment
// turned, so that the callout can attach it to the label again.
//
// The leader line is a TPLLine (two points) or a TPLLineString (more) for straight leaders,
// a TPLBSpline through the points for curved ones. Points are numbered from 0 (start) to
// PointCount() - 1 (end).
#pragma once

#include "engine/foundation/Types3D.h"

#include <functional>
#include <memory>

namespace cvp {

class TPLCallOut;
class TPLElement;
class TPLinearElement;
class TPLLine;

class TPLLeader {
public:
    using TLeaderEvent = std::function<void(TPLLeader&)>;

    // A new two-point leader line (a spline for curved leaders) with the style's terminator.
    // The caller installs the events and appends the leader to the callout.
    TPLLeader(TPLCallOut& co, const TVector3D& start_point, const TVector3D& end_point);
    // The parts as they are (a callout binding the parts it read).
    TPLLeader(TPLCallOut& co, TPLinearElement* lline, TPLLine* iline, TPLElement* term);
    TPLLeader(const TPLLeader&) = delete;
    TPLLeader& operator=(const TPLLeader&) = delete;

    TPLinearElement* LeaderLine() const { return FLeaderLine; }
    TPLLine* InlineLeader() const { return FInlineLeader; }
    TPLElement* Terminator() const { return FTerminator; }
    TPLCallOut& Callout() const { return FCallout; }

    int PointCount() const;
    // The index is the caller's to keep within 0..PointCount()-1.
    TVector3D GetPoint(int index) const;
    TVector3D StartPoint() const;
    TVector3D EndPoint() const;
    // Nothing, and no event, within 1e-7 of the current point.
    void SetStartPoint(const TVector3D& Value);
    void SetEndPoint(const TVector3D& Value);
    void SetPoint(int index, const TVector3D& value);
    void AddPoint(const TVector3D& value, bool to_end);
    // Nothing on a leader of two points.
    void DeletePoint(bool from_start);
    // Builds (or drops) the terminator at the start point from the style.
    void UpdateTerminator();

    // Fired after the end point moved, and after the last segment turned while the end stayed.
    TLeaderEvent OnChangeEndPoint;
    TLeaderEvent OnChangeLastSegment;

private:
    friend class TPLCallOut;
    void FireEndPoint();
    void FireLastSegment();
    // Replaces the leader line by line (the callout's list is assembled again).
    void ReplaceLine(std::unique_ptr<TPLElement> line);

    TPLinearElement* FLeaderLine = nullptr;  // the fields point into the callout's list
    TPLLine* FInlineLeader = nullptr;
    TPLElement* FTerminator = nullptr;
    TPLCallOut& FCallout;
};

// The points of a leader line: the interpolation points of a spline, else the vertices.
int LeaderLinePointCount(const TPLinearElement& line);
TVector3D LeaderLinePoint(const TPLinearElement& line, int index);
// Sets a point of the line itself (no leader event).
void SetLeaderLinePoint(TPLinearElement& line, int index, const TVector3D& value);

}  // namespace cvp
