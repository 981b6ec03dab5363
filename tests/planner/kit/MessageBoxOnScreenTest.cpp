// The styled message boxes as a user meets them on a small screen: shown by the front end's own
// modal run, each fits the free area of the screen it shows on, its text wrapped there and whole,
// and a press of Return (sent where the keyboard's focus is) presses its default button.
#include "infosystem/uQsApi.h"
#include "planner/kit/BaseStyledDialog.h"
#include "planner/kit/KitTestApp.h"
#include "planner/kit/QSErrorStyledDialog.h"
#include "planner/kit/StyledDialogs.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <gtest/gtest.h>

namespace cvp {
namespace {

using Clock = std::chrono::steady_clock;

// What the modal dialog looked like when it was ready for the keyboard.
struct TSeen {
    bool Shown = false;
    bool ClosedByReturn = false;
    QRect Frame, Area;   // its frame and the free area of its screen
    QRect TextShown;     // where its text shows, in the dialog's coordinates; empty without one
    int TextHeight = 0;  // the text box's whole height
    int TextReach = 0;   // how much of that height can be brought into view (by scrolling)
    int TextNeeds = 0;   // the least height of its text wrapped at the box's width
    bool Scrolls = false;
    QSize Client;  // the dialog's client size
    std::string Caption;
};

// Runs the dialogs of the front end modally, as the program does; once a dialog is shown, active
// and has the keyboard's focus, notes how it looks, then presses the keys (Return by default) on
// the focused widget. A dialog that is not closed by them within the readiness bound is closed
// without a button (result -1), and the run says so.
class TModalKeys {
public:
    explicit TModalKeys(std::vector<Qt::Key> keys = {Qt::Key_Return}) : FKeys(std::move(keys)) {
        SetStyledDialogRunner([this](TBaseStyledDialogForm& d) {
            FSeen = TSeen{};
            FSeen.Caption = d.windowTitle().toStdString();
            const auto start = Clock::now();
            bool pressed = false;
            QTimer timer;
            timer.setInterval(10);
            QObject::connect(&timer, &QTimer::timeout, [&] {
                if (!pressed && d.isVisible() && d.isActiveWindow() && QApplication::focusWidget() &&
                    QApplication::focusWidget()->window() == &d) {
                    pressed = true;
                    Look(d);
                    for (Qt::Key key : FKeys) QTest::keyClick(QApplication::focusWidget(), key);
                    return;
                }
                if (Clock::now() - start > test::ReadinessBound()) {
                    timer.stop();
                    d.HandlerButtonClick(-1);
                }
            });
            timer.start();
            d.exec();
            FSeen.ClosedByReturn = pressed && d.ResultButton() != -1;
            return d.ResultButton();
        });
    }
    ~TModalKeys() { SetStyledDialogRunner(nullptr); }
    const TSeen& Seen() const { return FSeen; }

private:
    void Look(TBaseStyledDialogForm& d) {
        FSeen.Shown = true;
        FSeen.Frame = d.frameGeometry();
        FSeen.Area = d.screen()->availableGeometry();
        FSeen.Client = d.size();
        if (!d.TextBox()->isHidden()) {
            const QLabel& box = *d.TextBox();
            FSeen.Scrolls = d.TextScroll() != nullptr;
            FSeen.TextShown = FSeen.Scrolls ? d.TextScroll()->geometry() : box.geometry();
            FSeen.TextHeight = box.height();
            FSeen.TextReach =
                FSeen.Scrolls ? d.TextScroll()->viewport()->height() + d.TextScroll()->verticalScrollBar()->maximum()
                              : box.height();
            // At least the lines of the text broken anywhere at the box's width (a word-wise wrap
            // needs as many or more).
            const QFontMetrics fm(box.font());
            FSeen.TextNeeds =
                fm.boundingRect(QRect(0, 0, box.width(), 1 << 20), Qt::TextWrapAnywhere, box.text()).height();
        }
    }

    std::vector<Qt::Key> FKeys;
    TSeen FSeen;
};

::testing::AssertionResult FitsItsScreen(const TSeen& seen) {
    if (!seen.Shown) return ::testing::AssertionFailure() << "never shown ready for the keyboard";
    if (!seen.Area.contains(seen.Frame))
        return ::testing::AssertionFailure()
               << "its frame " << seen.Frame.x() << "," << seen.Frame.y() << " " << seen.Frame.width() << " x "
               << seen.Frame.height() << " leaves the free area " << seen.Area.width() << " x " << seen.Area.height();
    if (!seen.TextShown.isEmpty()) {
        if (!QRect(QPoint(0, 0), seen.Client).contains(seen.TextShown))
            return ::testing::AssertionFailure()
                   << "its text " << seen.TextShown.width() << " x " << seen.TextShown.height() << " leaves the dialog";
        if (seen.TextHeight < seen.TextNeeds)
            return ::testing::AssertionFailure()
                   << "its text needs " << seen.TextNeeds << " pixels of height, has " << seen.TextHeight;
        if (seen.TextReach < seen.TextHeight)
            return ::testing::AssertionFailure()
                   << "only " << seen.TextReach << " of its text's " << seen.TextHeight << " pixels can be seen";
    }
    return ::testing::AssertionSuccess();
}

class MessageBoxOnScreen : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureApplication(); }
};

// The error box of the login (a message sized to its text) with the texts that ran off a screen of
// 1 366 pixels: a proxy's refusal, a proxy that is down, and a request's address, one word longer
// than the screen.
TEST_F(MessageBoxOnScreen, ALongMessageWrapsWithinTheScreenAndReturnPressesOk) {
    const std::string proxy403 =
        "Прокси-сервер 127.0.0.1:3128 отказал в соединении с сервером ostrand.example.org:443 (HTTP 403) (Failure when "
        "receiving data from the peer: CONNECT tunnel failed, response 403).\r\nURL-запроса: POST connect/token";
    const std::string proxyDown =
        "Прокси-сервер 127.0.0.1:3128 отклонил подключение (Couldn't connect to server: Failed to connect to "
        "127.0.0.1 port 3128 after 0 ms: Couldn't connect to server (Connection refused)) — проверьте настройку "
        "https_proxy.\r\nURL-запроса: POST connect/token";
    const std::string address = "Сервер отклонил запрос (HTTP 404).\r\nURL-запроса: GET api/objects/" +
                                std::string(40, '0') + "/collections?attributeId=" + std::string(120, 'f') +
                                "&Skip=0&Take=100";
    for (const std::string& text : {proxy403, proxyDown, address}) {
        SCOPED_TRACE(text);
        TModalKeys keys;
        StyledMessageOk("Ошибка", text, true, sditError, sdatTalvir);
        EXPECT_TRUE(FitsItsScreen(keys.Seen()));
        EXPECT_TRUE(keys.Seen().ClosedByReturn);
    }
}

// A text higher than the screen (an answer quoted whole in a message) scrolls within the dialog,
// which stays on the screen; a short one does not scroll.
TEST_F(MessageBoxOnScreen, ATextHigherThanTheScreenScrollsWithinIt) {
    std::string answer =
        "Ошибка конвертации строки ответа в JSON-формат.\r\nURL-запроса: api/objects\r\nСтрока ответа:";
    for (int i = 1; i <= 120; ++i) answer += "\r\nстрока ответа номер " + std::to_string(i);
    for (const bool autoSize : {true, false}) {
        SCOPED_TRACE(autoSize);
        TModalKeys keys;
        StyledMessageOk("Ошибка", answer, autoSize, sditError, sdatTalvir);
        EXPECT_TRUE(FitsItsScreen(keys.Seen()));
        EXPECT_TRUE(keys.Seen().Scrolls);
        EXPECT_TRUE(keys.Seen().ClosedByReturn);
    }
    TModalKeys keys;
    StyledMessageOk("Ошибка", "Короткий текст", true, sditError, sdatTalvir);
    EXPECT_TRUE(FitsItsScreen(keys.Seen()));
    EXPECT_FALSE(keys.Seen().Scrolls);
}

// Return presses the default button, the highlighted one, wherever it stands in the row; a message
// of the link door and the connection-error dialog of the login take it too.
TEST_F(MessageBoxOnScreen, ReturnPressesTheDefaultButton) {
    {
        TModalKeys keys;
        EXPECT_TRUE(StyledConfirmOkCancel("Вопрос", "Продолжить?", sditConfirmation, true, sdatTalvir));
        EXPECT_TRUE(keys.Seen().ClosedByReturn);
    }
    {
        TModalKeys keys;
        EXPECT_FALSE(
            StyledQuestion("Вопрос", "Удалить?", "Удалить", "Оставить", false, true, sditWarning, true, sdatTalvir))
            << "the highlighted second button";
        EXPECT_TRUE(keys.Seen().ClosedByReturn);
    }
    {
        TModalKeys keys;
        EXPECT_FALSE(OpenUrlOrTell("ftp://ostrand.example.org/x"));
        EXPECT_EQ(keys.Seen().Caption, "Переход по ссылке");
        EXPECT_TRUE(FitsItsScreen(keys.Seen()));
        EXPECT_TRUE(keys.Seen().ClosedByReturn);
    }
    {
        TErrorData errors;
        for (int i = 0; i < 2; ++i)
            errors.Add(0, 7, "Прокси-сервер 127.0.0.1:3128 отклонил подключение (Couldn't connect to server)",
                       "https://ostrand.example.org/connect/token");
        TModalKeys keys;
        EXPECT_EQ(ShowLoginConnectionError(errors, sdatTalvir), TConnectionErrorChoice::ceRepeat)
            << "\"Повторить\" is highlighted";
        EXPECT_TRUE(FitsItsScreen(keys.Seen()));
        EXPECT_TRUE(keys.Seen().ClosedByReturn);
    }
}

// A button the user moves the focus to with Tab is the one Return presses.
TEST_F(MessageBoxOnScreen, ReturnPressesTheButtonTheUserTabbedTo) {
    TModalKeys keys({Qt::Key_Tab, Qt::Key_Return});
    EXPECT_FALSE(StyledConfirmOkCancel("Вопрос", "Продолжить?", sditConfirmation, true, sdatTalvir));
    EXPECT_TRUE(keys.Seen().ClosedByReturn);
}

}  // namespace
}  // namespace cvp
