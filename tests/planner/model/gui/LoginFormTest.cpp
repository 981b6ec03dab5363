// The start dialog against the stand-in: login with the history file, a failed login, handing a
// project to the main window, creating a project for a facility (checked by the project
// validation afterwards) and cancelling the creation, the password pre-fill and the close guard.
#include "tests/infosystem/OstrandFixture.h"

#include "infosystem/uQsExceptionManager.h"
#include "infosystem/uQsObjectList.h"
#include "planner/kit/BaseStyledDialog.h"
#include "planner/kit/CvP.Common.SearchTree.h"
#include "planner/kit/KitTestApp.h"
#include "planner/kit/ProjectTreeImages.h"
#include "planner/kit/StyledDialogs.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/gui/CvP.App.ProjectValidator.h"
#include "planner/model/gui/CvP.GUI.LoginForm.h"
#include "planner/model/CvP.Util.ValidateProjectErrorTable.h"
#include "planner/model/gui/LoadPercentPage.h"
#include "platform/Dispatcher.h"
#include "platform/IniFile.h"
#include "platform/ProtectedData.h"
#include "support/Artefacts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace cvp::test {
using enum TTabType;
namespace {

// Drives the start dialog through logins against the fixture's server and checks which page it
// shows and what it stores, posts and creates. A test opens the dialog, clicks its buttons and
// lets Pump turn the event loops until the awaited page or message appears, because the work
// behind a click ends later. SetUp installs the hooks that fill Shown with styled-dialog texts and
// Posted with messages for the main window. LogIn is the common way to the project page, from
// which choosing, creating and cancelling start. The history file is removed before each test, so
// a remembered server comes only from the test itself.
class LoginFormTest : public OstrandTest {
protected:
    // The dialog has to make the connection itself, so the fixture does not connect in advance.
    // The test that opens a dialog in tmProject calls Connect() explicitly.
    bool ConnectOnSetUp() const override { return false; }
    void SetUp() override {
        // Qt reads the platform name while the application object is constructed, so the variable
        // must be set before EnsureApplication. An application that already exists keeps its
        // platform.
        if (!QApplication::instance()) qputenv("QT_QPA_PLATFORM", "offscreen");
        EnsureApplication();
        OstrandTest::SetUp();
        // A history left by an earlier test would fill the address list that the first test
        // expects empty. A missing file is no error here.
        std::filesystem::remove(TOstrandPasswordDialog::HistoryFileName());
        // Records the first message of a styled dialog and answers 0 in place of a user. A dialog
        // without messages still adds an empty string, so Shown grows with each dialog run.
        SetStyledDialogRunner([this](TBaseStyledDialogForm& d) {
            Shown.push_back(d.StyledOptions().Messages.empty() ? "" : d.StyledOptions().Messages.front());
            return 0;
        });
        fMain = std::make_shared<TMessageReceiver>([this](const TPostedMessage& m) { Posted.push_back(m); });
        SetLoginMainReceiver(fMain);
    }
    void TearDown() override {
        // The runner captures this fixture, so it is taken out before the fixture goes away.
        SetStyledDialogRunner(nullptr);
        OstrandTest::TearDown();
    }
    // Runs the event loops until the condition holds (false after 30 s).
    bool Pump(const std::function<bool()>& done) {
        // The steady clock keeps the limit at 30 seconds even if the system time is changed during
        // the run.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The condition is tested before the first turn, so one that already holds returns true
        // without processing an event.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            // Two queues need turning on this thread: the dispatcher's own messages and Qt's
            // events. With just one of them, a result delivered through the other would not arrive
            // and the wait would time out.
            Dispatcher().ProcessMessages();
            QApplication::processEvents();
            // Gives other threads time to run instead of spinning at full load.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Fills the three fields without clicking, so a test can look at the OK button between typing
    // and logging in.
    void TypeLogin(TOstrandPasswordDialog& d, const std::string& password) {
        d.cbURL->setEditText(QString::fromStdString(fServer->BaseUrl()));
        d.edtUser->setEditText(QString::fromStdString(fServer->User()));
        d.edtPassword->setText(QString::fromStdString(password));
    }
    void LogIn(TOstrandPasswordDialog& d) {
        d.Open("");
        TypeLogin(d, fServer->Password());
        d.btnOK->click();
        // The project page is the sign of a finished login. On a timeout the last styled-dialog
        // text is printed, which usually names the cause.
        ASSERT_TRUE(Pump([&] { return d.TabType() == ttProject; })) << (Shown.empty() ? "" : Shown.back());
    }
    QTreeWidgetItem* Node(TOstrandPasswordDialog& d, const QString& text) {
        // Looks through all levels of the tree for the whole text. With several matches the first
        // is returned, with none a null pointer that the caller has to check.
        auto items = d.SearchTree->Tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return items.empty() ? nullptr : items.front();
    }
    TQsObject* ProjectNamed(const std::string& name) {
        // Asks for the projects below the project list object instead of reading the dialog's
        // combo box, so a test can tell a project that exists from one that is merely displayed.
        const auto projects = TQsCache::SearchUnder(ModelObject("oVEprojectList")->guidText(), "projectVE");
        for (TQsObject* p : projects->list())
            if (p->name() == name) return p;
        return nullptr;
    }
    int CountBelow(TQsObject* root, const char* cls) {
        return GetObjectListByRootAndClass(root->guidText(), ModelClsGuid(cls))->count();
    }

    std::vector<std::string> Shown;
    std::vector<TPostedMessage> Posted;
    // Held by the fixture so that the receiver exists for as long as a test's dialogs may post to
    // it.
    std::shared_ptr<TMessageReceiver> fMain;
};

const char* const kDemoProject = "Проект ВЭ ИР-50 (демонстрационный)";
// Matched as whole text in the tree and also passed to NewProjectName, from which the tests derive
// the name of the project they create.
const char* const kIR50 = "ЯРОО «Исследовательский реактор ИР-50»";

TEST_F(LoginFormTest, LoginListsTheProjectsAndRemembersTheServer) {
    TOstrandPasswordDialog d(tmLogin);
    d.Open("");
    EXPECT_EQ(d.TabType(), ttAuth);
    EXPECT_EQ(d.cbURL->count(), 0) << "an empty history";
    // Three spaces are not an empty string, so this shows that the button's check treats blanks as
    // no password.
    TypeLogin(d, "   ");
    EXPECT_FALSE(d.btnOK->isEnabled()) << "a blank password";
    TypeLogin(d, fServer->Password());
    EXPECT_TRUE(d.btnOK->isEnabled());
    d.btnOK->click();
    // The click changes the page at once, while the login's result comes through the event loops.
    // That is why this line needs no Pump and the next one does.
    EXPECT_EQ(d.TabType(), ttLoading);
    ASSERT_TRUE(Pump([&] { return d.TabType() == ttProject; }));
    // findText returns -1 for a missing entry, so 0 or more means that the project is listed.
    EXPECT_GE(d.cbProject->findText(QString::fromUtf8(kDemoProject)), 0);
    EXPECT_TRUE(d.btnOK->isEnabled());

    // Read from the file and not from the dialog, which proves that a successful login has already
    // written the history while the dialog is still open.
    TIniFile ini(TOstrandPasswordDialog::HistoryFileName());
    EXPECT_EQ(ini.ReadString("System", "Url", ""), fServer->BaseUrl());
    EXPECT_EQ(ini.ReadString("System", "User", ""), fServer->User());
    EXPECT_EQ(ini.ReadSection("UrlList"), std::vector<std::string>{fServer->BaseUrl()});

    // The next dialog starts from the history; the same address in other letter case adds nothing.
    TOstrandPasswordDialog next(tmLogin);
    next.Open("");
    EXPECT_EQ(next.cbURL->currentText().toStdString(), fServer->BaseUrl());
    EXPECT_EQ(next.edtUser->currentText().toStdString(), fServer->User());
    // The upper-case address differs from the stored one in letters only. RememberHistory must
    // find it as the same entry, so the count stays 1 instead of becoming 2.
    next.cbURL->setEditText(QString::fromStdString(fServer->BaseUrl()).toUpper());
    next.RememberHistory();
    EXPECT_EQ(next.cbURL->count(), 1);
}

TEST_F(LoginFormTest, AFailedLoginShowsTheErrorAndExitStillSavesThePair) {
    TOstrandPasswordDialog d(tmLogin);
    d.Open("");
    TypeLogin(d, "wrong password");
    d.btnOK->click();
    // Waits for the error dialog and not for a page, since the login page alone would not tell a
    // failure from a login that has not started.
    ASSERT_TRUE(Pump([&] { return !Shown.empty(); }));
    EXPECT_EQ(d.TabType(), ttAuth);
    // rfind with start position 0 can match only at the beginning, so the result 0 means "starts
    // with". The rest of the text depends on the server's answer and is left open.
    EXPECT_EQ(Shown[0].rfind("Произошла ошибка при подключении к источнику\x1F\n", 0), 0u) << Shown[0];
    EXPECT_FALSE(std::filesystem::exists(TOstrandPasswordDialog::HistoryFileName())) << "not saved on failure";

    // Calls the handler directly. Leaving the dialog writes the address and user although the
    // login failed, so the file that was absent above exists now.
    d.btnCancelClick();  // "Выход"
    TIniFile ini(TOstrandPasswordDialog::HistoryFileName());
    EXPECT_EQ(ini.ReadString("System", "Url", ""), fServer->BaseUrl());
    EXPECT_EQ(ini.ReadSection("UserList"), std::vector<std::string>{fServer->User()});
}

TEST_F(LoginFormTest, TheChosenProjectGoesToTheMainWindowForItsCheck) {
    TOstrandPasswordDialog d(tmLogin);
    LogIn(d);
    // Selected by text, because the position in the list depends on which other projects the
    // server holds.
    d.cbProject->setCurrentIndex(d.cbProject->findText(QString::fromUtf8(kDemoProject)));
    d.btnOK->click();
    ASSERT_TRUE(Pump([&] { return !Posted.empty(); }));
    // An existing project is posted for validation first. A project just created in the dialog is
    // posted with LoadProject instead, as the creation test shows.
    EXPECT_EQ(Posted[0].Msg, LoginMessage::ValidateProject);
    // The message carries the object's address as an integer, so it is cast back before use and
    // compared with the dialog's own selection below.
    auto* project = reinterpret_cast<TQsObject*>(Posted[0].WParam);
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(IsModelObject(project, "oVEProject"));
    // The dialog's mode travels in the bits above the lowest 16 of LParam, and the shift drops
    // those lower bits.
    EXPECT_EQ(Posted[0].LParam >> 16, tmLogin);
    EXPECT_EQ(d.SelectedProjectObj(), project);
}

TEST_F(LoginFormTest, MissingConstantsAndConnectionErrorsAreWorded) {
    // Three entries test the merging: the first has classes and objects but an empty attribute
    // list, the second has no RequiredConsts and is passed over, the third adds one attribute. The
    // result is ordered classes, attributes, objects, whichever entry a name came from.
    const TQsJson detail = TQsJson::parse(R"([{"RequiredConsts":{"Classes":["YAROO","Room"],"Attributes":[],
        "Objects":["OIAE"]}}, {"Other":1}, {"RequiredConsts":{"Attributes":["site"]}}])");
    EXPECT_EQ(MissingConstsText(detail), "[Классы] YAROO, Room\r\n[Атрибуты] site\r\n[Объекты] OIAE");
    // No names at all give an empty text, without headings for the empty groups.
    EXPECT_EQ(MissingConstsText(TQsJson::parse(R"([{"RequiredConsts":{}}])")), "");

    // Builds an error message with the missing names attached as a detail, the form in which
    // LoginErrorText has to recognise them.
    const std::string message = TQsExceptionManager::AddDetail(
        TQsExceptionManager::MakeExceptionMessage(QsErrorCode::RequiredConstsMissing, "Ошибка", "нет констант"),
        "RequiredConsts", TQsJson::parse(R"({"Objects":["oVEprojectList"]})"));
    const std::string text = LoginErrorText(message);
    EXPECT_NE(text.find(":\r\n[Объекты] oVEprojectList\r\nСкорее всего"), std::string::npos) << text;
    // A message without such a code or detail is kept whole behind the general heading.
    EXPECT_EQ(LoginErrorText("сервер не отвечает"),
              "Произошла ошибка при подключении к источнику\x1F\nсервер не отвечает");
}

TEST_F(LoginFormTest, ANewProjectIsMadeCompleteForTheChosenFacility) {
    TOstrandPasswordDialog d(tmLogin);
    LogIn(d);
    d.btnAddProject->click();
    EXPECT_EQ(d.TabType(), ttNewProject);
    // The cancel button is locked from the click until the tree's items arrive, so both states are
    // checked around the wait.
    EXPECT_FALSE(d.btnCancel->isEnabled()) << "while the tree loads";
    ASSERT_TRUE(Pump([&] { return d.SearchTree->Tree->topLevelItemCount() > 0; }));
    EXPECT_TRUE(d.btnCancel->isEnabled());
    EXPECT_EQ(d.SearchTree->Tree->topLevelItemCount(), 2);

    QTreeWidgetItem* facility = Node(d, QString::fromUtf8(kIR50));
    ASSERT_NE(facility, nullptr);
    d.SearchTree->Tree->setCurrentItem(facility);
    EXPECT_TRUE(d.btnOK->isEnabled());
    // Choosing the building is refused and the current item goes back to the facility. The
    // facility must therefore be selected first, or there would be nothing to return to.
    d.SearchTree->Tree->setCurrentItem(Node(d, QStringLiteral("Здание 102 (спецкорпус)")));
    EXPECT_EQ(d.SearchTree->Tree->currentItem(), facility) << "a building cannot be chosen";
    // The list shows the project tree's pictures by the items' image index, as the main window does.
    EXPECT_EQ(d.SearchTree->Images(), &ProjectTreeImages());
    // The dialog is shown and its events are processed so that the layout is settled before the
    // picture is taken.
    d.show();
    QApplication::processEvents();
    d.grab().save(QString::fromStdString(test::ArtefactPath("cvp/login-new-project.png").string()));

    // A year set by hand, so that the value read from the project below is known to come from this
    // field.
    d.SpinDate->setValue(2031);
    d.btnOK->click();
    EXPECT_EQ(d.TabType(), ttLoadingPercent);
    // Creation ends by returning to the project page, where the new project is already selected.
    ASSERT_TRUE(Pump([&] { return d.TabType() == ttProject; })) << (Shown.empty() ? "" : Shown.back());
    const std::string name = NewProjectName(kIR50);
    EXPECT_EQ(d.NewPrjName(), name);
    EXPECT_EQ(d.cbProject->currentText().toStdString(), name);

    TQsObject* project = ProjectNamed(name);
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(IsModelObject(project->GetQsObjectLink(ModelAttGuid("projectObjectVE")), "yarooIR50"));
    EXPECT_EQ(QsVariantToText(project->GetValue(ModelAttGuid("ExecuteDateVE"))), "2031");
    // The part of a building counts as a solution of its own, so two buildings and one part make
    // 3.
    EXPECT_EQ(CountBelow(project, "buildingDesignSolutions"), 3) << "two buildings and the part of one";
    EXPECT_EQ(CountBelow(project, "folderMark"), 5);
    EXPECT_EQ(CountBelow(project, "roomDesignSolutions"), 7);

    // The project made passes its own check unchanged.
    TValidateProjectErrorTable errors;
    // The return value tells whether the run was cancelled, not whether errors were found. Errors
    // are therefore read from the table, and each row becomes a failure with its text.
    EXPECT_FALSE(ValidateProject(project, errors, vpmFast));
    for (const auto& row : errors.List()) ADD_FAILURE() << row.Text;
    // Validation creates missing room solutions, so a count that is still 7 shows that the
    // creation had left none out.
    EXPECT_EQ(CountBelow(project, "roomDesignSolutions"), 7);

    // The project just made is loaded without the check.
    d.btnOK->click();
    ASSERT_TRUE(Pump([&] { return !Posted.empty(); }));
    EXPECT_EQ(Posted[0].Msg, LoginMessage::LoadProject);
    EXPECT_EQ(reinterpret_cast<TQsObject*>(Posted[0].WParam), project);
}

TEST_F(LoginFormTest, ACancelledCreationDeletesTheProjectItMade) {
    TOstrandPasswordDialog d(tmLogin);
    LogIn(d);
    d.btnAddProject->click();
    ASSERT_TRUE(Pump([&] { return d.SearchTree->Tree->topLevelItemCount() > 0; }));
    d.SearchTree->Tree->setCurrentItem(Node(d, QString::fromUtf8(kIR50)));
    d.btnOK->click();
    // The progress page exists once the creation has been started by the click above, so its
    // button can be fetched only now.
    QPushButton* cancel = d.PageLoadingPercent->btnLoadPercentCancel();
    // Waiting for a value above 1 makes sure that the work is under way, so the cancel interrupts
    // a running creation.
    ASSERT_TRUE(Pump([&] { return d.PageLoadingPercent->LoadPercentProgress()->value() > 1; }));
    cancel->click();
    EXPECT_FALSE(cancel->isEnabled());
    // A cancelled creation goes back to the facility choice, not to the project page that a
    // finished one reaches.
    ASSERT_TRUE(Pump([&] { return d.TabType() == ttNewProject; }));
    EXPECT_TRUE(Shown.empty()) << Shown.front();
    // The project must be gone both from the object tree and from the project info list. An entry
    // left in either would keep the name occupied.
    EXPECT_EQ(ProjectNamed(NewProjectName(kIR50)), nullptr);
    EXPECT_FALSE(ProjectInfoList().Exist(NewProjectName(kIR50)));
    // A name in use gets a space and a number, here " 1", while a free name comes back unchanged.
    EXPECT_EQ(d.UniqueProjectName(kDemoProject), std::string(kDemoProject) + " 1");
    EXPECT_EQ(d.UniqueProjectName("Новый"), "Новый");
}

TEST_F(LoginFormTest, TheNewProjectAndProgressPagesAreMadeWhenFirstShownAndWorkThen) {
    // Neither the loading splash nor a login makes them.
    auto expectUnmade = [](TOstrandPasswordDialog& d, const char* what) {
        EXPECT_EQ(d.PageNewProject, nullptr) << what;
        EXPECT_EQ(d.PageLoadingPercent, nullptr) << what;
        EXPECT_EQ(d.PageMain->count(), 3) << what << ": login, project and loading pages";
    };
    // The loading splash is a shared dialog reached through PasswordDialog(), so it is checked and
    // closed before the test builds its own dialogs.
    PasswordDialogShowLoading(2);
    ASSERT_NE(PasswordDialog(), nullptr);
    expectUnmade(*PasswordDialog(), "loading");
    PasswordDialogClose();
    {
        TOstrandPasswordDialog login(tmLogin);
        login.Open("");
        expectUnmade(login, "login");
    }

    TOstrandPasswordDialog d(tmLogin);
    LogIn(d);
    d.btnAddProject->click();
    // The click creates the page and makes it current in the same call, before the facilities have
    // loaded.
    ASSERT_NE(d.PageNewProject, nullptr);
    EXPECT_EQ(d.PageMain->currentWidget(), d.PageNewProject);
    EXPECT_EQ(d.SpinDate->value(), QDate::currentDate().year());
    ASSERT_TRUE(Pump([&] { return d.SearchTree->Tree->topLevelItemCount() > 0; }));
    // Only a facility enables "Далее": the tree's focus reaches the dialog.
    d.SearchTree->Tree->setCurrentItem(Node(d, QString::fromUtf8(kIR50)));
    EXPECT_TRUE(d.btnOK->isEnabled());
    d.btnCancel->click();
    EXPECT_EQ(d.TabType(), ttProject);

    TOstrandPasswordDialog progress(tmLogin);
    // Switching the page directly is enough to create it, without a login or a running creation.
    progress.SetTabType(ttLoadingPercent);
    ASSERT_NE(progress.PageLoadingPercent, nullptr);
    EXPECT_EQ(progress.PageMain->currentWidget(), progress.PageLoadingPercent);
    // Checked before the click as well, so the true below can come only from the button.
    EXPECT_FALSE(progress.CancelOperation());
    progress.PageLoadingPercent->btnLoadPercentCancel()->click();
    EXPECT_TRUE(progress.CancelOperation()) << "the progress page's cancel reaches the task's flag";
}

TEST_F(LoginFormTest, AFailedCreationLeavesNoHalfProject) {
    TOstrandPasswordDialog d(tmLogin);
    LogIn(d);
    // A contract text that cannot be sent fails the creation after the project object exists.
    const std::string yaroo = ModelObject("yarooIR50")->guidText();
    // The bytes FF and FE are not valid UTF-8. The contract text is the last argument and the only
    // bad one, so the failure is tied to it and not to the facility, name or year.
    EXPECT_ANY_THROW(d.CreateNewProject(yaroo, "Проект с ошибкой", 2030, std::string("\xff\xfe")));
    EXPECT_EQ(ProjectNamed("Проект с ошибкой"), nullptr);
    EXPECT_FALSE(ProjectInfoList().Exist("Проект с ошибкой"));
}

TEST_F(LoginFormTest, ASealedPasswordIsPrefilledOnlyOnTheLoginPage) {
    auto store = [](const std::string& bytes) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and the next dialog reads complete contents. Binary mode keeps the sealed
        // bytes unchanged.
        std::ofstream(StoredPasswordFileName(), std::ios::binary | std::ios::trunc) << bytes;
    };
    const std::string sealed = ProtectData("из хранилища");
    EXPECT_EQ(sealed.find("из хранилища"), std::string::npos) << "never in clear text";
    store(sealed);
    TOstrandPasswordDialog login(tmLogin);
    login.Open("");
    EXPECT_EQ(login.edtPassword->text(), QStringLiteral("из хранилища"));

    std::string damaged = sealed;
    // Flips a single bit in the middle, so the length stays right and only the content is wrong.
    damaged[damaged.size() / 2] ^= 0x20;
    // Three kinds of bad file: one changed bit, the last byte missing, and a password that was
    // stored without being sealed. None of them may reach the field.
    for (const std::string& bad : {damaged, sealed.substr(0, sealed.size() - 1), std::string("из хранилища")}) {
        store(bad);
        TOstrandPasswordDialog other(tmLogin);
        other.Open("");
        EXPECT_TRUE(other.edtPassword->text().isEmpty()) << "a blob that does not open fills nothing";
    }

    // The good blob is stored again, so the empty field below is due to the dialog's mode and not
    // to a damaged file.
    store(sealed);
    Connect();
    TOstrandPasswordDialog project(tmProject);
    project.Open(kDemoProject);
    EXPECT_TRUE(project.edtPassword->text().isEmpty());
    ASSERT_TRUE(Pump([&] { return project.TabType() == ttProject; })) << (Shown.empty() ? "" : Shown.back());
    EXPECT_EQ(project.cbProject->currentText(), QString::fromUtf8(kDemoProject));
    // The stored password would otherwise be filled into the login dialogs of later tests.
    std::filesystem::remove(StoredPasswordFileName());
}

TEST_F(LoginFormTest, TheButtonsSitCentredInsideTheDialogOnEveryPage) {
    TOstrandPasswordDialog d(tmLogin);
    auto expectCentred = [&](const char* page) {
        const QRect ok = d.btnOK->geometry(), cancel = d.btnCancel->geometry();
        EXPECT_GE(ok.left(), 0) << page;
        EXPECT_LE(cancel.right(), d.width()) << page;
        // Compares the middle of the button pair with the middle of the dialog. QRect::right() is
        // one less than left plus width, so a pair from 100 to 299 in a dialog 400 wide gives
        // 199.5 against 200, within the tolerance of 1.
        EXPECT_NEAR((ok.left() + cancel.right()) / 2.0, d.width() / 2.0, 1) << page;
    };
    d.Open("");  // placed before the dialog is ever shown
    expectCentred("login");
    LogIn(d);
    expectCentred("project");
}

TEST_F(LoginFormTest, TheUserCannotCloseTheDialogWhileItWorks) {
    TOstrandPasswordDialog d(tmLogin);
    // The page alone decides whether closing is refused, so the test sets pages directly and needs
    // no login.
    d.SetTabType(ttAuth);
    EXPECT_FALSE(d.close());
    d.SetTabType(ttLoading);
    EXPECT_FALSE(d.close());
    d.SetTabType(ttProject);
    EXPECT_TRUE(d.close());
    // The new project's page refuses it too; Escape leaves the dialog there as on every page.
    d.show();
    d.SetTabType(ttNewProject);
    EXPECT_FALSE(d.close());
    ASSERT_TRUE(d.isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Delivered straight to the dialog, so the result does not depend on which widget has the
    // keyboard focus.
    QApplication::sendEvent(&d, &escape);
    EXPECT_FALSE(d.isVisible()) << "Escape did not leave the new project's page";
}

}  // namespace
}  // namespace cvp::test
