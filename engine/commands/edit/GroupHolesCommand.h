#pragma once
// `TGroupHoles` ("Group Holes"): one complex shape, a region with holes, from closed planar elements
// of the active drawing picked one after another (shapes, closed curves and complex shapes, whose
// contours all come along), all in one plane. A reset (or leaving the command) after two elements
// or more deletes them and registers the new shape with the active graphic attributes, the fill of
// the fill settings panel included, as one undo operation.
#include "engine/commands/place2d/PanelModel.h"
#include "engine/commands/common/PickElementCommand.h"

#include <memory>
#include <vector>

namespace cvp {

class TCommandManager;
class TPLComplexShape;

class TGroupHoles final : public TPickElementCommand {
public:
    // The panel "Комплексный элемент": the fill settings.
    struct TPanel : TPlacePanel {
        TPanel();
    };

    TGroupHoles();
    ~TGroupHoles() override;

    TPanel& Panel() const { return *FPanel; }
    // The elements taken so far.
    int Taken() const { return se_count; }
    // The shape under construction; null before the first element.
    const TPLComplexShape* Shape() const { return complex_shape.get(); }

private:
    void Activate();
    void Deactivate();
    void Picked();
    void Reset();
    // With two elements or more: the one undo operation that makes the shape of them.
    void Finish();
    void Discard();

    TPanel* FPanel = nullptr;
    int se_count = 0;
    std::unique_ptr<TPLComplexShape> complex_shape;
    std::vector<std::int32_t> source_elements;  // in pick order
    std::int32_t FFile = -1;
    double b_dist = 0;
    TVector3F b_normal{0, 0, 1};
};

void RegisterGroupHolesCommand(TCommandManager& cm);

}  // namespace cvp
