// The Qt view of the "Change Attributes" panel: the modes in one row, each value beside its switch.
#include "engine/commands/edit/EditCommands.h"
#include "engine/commands/edit/EditPanelViews.h"
#include "engine/commands/edit/FormMatchAttributes.h"
#include "engine/commands/edit/MatchCommand.h"
#include "engine/commands/panel/CommandPanelView.h"
#include "engine/commands/support/CommandHarness.h"
#include "engine/views/AppChildForm.h"
#include "support/Artefacts.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <memory>

namespace cvp::test {
namespace {

// Builds the panel's Qt view from the form of the active command, shows it, and checks widget
// geometry instead of appearance. The suite setup supplies the QApplication and registers the
// panel views once; the per-test setup registers the edit commands with a fresh call, after the
// base fixture's own setup.
class EditPanelViewTest : public CommandTest {
protected:
    static void SetUpTestSuite() {
        // Static because QApplication keeps references to argc and argv, which must stay valid for
        // as long as it lives.
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        // A process may hold only one QApplication, so an existing one is reused.
        if (!QApplication::instance()) new QApplication(argc, argv);
        RegisterEditPanelViews();
    }
    void SetUp() override {
        CommandTest::SetUp();
        RegisterEditCommands(app().CommandManager());
    }
};

TEST_F(EditPanelViewTest, ChangeAttributesShowsEachValueBesideItsSwitch) {
    KeyIn("Change Attributes");
    auto* cmd = ActiveAs<TChangeAttributesCommand>();
    ASSERT_NE(cmd, nullptr);
    TMatchAttributesForm& form = cmd->Form();
    std::unique_ptr<QWidget> view(MakeUserFormView(form, nullptr));
    auto* v = dynamic_cast<TCommandPanelView*>(view.get());
    ASSERT_NE(v, nullptr);
    v->show();
    // Lets pending layout events run, so the geometry read below is settled.
    QApplication::processEvents();
    const std::vector<QWidget*>& w = v->ControlWidgets();
    ASSERT_EQ(w.size(), 11u);
    const QList<QRadioButton*> modes = w[0]->findChildren<QRadioButton*>();
    ASSERT_EQ(modes.size(), 2);
    EXPECT_EQ(modes[1]->geometry().top(), modes[0]->geometry().top());
    EXPECT_GT(modes[1]->geometry().left(), modes[0]->geometry().right());
    int lastBottom = w[0]->geometry().bottom();
    // Widget 0 holds the modes; the rest are switch and value pairs. With 11 widgets, k takes 1,
    // 3, 5, 7, 9, and the last value is w[10].
    for (std::size_t k = 1; k + 1 < w.size(); k += 2) {
        auto* check = qobject_cast<QCheckBox*>(w[k]);
        ASSERT_NE(check, nullptr) << k;
        const QRect c = check->geometry(), value = w[k + 1]->geometry();
        EXPECT_EQ(value.top(), c.top()) << check->text().toStdString();
        EXPECT_GT(value.left(), c.right()) << check->text().toStdString();
        EXPECT_GT(c.top(), lastBottom) << check->text().toStdString() << " opens a row below the one before";
        // The taller of the two sets the row's end, so the next switch must clear both.
        lastBottom = std::max(c.bottom(), value.bottom());
    }
    EXPECT_TRUE(v->grab().save(QString::fromStdString(ArtefactPath("cvcad/change-attributes-panel.png").string())));
}

}  // namespace
}  // namespace cvp::test
