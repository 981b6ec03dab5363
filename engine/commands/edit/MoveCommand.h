#pragma once
// `TMoveCommand` ("Move Elements"): moves elements of the active drawing by the vector between two
// data points. It takes the selection at its start, or lets the user pick one element; copies of
// the elements follow the pointer; every move is one undo operation, and the point just given is
// the base of the next move until a reset.
#include "engine/app/application/ElementsManager.h"
#include "engine/commands/edit/EditSupport.h"
#include "engine/commands/common/PickElementCommand.h"

namespace cvp {

class TCommandManager;

class TMoveCommand final : public TPickElementCommand {
public:
    TMoveCommand();
    ~TMoveCommand() override;

    TElementsArray Elements() const { return FElements.Get(); }
    bool Dragging() const { return FStep == edit::TVectorStep::EndPoint; }
    edit::TVectorStep Step() const { return FStep; }

private:
    void Activate();
    void Deactivate();
    void Picked();
    void DataPoint(const TVector3D& pt);
    void MouseMove(const TVector3D& pt);
    void Reset();

    edit::TElementRefs FElements;
    bool selected = false;
    bool picked = false;
    edit::TVectorStep FStep = edit::TVectorStep::BasePoint;
    TVector3D last_point;
    commands::TCursorStack FCursors;
};

void RegisterMoveCommand(TCommandManager& cm);

}  // namespace cvp
