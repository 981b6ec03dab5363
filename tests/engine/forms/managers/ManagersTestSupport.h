#pragma once
// The manager windows' tests: the real manager windows (ToolWindowsTestSupport.h), with fake views
// that count their repaints and a "View Refresh" command that repaints them (the windows refresh
// the views through "view refresh all").
#include "engine/app/commands/CommandManager.h"
#include "engine/forms/managers/ManagerWindows.h"
#include "tests/engine/forms/ToolWindowsTestSupport.h"

namespace cvp::test {

class ManagersTest : public ToolWindowsTest {
protected:
    void SetUp() override {
        FormsTestApp();
        RegisterNamedCell();
        RegisterManagerToolWindows();
        Start();
    }
    // A new application object on the same settings store (a restart).
    void Start() {
        StartApp();
        auto refresh = TCommandDef::CreateActionDef("View Refresh", "test", "refresh", false);
        refresh->CP = [this](const TStringArray&, TCommandDef&) {
            for (TFakeView* v : Views.Made) v->Repaint();
        };
        App->CommandManager().RegisterCommand(std::move(refresh), true);
    }
    std::int32_t NewFile(const std::string& name) {
        const std::int32_t id = App->CreateFile(Dir.Path("files/" + name), ft3D, "", nullptr);
        EXPECT_GE(id, 0);
        App->SetActiveFile(id);
        return id;
    }
    IView* AddView() { return App->CreateView(0, 0, 100, 100, App->NextViewId(), false); }
    int Repaints() const {
        int n = 0;
        for (TFakeView* v : Views.Made) n += v->Repaints;
        return n;
    }
    std::vector<std::string> Warnings() const {
        std::vector<std::string> out;
        for (const auto& m : Ui.Messages)
            if (m.Kind == TMessageKind::Warning) out.push_back(m.Text);
        return out;
    }
};

}  // namespace cvp::test
