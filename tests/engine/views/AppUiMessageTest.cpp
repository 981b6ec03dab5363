// The engine's message door (the Qt user interface's messages and questions) on a small screen:
// a long text stays within the free area of the screen, and Return presses the default answer,
// pressed where the keyboard's focus is once the box is shown and active.
#include "engine/views/QtAppUi.h"

#include "support/WaitFor.h"
#include "tests/engine/views/ViewTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <gtest/gtest.h>

namespace cvp {
namespace {

// Once the message box is shown, active and focused: its frame and its screen's free area, then
// Return on the focused widget. A box that Return does not close is closed within the readiness
// bound by Escape's way out, and the outcome says so.
struct TBoxSeen {
    bool Pressed = false;
    QRect Frame, Area;
    std::string Text;                   // as the box holds it
    int TextHeight = 0, TextNeeds = 0;  // its text label's height, and what its text needs at its width
};

void ReturnOnTheNextBox(TBoxSeen& seen) {
    const auto start = std::chrono::steady_clock::now();
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, start, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isActiveWindow() && QApplication::focusWidget() && !seen.Pressed) {
            seen.Pressed = true;
            seen.Frame = box->frameGeometry();
            seen.Area = box->screen()->availableGeometry();
            seen.Text = box->text().toStdString();
            if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                seen.TextHeight = label->height();
                seen.TextNeeds = label->heightForWidth(label->width());
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            timer->stop();
            timer->deleteLater();
        } else if (std::chrono::steady_clock::now() - start > test::ReadinessBound()) {
            if (box) box->reject();
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

class AppUiMessage : public ::testing::Test {
protected:
    QApplication& qapp = test::ViewTestApp();
    TQtAppUi ui;
};

TEST_F(AppUiMessage, ALongMessageStaysOnTheScreen) {
    std::string text = "Не удалось прочитать файл /home/user/Чертежи/" + std::string(150, 'x') + ".cvd:";
    for (int i = 0; i < 30; ++i) text += " запись " + std::to_string(i) + " повреждена;";
    TBoxSeen seen;
    ReturnOnTheNextBox(seen);
    ui.ShowMessage(TMessageKind::Error, "CvCAD", text);
    ASSERT_TRUE(seen.Pressed) << "never shown ready for the keyboard";
    EXPECT_TRUE(seen.Area.contains(seen.Frame)) << seen.Frame.width() << " x " << seen.Frame.height() << " on "
                                                << seen.Area.width() << " x " << seen.Area.height();
    EXPECT_EQ(seen.Text, text) << "the text as it was given (a path in it can be copied)";
    EXPECT_GT(seen.TextHeight, 0);
    EXPECT_GE(seen.TextHeight, seen.TextNeeds) << "the whole text shows";
}

TEST_F(AppUiMessage, ReturnAnswersYes) {
    for (const bool withCancel : {false, true}) {
        SCOPED_TRACE(withCancel);
        TBoxSeen seen;
        ReturnOnTheNextBox(seen);
        EXPECT_EQ(ui.Ask("CvCAD", "Сохранить изменения?", withCancel), TMessageAnswer::Yes);
        EXPECT_TRUE(seen.Pressed);
    }
}

}  // namespace
}  // namespace cvp
