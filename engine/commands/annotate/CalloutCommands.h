#pragma once
// The callout commands: "Place Callout" (`TPlaceCalloutCommand`) places callouts whose label the
// user types in the text editor, with a leader drawn through the points given, starting at the
// terminator or at the label; "Add Callout Leader" (`TAddCalloutLeaderCommand`) gives a picked
// callout one more leader.
#include "engine/commands/annotate/CalloutLeaderCommand.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/common/PickElementCommand.h"
#include "engine/commands/panel/CommandPanel.h"

#include <memory>
#include <string>

namespace cvp {

class TCalloutStyle;
class TCommandManager;
class TTextEditor;
class TPLCallOut;
class TPLLeader;
class TPlaceCalloutCommand;

// The panel "Установка выноски": the callout style ("..." shows the callout styles window) and
// where the leader starts ("Терминатор", "Надпись").
class TPlaceCalloutPanel final : public TCommandPanel {
public:
    explicit TPlaceCalloutPanel(TPlaceCalloutCommand& command);
    TPanelList Style, StartingPoint;
    bool StylesDown = false;
};

// The point "Place Callout" waits for: the first point of the leader (the callout follows the
// pointer), then each next point of it until a reset finishes the callout.
enum class TCalloutStep { StartPoint, NextPoint };

class TPlaceCalloutCommand final : public TPLCommand {
public:
    TPlaceCalloutCommand();
    ~TPlaceCalloutCommand() override;

    // The key-in "Place Callout [text]": the label of the callouts to come.
    static void Launch(const TStringArray& pars, TCommandDef& cd);

    void StyleChosen(int index);
    void StartingPointChosen(int index);
    // The callout styles window changed a setting (tag 12 and above: the shape).
    void StyleWindowChanged(int tag);

    TPLCallOut& Template() const { return *Callout_Element; }
    TPlaceCalloutPanel& Panel() const { return *FPanel; }
    int PointsNumber() const { return points_number; }
    TCalloutStep Step() const { return FStep; }

private:
    void Activate();
    void Deactivate();
    // Drops the callout begun and starts again in the drawing active now.
    void Restart();
    void MouseMove(const TVector3D& p);
    void DataPoint(const TVector3D& p, bool& Handled);
    void Reset(bool& Handled);
    void Finish();
    void RefillStyles(bool settingsToo);
    void ResetLeader();
    // The leader's moving point (its end from the terminator, its start from the label) put at p;
    // false when p is on the last point fixed.
    bool MoveLeaderPoint(TPLLeader& leader, const TVector3D& p);
    TPLLeader* Leader() const;

    TPlaceCalloutPanel* FPanel = nullptr;
    TTextEditor* FDialog = nullptr;  // the shared editor, null without one
    std::unique_ptr<TPLCallOut> Callout_Element;
    std::shared_ptr<TCalloutStyle> FActiveStyle;
    TCalloutStep FStep = TCalloutStep::StartPoint;
    bool FTerminatorStart = true, FActivated = false;
    int points_number = 2;
    TVector3D spt, ept{0.001, 0, 0};
    commands::TCursorStack FCursors;
};

// "Place Callout" and "Add Callout Leader" with the variable "CalloutStartPoint".
void RegisterCalloutCommands(TCommandManager& cm);

}  // namespace cvp
