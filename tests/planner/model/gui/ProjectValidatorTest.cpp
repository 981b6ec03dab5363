// Project validation against the stand-in's demo project: missing solutions created once, links
// completed, duplicates and conflicting folders reported, attribute checks, and the progress dialog
// driven from a worker and cancelled from the UI.
#include "tests/infosystem/OstrandFixture.h"

#include "infosystem/QsHttp.h"
#include "infosystem/uQsObjectList.h"
#include "planner/kit/BaseStyledDialog.h"
#include "planner/kit/KitTestApp.h"
#include "planner/kit/StyledDialogs.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/gui/CvP.App.ProjectValidator.h"
#include "planner/model/gui/CvP.Dialog.Process.h"
#include "planner/model/CvP.Util.ValidateProjectErrorTable.h"
#include "planner/model/gui/LoadPercentPage.h"
#include "platform/Dispatcher.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace cvp::test {
namespace {

// Runs the project validation on the demo project and checks what it creates, completes and
// reports. Findings go to three places: rows in fErrors, styled-dialog texts in Messages, and
// objects in the model that Count and First look up. ValidateProject returns whether the run was
// cancelled, so a false result says nothing about errors. Most tests first alter the project, then
// validate, then compare the model with its earlier state. The last one runs the validation on a
// worker while the test's thread serves the progress dialog.
class ProjectValidatorTest : public OstrandTest {
protected:
    void SetUp() override {
        if (!QApplication::instance()) qputenv("QT_QPA_PLATFORM", "offscreen");
        EnsureApplication();
        OstrandTest::SetUp();
        // Replaces the user: the first message is kept and 0 is the answer, so a run that reports
        // an error can go on to its end.
        SetStyledDialogRunner([this](TBaseStyledDialogForm& d) {
            Messages.push_back(d.StyledOptions().Messages.empty() ? "" : d.StyledOptions().Messages.front());
            return 0;
        });
        fProject = ModelObject("oVEProject");
        ASSERT_NE(fProject, nullptr);
    }
    void TearDown() override {
        // The runner captures the fixture and must not outlive it.
        SetStyledDialogRunner(nullptr);
        OstrandTest::TearDown();
    }
    int Count(const char* cls) {
        return static_cast<int>(GetObjectListByRootAndClass(fProject->guidText(), ModelClsGuid(cls))->count());
    }
    // Creates a real object of the class below the parent, which is how the tests plant duplicates
    // for the validation to find.
    TQsObject* Make(const std::string& name, const char* cls, TQsObject* parent) {
        return Ostrand().PrepareNewQsObject(name, Ostrand().GetCls(ModelClsGuid(cls)), parent)->MakeNew();
    }
    // Returns the first object of the class below the root; callers check it for null before use.
    TQsObject* First(TQsObject* root, const char* cls) { return TQsCache::SearchUnder(root->guidText(), cls)->first(); }

    std::vector<std::string> Messages;
    TQsObject* fProject = nullptr;
    TValidateProjectErrorTable fErrors;
};

TEST_F(ProjectValidatorTest, MissingSolutionsAreCreatedOnceAndTheRunIsStable) {
    // Taken before the run, because the test needs to see that rooms were added and not merely
    // that some exist.
    const int roomsBefore = Count("roomDesignSolutions");
    EXPECT_FALSE(ValidateProject(fProject, fErrors, vpmFast));
    EXPECT_TRUE(Messages.empty()) << (Messages.empty() ? "" : Messages.front());
    // Each unexpected row becomes its own failure with its text, which says more than a failed
    // count.
    for (const auto& row : fErrors.List()) ADD_FAILURE() << row.Text;
    const int rooms = Count("roomDesignSolutions");
    const int buildings = Count("buildingDesignSolutions");
    EXPECT_GT(rooms, roomsBefore) << "the facility's other rooms get solutions";
    EXPECT_EQ(Count("folderGeneralSolution"), 1);
    EXPECT_EQ(Count("folderBuildingsSolutions"), 1);
    EXPECT_EQ(TWaitProcessDialog::Current(), nullptr) << "the progress dialog is closed";

    // The second run meets a complete project. Equal counts show that the validation finds the
    // solutions it made before instead of making them again.
    EXPECT_FALSE(ValidateProject(fProject, fErrors, vpmFast));
    EXPECT_TRUE(fErrors.List().empty());
    EXPECT_EQ(Count("roomDesignSolutions"), rooms) << "nothing is made twice";
    EXPECT_EQ(Count("buildingDesignSolutions"), buildings);

    // Every room solution made carries its three links.
    const auto made = GetObjectListByRootAndClass(fProject->guidText(), ModelClsGuid("roomDesignSolutions"));
    for (TQsObject* room : made->list()) {
        SCOPED_TRACE(room->name());
        EXPECT_NE(room->GetQsObjectLink(ModelAttGuid("site")), nullptr);
        EXPECT_NE(room->GetQsObjectLink(ModelAttGuid("buildingDesignSolutionsAtt")), nullptr);
        // A room solution made by the run starts with the development flag set to yes, next to its
        // links to the room and to the building's solution.
        EXPECT_TRUE(IsModelObject(room->GetQsObjectLink(ModelAttGuid("RequiredTKDevelop")), "oVEHandbookYes"));
    }
}

// A run that changes nothing reads each object's path once, and the next run reads them again.
TEST_F(ProjectValidatorTest, AStableRunReadsEachParentOnceAndTheNextRunAgain) {
    // This run creates the missing objects, so the two measured runs change nothing and their
    // requests can be compared.
    ASSERT_FALSE(ValidateProject(fProject, fErrors, vpmFull));  // makes what is missing
    // Guards the map between the observer, which may be called from another thread, and the copy
    // taken after each run.
    std::mutex lock;
    std::map<std::string, int> paths;
    SetHttpObserver([&](const THttpRequest& request, const THttpResponse&) {
        // Only requests for an object's path are counted; the other traffic of a run may vary.
        if (request.Url.ends_with("/path")) {
            std::lock_guard guard(lock);
            ++paths[request.Url];
        }
    });
    std::map<std::string, int> runs[2];
    for (auto& run : runs) {
        paths.clear();
        // The table is emptied by the test so that the rows listed below belong to this run alone.
        fErrors.List().clear();
        EXPECT_EQ(ValidateProjectOutcome(fProject, fErrors, vpmFull), TValidateOutcome::voDone);
        for (const auto& row : fErrors.List()) ADD_FAILURE() << row.Text;
        std::lock_guard guard(lock);
        run = paths;
    }
    // The observer refers to local variables and has to be removed before they go out of scope.
    SetHttpObserver(nullptr);
    EXPECT_TRUE(Messages.empty());
    // Without any recorded request the loop below would check nothing and still pass.
    ASSERT_FALSE(runs[0].empty());
    for (const auto& [url, count] : runs[0]) EXPECT_EQ(count, 1) << url;
    // Equal maps mean the same addresses with the same counts. Paths kept from the first run would
    // leave the second map short.
    EXPECT_EQ(runs[1], runs[0]);
}

TEST_F(ProjectValidatorTest, ADuplicateBuildingSolutionIsReportedAndBlocksCreation) {
    TQsObject* folder = First(fProject, "folderBuildingsSolutions");
    ASSERT_NE(folder, nullptr);
    TQsObject* twin = Make("Здание 101 (я копия)", "buildingDesignSolutions", folder);
    // Building 101 already has a solution in the demo project, so this link makes the twin a
    // second one for the same building.
    twin->SetQsObjectLink(ModelAttGuid("Building"), ModelObject("bld101"));
    const int buildings = Count("buildingDesignSolutions");
    EXPECT_FALSE(ValidateProject(fProject, fErrors, vpmFast));
    // Exactly one row, and it names the twin: the solution that was there first is accepted as the
    // match.
    ASSERT_EQ(fErrors.List().size(), 1u);
    EXPECT_EQ(fErrors.List()[0].Text, "Неправильно заполнен атрибут \"Здание\" для объекта \"Здание 101 (я копия)\".");
    EXPECT_EQ(fErrors.List()[0].GUID, twin->guidText());
    // Building 102 is not made at the level with the error; the part of building 101 is made
    // below the solution that matched.
    const auto solutions = GetObjectListByRootAndClass(fProject->guidText(), ModelClsGuid("buildingDesignSolutions"));
    // The one addition is the part of building 101. Building 102 would have made it two.
    EXPECT_EQ(solutions->count(), buildings + 1);
    for (TQsObject* solution : solutions->list()) {
        SCOPED_TRACE(solution->name());
        EXPECT_NE(solution->GetQsObjectLink(ModelAttGuid("Building")), ModelObject("bld102"));
        if (solution->GetQsObjectLink(ModelAttGuid("Building")) == ModelObject("bld101A")) {
            EXPECT_EQ(solution->parent(), ModelObject("prjBld101"));
        }
    }
}

TEST_F(ProjectValidatorTest, RequiredFlagIsCompletedAndConflictingTKFoldersAreNamed) {
    TQsObject* room = First(fProject, "roomDesignSolutions");
    ASSERT_NE(room, nullptr);
    // Two separate defects are put on the same room: a missing flag, which the run fills in, and a
    // second folder, which it can only report.
    room->SetQsObjectLink(ModelAttGuid("RequiredTKDevelop"), nullptr);
    Make("Вторая папка", "folderTKCommon", room);
    EXPECT_FALSE(ValidateProject(fProject, fErrors, vpmFull));
    EXPECT_TRUE(IsModelObject(room->GetQsObjectLink(ModelAttGuid("RequiredTKDevelop")), "oVEHandbookYes"));
    std::vector<std::string> conflicts;
    // Rows about other objects do not matter here, so only those carrying this room's identifier
    // are collected.
    for (const auto& row : fErrors.List())
        if (row.GUID == room->guidText()) conflicts.push_back(row.Text);
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0],
              "В проекте обнаружены конфликтующие объекты \"Вторая папка\", \"Технологический паспорт\" класса "
              "\"Общая папка разделов тех. паспорта\". Необходимо удалить один из объектов.");
}

TEST_F(ProjectValidatorTest, AttributeChecksAndTheirMessages) {
    // The result adds up what is missing: 0 for nothing, 1 for the facility, 2 for the stage.
    // Clearing the stage gives 2, and clearing the facility as well gives 1 + 2 = 3.
    EXPECT_EQ(CheckProjectAttributes(fProject), 0);
    fProject->SetQsObjectLink(ModelAttGuid("DesignStageVE"), nullptr);
    EXPECT_EQ(CheckProjectAttributes(fProject), 2);
    fProject->SetQsObjectLink(ModelAttGuid("projectObjectVE"), nullptr);
    EXPECT_EQ(CheckProjectAttributes(fProject), 3);
    EXPECT_EQ(ProjectAttributesMessage(1, "П"),
              "Для продолжения работы с проектом \"П\" необходимо заполнить атрибут \"Объект проектирования\" в ЦИМ.");
    // For 3 both attributes are named in one sentence, with the plural form of the word; 0 gives
    // no text.
    EXPECT_EQ(ProjectAttributesMessage(3, "П"),
              "Для продолжения работы с проектом \"П\" необходимо заполнить атрибуты \"Объект проектирования\" и "
              "\"Стадия проектирования\" в ЦИМ.");
    EXPECT_EQ(ProjectAttributesMessage(0, "П"), "");

    // Without a facility object the run shows the error and ends as not cancelled.
    EXPECT_FALSE(ValidateProject(fProject, fErrors, vpmFast));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(TWaitProcessDialog::Current(), nullptr);
}

TEST_F(ProjectValidatorTest, AWorkerRunIsCancelledFromTheProgressDialog) {
    // The static calls must work without a dialog, because a validation step can be run where no
    // progress is shown.
    EXPECT_FALSE(TWaitProcessDialog::IsCanceled()) << "no dialog, no cancel";
    TWaitProcessDialog::IncProgressPos();  // without a dialog: nothing
    EXPECT_EQ(TWaitProcessDialog::GetHidedPanel(), nullptr);

    // Set after cancelled has been written, and read by the waiting thread as the sign that the
    // run is over.
    std::atomic<bool> done{false};
    bool cancelled = false;
    std::thread worker([&] {
        cancelled = ValidateProject(fProject, fErrors, vpmFull);
        done = true;
    });
    // Cancel is clicked inside the first progress step, while the worker waits for the UI thread,
    // so the worker's next check sees it however the threads are scheduled.
    bool clicked = false;
    QMetaObject::Connection onStep;
    const bool ended = WaitFor(
        [&] {
            // The worker's calls to the UI thread are carried out here. If this loop stood still,
            // the worker would wait and the run could not end.
            Dispatcher().ProcessMessages();
            QApplication::processEvents();
            TWaitProcessDialog* dialog = TWaitProcessDialog::Current();
            // The dialog is made during the run, so each turn looks for it and connects once, when
            // it first appears.
            if (dialog && !onStep) {
                onStep = QObject::connect(
                    dialog->Page()->LoadPercentProgress(), &QProgressBar::valueChanged, [&clicked, dialog](int value) {
                        // Acts on the first value above 0 only. The start value 0 is no progress
                        // yet, and later steps must not click again.
                        if (clicked || value <= 0) return;
                        EXPECT_NE(TWaitProcessDialog::GetHidedPanel(), nullptr);
                        dialog->Page()->btnLoadPercentCancel()->click();
                        EXPECT_FALSE(dialog->Page()->btnLoadPercentCancel()->isEnabled()) << "disabled at once";
                        clicked = true;
                    });
            }
            return done.load();
        },
        ReadinessBound(), 2);
    ASSERT_TRUE(ended) << "the validation on the worker did not end";
    // After the join the worker has finished with cancelled, so it can be read without a lock.
    worker.join();
    EXPECT_TRUE(clicked);
    // The cancel reaches the caller as the return value, the counterpart to the false of the
    // completed runs above.
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(TWaitProcessDialog::Current(), nullptr);
}

}  // namespace
}  // namespace cvp::test
