// The information-system error dialog: the last failed attempt with their count, countdown, repeat,
// and the way back to the login.
#include "infosystem/QsHttp.h"
#include "infosystem/uQsApi.h"
#include "planner/kit/KitTestApp.h"
#include "planner/kit/QSErrorStyledDialog.h"
#include "platform/DateTime.h"
#include "support/Artefacts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>

namespace cvp {
namespace {

// Both the tick source and the dialog runner outlive a single test, so TearDown puts them back.
// The fixture starts with two failed attempts, of which the second, with code 7, is the one the
// row must report.
class QSErrorDialog : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureApplication();
        // The source captures this fixture, so it must be replaced before the fixture is
        // destroyed. Time then moves only when a test changes now.
        previousClock = TQSErrorStyledDialogForm::SetTickSource([this] { return now; });
        errors.Add(500, 0, "", "http://h/api/x");
        errors.Add(7, 7, "connect failed", "http://h/api/x");
    }
    void TearDown() override {
        TQSErrorStyledDialogForm::SetTickSource(previousClock);
        // The runners set by the tests capture local variables by reference and must not survive
        // them.
        SetStyledDialogRunner(nullptr);
    }
    // A width of 0 keeps the default of the settings. Closing is denied, so a dialog made here
    // ends only by a button or by its own countdown.
    std::unique_ptr<TQSErrorStyledDialogForm> Make(int width = 0) {
        TStyledDialogFormSettings s;
        if (width > 0) s.FormWidth = width;
        s.FormDenyClose = true;
        TStyledDialogOptions o;
        o.AddButton("Повторить", true);
        o.AddButton("Закрыть программу", false);
        return CreateStyledDialog<TQSErrorStyledDialogForm>(TStyledDialogQSErrorFormSettings{}, s, o, errors);
    }

    // Milliseconds. Tests add to it instead of sleeping.
    uint64_t now = 1'000'000;
    TQSErrorStyledDialogForm::TTickSource previousClock;
    TErrorData errors;
};

TEST_F(QSErrorDialog, OneRowOfTheLastAttemptWithTheCountOfAttempts) {
    auto d = Make();
    ASSERT_EQ(d->ErrorList()->topLevelItemCount(), 1);
    EXPECT_EQ(d->ErrorList()->topLevelItem(0)->text(0),
              QStringLiteral("Ошибка доступа к ЦИМ (Код ошибки: 7): connect failed. Попыток: 2"))
        << "the transport's reason follows the code";
    EXPECT_EQ(d->ErrorList()->topLevelItem(0)->toolTip(0), d->ErrorList()->topLevelItem(0)->text(0));
    EXPECT_FALSE(d->ErrorList()->topLevelItem(0)->text(1).isEmpty()) << "time of day";
    EXPECT_TRUE(d->RepeatTimer()->isActive());
    EXPECT_EQ(d->RepeatTimer()->interval(), 1000);
    // The list lies 20 below the icon and text blocks, with 30 free on either side, and is 150
    // high. The form adds that 150 and another 50 to its fixed blocks.
    EXPECT_EQ(d->ErrorList()->geometry(),
              QRect(30, d->GetIconBlockHeight() + d->GetTextBlockHeight() + 20, d->width() - 60, 150));
    EXPECT_EQ(d->height(), d->GetFixedBlocksHeight() + 150 + 50);
}

TEST_F(QSErrorDialog, CountdownThenRepeatsByItself) {
    auto d = Make();
    EXPECT_EQ(d->Button(0)->text(), QStringLiteral("Повторить")) << "plain caption until the first tick";
    const int plainWidth = d->Button(0)->width();
    struct Step {
        uint64_t elapsed;
        const char* caption;
    };
    // The captions agree with the whole seconds left of 16000 ms: 6000 gone leaves 10000, shown as
    // 0:10, while 6001 leaves 9999, cut to 0:09. The steps sit on both sides of such borders.
    for (const Step& s :
         {Step{1000, "Повторить (0:15)"}, Step{5999, "Повторить (0:10)"}, Step{6000, "Повторить (0:10)"},
          Step{6001, "Повторить (0:09)"}, Step{14999, "Повторить (0:01)"}, Step{15000, "Повторить (0:01)"}}) {
        now = 1'000'000 + s.elapsed;
        // The tick is called by hand, so the caption depends on now alone and not on the real
        // timer.
        d->RepeatTimerTimer();
        EXPECT_EQ(d->Button(0)->text(), QString::fromUtf8(s.caption)) << s.elapsed;
        EXPECT_EQ(d->ResultButton(), -1);
    }
    EXPECT_GE(d->Button(0)->width(), plainWidth);
    // The dialog is shown first; otherwise its being invisible afterwards would not prove that it
    // closed itself.
    d->show();
    now = 1'000'000 + 15001;
    d->RepeatTimerTimer();
    // With 999 ms left no whole second remains, and the dialog ends with index 0, just as if
    // "Повторить" had been pressed.
    EXPECT_EQ(d->ResultButton(), 0);
    EXPECT_FALSE(d->isVisible());
}

// The dialog as the user sees it after a refused certificate and a stopped server, shown again for
// each repetition: its row says why the last attempt failed in Russian, with the transport's own
// text after it, wrapped and whole, and how many attempts failed; the dialog keeps its size.
TEST_F(QSErrorDialog, TheRowShowsTheLastWholeReasonAndTheDialogKeepsItsSize) {
    const std::string expired = HttpFailureText(
        60, 0, "SSL peer certificate or SSH remote key was not OK: SSL certificate problem: certificate has expired");
    const std::string refused = HttpFailureText(
        7, ECONNREFUSED,
        "Couldn't connect to server: Failed to connect to 127.0.0.1 port 8443 after 0 ms: Couldn't connect "
        "to server (Connection refused)");
    int height = 0;
    // The attempts alternate, starting with the expired certificate. An even count therefore ends
    // with the refusal (2: index 1 is odd) and an odd count with the certificate (3: index 2 is
    // even), which is how the expected text is chosen below.
    for (int attempts : {2, 3, 12}) {
        SCOPED_TRACE(attempts);
        errors = TErrorData();
        for (int i = 0; i < attempts; ++i)
            errors.Add(0, i % 2 ? 7 : 60, i % 2 ? refused : expired, "https://127.0.0.1:8443/connect/token");
        auto d = Make(550);  // as the connection error shows it
        d->show();
        QApplication::processEvents();
        QTreeWidget* list = d->ErrorList();
        ASSERT_EQ(list->topLevelItemCount(), 1);
        const std::string last =
            attempts % 2 ? "Ошибка доступа к ЦИМ: Срок действия сертификата сервера истёк (SSL peer "
                           "certificate or SSH remote key was not OK: SSL certificate problem: certificate has expired)"
                         : "Ошибка доступа к ЦИМ: Сервер отклонил подключение (Couldn't connect to "
                           "server: Failed to connect to 127.0.0.1 port 8443 after 0 ms: Couldn't connect to server "
                           "(Connection refused))";
        EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString(), last + ". Попыток: " + std::to_string(attempts));
        // The row is as high as its text wrapped in the first column: nothing is cut.
        const QFontMetrics fm(list->font());
        // The room left for text is the column less the item's margin on both sides, the margin
        // being the style's focus frame margin plus one.
        const int textWidth =
            list->header()->sectionSize(0) - 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
        QTreeWidgetItem* item = list->topLevelItem(0);
        // The rectangle's height is merely large enough never to limit the wrapping; only the
        // width shapes the result.
        const QRect wrapped = fm.boundingRect(QRect(0, 0, textWidth, 1 << 20), Qt::TextWordWrap, item->text(0));
        EXPECT_GT(wrapped.height(), fm.height()) << "the reason takes more than one line";
        EXPECT_GE(list->visualItemRect(item).height(), wrapped.height());
        EXPECT_LE(list->visualItemRect(item).bottom(), list->viewport()->height()) << "the row is seen whole";
        EXPECT_FALSE(list->verticalScrollBar()->isVisible());
        if (attempts == 2) {
            // The first round records the height that the later ones must keep, so 2 has to stay
            // first in the list.
            height = d->height();
            d->grab().save(QString::fromStdString(test::ArtefactPath("kit/qs-error-dialog.png").string()));
        } else {
            EXPECT_EQ(d->height(), height) << "the dialog grew with the attempts";
        }
    }
}

TEST_F(QSErrorDialog, NoWayOutButTheButtons) {
    auto d = Make();
    d->show();
    // Escape is sent to the dialog itself, so the refusal is the dialog's own and does not depend
    // on focus.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(d.get(), &esc);
    d->close();
    EXPECT_TRUE(d->isVisible());
    d->Button(1)->click();
    EXPECT_EQ(d->ResultButton(), 1);
}

TEST_F(QSErrorDialog, ConnectionErrorRetryAsksWithTwoOrMoreAttempts) {
    std::vector<std::string> buttons;
    std::string caption;
    bool denyClose = false;
    // Captured by reference, so changing it between the two calls makes the same runner press the
    // other button.
    int press = 1;
    // The runner takes the place of the modal loop: it gets the finished dialog, examines it,
    // presses a button and returns the index that the caller turns into its answer.
    SetStyledDialogRunner([&](TBaseStyledDialogForm& d) {
        caption = d.windowTitle().toStdString();
        for (int i = 0; i < d.ButtonCount(); ++i) buttons.push_back(d.Button(i)->text().toStdString());
        denyClose = d.StyledFormSettings().FormDenyClose;
        EXPECT_EQ(d.width(), 550);
        EXPECT_TRUE(d.TextBox()->isHidden());
        EXPECT_TRUE(d.Button(0)->property("highlighted").toBool());
        EXPECT_FALSE(d.Button(1)->property("highlighted").toBool());
        d.Button(press)->click();
        return d.ResultButton();
    });
    EXPECT_FALSE(ShowConnectionErrorRetry(errors, sdatTalvir)) << "Закрыть программу";
    EXPECT_EQ(caption, "Ошибка связи");
    // Compared before the second call, because the runner appends its captions and would then hold
    // four.
    EXPECT_EQ(buttons, (std::vector<std::string>{"Повторить", "Закрыть программу"}));
    EXPECT_TRUE(denyClose);
    press = 0;
    EXPECT_TRUE(ShowConnectionErrorRetry(errors, sdatTalvir));
}

// At the login the user may go back to it to mend the address: "Изменить адрес", Escape and the
// close box; "Повторить" repeats and "Закрыть программу" ends.
TEST_F(QSErrorDialog, AtTheLoginTheDialogLeadsBackToIt) {
    // The first three values equal the button indexes. The runner relies on this when it tests way
    // <= Press2 and casts the value to an index, so new ways belong after them.
    enum TWay { Press0, Press1, Press2, Escape, CloseBox };
    const std::pair<TWay, TConnectionErrorChoice> table[] = {{Press0, TConnectionErrorChoice::ceRepeat},
                                                             {Press1, TConnectionErrorChoice::ceBack},
                                                             {Press2, TConnectionErrorChoice::ceClose},
                                                             {Escape, TConnectionErrorChoice::ceBack},
                                                             {CloseBox, TConnectionErrorChoice::ceBack}};
    for (const auto& [way, expected] : table) {
        SCOPED_TRACE(way);
        std::vector<std::string> buttons;
        bool closeBox = false;
        // The copy way = way is needed because C++17 does not let a lambda capture a structured
        // binding directly.
        SetStyledDialogRunner([&, way = way](TBaseStyledDialogForm& d) {
            EXPECT_EQ(d.windowTitle().toStdString(), "Ошибка связи");
            for (int i = 0; i < d.ButtonCount(); ++i) buttons.push_back(d.Button(i)->text().toStdString());
            closeBox = d.windowFlags().testFlag(Qt::WindowCloseButtonHint);
            d.show();
            if (way == Press0) {
                now += 1000;  // the countdown's widest caption
                static_cast<TQSErrorStyledDialogForm&>(d).RepeatTimerTimer();
                // The countdown lengthens the first caption and pushes the other buttons along, so
                // all of them are checked against the dialog's bounds after the tick.
                for (int i = 0; i < d.ButtonCount(); ++i)
                    EXPECT_TRUE(d.rect().contains(d.Button(i)->geometry())) << "a button out of the dialog " << i;
                d.grab().save(QString::fromStdString(test::ArtefactPath("kit/qs-login-error-dialog.png").string()));
            }
            if (way <= Press2) {
                d.Button(static_cast<int>(way))->click();
            } else if (way == Escape) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(&d, &esc);
            } else {
                // Unlike the dialogs from Make, this one allows closing, and both Escape and the
                // close box must count as going back.
                d.close();
            }
            EXPECT_FALSE(d.isVisible()) << "the dialog stayed";
            return d.ResultButton();
        });
        EXPECT_EQ(ShowLoginConnectionError(errors, sdatTalvir), expected);
        EXPECT_EQ(buttons, (std::vector<std::string>{"Повторить", "Изменить адрес", "Закрыть программу"}));
        EXPECT_TRUE(closeBox);
    }
}

TEST_F(QSErrorDialog, OneAttemptPausesAndRepeatsWithoutDialog) {
    int runs = 0;
    SetStyledDialogRunner([&](TBaseStyledDialogForm&) {
        ++runs;
        // Index 1 would mean "Закрыть программу" and give false, so a true result cannot have come
        // from the dialog.
        return 1;
    });
    TErrorData one;
    one.Add(500, 0, "", "u");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ShowConnectionErrorRetry(one, sdatTalvir));
    // The pause is real time, outside the replaced tick source; the bound leaves 10 ms of slack
    // below a full second.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(990));
    EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace cvp
