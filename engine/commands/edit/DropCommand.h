#pragma once
// `TDropCommand` ("Drop Elements"): breaks complex elements (chains, complex shapes, cells,
// tables, dimensions, callouts, plant cells) of the active drawing into independent elements, in
// one undo operation per data point: the selection, or one picked element at a time. With the
// key-in parameter "KM3T" only plant cells made of plant cells are dropped.
#include "engine/app/commands/PCommand.h"
#include "engine/commands/edit/EditSupport.h"
#include "engine/commands/common/PickElementCommand.h"

namespace cvp {

class TCommandManager;

class TDropCommand final : public TPickElementCommand {
public:
    TDropCommand();
    ~TDropCommand() override;

    bool KM3TMode = false;

private:
    void Activate();
    void Deactivate();
    void Picked();
    void Drop();
    void Reset();

    edit::TElementRefs FElements;
    bool picked = false;
    commands::TCursorStack FCursors;
};

void LaunchDropCommand(const TStringArray& pars, TCommandDef& cd);
void RegisterDropCommand(TCommandManager& cm);

}  // namespace cvp
