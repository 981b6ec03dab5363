#include "planner/kit/CvP.App.Settings.h"
#include "planner/kit/CvP.Common.BaseForm.h"
#include "planner/kit/CvP.Common.Frame.h"
#include "planner/kit/CvP.Common.MessageForm.h"

#include "KitGuiMain.h"
#include "support/EnabledStates.h"
#include "support/TempDir.h"

#include <QLabel>
#include <QLayout>
#include <QEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace cvp {
namespace {

struct TPing {
    int Value = 0;
};
struct TAsk {
    int Answer = 0;
};

class TPingFrame : public TCommonCvPFrame {
public:
    TPingFrame() {
        Listen<TPing>(&TPingFrame::OnPing);
        Listen<TAsk>(&TPingFrame::OnAsk);
    }
    void OnPing(TMessageBus2&, const TPing& msg) { received.push_back(msg.Value); }
    void OnAsk(TMessageBus2&, TAsk& msg) { msg.Answer += 1; }
    std::vector<int> received;
};

// A second base first, so that the frame part does not start the object.
struct TOtherBase {
    virtual ~TOtherBase() = default;
    int pad[4] = {};
};
class TMixedFrame : public TOtherBase, public TPingFrame {
public:
    TMixedFrame() { Listen<TPing>(&TMixedFrame::OnMixed); }
    void OnMixed(TMessageBus2&, const TPing&) { ++mixed; }
    int mixed = 0;
};

TEST(CommonCvPFrame, FramesReceiveTheirMessagesAndLeaveNoSubscriptionBehind) {
    test::KitApp();
    const std::size_t before = MessageBus().SubscriberCount<TPing>();
    {
        TPingFrame idle;  // never receives anything
    }
    EXPECT_EQ(MessageBus().SubscriberCount<TPing>(), before);
    {
        TPingFrame a, b;
        MessageBus().Send(TPing{7});
        EXPECT_EQ(a.received, std::vector<int>{7});
        EXPECT_EQ(b.received, std::vector<int>{7});
        TAsk ask;
        MessageBus().Send(ask);
        EXPECT_EQ(ask.Answer, 2);

        auto mixed = std::make_unique<TMixedFrame>();
        MessageBus().Send(TPing{8});
        EXPECT_EQ(mixed->mixed, 1);
        EXPECT_EQ(mixed->received, std::vector<int>{8});
        mixed.reset();
        MessageBus().Send(TPing{9});  // a destroyed frame gets nothing
        EXPECT_EQ(a.received, (std::vector<int>{7, 8, 9}));
    }
    EXPECT_EQ(MessageBus().SubscriberCount<TPing>(), before);
    EXPECT_EQ(MessageBus().SubscriberCount<TAsk>(), 0u);
}

TEST(CommonCvPBaseForm, ToolDialogIsCentredInTheMainForm) {
    test::KitApp();
    EXPECT_EQ(CentredIn(QRect(100, 50, 800, 600), QSize(200, 100)), QPoint(400, 300));
    EXPECT_EQ(CentredIn(QRect(0, 0, 101, 51), QSize(50, 30)), QPoint(25, 10));

    QWidget main;
    main.setGeometry(200, 150, 900, 700);  // not maximised
    main.show();
    SetApplicationMainForm(&main);
    {
        TCommonCvPBaseForm dialog;
        EXPECT_EQ(dialog.parentWidget(), &main);
        EXPECT_TRUE(dialog.isWindow());
        dialog.resize(300, 200);
        dialog.show();
        const QRect outer = main.frameGeometry(), own = dialog.frameGeometry();
        EXPECT_EQ(own.left() - outer.left(), (outer.width() - own.width()) / 2);
        EXPECT_EQ(own.top() - outer.top(), (outer.height() - own.height()) / 2);
    }
    SetApplicationMainForm(nullptr);
}

// Holds of a window add up, released in any order: it is disabled from the first and enabled
// with the last, with no enabled state between; a hold outlives its window harmlessly.
TEST(MainFormHold, TheWindowIsEnabledWithTheLastHoldOnly) {
    test::KitApp();
    for (const bool firstGoesFirst : {true, false}) {
        QWidget main;
        SetApplicationMainForm(&main);
        test::TEnabledRecorder recorder(main);
        auto first = std::make_unique<TMainFormHold>();
        auto second = std::make_unique<TMainFormHold>(&main);
        EXPECT_FALSE(main.isEnabled());
        (firstGoesFirst ? first : second).reset();
        EXPECT_FALSE(main.isEnabled()) << "one hold is left";
        // One wait following another: the next is taken before the last goes.
        auto third = std::make_unique<TMainFormHold>();
        (firstGoesFirst ? second : first).reset();
        EXPECT_FALSE(main.isEnabled());
        third.reset();
        EXPECT_TRUE(main.isEnabled());
        EXPECT_EQ(recorder.States, (std::vector<bool>{false, true}));
        // Taken again after the last went, it disables the window again.
        {
            const TMainFormHold again;
            EXPECT_FALSE(main.isEnabled());
        }
        EXPECT_TRUE(main.isEnabled());
        SetApplicationMainForm(nullptr);
    }
    // Without a main form nothing is held; a window gone before its hold.
    { const TMainFormHold none; }
    auto window = std::make_unique<QWidget>();
    auto hold = std::make_unique<TMainFormHold>(window.get());
    EXPECT_FALSE(window->isEnabled());
    window.reset();
    hold.reset();
}

TEST(CommonCvPMessageForm, ButtonsStraddleTheCentreAndPictureSitsBottomRight) {
    test::KitApp();
    TCommonCvPMessageForm form;
    QPixmap back(40, 30);
    back.fill(Qt::red);
    form.imgBack->setPixmap(back);
    form.resize(500, 250);
    form.FormResize();
    EXPECT_EQ(form.btnOk->text(), "ОК");
    EXPECT_EQ(form.btnCancel->text(), "Отмена");
    EXPECT_TRUE(form.btnOk->isDefault());
    EXPECT_EQ(form.btnOk->geometry(), QRect(250 - 16 - 150, 5, 150, 30));
    EXPECT_EQ(form.btnCancel->geometry(), QRect(250 + 16, 5, 150, 30));
    EXPECT_EQ(form.imgBack->geometry(), QRect(460, 220, 40, 30));
    form.btnCancel->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    form.btnOk->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// A dialog that hides the picture and the text (a tree in their place) keeps its buttons at the bottom.
TEST(CommonCvPMessageForm, TheButtonPanelSpansTheBottomWithOrWithoutTheText) {
    test::KitApp();
    for (bool text : {true, false}) {
        TCommonCvPMessageForm form;
        form.lbMessage->setText("Сообщение");
        form.imgType->setVisible(text);
        form.lbMessage->setVisible(text);
        form.resize(500, 400);
        form.layout()->activate();
        EXPECT_EQ(form.pnlButtons->geometry(), QRect(0, 360, 500, 40)) << "text shown: " << text;
    }
}

}  // namespace
}  // namespace cvp

namespace cvp {
namespace {

TEST(CvPAppSettingsForms, SaveThenLoadRestoresBoundsUnderTheClassName) {
    test::KitApp();
    test::TempDir dir;
    TCvPAppSettings settings(dir / "Settings.ini");
    TCommonCvPBaseForm form;
    form.setGeometry(30, 40, 320, 240);
    settings.SaveForm(form);
    EXPECT_EQ(settings.ReadString("TCommonCvPBaseForm", "Position", ""), "30,40,320,240");
    settings.SaveForm(form, "Инструменты");
    form.setGeometry(0, 0, 100, 100);
    settings.LoadForm(form);
    EXPECT_EQ(form.geometry(), QRect(30, 40, 320, 240));

    settings.WriteString("Инструменты", "Position", "5,6");
    settings.LoadForm(form, "Инструменты");
    EXPECT_EQ(form.geometry(), QRect(5, 6, 320, 240));  // moved, size kept
}

}  // namespace
}  // namespace cvp
