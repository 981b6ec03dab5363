#include <gtest/gtest.h>

#include <functional>

#include "engine/brep/HiddenLineCutting.h"
#include "engine/geometry/PG_Line.h"

namespace cvp {
namespace {

// A face whose edge frames the test sets; the frame's point is the edge's point.
class FrameFace : public TPT_Face {
public:
    TEdgeFrame frame;
    TEdgeFrame CalcEdgeFrame(const TPT_Edge& e, double t, const TVector3F&) const override {
        TEdgeFrame f = frame;
        f.Point = e.CalcVertex(t);
        return f;
    }
};

// A straight edge from a to b, projected along Z (x, y the screen, z the depth), visible.
struct LineEdge {
    TPG_Line line;
    TPT_WEdge edge;
    LineEdge(const TVector3D& a, const TVector3D& b) : line(a, b), edge(&line, 0) {
        edge.pe = std::make_unique<TEdge2D>();
        edge.pe->SetVisible();
        edge.Project(IdentityMatrix);
    }
};

const TVector3D V{0, 0, -1};  // the viewer looks down from +Z

TEST(CutEdgeProjections, DecisionTable) {
    struct Case {
        const char* name;
        double z1, z2;  // depths of e1 (along x) and e2 (along y)
        std::function<void(LineEdge&, LineEdge&, FrameFace&, FrameFace&)> setup;
        bool sameFace;
        bool result;
        TSingleArray parts1, parts2;
    };
    const TSingleArray whole{0, 1}, cut{0, 0.5f, 0.5f, 1};
    auto none = [](LineEdge&, LineEdge&, FrameFace&, FrameFace&) {};
    const Case cases[] = {
        {"e2 behind is cut", 1, 0, none, false, true, whole, cut},
        {"e1 behind is cut", 0, 1, none, false, true, cut, whole},
        {"e2 already processed", 1, 0, [](auto&, auto& b, auto&, auto&) { b.edge.Processed = true; }, false, false,
         whole, whole},
        {"seam takes no part", 1, 0, [](auto& a, auto&, auto&, auto&) { a.edge.EType = etSeam; }, false, false, whole,
         whole},
        {"outside the visible-before parts", 1, 0,
         [](auto&, auto& b, auto&, auto&) {
             b.edge.pe->VBParts = {0, 0.3f};
         },
         false, false, whole, whole},
        {"coincident on one face", 0, 0, none, true, false, whole, whole},
        {"coincident on two faces: both", 0, 0, none, false, true, cut, cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineEdge a({-1, 0, c.z1}, {1, 0, c.z1}), b({0, -1, c.z2}, {0, 1, c.z2});
        FrameFace f1, f2;
        f1.IsVisible = f2.IsVisible = true;
        c.setup(a, b, f1, f2);
        EXPECT_EQ(CutEdgeProjections(a.edge, b.edge, &f1, c.sameFace ? &f1 : &f2, V, true), c.result);
        EXPECT_EQ(a.edge.pe->VisibleParts, c.parts1);
        EXPECT_EQ(b.edge.pe->VisibleParts, c.parts2);
        EXPECT_EQ(a.edge.pe->Intersected, c.parts1 != whole);
    }
}

TEST(CutEdgeProjections, NoCrossingNoCut) {
    FrameFace f1, f2;
    // Projections apart, parallel, or crossing at the end of the edge behind.
    LineEdge a({-1, 0, 1}, {1, 0, 1}), far({5, -1, 0}, {5, 1, 0}), par({-1, 0.5, 0}, {1, 0.5, 0});
    EXPECT_FALSE(CutEdgeProjections(a.edge, far.edge, &f1, &f2, V, false));
    EXPECT_FALSE(CutEdgeProjections(a.edge, par.edge, &f1, &f2, V, false));
    LineEdge end({0, -1, 0}, {0, 0, 0});
    EXPECT_FALSE(CutEdgeProjections(a.edge, end.edge, &f1, &f2, V, false));
    EXPECT_EQ(end.edge.pe->VisibleParts, (TSingleArray{0, 1}));
    EXPECT_FALSE(CutEdgeProjections(a.edge, a.edge, &f1, &f2, V, false));
    // With mark, the second edge is handled once per pass.
    LineEdge b({0, -1, 0}, {0, 1, 0});
    EXPECT_TRUE(CutEdgeProjections(a.edge, b.edge, &f1, &f2, V, true));
    EXPECT_TRUE(b.edge.Processed);
    EXPECT_FALSE(CutEdgeProjections(a.edge, b.edge, &f1, &f2, V, true));
}

TEST(CutEdgeProjections, SilhouetteMeetingItsBoundaryIsNotCut) {
    FrameFace f1, f2;
    LineEdge boundary({-1, 0, 0}, {1, 0, 0});
    TPT_SEdge sil(std::make_unique<TPG_Line>(TVector3D{0, 0, 1}, TVector3D{0, 2, 1}));
    sil.Project(IdentityMatrix);
    sil.StEdge = &boundary.edge;
    sil.spar = 0.5;
    EXPECT_FALSE(CutEdgeProjections(sil, boundary.edge, &f1, &f2, V, false));
    sil.spar = 0.3;  // it starts elsewhere on the boundary: the crossing counts
    EXPECT_TRUE(CutEdgeProjections(sil, boundary.edge, &f1, &f2, V, false));
}

TEST(EdgeAtEnd, WingedNeighbours) {
    TPG_Line l1({0, 0, 0}, {1, 0, 0}), l2({1, 0, 0}, {1, 1, 0});
    TPT_WEdge e(&l1, 0), n(&l2, 0);
    FrameFace f, g;
    f.IsVisible = true;
    e.LFace = &f;
    e.LFNext = &n;
    n.LFace = &f;
    double tn = -1;
    EXPECT_EQ(EdgeAtEnd(e, &f, 1, false, tn), &n);
    EXPECT_EQ(tn, 0);
    EXPECT_EQ(EdgeAtEnd(e, &f, 0.5, false, tn), nullptr);
    EXPECT_EQ(EdgeAtEnd(e, &f, 0, false, tn), nullptr);  // no previous edge
    // Seen from the right face: the right-face links, parameters by the neighbour's side.
    e.RFace = &g;
    e.RFPrev = &n;
    EXPECT_EQ(EdgeAtEnd(e, &g, 0, false, tn), &n);
    EXPECT_EQ(tn, 1);
    // A silhouette of the face starting at t on e comes first when asked for.
    auto s = std::make_unique<TPT_SEdge>(std::make_unique<TPG_Line>(TVector3D{1, 0, 0}, TVector3D{2, 0, 0}));
    s->StEdge = &e;
    s->spar = 1;
    TPT_SEdge* sp = s.get();
    f.SilEdges.push_back(std::move(s));
    EXPECT_EQ(EdgeAtEnd(e, &f, 1, true, tn), sp);
    EXPECT_EQ(tn, 0);
    // From a silhouette: its start and end edges.
    EXPECT_EQ(EdgeAtEnd(*sp, &f, 0.0005, false, tn), &e);
    EXPECT_EQ(tn, 1);
    EXPECT_EQ(EdgeAtEnd(*sp, &f, 0.5, false, tn), nullptr);
}

TEST(HideBehindEdge, DecisionTable) {
    const TVector3F V3{0, 0, -1};
    struct Case {
        const char* name;
        TVector3F Ta, Ea, Fa, Nb, Bb, Eb, Fb;
        bool coincident;
        bool withNeighbour;  // eb ends at the crossing in a winged neighbour
        TVector3F En, Fn;
        bool changed;
        TSingleArray parts;  // ea's visible parts after, ua = 0.5
    };
    const TVector3F X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1}, nX{-1, 0, 0}, nY{0, -1, 0}, O{0, 0, 0};
    const TSingleArray after{0, 0.5f, 1, 1}, before{0, 0, 0.5f, 1}, whole{0, 1};
    const Case cases[] = {
        {"back edge along the view", Z, X, Y, Z, Y, Y, X, false, false, O, O, false, whole},
        {"crossing into the front face: hidden after", X, X, Y, Z, Y, Y, X, false, false, O, O, true, after},
        {"crossing out of the front face: hidden before", X, X, Y, Z, Y, Y, nX, false, false, O, O, true, before},
        {"coincident with a flat front face", X, X, Y, Z, Y, Y, X, true, false, O, O, false, whole},
        {"neighbour: into both faces", X, X, Y, Z, Y, Y, X, false, true, X, X, true, after},
        {"neighbour: out of both faces", X, X, Y, Z, Y, Y, nX, false, true, nX, nX, true, before},
        {"neighbour: between the faces", X, X, Y, Z, Y, Y, X, false, true, nX, nX, false, whole},
        {"running together, in plane, leaving the end", X, X, Y, Z, Y, X, Y, false, false, O, O, true, after},
        {"running together, in plane, facing away", X, X, nY, Z, Y, X, Y, false, false, O, O, false, whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineEdge a({-1, 0, -1}, {1, 0, -1});
        // eb starts at the crossing when the test needs its end; else it passes through.
        const bool atEnd = c.withNeighbour || std::string(c.name).find("running") == 0;
        LineEdge b(atEnd ? TVector3D{0, 0, 0} : TVector3D{0, -1, 0}, {0, 1, 0});
        LineEdge n({0, 0, 0}, {1, 1, 0});
        FrameFace fa, fb;
        fb.frame = {{}, c.Nb, {}, c.Bb, c.En, c.Fn};
        b.edge.LFace = &fb;
        if (c.withNeighbour) {
            b.edge.LFPrev = &n.edge;
            n.edge.LFace = &fb;
        }
        TEdgeFrame A{a.edge.CalcVertex(0.5), Z, c.Ta, c.Fa, c.Ea, c.Fa};
        TEdgeFrame B{b.edge.CalcVertex(atEnd ? 0 : 0.5), c.Nb, c.Eb, c.Bb, c.Eb, c.Fb};
        const bool r =
            HideBehindEdge(a.edge, b.edge, &fa, &fb, 0.5, atEnd ? 0 : 0.5, c.coincident, A, B, V3, false, false);
        EXPECT_EQ(r, c.changed);
        EXPECT_EQ(a.edge.pe->VisibleParts, c.parts);
    }
}

TEST(HideBehindEdge, TheNeighbourBeingTheBackEdgeChangesNothing) {
    LineEdge a({0, 0, -1}, {1, 0, -1}), b({0, 0, 0}, {0, 1, 0});
    FrameFace f;
    b.edge.LFace = &f;
    b.edge.LFPrev = &a.edge;
    const TEdgeFrame A{{}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}};
    const TEdgeFrame B{{}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    EXPECT_FALSE(HideBehindEdge(a.edge, b.edge, &f, &f, 0.5, 0, false, A, B, {0, 0, -1}, false, false));
}

TEST(CutVisibleEdgeProjections, FrontEdgeMustBeAnOutline) {
    // e1 (along x, behind) crosses e2 (along y, in front) whose face lies on +x.
    auto run = [](bool frontVisible, bool secondFaceFacing) {
        LineEdge a({-1, 0, -1}, {1, 0, -1}), b({0, -1, 0}, {0, 1, 0});
        FrameFace f1, f2, g;
        f1.IsVisible = true;
        f2.IsVisible = frontVisible;
        f1.frame = {{}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}};
        f2.frame = {{}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}};
        g.frame = f2.frame;
        g.frame.Normal = secondFaceFacing ? TVector3F{0, 0, 1} : TVector3F{0, 0, -1};
        b.edge.LFace = &f2;
        b.edge.RFace = &g;
        CutVisibleEdgeProjections(a.edge, b.edge, &f1, &f2, V, true);
        return a.edge.pe->VisibleParts;
    };
    EXPECT_EQ(run(true, false), (TSingleArray{0, 0.5f, 1, 1}));  // an outline: hidden after
    EXPECT_EQ(run(true, true), (TSingleArray{0, 1}));            // both faces face the viewer
}

}  // namespace
}  // namespace cvp
