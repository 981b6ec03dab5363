#pragma once
// `TMeasureCommand` ("Measure"): measures in the views in one of seven modes: the distance along a
// chain of data points, the angle between two straight segments, the length and direction of a
// curve or segment, the radii of a conic, the area, extents and volume of an element. Every mode but
// the distance mode picks through the picking base, and the pick phase goes on after each result,
// so the next element can be measured at once. The results go to the command's `TMeasureForm`.
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/common/PickElementCommand.h"
#include "engine/commands/view/FormMeasure.h"

#include <array>
#include <memory>
#include <string>

namespace cvp {

class TCommandManager;
class TPG_Line;
class TPG_Polyline;

enum TMeasureType : std::uint8_t { mDistance, mAngle, mElement, mRadius, mArea, mRange, mVolume };

class TMeasureCommand final : public TPickElementCommand {
public:
    TMeasureCommand();
    ~TMeasureCommand() override;

    TMeasureType MeasureType() const { return mtype; }
    // A running command switches to the mode: deactivated, the mode's stored results shown, activated.
    void SwitchMode(TMeasureType t);
    void SetMeasureType(TMeasureType t) { mtype = t; }
    TMeasureForm& Form() const { return *FForm; }
    const TPG_Polyline& Chain() const { return *dist_linestr; }
    bool ChainStarted() const { return StartPointed; }
    void ShowMeasureValues();

private:
    void MeasureActivate();
    void MeasureDeactivate();
    void MeasurePickElement();
    void MeasureDataPoint(IView* view, const TVector3D& pt);
    void MeasureMouseMove(IView* view, const TVector3D& pt);
    void MeasureDrawDynamics(IView* view);
    void MeasureAfterPaint();
    void MeasureReset();
    TVector3D ModelVertex(int index) const;

    double Dist = 0, Ang = 0, Rad1 = 0, Rad2 = 0, Len = 0;
    TMeasureType mtype = mDistance;
    TVector3D FLastPoint, t_v1, t_v2;
    TRange3D rng{};
    bool StartPointed = false;
    bool ElementPicked = false;
    int last_vertex = 0;
    std::unique_ptr<TPG_Polyline> dist_linestr;
    std::unique_ptr<TPG_Line> dist_line;
    std::array<std::string, 9> values;
    IView* avp = nullptr;
    TMeasureForm* FForm = nullptr;    // the command's user form
    commands::TCursorStack FCursors;  // the cursors it pushed
};

// The key-in "Measure <mode>"; a mode word that names none of the seven does nothing.
void MeasureLaunch(const TStringArray& pars, TCommandDef& cd);
void RegisterMeasureCommand(TCommandManager& cm);

}  // namespace cvp
