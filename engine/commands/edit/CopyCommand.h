#pragma once
// `TCopyCommand` ("Copy Elements"): places copies of elements of any open drawing into the active
// drawing, displaced by the vector between two data points, as many times along it as the panel
// says. The first copies become the selection and the source of the next data point. Copies of
// another drawing's elements take the level of the same name, or the active level when the panel
// says so; a drawing placed globally has its placement applied to the copies.
#include "engine/app/application/ElementsManager.h"
#include "engine/app/commands/PCommand.h"
#include "engine/commands/panel/CommandPanel.h"
#include "engine/commands/edit/EditSupport.h"
#include "engine/commands/common/PickElementCommand.h"

namespace cvp {

class TCommandManager;

// The panel "Копирование": the number of copies as typed, and the switch to the active level.
class TCopyPanel final : public TCommandPanel {
public:
    TCopyPanel();
    TPanelText CopiesText;      // "Число копий", read as typed
    TPanelCheck ToActiveLayer;  // "В активный слой"
};

class TCopyCommand final : public TPickElementCommand {
public:
    TCopyCommand();
    ~TCopyCommand() override;

    TCopyPanel& Panel() const { return *FPanel; }
    TElementsArray Elements() const { return FElements.Get(); }
    bool Dragging() const { return FStep == edit::TVectorStep::EndPoint; }
    edit::TVectorStep Step() const { return FStep; }

private:
    void Activate();
    void Deactivate();
    void Picked();
    void DataPoint(const TVector3D& pt);
    void Copy(const TVector3D& v);
    void Reset();
    void UnselectPicked();

    TCopyPanel* FPanel = nullptr;  // the command's user form
    edit::TElementRefs FElements;
    std::int32_t sel_eid = 0;
    std::int32_t copies = 1;
    bool selected = false;
    bool picked = false;
    edit::TVectorStep FStep = edit::TVectorStep::BasePoint;
    TVector3D last_point;
    commands::TCursorStack FCursors;
};

void RegisterCopyCommand(TCommandManager& cm);

}  // namespace cvp
