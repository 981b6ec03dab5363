#pragma once
// The planner workspace on a real display: the room workspace's GL fixture with the planner's work
// classes, calculated table columns and its workspace command started, and the demo room "001".
#include "tests/workspace/RoomWorkspaceGLFixture.h"

#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.App.TableManager.h"
#include "planner/views/CvP.APP.Room.h"
#include "planner/views/CvP.Commands.Workspace.h"

namespace cvp::test {

class PlannerWorkspaceFixture : public RoomWorkspaceGLFixture {
protected:
    void SetUp() override {
        RoomWorkspaceGLFixture::SetUp();
        if (HasFatalFailure()) return;
        RegisterPlannerWorkClasses();
        RegisterTableCalculatedColumns();
        RegisterPlannerWorkspaceCmd();
        Cad->App->CommandManager().Execute(PlannerWorkspaceCommandName);
        ws = PlannerWorkspace();
        ASSERT_NE(ws, nullptr);
        room = RoomWithElements();
        ASSERT_NE(room, nullptr);
    }
    void TearDown() override {
        RoomWorkspaceGLFixture::TearDown();
        ResetCvPClasses();
    }

    TCvPWorkspace* ws = nullptr;
    TCustomRoom* room = nullptr;
};

}  // namespace cvp::test
