// CvCAD under a window manager, as on a user's desktop: a file dialog asked for from the print
// window, which stays on top of the others, opens above it, and so does its question about
// replacing a file; the user clicks with the pointer, the window manager stacks the windows.
#include "tests/engine/main/CvCADDemoFixture.h"

#include "engine/forms/print/FormPrint.h"
#include "support/ManagedDisplay.h"
#include "support/OutsidePrograms.h"

#include <QMessageBox>
#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace cvp::test {
namespace {

class CvCADUnderAWindowManager : public CvCADOnDemoDrawing {
protected:
    static void SetUpTestSuite() { Display = std::make_unique<TManagedDisplay>(); }
    static void TearDownTestSuite() { Display.reset(); }
    void SetUp() override {
        ASSERT_TRUE(Display->Error().empty()) << Display->Error();
        CvCADOnDemoDrawing::SetUp();
    }
    // The window is stacked above below by the window manager.
    static bool Above(QWidget& window, QWidget& below) {
        return StackedAbove(Display->Stacking(), window.window()->winId(), below.window()->winId());
    }
    // A click of the pointer on the widget's middle, through the display as a user's click comes.
    static void ClickWithThePointer(QWidget& w) {
        const QPoint at = w.mapToGlobal(w.rect().center());
        std::string out;
        ASSERT_EQ(
            RunProgram({"xdotool", "mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y()), "click", "1"},
                       out),
            0)
            << out;
    }
    static inline std::unique_ptr<TManagedDisplay> Display;
};

TEST_F(CvCADUnderAWindowManager, ThePrintWindowsFileDialogAndItsQuestionOpenAboveIt) {
    WriteFileText(Dir / "keep2.ps", "the user's file");
    TMainform& form = Program->Form();
    TPrintForm* print = nullptr;
    ASSERT_TRUE(KeyInUntil(form, "Dialog Print", "the print window shown above the main window", [&] {
        print = dynamic_cast<TPrintForm*>(form.App()->GetDialogForm("TPrintForm", false));
        return print && print->avf && Exposed(*print) && Above(*print, form);
    }));
    print->chbxPrintToGraphics->setChecked(true);
    for (int i = 0; i < print->PrintersCB->count(); ++i)
        if (print->PrintersCB->itemText(i) == "PS") print->PrintersCloseUp(i);

    // Each waits, within the bound, for the window manager to show its window above the print window.
    const auto until = std::chrono::steady_clock::now() + ReadinessBound(std::chrono::seconds(20));
    const auto late = [until] { return std::chrono::steady_clock::now() > until; };
    bool dialogAbove = false, questionAbove = false, finished = false;
    std::string question;
    WhenModal<QFileDialog>([&](QFileDialog& d) {
        if (!Exposed(d) || !Above(d, *print)) {
            if (!late()) return false;
            d.reject();
            return true;
        }
        dialogAbove = true;
        WhenModal<QMessageBox>([&](QMessageBox& box) {
            if (!Exposed(box) || !Above(box, *print)) {
                if (!late()) return false;
            } else {
                questionAbove = true;
            }
            question = box.text().toStdString();
            box.button(QMessageBox::No)->click();
            WhenModal<QFileDialog>([](QFileDialog& still) {
                still.reject();
                return true;
            });
            return true;
        });
        TypeAndReturn(d, (Dir / "keep2").string());
        return true;
    });
    QObject::connect(
        print->sbPrint, &QToolButton::clicked, print, [&] { finished = true; }, Qt::QueuedConnection);
    ClickWithThePointer(*print->sbPrint);
    ASSERT_TRUE(WaitForState("the print window's file dialog answered", [&] { return finished; }));
    EXPECT_TRUE(dialogAbove) << "the file dialog lies under the print window";
    EXPECT_TRUE(questionAbove) << "the question lies under the print window";
    EXPECT_NE(question.find("keep2.ps"), std::string::npos) << question;
    EXPECT_EQ(ReadFileText(Dir / "keep2.ps"), "the user's file");
    print->Close();
}

}  // namespace
}  // namespace cvp::test
