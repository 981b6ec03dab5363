#pragma once
// "Extrude Element" (`TPExtrudeCommand`): a planar line, line string, shape, curve, complex chain
// or complex shape of the active drawing picked and swept into an extrusion, straight along the
// profile's normal ("Перпендикулярно") or obliquely (the top shifted in the profile's plane under
// the pointer), over a length from the pointer or fixed on the panel ("Дистанция"). The extrusion
// is a solid when "Тело" is chosen and the profile is closed, else a surface. The picked profile
// is deleted in the same undo operation "Создание элемента вытягивания" unless "Сохранять
// профиль" is ticked. After each extrusion the command picks again.
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/solid/ProfileSweepCommand.h"

#include <memory>

namespace cvp {

class TCommandManager;
class TPLExtrudedElement;

// What the extrusion waits for: the profile picked, then the point that gives its length (the
// extrusion dragged out under the pointer).
enum class TExtrudeStep { Profile, Length };

class TPExtrudeCommand final : public TProfileSweepCommand {
public:
    TPExtrudeCommand();
    ~TPExtrudeCommand() override;

    struct TPanel : TSweepPanel {
        TPanel() : TSweepPanel("Элемент вытягивания") {}
        TPanelCheck DistanceChB, OrthogonalChB;
        TPanelNumber DistanceCE;
    };
    TPanel& Panel() { return *FPanel; }
    // The preview while the extrusion is dragged out, else null.
    const TPLExtrudedElement* PreviewElement() const { return extr.get(); }
    double FixedDistance() const { return EDistance; }
    TExtrudeStep Step() const { return FStep; }

    // The panel's handlers.
    void DistanceClick(bool checked);
    // A distance entered: its absolute value; 0 is ignored.
    void DistanceEntered(double value);
    void OrthogonalClick(bool checked);

private:
    void Picked();
    // The preview for the pointer at pt (a fixed oblique length moves pt onto the top plane).
    void Follow(IView* view, TVector3D& pt, bool showLength);
    void Place(IView* view, TVector3D& pt);
    void Create();
    bool UnderWay() const override { return FStep == TExtrudeStep::Length; }
    // Drops the preview and picks again.
    void Abandon() override;
    void Deactivate();
    void SetData(const TVector3D& z, double distance, double dx, double dy);
    void LockDirection(bool on);

    TPanel* FPanel = nullptr;
    bool Interactive = true;
    TExtrudeStep FStep = TExtrudeStep::Profile;
    double EDistance = 0;
    TVector3D normal{0, 0, 1}, xaxe{1, 0, 0}, st_point, dir{0, 0, 1}, yv{0, 1, 0};
    std::unique_ptr<TPLExtrudedElement> extr;
    commands::TCursorStack FCursors;  // the cursors it pushed
};

void RegisterExtrudeCommand(TCommandManager& cm);

}  // namespace cvp
