#pragma once
// `TExtendLinearElement` ("Extend Linear"): lengthens or shortens a line or a line string at the
// end nearer the pick, along its end segment: up to a second picked element ("До пересечения"), by
// a distance ("На величину:") or with the pointer ("Интерактивно"). A data click writes the new end
// as one undo operation; then the next element is picked.
#include "engine/app/commands/PCommand.h"
#include "engine/commands/edit/EditSupport.h"
#include "engine/commands/panel/CommandPanel.h"
#include "engine/commands/common/PickElementCommand.h"

namespace cvp {

class TCommandManager;
class TPLLine;

// The panel "Удлинение элемента": the method, the distance and "От конечной точки".
class TExtendPanel final : public TCommandPanel {
public:
    TExtendPanel();
    // The method: item 0 to the intersection, 1 by the distance, 2 interactively.
    TPanelList MethodRB;
    TPanelNumber Distance;
    TPanelCheck FromEnd;
    std::int32_t Method() const { return MethodRB.ItemIndex + 1; }
};

// What the extension waits for: the element picked at the end that changes, then its new end (a
// click, or to the intersection the element it meets), then to the intersection the click that
// confirms the end found.
enum class TExtendStep { Element, End, Confirm };

class TExtendLinearElement final : public TPickElementCommand {
public:
    enum TMethod : std::int32_t { emToIntersection = 1, emDistance = 2, emInteractive = 3 };
    TExtendLinearElement();
    ~TExtendLinearElement() override;

    TExtendPanel& Panel() const { return *FPanel; }
    void ChooseMethod(std::int32_t method);
    void SetDistance(double d);
    void SetFromEnd(bool on);

    bool Started() const { return FStep != TExtendStep::Element; }
    bool SecondPicked() const { return FStep == TExtendStep::Confirm; }
    TExtendStep Step() const { return FStep; }
    std::int32_t MovingVertex() const { return vertex_index; }
    // The preview line, from the end segment's inner vertex to the new end; null before a pick.
    const TPLLine* PreviewLine() const { return dline; }

private:
    void Activate();
    void Deactivate();
    void Picked();
    void FirstPick();
    void SecondPick();
    void MouseMove(const TVector3D& pt);
    void Commit(const TVector3D& pt);
    void Reset();
    void Restart();
    void LockDirection();
    void ReleaseLock();
    TVector3D InnerVertex() const;
    TVector3D MovingPoint() const;
    void BackToEndSegment();
    // The extended element stays highlighted; the second one goes.
    void KeepOnlyFirstHighlight();

    TExtendPanel* FPanel = nullptr;
    TExtendStep FStep = TExtendStep::Element;
    std::int32_t vertex_index = 0;
    std::int32_t FFile = -1, FId = 0;  // the element, by drawing and id
    std::int32_t FView = -1;
    TPLLine* dline = nullptr;  // in the dynamic list, which owns it
    TVector3D v1, v2, da_x, da_y;
    commands::TCursorStack FCursors;
};

void RegisterExtendCommand(TCommandManager& cm);

}  // namespace cvp
