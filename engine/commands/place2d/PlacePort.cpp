/*
 * Takes one or two data points and turns them into a TPLPort in the drawing. FStep drives
 * everything: DataPoint moves it from Origin to Direction, CreatePort puts it back to Origin so
 * the next port can follow at once, and a reset in Direction steps back. Between the two points
 * MouseMove shapes the arrowhead FCon and DrawDynamics paints it, both doing nothing in the Origin
 * step. FCon exists from activation to deactivation.
 */
#include "engine/commands/place2d/PlacePort.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/snapping/SnapView.h"
#include "engine/cells/PLPort.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/place2d/PlaceLineStringCommand.h"
#include "engine/commands/common/VectorSupport.h"
#include "engine/solids/PG_Conic3D.h"
#include "infrastructure/uloc.h"
#include "platform/gl/GLApi.h"

#include <algorithm>

namespace cvp {

using namespace commands;

namespace {
constexpr const char* InsertionPrompt = "Укажите точку вставки";
}

TPlacePort::TPlacePort() {
    auto& loc = LocStrings();
    auto panel = std::make_unique<TPanel>();
    FPanel = panel.get();
    FPanel->cbxPortType = {{loc.L("Вектор"), loc.L("Точка")}, 0, true};
    FPanel->cbxPortName = {{loc.L("Центр"), loc.L("Вход"), loc.L("Выход"), loc.L("Ответвление"), loc.L("Вход2"),
                            loc.L("Выход2"), loc.L("Выноска")},
                           0,
                           true};
    FPanel->AddList(loc.L("Тип"), FPanel->cbxPortType);
    FPanel->AddList(loc.L("Имя"), FPanel->cbxPortName);
    SetUserForm(std::move(panel));
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] {
        App().CommandManager().ClearDList();
        // Paired with the Pop on deactivation; each activation must leave the cursor stack as it
        // found it.
        FCursors.Push(PlaceRubberCursor);
        Prompt(InsertionPrompt);
        // A cone with radii 1 and 0, so it comes to a point. Its place and size here are
        // provisional: MouseMove sets the real ones.
        FCon = TPG_Conic3D::Cone({0, 0, 0}, {0, 0, 1}, 1.0, 0, true);
    };
    ev.OnDeactivateCommand = [this] {
        FCon.reset();
        FCursors.Pop();
    };
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool& brk) {
        brk = true;
        DataPoint(pt);
    };
    ev.OnMouse_Move = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        MouseMove(v, pt);
    };
    ev.OnDrawDynamics = [this](IView*, bool&) { DrawDynamics(); };
    // Works in two levels: with an origin placed it only drops that origin and asks again,
    // otherwise it ends the command.
    ev.OnReset = [this](bool& brk) {
        brk = true;
        if (FStep == TPortStep::Direction) {
            FStep = TPortStep::Origin;
            App().Listener().DynamicDraw = false;
            Prompt(InsertionPrompt);
        } else {
            App().Listener().RemoveCommand(CommandId());
        }
    };
}

TPlacePort::~TPlacePort() = default;

void TPlacePort::DataPoint(const TVector3D& pt) {
    if (FStep == TPortStep::Origin) {
        POrgn = pt;
        FStep = TPortStep::Direction;
        // A point port needs no second point, so it is created at once and CreatePort returns
        // FStep to Origin.
        if (FPanel->cbxPortType.ItemIndex == 1) {
            CreatePort();
        } else {
            App().Listener().DynamicDraw = true;
            Prompt("Укажите направление порта");
        }
        return;
    }
    PDir = Unit(pt - POrgn);
    CreatePort();
    App().Listener().DynamicDraw = false;
}

// Reads type and name from the panel at this moment, so a choice changed between the two points
// still counts. A point port gets a zero direction, whatever PDir holds from an earlier port.
void TPlacePort::CreatePort() {
    const auto& names = FPanel->cbxPortName;
    const std::string name = names.Items[static_cast<std::size_t>(
        std::clamp<int>(names.ItemIndex, 0, static_cast<int>(names.Items.size()) - 1))];
    const bool vector = FPanel->cbxPortType.ItemIndex == 0;
    auto port = TPLPort::Create2(name, POrgn, vector ? PDir : TVector3D{}, 0);
    RegisterNewElement("Создание порта", std::move(port));
    Prompt(InsertionPrompt);
    FStep = TPortStep::Origin;
    App().CommandManager().DrawAll();
}

void TPlacePort::MouseMove(IView* view, const TVector3D& pt) {
    if (FStep != TPortStep::Direction || !FCon) return;
    ISnapView* sv = SnapViewOf(view);
    const double upp = sv ? sv->UnitsPerPixel() : 1;
    FUpp = upp;
    // The head is 30 pixels long but at most half the line, so it cannot reach back past the
    // origin. With 0.1 units per pixel and a line of 10 it is min(3, 5) = 3 long with radius 0.6;
    // with a line of 4 it is 2 long with radius 0.4.
    const double l = std::min(30 * upp, Len(POrgn - pt) / 2);
    const TVector3D b = pt + Unit(POrgn - pt) * l;
    FCon->SetBaseRadius(0.2 * l);
    FCon->SetStartPoint(b);
    FCon->SetEndPoint(pt);
}

void TPlacePort::DrawDynamics() {
    if (FStep != TPortStep::Direction || !FCon) return;
    GLApi& gl = CurrentGL();
    // Without the depth test the arrow stays visible through solids in front of it.
    GLCapsOff overlay(gl, {GL_DEPTH_TEST});
    gl.LineWidth(1.0f);
    gl.Color3f(0.0f, 1.0f, 0.0f);
    const TVector3D e = FCon->EndPoint();
    gl.Begin(GL_LINES);
    gl.Vertex3d(POrgn.x, POrgn.y, POrgn.z);
    gl.Vertex3d(e.x, e.y, e.z);
    gl.End();
    FCon->Draw(false, true, false, FUpp, false);
}

void RegisterPortCommand(TCommandManager& cm) {
    auto cd = TCommandDef::CreateCommandDef(CommandClassOf<TPlacePort>(), "Place Port", "Блоки",
                                            LocStrings().L("Создание порта"), true);
    cd->Only3DMode = true;
    cm.RegisterCommand(std::move(cd), true);
}

}  // namespace cvp
