// Visible parameter intervals of hidden-line removal. TParametricObject names the
// geometry a record describes; TParametricLinearObject keeps, for one curve, the
// stretches of its 0-to-1 parameter that are seen (VisibleParts), a second list edited
// the same way (EnableParts), the parameters of recorded crossings (IPoints) and the
// visible list saved by SetVisible (VBParts).
//
// An interval list holds pairs (start, end) in ascending order; the gap between one
// pair's end and the next pair's start is hidden. Edits only insert entries (two at a
// time), leaving zero-length pairs and gaps behind; ClearHiddenParts compacts them.
#pragma once

#include "engine/foundation/Types3D.h"

namespace cvp {

class TP_Geometry;

class TParametricObject {
public:
    explicit TParametricObject(TP_Geometry* geom) : go(geom) {}
    virtual ~TParametricObject() = default;

    TP_Geometry* go;  // the geometry described; not owned
};

class TParametricLinearObject : public TParametricObject {
public:
    // The whole curve in VisibleParts and EnableParts, Visible false.
    explicit TParametricLinearObject(TP_Geometry* geom);

    // Visible, VisibleParts (0, 1), saved to VBParts.
    void SetVisible();
    // Not visible, VisibleParts (0, 0).
    void SetHide();
    // Removes zero-length pairs (and, with join_cuts, zero-length gaps).
    void ClearHiddenParts(bool join_cuts);
    // At the crossing t hides the side after t (after) or before it, within the span
    // that holds t.
    void Hide(double t, bool after);
    // Hide on EnableParts.
    void Disable(double t, bool after);
    // Hides the visible pair that holds t as a whole.
    void HidePart(double t);
    // Splits the pair that holds t into two pairs with a zero-length gap at t.
    void Cut(double t);
    // Takes the visible list of another record; with invert its complement.
    void CopyVParts(const TParametricLinearObject& e, bool invert);

    void AddIntersectionPoint(double t) { IPoints.push_back(static_cast<float>(t)); }
    bool IsIntersectionPoint(double t) const;
    // Some pair of VisibleParts is longer than 1e-7.
    bool IsVisible() const;
    // t lies in a visible pair longer than 1e-7 (check_mode has no effect).
    bool IsVisiblePart(double t, bool check_mode) const;
    // t lies in a pair of VBParts longer than 1e-7, within 1e-7.
    bool IsVBPart(double t) const;
    // The pair starting at position sind is longer than 1e-4.
    bool IsVisiblePart2(int sind) const;

    bool Visible = false;
    TSingleArray VisibleParts;
    TSingleArray EnableParts;
    TSingleArray IPoints;
    TSingleArray VBParts;
};

}  // namespace cvp
