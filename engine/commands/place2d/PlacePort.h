#pragma once
// "Place Port" (`TPlacePort`): a named connection port into the active drawing, at one point
// ("Точка") or with a direction given by a second point ("Вектор"); while the direction is given a
// green arrow runs from the origin to the pointer. Each port is one undo operation. Refused while
// the application works with 2D views only.
#include "engine/app/commands/PCommand.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/place2d/PanelModel.h"

#include <memory>

namespace cvp {

class TCommandManager;
class TPG_Conic3D;

// The point a port waits for: its origin, then (a vector port) the point its direction runs to.
enum class TPortStep { Origin, Direction };

class TPlacePort final : public TPLCommand {
public:
    TPlacePort();
    ~TPlacePort() override;

    struct TPanel : TPlacePanel {
        TPanel() : TPlacePanel("Создание порта", 200, 70) {}
        TPanelList cbxPortType, cbxPortName;
    };
    TPanel& Panel() { return *FPanel; }
    bool OriginPlaced() const { return FStep == TPortStep::Direction; }
    TPortStep Step() const { return FStep; }
    // The arrowhead of the preview (none while the command is not active).
    const TPG_Conic3D* Arrow() const { return FCon.get(); }

private:
    void DataPoint(const TVector3D& pt);
    void MouseMove(IView* view, const TVector3D& pt);
    void DrawDynamics();
    void CreatePort();

    TPanel* FPanel = nullptr;
    TPortStep FStep = TPortStep::Origin;
    TVector3D POrgn, PDir;
    double FUpp = 1;
    std::unique_ptr<TPG_Conic3D> FCon;
    commands::TCursorStack FCursors;  // the cursors it pushed
};

void RegisterPortCommand(TCommandManager& cm);

}  // namespace cvp
