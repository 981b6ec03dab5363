// The dialogs around a flow fill on the stand-in's demo: the unmount choice walked from the TK
// variant's room, the progress window, the journal and the use of the variant in technological maps.
#include "FrameTestSupport.h"
#include "tests/infosystem/OstrandFixture.h"

#include "infosystem/uQsObjectList.h"
#include "planner/kit/CvP.Common.SearchTree.h"
#include "planner/kit/CvP.Util.WebBrowsers.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.App.FlowFill.Journals.h"
#include "planner/reports/CvP.GUI.AtofillJournal.h"
#include "planner/reports/CvP.GUI.Autofill.Progress.h"
#include "planner/reports/CvP.GUI.AutofillInfoListFrame.h"
#include "planner/reports/CvP.GUI.FlowFillUnmount.h"
#include "planner/reports/CvP.GUI.TechMapUse.h"
#include "planner/views/CvP.APP.Room.h"

#include "tests/infosystem/SlowPoolAnswers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>
#include <QLabel>
#include <QScrollArea>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>

namespace cvp::test {
namespace {

// Gives each test a demo room and its first TK flow. fFlow points into what fRoom holds, so it is
// usable only while fRoom lives.
class FlowDialogsTest : public OstrandTest {
protected:
    void SetUp() override {
        EnsureFrameApplication();
        OstrandTest::SetUp();
        RegisterPlannerWorkClasses();
        TQsObject* solution =
            TQsCache::SearchUnder(ModelObject("oVEProject")->guidText(), "roomDesignSolutions")->first();
        // A fatal assertion leaves SetUp at once, so a missing solution or a room without flows
        // stops here instead of failing on a null pointer or a bad index further on.
        ASSERT_NE(solution, nullptr);
        fRoom = CvPRoomClass()(nullptr, solution);
        ASSERT_GT(fRoom->TKFlows().Count(), 0);
        fFlow = fRoom->TKFlows()[0];
    }
    void TearDown() override {
        // A test that stopped at a failed assertion may leave its dialog open. It was given fFlow,
        // so it goes before the room is reset.
        if (auto* d = TFlowFillUnmountDialog::Instance()) delete d;
        fRoom.reset();
        ResetCvPClasses();
        OstrandTest::TearDown();
    }
    static QStringList Children(QTreeWidgetItem* group) {
        QStringList names;
        for (int i = 0; i < group->childCount(); ++i) names << group->child(i)->text(0);
        return names;
    }
    // Counts the outcomes a dialog reports. The callbacks capture this, so a TCalls must stay in
    // place and outlive the dialog it was handed to; the tests wait for the close before theirs
    // goes out of scope.
    struct TCalls {
        int Success = 0, Cancel = 0;
        TFlowFillUnmountEvents Events() {
            return TFlowFillUnmountEvents::Create([this](TFlowFillUnmountDialog*) { ++Success; },
                                                  [this](TFlowFillUnmountDialog*) { ++Cancel; });
        }
    };
    // The instance may outlast the click that closes it, so tests wait for it to vanish before
    // they read the final counts or open another dialog, which could otherwise turn out to be the
    // old one.
    static void WaitClosed() {
        EXPECT_TRUE(WaitFor([] { return TFlowFillUnmountDialog::Instance() == nullptr; }));
    }
    std::unique_ptr<TCvPRoom> fRoom;
    TCvPTKFlow* fFlow = nullptr;
};

TEST_F(FlowDialogsTest, UnmountListsEachLinkedObjectOnceAndStoresTheTicks) {
    TCvPTKFlowFillProperties properties;
    TCalls first, second;
    // The walk of the room is over when Execute returns, which is why the button and the tree can
    // be checked straight away without waiting.
    TFlowFillUnmountDialog::Execute(fFlow, &properties, first.Events());
    TFlowFillUnmountDialog* d = TFlowFillUnmountDialog::Instance();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->btnOk->isEnabled());
    QTreeWidget* view = d->View();
    ASSERT_EQ(view->topLevelItemCount(), 2);
    EXPECT_EQ(view->topLevelItem(0)->text(0), QStringLiteral("Тип системы обеспечения"));
    EXPECT_EQ(view->topLevelItem(1)->text(0), QStringLiteral("Инженерная система"));
    EXPECT_EQ(Children(view->topLevelItem(0)), QStringList{QStringLiteral("Системы обеспечения")});
    EXPECT_EQ(Children(view->topLevelItem(1)), (QStringList{QStringLiteral("Система охлаждения первого контура (TQ)"),
                                                            QStringLiteral("Система электроснабжения")}))
        << "in the order first met, each once";
    Screenshot(*d, "flow-fill-unmount");

    QTreeWidgetItem* power = view->topLevelItem(1)->child(1);
    // ViewClick acts on the current item, so the row is made current first; that ticks the power
    // system and nothing else.
    view->setCurrentItem(power);
    d->ViewClick();
    // The same TK variant again: brought forward with the new events, ticks kept.
    TFlowFillUnmountDialog::Execute(fFlow, &properties, second.Events());
    EXPECT_EQ(TFlowFillUnmountDialog::Instance(), d);
    EXPECT_EQ(power->checkState(0), Qt::Checked);
    d->btnOkClick();
    // The ticks reach properties by way of btnOkClick: one system was ticked and no type, hence an
    // empty list and a list of one.
    EXPECT_TRUE(properties.Unmount.EngineeringTypes.empty());
    ASSERT_EQ(properties.Unmount.EngineeringSystems.size(), 1u);
    EXPECT_EQ(properties.Unmount.EngineeringSystems[0], ModelObject("sysPower"));
    WaitClosed();
    EXPECT_EQ(second.Success, 1);
    EXPECT_EQ(second.Cancel, 0);
    EXPECT_EQ(first.Success + first.Cancel, 0) << "replaced events get no call";
}

TEST_F(FlowDialogsTest, UnmountCancelAndAClosedTitleBarLeaveTheOptions) {
    TCvPTKFlowFillProperties properties;
    // A choice stored beforehand, so that a cancel which cleared or rewrote the options would be
    // noticed at the end.
    properties.Unmount.EngineeringSystems = {ModelObject("sysTL")};
    TCalls calls;
    // A close asked for while the room is walked waits for the walk, then cancels.
    QTimer::singleShot(0, [] {
        if (auto* d = TFlowFillUnmountDialog::Instance()) d->close();
    });
    // The zero timer posted above fires once Execute runs events during the walk, so the close
    // arrives while Execute is still on the stack.
    TFlowFillUnmountDialog::Execute(fFlow, &properties, calls.Events());
    WaitClosed();
    EXPECT_EQ(calls.Cancel, 1);
    EXPECT_EQ(calls.Success, 0);

    TFlowFillUnmountDialog::Execute(fFlow, &properties, calls.Events());
    ASSERT_NE(TFlowFillUnmountDialog::Instance(), nullptr) << "a new dialog";
    TFlowFillUnmountDialog::Instance()->btnCancelClick();
    WaitClosed();
    // The same counter serves both dialogs, so one cancel from the close and one from the button
    // make 2.
    EXPECT_EQ(calls.Cancel, 2);
    EXPECT_EQ(properties.Unmount.EngineeringSystems, std::vector<TQsObject*>{ModelObject("sysTL")});
}

// Each way out of a window while its pool task runs; the task has ended when it returns.
struct TWayOut {
    const char* Name;
    // Take gets the cancel button as well, though just one of the ways presses it; the shared
    // signature lets a single loop run them all.
    std::function<void(QDialog&, QPushButton* cancel)> Take;
};

// The events go out with sendEvent, which delivers them before it returns, so the state read after
// Take already reflects the way out. The entry that deletes the dialog leaves its pointer
// dangling, so callers must not touch the dialog after Take.
const TWayOut kWaysOut[] = {
    {"Escape",
     [](QDialog& d, QPushButton*) {
         QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QCoreApplication::sendEvent(&d, &press);
     }},
    {"Отмена", [](QDialog&, QPushButton* cancel) { cancel->click(); }},
    {"the close box",
     [](QDialog& d, QPushButton*) {
         // What the window manager sends for the title bar's button or its own close.
         QEvent close(QEvent::Close);
         // Sent to the native window behind the dialog, which exists only once the dialog has been
         // shown; calling close() on the widget is a separate entry.
         QCoreApplication::sendEvent(d.windowHandle(), &close);
     }},
    {"close()", [](QDialog& d, QPushButton*) { d.close(); }},
    {"the program's end", [](QDialog& d, QPushButton*) { delete &d; }},
};

TEST_F(FlowDialogsTest, UnmountEveryWayOutEndsTheWalkAndCancelsOnce) {
    for (const TWayOut& way : kWaysOut) {
        SCOPED_TRACE(way.Name);
        // Made anew for each way out, so its Entered and InFlight counts belong to this round's
        // walk alone.
        TSlowPoolAnswers slow;
        TCvPTKFlowFillProperties properties;
        properties.Unmount.EngineeringSystems = {ModelObject("sysTL")};
        TCalls calls;
        // -1 means that no way out has been taken yet. It keeps the poll from acting twice, and if
        // the poll never caught the walk running, the expectation of 0 below fails instead of
        // passing unnoticed.
        int inFlightAfter = -1;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TFlowFillUnmountDialog* d = TFlowFillUnmountDialog::Instance();
            // Waits until the dialog exists and a slow answer has been entered, so the way out is
            // taken in the middle of a request, not before the walk begins.
            if (!d || !slow.Entered || inFlightAfter >= 0) return;
            // A failure here leaves only this lambda; the test itself goes on to the checks after
            // Execute.
            ASSERT_FALSE(d->TaskCompleted()) << "the walk runs";
            way.Take(*d, d->btnCancel);
            // Read right after Take returns, with no event loop in between, so a request that
            // ended only later would still be counted.
            inFlightAfter = slow.InFlight;
        });
        // The timer fires inside Execute, whose walk runs events; it is started first because
        // nothing after Execute could still catch the walk.
        poll.start(5);
        TFlowFillUnmountDialog::Execute(fFlow, &properties, calls.Events());
        poll.stop();
        WaitClosed();
        EXPECT_EQ(inFlightAfter, 0) << "no request of the walk outlives the way out";
        EXPECT_EQ(calls.Cancel, 1);
        EXPECT_EQ(calls.Success, 0);
        EXPECT_EQ(properties.Unmount.EngineeringSystems, std::vector<TQsObject*>{ModelObject("sysTL")});
    }
}

TEST_F(FlowDialogsTest, UnmountWithoutRoomGivesTwoEmptyGroups) {
    // Placed under the documents object rather than in a room, so the walk has nothing to start
    // from.
    TQsObject* loose =
        MakeModelObject("Вариант без помещения", "sectionTKWasteStreamPVariant", ModelObject("oDocuments"));
    ASSERT_NE(loose, nullptr);
    TCvPTKFlow flow(nullptr, loose);
    TCvPTKFlowFillProperties properties;
    properties.Unmount.EngineeringSystems = {ModelObject("sysTL")};
    TCalls calls;
    TFlowFillUnmountDialog::Execute(&flow, &properties, calls.Events());
    TFlowFillUnmountDialog* d = TFlowFillUnmountDialog::Instance();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->View()->topLevelItem(0)->childCount() + d->View()->topLevelItem(1)->childCount(), 0);
    // OK with nothing ticked replaces the stored choice with empty lists: sysTL, set above, is
    // gone afterwards, where a cancel would have kept it.
    d->btnOkClick();
    WaitClosed();
    EXPECT_EQ(calls.Success, 1);
    EXPECT_TRUE(properties.Unmount.EngineeringSystems.empty());
    EXPECT_TRUE(properties.Unmount.EngineeringTypes.empty());
}

TEST_F(FlowDialogsTest, ProgressCapsTheTextAndProcessesEventsAtMostEvery200ms) {
    TAutofillProgressCvPForm progress;
    uint64_t now = 1000;
    // A fake clock replaces real time, so the 200 ms limit is tested without sleeping. It reads
    // now by reference, and each later change to now moves the form's time.
    progress.TickSource = [&] { return now; };
    int ran = 0;
    // Queues an increment that runs only when events are processed, so ran shows whether
    // DoProgress did so. The counter need not match the number of posts until the queue is
    // drained.
    auto post = [&] { QTimer::singleShot(0, &progress, [&] { ++ran; }); };
    TCvPObject element(ModelObject("sysTQ"));
    // 140 is deliberately above the range; the label must stop at 100%.
    TCvPProgress report{&element, 140, false};
    post();
    progress.DoProgress(nullptr, report);
    EXPECT_EQ(ran, 1) << "the first report processes events";
    EXPECT_EQ(progress.lbCurrentProgress->text(), QStringLiteral("100%"));
    EXPECT_EQ(progress.lbCurrent->text(), QStringLiteral("Система охлаждения первого контура (TQ)"));
    post();
    // The clock goes from 1000 to 1150, which is 150 ms since the last processing, so the second
    // post stays queued.
    now += 150;
    progress.DoProgress(nullptr, report);
    EXPECT_EQ(ran, 1) << "within 200 ms: not again";
    // At 1250 the gap is 250 ms, past the limit, so the post still waiting runs and ran becomes 2.
    now += 100;
    // The click only records the wish to stop; it reaches the caller with the next DoProgress,
    // through the Cancel field of the report passed in.
    progress.btnCancelClick();
    // A report without an element stands for the end of the work, and the label then shows the
    // closing text instead of a name.
    TCvPProgress done{nullptr, 100, false};
    progress.DoProgress(nullptr, done);
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(progress.lbCurrent->text(), QStringLiteral("Процесс завершен"));
    EXPECT_TRUE(done.Cancel) << "the stop request goes back to the fill";
    progress.show();
    Screenshot(progress, "autofill-progress");
}

TEST_F(FlowDialogsTest, JournalCountsTheOutcomesAndLinksTheLeftovers) {
    TFlowfillSummary summary;
    TQsObject* pump = ModelObject("sysTQ");
    summary.Add(pump, TFlowfillSummaryType::fstDistributed);
    summary.Add(ModelObject("sysTL"), TFlowfillSummaryType::fstDistributed);
    summary.Add(ModelObject("sysPower"), TFlowfillSummaryType::fstNonDistributed);
    // Add on the summary feeds the counts, while the entry in the list, with its reason, feeds a
    // section of the journal. A leftover needs both calls to appear in both places.
    summary.Lists().GetList<TNonDistributedObjects>()->Add(
        std::make_unique<TNonDistributedItem>(ModelObject("sysPower"), "Нет подходящего потока"));
    auto journal = CreateAutofillJournal(summary);
    ASSERT_EQ(journal->lstSummary->topLevelItemCount(), 4);
    // Two distributed elements and one left over, in the order of the summary rows; the two
    // outcomes not used here must still show as 0 rather than drop out.
    const char* counts[] = {"2", "0", "1", "0"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(journal->lstSummary->topLevelItem(i)->text(1), QString(counts[i])) << i;
    EXPECT_EQ(journal->lstSummary->topLevelItem(3)->text(0),
              QStringLiteral(" - Элементов ОИАЭ, имеющих несколько вариантов потоков отходов"));
    auto sections = journal->Sections();
    // Only the non-distributed list has an entry, and lists without entries get no section.
    ASSERT_EQ(sections.size(), 1u);
    auto* frame = dynamic_cast<TCvPGUIAutofillInfoListFrame*>(sections[0]);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->Grid->topLevelItemCount(), 1);
    QTreeWidgetItem* row = frame->Grid->topLevelItem(0);
    EXPECT_EQ(row->text(1), QStringLiteral("Нет подходящего потока"));
    std::vector<std::string> opened;
    // Takes the place of the real browser start and keeps the last argument, the address, so the
    // click can be checked without opening anything.
    SetUrlLauncher([&](const std::vector<std::string>& argv) {
        opened.push_back(argv.back());
        return true;
    });
    EXPECT_TRUE(frame->rhlLinkPropertiesStartClick(row));
    // The launcher holds a reference to the local opened, so it is withdrawn before that vector
    // goes out of scope.
    SetUrlLauncher(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], fServer->BaseUrl() + "/objects?id=" + ModelObject("sysPower")->guidText());
    journal->show();
    // Lets the layout settle after show(); sizes and scroll bar visibility read before that would
    // not be the final ones.
    QApplication::processEvents();
    Screenshot(*journal, "autofill-journal");
    // Every column shows its caption and texts whole, the object's address too (elided it could not
    // be read); where the journal is too narrow for them, the grid scrolls sideways below its rows.
    QTreeWidget* grid = frame->Grid;
    int sum = 0;
    for (int c = 0; c < grid->columnCount(); ++c) {
        EXPECT_GE(grid->header()->sectionSize(c), grid->header()->sectionSizeHint(c)) << c;
        // The cast is needed because QTreeView narrows sizeHintForColumn to protected, while the
        // base class has it public.
        EXPECT_GE(grid->header()->sectionSize(c), static_cast<const QAbstractItemView*>(grid)->sizeHintForColumn(c))
            << c;
        sum += grid->header()->sectionSize(c);
    }
    // The scroll bar must show exactly when the columns do not fit: columns of 700 in a viewport
    // of 600 need it, columns of 500 do not.
    EXPECT_EQ(grid->horizontalScrollBar()->isVisible(), sum > grid->viewport()->width());
    // The row shows whole in the section, above the sideways scroll bar.
    EXPECT_LE(grid->geometry().bottom(), frame->height());
    EXPECT_LE(grid->visualItemRect(row).bottom(), grid->viewport()->height());
    // The list and its sections are no wider than the button panel, which spans the dialog.
    const QRect panel = journal->ButtonPanel()->geometry();
    EXPECT_EQ(panel.left(), 0);
    EXPECT_EQ(panel.width(), journal->width());
    const QRect box = journal->ScrollBox()->geometry();
    EXPECT_GE(box.left(), panel.left());
    EXPECT_LE(box.right(), panel.right());
    for (QWidget* w : {static_cast<QWidget*>(journal->lstSummary), static_cast<QWidget*>(frame)}) {
        // The list and the frame may have different parents, so their corners are mapped to the
        // journal's coordinates before their edges are compared with the box.
        const QRect r(w->mapTo(journal.get(), QPoint(0, 0)), w->size());
        EXPECT_GE(r.left(), box.left()) << w->objectName().toStdString();
        EXPECT_LE(r.right(), box.right()) << w->objectName().toStdString() << " ends at " << r.right();
    }
}

TEST_F(FlowDialogsTest, JournalListsDataErrorsInASectionOfTheirOwn) {
    // As a fill leaves it: one element without activity, one without a fitting flow.
    TFlowfillSummary summary;
    summary.Add(ModelObject("sysTQ"), TFlowfillSummaryType::fstDataError);
    summary.Lists().GetList<TDataErrorObjects>()->Add(
        std::make_unique<TDataErrorItem>(ModelObject("sysTQ"), "Отсутствует \"Расчетная удельная активность\""));
    summary.Add(ModelObject("sysPower"), TFlowfillSummaryType::fstNonDistributed);
    summary.Lists().GetList<TNonDistributedObjects>()->Add(
        std::make_unique<TNonDistributedItem>(ModelObject("sysPower"), "Нет подходящего потока"));
    auto journal = CreateAutofillJournal(summary);
    auto sections = journal->Sections();
    ASSERT_EQ(sections.size(), 2u);
    // The data error was recorded first but is expected second: the order of the sections is the
    // journal's own, not that of the calls.
    const std::pair<const char*, TQsObject*> expected[] = {
        {"Элементы ОИАЭ, оставшиеся без назначения потоков", ModelObject("sysPower")},
        {"Элементы ОИАЭ, не обработанные из-за ошибки в данных", ModelObject("sysTQ")}};
    for (size_t i = 0; i < sections.size(); ++i) {
        auto* frame = dynamic_cast<TCvPGUIAutofillInfoListFrame*>(sections[i]);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->LbCaption()->text(), QString::fromUtf8(expected[i].first));
        ASSERT_EQ(frame->Grid->topLevelItemCount(), 1) << expected[i].first;
        // The first column shows the object's name, which proves that each element landed in the
        // section for its own outcome.
        EXPECT_EQ(frame->Grid->topLevelItem(0)->text(0), QString::fromStdString(expected[i].second->name()));
    }
}

TEST_F(FlowDialogsTest, TechMapUseLinksTickedMapsAndKeepsOthers) {
    TCvPTechMapUseDialog dialog;
    dialog.Fill(fFlow);
    QTreeWidget* tree = dialog.FTree->Tree;
    ASSERT_EQ(tree->topLevelItemCount(), fRoom->TMList().Count());
    ASSERT_GT(tree->topLevelItemCount(), 0);
    QTreeWidgetItem* row = tree->topLevelItem(0);
    // Leads from a tree row back to the map behind it, so the server can later be asked about that
    // very map.
    TCvPTechnologicalMap* map = dialog.MapOf(row);
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(dialog.SameWasteStreamVariant(*map)) << "the demo's map names no waste-stream variant";
    EXPECT_EQ(row->checkState(0), Qt::Unchecked) << "another variant's map starts unticked";
    row->setCheckState(0, Qt::Checked);
    dialog.Save();
    // Reads the link back from the server rather than from the local object, so the check covers
    // what Save really stored.
    EXPECT_EQ(ServerValue(map->Obj()->guidText(), ModelAttGuid("baseTKVariant"))["Id"], fFlow->Obj()->guidText())
        << "ticked and saved: linked";
    // Unticking and saving again must not clear the link: Save sets links for ticked rows and
    // leaves the rest as they are.
    row->setCheckState(0, Qt::Unchecked);
    dialog.Save();
    EXPECT_EQ(ServerValue(map->Obj()->guidText(), ModelAttGuid("baseTKVariant"))["Id"], fFlow->Obj()->guidText())
        << "unticked: the link stays";
    dialog.resize(500, 400);
    dialog.show();
    Screenshot(dialog, "tech-map-use");
}

}  // namespace
}  // namespace cvp::test
