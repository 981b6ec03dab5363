// The element tables of the demo's TK variant "Потоки РАО: 001 …" against the Ostrand stand-in:
// tables per section, columns from guids.ini, moves between waste flows and into "Unmounted",
// the "Selected" table and its bus message, calculated columns, and the TK-variant wrappers.
#include "tests/infosystem/OstrandFixture.h"

#include "infosystem/QsHttp.h"
#include "infosystem/uQsObjectList.h"
#include "infrastructure/MessageBus2.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.App.TableManager.h"
#include "planner/model/CvP.App.TavFlowAPI.h"

#include <atomic>

namespace cvp::test {
namespace {

// Replaces the recalculation with a counter. The base UpdateSummary is not called, so a test sees
// only how often a summary was asked for, not its figures.
class TSummaryCountingFlow : public TCvPTKFlow {
public:
    using TCvPTKFlow::TCvPTKFlow;
    void UpdateSummary() override { ++Summaries; }
    int Summaries = 0;
};

// Subscribed for exactly its own lifetime. The bus is handed this object's address, so the
// destructor has to take it off again before the memory goes.
class TUncheckedListener {
public:
    TUncheckedListener() { MessageBus().Subscribe<TMBFlowRowUnchecked>(this, &TUncheckedListener::On); }
    ~TUncheckedListener() { MessageBus().Unsubscribe(this); }
    // Keeps the row pointer from the message, which lets a test compare it with the row it
    // unchecked.
    void On(TMessageBus2&, const TMBFlowRowUnchecked& msg) { Rows.push_back(msg.Row); }
    std::vector<TFlowRow*> Rows;
};

class TableManagerTest : public OstrandTest {
protected:
    // A failed ASSERT here leaves SetUp early. GoogleTest then skips the test body but still calls
    // TearDown, where resetting an empty fFlow does nothing.
    void SetUp() override {
        OstrandTest::SetUp();
        RegisterTableCalculatedColumns();
        fRoomSolution = TQsCache::SearchUnder(ModelObject("oVEProject")->guidText(), "roomDesignSolutions")->first();
        ASSERT_NE(fRoomSolution, nullptr);
        TQsObject* variant = TQsCache::SearchUnder(fRoomSolution->guidText(), "sectionTKWasteStreamPVariant")->first();
        ASSERT_NE(variant, nullptr);
        fFlow = std::make_unique<TSummaryCountingFlow>(nullptr, variant);
    }
    void TearDown() override {
        // The flow works on TQsObjects found through the cache, so it is destroyed while the base
        // fixture is still up, in the reverse order of SetUp.
        fFlow.reset();
        OstrandTest::TearDown();
    }

    // Section tables have the guid of their section as ClassID. This turns a model constant into
    // the key that GetFlowTable and ColumnLists expect.
    static std::string SectionGuid(const char* constName) { return ModelObject(constName)->guidText(); }
    // Keeps the order of the tables, so a comparison with a list checks their sequence as well as
    // their presence.
    static std::vector<std::string> TableKeys(const TTableManager& m) {
        std::vector<std::string> keys;
        for (const auto& t : m.FlowTables()) keys.push_back(t->ClassID());
        return keys;
    }
    static std::vector<std::string> RowNames(const TFlowGroupRow& g) {
        std::vector<std::string> names;
        for (TFlowRow* r : g.Rows()) names.push_back(r->Obj()->name());
        return names;
    }
    // A waste flow without an entry reads as 0, so a test need not care whether the manager drops
    // an entry or leaves it at zero.
    int32_t Used(const TTableManager& m, const char* constName) {
        auto found = m.UsedWasteFlows().find(ModelObject(constName)->guidText());
        return found == m.UsedWasteFlows().end() ? 0 : found->second;
    }
    // Counts the row objects linked to the TK variant, skipping null items. Tests compare it
    // before and after a move: a new group row adds one, a dropped one takes one away. Moving an
    // element between existing group rows leaves it unchanged.
    size_t ServerRowCount() {
        size_t count = 0;
        for (TQsObject* item : *fFlow->Obj()->GetObjectsCollection(ModelAttGuid("assignOIAEElementsToWasteStream")))
            count += item != nullptr;
        return count;
    }

    TQsObject* fRoomSolution = nullptr;
    std::unique_ptr<TSummaryCountingFlow> fFlow;
};

TEST_F(TableManagerTest, LoadBuildsSelectedSectionsInServerOrderAndUnmounted) {
    TTableManager& m = fFlow->Tables();
    // "Selected" stands first even with nothing checked, and "Unmounted" last. The sections
    // between them keep the server's order.
    EXPECT_EQ(TableKeys(m), (std::vector<std::string>{"Selected", SectionGuid("oiaePipeline"), SectionGuid("oiaeMetal"),
                                                      "Unmounted"}));
    TFlowTable* pipes = m.GetFlowTable(SectionGuid("oiaePipeline"), false);
    ASSERT_NE(pipes, nullptr);
    // Both pipes have the waste flow catLLW, and rows of a section that share a waste flow share
    // one group row.
    ASSERT_EQ(pipes->GroupRows().size(), 1u);
    EXPECT_EQ(RowNames(*pipes->GroupRows()[0]),
              (std::vector<std::string>{"Трубопровод ТК-01 Ду100", "Трубопровод ТК-02 Ду80"}));
    EXPECT_EQ(pipes->GroupRows()[0]->WasteFlow(), ModelObject("catLLW"));
    // The cast is to the type of the group itself: the pipeline section has its own group class.
    EXPECT_NE(dynamic_cast<TFlowPipelineGroup*>(pipes->GroupRows()[0]->Group()), nullptr);

    // The cable row is linked to "Yes, not dismantled": it goes to "Unmounted" whatever its section.
    TFlowTable* unmounted = m.GetFlowTable("Unmounted", false);
    ASSERT_EQ(unmounted->GroupRows().size(), 1u);
    EXPECT_EQ(RowNames(*unmounted->GroupRows()[0]), (std::vector<std::string>{"Кабель силовой КС-11"}));
    EXPECT_TRUE(unmounted->GroupRows()[0]->Unmounted());

    // The counter goes by group rows, not by elements. The two pipes in one catLLW group row count
    // once here, while ObjectsByWasteFlow below returns both of them.
    EXPECT_EQ(Used(m, "catVLLW"), 1);
    EXPECT_EQ(Used(m, "catLLW"), 1);
    // With false as second argument an unknown key gives null, so callers have to check the result
    // before using it.
    EXPECT_EQ(m.GetFlowTable("nope", false), nullptr);
    EXPECT_EQ(m.ObjectsByWasteFlow(ModelObject("catLLW")).size(), 2u);
}

TEST_F(TableManagerTest, ColumnsComeFromGuidsIni) {
    TTableManager& m = fFlow->Tables();
    EXPECT_EQ(m.DefaultCols(), "anLength,width,height,wasteStream,projectSolutionComment");
    auto& lists = TTableManager::ColumnLists();
    auto found = lists.find(SectionGuid("oiaePipeline"));
    ASSERT_NE(found, lists.end());
    const TVisibleCols& cols = found->second;
    // The list has the order of the configured columns, which is why the checks below can go by
    // index.
    ASSERT_EQ(cols.size(), 6u);
    EXPECT_EQ(cols[0]->guid, "anDiameterOuter");
    EXPECT_EQ(cols[0]->Caption, "Дн, мм") << "predefined caption";
    EXPECT_EQ(cols[0]->Format, ",0");
    EXPECT_EQ(cols[2]->guid, "LengthSummary");
    EXPECT_EQ(cols[2]->Caption, "LengthSummary") << "neither predefined nor an attribute";
    EXPECT_EQ(cols[2]->Format, "");
    // A caption equal to the guid does not mean a broken column: this key belongs to a calculated
    // column, whose value comes from code and not from an attribute.
    EXPECT_NE(TTableManager::GetCalculatedColumn(cols[2]->guid), nullptr);

    const TVisibleCols& thermal = lists.at(SectionGuid("oiaeThermalIsolation"));
    EXPECT_EQ(thermal[0]->guid, "anThickness");
    EXPECT_EQ(thermal[0]->Caption, "Толщина, мм") << "attribute name with its unit";
    // An attribute column gets this format with up to four decimals, unlike the whole-number
    // format of the predefined diameter column above.
    EXPECT_EQ(thermal[0]->Format, ",0.00##");

    TVisibleCols defaults;
    defaults.Load("a,,b");
    // Empty items are not skipped, so positions stay as written: "a,,b" gives "a" at 0, an empty
    // guid at 1 and "b" at 2.
    ASSERT_EQ(defaults.size(), 3u) << "an empty item is a column";
    EXPECT_EQ(defaults[1]->guid, "");
    EXPECT_EQ(defaults[1]->Caption, "");
}

TEST_F(TableManagerTest, MovingARowCreatesAGroupRowAndMovingBackReusesTheFirst) {
    TTableManager& m = fFlow->Tables();
    TFlowTable* pipes = m.GetFlowTable(SectionGuid("oiaePipeline"), false);
    // This raw pointer stays usable through the moves below because the first pipe never leaves
    // the group row. A group row is dropped only when its last row goes.
    TFlowGroupRow* original = pipes->GroupRows()[0].get();
    TFlowRow* second = original->Rows()[1];
    const size_t rowsBefore = ServerRowCount();

    second->SetWasteFlow(ModelObject("catVLLW"));
    // No group row of this section had catVLLW yet, so one is made and put after the existing one.
    ASSERT_EQ(pipes->GroupRows().size(), 2u);
    TFlowGroupRow* made = pipes->GroupRows()[1].get();
    EXPECT_EQ(second->Parent(), made);
    EXPECT_EQ(made->WasteFlow(), ModelObject("catVLLW"));
    EXPECT_EQ(made->Group(), original->Group()) << "same group, same unmounted state";
    // The pump's group row in the metal section already counted 1 for catVLLW, and the new
    // pipeline group row makes it 2.
    EXPECT_EQ(Used(m, "catVLLW"), 2);
    EXPECT_EQ(ServerRowCount(), rowsBefore + 1);
    // Outside a Begin/End bracket a single move runs the summary at once, and only once, although
    // it also made a group row.
    EXPECT_EQ(fFlow->Summaries, 1);

    // Takes the only row out of the group row that "made" points to, which removes it. The pointer
    // must not be used from here on.
    second->SetWasteFlow(ModelObject("catLLW"));
    ASSERT_EQ(pipes->GroupRows().size(), 1u) << "the emptied group row is gone";
    EXPECT_EQ(second->Parent(), original);
    EXPECT_EQ(Used(m, "catVLLW"), 1);
    EXPECT_EQ(ServerRowCount(), rowsBefore) << "its row object left the TK variant";

    // Once more: the dropped group row is not found again, a new one is made.
    second->SetWasteFlow(ModelObject("catVLLW"));
    ASSERT_EQ(pipes->GroupRows().size(), 2u);
    EXPECT_EQ(second->Parent(), pipes->GroupRows()[1].get());
    EXPECT_EQ(ServerRowCount(), rowsBefore + 1);
    second->SetWasteFlow(ModelObject("catLLW"));
    ASSERT_EQ(pipes->GroupRows().size(), 1u);

    // What the server holds gives the same tables.
    m.Load();
    // Load builds the tables from the server's data, so the table is looked up again and pointers
    // taken before the load are left alone.
    TFlowTable* reread = m.GetFlowTable(SectionGuid("oiaePipeline"), false);
    ASSERT_EQ(reread->GroupRows().size(), 1u);
    EXPECT_EQ(RowNames(*reread->GroupRows()[0]),
              (std::vector<std::string>{"Трубопровод ТК-01 Ду100", "Трубопровод ТК-02 Ду80"}));
}

TEST_F(TableManagerTest, MergingGroupRowsIsStoredOnTheServer) {
    TTableManager& m = fFlow->Tables();
    TFlowTable* pipes = m.GetFlowTable(SectionGuid("oiaePipeline"), false);
    TFlowRow* second = pipes->GroupRows()[0]->Rows()[1];
    const size_t rowsBefore = ServerRowCount();
    // Splits the pipeline rows over two group rows first, so that there is something to merge.
    second->SetWasteFlow(ModelObject("catVLLW"));
    ASSERT_EQ(pipes->GroupRows().size(), 2u);
    ASSERT_EQ(ServerRowCount(), rowsBefore + 1);

    // The group row of catVLLW joins the one of catLLW: one group row, one row object.
    TFlowGroupRow* made = pipes->GroupRows()[1].get();
    // Called on the group row, not on a single row: it moves with all its rows. As the section
    // already has a group row for catLLW, the two become one.
    made->SetWasteFlow(ModelObject("catLLW"));
    ASSERT_EQ(pipes->GroupRows().size(), 1u);
    // The rows that join are put after those already there, which here brings back the order from
    // before the split.
    EXPECT_EQ(RowNames(*pipes->GroupRows()[0]),
              (std::vector<std::string>{"Трубопровод ТК-01 Ду100", "Трубопровод ТК-02 Ду80"}));
    EXPECT_EQ(ServerRowCount(), rowsBefore);
    // Two group rows of the same waste flow would count 2. The 1 shows that the merged one was
    // given up and not just emptied.
    EXPECT_EQ(Used(m, "catLLW"), 1);
    EXPECT_EQ(Used(m, "catVLLW"), 1);  // the metal row keeps it

    m.Load();
    // Reading the server's data again shows that the merge did not take place in memory only.
    TFlowTable* reread = m.GetFlowTable(SectionGuid("oiaePipeline"), false);
    ASSERT_EQ(reread->GroupRows().size(), 1u);
    EXPECT_EQ(RowNames(*reread->GroupRows()[0]),
              (std::vector<std::string>{"Трубопровод ТК-01 Ду100", "Трубопровод ТК-02 Ду80"}));
    EXPECT_EQ(reread->GroupRows()[0]->WasteFlow(), ModelObject("catLLW"));
}

TEST_F(TableManagerTest, UnmountingAGroupRowLeavesTheRowsThatShareItsGroupMounted) {
    TTableManager& m = fFlow->Tables();
    TFlowTable* pipes = m.GetFlowTable(SectionGuid("oiaePipeline"), false);
    TFlowGroupRow* original = pipes->GroupRows()[0].get();
    original->Rows()[1]->SetWasteFlow(ModelObject("catVLLW"));
    ASSERT_EQ(pipes->GroupRows().size(), 2u);
    TFlowGroupRow* made = pipes->GroupRows()[1].get();
    // The premise of the test: the split left two group rows with equal groups. Without it, the
    // checks below would say nothing about a shared group.
    ASSERT_TRUE(made->Group()->IsEqual(original->Group()));

    // The flag is set for this group row and its rows only. If it were written into the shared
    // group, the pipe that stays in the original row would turn unmounted as well.
    made->SetUnmounted(true);
    EXPECT_TRUE(made->Unmounted());
    EXPECT_TRUE(made->Rows()[0]->Unmounted());
    EXPECT_FALSE(original->Unmounted());
    EXPECT_FALSE(original->Rows()[0]->Unmounted());
    // Unmounted rows have no waste flow, so setting the flag also clears the catVLLW given above.
    EXPECT_EQ(made->WasteFlow(), nullptr);
    // The mounted one still takes a waste flow.
    original->SetWasteFlow(ModelObject("catVLLW"));
    EXPECT_EQ(original->WasteFlow(), ModelObject("catVLLW"));

    m.Load();
    TFlowTable* reread = m.GetFlowTable(SectionGuid("oiaePipeline"), false);
    // The second pipe is no longer read into its section, so one group row with one pipe is left
    // here.
    ASSERT_EQ(reread->GroupRows().size(), 1u);
    EXPECT_EQ(RowNames(*reread->GroupRows()[0]), (std::vector<std::string>{"Трубопровод ТК-01 Ду100"}));
    EXPECT_FALSE(reread->GroupRows()[0]->Unmounted());
    // Looks through every group row of "Unmounted", because the cable is there too and the test
    // does not rely on the position of the pipe.
    bool unmountedThere = false;
    for (const auto& g : m.GetFlowTable("Unmounted", false)->GroupRows())
        for (TFlowRow* r : g->Rows()) unmountedThere |= r->Obj()->name() == "Трубопровод ТК-02 Ду80";
    EXPECT_TRUE(unmountedThere);
}

TEST_F(TableManagerTest, MovesInABatchEndInOneSummary) {
    TTableManager& m = fFlow->Tables();
    TFlowGroupRow* pipes = m.GetFlowTable(SectionGuid("oiaePipeline"), false)->GroupRows()[0].get();
    // Between Begin and End the moves take effect at once, but the summary waits until the bracket
    // closes.
    m.BeginUpdateWasteFlows();
    // The row at index 1 goes first. Moving index 0 first would shift the other pipe down to 0 and
    // leave index 1 out of range.
    pipes->Rows()[1]->SetWasteFlow(ModelObject("catVLLW"));
    // The last row leaves, so the group row behind "pipes" is dropped. That is why the second
    // bracket below fetches its group row again.
    pipes->Rows()[0]->SetWasteFlow(ModelObject("catVLLW"));
    EXPECT_EQ(fFlow->Summaries, 0);
    m.EndUpdateWasteFlows();
    EXPECT_EQ(fFlow->Summaries, 1);

    // An End without a Begin leaves the counter at 0: summaries run at once again, and the next
    // bracket still ends in exactly one.
    m.EndUpdateWasteFlows();
    // The surplus End runs no summary of its own: the count stays at 1.
    EXPECT_EQ(fFlow->Summaries, 1);
    m.RequestSummary();
    // With no bracket open the request is carried out immediately, which takes the count from 1 to
    // 2.
    EXPECT_EQ(fFlow->Summaries, 2);
    m.BeginUpdateWasteFlows();
    TFlowGroupRow* moved = m.GetFlowTable(SectionGuid("oiaePipeline"), false)->GroupRows()[0].get();
    moved->Rows()[0]->SetWasteFlow(ModelObject("catLLW"));
    // Still 2 after the move: had the surplus End pushed the counter to -1, this Begin would only
    // have brought it back to 0 and the move would have run a summary.
    EXPECT_EQ(fFlow->Summaries, 2);
    m.EndUpdateWasteFlows();
    EXPECT_EQ(fFlow->Summaries, 3);
}

TEST_F(TableManagerTest, UnmountingMovesToTheUnmountedTableAndCannotBeUndone) {
    TTableManager& m = fFlow->Tables();
    TFlowTable* metal = m.GetFlowTable(SectionGuid("oiaeMetal"), false);
    TFlowRow* pump = metal->GroupRows()[0]->Rows()[0];
    try {
        // Raises even though the pump is not unmounted at this moment: false is refused as such,
        // not just the change from true to false.
        pump->SetUnmounted(false);
        ADD_FAILURE() << "clearing the flag must raise";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Не могу снять флаг Недемонтируемые");
    }
    pump->SetUnmounted(true);
    // The pump was the only row of its section. The group row goes, but the table object stays,
    // with no group rows in it.
    EXPECT_TRUE(metal->GroupRows().empty());
    TFlowTable* unmounted = m.GetFlowTable("Unmounted", false);
    // The cable's group row was there from the load. The pump gets one of its own behind it and
    // does not join the cable.
    ASSERT_EQ(unmounted->GroupRows().size(), 2u);
    TFlowGroupRow* target = pump->Parent();
    EXPECT_EQ(target, unmounted->GroupRows()[1].get());
    EXPECT_TRUE(target->Unmounted()) << "a copy of the group with the flag set";
    EXPECT_EQ(target->WasteFlow(), nullptr);
    EXPECT_EQ(pump->Owner(), metal) << "a moved row keeps its first table";
    EXPECT_EQ(Used(m, "catVLLW"), 0);

    m.Load();
    // After a load a section without rows has no table at all, whereas in the running session the
    // emptied table was still there. Callers must cope with both.
    EXPECT_EQ(m.GetFlowTable(SectionGuid("oiaeMetal"), false), nullptr);
    EXPECT_EQ(m.GetFlowTable("Unmounted", false)->GroupRows().size(), 2u);
}

TEST_F(TableManagerTest, SelectedMirrorsCheckedRowsAndHandUncheckingNotifies) {
    TTableManager& m = fFlow->Tables();
    // Listens before the first check, so a message sent on checking would be counted too. The
    // single entry expected below rules that out.
    TUncheckedListener listener;
    TFlowGroupRow* pipes = m.GetFlowTable(SectionGuid("oiaePipeline"), false)->GroupRows()[0].get();
    TFlowGroupRow* pump = m.GetFlowTable(SectionGuid("oiaeMetal"), false)->GroupRows()[0].get();
    pipes->Rows()[0]->SetChecked(true);
    pipes->Rows()[1]->SetChecked(true);
    pump->Rows()[0]->SetChecked(true);
    TFlowTable* selected = m.GetFlowTable("Selected", false);
    // "Selected" has a group row for each source group row with checked rows: one for the two
    // pipes, one for the pump.
    ASSERT_EQ(selected->GroupRows().size(), 2u);
    EXPECT_EQ(selected->GroupRows()[0]->Rows().size(), 2u);
    EXPECT_EQ(selected->GroupRows()[0]->Rows()[0], pipes->Rows()[0]) << "the same rows, not copies";

    // Unchecking one row by hand sends one message and takes the row out of "Selected", while the
    // other pipe stays there.
    pipes->Rows()[1]->SetChecked(false);
    ASSERT_EQ(listener.Rows.size(), 1u);
    EXPECT_EQ(listener.Rows[0], pipes->Rows()[1]);
    EXPECT_EQ(selected->GroupRows()[0]->Rows().size(), 1u);

    // Two rows are still checked here, a pipe and the pump. Both are unchecked without a message,
    // so the listener stays at its one entry.
    m.ClearSelected();
    EXPECT_EQ(listener.Rows.size(), 1u) << "a batch uncheck sends nothing";
    EXPECT_TRUE(selected->GroupRows().empty());
}

TEST_F(TableManagerTest, RegisteredTablesAnswerInOrder) {
    // Notes each object it is asked about and says yes only to its own, which makes visible how
    // far down the list of tables a search went.
    struct TTable : IObjectTable {
        TQsObject* Own;
        std::vector<TQsObject*> Selected, Checked;
        explicit TTable(TQsObject* own) : Own(own) {}
        bool SelectObject(TQsObject* o) override {
            Selected.push_back(o);
            return o == Own;
        }
        bool CheckObject(TQsObject* o) override {
            Checked.push_back(o);
            return o == Own;
        }
    };
    TTableManager& m = fFlow->Tables();
    TQsObject* pump = ModelObject("pumpGCN1");
    TQsObject* pipe = ModelObject("pipeTK01");
    TTable first(pump), second(pipe);
    m.RegisterObjectTable(&first);
    m.RegisterObjectTable(&second);
    m.SelectObject(pump);
    EXPECT_EQ(second.Selected.size(), 0u) << "the first table that has it stops the search";
    // Each object is searched for separately. The first table refuses the pipe, so the second is
    // asked and takes it; the pump is taken by the first, so the second never hears of it.
    m.SelectObjects({pipe, pump});
    EXPECT_EQ(first.Checked, (std::vector<TQsObject*>{pipe, pump}));
    EXPECT_EQ(second.Checked, (std::vector<TQsObject*>{pipe}));
    // The manager has left its checking state again when SelectObjects returns.
    EXPECT_FALSE(m.Checking());
}

TEST_F(TableManagerTest, CalculatedColumnsOfSetsAndElements) {
    TTableManager& m = fFlow->Tables();
    // The object of a group row is the set of its elements. The columns below are asked for this
    // set first and for a single element afterwards.
    TQsObject* pipeSet = m.GetFlowTable(SectionGuid("oiaePipeline"), false)->GroupRows()[0]->Obj();
    auto text = [](const TQsVariant& v) { return QsVariantToText(v); };
    EXPECT_EQ(text(TTableManager::GetCalculatedColumn("DuctSize")->Value(pipeSet)), "108");
    EXPECT_EQ(text(TTableManager::GetCalculatedColumn("LengthSummary")->Value(pipeSet)), "20.7");
    EXPECT_EQ(text(TTableManager::GetCalculatedColumn("UnitWeight")->Value(pipeSet)), "186.0");
    TQsObject* pump = ModelObject("pumpGCN1");
    // A length sum has no meaning for a single pump and is null, while UnitWeight also answers for
    // one element.
    EXPECT_TRUE(QsIsNull(TTableManager::GetCalculatedColumn("LengthSummary")->Value(pump)));
    EXPECT_EQ(text(TTableManager::GetCalculatedColumn("UnitWeight")->Value(pump)), "1 350.0");
    EXPECT_EQ(text(TTableManager::GetCalculatedColumn("DuctSize")->Value(pump)), "") << "not a set";
    EXPECT_EQ(TTableManager::GetCalculatedColumn("nope"), nullptr);
}

TEST_F(TableManagerTest, DuplicateRowsKeepTheEarlierElement) {
    TTableManager& m = fFlow->Tables();
    TFlowGroupRow* pipes = m.GetFlowTable(SectionGuid("oiaePipeline"), false)->GroupRows()[0].get();
    TFlowRow* a = pipes->Rows()[0];
    TFlowRow* b = pipes->Rows()[1];
    // Works out which object has to go, as the test does not fix the creation order of the two
    // pipes. If both dates are equal, it is the second argument, b.
    TQsObject* later = a->Obj()->CreateDate() > b->Obj()->CreateDate() ? a->Obj() : b->Obj();
    if (a->Obj()->CreateDate() == b->Obj()->CreateDate()) later = b->Obj();
    // The row is checked beforehand, so if it is the one removed, the removal has to deal with a
    // row that is also shown in "Selected".
    b->SetChecked(true);
    m.PutInOrderDuplicates(a, b);
    ASSERT_EQ(pipes->Rows().size(), 1u);
    EXPECT_NE(pipes->Rows()[0]->Obj(), later);
    EXPECT_EQ(fFlow->Summaries, 1);
    m.Load();
    // Still one row after reading again, so the duplicate was also taken out of the stored data.
    EXPECT_EQ(m.GetFlowTable(SectionGuid("oiaePipeline"), false)->GroupRows()[0]->Rows().size(), 1u);
}

TEST_F(TableManagerTest, TavWrappersFindTheRoomListAndAddVariants) {
    std::shared_ptr<ITavFlow> flow = TTavFlow::Create(fFlow->Obj()->guidText());
    EXPECT_EQ(flow->FindRoom(), ModelObject("room101_001"));
    EXPECT_EQ(TTavFlow::Create(fRoomSolution->guidText())->FindRoom(), nullptr) << "not below a room solution";

    std::shared_ptr<ITavRoom> room = TTavRoom::Create(fRoomSolution->guidText());
    // Atomic, so that the count holds even if the observer is called from another thread.
    std::atomic<int> roomChildren{0};  // the room solution's children queries
    SetHttpObserver(
        [&, own = fRoomSolution->guidText() + "/children"](const THttpRequest& request, const THttpResponse&) {
            // Only addresses that end in this room solution's own children query count; other
            // requests made by GetFlows are ignored.
            if (request.Url.ends_with(own)) ++roomChildren;
        });
    const auto& flows = room->GetFlows();
    // The observer refers to local variables of this test, so it is removed as soon as the
    // measured call is over.
    SetHttpObserver(nullptr);
    EXPECT_EQ(roomChildren, 1) << "the room's children read once";
    ASSERT_EQ(flows.size(), 1u);
    EXPECT_EQ(flows.begin()->second, fFlow->Obj());

    auto countOf = [](TQsObject* parent, const char* cls) {
        return TQsCache::SearchUnder(parent->guidText(), cls)->count();
    };
    // Taken before AddFlow, so that the check below can tell an existing folder being used from a
    // new one being made.
    const int folders = countOf(fRoomSolution, "folderTK");
    TTavFlowProperties properties;
    properties.SetName("Потоки РАО: вариант 2");
    TQsObject* added = room->AddFlow(properties);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->name(), "Потоки РАО: вариант 2");
    EXPECT_EQ(added->parent(), fFlow->Obj()->parent()) << "below the existing stage folder";
    EXPECT_EQ(countOf(fRoomSolution, "folderTK"), folders) << "no folder made";
    EXPECT_TRUE(IsModelObject(added->GetQsObjectLink(ModelAttGuid("attChapterReady")), "oVEHandbookNo"));
    // A new wrapper is used, so the 2 comes from the data below the room solution and not from a
    // list the first wrapper may still hold.
    EXPECT_EQ(TTavRoom::Create(fRoomSolution->guidText())->GetFlows().size(), 2u);
}

}  // namespace
}  // namespace cvp::test
