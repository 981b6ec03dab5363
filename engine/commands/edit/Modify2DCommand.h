#pragma once
// Vertex editing of lines, line strings and shapes, alone or inside complex chains and complex
// shapes: "Add Vertex" (`TAddVertexToLinearElement`) inserts a vertex into the picked segment, or
// in front of the first or after the last vertex of an open element; "Delete Vertex"
// (`TDeleteVertexFromLinearElement`) removes the vertex of the picked segment nearer to the pick.
// A pick shows the result, a data click writes it as one undo operation, and picking starts
// again. A line that gains a vertex becomes a line string; a line string of three vertices that
// loses one becomes a line.
#include "engine/app/commands/PCommand.h"
#include "engine/commands/view/SelectionCommands.h"

namespace cvp {

class TCommandManager;
class TPLLine;
class TPLinearElement;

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
    bool FPushed = false;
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
    bool FPushed = false;
};

void RegisterAddVertexCommand(TCommandManager& cm);
void RegisterDeleteVertexCommand(TCommandManager& cm);

}  // namespace cvp
