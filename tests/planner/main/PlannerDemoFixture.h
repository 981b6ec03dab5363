#pragma once
// The planner against the stand-in's demo project: `TPlannerDemoTest` registers the planner's
// classes and resets them after the test; `TDemoMainWindowTest` adds the main window, the project
// checked as the login's check leaves it, every styled dialog and check table noted and answered
// at once, and the event loops run until a state holds.
#include "tests/infosystem/OstrandFixture.h"

#include "planner/kit/BaseStyledDialog.h"
#include "planner/kit/CvP.App.Settings.h"
#include "planner/main/CvP.GUI.Main.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.App.TableManager.h"
#include "planner/model/CvP.Util.ValidateProjectErrorTable.h"
#include "planner/model/gui/CvP.App.ProjectValidator.h"
#include "planner/reports/CvP.GUI.WorkFrameChapter3.h"
#include "planner/views/CvP.APP.Room.h"
#include "platform/Dispatcher.h"
#include "workspace/uCustomRoom.h"
#include "tests/planner/main/MainTestApp.h"

#include <QApplication>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace cvp::test {

class TPlannerDemoTest : public OstrandTest {
protected:
    void SetUp() override {
        EnsureApp();
        OstrandTest::SetUp();
        Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TDesignRoom>(), "Room", {}, {});
        RegisterPlannerWorkClasses();
    }
    void TearDown() override {
        ResetCvPClasses();
        OstrandTest::TearDown();
    }
};

class TDemoMainWindowTest : public TPlannerDemoTest {
protected:
    void SetUp() override {
        TPlannerDemoTest::SetUp();
        RegisterTableCalculatedColumns();
    }
    void TearDown() override {
        Pump([] { return false; }, 0);
        fForm.reset();
        SetStyledDialogRunner(nullptr);
        TPlannerDemoTest::TearDown();
    }
    // The project as the login's check leaves it (the folders the fills look for are there); no
    // node is kept from an earlier start.
    void CheckTheProject() {
        TValidateProjectErrorTable errors;
        ASSERT_FALSE(ValidateProject(ModelObject("oVEProject"), errors, TValidateProjectMode::vpmFull));
        CvPAppSettings().SetLastProjectNode("");
    }
    // The window, its styled dialogs' first lines noted in Dialogs and the check's and the tree's
    // error rows in CheckErrors, each left with "cancel".
    void MakeTheWindow() {
        SetStyledDialogRunner([this](TBaseStyledDialogForm& d) {
            Dialogs.push_back(d.StyledOptions().Messages.empty() ? "" : d.StyledOptions().Messages.front());
            return -1;
        });
        fForm = std::make_unique<TCvPMainform>();
        fForm->OnShowErrorTable = [this](TValidateProjectErrorTable& t) {
            for (const auto& item : t.List()) CheckErrors.push_back(item.Text);
            return TValidateProjectErrTableResult::vpetrCancel;
        };
        fForm->Tree()->OnFillErrors = [this](TValidateProjectErrorTable& t) {
            for (const auto& item : t.List()) CheckErrors.push_back(item.Text);
            return TProjectTreeFrame::TErrorDialogResult::edrCancel;
        };
    }
    // Runs the event loops until the condition holds and no fill runs (false after the time).
    bool Pump(const std::function<bool()>& done, int seconds = 60) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            Dispatcher().ProcessMessages();
            QApplication::processEvents();
            if (fForm && fForm->Tree()->RunningFills() == 0 && !fForm->Tree()->Locating() && done()) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // The demo project loaded as the login's end loads it.
    void LoadProject() {
        MessageBus().Send(TEventChangeProject{ModelObject("oVEProject")});
        Dispatcher().PostMessage(fForm->Receiver(), MainMessage::LoadProject);
        ASSERT_TRUE(Pump([&] { return Loaded(); }));
    }
    // The load has ended (2036 handled: the caption names the project).
    bool Loaded() const {
        return fForm->Tree()->Tree->topLevelItemCount() == 1 &&
               fForm->windowTitle().startsWith(QString::fromStdString(ModelObject("oVEProject")->name()));
    }
    TCvPGUIWorkFrameChapter3* Chapter3() const {
        return dynamic_cast<TCvPGUIWorkFrameChapter3*>(fForm->WorkFrameFor(ntFlowStream));
    }

    std::unique_ptr<TCvPMainform> fForm;
    std::vector<std::string> Dialogs, CheckErrors;
};

}  // namespace cvp::test
