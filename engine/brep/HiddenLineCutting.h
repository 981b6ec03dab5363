// Hidden-line cutting: the comparisons of two edges at the crossings of their
// projections that the faces and the solids' visible-edge passes run.
//
//   CutEdgeProjections         cuts the projection of the edge lying behind at each
//                              crossing, so that the faces can hide the piece behind
//   CutVisibleEdgeProjections  at each crossing of two still visible edges hides the
//                              part of the back edge that passes behind the front
//                              edge's face (through HideBehindEdge)
//   EdgeAtEnd                  the edge continuing an edge at one of its ends
//
// f1 and f2 are the faces through which e1 and e2 are seen; V points from the viewer
// into the scene. With mark, e2 is marked Processed. The routines act only inside the
// projections' VBParts.
#pragma once

#include "engine/brep/PT_Face.h"

namespace cvp {

bool CutEdgeProjections(TPT_Edge& e1, TPT_Edge& e2, TPT_Face* f1, TPT_Face* f2, const TVector3D& V, bool mark);
bool CutVisibleEdgeProjections(TPT_Edge& e1, TPT_Edge& e2, TPT_Face* f1, TPT_Face* f2, const TVector3D& V, bool mark);
// The edge that continues e at its end at parameter t (within 1e-7, 0.001 for a
// silhouette) and in tn the parameter of the shared point on it; null when t is not at
// an end or nothing continues e there.
TPT_Edge* EdgeAtEnd(const TPT_Edge& e, const TPT_Face* f, double t, bool withSilhouettes, double& tn);

// The decision at one crossing: hides part of ea's projection around ua, where ea passes
// behind eb. frontIsSilhouette and touch describe the calling pass (its second edge is
// a silhouette; its 2D crossing is a touch). True when the projection changed.
bool HideBehindEdge(TPT_Edge& ea, TPT_Edge& eb, TPT_Face* fa, TPT_Face* fb, double ua, double ub, bool coincident,
                    const TEdgeFrame& frameA, const TEdgeFrame& frameB, const TVector3F& V3, bool frontIsSilhouette,
                    bool touch);

}  // namespace cvp
