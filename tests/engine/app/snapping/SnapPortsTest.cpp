// Port and axis snapping on plant cells, section cells and port elements, and the shaded port
// marker, checked by replaying the recorded GL calls into model space.
#include "engine/app/snapping/SnapSupport.h"
#include "engine/cells/KM3TCell.h"
#include "engine/cells/KR3TCell.h"
#include "engine/cells/PLCell.h"
#include "engine/cells/PLPort.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLShape.h"
#include "platform/gl/GLRecorder.h"
#include "support/EngineExpect.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace cvp::test {
namespace {

constexpr double W = 4, H = 2;

// A W x H member of length 6 along +Z, its section centre on the axis.
std::unique_ptr<TKR3TCell> Beam() {
    auto c = std::make_unique<TKR3TCell>(TPLShape::Rectangle({0, 0, 0}, XAxis3F, YAxis3F, W, H, TFillType::None),
                                         stSectionExtrude, "Балка", TVector3D{}, H, W);
    c->SetActivePort(4);
    c->SetElementLength(6);
    c->GenerateGraphics();
    return c;
}

// A plant cell with two ports on a line of length 10 along X, the line as its body.
std::unique_ptr<TKM3TCell> Pipe(TPLLine*& body) {
    auto c = std::make_unique<TKM3TCell>("Труба", TVector3D{});
    auto line = std::make_unique<TPLLine>(0, 0, 0, 10, 0, 0);
    body = line.get();
    c->AddSubElement(std::move(line), true);
    c->AddSubElement(TPLPort::Create3("A", true, {0, 0, 0}, {-1, 0, 0}, {}, ptVector), true);
    c->AddSubElement(TPLPort::Create3("B", true, {10, 0, 0}, {1, 0, 0}, {}, ptVector), true);
    return c;
}

TEST_F(SnapTest, PortModeTakesTheNearestPortOfTheCellAbove) {
    TPLLine* pipeBody = nullptr;
    auto* pipe = Keep(Pipe(pipeBody));
    auto* beam = Keep(Beam());
    auto outer = std::make_unique<TPLCell>("Узел", TVector3D{10, 0, 0});
    TKR3TCell* inner = Beam().release();
    outer->AddSubElement(std::unique_ptr<TPLElement>(inner), true);
    Keep(std::move(outer));

    struct Row {
        const char* name;
        TP_Geometry* hit;
        std::int32_t x, y;
        TVector3D point;
        TPLPort* port;
        TPSPort* sport;
    } rows[] = {
        // Near, not on, the second port of the pipe.
        {"PlantCell", pipeBody->Geometry(), 980, 30, {10, 0, 0}, pipe->GetPort(1), nullptr},
        // Over the member's top right edge: of its ports there the end one wins.
        {"SectionCell",
         beam->GetSubElement(0)->Geometry(),
         200,
         100,
         {W / 2, H / 2, 6},
         nullptr,
         beam->GetPortByName("RTE")},
        // The same member placed by an outer cell: its ports lie in the outer cell's frame.
        {"SectionCellInACell",
         inner->GetSubElement(0)->Geometry(),
         1200,
         100,
         {10 + W / 2, H / 2, 6},
         nullptr,
         inner->GetPortByName("RTE")},
    };
    KeyIn("Snap Port");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(r.hit);
        ASSERT_TRUE(r.port || r.sport);
        View.Hits = {Hit(r.hit)};
        Tentative(r.x, r.y);
        ASSERT_TRUE(Snap().SnapPointActive());
        EXPECT_EQ(Snap().SnapType(), stPort);
        ExpectNear(Snap().SnapPoint(), r.point, 1e-9);
        EXPECT_EQ(Snap().ActivePort(), r.port);
        EXPECT_EQ(Snap().ActiveSPort(), r.sport);
        DataClick(r.x, r.y);
        ASSERT_FALSE(Cmd->Data.empty());
        ExpectNear(Cmd->Data.back(), r.point, 1e-9);
    }
}

TEST_F(SnapTest, AxisModeTakesPlainPlantCellsOnly) {
    TPLLine* pipeBody = nullptr;
    auto* pipe = Keep(Pipe(pipeBody));
    auto* beam = Keep(Beam());
    KeyIn("Snap Axe");
    View.Hits = {Hit(pipeBody->Geometry())};
    Tentative(300, 20);
    ASSERT_TRUE(Snap().SnapPointActive());
    ExpectNear(Snap().SnapPoint(), {3, 0, 0}, 1e-9);
    EXPECT_TRUE(Snap().ActivePort() == pipe->GetPort(0) || Snap().ActivePort() == pipe->GetPort(1));

    View.Hits = {Hit(beam->GetSubElement(0)->Geometry())};
    Tentative(200, 100);
    EXPECT_FALSE(Snap().SnapPointActive());
    EXPECT_FALSE(Snap().Located());
}

// --- the marker -------------------------------------------------------------------------------------

struct TDrawnVertex {
    TVector3D P;
    TVector3F Color;
};

// The vertices of a recorded drawing in model space with the colour each was drawn in: the
// matrix calls replayed from the identity.
std::vector<TDrawnVertex> DrawnVertices(const GLRecorder& rec) {
    std::vector<TMatrix4x4D> stack{MatIdentity()};
    TVector3F col{};
    std::vector<TDrawnVertex> r;
    for (const GLCall& c : rec.Calls()) {
        const std::vector<double>& a = c.Args;
        if (c.Name == "PushMatrix") {
            stack.push_back(stack.back());
        } else if (c.Name == "PopMatrix") {
            if (stack.size() > 1) stack.pop_back();
        } else if (c.Name == "Translated") {
            stack.back() = MatMultiply(stack.back(), MatTranslation({a[0], a[1], a[2]}));
        } else if (c.Name == "Scaled") {
            stack.back() = MatScaleAxes(stack.back(), a[0], a[1], a[2]);
        } else if (c.Name == "MultMatrixd") {
            TMatrix4x4D m;
            std::copy(a.begin(), a.end(), m.m);
            stack.back() = MatMultiply(stack.back(), m);
        } else if (c.Name == "Color3f" || c.Name == "Color4f") {
            col = {static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2])};
        } else if (c.Name == "Vertex3d" || c.Name == "Vertex3dv" || c.Name == "Vertex3fv") {
            r.push_back({MatTransformPoint(stack.back(), {a[0], a[1], a[2]}), col});
        }
    }
    return r;
}

// The extent of the vertices of one colour as a body about an axis from O along D: the largest
// reach along D, the lowest, and the largest distance from the axis less the allowed radius at
// that height (positive: outside). Count is the number of such vertices.
struct TExtent {
    int Count = 0;
    double MinAlong = 1e300, MaxAlong = -1e300, MaxRadius = 0, Outside = -1e300;
};

TExtent ExtentOf(const std::vector<TDrawnVertex>& vs, const TVector3F& col, const TVector3D& O, const TVector3D& D,
                 const std::function<double(double)>& radius) {
    TExtent e;
    for (const TDrawnVertex& v : vs) {
        if (!Near(v.Color, col, 1e-6)) continue;
        const TVector3D rel = Vector3DFromTo(O, v.P);
        const double along = Vec3DDot(rel, D);
        const double across = Vec3DLength(Vector3DFromTo(Vec3DScale(D, along), rel));
        ++e.Count;
        e.MinAlong = std::min(e.MinAlong, along);
        e.MaxAlong = std::max(e.MaxAlong, along);
        e.MaxRadius = std::max(e.MaxRadius, across);
        e.Outside = std::max(e.Outside, across - radius(along));
    }
    return e;
}

// The radius of a ball of radius s at height along from its centre.
double Ball(double s, double along) { return std::sqrt(std::max(0.0, s * s - along * along)); }

class SnapPortMarkerTest : public SnapTest {
protected:
    // The marker's half size in this view.
    double S() const { return 6 * View.Upp; }
    std::vector<TDrawnVertex> DrawDynamics() {
        GLRecorder rec;
        {
            GLScope scope(rec);
            App->Listener().DynamicDrawEvent(&View);
        }
        lit = false;
        for (const GLCall& c : rec.CallsNamed("Enable")) lit = lit || c.Args[0] == GL_LIGHTING;
        return DrawnVertices(rec);
    }
    // A port at (1, 2, 0) under the cursor in port mode; a point port along +X with its auxiliary
    // direction +Y, or a vector port along +Y with its auxiliary direction +Z.
    void PortUnderTheCursor(bool vector) {
        const TVector3D dir = vector ? TVector3D{0, 1, 0} : TVector3D{1, 0, 0};
        const TVector3D aux = vector ? TVector3D{0, 0, 1} : TVector3D{0, 1, 0};
        auto* port = Keep(std::make_unique<TPLPort>("P1", vector, TVector3D{1, 2, 0}, dir, aux));
        ASSERT_EQ(port->PortType, vector ? ptVector : ptPoint);
        View.Hits = {Hit(port->Geometry())};
        KeyIn("Snap Port");
    }
    bool lit = false;
};

TEST_F(SnapPortMarkerTest, APointPortShowsItsAxesAsRodsAndABall) {
    // The rods must follow the port, not the view.
    PortUnderTheCursor(false);
    Tentative(100, 200);
    ASSERT_TRUE(Snap().SnapPointActive());
    const std::vector<TDrawnVertex> vs = DrawDynamics();
    EXPECT_TRUE(lit) << "the solids are shaded";
    const double s = S(), tol = 1e-9;
    const TVector3D O{1, 2, 0};
    struct Part {
        const char* name;
        TVector3F color;
        TVector3D axis;
        double length, radius;
    } parts[] = {
        {"DirectionRod", {1, 0, 0}, {1, 0, 0}, 2.5 * s, 0.2 * s},
        {"AuxiliaryRod", {0, 0, 1}, {0, 1, 0}, 2.5 * s, 0.2 * s},
    };
    for (const Part& p : parts) {
        SCOPED_TRACE(p.name);
        const TExtent e = ExtentOf(vs, p.color, O, p.axis, [&](double) { return p.radius; });
        ASSERT_GT(e.Count, 8);
        EXPECT_NEAR(e.MinAlong, 0, tol);
        EXPECT_NEAR(e.MaxAlong, p.length, tol);
        EXPECT_NEAR(e.MaxRadius, p.radius, tol);
    }
    const TExtent b = ExtentOf(vs, {1, 1, 0}, O, {1, 0, 0}, [&](double along) { return Ball(s, along); });
    ASSERT_GT(b.Count, 8);
    EXPECT_NEAR(b.MinAlong, -s, 1e-6);
    EXPECT_NEAR(b.MaxAlong, s, 1e-6);
    EXPECT_LT(b.Outside, 1e-6) << "the ball's points lie on the sphere of radius s";
}

TEST_F(SnapPortMarkerTest, AVectorPortShowsARodAndAnArrowHead) {
    PortUnderTheCursor(true);
    Tentative(100, 200);
    ASSERT_TRUE(Snap().SnapPointActive());
    const std::vector<TDrawnVertex> vs = DrawDynamics();
    const double s = S(), tol = 1e-9;
    const TVector3D O{1, 2, 0};
    const TExtent head = ExtentOf(vs, {1, 0, 0}, O, {0, 1, 0}, [&](double along) { return s * (1 - along / (2 * s)); });
    ASSERT_GT(head.Count, 8);
    EXPECT_NEAR(head.MinAlong, 0, tol);
    EXPECT_NEAR(head.MaxAlong, 2 * s, tol) << "the tip";
    EXPECT_NEAR(head.MaxRadius, s, tol) << "the base";
    EXPECT_LT(head.Outside, 1e-9) << "a cone narrowing to its tip";
    const TExtent rod = ExtentOf(vs, {0, 0, 1}, O, {0, 0, 1}, [&](double) { return 0.2 * s; });
    ASSERT_GT(rod.Count, 8);
    EXPECT_NEAR(rod.MaxAlong, 2.5 * s, tol);
    EXPECT_NEAR(rod.MaxRadius, 0.2 * s, tol);
    EXPECT_EQ(ExtentOf(vs, {1, 1, 0}, O, {0, 1, 0}, [](double) { return 0.0; }).Count, 0) << "no ball";
}

TEST_F(SnapPortMarkerTest, ASectionPortShowsABlueBall) {
    auto* beam = Keep(Beam());
    View.Hits = {Hit(beam->GetSubElement(0)->Geometry())};
    KeyIn("Snap Port");
    Tentative(200, 100);
    ASSERT_TRUE(Snap().ActiveSPort());
    const std::vector<TDrawnVertex> vs = DrawDynamics();
    const double s = S();
    const TExtent b =
        ExtentOf(vs, {0.31f, 0.54f, 1.0f}, {W / 2, H / 2, 6}, {0, 0, 1}, [&](double along) { return Ball(s, along); });
    ASSERT_GT(b.Count, 8);
    EXPECT_NEAR(b.MaxAlong, s, 1e-6);
    EXPECT_LT(b.Outside, 1e-6);
}

TEST_F(SnapPortMarkerTest, ALocatedPortIsGrey) {
    PortUnderTheCursor(false);
    KeyIn("Snap Auto On");
    // Far outside the 50-pixel tolerance: located only.
    Move(100, 290);
    ASSERT_TRUE(Snap().Located());
    ASSERT_FALSE(Snap().SnapPointActive());
    const std::vector<TDrawnVertex> vs = DrawDynamics();
    ASSERT_FALSE(vs.empty());
    for (const TDrawnVertex& v : vs) EXPECT_TRUE(Near(v.Color, SnapLocatedColor, 1e-6));
}

}  // namespace
}  // namespace cvp::test
