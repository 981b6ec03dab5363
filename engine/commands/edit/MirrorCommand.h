#pragma once
// `TMirrorCommand` ("Mirror Elements"): reflects elements in a plane that holds a line of the view
// (a vertical or horizontal screen line through one data point, or a line through two) and the
// viewing direction, or the drawing aid's Z axis; in place in the active drawing, or as copies
// placed there. Texts keep their reading direction unless the panel asks for a true mirror.
#include "engine/app/application/ElementsManager.h"
#include "engine/app/commands/PCommand.h"
#include "engine/commands/panel/CommandPanel.h"
#include "engine/commands/edit/EditSupport.h"
#include "engine/commands/common/PickElementCommand.h"

namespace cvp {

class TCommandManager;

// The panel "Отражение": the mirror line ("Вертикали", "Горизонтали", "Линии"), the copy switch and
// the true text mirror.
class TMirrorPanel final : public TCommandPanel {
public:
    TMirrorPanel();
    TPanelList About;  // "Относительно": "Вертикали", "Горизонтали", "Линии"
    TPanelCheck Copy, MirrorText;
};

class TMirrorCommand final : public TPickElementCommand {
public:
    enum TAbout : std::int32_t { aboutVertical, aboutHorizontal, aboutLine };
    TMirrorCommand();
    ~TMirrorCommand() override;

    TMirrorPanel& Panel() const { return *FPanel; }
    // The panel's controls.
    void ChooseAbout(std::int32_t index);
    void SetCopy(bool on);
    void SetMirrorText(bool on);

    TElementsArray Elements() const { return FElements.Get(); }
    const TVector3D& PlaneNormal() const { return dir; }
    // About a line the base point comes first; about the view's lines the plane follows at once.
    edit::TVectorStep Step() const { return FStep; }

private:
    void Activate();
    void Deactivate();
    void Picked();
    void DataPoint(IView* view, const TVector3D& pt);
    void MouseMove(IView* view, const TVector3D& pt);
    void PlaneAt(IView* view, const TVector3D& p);
    void Reflect(const TVector3D& pt);
    void Reset();
    void StartRubberBand();

    TMirrorPanel* FPanel = nullptr;
    edit::TElementRefs FElements;
    std::int32_t sel_eid = 0;
    std::int32_t lastView = -1;
    std::int32_t about_line = aboutLine;
    bool selected = false, picked = false;
    bool make_copy = true, mirror_text = false;
    edit::TVectorStep FStep = edit::TVectorStep::BasePoint;
    TVector3D last_point;
    TVector3D dir{1, 0, 0};
    commands::TCursorStack FCursors;
};

void RegisterMirrorCommand(TCommandManager& cm);

}  // namespace cvp
