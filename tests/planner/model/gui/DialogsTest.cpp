// The planner's small dialogs, the popup menu and the communication-failure handler, with the
// styled dialogs answered by a runner instead of a user.
#include "infosystem/uQsApi.h"
#include "infosystem/uQsAuth.h"
#include "infosystem/uQsExceptionManager.h"
#include "planner/kit/KitTestApp.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/gui/CvP.Common.PopupMenu.h"
#include "planner/model/gui/CvP.Dialog.AutoFillProp.h"
#include "planner/model/gui/CvP.Dialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace cvp {
namespace {

// Records every dialog shown and answers with the next of the given button indexes.
class TAnswers {
public:
    // The runner captures this object, so it has to stay at its address and alive as long as it is
    // installed; the destructor takes the runner out.
    explicit TAnswers(std::vector<int> answers) : FAnswers(std::move(answers)) {
        SetStyledDialogRunner([this](TBaseStyledDialogForm& d) {
            Captions.push_back(d.StyledOptions().Caption);
            Texts.push_back(d.StyledOptions().Messages.empty() ? "" : d.StyledOptions().Messages.front());
            // Runs before the answer is given, so a test can look at the dialog or fill in its
            // fields as a user would.
            if (OnShow) OnShow(d);
            // Once the answers are used up, further dialogs get -1, the result of closing without
            // a button. An unexpected dialog therefore ends, and shows up in Captions.
            int answer = Shown < FAnswers.size() ? FAnswers[Shown] : -1;
            ++Shown;
            return answer;
        });
    }
    ~TAnswers() { SetStyledDialogRunner(nullptr); }
    std::vector<std::string> Captions, Texts;
    std::function<void(TBaseStyledDialogForm&)> OnShow;
    size_t Shown = 0;

private:
    std::vector<int> FAnswers;
};

class PlannerDialogs : public ::testing::Test {
protected:
    // Qt widgets can only be created once an application object exists.
    void SetUp() override { test::EnsureApplication(); }
};

TEST_F(PlannerDialogs, AutoFillOptionsChangeOnlyWhenContinued) {
    TCvPTKFlowFillProperties properties;
    properties.Mode = ffmRadiation;
    {
        // Button 1 cancels. The inner block ends before the next TAnswers is made: there is one
        // runner at a time, and a destructor that ran later would remove its successor's.
        TAnswers cancel({1});
        EXPECT_FALSE(ExecuteAutoFillProperties(properties));
        EXPECT_EQ(properties.Mode, ffmRadiation) << "cancelled: unchanged";
        EXPECT_EQ(cancel.Captions, (std::vector<std::string>{"Выберите варианты"}));
    }
    TAnswers proceed({0});
    proceed.OnShow = [](TBaseStyledDialogForm& d) {
        // A cast to a reference throws if another dialog is shown, so the test cannot pass on the
        // wrong one.
        auto& dialog = dynamic_cast<TCvPAutoFillPropDialog&>(d);
        // The dialog opens with this choice although the properties hold ffmRadiation, and the
        // other button is disabled. Continuing therefore changes the mode to ffmKIRO.
        EXPECT_TRUE(dialog.rbKIRO()->isChecked());
        EXPECT_FALSE(dialog.rbRad()->isEnabled());
        EXPECT_GE(dialog.width(), dialog.rbKIRO()->width() + 2 * 40) << "wide enough for the longer caption";
    };
    EXPECT_TRUE(ExecuteAutoFillProperties(properties));
    EXPECT_EQ(properties.Mode, ffmKIRO);
}

TEST_F(PlannerDialogs, CommentAndRepeatCheckAnswers) {
    // One answer per dialog in the order shown: confirm the comment, decline the first repeat
    // check, accept the second.
    TAnswers answers({0, 1, 0});
    answers.OnShow = [](TBaseStyledDialogForm& d) {
        // Only a dialog with an input line is filled in. The repeat-check dialogs have none to
        // fill and pass through unchanged.
        if (auto* edit = d.findChild<QLineEdit*>()) edit->setText(QStringLiteral("новый"));
    };
    std::string text = "старый";
    EXPECT_TRUE(InputComment(text));
    EXPECT_EQ(text, "новый");
    EXPECT_FALSE(ShowRepeatCheckLink("Проверка не пройдена", "Проект", "https://ostrand.test/p"));
    EXPECT_TRUE(ShowRepeatCheckLink("Проверка не пройдена", "Проект", "https://ostrand.test/p"));
    EXPECT_EQ(answers.Captions[1], "Уведомление");
    EXPECT_EQ(answers.Texts[1], "Проверка не пройдена");
}

TEST_F(PlannerDialogs, MenuItemWithoutAWindowSaysSo) {
    TAnswers answers({0, 0});
    TPopupMenuFrame menu;
    // Two ways to have no window: no factory at all, and below it a factory that returns null.
    // Both must end in the same notice and not in a call through a null pointer.
    TPopupMenuFrame::TMenuItem* none = menu.AddItem("Пусто", "", nullptr);
    TPopupMenuFrame::TMenuItem* empty = menu.AddItem("Ничего", "", [] { return std::shared_ptr<IPopupFrame>(); });
    int opened = 0;
    struct TProbe : IPopupFrame {
        int* Count;
        explicit TProbe(int* c) : Count(c) {}
        void Execute(const QPoint&, TCvPProject*) override { ++*Count; }
    };
    TPopupMenuFrame::TMenuItem* real = menu.AddItem("Окно", "", [&] { return std::make_shared<TProbe>(&opened); });
    none->Click();
    empty->Click();
    real->Click();
    // Exactly two notices for three clicks: the item with a window opens it without a message.
    EXPECT_EQ(answers.Texts,
              (std::vector<std::string>{"Не определено окно для кнопки", "Не определено окно для кнопки"}));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(menu.Items().size(), 3u);
}

TEST_F(PlannerDialogs, ElementNoticeShowsItsMessageOnce) {
    TAnswers answers({0});
    auto notice = CreateStyledDialog<TCvPElementMenuDialog>("Элемент не выбран");
    notice->Execute(QPoint(10, 10), nullptr);
    EXPECT_EQ(answers.Texts, (std::vector<std::string>{"Элемент не выбран"}));
    EXPECT_EQ(notice->ButtonCount(), 1);
}

// Before a connection (the login's requests): repeat, back to the login (the second button, Escape
// or the close box) or end.
TEST_F(PlannerDialogs, CommunicationFailureAtTheLoginOffersToRepeatToGoBackOrToEnd) {
    // The three-way question belongs to the time before a connection, so the test is only valid
    // while there is none.
    ASSERT_FALSE(TQsAuth::GetInstance().Connected());
    int closed = 0;
    RegisterConnectionRetryHandler([&] { ++closed; });
    TErrorData errors;
    // Two equal failures are entered because a single first one is repeated without asking, and no
    // dialog would appear.
    errors.Add(0, 7, "connect failed", "https://ostrand.test:8080/connect/token");
    errors.Add(0, 7, "connect failed", "https://ostrand.test:8080/connect/token");  // a first failure alone repeats
    struct TCase {
        int Answer;
        bool Repeat;
        int Closed;
    };
    // Button 0 repeats. Button 1 and closing (-1) both give up the request without ending the
    // program. Only button 2 calls the registered handler, once.
    for (const TCase c : {TCase{0, true, 0}, TCase{1, false, 0}, TCase{-1, false, 0}, TCase{2, false, 1}}) {
        SCOPED_TRACE(c.Answer);
        closed = 0;
        // A new set for each case starts with empty captions, so the last check also proves that
        // just one dialog was shown.
        TAnswers answers({c.Answer});
        EXPECT_EQ(TQsExceptionManager::GetInstance().RaiseException(74, std::nullopt, &errors), c.Repeat);
        EXPECT_EQ(closed, c.Closed);
        EXPECT_EQ(answers.Captions, std::vector<std::string>{"Ошибка связи"});
    }
}

}  // namespace
}  // namespace cvp
