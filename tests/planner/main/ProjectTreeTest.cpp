// The project tree against the Ostrand stand-in's demo project: the first level, lazy fills of
// floors, rooms and TK sections, paths and locating, focus messages, refresh requests, node data
// release and the TK filter.
#include "tests/infosystem/SlowPoolAnswers.h"
#include "tests/planner/main/PlannerDemoFixture.h"

#include "infrastructure/CvLogs.h"
#include "infrastructure/MessageBus2.h"
#include "planner/kit/ProjectTreeImages.h"
#include "planner/main/CvP.GUI.ProjectTree.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.App.MessageBusObj.h"
#include "planner/model/gui/CvP.App.ProjectValidator.h"
#include "planner/model/CvP.Util.ValidateProjectErrorTable.h"
#include "planner/views/CvP.APP.Room.h"
#include "planner/views/CvP.GUI.MainResources.h"
#include "platform/Dispatcher.h"
#include "workspace/uCustomRoom.h"
#include "tests/planner/main/MainTestApp.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QImage>
#include <QTreeWidget>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <thread>

namespace cvp::test {
namespace {

// Text of the tree's root node, which is also the first part of each path the tests build. It must
// equal the demo project's name exactly, since the tests compare it in full and use it with a
// trailing backslash as a path prefix.
const char* const kProject = "Проект ВЭ ИР-50 (демонстрационный)";

// Records what the tree sends on the bus.
struct TBusRecorder {
    // The bus is handed this and member functions, so the recorder has to stay at one address and
    // unsubscribe in its destructor; otherwise a later message would reach a dead object. A test
    // creates it after LoadTree when the messages of the load should not be counted.
    TBusRecorder() {
        MessageBus().Subscribe<TEventTreeChangeFocusedNode>(this, &TBusRecorder::Focused);
        MessageBus().Subscribe<TEventTreeChangeBreadCrumb>(this, &TBusRecorder::Crumb);
        MessageBus().Subscribe<TEventTreeRefreshAll>(this, &TBusRecorder::All);
    }
    ~TBusRecorder() { MessageBus().Unsubscribe(this); }
    void Focused(TMessageBus2&, const TEventTreeChangeFocusedNode& m) { FocusedNodes.push_back(m.Node); }
    void Crumb(TMessageBus2&, const TEventTreeChangeBreadCrumb&) { ++Crumbs; }
    void All(TMessageBus2&, const TEventTreeRefreshAll&) { ++RefreshAll; }
    // Raw pointers to the tree's own items. They may be compared while the tree holds those items,
    // but not followed after a reset or a delete.
    std::vector<QTreeWidgetItem*> FocusedNodes;
    int Crumbs = 0;
    int RefreshAll = 0;
};

class ProjectTreeTest : public TPlannerDemoTest {
protected:
    void SetUp() override {
        TPlannerDemoTest::SetUp();
        fProject = std::make_unique<TCvPProject>(ModelObject("oVEProject"));
        // Keeps each message in order of arrival and, on FillFinish, calls TreeWaitStop on the
        // tree. The receiver is made before the tree and the tree is replaced or dropped in
        // places, hence the test of fTree before the call.
        fMain = std::make_shared<TMessageReceiver>([this](const TPostedMessage& m) {
            Posted.push_back(m.Msg);
            if (m.Msg == MainMessage::Error) Errors.push_back(m.WParam);
            if (m.Msg == MainMessage::FillFinish && fTree) fTree->TreeWaitStop();
        });
        fTree = std::make_unique<TProjectTreeFrame>();
        fTree->SetMainReceiver(fMain);
        fTree->SetProject(fProject.get());
        // Answers the fill's error dialog without a window: the texts are kept for the assertions
        // and the answer is cancel. A fill with errors therefore ends as a cancelled one, and
        // tests that may meet this look at FillErrors too.
        fTree->OnFillErrors = [this](TValidateProjectErrorTable& t) {
            for (const auto& item : t.List()) FillErrors.push_back(item.Text);
            return TProjectTreeFrame::TErrorDialogResult::edrCancel;
        };
        fTree->resize(340, 700);
    }
    void TearDown() override {
        // The condition is never true and the time is zero, so this is normally a single pass that
        // delivers work already queued while the tree still exists. Pump reads fTree, so a test
        // that drops the tree must put another in its place before it ends. The tree goes before
        // the project because it was given a bare pointer to it.
        Pump([] { return false; }, 0);
        fTree.reset();
        fProject.reset();
        TPlannerDemoTest::TearDown();
    }
    // Runs the event loops until the condition holds and no fill runs (false after the time).
    bool Pump(const std::function<bool()>& done, int seconds = 60) {
        // A steady clock keeps the limit independent of changes to the system time. Both loops run
        // before the first check, so even a limit of zero seconds gives one pass.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            Dispatcher().ProcessMessages();
            QApplication::processEvents();
            // The condition is evaluated only when no fill is running, so it never looks at a
            // level that is half built. A condition that just returns true therefore means: wait
            // until the fills have ended.
            if (fTree->RunningFills() == 0 && done()) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // The project as the login's check leaves it: the missing solutions and folders made.
    void Validate(TValidateProjectMode mode) {
        // ValidateProject has to return false here for the helper to go on. A failed ASSERT leaves
        // only this function, not the calling test. Afterwards the project object is built anew
        // from the model, and the tree is given the new pointer since the assignment destroys the
        // previous object.
        TValidateProjectErrorTable errors;
        ASSERT_FALSE(ValidateProject(ModelObject("oVEProject"), errors, mode));
        fProject = std::make_unique<TCvPProject>(ModelObject("oVEProject"));
        fTree->SetProject(fProject.get());
    }
    void LoadTree() {
        // The null argument asks for the whole tree instead of one node. The first wait ends when
        // the single project node is there and no fill runs; the second gives the event loops one
        // more pass and again waits out a fill that this pass may have started.
        fTree->UpdateTree(nullptr);
        ASSERT_TRUE(Pump([&] { return fTree->Tree->topLevelItemCount() == 1; }));
        Pump([] { return true; });
    }
    QTreeWidgetItem* Child(QTreeWidgetItem* node, const std::string& text) {
        // A null node skips the loop and gives nullptr, so lookups can be chained without a check
        // between them. Only direct children are compared, and the first match wins.
        for (int i = 0; node && i < node->childCount(); ++i)
            if (TProjectTreeFrame::NodeText(node->child(i)) == text) return node->child(i);
        return nullptr;
    }
    static std::vector<std::string> Texts(QTreeWidgetItem* node) {
        // The result includes the text of a placeholder, which is "...", so a caller comparing
        // rooms must take it out first. A null node gives an empty list.
        std::vector<std::string> out;
        for (int i = 0; node && i < node->childCount(); ++i) out.push_back(TProjectTreeFrame::NodeText(node->child(i)));
        return out;
    }
    static TProjectNodeType Kind(QTreeWidgetItem* node) {
        // A node that carries no data is reported as ntUnknown, so callers can compare kinds
        // without a null check of their own.
        const TProjectNodeData* d = TProjectTreeFrame::NodeData(node);
        return d ? d->NodeType : ntUnknown;
    }
    QTreeWidgetItem* Top() { return fTree->Tree->topLevelItem(0); }
    // Every node of the kind below node, in tree order.
    static void Collect(QTreeWidgetItem* node, TProjectNodeType kind, std::vector<QTreeWidgetItem*>& out) {
        // Depth first, each match written before the nodes beneath it. The search goes on below a
        // match, so a room lying under another room is found as well. The start node itself is not
        // tested, and it must not be null.
        for (int i = 0; i < node->childCount(); ++i) {
            if (Kind(node->child(i)) == kind) out.push_back(node->child(i));
            Collect(node->child(i), kind, out);
        }
    }
    std::vector<QTreeWidgetItem*> All(TProjectNodeType kind) {
        std::vector<QTreeWidgetItem*> out;
        // Starts at the root above the project node, so the project node can be found too. The
        // list is a snapshot: its pointers are of no use once a reset or a refill has deleted the
        // items.
        Collect(fTree->RootNode(), kind, out);
        return out;
    }
    // The first floor mark whose rooms are not filled in yet (nullptr when there is none).
    QTreeWidgetItem* FirstUnfilledFloor() {
        // A placeholder child marks a level still to be filled, so the first floor that has one is
        // a floor whose expansion will start a fill.
        for (QTreeWidgetItem* f : All(ntFloorMark))
            if (TProjectTreeFrame::HasPlaceholder(f)) return f;
        return nullptr;
    }

    std::unique_ptr<TCvPProject> fProject;
    std::shared_ptr<TMessageReceiver> fMain;
    std::unique_ptr<TProjectTreeFrame> fTree;
    std::vector<uint32_t> Posted;
    std::vector<intptr_t> Errors;
    std::vector<std::string> FillErrors;
};

// The tree going while a fill reads the project (the program's end, a slow server): the fill
// has ended when the tree is gone.
TEST_F(ProjectTreeTest, TheTreeGoingWhileAFillRunsEndsTheFillFirst) {
    TSlowPoolAnswers slow;
    fTree->UpdateTree(nullptr);
    // Pump cannot be used for this wait, because it returns true only when no fill is running and
    // the test needs one in the middle of its read. The loops are turned by hand until Entered
    // shows that the read has begun.
    ASSERT_TRUE(WaitFor(
        [&] {
            Dispatcher().ProcessMessages();
            QApplication::processEvents();
            return slow.Entered.load();
        },
        ReadinessBound(), 0))
        << "the fill did not begin its read";
    fTree.reset();
    // Checked straight after reset with no event loop between, so the destructor itself has to
    // wait for the read to end.
    EXPECT_EQ(slow.InFlight, 0) << "a read of the fill outlived the tree";
    // TearDown runs Pump, which follows fTree, so an empty tree takes the place of the one
    // destroyed.
    fTree = std::make_unique<TProjectTreeFrame>();
}

TEST_F(ProjectTreeTest, TheFirstLevelShowsSolutionsBuildingsFloorsAndRooms) {
    LoadTree();
    // Exactly one message for the whole first level: it comes from a single fill, and no error was
    // posted beside it.
    EXPECT_EQ(Posted, std::vector<uint32_t>{MainMessage::FillFinish});
    QTreeWidgetItem* project = Top();
    ASSERT_TRUE(project);
    EXPECT_EQ(TProjectTreeFrame::NodeText(project), kProject);
    EXPECT_EQ(Kind(project), ntRoot);
    // 24 is the picture index that NodeImageIndex gives for ntRoot.
    EXPECT_EQ(TreeItemImageIndex(*project), 24);
    EXPECT_TRUE(project->isExpanded());

    QTreeWidgetItem* general = Child(project, "Общепроектные решения");
    ASSERT_TRUE(general);
    EXPECT_EQ(Texts(general),
              (std::vector<std::string>{"Решения по потокам отходов", "Решения по технологическим процессам",
                                        "Решения по демонтажному оборудованию", "Решения по сводным показателям"}));
    for (int i = 0; i < general->childCount(); ++i) {
        EXPECT_TRUE(general->child(i)->isExpanded());
        EXPECT_FALSE(TProjectTreeFrame::HasPlaceholder(general->child(i))) << "solutions come whole";
    }

    const auto buildings = All(ntBuilding);
    ASSERT_FALSE(buildings.empty());
    for (QTreeWidgetItem* b : buildings) {
        ASSERT_GT(b->childCount(), 0);
        // The first child of a building is its solutions node, named after the building in quotes.
        // It has a placeholder, so unlike the general solutions above it is filled only on
        // expansion.
        EXPECT_EQ(TProjectTreeFrame::NodeText(b->child(0)),
                  "Решения здания \"" + TProjectTreeFrame::NodeText(b) + "\"");
        EXPECT_TRUE(TProjectTreeFrame::HasPlaceholder(b->child(0)));
    }
    const auto floors = All(ntFloorMark);
    ASSERT_FALSE(floors.empty());
    // Without at least one floor that has rooms, the placeholder comparison in the loop would hold
    // with false on both sides for every floor and prove little.
    bool someRooms = false;
    for (QTreeWidgetItem* f : floors) {
        auto* floor = dynamic_cast<TCvPFloor*>(TProjectTreeFrame::NodeObject(f));
        ASSERT_TRUE(floor);
        // A floor has its rooms under it and a placeholder exactly when it has rooms.
        EXPECT_EQ(TProjectTreeFrame::HasPlaceholder(f), floor->Rooms().Count() > 0) << TProjectTreeFrame::NodeText(f);
        someRooms |= floor->Rooms().Count() > 0;
    }
    EXPECT_TRUE(someRooms);
    for (QTreeWidgetItem* r : All(ntRoom)) {
        EXPECT_TRUE(TProjectTreeFrame::HasPlaceholder(r)) << "a room always has one";
        // The link between node and model object is followed in both directions: from the node to
        // its object and from that object back to the same node.
        EXPECT_EQ(fTree->NodeOfObject(TProjectTreeFrame::NodeObject(r)), r) << "the way back from the room";
        EXPECT_EQ(TProjectTreeFrame::GetRoomTreeNodeByNode(r), r);
        // rfind with start position 0 can match only at the very beginning, so a result of 0 means
        // the path starts with the project's name and a backslash.
        EXPECT_EQ(TProjectTreeFrame::GetTreePathByNode(r, '\\').rfind(std::string(kProject) + "\\", 0), 0u);
    }
}

// A driver of the window waits for the fill of the node it opened: the start and the end name it,
// whichever node has the focus.
TEST_F(ProjectTreeTest, AFillLogsItsStartAndItsEndWithTheNodesPath) {
    Validate(vpmFull);
    LoadTree();
    QTreeWidgetItem* floor = FirstUnfilledFloor();
    ASSERT_TRUE(floor);
    // Focus is put on the project node on purpose. If the log named the focused node instead of
    // the one being filled, the path looked for below would be missing.
    fTree->FocusNode(Top());
    const std::string path = TProjectTreeFrame::GetTreePathByNode(floor, '\\');
    ASSERT_EQ(path.rfind(std::string(kProject) + "\\", 0), 0u) << path;
    // Logging is switched on just before the expansion that is to be checked. The file name is
    // read before Finalize, because the file is opened again by that name afterwards.
    Log::Initialize(ldoInternalFile);
    fTree->ExpandNode(floor);
    // The outcome is kept and asserted only after Finalize, so a fill that does not end in time
    // still leaves the log closed for the next test.
    const bool filled = Pump([&] { return !TProjectTreeFrame::HasPlaceholder(floor); });
    const std::string file = Log::FileName();
    Log::Finalize();
    ASSERT_TRUE(filled);
    // Binary mode keeps the line ends as written, which the searches below depend on: they include
    // "\r\n" so that the path has to end the line. The path of a room below this floor, which
    // begins with the same text, then does not match.
    std::ifstream in(file, std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove(file);
    const auto start = log.find(" TProjectTreeFrame.TreeFill_FloorMark " + path + "\r\n");
    const auto end = log.find(" TProjectTreeFrame.FillEnd " + path + "\r\n");
    ASSERT_NE(start, std::string::npos) << log;
    ASSERT_NE(end, std::string::npos) << log;
    EXPECT_LT(start, end) << log;
}

TEST_F(ProjectTreeTest, ExpandingAFloorAddsOnlyRoomsNotShownAndTheRoomItsTwoSections) {
    Validate(vpmFull);
    LoadTree();
    QTreeWidgetItem* floor = FirstUnfilledFloor();
    ASSERT_TRUE(floor);
    // The rooms already shown plus the placeholder. For a floor listing A, B and "..." the
    // expected result after the fill is A, B: the fill reads the same rooms again and has to skip
    // those that have a node.
    const auto before = Texts(floor);
    fTree->ExpandNode(floor);
    ASSERT_TRUE(Pump([&] { return !TProjectTreeFrame::HasPlaceholder(floor); }));
    auto after = Texts(floor);
    auto expected = before;
    expected.erase(std::remove(expected.begin(), expected.end(), "..."), expected.end());
    EXPECT_EQ(after, expected) << "no room twice";

    QTreeWidgetItem* roomNode = floor->child(0);
    auto* room = dynamic_cast<TCvPRoom*>(TProjectTreeFrame::NodeObject(roomNode));
    ASSERT_TRUE(room);
    fTree->ExpandNode(roomNode);
    // Two conditions, since the room starts with a lone placeholder and should end with two real
    // children. If the wait fails, the first recorded fill error is added to the message.
    ASSERT_TRUE(Pump([&] { return roomNode->childCount() == 2 && !TProjectTreeFrame::HasPlaceholder(roomNode); }))
        << (FillErrors.empty() ? "" : FillErrors.front());
    QTreeWidgetItem* sections = roomNode->child(0);
    QTreeWidgetItem* passport = roomNode->child(1);
    EXPECT_EQ(TProjectTreeFrame::NodeText(sections), "Разделы технологического паспорта");
    EXPECT_EQ(Kind(sections), ntSectionsTK);
    EXPECT_TRUE(TProjectTreeFrame::HasPlaceholder(sections));
    EXPECT_EQ(TProjectTreeFrame::NodeText(passport), "Технологический паспорт");
    EXPECT_EQ(Kind(passport), ntSectionTK);
    // Lazy levels show in advance whether there is anything to open: the passport node has a
    // placeholder only if the room's TMList has entries, and the stage node below follows TKFlows
    // in the same way.
    EXPECT_EQ(TProjectTreeFrame::HasPlaceholder(passport), room->TMList().Count() > 0);
    ASSERT_TRUE(TProjectTreeFrame::NodeObject(sections));
    EXPECT_TRUE(TProjectTreeFrame::NodeObject(sections)->Obj()) << "the room's TK folder";

    // The stage folder below, then the room's TK variants as waste-flow nodes.
    fTree->ExpandNode(sections);
    ASSERT_TRUE(Pump([&] {
        return sections->childCount() == 1 && Kind(sections->child(0)) == ntSectionsTKDemountElem;
    })) << (FillErrors.empty() ? "" : FillErrors.front());
    QTreeWidgetItem* stage = sections->child(0);
    EXPECT_EQ(TProjectTreeFrame::HasPlaceholder(stage), room->TKFlows().Count() > 0);
    if (room->TKFlows().Count() > 0) {
        fTree->ExpandNode(stage);
        // This fill has two accepted endings. Errors are answered with cancel and the placeholder
        // returns, so waiting only for it to disappear would run into the time limit in that case.
        ASSERT_TRUE(Pump([&] { return !TProjectTreeFrame::HasPlaceholder(stage) || !FillErrors.empty(); }));
        if (FillErrors.empty()) {
            ASSERT_EQ(stage->childCount(), room->TKFlows().Count());
            for (int i = 0; i < stage->childCount(); ++i) {
                EXPECT_EQ(Kind(stage->child(i)), ntFlowStream);
                EXPECT_TRUE(TProjectTreeFrame::NodeData(stage->child(i))->Highlight);
                // The variant node lies three levels below the room, so finding the room means
                // climbing past the stage and the sections node.
                EXPECT_EQ(TProjectTreeFrame::GetRoomObjByNode(stage->child(i)), room);
            }
        } else {
            EXPECT_TRUE(TProjectTreeFrame::HasPlaceholder(stage)) << "a cancelled fill puts the placeholder back";
        }
    }

    // Expanding the room again rebuilds its level; the deleted nodes take their way back along.
    TCvPObject* oldSections = TProjectTreeFrame::NodeObject(sections);
    // The object is fetched while the old sections node still exists. The next fill deletes that
    // node, and sections must not be used after that; folder is what the test looks at later.
    TQsObject* folder = oldSections->Obj();
    roomNode->setExpanded(false);
    // Two children are there already before the refill, so their number alone proves nothing. The
    // wait also asks for a new message: with 4 entries in Posted now, it needs a fifth.
    const auto fills = Posted.size();
    fTree->ExpandNode(roomNode);
    ASSERT_TRUE(Pump([&] { return Posted.size() > fills && roomNode->childCount() == 2; }));
    // The model object keeps a pointer to its node under kNodeDataKey. After the rebuild it must
    // name the new first child; a pointer left over from the deleted node would lead into freed
    // memory.
    EXPECT_EQ(folder->GetData(TProjectTreeFrame::kNodeDataKey), roomNode->child(0)) << "points at the new node";
    EXPECT_TRUE(Errors.empty());
}

TEST_F(ProjectTreeTest, LocatingAStoredRoomPathFocusesAndExpandsLevelByLevel) {
    LoadTree();
    const auto rooms = All(ntRoom);
    ASSERT_FALSE(rooms.empty());
    // The last room in tree order. Its path and name are copied as strings because they are all
    // that may be carried over the reset; the target pointer belongs to the items of the first
    // load.
    QTreeWidgetItem* target = rooms.back();
    const std::string path = TProjectTreeFrame::GetTreePathByNode(target, '\\');
    const std::string name = TProjectTreeFrame::NodeText(target);
    // A fresh tree, as after a new start.
    fTree->ResetInterface();
    LoadTree();
    fTree->Locate(path);
    // Locate works through fills, one level after another, so the test waits until Locating turns
    // false and only then asks for the focused node.
    ASSERT_TRUE(Pump([&] { return !fTree->Locating(); }));
    QTreeWidgetItem* focused = fTree->FocusedNode();
    ASSERT_TRUE(focused);
    EXPECT_EQ(TProjectTreeFrame::NodeText(focused), name);
    EXPECT_EQ(Kind(focused), ntRoom);
    EXPECT_EQ(fTree->CurrentPath(), path);
    ASSERT_TRUE(Pump([&] { return focused->childCount() == 2; })) << "the room was expanded and filled";

    // A path that starts with another project's name finds nothing.
    fTree->ResetInterface();
    fTree->Locate("Другой проект\\" + path);
    // No Pump stands between Locate and this check: a first part that is not this project's name
    // has to end the search at once, without waiting for a fill.
    EXPECT_FALSE(fTree->Locating());
    EXPECT_EQ(fTree->FocusedNode(), nullptr);
}

TEST_F(ProjectTreeTest, FocusSendsItsMessagesOnceAndRefreshRequestsReachTheRightNode) {
    LoadTree();
    TBusRecorder bus;
    QTreeWidgetItem* building = All(ntBuilding).front();
    fTree->FocusNode(building);
    fTree->FocusNode(building);
    // Both counters are read after two FocusNode calls with the same building. Listeners get one
    // focus message and one breadcrumb message, so focusing the current node again costs them no
    // work.
    ASSERT_EQ(bus.FocusedNodes.size(), 1u) << "the same node again sends nothing";
    EXPECT_EQ(bus.FocusedNodes[0], building);
    EXPECT_EQ(bus.Crumbs, 1);
    EXPECT_EQ(fTree->SelectedObj(), TProjectTreeFrame::NodeObject(building));
    // Asked for a node inside the building, here its solutions node, the function returns the
    // building that holds it.
    EXPECT_EQ(TProjectTreeFrame::GetBuildingObjByNode(building->child(0)), TProjectTreeFrame::NodeObject(building));

    // No object: the whole tree is to be reloaded, after the sender has finished.
    MessageBus().Send(TProjectTreeRefresh::Create(nullptr));
    // Still zero when Send has returned, because the request is only queued at that point. Pump
    // then delivers it, and the count becomes 1.
    EXPECT_EQ(bus.RefreshAll, 0);
    Pump([] { return true; });
    EXPECT_EQ(bus.RefreshAll, 1);

    // A room: its TK levels are filled again; a room never shown changes nothing.
    QTreeWidgetItem* roomNode = All(ntRoom).front();
    fTree->ExpandNode(roomNode);
    ASSERT_TRUE(Pump([&] { return roomNode->childCount() == 2; }));
    QTreeWidgetItem* passport = roomNode->child(1);
    MessageBus().Send(TProjectTreeRefresh::Create(TProjectTreeFrame::NodeObject(roomNode)));
    // The same passport item has to be there afterwards. The refresh refills what lies below the
    // room's section nodes and keeps these nodes, while collapsing and expanding a room replaces
    // them.
    ASSERT_TRUE(Pump([&] { return roomNode->childCount() == 2 && roomNode->child(1) == passport; }));
    EXPECT_EQ(bus.RefreshAll, 1);
    EXPECT_TRUE(Errors.empty());
}

TEST_F(ProjectTreeTest, DeletingANodeFreesItsDataAndItsWayBack) {
    LoadTree();
    QTreeWidgetItem* roomNode = All(ntRoom).front();
    // The object is fetched first and used after the node is gone, so it must outlive its node;
    // deleting a node removes only the tree's view of the room.
    TCvPObject* room = TProjectTreeFrame::NodeObject(roomNode);
    fTree->FocusNode(roomNode);
    ASSERT_EQ(fTree->SelectedObj(), room);
    fTree->DeleteNode(roomNode);
    // Three references have to be cleared with the node: the pointer stored at the model object,
    // the lookup by object, and the selection, which was this room.
    EXPECT_EQ(room->Obj()->GetData(TProjectTreeFrame::kNodeDataKey), nullptr);
    EXPECT_EQ(fTree->NodeOfObject(room), nullptr);
    EXPECT_EQ(fTree->SelectedObj(), nullptr);
    // A refresh for it now changes nothing.
    MessageBus().Send(TProjectTreeRefresh::Create(room));
    EXPECT_TRUE(Pump([] { return true; }));
}

TEST_F(ProjectTreeTest, TheTKFilterKeepsOnlyWhatLeadsToARoomNeedingTK) {
    Validate(vpmFast);
    LoadTree();
    // Only the first room needs TK development.
    const auto shown = All(ntRoom);
    ASSERT_GT(shown.size(), 1u);
    // The loop starts at 1, leaving the first room as it was. The others get the handbook's No as
    // their RequiredTKDevelop link, and the count that follows confirms that one room is left.
    for (size_t i = 1; i < shown.size(); ++i)
        TProjectTreeFrame::NodeObject(shown[i])->Obj()->SetQsObjectLink(ModelAttGuid("RequiredTKDevelop"),
                                                                        ModelObject("oVEHandbookNo"));
    int needing = 0;
    for (QTreeWidgetItem* r : All(ntRoom))
        needing += dynamic_cast<TCvPRoom*>(TProjectTreeFrame::NodeObject(r))->RequiredTKDevelop() ? 1 : 0;
    // Taken before the filter is set. The closing comparisons need these totals to show that
    // floors and buildings disappeared.
    const auto allFloors = All(ntFloorMark).size();

    const auto allBuildings = All(ntBuilding).size();
    fTree->SetViewMode(vmTK);
    // The mode is set first and the tree is then emptied and loaded again, so the nodes checked
    // below were all built with the filter on.
    fTree->ResetInterface();
    LoadTree();
    const auto rooms = All(ntRoom);
    EXPECT_EQ(needing, 1);
    EXPECT_EQ(static_cast<int>(rooms.size()), needing);
    for (QTreeWidgetItem* r : rooms)
        EXPECT_TRUE(dynamic_cast<TCvPRoom*>(TProjectTreeFrame::NodeObject(r))->RequiredTKDevelop());
    // Every building and floor kept leads to such a room (under it or in a part of it) ...
    for (TProjectNodeType kind : {ntBuilding, ntFloorMark})
        for (QTreeWidgetItem* n : All(kind)) {
            std::vector<QTreeWidgetItem*> below;
            Collect(n, ntRoom, below);
            EXPECT_FALSE(below.empty()) << TProjectTreeFrame::NodeText(n);
        }
    // ... and the others are gone: the demo has floors without rooms and a building without any.
    EXPECT_LT(All(ntFloorMark).size(), allFloors);
    EXPECT_LT(All(ntBuilding).size(), allBuildings);
    for (QTreeWidgetItem* b : All(ntBuilding))
        EXPECT_EQ(Kind(b->child(0)), ntBuildingSolution) << "a kept building keeps its solutions node";
    // The general solutions stay.
    EXPECT_TRUE(Child(Top(), "Общепроектные решения"));
}

TEST(ProjectTreeNodes, KindsImagesPathsAndSiblingsOfTheSameText) {
    // Qt needs its application object before the first widget is made, and the tree is a widget.
    EnsureApp();
    TProjectTreeFrame tree;
    const std::pair<TProjectNodeType, int> images[] = {{ntUnknown, 0},
                                                       {ntRoot, 24},
                                                       {ntGeneralSolutions, 4},
                                                       {ntBuilding, 1},
                                                       {ntBuildingSolution, 4},
                                                       {ntFloorMark, 2},
                                                       {ntRoom, 3},
                                                       {ntSectionsTK, 15},
                                                       {ntSectionsTKDemountElem, 16},
                                                       {ntFlowStream, 17},
                                                       {ntSectionTK, 20},
                                                       {ntTKOption, 21},
                                                       {ntTTSSolutions, 13},
                                                       {ntTTSOption, 14},
                                                       {ntSummaryDecisionsOption, 12}};
    for (auto [kind, image] : images) EXPECT_EQ(TProjectTreeFrame::NodeImageIndex(kind), image) << kind;
    // Numbers outside the kinds get -1, meaning no picture. That differs from ntUnknown, a real
    // kind with picture 0.
    EXPECT_EQ(TProjectTreeFrame::NodeImageIndex(22), -1);
    EXPECT_EQ(TProjectTreeFrame::NodeImageIndex(-1), -1);

    QTreeWidgetItem* a = tree.AddTreeNode(tree.RootNode(), "A", ntRoot, false, nullptr);
    // The fourth argument asks for a placeholder, which becomes child 0. The floor added to b
    // later is therefore child 1, as the path check below uses it.
    QTreeWidgetItem* b = tree.AddTreeNode(a, "B", ntBuilding, true, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(tree.AddTreeNode(a, "B", ntBuilding, false, nullptr), nullptr) << "a sibling of the same text";
    EXPECT_NE(tree.AddTreeNode(b, "B", ntFloorMark, false, nullptr), nullptr) << "a child may repeat its parent";
    EXPECT_EQ(TProjectTreeFrame::GetTreePathByNode(b->child(1), '\\'), "A\\B\\B");
    EXPECT_EQ(TProjectTreeFrame::GetTreePathByNode(a, '\\'), "A");
    EXPECT_EQ(TProjectTreeFrame::GetTreePathByNode(nullptr, '\\'), "");
    EXPECT_TRUE(TProjectTreeFrame::HasPlaceholder(b));
    // The search goes deeper than direct children: the floor lies under b, which lies under a.
    EXPECT_EQ(TProjectTreeFrame::FindFirstNodeOfKind(a, ntFloorMark), b->child(1));
    EXPECT_EQ(TProjectTreeFrame::FindFirstNodeOfKind(a, ntRoom), nullptr);
    EXPECT_FALSE(TProjectTreeFrame::NodeData(b)->Highlight);
    EXPECT_TRUE(TProjectTreeFrame::NodeData(tree.AddTreeNode(b, "F", ntFlowStream, false, nullptr))->Highlight);
    EXPECT_TRUE(TProjectTreeFrame::NodeData(tree.AddTreeNode(b, "T", ntTKOption, false, nullptr))->Highlight);
    tree.RemovePlaceholder(b);
    EXPECT_FALSE(TProjectTreeFrame::HasPlaceholder(b));
    // Kinds without a fill start nothing when expanded.
    tree.ExpandNode(a);
    EXPECT_EQ(tree.RunningFills(), 0);
}

// Pixels of the image that are not transparent.
int OpaquePixels(const QImage& image) {
    // A pixel counts as soon as its alpha is above 0, so soft, half-transparent edges are
    // included. Each comparison adds 0 or 1.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

TEST(ProjectTreeNodes, EveryKindHasItsOwnPictureAndTheTextStartsRightOfIt) {
    EnsureApp();
    const TImageList& images = dmRes().ilProjectTree;
    // The dialogs' search trees (the login's project list, the building trees) show the same pictures.
    EXPECT_EQ(images.Images, ProjectTreeImages().Images);
    // Kinds that share an image index share the picture; the others differ.
    std::map<int, QImage> byIndex;
    for (int kind = ntUnknown; kind <= ntTKOption; ++kind) {
        const int index = TProjectTreeFrame::NodeImageIndex(kind);
        // Must stop the test when it fails, since the index is used for an unchecked access in the
        // next step.
        ASSERT_TRUE(images.Valid(index)) << kind;
        const QImage picture = images.Images[static_cast<std::size_t>(index)];
        EXPECT_EQ(picture.size(), images.Size) << kind;
        EXPECT_GT(OpaquePixels(picture), 40) << kind;
        // Keyed by picture index, so kinds with a common picture, such as ntGeneralSolutions and
        // ntBuildingSolution with 4, leave one entry. Otherwise the comparison below would meet
        // equal pictures and fail.
        byIndex[index] = picture;
    }
    // Starting b right after a compares each pair once and never a picture with itself.
    for (auto a = byIndex.begin(); a != byIndex.end(); ++a)
        for (auto b = std::next(a); b != byIndex.end(); ++b)
            EXPECT_NE(a->second, b->second) << "images " << a->first << " and " << b->first;
    // The other users of the list: a technological map row, an error line, a project of the login list.
    for (int index : {21, 22, 23}) EXPECT_GT(OpaquePixels(images.Images.at(static_cast<std::size_t>(index))), 40);

    // For a row height of 18, picture 3 moves the text to 18 + 16 + 8 = 42. Index -1, an index
    // past the list such as 25, or no list at all reserve no room for a picture, and the text
    // starts at 18.
    const struct {
        int image;
        int text;
    } offsets[] = {{3, 18 + 16 + 8}, {-1, 18}, {25, 18}};
    for (const auto& c : offsets) EXPECT_EQ(TProjectTreeFrame::NodeTextOffset(&images, c.image, 18), c.text) << c.image;
    EXPECT_EQ(TProjectTreeFrame::NodeTextOffset(nullptr, 3, 18), 18);

    // The tree draws a node's picture at the row height from the node's left, its text after it.
    TProjectTreeFrame tree;
    tree.resize(300, 200);
    QTreeWidgetItem* root = tree.AddTreeNode(tree.RootNode(), "Проект", ntRoot, false, nullptr);
    QTreeWidgetItem* building = tree.AddTreeNode(root, "Здание", ntBuilding, false, nullptr);
    tree.Tree->expandAll();
    tree.show();
    // The show and layout events have to be handled before the rows have their final rectangles
    // and the viewport can be grabbed.
    QApplication::processEvents();
    const QImage shot = tree.Tree->viewport()->grab().toImage();
    const QImage want = images.Images[1].convertToFormat(QImage::Format_ARGB32);
    const QRect row = tree.Tree->visualItemRect(building);
    EXPECT_GE(row.height(), images.Size.height()) << "a row holds its picture whole";
    // The picture is centred in the row: a row of 20 and a picture of 16 would put its top 2
    // pixels below the row's.
    const int top = row.top() + (row.height() - images.Size.height()) / 2;
    int same = 0, opaque = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            // Pixels that are partly transparent are mixed with the row's background when drawn,
            // so only fully opaque ones can be compared with the source picture.
            if (qAlpha(want.pixel(x, y)) < 255) continue;
            ++opaque;
            const QColor got = shot.pixelColor(row.left() + row.height() + x, top + y), exp = want.pixelColor(x, y);
            // The three colour differences are added and may reach 6 together: 2, 3 and 1 count as
            // the same colour, 3, 3 and 1 do not.
            same += std::abs(got.red() - exp.red()) + std::abs(got.green() - exp.green()) +
                        std::abs(got.blue() - exp.blue()) <=
                    6;
        }
    // More than nine tenths must match: of 200 opaque pixels at least 181. With no opaque pixel
    // the test reads 0 > 0 and fails, so an empty picture cannot pass.
    EXPECT_GT(same, opaque * 9 / 10) << "the building's picture in its row";
    // White text only right of the picture.
    const int textX = row.left() + TProjectTreeFrame::NodeTextOffset(&images, 1, row.height());
    int whiteBefore = 0, whiteAfter = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x < row.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The limit of 200 per channel also takes in the lighter edge pixels of smoothed
            // letters. Each white pixel is then counted on its side of textX, and the check below
            // lets fewer than 5 fall on the picture's side.
            const bool white = c.red() > 200 && c.green() > 200 && c.blue() > 200;
            (x < textX ? whiteBefore : whiteAfter) += white;
        }
    EXPECT_GT(whiteAfter, 20);
    EXPECT_LT(whiteBefore, 5);
}

}  // namespace
}  // namespace cvp::test
