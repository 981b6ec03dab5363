#pragma once
// Fixtures of the snapping and drawing-aid tests: a headless application with the "Snap" and
// "DrawAssistant" key-ins registered, a view with a plain top-view camera whose region pick
// answers the hits the test gives it, and an active command that records the points it gets.
#include "engine/app/ApplicationSupport.h"
#include "engine/app/snapping/SnapView.h"
#include "engine/app/snapping/TopSnapView.h"
#include "engine/app/snapping/SnapsCommand.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace cvp::test {

// The top view whose region pick answers the hits the test gives it.
class TSnapView final : public TTopSnapView {
public:
    std::vector<TSnapCandidate> SnapPick(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                         std::int32_t maxCount) override {
        LastPick = {x, y, w, h, maxCount};
        ++Picks;
        return Hits;
    }
    void RepaintDynamics() override {
        TFakeView::RepaintDynamics();
        if (OnDynamics) OnDynamics();
    }

    std::vector<TSnapCandidate> Hits;
    std::function<void()> OnDynamics;  // a dynamic paint of the view
    std::array<std::int32_t, 5> LastPick{};
    int Picks = 0;
};

inline TSnapCandidate Hit(TP_Geometry* g, std::int32_t segment = -1, float depth = 0) { return {g, g, segment, depth}; }

// The active command: records every data point and mouse point it receives.
class TRecordingCommand final : public TPLCommand {
public:
    TRecordingCommand() {
        Events().OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
            Data.push_back(pt);
        };
        Events().OnMouse_Move = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
            Moves.push_back(pt);
        };
        Events().OnReset = [this](bool&) { ++Resets; };
    }
    std::vector<TVector3D> Data, Moves;
    int Resets = 0;
};

class SnapTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        TCADApplication& app = Start();
        RegisterSnapCommands(app.CommandManager());
        app.CommandManager().Execute("Snap KeyPoint");
        auto cmd = std::make_unique<TRecordingCommand>();
        Cmd = cmd.get();
        app.Listener().AddCommand(std::move(cmd), nullptr);
    }
    TSnapCommand& Snap() { return *dynamic_cast<TSnapCommand*>(App->Snapper()); }
    void KeyIn(const std::string& line) { App->CommandManager().Execute(line); }
    // A mouse event at pixel (x, y), the raw point the pixel's model point at depth 0.
    void Tentative(std::int32_t x, std::int32_t y) {
        App->Listener().MouseDownEvent(&View, mbMiddle, {}, x, y, x * View.Upp, y * View.Upp, 0);
    }
    void DataClick(std::int32_t x, std::int32_t y) {
        App->Listener().MouseDownEvent(&View, mbLeft, {}, x, y, x * View.Upp, y * View.Upp, 0);
        App->Listener().MouseUpEvent(&View, mbLeft, {}, x, y, x * View.Upp, y * View.Upp, 0);
    }
    void Move(std::int32_t x, std::int32_t y) {
        App->Listener().MouseMoveEvent(&View, {}, x, y, x * View.Upp, y * View.Upp, 0);
    }
    template <class T>
    T* Keep(std::unique_ptr<T> e) {
        T* p = e.get();
        Elements.push_back(std::move(e));
        return p;
    }

    TSnapView View;
    TRecordingCommand* Cmd = nullptr;
    std::vector<std::unique_ptr<TPLElement>> Elements;
};

}  // namespace cvp::test
