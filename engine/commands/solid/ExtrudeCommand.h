#pragma once
// "Extrude Element" (`TPExtrudeCommand`): a planar line, line string, shape, curve, complex chain
// or complex shape of the active drawing picked and swept into an extrusion, straight along the
// profile's normal ("Перпендикулярно") or obliquely (the top shifted in the profile's plane under
// the pointer), over a length from the pointer or fixed on the panel ("Дистанция"). The extrusion
// is a solid when "Тело" is chosen and the profile is closed, else a surface. The picked profile
// is deleted in the same undo operation "Создание элемента вытягивания" unless "Сохранять
// профиль" is ticked. After each extrusion the command picks again.
#include "engine/commands/place2d/PanelModel.h"
#include "engine/commands/view/SelectionCommands.h"
#include "engine/foundation/Types3D.h"

#include <memory>

namespace cvp {

class TCommandManager;
class TPLExtrudedElement;

class TPExtrudeCommand final : public TPickElementCommand {
public:
    TPExtrudeCommand();
    ~TPExtrudeCommand() override;

    struct TPanel : TPlacePanel {
        TPanel();
        TPanelList TypeCB;
        TPanelCheck DistanceChB, OrthogonalChB, KeepProfileChB;
        TPanelNumber DistanceCE;
    };
    TPanel& Panel() { return *FPanel; }
    // The preview while the extrusion is dragged out, else null.
    const TPLExtrudedElement* PreviewElement() const { return extr.get(); }
    double FixedDistance() const { return EDistance; }

    // The panel's handlers.
    void TypeCloseUp(int index);
    void DistanceClick(bool checked);
    // A distance entered: its absolute value; 0 is ignored.
    void DistanceEntered(double value);
    void OrthogonalClick(bool checked);

private:
    void StartPicking();
    void Picked();
    // The preview for the pointer at pt (a fixed oblique length moves pt onto the top plane).
    void Follow(IView* view, TVector3D& pt, bool showLength);
    void Place(IView* view, TVector3D& pt);
    void Create();
    // Drops the preview and picks again.
    void Abandon();
    void Deactivate();
    void SetData(const TVector3D& z, double distance, double dx, double dy);
    void LockDirection(bool on);

    TPanel* FPanel = nullptr;
    bool Interactive = true, is_solid = true, FDragging = false;
    double EDistance = 0;
    TVector3D normal{0, 0, 1}, xaxe{1, 0, 0}, st_point, dir{0, 0, 1}, yv{0, 1, 0};
    std::int32_t FProfileFile = -1, FProfileId = 0;  // the profile, by drawing and id
    std::unique_ptr<TPLExtrudedElement> extr;
};

void RegisterExtrudeCommand(TCommandManager& cm);

}  // namespace cvp
