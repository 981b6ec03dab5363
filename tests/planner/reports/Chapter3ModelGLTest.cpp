// The chapter-3 frame with the planner workspace on a real display (Xvfb, Mesa): the demo room's
// model exported by the stand-ins and opened beside the TK variant's tables; the selection carried
// both ways; the display menu and the flow-model window on the open model; the store's answers taken only for the drawing
// awaited, a model error with the store's code, and the time-out of a store that does not answer.
#include "tests/planner/views/PlannerWorkspaceFixture.h"

#include "engine/views/ContentManager.h"
#include "engine/views/FormViewPort.h"
#include "infosystem/uQsObjectList.h"
#include "planner/kit/BaseStyledDialog.h"
#include "planner/kit/CvP.Common.BaseForm.h"
#include "planner/kit/StyledDialogs.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.App.TableManager.h"
#include "planner/model/CvP.App.MessageBusObj.h"
#include "planner/reports/CvP.GUI.FlowModelSettings.h"
#include "planner/kit/CvP.App.Settings.h"
#include "planner/reports/CvP.GUI.WorkFrameChapter3.h"
#include "planner/views/CvP.APP.Room.h"
#include "planner/views/CvP.Commands.Workspace.h"
#include "planner/views/CvP.GUI.TableElements.h"
#include "planner/views/CvP.GUI.TablePages.h"
#include "platform/QtDispatcher.h"
#include "platform/ThreadPool.h"
#include "support/Artefacts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QToolButton>
#include <QElapsedTimer>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <atomic>
#include <future>
#include <thread>

namespace cvp::test {
namespace {

bool WaitUntil(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class Chapter3ModelTest : public PlannerWorkspaceFixture {
protected:
    void SetUp() override {
        ViewTestApp();
        static const bool dispatcher = [] {
            SetDispatcher(std::make_unique<TQtDispatcher>());
            return true;
        }();
        (void)dispatcher;
        PlannerWorkspaceFixture::SetUp();
        if (HasFatalFailure()) return;
        TCADApplication& app = *Cad->App;
        project = std::make_unique<TCvPProject>(ModelObject("oVEProject"));
        for (const auto& b : project->Buildings())
            if (b->Obj() == ModelObject("prjBld101") && !b->Floors().Empty() && !b->Floors()[0]->Rooms().Empty() &&
                !b->Floors()[0]->Rooms()[0]->TKFlows().Empty())
                flow = b->Floors()[0]->Rooms()[0]->TKFlows()[0];
        ASSERT_NE(flow, nullptr);
        flow->Obj()->SetQsObjectLink(ModelAttGuid("wasteStreamSolutionVariantAtt"), flow->Obj());
        SetStyledDialogRunner([this](TBaseStyledDialogForm& d) {
            std::string text;
            for (const auto& line : d.StyledOptions().Messages) text += line;
            Texts.push_back(text);
            return -1;
        });
        mainWindow = std::make_unique<QWidget>();
        SetApplicationMainForm(mainWindow.get());
        frame = std::make_unique<TCvPGUIWorkFrameChapter3>();
        frame->resize(1200, 900);
        view = dynamic_cast<TViewPortForm*>(app.CreateView(0, 0, 800, 600, 0, false));
        ASSERT_NE(view, nullptr);
        view->Camera().FViewOptions.ShowAxes = false;
        frame->SetViewportForm(view);
    }
    void TearDown() override {
        // Pool work of the model step ends before the binding goes; the UI thread serves it meanwhile.
        auto idle = std::async(std::launch::async, [] { ThreadPool().Wait(); });
        WaitUntil([&] { return idle.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        TFlowModelSettingsForm::Hide();
        frame.reset();
        SetApplicationMainForm(nullptr);
        mainWindow.reset();
        SetStyledDialogRunner(nullptr);
        project.reset();
        PlannerWorkspaceFixture::TearDown();
    }

    // Shows the frame for the demo variant as the main form does (the model step may go on).
    void Activate() {
        data = TProjectNodeData::Create(ntFlowStream, false, flow);
        frame->SetTreeNode(&node, data.get());
        frame->show();
        frame->Init();
    }
    TQsObject* Element(const std::string& name) {
        for (TQsObject* o : room->childrens())
            if (o->name() == name) return o;
        ADD_FAILURE() << name;
        return nullptr;
    }
    std::int32_t ModelId(TQsObject* o) {
        TCvObjectElements* map = ws->ObjectElements();
        return map && !map->IdsOf(o).empty() ? map->IdsOf(o).front() : -1;
    }
    // Sends a store answer from a thread of its own, as the binding does.
    template <class TMsg>
    void SendFromStore(const TMsg& msg) {
        // The UI thread serves the sender (a handler may wait for it) until the send has returned.
        std::atomic<bool> sent{false};
        std::thread sender([msg, &sent] {
            MessageBus().Send(msg);
            sent = true;
        });
        WaitUntil([] { return false; }, 200);
        WaitUntil([&] { return sent.load(); }, 60000);
        sender.join();
    }

    std::unique_ptr<TCvPProject> project;
    TCvPTKFlow* flow = nullptr;
    std::unique_ptr<QWidget> mainWindow;
    std::unique_ptr<TCvPGUIWorkFrameChapter3> frame;
    TViewPortForm* view = nullptr;
    QTreeWidgetItem node;
    std::unique_ptr<TProjectNodeData> data;
    std::vector<std::string> Texts;
};

TEST_F(Chapter3ModelTest, TheDemoRoomsModelOpensBesideItsTablesAndTheSelectionGoesBothWays) {
    Activate();
    ASSERT_TRUE(WaitUntil([&] { return frame->LoadModelFinished(); }));
    EXPECT_TRUE(Texts.empty()) << Texts.front();
    ASSERT_NE(ws->Model(), nullptr) << "the room's drawing is open";
    EXPECT_EQ(ws->TKFlow(), flow);
    EXPECT_TRUE(frame->btnViewOnModel->isEnabled());
    EXPECT_TRUE(frame->AwaitedDrawing().empty());
    EXPECT_TRUE(mainWindow->isEnabled());
    EXPECT_EQ(view->parentWidget(), static_cast<QWidget*>(frame->Dock3DView()));
    QApplication::processEvents();
    view->Paint();
    frame->grab().save(QString::fromStdString(ArtefactPath("cvp/work-frame-chapter3-model.png").string()));

    TQsObject* pump = Element("Насос ГЦН-1");
    TQsObject* pipe1 = Element("Трубопровод ТК-01 Ду100");
    TQsObject* pipe2 = Element("Трубопровод ТК-02 Ду80");
    ASSERT_TRUE(pump && pipe1 && pipe2);
    ASSERT_GE(ModelId(pump), 0);
    TTablePagesFrame& pages = *frame->Pages();

    // Model to tables, one at a time: the row of the object is focused.
    MessageBus().Send(TPLModelObjectSelected{pump, ModelId(pump)});
    TTableElementsFrame* metal = pages.FrameOf(ModelObject("oiaeMetal")->guidText());
    ASSERT_NE(metal, nullptr);
    EXPECT_EQ(metal->Grid()->currentItem(), metal->NodeOf(pump));

    // Tables to model: the row's object is selected alone.
    MessageBus().Send(TTableElementSelected{pipe1, true});
    EXPECT_EQ(ws->SelectedObjects(), std::vector<TQsObject*>{pipe1});

    // With "select on 3D" on, a model selection of several cells ticks all their rows in one batch,
    // and the ticks are not sent back to the model.
    pages.CheckOnSelect()->setChecked(true);
    ws->SelectObject(pipe2, true);
    ASSERT_EQ(ws->SelectedObjects().size(), 2u);
    MessageBus().Send(TPLModelObjectSelected{pipe1, ModelId(pipe1)});
    EXPECT_EQ(pages.SelectedCount(), 2);
    EXPECT_EQ(ws->SelectedObjects().size(), 2u) << "no echo into the model";
    // An empty model selection unticks every row.
    MessageBus().Send(TPLModelObjectSelected{nullptr, -1});
    EXPECT_EQ(pages.SelectedCount(), 0);
}

TEST_F(Chapter3ModelTest, TheDisplayMenuActsOnTheOpenModel) {
    Activate();
    ASSERT_TRUE(WaitUntil([&] { return frame->LoadModelFinished(); }));
    ASSERT_NE(ws->Model(), nullptr);
    TCvPGUIWorkFrameChapter3& f = *frame;
    const int level = TCvWorkspace::LayerByName(ws->Model(), "Элементы ОИАЭ");
    ASSERT_GE(level, 0);
    const auto shown = [&] { return ws->Model()->LevelsInfo().Levels[static_cast<std::size_t>(level)].GlobalDisplay; };
    // First click: pressed, its level shown, image 1 stays; second: released, hidden, image 0.
    f.btnViewElements->trigger();
    EXPECT_TRUE(f.btnViewElements->isChecked());
    EXPECT_TRUE(shown());
    EXPECT_EQ(TCvPGUIWorkFrameChapter3::ViewMenuImage(f.btnViewElements), 1);
    f.btnViewElements->trigger();
    EXPECT_FALSE(f.btnViewElements->isChecked());
    EXPECT_FALSE(shown());
    EXPECT_EQ(TCvPGUIWorkFrameChapter3::ViewMenuImage(f.btnViewElements), 0);

    f.btnViewBoundaries->trigger();
    EXPECT_TRUE(ws->ShowWalls());
    f.btnViewBoundaries->trigger();
    EXPECT_FALSE(ws->ShowWalls());

    f.btnViewSourceModelColor->trigger();
    EXPECT_TRUE(ws->PaintElements().Contains(wpeColors));
    // Colouring by waste flows opens the flow-model window, takes the own colours away and holds
    // the item until it is released; releasing closes the window and paints without sets.
    f.btnViewOnModel->click();
    EXPECT_TRUE(f.btnViewOnModel->isChecked());
    ASSERT_NE(TFlowModelSettingsForm::Instance(), nullptr);
    EXPECT_EQ(TFlowModelSettingsForm::Instance()->Flow(), flow);
    EXPECT_FALSE(f.btnViewSourceModelColor->isChecked());
    EXPECT_FALSE(f.btnViewSourceModelColor->isEnabled());
    EXPECT_FALSE(ws->PaintElements().Contains(wpeColors));
    f.btnViewOnModel->click();
    EXPECT_FALSE(f.btnViewOnModel->isChecked());
    EXPECT_EQ(TFlowModelSettingsForm::Instance(), nullptr);
    EXPECT_TRUE(f.btnViewSourceModelColor->isEnabled());
    EXPECT_EQ(ws->Suits(), nullptr);
    EXPECT_FALSE(ws->PaintElements().Contains(wpeWasteflows));

    // The engineer closing the window releases the item.
    f.btnViewOnModel->click();
    ASSERT_NE(TFlowModelSettingsForm::Instance(), nullptr);
    TFlowModelSettingsForm::Instance()->close();
    ASSERT_TRUE(WaitUntil([&] { return !f.btnViewOnModel->isChecked(); }, 3000));
    EXPECT_TRUE(f.btnViewSourceModelColor->isEnabled());
    EXPECT_EQ(ws->Suits(), nullptr);

    // The systems page asks for the facility elements' level once: pressed stays pressed.
    MessageBus().Send(TCvPVisualizeSystemTypes{});
    EXPECT_TRUE(f.btnViewElements->isChecked());
    EXPECT_TRUE(shown());
    MessageBus().Send(TCvPVisualizeSystemTypes{});
    EXPECT_TRUE(f.btnViewElements->isChecked());
    EXPECT_EQ(TCvPGUIWorkFrameChapter3::ViewMenuImage(f.btnViewElements), 1);
}

// "Исходный цвет модели ОИАЭ" is the user's setting, kept by the workspace: it stays on when the
// project is loaded again at a new login, in a frame made anew and in a workspace of a new start.
TEST_F(Chapter3ModelTest, TheModelsOwnColoursStayOnAfterANewLoginAndANewStart) {
    Activate();
    ASSERT_TRUE(WaitUntil([&] { return frame->LoadModelFinished(); }));
    ASSERT_FALSE(frame->btnViewSourceModelColor->isChecked());
    frame->btnViewSourceModelColor->trigger();
    ASSERT_TRUE(ws->PaintElements().Contains(wpeColors));
    EXPECT_TRUE(CvPAppSettings().SourceModelColors());

    // A new login releases the project model; the variant is shown again.
    MessageBus().Send(TCvPProjectRelease{});
    EXPECT_TRUE(ws->PaintElements().Contains(wpeColors));
    frame->hide();
    Activate();
    ASSERT_TRUE(WaitUntil([&] { return frame->LoadModelFinished(); }));
    EXPECT_TRUE(frame->btnViewSourceModelColor->isChecked());
    EXPECT_TRUE(ws->PaintElements().Contains(wpeColors));

    // The frame made anew shows the workspace's choice and does not undo it.
    frame = std::make_unique<TCvPGUIWorkFrameChapter3>();
    frame->resize(1200, 900);
    frame->SetViewportForm(view);
    Activate();
    ASSERT_TRUE(WaitUntil([&] { return frame->LoadModelFinished(); }));
    EXPECT_TRUE(frame->btnViewSourceModelColor->isChecked());
    EXPECT_EQ(TCvPGUIWorkFrameChapter3::ViewMenuImage(frame->btnViewSourceModelColor), 1);
    EXPECT_TRUE(ws->PaintElements().Contains(wpeColors));
    {
        TCvPWorkspace started;  // as at the next start of the program
        EXPECT_TRUE(started.PaintElements().Contains(wpeColors));
    }

    frame->btnViewSourceModelColor->trigger();
    EXPECT_FALSE(ws->PaintElements().Contains(wpeColors));
    EXPECT_FALSE(CvPAppSettings().SourceModelColors());
    TCvPWorkspace started;
    EXPECT_FALSE(started.PaintElements().Contains(wpeColors));
}

TEST_F(Chapter3ModelTest, OnlyTheAwaitedDrawingIsTakenAndTheStoresCodeIsShown) {
    Library.Control(k3mb::StandinCtl::SetEventMode, k3mb::emNever);
    Activate();
    EXPECT_TRUE(mainWindow->isEnabled()) << "the wait for the store does not hold the main window";
    ASSERT_FALSE(frame->LoadModelFinished());
    const std::string awaited = frame->AwaitedDrawing();
    EXPECT_EQ(awaited, TQsK3mb::DrawingFileOf(*room).string());

    // Answers for another room's drawing, late from its store thread, change nothing.
    const std::string other = (std::filesystem::path(awaited).parent_path() / "{other}.qvdr").string();
    SendFromStore(TQsK3mbExportToQuorvelNotify{other});
    SendFromStore(TQsK3mbExportToQuorvelNotyfyError{127, other});
    EXPECT_FALSE(frame->LoadModelFinished());
    EXPECT_EQ(ws->Model(), nullptr);
    EXPECT_TRUE(Texts.empty());

    // The awaited drawing's failure ends the step with the store's text and the file.
    SendFromStore(TQsK3mbExportToQuorvelNotyfyError{127, awaited});
    ASSERT_TRUE(WaitUntil([&] { return frame->LoadModelFinished(); }));
    ASSERT_EQ(Texts.size(), 1u);
    EXPECT_NE(Texts[0].find("\"Не найдено ни одного элемента по UID.\"\r\n" + awaited + "\r\n"), std::string::npos)
        << Texts[0];
    EXPECT_FALSE(frame->btnViewOnModel->isEnabled());
    // A second answer for the step that has ended is not taken.
    SendFromStore(TQsK3mbExportToQuorvelNotify{awaited});
    EXPECT_EQ(ws->Model(), nullptr);
    EXPECT_EQ(Texts.size(), 1u);
}

TEST_F(Chapter3ModelTest, AnAnswerAfterTheFrameWasLeftIsIgnored) {
    Library.Control(k3mb::StandinCtl::SetEventMode, k3mb::emNever);
    Activate();
    const std::string awaited = frame->AwaitedDrawing();
    ASSERT_FALSE(awaited.empty());
    frame->hide();  // another node was chosen
    EXPECT_TRUE(frame->AwaitedDrawing().empty());
    SendFromStore(TQsK3mbExportToQuorvelNotify{awaited});
    SendFromStore(TQsK3mbExportToQuorvelNotyfyError{129, awaited});
    EXPECT_EQ(ws->Model(), nullptr);
    EXPECT_TRUE(Texts.empty());
}

TEST_F(Chapter3ModelTest, AStoreThatDoesNotAnswerEndsInTheModelErrorAfterTheTimeOut) {
    Library.Control(k3mb::StandinCtl::SetEventMode, k3mb::emNever);
    frame->SetModelTimeout(std::chrono::milliseconds(400));
    Activate();
    const std::string awaited = frame->AwaitedDrawing();
    EXPECT_TRUE(mainWindow->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return frame->LoadModelFinished(); }, 10000));
    ASSERT_EQ(Texts.size(), 1u);
    EXPECT_NE(Texts[0].find("Произошла ошибка при загрузке 3D модели."), std::string::npos) << Texts[0];
    EXPECT_NE(Texts[0].find("\"Хранилище моделей не ответило за 1 с\"\r\n" + awaited), std::string::npos) << Texts[0];
    EXPECT_TRUE(frame->AwaitedDrawing().empty());
    EXPECT_FALSE(frame->btnViewOnModel->isEnabled());
}

}  // namespace
}  // namespace cvp::test
