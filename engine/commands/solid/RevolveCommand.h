#pragma once
// "Revolve Element" (`TPRevolveCommand`): a planar line, line string, shape, curve, B-spline,
// complex chain or complex shape of the active drawing picked and swept about an axis into a
// revolution. The user gives the base point of the axis, the axis itself (a second point with
// "По точкам", or a model or view axis chosen on the panel) and the sweep (with the pointer, or
// fixed on the panel with "Угол"); the last point places the element. Dragging the sweep backwards
// past its start turns it over to the other side. The revolution is a solid when "Тело" is chosen
// and the profile is closed, else a surface; the profile is deleted in the same undo operation
// "Создание элемента вращения" unless "Сохранять профиль" is ticked. After each revolution the
// command picks again.
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/solid/ProfileSweepCommand.h"

#include <memory>

namespace cvp {

class TCommandManager;
class TPLRevolvedElement;

class TPRevolveCommand final : public TProfileSweepCommand {
public:
    TPRevolveCommand();
    ~TPRevolveCommand() override;

    // The axis choices, in the order of the list.
    enum TAxis { ByPoints, ModelX, ModelY, ModelZ, ViewX, ViewY, ViewZ };

    struct TPanel : TSweepPanel {
        TPanel() : TSweepPanel("Элемент вращения") {}
        TPanelList AxeCB;
        TPanelCheck AngleChB;
        TPanelNumber AngleCE;
    };
    TPanel& Panel() { return *FPanel; }
    const TPLRevolvedElement* PreviewElement() const { return revol.get(); }
    bool IsStarted() const { return Started; }
    // The sweep in radians.
    double SweepAngle() const { return RAngle; }

    // The panel's handlers.
    void AxeCloseUp(int index);
    void AngleClick(bool checked);
    // An angle entered in degrees: its absolute value; 0 is ignored.
    void AngleEntered(double degrees);

private:
    void Picked();
    void DefineRotationAxe();
    void NewPreview(const TVector3D& axis);
    void MouseMove(IView* view, const TVector3D& pt);
    void DataPoint(IView* view, const TVector3D& pt);
    void ViewRotated(IView* view);
    // The preview registered; back to picking.
    void Create();
    bool UnderWay() const override { return Started; }
    void Abandon() override;
    void Deactivate();
    void RotateElementMode(bool on);
    bool OnAxis(const TVector3D& q) const;
    TAxis Choice() const { return static_cast<TAxis>(FPanel->AxeCB.ItemIndex); }

    TPanel* FPanel = nullptr;
    bool Started = false, OriginDefine = false, AxeDefine = false, AngleDefine = false;
    std::int32_t lastView = 0;
    double RAngle = 0;
    TVector3D st_point, pick_point, xv{1, 0, 0}, rot_axe{0, 0, 1};
    commands::TCursorStack FCursors;  // the cursor of the interaction
    std::unique_ptr<TPLRevolvedElement> revol;
};

void RegisterRevolveCommand(TCommandManager& cm);

}  // namespace cvp
