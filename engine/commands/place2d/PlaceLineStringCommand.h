#pragma once
// The polyline, rectangle and regular polygon placement commands:
// - "Place Polyline" (`TPlaceLineString`): vertices one data point after another; a reset ends
//   the element as one line, one line string or a run of separate lines; a data point on the
//   first vertex closes it into a filled shape; undo takes back the last vertex.
// - "Place Rectangle" (`TPlaceRectangle`): by two corners in the active plane, or turned, by the
//   first edge and the width.
// - "Place Polygon" (`TPlacePolygon`): a regular polygon inscribed in a circle, circumscribed
//   about it, or built on one edge.
// Each element is one undo operation of the active drawing.
#include "engine/app/commands/PCommand.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/place2d/PanelModel.h"
#include "engine/foundation/Types3D.h"

#include <memory>

namespace cvp {

class TCommandManager;
class TPLLine;
class TPLinearElement;
class TPLShape;

inline constexpr std::int32_t PlaceIdleCursor = 9;    // waiting for the first point
inline constexpr std::int32_t PlaceRubberCursor = 7;  // a rubber band follows the pointer

class TPlaceLineString final : public TPLCommand {
public:
    TPlaceLineString();
    ~TPlaceLineString() override;

    struct TPanel : TPlacePanel {
        TPanel() : TPlacePanel("Ломаная линия", 200, 110) {}
        TPanelCheck JoinChB, ClosureChB;
    };
    TPanel& Panel() { return *FPanel; }
    // The clicks on the panel's check boxes (the box shows the new state).
    void JoinClick(bool checked);
    void ClosureClick(bool checked);

    int PointsNumber() const { return points_number; }
    bool Started() const { return FStarted; }
    bool ClosureAcceptWaiting() const { return FClosureAcceptWaiting; }
    const TPLinearElement* TempElement() const { return temp_elem.get(); }
    const TPLLine& RubberBand() const { return *dline; }

private:
    void Activate();
    void Deactivate();
    void DataPoint(const TVector3D& pt);
    void MouseMove(const TVector3D& pt);
    void Finish(bool closed);
    bool UndoVertex();
    void Paint(IView* view);
    void ApplyAttributes();
    TVector3DArray Vertices() const;

    TPanel* FPanel = nullptr;
    bool FStarted = false, JoinLines = true, FClosureAcceptWaiting = false;
    int points_number = 0;
    std::unique_ptr<TPLLine> dline;
    std::unique_ptr<TPLinearElement> temp_elem;
    TVector3D last_point, start_point;
    commands::TCursorStack FCursors;  // the cursors it pushed
};

// The point a rectangle waits for: the first corner, then the opposite corner (orthogonal) or the
// end of the first edge (turned), then for a turned one the width.
enum class TRectangleStep { FirstPoint, SecondPoint, ThirdPoint };

class TPlaceRectangle final : public TPLCommand {
public:
    TPlaceRectangle();
    ~TPlaceRectangle() override;

    struct TPanel : TPlacePanel {
        TPanel() : TPlacePanel("Прямоугольник", 200, 85) {}
        TPanelList cbxPlaceMethod;
    };
    TPanel& Panel() { return *FPanel; }
    // The method list closes on the item.
    void MethodCloseUp(int index);
    bool Started() const { return FStep != TRectangleStep::FirstPoint; }
    TRectangleStep Step() const { return FStep; }
    const TPLShape* RubberBand() const { return drect.get(); }

private:
    void DataPoint(IView* view, const TVector3D& pt);
    void MouseMove(IView* view, const TVector3D& pt);
    void Update(IView* view, const TVector3D& pt);
    void StartPlacement();
    void Finish();
    void Abandon();

    TPanel* FPanel = nullptr;
    bool Rotated = false;
    TRectangleStep FStep = TRectangleStep::FirstPoint;
    std::unique_ptr<TPLShape> drect;
    TVector3D start_point, ax{1, 0, 0}, ay{0, 1, 0};
    commands::TCursorStack FCursors;  // the cursors it pushed
};

// How the polygon is built, the panel's list in order: inscribed in the circle about the first
// point, circumscribed about it, or on the edge from the first point.
enum class TPolygonMethod { Inscribed, Circumscribed, BySide };

// The point a polygon waits for: the centre or the edge's first vertex, then the point that gives
// its size and turn.
enum class TPolygonStep { FirstPoint, SecondPoint };

class TPlacePolygon final : public TPLCommand {
public:
    TPlacePolygon();
    ~TPlacePolygon() override;

    struct TPanel : TPlacePanel {
        TPanel() : TPlacePanel("Правильный многоугольник", 190, 135) {}
        TPanelList cbxPlaceMethod;
        TPanelNumber seEdges, ceRadius;
    };
    TPanel& Panel() { return *FPanel; }
    void MethodCloseUp(int index);
    TPolygonMethod Method() const { return pl_method; }
    // The side count as clicked or typed (kept within 3 to 1000).
    void EdgesChanged(int value);
    // A radius entered in the calculator edit (taken as its absolute value).
    void RadiusEntered(double value);
    bool Started() const { return FStep == TPolygonStep::SecondPoint; }
    TPolygonStep Step() const { return FStep; }
    const TPLShape* RubberBand() const { return dshape.get(); }

private:
    void DataPoint(IView* view, const TVector3D& pt);
    bool Update(const TVector3D& pt);
    void Finish();
    void Abandon();

    TPanel* FPanel = nullptr;
    TPolygonStep FStep = TPolygonStep::FirstPoint;
    TPolygonMethod pl_method = TPolygonMethod::Inscribed;
    int e_number = 3;
    double c_radius = 0;
    std::unique_ptr<TPLShape> dshape;
    TVector3D start_point, n{0, 0, 1};
    commands::TCursorStack FCursors;  // the cursors it pushed
};

// The vertices of a regular polygon with n sides by the method from the first point p0 towards p
// in the plane of the normal; radius 0 lets p give the radius (inscribed and circumscribed).
// Empty when p is within 1e-7 of p0.
TVector3DArray RegularPolygonVertices(TPolygonMethod method, int sides, double radius, const TVector3D& p0,
                                      const TVector3D& p, const TVector3D& normal);

// "Place Polyline", "Place Rectangle" and "Place Polygon" with their variables.
void RegisterLineStringCommands(TCommandManager& cm);

}  // namespace cvp
