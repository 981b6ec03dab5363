#pragma once
// "Add Callout Leader": one more leader for a picked callout.
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/common/PickElementCommand.h"

#include <memory>

namespace cvp {

class TPLCallOut;
class TPLLeader;

// Where a leader's moving point starts from the last point fixed, so that the two never coincide.
inline const TVector3D LeaderNudge{0.001, 0, 0};

// What "Add Callout Leader" waits for: a callout picked, then the first point of its new leader,
// then each next point until a reset adds the leader.
enum class TLeaderStep { Pick, FirstPoint, NextPoint };

class TAddCalloutLeaderCommand final : public TPickElementCommand {
public:
    TAddCalloutLeaderCommand();
    ~TAddCalloutLeaderCommand() override;

    const TPLCallOut* Preview() const { return Callout_Element.get(); }
    TLeaderStep Step() const { return FStep; }

private:
    void Activate();
    void PickElement();
    void MouseMove(const TVector3D& p);
    void DataPoint(const TVector3D& p, bool& Handled);
    void Reset(bool& Handled);
    void Finish();
    void DropPreview();
    void StartCalloutPick();

    TPLCallOut* Original = nullptr;  // not owned
    std::unique_ptr<TPLCallOut> Callout_Element;
    TPLLeader* Leader = nullptr;  // on the preview
    TVector3D Origin, lp;
    TLeaderStep FStep = TLeaderStep::Pick;
    commands::TCursorStack FCursors;
};

}  // namespace cvp
