#pragma once
// "Place ComplexLine" (`TPlaceComplexLine`): one connected chain of straight runs and circular
// arcs, the segment type switched at any time (the mode key or the panel); a reset ends it, a
// data point on its first point closes it. One piece becomes that piece (a line, a line string, a
// filled shape when closed, an arc); several become a complex chain, or a complex shape when
// closed. Each result is one undo operation; undo takes back the last vertex or arc.
#include "engine/app/commands/PCommand.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/place2d/PanelModel.h"
#include "engine/commands/common/VectorSupport.h"

#include <memory>
#include <vector>

namespace cvp {

class TCommandManager;
class TPLCurve;
class TPLLine;
class TPLinearElement;

// The type of the next piece of a complex line, in the order of the panel's list.
enum class TSegmentType { Line, Arc };
// Where the chain stands: none under way; under way and waiting for the next vertex of a straight
// run or the centre of the next arc; an arc's centre fixed and its end awaited.
enum class TChainStep { Start, Next, ArcEnd };

class TPlaceComplexLine final : public TPLCommand {
public:
    TPlaceComplexLine();
    ~TPlaceComplexLine() override;

    struct TPanel : TPlacePanel {
        TPanel() : TPlacePanel("Составная линия", 200, 130) {}
        TPanelList SegmentTypeCB, VertexTypeCB;
        // The vertex parameter: the radius of a rounding, the length of a chamfer (one shows).
        TPanelNumber ParamCE, ChamferCE;
        TPanelCheck ClosureChB;
    };
    TPanel& Panel() { return *FPanel; }
    void SegmentTypeChosen(int index);
    void VertexTypeChosen(int index);
    void ClosureClick(bool checked);

    bool Started() const { return FStep != TChainStep::Start; }
    bool LineMode() const { return FSegment == TSegmentType::Line; }
    TSegmentType Segment() const { return FSegment; }
    TChainStep Step() const { return FStep; }
    bool ClosureAcceptWaiting() const { return FClosureAcceptWaiting; }
    int PiecesCount() const { return static_cast<int>(elements.size()); }
    const TPLCurve& RubberArc() const { return *dynam_arc; }
    const TPLLine& RubberLine() const { return *dynam_line; }

private:
    void Activate();
    void Deactivate();
    void DataPoint(IView* view, TVector3D& pt);
    void MouseMove(IView* view, const TVector3D& pt);
    void Finish(bool closed);
    bool UndoStep();
    void SwitchMode();
    void Paint(IView* view);
    void FullCircle();
    void GuidesTo(const TVector3D& p);
    void OfferClosing(bool possible);
    TPLinearElement* LastPiece() const { return elements.empty() ? nullptr : elements.back().get(); }
    bool LastIsArc() const;
    void SetArc(double endDeg);
    // The arc about the centre through the chain's end, which lies at d from it.
    void ArcAbout(const TVector3D& centre, const TVector3D& d);
    // The sweep in degrees from the arc's start to the direction u about its normal.
    double SweepTo(const TVector3D& u) const;

    TPanel* FPanel = nullptr;
    TSegmentType FSegment = TSegmentType::Line;
    TChainStep FStep = TChainStep::Start;
    bool FClosureAcceptWaiting = false;
    double vertex_param = 1;
    TVector3D start_point, last_point;
    // The arc under way: centre, normal, X axis and radius.
    TVector3D C, N{0, 0, 1}, X{1, 0, 0};
    double R = 1, EndDeg = 360;
    commands::TClickFrame last_frame;
    TVector3DArray points;
    std::vector<std::unique_ptr<TPLinearElement>> elements;
    std::unique_ptr<TPLLine> dynam_line, a_line1, a_line2;
    std::unique_ptr<TPLCurve> dynam_arc;
    commands::TCursorStack FCursors;  // the cursors it pushed
};

void RegisterComplexLineCommand(TCommandManager& cm);

}  // namespace cvp
