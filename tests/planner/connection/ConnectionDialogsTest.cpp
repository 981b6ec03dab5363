// The connection manager over a test "connectionSettings.ini", the password dialog and the
// input box; the bus carries the connection parameters as the authorisation would see them.
#include "planner/connection/uDefaultProjectSelector.h"
#include "planner/connection/uInputBox.h"
#include "planner/connection/uQsPasswordDlg.h"
#include "infosystem/uQsAuth.h"
#include "planner/kit/BaseStyledDialog.h"
#include "platform/DateTime.h"

#include "support/TempDir.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <fstream>
#include <gtest/gtest.h>

namespace cvp {
namespace {

// Qt needs a QApplication before the first widget is built and allows one per process, so later
// calls return early. argc and argv are static because QApplication keeps referring to them for as
// long as it lives, and nothing here deletes it.
void EnsureApplication() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_planner_connection";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// Stands in for the authorisation on the bus: records the parameters and answers as told.
class FakeAuth {
public:
    // The handlers are bound to this object, so the destructor takes it off the bus before its
    // fields go away. Tests create the fake before the manager that talks to it, so it is also
    // destroyed after it.
    FakeAuth() {
        MessageBus().Subscribe<TDefaultProjectSelectorConnectParamNotify>(this, &FakeAuth::OnParams);
        MessageBus().Subscribe<TExternalQsDisconectNotify>(this, &FakeAuth::OnDisconnect);
        MessageBus().Subscribe<TgvkQsUserNameRequest>(this, &FakeAuth::OnUser);
    }
    ~FakeAuth() { MessageBus().Unsubscribe(this); }

    // The reply to a connection attempt: Success and Error each send their own notification,
    // Nothing leaves the attempt without one. It can be changed between attempts on the same
    // manager.
    enum class Answer { Success, Error, Nothing } answer = Answer::Success;
    std::vector<TDefaultProjectSelectorConnectParamNotify> params;
    int disconnects = 0;
    // Starts as true, so a test expecting false passes only if the parameters arrived while window
    // was set and disabled.
    bool windowEnabledDuringAttempt = true;
    QWidget* window = nullptr;

private:
    // The window state is sampled before the reply goes out, because the reply may enable or close
    // the window. The reply is sent from within the handler, so no event loop is needed for it.
    void OnParams(TMessageBus2& bus, const TDefaultProjectSelectorConnectParamNotify& p) {
        params.push_back(p);
        if (window) windowEnabledDuringAttempt = window->isEnabled();
        if (answer == Answer::Success)
            bus.Send(TQsAuthConnectNotify{2});
        else if (answer == Answer::Error)
            bus.Send(TQsExceptionNotify{"failed"});
    }
    void OnDisconnect(TMessageBus2&, const TExternalQsDisconectNotify&) { ++disconnects; }
    // A request is answered in place, by filling the Value of the message passed by reference.
    void OnUser(TMessageBus2&, TgvkQsUserNameRequest& r) { r.Value = std::string("ivanov"); }
};

class ConnectionManager : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        file = dir / "connectionSettings.ini";
        // Styled dialogs go to this runner instead of waiting for a user: the text is kept in
        // errors and 0 is returned as the result. The lambda holds this, so TearDown must remove
        // it before the fixture is destroyed.
        SetStyledDialogRunner([this](TBaseStyledDialogForm& d) {
            errors.push_back(d.TextBox()->text().toStdString());
            return 0;
        });
    }
    void TearDown() override { SetStyledDialogRunner(nullptr); }

    void Write(const std::string& text) { std::ofstream(file) << text; }
    // Gives the raw text without TIniFile, so tests can check section headers and search the whole
    // file for something that must not be there.
    std::string Read() const {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Builds a new manager over whatever the file holds now, so Write has to come first. The
    // active name makes a connection count as connected without any attempt being made.
    std::unique_ptr<TformDefaultProjectSelector> Open(const std::string& active = "") {
        auto m = std::make_unique<TformDefaultProjectSelector>();
        m->SetSettingsFile(file);
        m->Init(active);
        return m;
    }
    // Date-times count in days, so subtracting 1 gives the same time yesterday.
    static std::string Stamp(int daysAgo) { return ConnectionTimeText(NowDateTime() - daysAgo); }

    test::TempDir dir;
    std::filesystem::path file;
    std::vector<std::string> errors;
};

TEST_F(ConnectionManager, MostRecentFirstAndMissingTimeOnTop) {
    // Five sections give four rows: [New] has no time and goes on top, then A (today), B (1 day)
    // and C (3 days). [b] differs from [B] only in letter case and gets no row of its own.
    Write("[B]\nbaseUrl=https://b\nlastSccessTime=" + Stamp(1) +
          "\n[A]\nbaseUrl=https://a\ndescription=Первый\n"
          "lastSccessTime=" +
          Stamp(0) + "\n[C]\nbaseUrl=https://c\nlastSccessTime=" + Stamp(3) + "\n[New]\n[b]\nbaseUrl=dup\n");
    auto m = Open();
    EXPECT_EQ(m->ListedNames(), (std::vector<std::string>{"New", "A", "B", "C"}));
    EXPECT_EQ(m->windowTitle(), QStringLiteral("Менеджер подключений"));
    EXPECT_EQ(m->FocusedName(), "New");
    EXPECT_EQ(m->RowUrlBase()->text(), QStringLiteral("https://")) << "default URL";
    // Changing the current row is enough to refill the card fields from that connection.
    m->GridProjects()->setCurrentRow(1);
    EXPECT_EQ(m->RowUrlBase()->text(), QStringLiteral("https://a"));
    EXPECT_EQ(m->RowDescription()->text(), QStringLiteral("Первый"));
}

TEST_F(ConnectionManager, SameTimeConnectionsAreAllListed) {
    // Both sections carry the identical stamp; a list keyed by time alone would keep just one of
    // them.
    const std::string t = Stamp(2);
    Write("[X]\nlastSccessTime=" + t + "\n[Y]\nlastSccessTime=" + t + "\n");
    auto m = Open();
    EXPECT_EQ(m->ListedNames().size(), 2u);
}

TEST_F(ConnectionManager, ButtonStatesFollowTheActiveConnection) {
    Write("[A]\nlastSccessTime=" + Stamp(0) + "\n[B]\nlastSccessTime=" + Stamp(1) + "\n");
    auto m = Open("A");
    ASSERT_EQ(m->FocusedName(), "A");
    EXPECT_FALSE(m->BtnConnect()->isEnabled());
    EXPECT_TRUE(m->BtnDisconnect()->isEnabled());
    EXPECT_FALSE(m->BtnDelete()->isEnabled());
    EXPECT_TRUE(m->RowUrlBase()->isReadOnly());
    EXPECT_EQ(m->InitialFocus(), m->BtnDisconnect());
    EXPECT_EQ(m->GridProjects()->item(0)->foreground().color(), QColor(0, 128, 0));
    // B is not the active connection, so each button state and the read-only flag checked above
    // turns round.
    m->GridProjects()->setCurrentRow(1);
    EXPECT_TRUE(m->BtnConnect()->isEnabled());
    EXPECT_FALSE(m->BtnDisconnect()->isEnabled());
    EXPECT_TRUE(m->BtnDelete()->isEnabled());
    EXPECT_FALSE(m->RowUrlBase()->isReadOnly());

    Write("");
    auto empty = Open();
    EXPECT_EQ(empty->FocusedName(), TformDefaultProjectSelector::kNoneName);
    EXPECT_FALSE(empty->BtnConnect()->isEnabled());
    EXPECT_FALSE(empty->BtnDisconnect()->isEnabled());
    EXPECT_FALSE(empty->BtnDelete()->isEnabled());
}

TEST_F(ConnectionManager, AddingChecksTheName) {
    Write("[Сервер]\nlastSccessTime=" + Stamp(1) + "\n");
    auto m = Open();
    std::string asked, caption;
    // Replaces the name prompt. value comes in holding the proposed name and goes out holding the
    // chosen one; returning true accepts it.
    m->AskName = [&](const std::string& prompt, std::string& value, const std::string& cap) {
        asked = prompt + "|" + value;
        caption = cap;
        value = "Новый";
        return true;
    };
    m->AddConnection();
    EXPECT_EQ(asked, "Имя подключения|Подключение 1");
    EXPECT_EQ(caption, "Введите имя для подключения");
    EXPECT_EQ(m->ListedNames().front(), "Новый");
    EXPECT_EQ(m->FocusedName(), "Новый");
    EXPECT_EQ(m->RowUrlBase()->text(), QStringLiteral("https://"));
    EXPECT_NE(Read().find("[Новый]"), std::string::npos);

    EXPECT_FALSE(m->AddConnectionNamed(""));
    // The comparison ignores letter case for Cyrillic too, so this name clashes with "Сервер".
    // Both refusals reach errors through the dialog runner, in call order, and add no row.
    EXPECT_FALSE(m->AddConnectionNamed("сЕРВЕР"));
    EXPECT_EQ(errors, (std::vector<std::string>{"Пустое имя для подключения запрещено!",
                                                "Подключение с именем \"сЕРВЕР\" уже существует!"}));
    EXPECT_EQ(m->ListedNames().size(), 2u);
}

TEST_F(ConnectionManager, DeletingErasesTheSectionButKeepsTheNameTaken) {
    Write("[A]\nbaseUrl=https://a\nlastSccessTime=" + Stamp(0) + "\n[B]\nlastSccessTime=" + Stamp(1) + "\n");
    auto m = Open();
    // Focus is on A here, as the more recent of the two.
    m->DeleteFocused();
    EXPECT_EQ(m->ListedNames(), (std::vector<std::string>{"B"}));
    EXPECT_EQ(Read().find("[A]"), std::string::npos);
    EXPECT_FALSE(m->AddConnectionNamed("a")) << "the same showing still knows the name";
}

TEST_F(ConnectionManager, CardEditsAreWrittenAtOnce) {
    Write("[A]\nlastSccessTime=" + Stamp(0) + "\n");
    auto m = Open();
    m->RowUrlBase()->setText("x");
    m->SetFocusedUrl("https://server:8443");
    m->SetFocusedDescription("Описание");
    // Read while the manager is still open, which shows that the edits do not wait for the window
    // to close.
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("A", "baseUrl", ""), "https://server:8443");
    EXPECT_EQ(ini.ReadString("A", "description", ""), "Описание");
}

TEST_F(ConnectionManager, ConnectSendsParamsAndRecordsSuccess) {
    // The stamp is five days old, so the check against the current time below can pass only if the
    // connection rewrote it.
    Write("[A]\nbaseUrl=https://a\nlastUserName=petrov\nlastSccessTime=" + Stamp(5) + "\n");
    FakeAuth auth;
    auto m = Open();
    auth.window = m.get();
    // "unset" differs from the expected password, so the later check also proves that the callback
    // ran.
    std::string shownUser, shownPassword = "unset";
    // user arrives with the stored lastUserName; what the callback leaves in both arguments is
    // what gets sent.
    m->AskCredentials = [&](std::string& user, std::string& password) {
        shownUser = user;
        shownPassword = password;
        user = "ivanov";
        password = "secret";
        return true;
    };
    m->show();
    m->ConnectFocused();
    EXPECT_EQ(shownUser, "petrov");
    EXPECT_EQ(shownPassword, "") << "the password is never pre-filled";
    ASSERT_EQ(auth.params.size(), 1u);
    EXPECT_EQ(auth.params[0].projectName, "A");
    EXPECT_EQ(auth.params[0].urlBase, "https://a");
    EXPECT_EQ(auth.params[0].userName, "ivanov");
    EXPECT_EQ(auth.params[0].pswd, "secret");
    EXPECT_FALSE(auth.windowEnabledDuringAttempt);
    EXPECT_FALSE(m->isVisible()) << "closed on success";
    EXPECT_EQ(m->result(), QDialog::Accepted);
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("A", "lastUserName", ""), "ivanov");
    double t = 0;
    ASSERT_TRUE(ParseConnectionTime(ini.ReadString("A", "lastSccessTime", ""), t));
    // A tolerance of 1/24 day is one hour.
    EXPECT_NEAR(t, NowDateTime(), 1.0 / 24);
    EXPECT_EQ(Read().find("secret"), std::string::npos) << "no password stored";
}

TEST_F(ConnectionManager, FailedOrUnansweredAttemptLeavesWindowUsable) {
    Write("[A]\nlastSccessTime=" + Stamp(0) + "\n");
    FakeAuth auth;
    auto m = Open();
    m->AskCredentials = [](std::string&, std::string& p) {
        p = "x";
        return true;
    };
    m->show();
    // Both attempts use one manager, so the second also shows that the first left it able to
    // connect again. With Nothing, ConnectFocused must return and restore the window although no
    // reply came.
    for (auto answer : {FakeAuth::Answer::Error, FakeAuth::Answer::Nothing}) {
        auth.answer = answer;
        m->ConnectFocused();
        EXPECT_TRUE(m->isEnabled());
        EXPECT_TRUE(m->isVisible());
    }
    EXPECT_EQ(auth.params.size(), 2u);
    // Cancelled credentials send nothing.
    m->AskCredentials = [](std::string&, std::string&) { return false; };
    m->ConnectFocused();
    EXPECT_EQ(auth.params.size(), 2u);
}

TEST_F(ConnectionManager, DisconnectClearsTheActiveConnection) {
    Write("[A]\nlastSccessTime=" + Stamp(0) + "\n");
    FakeAuth auth;
    // A is active from the start, so no connection attempt is needed before disconnecting. The
    // fake only counts the notification, so the manager clears its state without waiting for an
    // answer.
    auto m = Open("A");
    m->DisconnectActive();
    EXPECT_EQ(auth.disconnects, 1);
    EXPECT_EQ(m->ActiveProjectName(), "");
    EXPECT_TRUE(m->BtnConnect()->isEnabled());
    EXPECT_FALSE(m->BtnDisconnect()->isEnabled());
}

TEST(ConnectionTime, TextRoundTripsAndRejectsGarbage) {
    const double t = EncodeDateTime({2026, 12, 15, 19, 45, 7, 123});
    const std::string text = ConnectionTimeText(t);
    EXPECT_EQ(text, "2026-12-15 19:45:07.123");
    double back = 0;
    ASSERT_TRUE(ParseConnectionTime(text, back));
    // 1e-8 of a day is about 0.86 ms, so losing the 123 milliseconds would fail here.
    EXPECT_NEAR(back, t, 1e-8);
    // Among these, month 13 has the right shape but an impossible value, and the last one is a
    // date without a time.
    for (const char* bad : {"", "yesterday", "2026-13-01 00:00:00", "2026-12-15"})
        EXPECT_FALSE(ParseConnectionTime(bad, back)) << bad;
}

TEST(PasswordDialog, FieldsFocusAndKeys) {
    EnsureApplication();
    TformPasswordDlg dlg;
    dlg.Init("ivanov", "");
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Авторизация"));
    EXPECT_EQ(dlg.EdtPswd()->echoMode(), QLineEdit::Password);
    // With the user name known, the password is the next thing to type.
    EXPECT_EQ(dlg.InitialFocus(), dlg.EdtPswd());
    dlg.Init("", "");
    EXPECT_EQ(dlg.InitialFocus(), dlg.EdtUser());
    dlg.EdtUser()->setText("u");
    dlg.EdtPswd()->setText("p");
    // Emitting the signal stands in for the Enter key, so the dialog need not be shown or focused.
    // A result of 0 means it has not been accepted.
    emit dlg.EdtUser()->returnPressed();
    EXPECT_EQ(dlg.result(), 0) << "Enter in the user field only moves on";
    emit dlg.EdtPswd()->returnPressed();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.UserName(), "u");
    EXPECT_EQ(dlg.Password(), "p");
}

TEST(InputBox, OkOnlyWithAValue) {
    EnsureApplication();
    TInputBoxFrm box("Имя", "Подключение 1", "");
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Введите значение"));
    // The proposed value is selected, so typing replaces it.
    EXPECT_EQ(box.EdValue()->selectedText(), QStringLiteral("Подключение 1"));
    EXPECT_TRUE(box.BtnOK()->isEnabled());
    box.EdValue()->clear();
    EXPECT_FALSE(box.BtnOK()->isEnabled());
    // The text must come back before the click, since click() does nothing on a disabled button.
    box.EdValue()->setText("v");
    box.BtnOK()->click();
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_EQ(box.Value(), "v");
}

}  // namespace
}  // namespace cvp

namespace cvp {
namespace {

TEST(ConnectionDialogsRegistration, AuthorisationErrorsShowTheKitsMessageBox) {
    EnsureApplication();
    // Connects TQsAuth to the dialogs of this kit, so the message sent below ends in the styled
    // dialog runner, where its text and icon can be read.
    RegisterQsConnectionDialogs();
    std::string caption, text;
    bool errorIcon = false;
    SetStyledDialogRunner([&](TBaseStyledDialogForm& d) {
        caption = d.windowTitle().toStdString();
        text = d.TextBox()->text().toStdString();
        errorIcon = d.StyledOptions().IconType == sditError;
        return 0;
    });
    TQsAuth::GetInstance().ShowQsAuthExceptionMessage("plain failure");
    // The runner refers to local variables, so it is removed before the test returns. The hooks in
    // TQsAuth are cleared while the instance still exists, and the instance is freed last.
    SetStyledDialogRunner(nullptr);
    TQsAuth::SetMessageBox(nullptr);
    TQsAuth::SetDefaultConnectionManager(nullptr);
    TSingleton::FreeInstance<TQsAuth>();  // no login attempts from later cases of this program
    EXPECT_TRUE(errorIcon);
    EXPECT_NE(text.find("plain failure"), std::string::npos) << text;
}

}  // namespace
}  // namespace cvp
