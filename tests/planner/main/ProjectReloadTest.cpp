// The main window against the stand-in's demo project around a reload of the project model: the
// fast and the full update and a new load of the project, each with the demo TK variant open in
// its chapter-3 frame and a row of its tables ticked. The holders of the old model let go of it,
// the variant comes back in its frame after an update, and opens again after a new load.
#include "tests/planner/main/PlannerDemoFixture.h"

#include "planner/kit/BaseStyledDialog.h"
#include "planner/kit/CvP.App.Settings.h"
#include "planner/main/CvP.GUI.Main.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/gui/CvP.App.ProjectValidator.h"
#include "planner/model/gui/CvP.GUI.LoginForm.h"
#include "planner/model/CvP.App.TableManager.h"
#include "planner/model/CvP.Util.ValidateProjectErrorTable.h"
#include "planner/reports/CvP.GUI.WorkFrameChapter3.h"
#include "planner/views/CvP.APP.Room.h"
#include "planner/views/CvP.GUI.TableElements.h"
#include "planner/views/CvP.GUI.TablePages.h"
#include "planner/views/CvP.GUI.TableSelected.h"
#include "platform/Dispatcher.h"
#include "workspace/uCustomRoom.h"
#include "tests/planner/main/MainTestApp.h"
#include "tests/support/EnabledStates.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace cvp::test {
namespace {

enum class TReload { FastUpdate, FullUpdate, LoadAgain };

class ProjectReloadTest : public TDemoMainWindowTest, public ::testing::WithParamInterface<TReload> {
protected:
    void SetUp() override {
        TDemoMainWindowTest::SetUp();
        // The demo's TK variant, before the check adds the room solutions the demo lacks.
        fVariantPath = DemoVariantPath();
        ASSERT_NO_FATAL_FAILURE(CheckTheProject());
        // The notice of a finished update and any other styled dialog are answered at once.
        MakeTheWindow();
        ASSERT_FALSE(fVariantPath.empty());
    }
    // The tree path of the demo room's first TK variant, read from a model of its own.
    static std::string DemoVariantPath() {
        TCvPProject project(ModelObject("oVEProject"));
        for (const auto& b : project.Buildings())
            if (b->Obj() == ModelObject("prjBld101") && !b->Floors().Empty() && !b->Floors()[0]->Rooms().Empty()) {
                TCvPRoom* room = b->Floors()[0]->Rooms()[0];
                if (room->TKFlows().Empty()) return {};
                return project.Name() + "\\" + b->Name() + "\\" + b->Floors()[0]->Name() + "\\" + room->Name() +
                       "\\Разделы технологического паспорта\\" + ModelObject("oVEHandbookTKStagePWasteStream")->name() +
                       "\\" + room->TKFlows()[0]->Name();
            }
        return {};
    }
    // The notice of a finished update has come.
    bool Noticed() const {
        return std::any_of(Dialogs.begin(), Dialogs.end(),
                           [](const std::string& t) { return t.find("успешно завершено") != std::string::npos; });
    }
    TCvPObject* CurrentObject() const { return TProjectTreeFrame::NodeObject(fForm->CurrentProjectNode()); }
    // The variant is the current node, its frame is shown and its tables are those of the model
    // the node points into.
    bool VariantShown() const {
        return fForm->CurrentProjectNode() && fForm->Tree()->CurrentPath() == fVariantPath &&
               fForm->WorkFrame() == ntFlowStream && CurrentObject() &&
               Chapter3()->Pages()->TKFlow() == CurrentObject() && Chapter3()->Pages()->Pages()->count() > 2;
    }
    // The variant's section, where locating a stored path stops (a TK variant is never opened by it).
    std::string SectionPath() const { return fVariantPath.substr(0, fVariantPath.rfind('\\')); }
    bool SectionShown() const {
        return fForm->Tree()->CurrentPath() == SectionPath() && fForm->WorkFrame() == ntSectionsTKDemountElem &&
               fForm->Tree()->FocusedNode() && fForm->Tree()->FocusedNode()->childCount() > 0;
    }
    // The user clicks the variant below its focused section.
    void ClickVariant() {
        QTreeWidgetItem* section = fForm->Tree()->FocusedNode();
        ASSERT_TRUE(section);
        QTreeWidgetItem* variant = nullptr;
        for (int i = 0; i < section->childCount(); ++i)
            if (fVariantPath == fForm->Tree()->GetTreePathByNode(section->child(i), '\\')) variant = section->child(i);
        ASSERT_TRUE(variant) << "no variant below " << fForm->Tree()->CurrentPath();
        fForm->Tree()->FocusNode(variant);
        ASSERT_TRUE(Pump([&] { return VariantShown(); })) << fForm->Tree()->CurrentPath();
    }
    void OpenVariant() {
        fForm->Tree()->Locate(fVariantPath);
        ASSERT_TRUE(Pump([&] { return SectionShown(); })) << fForm->Tree()->CurrentPath();
        ClickVariant();
    }
    // Ticks the first element row of the first page that has one.
    void TickARow() {
        TTablePagesFrame& pages = *Chapter3()->Pages();
        for (int k = 0; k < pages.Pages()->count(); ++k) {
            auto* frame = qobject_cast<TTableElementsFrame*>(pages.Pages()->widget(k));
            QTreeWidget* grid = frame ? frame->Grid() : nullptr;
            if (frame == static_cast<TTableElementsFrame*>(pages.SelectedFrame()) || !grid ||
                grid->topLevelItemCount() == 0 || grid->topLevelItem(0)->childCount() == 0)
                continue;
            grid->topLevelItem(0)->child(0)->setCheckState(TTableElementsFrame::ColCheck, Qt::Checked);
            ASSERT_EQ(pages.SelectedCount(), 1);
            return;
        }
        FAIL() << "no element row in the variant's tables";
    }

    std::string fVariantPath;
};

TEST_P(ProjectReloadTest, TheOldModelIsLetGoAndTheVariantOpensAgainInTheNewOne) {
    LoadProject();
    OpenVariant();
    TickARow();
    TTablePagesFrame& pages = *Chapter3()->Pages();
    const int pageCount = pages.Pages()->count();

    switch (GetParam()) {
        case TReload::FastUpdate:
        case TReload::FullUpdate:
            fForm->StartCheckProject(GetParam() == TReload::FullUpdate ? TValidateProjectMode::vpmFull
                                                                       : TValidateProjectMode::vpmFast);
            // The update ends with its notice; the tree comes back and the user's place with it:
            // the variant, in its frame, with the tables of the new model and nothing ticked.
            // (the tick of the old model's tables is gone with the reload).
            ASSERT_TRUE(Pump([&] { return Noticed() && pages.SelectedCount() == 0 && VariantShown(); }))
                << "the user's place was not found again: " << fForm->Tree()->CurrentPath();
            EXPECT_EQ(pages.Pages()->count(), pageCount);
            EXPECT_TRUE(CheckErrors.empty()) << CheckErrors.front();
            break;
        case TReload::LoadAgain:
            fForm->SetCaption("");
            Dispatcher().PostMessage(fForm->Receiver(), MainMessage::LoadProject);
            // The load locates the user's place, the variant's section.
            ASSERT_TRUE(Pump([&] { return Loaded() && SectionShown(); })) << fForm->Tree()->CurrentPath();
            EXPECT_EQ(pages.TKFlow(), nullptr) << "the pages still hold a variant of the freed model";
            EXPECT_EQ(pages.Pages()->count(), 0);
            EXPECT_EQ(pages.SelectedCount(), 0) << "a tick of the old model's tables";
            // The user clicks the variant again: its tables are those of the new model.
            ClickVariant();
            EXPECT_EQ(pages.Pages()->count(), pageCount);
            break;
    }
    TickARow();
}

// The user's place is kept when the user chooses it: a new login of the same window and a new
// start find it again, and neither the locating's steps nor the window's end replace it.
TEST_F(ProjectReloadTest, TheUsersPlaceIsKeptWhenChosenAndFoundAgainAtTheNextLogin) {
    LoadProject();
    EXPECT_EQ(CvPAppSettings().LastProjectNode(), "") << "the load chose nothing";
    OpenVariant();
    EXPECT_EQ(CvPAppSettings().LastProjectNode(), fVariantPath);

    fForm->SetCaption("");
    Dispatcher().PostMessage(fForm->Receiver(), MainMessage::LoadProject);
    ASSERT_TRUE(Pump([&] { return Loaded() && SectionShown(); })) << fForm->Tree()->CurrentPath();
    EXPECT_EQ(CvPAppSettings().LastProjectNode(), fVariantPath) << "the locating kept one of its steps";

    // A new start: a window of its own finds the place of the last one.
    fForm.reset();
    EXPECT_EQ(CvPAppSettings().LastProjectNode(), fVariantPath);
    fForm = std::make_unique<TCvPMainform>();
    LoadProject();
    ASSERT_TRUE(Pump([&] { return SectionShown(); })) << fForm->Tree()->CurrentPath();
}

// The demo's TK variant focused in the tree: the tree bar offers no command that does nothing.
TEST_F(ProjectReloadTest, AFocusedTKVariantLeavesTheTreeBarsEditAndDeleteDisabled) {
    LoadProject();
    OpenVariant();
    ASSERT_NE(dynamic_cast<TCvPTKFlow*>(fForm->Tree()->SelectedObj()), nullptr);
    EXPECT_FALSE(fForm->btnTreeEdit->isEnabled()) << "\"Изменить\" has nothing to do";
    EXPECT_FALSE(fForm->btnTreeDelete->isEnabled());
}

// The user disconnects, leaves the login page with Escape and asks for the fast update, then for
// "Добавить": the project's object went with the client's stores, so nothing holds it and no
// check runs; each says that there is no connection and offers it ("Отмена" pressed here).
TEST_F(ProjectReloadTest, AfterADisconnectionTheFastUpdateChecksNothing) {
    LoadProject();
    ASSERT_EQ(fForm->Tree()->ProjectObj(), ModelObject("oVEProject"));
    int loginPages = 0;
    QTimer escape;
    QObject::connect(&escape, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++loginPages;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(modal, &press);
        }
    });
    escape.start(20);
    fForm->Disconnect();
    escape.stop();
    EXPECT_EQ(loginPages, 1);
    ASSERT_FALSE(TQsAuth::GetInstance().Connected());
    EXPECT_EQ(fForm->Tree()->ProjectObj(), nullptr) << "the tree holds the project object of the cleared stores";

    int checks = 0;
    fForm->OnValidate = [&](TQsObject*, TValidateProjectErrorTable&, TValidateProjectMode) {
        ++checks;
        return TValidateOutcome::voDone;
    };
    Dialogs.clear();
    fForm->vpmFast->trigger();
    Pump([] { return true; });
    fForm->btnTreeAdd->trigger();
    Pump([] { return true; });
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(Dialogs, (std::vector<std::string>(2, TCvPMainform::kNotConnected)));
    EXPECT_FALSE(PasswordDialog()) << "the login opened though the user did not ask for it";
    // "Подключиться" opens the login page (left with Escape again).
    SetStyledDialogRunner([](TBaseStyledDialogForm&) { return 0; });
    loginPages = 0;
    escape.start(20);
    fForm->btnTreeAdd->trigger();
    escape.stop();
    EXPECT_EQ(loginPages, 1);
}

// The user chooses the project on the login dialog's project page: the dialog, the check with its
// progress window and the loading splash follow one another over a window that stays disabled, and
// the window is enabled once, with the tree there (each change of its state repaints all of it).
TEST_F(ProjectReloadTest, FromTheDialogToTheChosenProjectsTreeTheWindowIsDisabledOnce) {
    TEnabledRecorder recorder(*fForm);
    bool chosen = false;
    QTimer choose;
    QObject::connect(&choose, &QTimer::timeout, [&] {
        Dispatcher().ProcessMessages();  // the dialog's list of projects comes as a message
        TOstrandPasswordDialog* dialog = PasswordDialog();
        if (chosen || !dialog || !dialog->cbProject->isVisible() || dialog->cbProject->count() == 0) return;
        dialog->cbProject->setCurrentIndex(
            dialog->cbProject->findText(QString::fromStdString(ModelObject("oVEProject")->name())));
        chosen = true;
        dialog->btnOKClick();
    });
    choose.start(20);
    fForm->ChangeProject();
    choose.stop();
    ASSERT_TRUE(chosen);
    ASSERT_TRUE(Pump([&] { return Loaded() && fForm->isEnabled(); }));
    EXPECT_EQ(recorder.States, (std::vector<bool>{false, true}));
    EXPECT_TRUE(CheckErrors.empty()) << CheckErrors.front();
}

INSTANTIATE_TEST_SUITE_P(Reloads, ProjectReloadTest,
                         ::testing::Values(TReload::FastUpdate, TReload::FullUpdate, TReload::LoadAgain),
                         [](const ::testing::TestParamInfo<TReload>& info) {
                             switch (info.param) {
                                 case TReload::FastUpdate: return std::string("FastUpdate");
                                 case TReload::FullUpdate: return std::string("FullUpdate");
                                 case TReload::LoadAgain: return std::string("LoadAgain");
                             }
                             return std::string();
                         });

}  // namespace
}  // namespace cvp::test
