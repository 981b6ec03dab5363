// The chapter-3 frame on the stand-in's demo TK variant, offscreen and without a 3D workspace: the
// two dock panels and the tables, the tool bar, the main window held only by the table step, the
// room without a model, the ready status and the auto-fill button, the auto-fill with its journal
// and its refusals, and the report written through the generator.
#include "FrameTestSupport.h"
#include "tests/support/EnabledStates.h"
#include "tests/infosystem/OstrandFixture.h"

#include "infosystem/uQsApi.h"
#include "infosystem/uQsObjectList.h"
#include "planner/kit/CvP.App.Settings.h"
#include "planner/kit/CvP.Common.BaseForm.h"
#include "planner/kit/CvP.Dialog.Wait.h"
#include "planner/kit/KitToolBar.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.App.MessageBusObj.h"
#include "planner/model/CvP.App.TableManager.h"
#include "planner/reports/CvP.GUI.Autofill.Progress.h"
#include "planner/reports/CvP.GUI.FlowFillUnmount.h"
#include "planner/reports/CvP.GUI.TechMapUse.h"
#include "planner/reports/CvP.GUI.WorkFrameChapter3.h"
#include "planner/reports/CvP.Util.ReportGenerator.h"
#include "planner/reports/docx/DocxDocument.h"
#include "planner/reports/docx/JpegImage.h"
#include "planner/reports/K3MBImageExporter.h"
#include "planner/views/CvP.APP.Room.h"
#include "planner/views/CvP.GUI.TablePages.h"
#include "platform/Dispatcher.h"
#include "platform/QtDispatcher.h"
#include "support/Artefacts.h"
#include "support/TempDir.h"
#include "support/SaveDialogs.h"
#include "tests/planner/kit/UserClicks.h"
#include "workspace/Uk3mb_drv.h"
#include "workspace/uCustomRoom.h"

#include <QAction>
#include <QDialog>
#include <QImage>
#include <QTimer>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

namespace cvp::test {
namespace {

// Closes the modal windows that are no styled dialogs (the report journal), keeping their titles.
class TModalCloser {
public:
    TModalCloser() {
        FTimer.setInterval(50);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->isModal()) {
                    Titles.push_back(d->windowTitle().toStdString());
                    d->reject();
                }
        });
        FTimer.start();
    }
    std::vector<std::string> Titles;

private:
    QTimer FTimer;
};

class Chapter3FrameTest : public OstrandTest {
protected:
    void SetUp() override {
        EnsureFrameApplication();
        OstrandTest::SetUp();
        Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TDesignRoom>(), "Room", {}, {});
        RegisterPlannerWorkClasses();
        RegisterTableCalculatedColumns();
        // The connection read the demo room as a plain object (a constant of the data scheme): it
        // is read anew as the workspace's room class, as the program's registration at login does.
        if (TQsObject* plain = Obj("room101_001"); plain && !dynamic_cast<TCustomRoom*>(plain)) {
            const std::string guid = plain->guidText();
            Ostrand().RemoveEntity(plain);
            ASSERT_NE(dynamic_cast<TCustomRoom*>(Ostrand().QsGetQsObject(guid)), nullptr);
        }
        fProject = std::make_unique<TCvPProject>(ModelObject("oVEProject"));
        fFlow = DemoVariant();
        ASSERT_NE(fFlow, nullptr);
        fMain = std::make_unique<QWidget>();
        fMain->resize(200, 100);
        SetApplicationMainForm(fMain.get());
        fFrame = std::make_unique<TCvPGUIWorkFrameChapter3>();
        fFrame->resize(1400, 900);
    }
    void TearDown() override {
        if (auto* d = TFlowFillUnmountDialog::Instance()) delete d;
        fFrame.reset();
        SetApplicationMainForm(nullptr);
        fProject.reset();
        ResetCvPClasses();
        OstrandTest::TearDown();
    }
    TCvPTKFlow* DemoVariant() {
        for (const auto& b : fProject->Buildings())
            if (b->Obj() == ModelObject("prjBld101") && !b->Floors().Empty() && !b->Floors()[0]->Rooms().Empty()) {
                TCvPRoom* room = b->Floors()[0]->Rooms()[0];
                if (!room->TKFlows().Empty()) return room->TKFlows()[0];
            }
        return nullptr;
    }
    // Shows the frame for the variant, as the main form does, and lets the model step end.
    void Activate() {
        fData = TProjectNodeData::Create(ntFlowStream, false, fFlow);
        fFrame->SetTreeNode(&fNode, fData.get());
        fFrame->show();
        fFrame->Init();
        ASSERT_TRUE(WaitFor([&] { return fFrame->LoadModelFinished(); }));
    }
    int PageCount() const { return fFrame->Pages()->Pages()->count(); }
    // The ids of the TK variant's rows as the server holds them, in its order.
    static std::vector<std::string> RowIds(const std::string& flow) {
        std::optional<TQsJson> page =
            ApiGetCollection(QsApiTail::CollectionPage(flow, ModelAttGuid("assignOIAEElementsToWasteStream"), 0, 1000));
        std::vector<std::string> ids;
        if (page && page->contains("Result"))
            for (const TQsJson& entry : (*page)["Result"]) ids.push_back(entry["Object"].value("Id", ""));
        return ids;
    }

    std::unique_ptr<QWidget> fMain;
    std::unique_ptr<TCvPProject> fProject;
    TCvPTKFlow* fFlow = nullptr;
    QTreeWidgetItem fNode;
    std::unique_ptr<TProjectNodeData> fData;
    std::unique_ptr<TCvPGUIWorkFrameChapter3> fFrame;
};

TEST_F(Chapter3FrameTest, ActivationBuildsTheTablesInTheirDockAndFreesTheMainWindowAfterThem) {
    TDialogRecorder dialogs;
    TCvPGUIWorkFrameChapter3& f = *fFrame;
    EXPECT_EQ(f.DockTables()->windowTitle(), QStringLiteral("Таблицы"));
    EXPECT_EQ(f.Dock3DView()->windowTitle(), QStringLiteral("Просмотр модели"));
    EXPECT_EQ(f.DockTables()->widget(), f.Pages());
    for (QDockWidget* d : {f.DockTables(), f.Dock3DView()})
        EXPECT_FALSE(d->features() & QDockWidget::DockWidgetClosable) << d->objectName().toStdString();
    QStringList bar;
    for (QAction* a : f.Tools->actions())
        if (QWidget* w = f.Tools->widgetForAction(a); w && a->isVisible()) bar << static_cast<QToolButton*>(w)->text();
    EXPECT_EQ(bar, (QStringList{"Не готов", "Автонаполнение", "Применение в вариантах Тех.паспорта", "Конфликты: 0",
                                "Визуализация на 3D", "Отображение", "Выгрузка тех. паспорта"}));
    const std::vector<std::pair<QAction*, int>> images{{f.btnViewElements, 1},
                                                       {f.btnConstructionAxles, 1},
                                                       {f.btnViewBoundaries, 0},
                                                       {f.btnViewSourceModelColor, 0},
                                                       {f.btnDismantlingElements, 0}};
    for (auto [item, image] : images) {
        EXPECT_FALSE(item->isChecked()) << item->text().toStdString();
        EXPECT_EQ(TCvPGUIWorkFrameChapter3::ViewMenuImage(item), image) << item->text().toStdString();
    }

    // The table step holds the main window; it is free again when the tables are there.
    TEnabledRecorder main(*fMain);
    Activate();
    EXPECT_EQ(main.States, (std::vector<bool>{false, true}));
    EXPECT_TRUE(f.LoadTableFinished());
    EXPECT_GT(PageCount(), 2) << "the table sections, the not dismantled and the selected";
    QTabWidget* pages = f.Pages()->Pages();
    EXPECT_TRUE(pages->isTabVisible(pages->currentIndex())) << "a page with a tab is shown";
    EXPECT_EQ(TCvPWaitForm::Window(pmLoad3D), nullptr);
    EXPECT_EQ(TCvPWaitForm::Window(pmLoadTables), nullptr);
    EXPECT_FALSE(f.btnViewOnModel->isEnabled()) << "no model was opened";
    EXPECT_FALSE(f.btnConstructionAxles->isEnabled());
    EXPECT_TRUE(dialogs.Texts.empty()) << "without a 3D workspace the model step ends without a word";
    QApplication::processEvents();
    Screenshot(f, "work-frame-chapter3-tables");
}

TEST_F(Chapter3FrameTest, ARoomWithoutAModelIsNotedOnceAndTheTablesAreBuilt) {
    TDialogRecorder dialogs;
    fFlow->Room()->Obj()->SetQsObjectLink(ModelAttGuid("site"), nullptr);
    ASSERT_FALSE(fFlow->Room()->ModelExist3D());
    Activate();
    QApplication::processEvents();
    EXPECT_EQ(dialogs.Texts, std::vector<std::string>{"Трёхмерная модель в помещении отсутствует."});
    EXPECT_EQ(dialogs.Captions, std::vector<std::string>{"Уведомление"});
    EXPECT_FALSE(fFrame->btnViewOnModel->isEnabled());
    EXPECT_FALSE(fFrame->btnConstructionAxles->isEnabled());
    EXPECT_GT(PageCount(), 2);
    EXPECT_TRUE(fMain->isEnabled());
}

TEST_F(Chapter3FrameTest, AReadyChapterCannotBeAutoFilledUntilItIsSetBack) {
    TDialogRecorder dialogs;
    Activate();
    EXPECT_EQ(fFrame->btnReadySelector->text(), QStringLiteral("Не готов"));
    EXPECT_TRUE(fFrame->btnAutoFill->isEnabled());
    fFrame->btnReadyClick();
    EXPECT_EQ(fFrame->btnReadySelector->text(), QStringLiteral("Готов"));
    EXPECT_FALSE(fFrame->btnAutoFill->isEnabled());
    ASSERT_FALSE(dialogs.Texts.empty());
    EXPECT_EQ(dialogs.Texts.back(), fFlow->Name() + "\r\nУспешно переведен в статус \"Готов\"");
    // Another chapter's status leaves this frame's button alone.
    TCvPObject other(fFlow->Obj());
    MessageBus().Send(TCvPChapterReady::Create(&other));
    EXPECT_FALSE(fFrame->btnAutoFill->isEnabled());
    fFrame->btnNotReadyClick();
    EXPECT_TRUE(fFrame->btnAutoFill->isEnabled());
    // A new activation reads the status from the server.
    fFrame->btnReadyClick();
    Activate();
    EXPECT_EQ(fFrame->btnReadySelector->text(), QStringLiteral("Готов"));
    EXPECT_FALSE(fFrame->btnAutoFill->isEnabled());
}

TEST_F(Chapter3FrameTest, AutoFillAsksTwiceWalksTheUnmountDialogAndShowsItsJournal) {
    TDialogRecorder dialogs;
    Activate();
    // Refused at the question, then at the options: no unmount dialog.
    for (int refusedAt : {0, 1}) {
        int asked = 0;
        dialogs.OnDialog = [&](TBaseStyledDialogForm&) { return asked++ == refusedAt ? -1 : 0; };
        fFrame->btnAutoFillClick();
        EXPECT_EQ(asked, refusedAt + 1);
        EXPECT_EQ(TFlowFillUnmountDialog::Instance(), nullptr);
    }
    EXPECT_EQ(dialogs.Captions.front(), "Автонаполнение (варианта раздела)");

    // Cancelled in the unmount dialog: the tables stay.
    dialogs.OnDialog = [](TBaseStyledDialogForm&) { return 0; };
    fFrame->btnAutoFillClick();
    ASSERT_NE(TFlowFillUnmountDialog::Instance(), nullptr);
    const int pages = PageCount();
    TFlowFillUnmountDialog::Instance()->btnCancelClick();
    ASSERT_TRUE(WaitFor([] { return TFlowFillUnmountDialog::Instance() == nullptr; }));
    QApplication::processEvents();
    EXPECT_EQ(PageCount(), pages);

    // Accepted: the fill runs, its journal is shown, and the tables are built again.
    const std::size_t before = dialogs.Captions.size();
    fFrame->btnAutoFillClick();
    ASSERT_NE(TFlowFillUnmountDialog::Instance(), nullptr);
    TFlowFillUnmountDialog::Instance()->btnOkClick();
    ASSERT_TRUE(WaitFor([&] { return dialogs.Captions.size() > before + 2; })) << "the journal";
    ASSERT_TRUE(WaitFor([&] { return PageCount() > 2; }));
    EXPECT_TRUE(fMain->isEnabled());
    EXPECT_EQ(TCvPWaitForm::Window(pmLoadTables), nullptr);
    EXPECT_EQ(dialogs.Captions.back(), "Завершение расчета");
    EXPECT_EQ(dialogs.Texts.back(), "Расчет автоматического отнесения элементов ОИАЭ к потокам отходов завершен");
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_FALSE(std::any_of(windows.begin(), windows.end(), [](QWidget* w) {
        return w->isVisible() && w->inherits("cvp::TAutofillProgressCvPForm");
    })) << "the progress window is gone";
}

// The progress window's "Отмена" is pressed, as a user presses it, once the fill has written its
// first row: the window answers between two rows, the fill stops there, takes its rows back and
// its journal says so; the variant keeps the rows it had.
TEST_F(Chapter3FrameTest, TheProgressWindowsCancelStopsTheFillBetweenTwoRowsItWrites) {
    TDialogRecorder dialogs;
    Activate();
    const std::string flow = fFlow->Obj()->guidText();
    const std::vector<std::string> before = RowIds(flow);
    ASSERT_FALSE(before.empty()) << "the demo variant has rows";
    std::string owner = flow;
    owner.erase(std::remove_if(owner.begin(), owner.end(), [](char c) { return c == '{' || c == '}'; }), owner.end());
    std::transform(owner.begin(), owner.end(), owner.begin(), [](unsigned char c) { return std::tolower(c); });
    int rowsCreated = 0;  // on the UI thread, which writes the rows
    ApiObserveRequests([&](const TApiRequestRecord& request, const std::optional<TQsJson>& answer) {
        std::string path = request.Path;
        std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::tolower(c); });
        if (answer && request.Method == "POST" && path.find("/" + owner + "/collections?") != std::string::npos)
            ++rowsCreated;
    });
    bool clocked = false, pressed = false, enabled = false;
    int rowsAtPress = -1;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<TAutofillProgressCvPForm*>(w);
            if (!progress || !progress->isVisible()) continue;
            if (!clocked) {  // the window's clock runs 1 s a reading: every report lets events through
                progress->TickSource = [n = uint64_t(0)]() mutable { return n += 1000; };
                clocked = true;
            }
            if (pressed || rowsCreated < 1) continue;
            pressed = true;
            rowsAtPress = rowsCreated;
            QPushButton* cancel = progress->btnCancel;
            enabled = cancel->isEnabled();
            const QPointF at(cancel->width() / 2.0, cancel->height() / 2.0);
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent e(type, at, cancel->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(cancel, &e);
            }
        }
    });
    look.start();
    dialogs.OnDialog = [](TBaseStyledDialogForm&) { return 0; };
    const std::size_t shown = dialogs.Captions.size();
    fFrame->btnAutoFillClick();
    ASSERT_NE(TFlowFillUnmountDialog::Instance(), nullptr);
    TFlowFillUnmountDialog::Instance()->btnOkClick();
    ASSERT_TRUE(WaitFor([&] { return dialogs.Captions.size() > shown + 2 && fMain->isEnabled(); })) << "the journal";
    look.stop();
    ApiObserveRequests({});
    EXPECT_TRUE(pressed) << "the progress window let no event through while the rows were written";
    EXPECT_TRUE(enabled) << "\"Отмена\" was grey";
    EXPECT_EQ(rowsCreated, rowsAtPress) << "a row was written after the stop";
    EXPECT_EQ(dialogs.Captions.back(), "Распределение по потокам остановлено");
    EXPECT_NE(dialogs.Texts.back().find("оставлен как был"), std::string::npos) << dialogs.Texts.back();
    EXPECT_EQ(RowIds(flow), before) << "the variant lost its rows";
    ASSERT_TRUE(WaitFor([&] { return PageCount() > 2; })) << "the tables are shown again";
}

TEST_F(Chapter3FrameTest, TheUseInTechnologicalMapsIsAskedForTheVariant) {
    TDialogRecorder dialogs;
    Activate();
    // The window comes up large enough to show the room's maps and both buttons; "Отмена" closes it.
    std::vector<std::string> titles;
    QSize shown;
    int rows = -1;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TCvPTechMapUseDialog*>(w); d && d->isVisible()) {
                titles.push_back(d->windowTitle().toStdString());
                shown = d->size();
                rows = d->FTree->Tree->topLevelItemCount();
                Screenshot(*d, "tech-map-use-opened");
                d->btnCancel->click();
            }
    });
    look.start(10);
    fFrame->btnApplyInTechPassport->click();
    EXPECT_EQ(titles, std::vector<std::string>{"Настройка применения в тех. карте"});
    EXPECT_GE(shown.width(), 400);
    EXPECT_GE(shown.height(), 300);
    EXPECT_EQ(rows, fFrame->Pages()->TKFlow()->Room()->TMList().Count());
    EXPECT_GT(rows, 0);
}

// The report's save dialog asks about the file it will write: a name typed without the extension
// takes "docx" before the question, so a report of the user's is not replaced unasked.
TEST_F(Chapter3FrameTest, TheReportsDialogAsksAboutTheFileItWillWrite) {
    Activate();
    test::TempDir dir;
    test::WriteFileText(dir / "r.docx", "the user's report");
    CvPAppSettings().SetLastExportDir(dir.Path().string() + "/");
    fFrame->OnChooseReportFile = nullptr;
    const std::shared_ptr<test::TSaveDialogRun> run = test::AnswerNextSaveDialog((dir / "r").string(), false);
    fFrame->btnReportClick();
    EXPECT_TRUE(test::AskedOnceAbout(*run, "r.docx"));
    EXPECT_TRUE(run->StayedOpen);
    EXPECT_EQ(test::ReadFileText(dir / "r.docx"), "the user's report");
}

TEST_F(Chapter3FrameTest, TheReportIsWrittenThroughTheGeneratorAndRemembersItsFolder) {
    TDialogRecorder dialogs;
    Activate();
    CvPAppSettings().SetLastExportDir("/nowhere/");
    std::string proposed;
    fFrame->OnChooseReportFile = [&](const std::string& folder, const std::string& name) {
        EXPECT_EQ(folder, "/nowhere/");
        proposed = name;
        return std::string();
    };
    fFrame->btnReportClick();
    EXPECT_EQ(proposed.size(), std::string("yyyy.mm.dd-hh.nn.ss").size()) << proposed;
    EXPECT_EQ(CvPAppSettings().LastExportDir(), "/nowhere/") << "a cancelled choice changes nothing";

    const std::filesystem::path out = ArtefactPath("reports/chapter3/report.docx");
    std::filesystem::remove(out);
    fFrame->OnChooseReportFile = [&](const std::string&, const std::string&) { return out.string(); };
    TModalCloser journals;
    const std::size_t before = dialogs.Captions.size();
    fFrame->btnReportClick();
    EXPECT_EQ(CvPAppSettings().LastExportDir(), out.parent_path().string() + "/");
    // The generator ends with its success message, or its journal when something was missing.
    ASSERT_TRUE(WaitFor([&] { return dialogs.Captions.size() > before || !journals.Titles.empty(); }));
    ASSERT_TRUE(std::filesystem::exists(out)) << (dialogs.Texts.empty() ? "" : dialogs.Texts.back());
    TDocxDocument doc;
    doc.LoadFile(out);
    const std::string text = doc.Text(TDocxRange{0, doc.Length()});
    for (const char* expected : {"001", "Насосная первого контура", "Трубопровод ТК-01 Ду100", "Насос ГЦН-1"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    EXPECT_EQ(text.find("##"), std::string::npos) << "every marker filled";
    // The room has one floor plan and one 3D model: both pictures are in, no note instead of them.
    EXPECT_EQ(text.find("более одно"), std::string::npos) << text;
    EXPECT_EQ(text.find("Не удалось загрузить"), std::string::npos) << text;
}

TEST_F(Chapter3FrameTest, InTheProgramsOwnWindowTheReportStaysReachableBehindTheBarsExtension) {
    Activate();
    // The work area of the 1150-pixel main window beside the tree.
    fFrame->resize(800, 900);
    fFrame->show();
    ASSERT_TRUE(WaitFor([&] { return fFrame->windowHandle() && fFrame->windowHandle()->isExposed(); }));
    QApplication::processEvents();
    auto* bar = qobject_cast<TKitToolBar*>(fFrame->Tools);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(fFrame->btnReport->isHidden()) << "the bar fits: the frame needs to be narrower";
    int asked = 0;
    fFrame->OnChooseReportFile = [&](const std::string&, const std::string&) {
        ++asked;
        return std::string();
    };
    ASSERT_NE(bar->ExtensionButton(), nullptr);
    EXPECT_TRUE(bar->ExtensionButton()->isEnabled()) << "\"»\" is greyed out";
    // Clicked as a user clicks: "»", then the item in the menu that shows.
    EXPECT_TRUE(ClickOverflowItem(*bar, QStringLiteral("Выгрузка тех. паспорта"))) << "\"»\" opened no menu";
    EXPECT_EQ(asked, 1);
    fFrame->hide();
}

TEST_F(Chapter3FrameTest, TheRoomsPicturesComeFromItsOnePlanAndItsOneModel) {
    TCvPBuildingRoom* buildingRoom = fFlow->Room()->BuildingRoom();
    ASSERT_NE(buildingRoom, nullptr);
    TQsObject* source = buildingRoom->Obj();
    // Opened again, as every report does: the counts stay those of the models.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        TOffscreenK3mbPanel panel(TReportExport::PictureWidth * 3, TReportExport::ModelHeight * 3);
        TK3MBImageExporter exporter(&panel);
        EXPECT_EQ(exporter.Get3DImageCount(source), 1) << "the room stands in its model by several nodes";
        EXPECT_EQ(exporter.Get3DImageNames(source, ", "), "room101_001.k3mb");
        EXPECT_EQ(exporter.Get2DPlanCount(source), 1);
        EXPECT_EQ(exporter.Get2DPlanNames(source, ", "), "mark101_0_plan.k3mb");
        EXPECT_THROW(exporter.Get3DImageFileName(source, 1), EImageExportError);
        const std::filesystem::path plan = ArtefactPath("reports/chapter3/plan.jpg");
        const std::filesystem::path model = ArtefactPath("reports/chapter3/model.jpg");
        exporter.ExportMark2DPlan(source, 0, plan, TReportExport::PictureWidth, TReportExport::PlanHeight, 0x007F69FF);
        exporter.ExportRoom3DImage(source, 0, model, TReportExport::PictureWidth, TReportExport::ModelHeight);
        for (const auto& [file, height] :
             {std::pair{plan, TReportExport::PlanHeight}, std::pair{model, TReportExport::ModelHeight}}) {
            std::optional<TJpegInfo> info = ReadJpegInfo(ReadFileText(file));
            ASSERT_TRUE(info) << file;
            EXPECT_EQ(info->Height, height) << file;
        }
        QImage picture(QString::fromStdString(plan.string()));
        int marked = 0;
        for (int y = 0; y < picture.height(); y += 3)
            for (int x = 0; x < picture.width(); x += 3) {
                QColor c = picture.pixelColor(x, y);
                if (std::abs(c.red() - 255) < 40 && std::abs(c.green() - 105) < 40 && std::abs(c.blue() - 127) < 40)
                    ++marked;
            }
        EXPECT_GT(marked, 50) << "the room is marked on its floor's plan";
    }
}

// The save dialog of the report starts in a folder that exists: the last export folder, else the
// documents folder, else home; never an empty folder, which opens the dialog on the list of drives.
TEST(ReportDialogFolder, IsTheLastExportFolderWhileItExistsElseDocumentsElseHome) {
    test::TempDir home, last;
    ::setenv("HOME", home.Path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    EXPECT_EQ(ReportDialogFolder(last.Path().string() + "/"), last.Path().string() + "/");
    for (const std::string gone : {"", "/nowhere/"}) {
        SCOPED_TRACE(gone);
        EXPECT_EQ(std::filesystem::path(ReportDialogFolder(gone)), home.Path());
    }
    std::filesystem::create_directory(home / "Documents");
    EXPECT_EQ(std::filesystem::path(ReportDialogFolder("/nowhere/")), home / "Documents");
}

}  // namespace
}  // namespace cvp::test
