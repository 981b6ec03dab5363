#pragma once
// "Modify 2D" (`TModify2DElement`) reshapes one element of the active drawing by dragging: a vertex
// or a segment of a line, line string or shape (also inside a complex chain or shape, or the
// profile of an extruded or revolved solid), an arc or ellipse by one of four methods, a text's
// place or width, one defining point of a dimension, a callout's frame or a leader point. Started
// by its key it picks element after element; started from a grip it edits that element at that
// grip and ends. A rubber-band copy follows the pointer; the confirming data click writes the
// change as one undo operation.
//
// Vertex editing of lines, line strings and shapes, alone or inside complex chains and complex
// shapes: "Add Vertex" (`TAddVertexToLinearElement`) inserts a vertex into the picked segment, or
// in front of the first or after the last vertex of an open element; "Delete Vertex"
// (`TDeleteVertexFromLinearElement`) removes the vertex of the picked segment nearer to the pick.
// A pick shows the result, a data click writes it as one undo operation, and picking starts
// again. A line that gains a vertex becomes a line string; a line string of three vertices that
// loses one becomes a line.
#include "engine/app/commands/PCommand.h"
#include "engine/commands/edit/EditSupport.h"
#include "engine/commands/panel/CommandPanel.h"
#include "engine/commands/common/PickElementCommand.h"

#include <vector>

namespace cvp {

class TCommandManager;
class TPLCallOut;
class TPLDimension;
class TPLLeader;
class TPLLine;
class TPLText;
class TPLinearElement;
class TPG_ConicCurve;
class TP_LinearGeometry;

class TModify2DElement final : public TPickElementCommand {
public:
    enum TCurveModification : std::uint8_t { cmChangeAngle, cmRadius, cmRadiusPE, cmMove };
    // The panel "Редактирование 2Д элементов": the arc method, shown while an open arc is dragged;
    // the vertex kind and its parameter stay hidden and only keep the command variables.
    struct TPanel : TCommandPanel {
        TPanel();
        TPanelList CurveMethodCB, VertexTypeCB;
        TPanelNumber ParamCE;
    };

    TModify2DElement();
    ~TModify2DElement() override;

    // The grip launch: edits the grip's element at that grip.
    static void LaunchFromHandle(TCommandDef& cd, TPLHandle* handle, TSelectionMode sm, const TVector3D& pt);

    TPanel& Panel() const { return *FPanel; }
    // The arc method list closes on that item.
    void ChooseCurveMethod(int item);

    bool Started() const { return started; }
    bool GripMode() const { return HandleMode; }
    TCurveModification CurveMethod() const { return curve_method; }
    bool MovesSegment() const { return move_segment; }
    bool MovesStart() const { return is_stp; }
    bool MovesEnd() const { return is_ep; }
    bool FirstRadius() const { return rad1; }
    std::int32_t MovingVertex() const { return v1_index; }
    // The rubber-band copy of what is dragged (the top owner's copy); null when idle.
    TPLElement* Preview() const { return FDynamic; }

private:
    enum TMode { mdNone, md2D, mdText, mdDimension, mdCallout };

    void Activate();
    void Deactivate();
    void Picked();
    void MouseMove(TVector3D& pt);
    void DataPoint(TVector3D& pt);
    void Reset();
    // Back to picking (pick mode) or the end of the command (grip mode).
    void Finish();
    void ClearDrag();
    void ShowPanel(bool on);
    void SaveVariables();

    // 2D: linear elements, arcs and solid profiles.
    void Pick2D(TPLElement* top);
    void ClassifyLinear();
    void ClassifyArc();
    void Preview2D(TVector3D& pt);
    void Commit2D(TVector3D pt);
    TVector3D OnPlane(const TVector3D& p) const;
    void ApplyVertexMove(TPLinearElement& e, const TVector3D& P) const;
    void ApplyArc(TPLElement& curve, const TPG_ConicCurve& original, const TVector3D& P) const;
    void UpdateRadiusLines();

    // Texts, dimensions and callouts.
    void PickText(TPLText& text);
    void PickDimension(TPLDimension& dim);
    void PickCallout(TPLCallOut& callout);
    void ChooseLeaderPoint(TPLCallOut& original, TPLCallOut& copy);
    void PreviewAnnotation(const TVector3D& P);
    void CommitAnnotation(const TVector3D& P);
    void AidFrame(bool start);

    // The element as held: its top owner's drawing and id, and the path of sub-element indices
    // from the top owner down to it; the same path finds it in the rubber-band copy.
    TPLElement* Original() const;
    TPLElement* TopOriginal() const;
    TPLElement* InCopy() const;

    TPanel* FPanel = nullptr;
    TMode FMode = mdNone;
    bool HandleMode = false, SolidMode = false, started = false, move_segment = false, resize = false;
    bool rad1 = false, is_vertex_element = false, is_complex = false, is_stp = false, is_ep = false;
    bool is_planar = false;
    TCurveModification curve_method = cmChangeAngle;
    std::int32_t vertex_type = 0;
    double vertex_param = 1;
    std::int32_t VIndex = -1, v1_index = 0, v2_index = 0;
    TVector3F nn{0, 0, 1};
    TVector3D v1, v2, Origin, sx, sy;
    std::int32_t FFile = -1, FTopId = 0;
    std::vector<int> FPath;
    TPLElement* FDynamic = nullptr;          // the copy in the dynamic list, which owns it
    TP_LinearGeometry* prev_geom = nullptr;  // joined before and after the copy's dragged part
    TP_LinearGeometry* next_geom = nullptr;
    TPLLine* dline1 = nullptr;  // the radius lines of an open arc, in the dynamic list
    TPLLine* dline2 = nullptr;
    // Dimensions and callouts: which point moves.
    bool ModifyLP = false, ModifyDL = false, ModifySP = false, ModifyEP = false, ModifyCP = false;
    bool ModifyCE = false, ModifyLL = false;
    std::int32_t LeaderIndex = 0, PointIndex = 0;
    commands::TCursorStack FCursors;
};

class TAddVertexToLinearElement final : public TPickElementCommand {
public:
    TAddVertexToLinearElement();
    ~TAddVertexToLinearElement() override;
    bool Started() const { return started; }

private:
    void Activate();
    void Picked();
    void MouseMove(TVector3D& pt);
    void Commit(TVector3D pt);
    void Reset();
    void Restart();
    TVector3D OnPlane(const TVector3D& p) const;

    bool started = false, is_planar = false, is_stp = false, is_ep = false;
    std::int32_t v1_index = 0, ei = -1;
    TVector3F nn{0, 0, 1};
    TVector3D sp, v1, v2;
    std::int32_t FFile = -1, FTopId = 0;  // the element's top owner, by drawing and id
    TPLLine* dline1 = nullptr;            // in the dynamic list, which owns them
    TPLLine* dline2 = nullptr;
    commands::TCursorStack FCursors;
};

class TDeleteVertexFromLinearElement final : public TPickElementCommand {
public:
    TDeleteVertexFromLinearElement();
    ~TDeleteVertexFromLinearElement() override;
    bool Started() const { return started; }
    std::int32_t VertexToRemove() const { return vi; }

private:
    void Activate();
    void Picked();
    void Commit();
    void Reset();
    void Restart();

    bool started = false;
    std::int32_t vi = 0, ei = -1;
    TVector3D spt, ept;
    std::int32_t FFile = -1, FTopId = 0;
    commands::TCursorStack FCursors;
};

void RegisterModify2DCommand(TCommandManager& cm);
void RegisterAddVertexCommand(TCommandManager& cm);
void RegisterDeleteVertexCommand(TCommandManager& cm);

}  // namespace cvp
