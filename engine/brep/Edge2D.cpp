/*
 * Clips an edge's projection to a view rectangle by turning its crossings with the four sides into
 * parameter intervals. Both trimming methods go through CollectCrossings, which has three
 * outcomes: intervals in tp, excluded, or neither, when there is nothing to cross or no side
 * settles it. TrimByRectangle hands the result out, while TrimByRectangle2 narrows EnableParts
 * with it and settles the last outcome by a point test.
 */
#include "engine/brep/Edge2D.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/IntersectMath.h"
#include "engine/geometry/PG_2DLine.h"
#include "engine/geometry/Tessellation.h"

namespace cvp {

namespace {

double Cross(const TVector2D& u, const TVector2D& v) { return u.x * v.y - u.y * v.x; }

}  // namespace

void TEdge2D::Translate(const TVector3D& value) {
    Range3DTranslate(rng, value);
    if (PGeom) PGeom->Translate2D({value.x, value.y});
}

bool TEdge2D::CollectCrossings(const T2DRectangle& tr, TSingleArray& tp, bool& excluded) const {
    excluded = false;
    if (!PGeom) return false;
    bool first = true, entering = false;
    double t0 = 0;
    for (int j = 0; j < 4; ++j) {
        const TPG_2DLine side(tr.pt[j], tr.pt[(j + 1) % 4]);
        const T2DIntersection I = Intersect2DCurves(*PGeom, side);
        if (I.Intersect && !I.Params1.empty()) {
            TDoubleArray ps = I.Params1;
            std::sort(ps.begin(), ps.end());
            if (first) {
                t0 = ps.front();
                // A positive cross product with dir[j] means outside, so this is true where the
                // curve runs outwards at t0 and the piece before t0 is inside.
                entering = Cross(PGeom->TangentAtParameter2D(t0), tr.dir[j]) > LengthTolerance;
                first = false;
            }
            for (double p : ps) tp.push_back(static_cast<float>(p));
        } else {
            const TVector2D lo{rng.Xmin, rng.Ymin}, hi{rng.Xmax, rng.Ymax};
            if (Cross(Vector2DFromTo(tr.pt[j], lo), tr.dir[j]) > LengthTolerance &&
                Cross(Vector2DFromTo(tr.pt[j], hi), tr.dir[j]) > LengthTolerance) {
                excluded = true;
                return false;
            }
        }
    }
    if (tp.empty()) return false;
    std::sort(tp.begin(), tp.end());
    std::size_t k = 0;
    if (tp.size() > 1)
        for (std::size_t i = 0; i < tp.size(); ++i)
            if (std::fabs(tp[i] - t0) < ParameterTolerance) {
                k = i;
                break;
            }
    // tp is read in pairs, so open ends are filled in: a lone crossing at 0.3 becomes (0, 0.3)
    // when the curve runs outwards there and (0.3, 1) when it runs inwards.
    if (k % 2 == 0 && entering) tp.insert(tp.begin(), 0.0f);
    if (tp.size() % 2 == 1) tp.push_back(1.0f);
    return true;
}

bool TEdge2D::TrimByRectangle(const T2DRectangle& tr, TSingleArray& tp) const {
    // A side can exclude the edge after earlier sides have added crossings, so tp receives them
    // only on success.
    TSingleArray local;
    bool excluded = false;
    const bool collected = CollectCrossings(tr, local, excluded);
    if (collected) tp.insert(tp.end(), local.begin(), local.end());
    return excluded || collected;
}

void TEdge2D::TrimByRectangle2(const T2DRectangle& tr) {
    TSingleArray tp;
    bool excluded = false;
    if (CollectCrossings(tr, tp, excluded)) {
        IntersectParamIntervals(EnableParts, tp);
        return;
    }
    if (excluded) {
        EnableParts.clear();
        return;
    }
    if (EnableParts.empty() || !PGeom) return;
    // With no crossing the whole curve lies on one side of the outline, so one point decides for
    // all of it.
    const TVector2D m = PGeom->PointAtParameter2D(0.5);
    for (int j = 0; j < 4; ++j)
        if (Cross(Vector2DFromTo(tr.pt[j], m), tr.dir[j]) > LengthTolerance) {
            EnableParts.clear();
            return;
        }
}

}  // namespace cvp
