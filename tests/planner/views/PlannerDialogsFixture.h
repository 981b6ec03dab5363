#pragma once
// The offscreen planner-dialog tests' common ground: a Qt application with the Qt dispatcher, the
// stand-in's demo project with two more room solutions (one that requires a TK variant, one that does
// not) and a floor that holds only a room that requires none, and the styled dialogs answered by the
// test.
#include "tests/infosystem/OstrandFixture.h"

#include "infosystem/uQsObjectList.h"
#include "planner/kit/BaseStyledDialog.h"
#include "planner/kit/StyledDialogs.h"
#include "planner/views/CvP.APP.Room.h"
#include "planner/views/CvP.GUI.BuildingTree.h"
#include "platform/QtDispatcher.h"
#include "workspace/uCustomRoom.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <chrono>
#include <functional>
#include <thread>

namespace cvp::test {

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "test_planner_views_dialogs";
    static char* argv[] = {name, nullptr};
    static QApplication* const app = [] {
        auto* a = new QApplication(argc, argv);
        SetDispatcher(std::make_unique<TQtDispatcher>());
        return a;
    }();
    return *app;
}

// Processes events until the condition holds (or 10 s pass).
inline bool WaitUntil(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 10000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The texts of the tree as "a/b/c" paths, depth first.
inline std::vector<std::string> Paths(QTreeWidget* tree) {
    std::vector<std::string> paths;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        std::string path = (*it)->text(0).toStdString();
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) path = p->text(0).toStdString() + "/" + path;
        paths.push_back(path);
    }
    return paths;
}

inline QTreeWidgetItem* FindNode(QTreeWidget* tree, const std::string& text) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0).toStdString() == text) return *it;
    return nullptr;
}

inline const char* const kBuilding = "Здание 101 (реакторное)";
inline const char* const kFloor = "Отметка 0.000";
inline const char* const kRoom1 = "001 Насосная первого контура";
inline const char* const kRoom2 = "002 Помещение теплообменников";

class PlannerDialogsTest : public OstrandTest {
protected:
    void SetUp() override {
        App();
        OstrandTest::SetUp();
        Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TDesignRoom>(), "Room", {}, {});
        RegisterPlannerWorkClasses();
        TQsObject* room1 = TQsCache::SearchUnder(ModelObject("oVEProject")->guidText(), "roomDesignSolutions")->first();
        ASSERT_NE(room1, nullptr);
        TQsObject* floor = room1->parent();
        AddRoom(kRoom2, floor, "room101_002", true);
        AddRoom("002а Тамбур", floor, "room101_002", false);
        TQsObject* upper = MakeModelObject("Отметка +6.000", "folderMark", floor->parent());
        upper->SetQsObjectLink(ModelAttGuid("Elevation"), ModelObject("mark101_6"));
        AddRoom("101 Вентиляционная камера", upper, "room101_101", RequireUpperRoom());
        fProject = std::make_unique<TCvPProject>(ModelObject("oVEProject"));
        SetStyledDialogRunner([this](TBaseStyledDialogForm& d) {
            Errors.push_back(d.StyledOptions().Messages.empty() ? "" : d.StyledOptions().Messages.front());
            return Answer;
        });
    }
    void TearDown() override {
        SetStyledDialogRunner(nullptr);
        fProject.reset();
        ResetCvPClasses();
        OstrandTest::TearDown();
    }
    virtual bool RequireUpperRoom() const { return false; }
    static void AddRoom(const char* name, TQsObject* floor, const char* site, bool required) {
        TQsObject* room = MakeModelObject(name, "roomDesignSolutions", floor);
        ASSERT_NE(room, nullptr);
        room->SetQsObjectLink(ModelAttGuid("site"), ModelObject(site));
        room->SetQsObjectLink(ModelAttGuid("RequiredTKDevelop"),
                              ModelObject(required ? "oVEHandbookYes" : "oVEHandbookNo"));
    }
    // Shows the tree and waits until its load has started (the waiting panel moves onto the tree)
    // and ended.
    static void Loaded(TBuildingTreeFrame& tree) {
        tree.show();
        ASSERT_TRUE(WaitUntil([&] { return tree.WaitPanel->parentWidget() == tree.Tree && !tree.Loading(); }));
    }

    std::unique_ptr<TCvPProject> fProject;
    std::vector<std::string> Errors;
    int Answer = -1;  // the button the styled dialogs answer with
};

}  // namespace cvp::test
