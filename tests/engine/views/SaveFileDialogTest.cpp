// The engine's save dialog as a user fills it in: the name typed takes the dialog's default
// extension before the dialog asks whether an existing file is to be replaced, so the file asked
// about is the file answered; and the dialog belongs to the window that asked for it.
#include "engine/views/QtAppUi.h"

#include "support/TempDir.h"
#include "support/SaveDialogs.h"
#include "support/WaitFor.h"
#include "tests/engine/views/ViewTestSupport.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace cvp::test {
namespace {

class SaveFileDialogTest : public ::testing::Test {
protected:
    QApplication& qapp = ViewTestApp();
    TempDir Dir;
};

TEST_F(SaveFileDialogTest, TheNameTypedTakesTheDefaultExtensionBeforeTheQuestionAboutReplacingIt) {
    WriteFileText(Dir / "plan2.qvdr", "the user's drawing");
    struct TCase {
        const char* typed;
        bool replace;          // the answer to the question, when one is asked
        const char* asked;     // the file the question names; none: no question
        const char* answered;  // the dialog's answer; none: the dialog stays, then is cancelled
    };
    const TCase cases[] = {
        {"plan2", true, "plan2.qvdr", "plan2.qvdr"},
        {"plan2", false, "plan2.qvdr", nullptr},
        {"plan2.qvdr", true, "plan2.qvdr", "plan2.qvdr"},
        {"plan3", true, nullptr, "plan3.qvdr"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.replace ? ", replaced" : ", kept"));
        TQtAppUi ui;
        const std::shared_ptr<TSaveDialogRun> run = AnswerNextSaveDialog(c.typed, c.replace);
        const std::optional<std::string> name =
            ui.SaveFileDialog("", "Quorvel Files|*.qvdr", Dir.Path().string(), "qvdr");
        if (c.asked) {
            EXPECT_TRUE(AskedOnceAbout(*run, c.asked));
        } else {
            EXPECT_TRUE(run->Questions.empty());
        }
        if (c.answered) {
            ASSERT_TRUE(name.has_value());
            EXPECT_EQ(*name, (Dir / c.answered).string());
        } else {
            EXPECT_FALSE(name.has_value());
            EXPECT_TRUE(run->StayedOpen) << "the dialog stays open for another name";
        }
        EXPECT_EQ(ReadFileText(Dir / "plan2.qvdr"), "the user's drawing");
    }
}

// A dialog asked for from a window that stays on top opens over that window, not over the main one.
TEST_F(SaveFileDialogTest, TheDialogBelongsToTheWindowThatAskedForIt) {
    QWidget main;
    main.setWindowTitle("main");
    main.resize(400, 300);
    main.show();
    QWidget print;
    print.setWindowTitle("Печать");
    print.setWindowFlags(print.windowFlags() | Qt::WindowStaysOnTopHint);
    print.resize(600, 400);
    print.show();
    const int bound = static_cast<int>(std::chrono::milliseconds(ReadinessBound(std::chrono::seconds(20))).count());
    QApplication::setActiveWindow(&print);
    ASSERT_TRUE(WaitFor(
        [&] {
            QApplication::processEvents();
            return print.isVisible() && QApplication::activeWindow() == &print;
        },
        bound))
        << "the asking window shown and active";
    TQtAppUi ui(&main);
    QWidget* owner = nullptr;
    QWindow* transient = nullptr;
    WhenModal<QFileDialog>([&](QFileDialog& d) {
        owner = d.parentWidget();
        transient = d.windowHandle() ? d.windowHandle()->transientParent() : nullptr;
        d.reject();
        return true;
    });
    EXPECT_FALSE(ui.SaveFileDialog("", "pdf|*.pdf", Dir.Path().string(), "pdf").has_value());
    EXPECT_EQ(owner, &print);
    EXPECT_EQ(transient, print.windowHandle());
}

}  // namespace
}  // namespace cvp::test
