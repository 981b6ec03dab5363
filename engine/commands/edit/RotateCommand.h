#pragma once
// `TRotateCommand` ("Rotate Elements"): turns elements of the active drawing about an axis through
// a base point, or places turned copies of them, by a fixed angle (every data point a base point)
// or by three points (base, start direction, end direction). The axis is the drawing aid's Z axis
// when the aid is active, else the viewing direction of the view under the pointer. The angle the
// commands share ("ActiveAngle") is kept in degrees.
#include "engine/app/application/ElementsManager.h"
#include "engine/app/commands/PCommand.h"
#include "engine/commands/panel/CommandPanel.h"
#include "engine/commands/edit/EditSupport.h"
#include "engine/commands/common/PickElementCommand.h"

namespace cvp {

class TCommandManager;

// The panel "Поворот": the method, the angle in degrees, the copy switch and the number of copies.
class TRotatePanel final : public TCommandPanel {
public:
    TRotatePanel();
    TPanelList Method;    // "Угол поворота:" (0) or "По трем точкам" (1)
    TPanelNumber Angle;   // degrees, -360..360; off with three points
    TPanelCheck Copy;     // "Копировать элементы"
    TPanelNumber Copies;  // at least 1; on with Copy
};

// The point rotation by three points waits for: the pivot, the point the turn starts from, the
// point it turns to (each such point turns the elements on, until a reset asks for a new pivot).
// Rotation by the panel's angle turns about every data point and stays at the pivot.
enum class TRotateStep { Pivot, From, To };

class TRotateCommand final : public TPickElementCommand {
public:
    TRotateCommand();
    ~TRotateCommand() override;

    TRotatePanel& Panel() const { return *FPanel; }
    // The panel's controls, as their clicks and validations run them.
    void ChooseAngleMethod();
    void ChooseThreePoints();
    void SetAngleDegrees(double degrees);
    void SetCopy(bool on);
    void SetCopies(std::int32_t n);

    TElementsArray Elements() const { return FElements.Get(); }
    double RotateAngle() const { return FRotateAngle; }
    const TVector3F& Axis() const { return axe; }
    TRotateStep Step() const { return FStep; }

private:
    void Activate();
    void Deactivate();
    void Picked();
    void DataPoint(IView* view, const TVector3D& pt);
    void MouseMove(IView* view, const TVector3D& pt);
    void Apply();
    void Reset();
    TVector3F AxisOf(std::int32_t viewId) const;
    void SetPreviewMatrix();
    // The angle from the start direction to the pivot's direction towards pt.
    void TurnTo(const TVector3D& pt);
    void BaseAidOnRotation();
    void UnselectPicked();

    TRotatePanel* FPanel = nullptr;
    edit::TElementRefs FElements;  // the i-th preview copy belongs to the i-th element
    bool selected = false, picked = false;
    bool ByPoints = false;
    TRotateStep FStep = TRotateStep::Pivot;
    bool make_copy = false;
    std::int32_t lastView = -1;
    std::int32_t copies = 1;
    double FRotateAngle = 0;  // radians
    TVector3D pivot_point, start_point, v1, v2;
    TVector3F axe{0, 0, 1};
    commands::TCursorStack FCursors;
};

void RegisterRotateCommand(TCommandManager& cm);

}  // namespace cvp
