// The window manager's close of the main window (WM_DELETE_WINDOW, as a window manager's close
// button sends it) while a long work's modal window blocks it, on the X server of the test run:
// the close is asked as any close during a long work, and carried out once the work has ended.
#include "planner/kit/BaseStyledDialog.h"
#include "planner/kit/LongWork.h"
#include "planner/kit/StyledDialogs.h"
#include "planner/main/CvP.GUI.Main.h"
#include "platform/Dispatcher.h"
#include "tests/infosystem/OstrandFixture.h"
#include "tests/planner/main/MainTestApp.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace cvp::test {
namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

// Sends the window manager's close request to the window.
void SendClose(QWidget& window) {
    xcb_connection_t* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window.winId());
    event.type = Atom(c, "WM_PROTOCOLS");
    event.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

// Processes events until done() holds, within the readiness bound.
bool Until(const std::function<bool()>& done) {
    return WaitFor(
        [&] {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            Dispatcher().ProcessMessages();
            return done();
        },
        ReadinessBound(), 1);
}

class BlockedCloseTest : public ::testing::Test {
protected:
    void SetUp() override {
        RedirectUserFolders();
        if (!QApplication::instance() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "xcb");
        EnsureApp();
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        SetStyledDialogRunner([this](TBaseStyledDialogForm& d) {
            Messages.push_back(d.StyledOptions().Messages.empty() ? "" : d.StyledOptions().Messages.front());
            return Answer;
        });
        fForm = std::make_unique<TCvPMainform>();
        fForm->winId();  // its window on the X server; not shown (its first show opens the login)
        QObject::connect(fForm.get(), &TCvPMainform::Closed, [this] { Closed = true; });
    }
    void TearDown() override {
        fForm.reset();
        SetStyledDialogRunner(nullptr);
    }
    std::unique_ptr<TCvPMainform> fForm;
    std::vector<std::string> Messages;
    int Answer = -1;
    bool Closed = false;
};

TEST_F(BlockedCloseTest, ACloseThatALongWorksModalWindowBlocksIsAskedAndCarriedOutOnceTheWorkHasEnded) {
    int cancels = 0;
    auto work = std::make_unique<TLongWork>("создание вариантов тех. паспорта", [&cancels] { ++cancels; });
    QDialog wizard;  // the batch wizard's run, or a report's notice
    wizard.setModal(true);
    wizard.show();
    ASSERT_TRUE(Until([&] { return QApplication::activeModalWidget() == &wizard; }));
    Answer = 0;  // "Да"
    SendClose(*fForm);
    ASSERT_TRUE(Until([&] { return !Messages.empty(); })) << "the close was dropped: no question";
    EXPECT_NE(Messages[0].find("Выполняется создание вариантов тех. паспорта."), std::string::npos) << Messages[0];
    EXPECT_EQ(cancels, 1) << "the work was not told to stop";
    EXPECT_FALSE(Closed) << "the window closed under the running work";
    wizard.close();
    work.reset();
    EXPECT_TRUE(Until([&] { return Closed; })) << "the window stayed once the work had ended";
}

// With no long work the window manager's close ends the window at once, asking nothing.
TEST_F(BlockedCloseTest, WithoutALongWorkTheCloseAsksNothing) {
    SendClose(*fForm);
    EXPECT_TRUE(Until([&] { return Closed; }));
    EXPECT_TRUE(Messages.empty());
}

}  // namespace
}  // namespace cvp::test
