#pragma once
// A headless application on the offscreen platform whose tool windows are the real manager
// windows, with fake views that count their repaints, a "View Refresh" command that repaints
// them (the windows refresh the views through "view refresh all") and every question answered
// from a queue.
#include "engine/app/commands/CommandManager.h"
#include "engine/forms/ManagerWindows.h"
#include "engine/views/AppChildForm.h"
#include "tests/engine/app/ApplicationSupport.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace cvp::test {

inline QApplication& ManagersTestApp() {
    static int argc = 1;
    static char name[] = "test_engine_forms_managers";
    static char* argv[] = {name, nullptr};
    static QApplication* const app = new QApplication(argc, argv);
    return *app;
}

class ManagersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ManagersTestApp();
        RegisterNamedCell();
        RegisterManagerToolWindows();
        Start();
    }
    void TearDown() override {
        for (const auto& w : App->ToolWindows())
            if (auto* q = dynamic_cast<QWidget*>(w.get())) q->hide();
        App.reset();
    }
    // A new application object on the same settings store (a restart).
    void Start() {
        if (App) TearDown();
        TAppServices s;
        s.Store = &Store;
        s.Ui = &Ui;
        s.Clock = &Clock;
        s.ViewFactory = &Views;
        s.ToolWindows = &Tools;
        s.ExePath = Dir.Root / "bin" / "cvp";
        App = std::make_unique<TCADApplication>(s, "qvdr", AppKey);
        App->ReadAppSettings();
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
    // The window of the class through the application's lookup, shown.
    template <class W>
    W& Open(const std::string& cls) {
        IToolWindow* w = App->GetDialogForm(cls, true);
        auto* q = dynamic_cast<W*>(w);
        EXPECT_TRUE(q) << cls;
        q->show();
        return *q;
    }
    std::vector<std::string> Warnings() const {
        std::vector<std::string> out;
        for (const auto& m : Ui.Messages)
            if (m.Kind == TMessageKind::Warning) out.push_back(m.Text);
        return out;
    }

    TMemorySettingsStore Store;
    TRecordingUi Ui;
    TManualClock Clock;
    TFakeViewFactory Views;
    TToolWindowFactory Tools;
    TempFolder Dir;
    std::unique_ptr<TCADApplication> App;
};

}  // namespace cvp::test
