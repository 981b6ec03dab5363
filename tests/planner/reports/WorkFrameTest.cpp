// The work frames' life cycle (guarded steps, the after-show step once the loop runs, the node
// and object kept and forgotten) and the start and link frames' layout and link.
#include "FrameTestSupport.h"

#include "planner/kit/CvP.Util.WebBrowsers.h"
#include "planner/model/CvP.APP.h"
#include "planner/views/CvP.GUI.WorkFrameLink.h"
#include "planner/views/CvP.GUI.WorkFrameStart.h"
#include "platform/Exception.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

namespace cvp {
namespace {

using test::TDialogRecorder;

// Records its steps; the step named in `Raise` throws.
class TRecordingFrame : public TCvPCommonWorkFrame {
public:
    std::vector<std::string> Steps;
    std::string Raise;

protected:
    void Step(const char* name) {
        Steps.push_back(name);
        if (Raise == name) throw Exception(std::string("сбой ") + name);
    }
    void OnActivate() override { Step("activate"); }
    void OnShow() override { Step("show"); }
    void OnAfterShow() override { Step("aftershow"); }
    void OnHide() override {
        TCvPCommonWorkFrame::OnHide();
        Step("hide");
    }
};

class WorkFrameTest : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureFrameApplication(); }
    // As the main form switches to a frame: node, shown, Init; then the loop runs.
    static void SwitchTo(TCvPCommonWorkFrame& frame, QTreeWidgetItem* node, PProjectNodeData data) {
        frame.SetTreeNode(node, data);
        frame.show();
        frame.Init();
        QApplication::processEvents();
    }
};

TEST_F(WorkFrameTest, SwitchingRunsTheStepsInOrderAndHidingForgetsTheObject) {
    TDialogRecorder dialogs;
    TRecordingFrame frame;
    TCvPObject object(nullptr);
    auto data = TProjectNodeData::Create(ntRoom, false, &object);
    QTreeWidgetItem node;
    SwitchTo(frame, &node, data.get());
    EXPECT_EQ(frame.Steps, (std::vector<std::string>{"show", "activate", "aftershow"}));
    EXPECT_EQ(frame.CvPObject(), &object);
    EXPECT_EQ(frame.NodeData(), data.get());

    frame.Steps.clear();
    frame.Init();  // chosen again while showing
    QApplication::processEvents();
    EXPECT_EQ(frame.Steps, (std::vector<std::string>{"activate"}));

    frame.Steps.clear();
    frame.hide();
    EXPECT_EQ(frame.Steps, (std::vector<std::string>{"hide"}));
    EXPECT_EQ(frame.TreeNode(), nullptr);
    EXPECT_EQ(frame.NodeData(), nullptr);
    EXPECT_EQ(frame.CvPObject(), nullptr);
    EXPECT_TRUE(dialogs.Captions.empty());
}

TEST_F(WorkFrameTest, AFailingStepShowsItsMessageAndTheCycleGoesOn) {
    const struct {
        const char* step;
        const char* text;
    } cases[] = {
        {"activate", "Произошла ошибка при открытии рабочей области\r\nсбой activate"},
        {"show", "Произошла ошибка при показе рабочей области\r\nсбой show"},
        {"aftershow", "Произошла ошибка после показа рабочей области\r\nсбой aftershow"},
        {"hide", "Произошла ошибка при скрытии рабочей области\r\nсбой hide"},
    };
    for (const auto& c : cases) {
        TDialogRecorder dialogs;
        TRecordingFrame frame;
        frame.Raise = c.step;
        SwitchTo(frame, nullptr, nullptr);
        frame.hide();
        EXPECT_EQ(frame.Steps, (std::vector<std::string>{"show", "activate", "aftershow", "hide"})) << c.step;
        ASSERT_EQ(dialogs.Texts.size(), 1u) << c.step;
        EXPECT_EQ(dialogs.Captions[0], "Ошибка");
        EXPECT_EQ(dialogs.Texts[0], c.text);
    }
}

TEST_F(WorkFrameTest, TreeNodeKeepsOrTakesTheObject) {
    TRecordingFrame frame;
    TCvPObject first(nullptr), second(nullptr);
    auto withFirst = TProjectNodeData::Create(ntRoom, false, &first);
    auto withSecond = TProjectNodeData::Create(ntBuilding, false, &second);
    QTreeWidgetItem a, b;
    frame.SetTreeNode(&a, withFirst.get());
    frame.SetTreeNode(&b, nullptr);  // a node without data keeps both
    EXPECT_EQ(frame.TreeNode(), &b);
    EXPECT_EQ(frame.NodeData(), withFirst.get());
    EXPECT_EQ(frame.CvPObject(), &first);
    frame.SetTreeNode(nullptr, withSecond.get());  // no node: data empty, object stays
    EXPECT_EQ(frame.NodeData(), nullptr);
    EXPECT_EQ(frame.CvPObject(), &first);
    frame.SetTreeNode(&a, withSecond.get());
    EXPECT_EQ(frame.CvPObject(), &second);
}

TEST_F(WorkFrameTest, StartFrameCentresLogoAndText) {
    TCvPGUIWorkFrameStart frame;
    frame.resize(1000, 700);
    frame.show();
    const QLabel* logo = frame.ImgStartLogo;
    const QLabel* text = frame.LabelStartInfo;
    EXPECT_EQ(logo->x(), (1000 - logo->width()) / 2);
    EXPECT_EQ(logo->y(), (700 - logo->height()) / 2);
    EXPECT_EQ(text->x(), (1000 - text->width()) / 2);
    EXPECT_EQ(text->y(), logo->y() + logo->height() + 44);
    EXPECT_EQ(text->text(), QStringLiteral("Откройте объект чтобы загрузить 3D модель"));
    EXPECT_EQ(frame.imgRight->x() + frame.imgRight->width(), 1000);
    EXPECT_EQ(frame.imgRight->y(), -28);
    test::Screenshot(frame, "work-frame-start");
}

TEST_F(WorkFrameTest, LinkFrameLaysOutUnclampedAndGoesBack) {
    TCvPGUIWorkFrameLink frame;
    frame.resize(1152, 695);
    frame.show();
    QPushButton* link = frame.btnLink;
    QPushButton* back = frame.btnBack;
    EXPECT_EQ(link->y(), 695 - 245);
    EXPECT_EQ(link->x(), (1152 - (180 + 180 + 60)) / 2);
    EXPECT_EQ(back->x(), link->x() + 180 + 60);
    EXPECT_EQ(frame.LabelInfo->y(), link->y() - frame.LabelInfo->height() - 127);
    EXPECT_EQ(frame.LabelDescription->y(), frame.LabelInfo->y() + frame.LabelInfo->height() + 25);
    EXPECT_EQ(frame.imgLogo->y(), frame.LabelInfo->y() - frame.imgLogo->height() - 40);
    EXPECT_EQ(frame.imgLeft->pos(), QPoint(30, 695 - frame.imgLeft->height() - 30));
    frame.resize(301, 400);
    EXPECT_EQ(link->x(), (301 - 420) / 2) << "truncated towards zero, not clamped";
    EXPECT_LT(link->x(), 0);

    EXPECT_FALSE(frame.BackButtonEnable());
    int backs = 0;
    frame.OnBackButtonClick = [&](QObject* sender) {
        EXPECT_EQ(sender, back);
        ++backs;
    };
    frame.SetBackButtonEnable(true);
    back->click();
    EXPECT_EQ(backs, 1);
}

TEST_F(WorkFrameTest, LinkFrameWithoutObjectHasNothingToOpen) {
    std::vector<std::vector<std::string>> started;
    SetUrlLauncher([&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    });
    TCvPGUIWorkFrameLink frame;
    TCvPObject object(nullptr);
    frame.SetLinkObj(&object);
    EXPECT_TRUE(frame.btnLink->isEnabled()) << "a description, though the object has no name";
    EXPECT_FALSE(frame.btnLinkClick()) << "no information-system object: no address";
    frame.SetLinkObj(nullptr);
    EXPECT_TRUE(frame.LabelDescription->text().isEmpty());
    EXPECT_FALSE(frame.btnLink->isEnabled());
    EXPECT_FALSE(frame.btnLinkClick());
    EXPECT_TRUE(started.empty());
    SetUrlLauncher(nullptr);
}

}  // namespace
}  // namespace cvp
