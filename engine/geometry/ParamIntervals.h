// TParamIntervals: the visible and enabled stretches of a curve's 0-to-1 parameter that
// hidden-line removal keeps for one curve or projected edge: the visible list
// (VisibleParts), a second list edited the same way (EnableParts), the visible list
// saved before a cutting pass (VBParts), the snapshot a checked Hide compares against
// (TempVP) and the parameters of recorded crossings (IPoints).
//
// An interval list holds pairs (start, end) in ascending order, stored as singles and
// compared widened to double; the gap between one pair's end and the next pair's start
// is hidden. Edits only insert entries (two at a time), leaving zero-length pairs and
// gaps behind; ClearHiddenParts compacts them. Each edit changes at most one pair or gap.
#pragma once

#include "engine/foundation/Types3D.h"

namespace cvp {

class TParamIntervals {
public:
    // Visible false; VisibleParts as given, EnableParts (0, 1), the rest empty.
    explicit TParamIntervals(TSingleArray visible) : VisibleParts(std::move(visible)), EnableParts{0, 1} {}
    virtual ~TParamIntervals() = default;

    // Visible, VisibleParts (0, 1), saved to VBParts.
    void SetVisible();
    // Not visible, VisibleParts (0, 0); VBParts kept.
    void SetHide();
    // Removes zero-length pairs (and, with join_cuts, zero-length gaps, healing cuts).
    // A list of exactly two entries is left alone; the last pair is never removed (the
    // record becomes not Visible instead). Clears TempVP.
    void ClearHiddenParts(bool join_cuts);
    // At the crossing t hides the side after t (after) or before it, within the pair or
    // gap that holds t. With checkVP, t must lie inside a pair of the snapshot TempVP
    // (taken from VisibleParts by the first checked call after a compaction).
    void Hide(double t, bool after, bool checkVP = false);
    // Hide on EnableParts, unchecked.
    void Disable(double t, bool after);
    // Hides the visible pair that holds t (t strictly after its start) as a whole.
    void HidePart(double t);
    // Splits the first pair that holds t (within 1e-7) into two pairs meeting at t.
    void Cut(double t);
    // Takes the visible list of another record; with invert its complement in 0..1.
    void CopyVParts(const TParamIntervals& e, bool invert);
    void CopyEnableParts() { EnableParts = VisibleParts; }
    void CopyVBParts() { VBParts = VisibleParts; }

    void AddIntersectionPoint(double t) { IPoints.push_back(static_cast<float>(t)); }
    bool IsIntersectionPoint(double t) const;
    // Some pair of VisibleParts is longer than 1e-7.
    bool IsVisible() const;
    // t lies in a visible pair longer than 1e-7, no tolerance (check_mode has no effect).
    bool IsVisiblePart(double t, bool check_mode) const;
    // t lies in a pair of VBParts longer than 1e-7, within 1e-7.
    bool IsVBPart(double t) const;
    // The pair starting at entry sind is longer than 1e-4 (false for an index out of range).
    bool IsVisiblePart2(int sind) const;

    bool Visible = false;
    TSingleArray VisibleParts;
    TSingleArray EnableParts;
    TSingleArray IPoints;
    TSingleArray VBParts;
    TSingleArray TempVP;
};

}  // namespace cvp
