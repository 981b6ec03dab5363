// The validation error table and its dialog on the offscreen platform.
#include "planner/kit/CvP.Util.WebBrowsers.h"
#include "planner/model/gui/CvP.Dialog.ValidateErrorTable.h"
#include "planner/model/CvP.Util.ValidateProjectErrorTable.h"

#include "infosystem/uQsCustomTypes.h"
#include "infrastructure/MessageBus2.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace cvp {
namespace {

// Checks the validation error table's dialog: its rows, its object links, the answer it returns
// and the placing of its buttons. The fixture fills a table with two errors and each test hands it
// to the form through FillList or Execute. Opening a link needs the server address, which
// TBaseUrlHost supplies over the message bus, and ends in the launcher hook, which records the
// command in fLaunched instead of starting a browser.
const char* kBaseUrl = "https://ostrand.test";
const char* kGuid = "1f0c2b3a-4d5e-4f60-8172-93a4b5c6d7e8";

// Answers the base-URL host value as a logged-in client would.
class TBaseUrlHost {
public:
    TBaseUrlHost() { MessageBus().Subscribe<TgvkQsBaseUrlRequest>(this, &TBaseUrlHost::OnRequest); }
    // The bus holds the address of this object, so it is unsubscribed before the object is gone.
    ~TBaseUrlHost() { MessageBus().Unsubscribe(this); }

private:
    void OnRequest(TMessageBus2&, TgvkQsBaseUrlRequest& request) { request.Value = std::string(kBaseUrl); }
};

class ValidateErrorTable : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Static, so the directory remains while the application made below may still use it.
        static test::TempDir home;
        // The home paths are redirected before the application exists, so that settings and data
        // are kept out of the user's own directories.
        setenv("HOME", home.Path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        if (!QApplication::instance()) {
            // QApplication keeps references to argc and argv, so they must live as long as the
            // application does.
            static int argc = 1;
            static char name[] = "test_planner_model_gui";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }
    void SetUp() override {
        // Returning true reports a successful start, so the form behaves as if the page had been
        // opened.
        SetUrlLauncher([this](const std::vector<std::string>& argv) {
            fLaunched.push_back(argv);
            return true;
        });
        fTable.Add("Нет решения по зданию", "Здание 101", kGuid);
        fTable.Add("Нет помещений", "Отметка 0.000", "2a0c2b3a-4d5e-4f60-8172-93a4b5c6d7e9");
    }
    // An empty launcher replaces the lambda that captures this fixture.
    void TearDown() override { SetUrlLauncher({}); }

    // Presses a button of the modal dialog once it is shown.
    static void PressLater(bool repeat) {
        // Execute blocks in its own event loop. A timer of 0 set beforehand fires inside that
        // loop, when the form is the active modal window.
        QTimer::singleShot(0, [repeat] {
            auto* form = qobject_cast<TValidateProjectErrTableFrm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            if (repeat)
                form->btnRepeat->click();
            else
                form->close();
        });
    }

    TValidateProjectErrorTable fTable;
    std::vector<std::vector<std::string>> fLaunched;
    TBaseUrlHost fHost;
};

TEST_F(ValidateErrorTable, RowsFollowTheTable) {
    TValidateProjectErrTableFrm form;
    form.FillList(&fTable);
    QTreeWidget* tree = form.ErrTreeList;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "1");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "2");
    EXPECT_EQ(tree->topLevelItem(0)->text(1).toStdString(), "Нет решения по зданию");
    EXPECT_EQ(tree->topLevelItem(0)->text(2).toStdString(), "Здание 101");
    EXPECT_EQ(tree->topLevelItem(1)->text(3).toStdString(), "2a0c2b3a-4d5e-4f60-8172-93a4b5c6d7e9");
    // The identifier stays in the row for the link but is not shown to the user.
    EXPECT_TRUE(tree->isColumnHidden(3));

    fTable.List().clear();
    // Filling again must remove the old rows; otherwise the two from before would remain.
    form.FillList(&fTable);
    EXPECT_EQ(tree->topLevelItemCount(), 0) << "an empty table shows an empty list";
}

TEST_F(ValidateErrorTable, OnlyTheLinkColumnOpensTheObject) {
    TValidateProjectErrTableFrm form;
    form.FillList(&fTable);
    QTreeWidget* tree = form.ErrTreeList;
    form.ColLinkPropertiesStartClick();
    EXPECT_TRUE(fLaunched.empty()) << "no focused row";

    // Column 1 holds the error text. Both ways to open a link are tried there, the handler
    // directly and the click signal.
    tree->setCurrentItem(tree->topLevelItem(0), 1);
    form.ColLinkPropertiesStartClick();
    emit tree->itemClicked(tree->topLevelItem(0), 1);
    EXPECT_TRUE(fLaunched.empty()) << "another column opens nothing";

    tree->setCurrentItem(tree->topLevelItem(0), 2);
    emit tree->itemClicked(tree->topLevelItem(0), 2);
    // Exactly one start for one click on column 2. The address is the last argument, made of the
    // server address and the row's identifier.
    ASSERT_EQ(fLaunched.size(), 1u);
    EXPECT_EQ(fLaunched[0].back(), std::string(kBaseUrl) + "/objects?id=" + kGuid);
}

TEST_F(ValidateErrorTable, LinkOfARowWithoutAGuidOpensNothing) {
    // This becomes the third row, index 2. Its identifier has a quote and further command text, so
    // it must be rejected as not being a GUID before a command is built.
    fTable.Add("Ошибка", "Объект", "x\" & reboot");
    TValidateProjectErrTableFrm form;
    form.FillList(&fTable);
    form.ErrTreeList->setCurrentItem(form.ErrTreeList->topLevelItem(2), 2);
    form.ColLinkPropertiesStartClick();
    EXPECT_TRUE(fLaunched.empty());
}

TEST_F(ValidateErrorTable, ExecuteReturnsTheChoice) {
    PressLater(true);
    EXPECT_EQ(TValidateProjectErrTableFrm::Execute(&fTable), TValidateProjectErrTableResult::vpetrRepeat);
    // Closing the window without pressing a button counts as cancel, so the caller does not start
    // another validation.
    PressLater(false);
    EXPECT_EQ(TValidateProjectErrTableFrm::Execute(&fTable), TValidateProjectErrTableResult::vpetrCancel)
        << "closing the window gives up";
}

TEST_F(ValidateErrorTable, ButtonsCentredSideBySide) {
    TValidateProjectErrTableFrm form;
    form.show();
    // Resized after showing, so the check covers the placing that follows a change of width.
    form.resize(900, 500);
    QApplication::processEvents();
    const int left = form.btnRepeat->x();
    const int right = form.btnCancel->x() + form.btnCancel->width();
    EXPECT_EQ(form.btnCancel->x() - (left + form.btnRepeat->width()), 10);
    // Compares the free space left of the pair with that to its right. An odd remainder cannot be
    // halved, so a difference of one pixel is allowed.
    EXPECT_LE(std::abs(left - (form.pnlButtons->width() - right)), 1);
    EXPECT_EQ(form.btnCancel->y(), form.btnRepeat->y());
    form.close();
}

}  // namespace
}  // namespace cvp
