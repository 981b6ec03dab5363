// The main window's dock panels and view-window items, and the active attributes, aspects and
// levels list, on a headless application object.
#include "engine/forms/main/FormMain.h"

#include "engine/annotation/StylesManager.h"
#include "engine/app/document/LevelDisplay.h"
#include "engine/app/ApplicationSupport.h"
#include "tests/engine/forms/ToolWindowsTestSupport.h"
#include "engine/forms/main/ActiveAttributes.h"
#include "engine/forms/main/BarManager.h"
#include "engine/views/AppChildForm.h"
#include "tests/support/WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QToolButton>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

// A command's tool window.
class TPanelForm final : public QWidget, public TUserForm {
public:
    explicit TPanelForm(QSize min = {220, 140}) { setMinimumSize(min); }
    std::string Caption() const override { return "Отрезок"; }
};

class PanelsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        FormsTestApp();
        Form = std::make_unique<TMainform>();
        Start();
        Form->SetApplication(std::move(AppTest::App));
        Form->PrepareForm();
        Form->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        Form.reset();
        AppTest::TearDown();
    }
    TCADApplication& A() { return *Form->App(); }
    TBarManager& Bars() { return Form->BarManager(); }
    TActiveAttributesBar& Attr() { return Form->ActiveAttributes(); }
    // An open drawing with levels of the given names (the first slot deleted when asked).
    TPLFile& OpenWithLevels(std::initializer_list<const char*> names, bool firstDeleted = false) {
        const std::int32_t id = A().CreateFile(Dir.Path("files/levels.qvdr"), ft3D, "", nullptr);
        EXPECT_GE(id, 0);
        TPLFile& f = *A().FileByID(id);
        TLevelsInfo& li = f.LevelsInfo();
        li.Levels.clear();
        std::uint16_t n = 0;
        for (const char* name : names) li.Levels.push_back(NewLevel(name, n++));
        li.ActiveLevel = 0;
        // The active level deleted: the drawing makes the first existing one active.
        if (firstDeleted) f.RemoveLevel(0);
        A().SetActiveFile(id);
        return f;
    }
    QTreeWidgetItem* Row(const QString& path) {
        QTreeWidgetItem* r = nullptr;
        for (const QString& part : path.split('\\')) {
            const int n = r ? r->childCount() : Attr().cxListLevels->topLevelItemCount();
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; i < n; ++i) {
                QTreeWidgetItem* c = r ? r->child(i) : Attr().cxListLevels->topLevelItem(i);
                if (c->text(0) == part) next = c;
            }
            if (!next) return nullptr;
            r = next;
        }
        return r;
    }
    // The user's click on a row's check box: the box toggles, then the click arrives.
    void ClickBox(QTreeWidgetItem* r) {
        r->setCheckState(1, r->checkState(1) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        Attr().LevelsListClick(r, 1);
    }

    std::unique_ptr<TMainform> Form;
};

// --- dock panels -------------------------------------------------------------------------------------

TEST_F(PanelsTest, UserPanelFloatsCentredDocksFloatsAgainAndHides) {
    auto* form = new TPanelForm();
    ASSERT_TRUE(A().CommandManager().AddUserPanelProcedure);
    A().CommandManager().AddUserPanelProcedure("dockuserpanel", "Отрезок", form, true, false);
    QDockWidget* dock = Form->DockPanel("dockuserpanel");
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->widget(), form);
    EXPECT_EQ(dock->windowTitle().toStdString(), "Отрезок");
    EXPECT_TRUE(dock->isVisible());
    // First shown: floating in the middle of the screen at the form's minimum size; no close button.
    EXPECT_TRUE(dock->isFloating());
    QApplication::processEvents();
    EXPECT_EQ(form->size(), QSize(220, 140));
    const QRect scr = Form->screen()->geometry();
    EXPECT_EQ(dock->x(), scr.x() + static_cast<int>(std::lround((scr.width() - dock->width()) / 2.0)));
    EXPECT_EQ(dock->y(), scr.y() + static_cast<int>(std::lround((scr.height() - dock->height()) / 2.0)));
    EXPECT_FALSE(dock->features() & QDockWidget::DockWidgetClosable);
    // Docked beside the views, floated again, docked back: the panel stays the same.
    dock->setFloating(false);
    QApplication::processEvents();
    EXPECT_FALSE(dock->isFloating());
    EXPECT_EQ(Form->dockWidgetArea(dock), Qt::RightDockWidgetArea);
    dock->setFloating(true);
    QApplication::processEvents();
    EXPECT_TRUE(dock->isFloating());
    dock->setFloating(false);
    EXPECT_EQ(Form->DockPanel("dockuserpanel"), dock);
    // Shown again for the next command: no second panel.
    A().CommandManager().AddUserPanelProcedure("dockuserpanel", "Дуга", form, true, false);
    EXPECT_EQ(Form->findChildren<QDockWidget*>().size(), 1);
    EXPECT_EQ(dock->windowTitle().toStdString(), "Дуга");
    A().CommandManager().CloseUserPanelProcedure("dockuserpanel");
    EXPECT_FALSE(dock->isVisible());
    A().CommandManager().CloseUserPanelProcedure("nosuchpanel");  // nothing happens
}

TEST(FloatingPanelPlace, ANewPanelCoversNoFloatingPanelWhileTheScreenHasRoom) {
    const QRect scr(0, 0, 1600, 1200);
    const QSize size(400, 300);
    const QRect centred(600, 450, 400, 300);
    constexpr int gap = 4, step = 24;
    struct TCase {
        const char* name;
        std::vector<QRect> shown;
    };
    const TCase cases[] = {
        {"nothing floats", {}},
        {"one away from the middle", {QRect(0, 0, 300, 200)}},
        {"one in the middle", {QRect(700, 500, 200, 200)}},
        {"one larger than the new one over the middle", {QRect(500, 300, 600, 600)}},
        {"two side by side over the middle", {QRect(500, 400, 300, 300), QRect(804, 400, 300, 300)}},
        {"a column over the middle, room only at the far right", {QRect(0, 0, 1150, 1200)}},
        {"one reaching past the screen's top left", {QRect(-100, -100, 1000, 800)}},
    };
    for (const TCase& c : cases) {
        const QRect r = FloatingPanelPlace(scr, size, c.shown, gap, step);
        EXPECT_EQ(r.size(), size) << c.name;
        EXPECT_TRUE(scr.contains(r)) << c.name;
        bool middleFree = true;
        int nearest = 1 << 30;  // pixels between the new panel and the nearest one shown
        for (const QRect& o : c.shown) {
            EXPECT_FALSE(r.intersects(o)) << c.name;
            middleFree = middleFree && !centred.intersects(o);
            nearest = std::min(nearest, std::max({o.left() - r.right() - 1, r.left() - o.right() - 1,
                                                  o.top() - r.bottom() - 1, r.top() - o.bottom() - 1}));
        }
        if (middleFree) {
            EXPECT_EQ(r, centred) << c.name;
        } else {  // put beside one, not somewhere off
            EXPECT_EQ(nearest, gap) << c.name;
        }
    }
    // Of the places beside a panel, the one nearest the middle: a panel just left of the middle
    // gets the new one on its right.
    const QRect leftOfMiddle(300, 450, 400, 300);
    const QRect r = FloatingPanelPlace(scr, size, {leftOfMiddle}, gap, step);
    EXPECT_EQ(r.left(), leftOfMiddle.right() + 1 + gap);
    EXPECT_EQ(r.top(), leftOfMiddle.top());
}

TEST(FloatingPanelPlace, WithoutRoomTheNewPanelLeavesTheLastOnesCaptionInSight) {
    const QRect scr(0, 0, 800, 600);
    const QSize size(300, 200);
    constexpr int gap = 4, step = 24;
    // The screen tiled with panels; the last one made sits at each corner in turn.
    const std::vector<QRect> quarters{QRect(0, 0, 400, 300), QRect(400, 0, 400, 300), QRect(0, 300, 400, 300),
                                      QRect(400, 300, 400, 300)};
    for (std::size_t last = 0; last < quarters.size(); ++last) {
        std::vector<QRect> shown = quarters;
        std::swap(shown[last], shown.back());
        const QRect r = FloatingPanelPlace(scr, size, shown, gap, step);
        const QRect caption(shown.back().topLeft(), QSize(shown.back().width(), step));
        EXPECT_EQ(r.size(), size) << last;
        EXPECT_TRUE(scr.contains(r)) << last;
        EXPECT_FALSE(r.intersects(caption)) << last;
        EXPECT_TRUE(r.intersects(shown.back())) << last;  // cascaded over it, not flung away
    }
}

TEST_F(PanelsTest, PanelsOpenedWhileOthersFloatCoverNoneAndKeepTheirOwnPlaces) {
    auto& cm = A().CommandManager();
    const QRect scr = Form->screen()->geometry();
    ASSERT_GE(scr.width(), 800);
    ASSERT_GE(scr.height(), 600);
    auto* measure = new TPanelForm();
    cm.AddUserPanelProcedure("dockuserpanel", "Измерение расстояния", measure, true, false);
    QDockWidget* first = Form->DockPanel("dockuserpanel");
    ASSERT_NE(first, nullptr);
    QApplication::processEvents();
    // Two more panels open while it floats: each covers none of those floating.
    std::vector<QDockWidget*> panels{first};
    std::vector<TPanelForm*> forms{measure};
    for (const char* name : {"dockeinfo", "probepanel"}) {
        forms.push_back(new TPanelForm(QSize(200, 120)));
        cm.AddUserPanelProcedure(name, name, forms.back(), true, false);
        QDockWidget* d = Form->DockPanel(name);
        ASSERT_NE(d, nullptr) << name;
        QApplication::processEvents();
        EXPECT_TRUE(d->isFloating()) << name;
        EXPECT_TRUE(d->isVisible()) << name;
        EXPECT_TRUE(scr.contains(d->frameGeometry())) << name;
        for (QDockWidget* o : panels)
            EXPECT_FALSE(d->frameGeometry().intersects(o->frameGeometry()))
                << name << " covers " << o->objectName().toStdString();
        panels.push_back(d);
    }
    // The first panel moved by the user, hidden with its command and shown for the next one
    // returns to where the user left it, even over another panel.
    const QPoint left = panels[1]->pos() + QPoint(10, 10);
    first->move(left);
    QApplication::processEvents();
    cm.CloseUserPanelProcedure("dockuserpanel");
    EXPECT_FALSE(first->isVisible());
    cm.AddUserPanelProcedure("dockuserpanel", "Отрезок", measure, true, false);
    QApplication::processEvents();
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->isFloating());
    EXPECT_EQ(first->pos(), left);
    // A panel docked on the left, hidden and shown again, is docked there again.
    QDockWidget* docked = panels[1];
    docked->setFloating(false);
    Form->addDockWidget(Qt::LeftDockWidgetArea, docked);
    QApplication::processEvents();
    cm.CloseUserPanelProcedure("dockeinfo");
    cm.AddUserPanelProcedure("dockeinfo", "dockeinfo", forms[1], true, false);
    QApplication::processEvents();
    EXPECT_TRUE(docked->isVisible());
    EXPECT_FALSE(docked->isFloating());
    EXPECT_EQ(Form->dockWidgetArea(docked), Qt::LeftDockWidgetArea);
}

// A panel made hidden is placed when it is first shown, among the panels floating then.
TEST_F(PanelsTest, APanelMadeHiddenIsPlacedWhenShown) {
    auto& cm = A().CommandManager();
    auto* later = new TPanelForm(QSize(200, 120));
    cm.AddUserPanelProcedure("probepanel", "Проба", later, false, false);
    QDockWidget* hidden = Form->DockPanel("probepanel");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->isVisible());
    cm.AddUserPanelProcedure("dockuserpanel", "Отрезок", new TPanelForm(), true, false);
    QDockWidget* shown = Form->DockPanel("dockuserpanel");
    QApplication::processEvents();
    cm.AddUserPanelProcedure("probepanel", "Проба", later, true, false);
    QApplication::processEvents();
    EXPECT_TRUE(hidden->isVisible());
    EXPECT_FALSE(hidden->frameGeometry().intersects(shown->frameGeometry()));
}

// Runs the event loop until the state holds (false after the readiness bound).
bool RunUntil(const std::function<bool()>& state) {
    return WaitFor(
        [&] {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            return state();
        },
        ReadinessBound(), 1);
}

TEST_F(PanelsTest, AnAutoHiddenPanelShowsFromItsTabAndHidesWhenThePointerLeaves) {
    auto* form = new TPanelForm();
    A().CommandManager().AddUserPanelProcedure("dockuserpanel", "Отрезок", form, true, false);
    QDockWidget* dock = Form->DockPanel("dockuserpanel");
    dock->setFloating(false);
    auto* other = new TPanelForm();
    A().CommandManager().AddUserPanelProcedure("probepanel", "Проба", other, true, false);
    QDockWidget* tabbed = Form->DockPanel("probepanel");
    tabbed->setFloating(false);
    Form->tabifyDockWidget(dock, tabbed);
    QApplication::processEvents();
    // The caption's pin: the panel and the one tabbed with it hide behind tabs on the right.
    auto* pin = dock->titleBarWidget()->findChild<QToolButton*>("btnAutoHide");
    ASSERT_NE(pin, nullptr);
    pin->click();
    QApplication::processEvents();
    EXPECT_TRUE(Form->DockAutoHidden("dockuserpanel"));
    EXPECT_TRUE(Form->DockAutoHidden("probepanel"));
    EXPECT_FALSE(dock->isVisible());
    EXPECT_FALSE(tabbed->isVisible());
    QToolButton* tab = Form->AutoHideTab("dockuserpanel");
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->isVisible());
    EXPECT_EQ(Form->toolBarArea(qobject_cast<QToolBar*>(tab->parentWidget())), Qt::RightToolBarArea);

    // The pointer resting on the tab shows the panel; off it and the panel, the panel hides.
    QCursor::setPos(tab->mapToGlobal(tab->rect().center()));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(tab, &enter);
    EXPECT_TRUE(RunUntil([&] { return dock->isVisible(); }));
    QCursor::setPos(Form->ViewsParent()->mapToGlobal(Form->ViewsParent()->rect().center()));
    EXPECT_TRUE(RunUntil([&] { return !dock->isVisible(); }));
    // A pointer that only passes over the tab shows nothing: once the hover is decided (the
    // auto-hide timer stops) the panel is still hidden.
    QApplication::sendEvent(tab, &enter);
    auto* watching = Form->findChild<QTimer*>("tmAutoHide");
    ASSERT_NE(watching, nullptr);
    EXPECT_TRUE(watching->isActive()) << "the hover is watched";
    EXPECT_TRUE(RunUntil([&] { return !watching->isActive(); }));
    EXPECT_FALSE(dock->isVisible());

    // A command's panel shown again while auto-hidden shows its tab, not the panel; unpinned it is
    // docked again.
    A().CommandManager().CloseUserPanelProcedure("dockuserpanel");
    QApplication::processEvents();
    EXPECT_FALSE(tab->isVisible());
    A().CommandManager().AddUserPanelProcedure("dockuserpanel", "Отрезок", form, true, false);
    QApplication::processEvents();
    EXPECT_TRUE(tab->isVisible());
    EXPECT_FALSE(dock->isVisible());
    Form->SetDockAutoHide("dockuserpanel", false);
    EXPECT_FALSE(Form->DockAutoHidden("dockuserpanel"));
    EXPECT_FALSE(Form->DockAutoHidden("probepanel"));
    EXPECT_EQ(Form->AutoHideTab("dockuserpanel"), nullptr);
    EXPECT_TRUE(dock->isVisible());
    EXPECT_FALSE(pin->isChecked());
}

// A command panel kept as a model, and its registered view that counts the views alive.
class TModelPanel final : public TUserForm {
public:
    std::string Caption() const override { return "Модель"; }
};
class TModelPanelView final : public QWidget {
public:
    TModelPanelView(TModelPanel& m, QWidget* parent) : QWidget(parent), Model(&m) { ++Alive; }
    ~TModelPanelView() override { --Alive; }
    TModelPanel* Model;
    static inline int Alive = 0;
};

TEST_F(PanelsTest, APanelModelIsShownThroughItsViewWhichGoesWithThePanel) {
    RegisterUserFormView<TModelPanel, TModelPanelView>();
    TModelPanel first, second;
    auto& cm = A().CommandManager();
    cm.AddUserPanelProcedure("dockuserpanel", "Модель", &first, true, false);
    QDockWidget* dock = Form->DockPanel("dockuserpanel");
    ASSERT_NE(dock, nullptr);
    auto* view = dynamic_cast<TModelPanelView*>(dock->widget());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Model, &first);
    EXPECT_TRUE(view->isVisible());
    // The same model again keeps its view.
    cm.AddUserPanelProcedure("dockuserpanel", "Модель", &first, true, false);
    EXPECT_EQ(dock->widget(), view);
    // Another model gets a view of its own; the old one is freed.
    cm.AddUserPanelProcedure("dockuserpanel", "Модель", &second, true, false);
    auto* next = dynamic_cast<TModelPanelView*>(dock->widget());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Model, &second);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TModelPanelView::Alive, 1);
    // A command without a panel does not leave the last model's view in the dock.
    cm.AddUserPanelProcedure("dockuserpanel", "Отрезок", nullptr, true, false);
    EXPECT_EQ(dock->widget(), nullptr);
    cm.AddUserPanelProcedure("dockuserpanel", "Модель", &first, true, false);
    ASSERT_NE(dock->widget(), nullptr);
    cm.CloseUserPanelProcedure("dockuserpanel");
    EXPECT_EQ(dock->widget(), nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TModelPanelView::Alive, 0);
}

// A panel freed and another made in its storage is another panel: it gets a view of its own, and
// the freed panel's view goes.
TEST_F(PanelsTest, APanelMadeAtAFreedPanelsAddressGetsAViewOfItsOwn) {
    RegisterUserFormView<TModelPanel, TModelPanelView>();
    alignas(TModelPanel) unsigned char storage[sizeof(TModelPanel)];
    auto& cm = A().CommandManager();
    auto* first = new (storage) TModelPanel;
    cm.AddUserPanelProcedure("dockuserpanel", "Модель", first, true, false);
    QDockWidget* dock = Form->DockPanel("dockuserpanel");
    ASSERT_NE(dock, nullptr);
    const QPointer<QWidget> old = dock->widget();
    ASSERT_NE(old, nullptr);
    first->~TModelPanel();
    auto* second = new (storage) TModelPanel;
    cm.AddUserPanelProcedure("dockuserpanel", "Модель", second, true, false);
    EXPECT_NE(dock->widget(), old.data()) << "the freed panel's view is not taken for the new one";
    EXPECT_NE(dock->widget(), nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    // The same panel again keeps its view.
    QWidget* view = dock->widget();
    cm.AddUserPanelProcedure("dockuserpanel", "Модель", second, true, false);
    EXPECT_EQ(dock->widget(), view);
    cm.CloseUserPanelProcedure("dockuserpanel");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TModelPanelView::Alive, 0);
    second->~TModelPanel();
}

TEST_F(PanelsTest, ClosingADockableToolWindowsPanelHidesTheToolWindow) {
    auto def = TCommandDef::CreateActionDef("LevelsManager", "Инструменты", "Слои", false);
    def->IsDockable = true;
    def->DFClass = "TLevelsForm";
    def->DPName = "dpLevels";
    def->DPVisible = true;
    TCommandDef* d = A().CommandManager().RegisterCommand(std::move(def), true);
    ASSERT_NE(d, nullptr);
    Form->AddUserPanel("dpLevels", "Слои", new TPanelForm(), true);
    QDockWidget* dock = Form->DockPanel("dpLevels");
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->features() & QDockWidget::DockWidgetClosable);
    dock->close();
    EXPECT_FALSE(dock->isVisible());
    EXPECT_FALSE(d->DPVisible);
}

// --- view-window items ----------------------------------------------------------------------------------

TEST_F(PanelsTest, ViewButtonsFollowTheViewList) {
    // Eight default views: buttons 1 to 4 down, nothing to delete.
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(Bars().ItemByName("bbtnView" + std::to_string(i))->Down(), i <= 4) << i;
    TBarItem& vis = *Bars().ItemByName("bsiViewsVisibility");
    TBarItem& del = *Bars().ItemByName("bsiViewsDelete");
    EXPECT_EQ(vis.Menu->actions().size(), 8);
    EXPECT_EQ(del.Menu->actions().size(), 0);
    A().CreateView(0, 0, 100, 100, 9, true);
    A().CreateView(0, 0, 100, 100, 10, true);
    EXPECT_EQ(vis.Menu->actions().size(), 10);
    ASSERT_EQ(del.Menu->actions().size(), 2);
    EXPECT_EQ(Bars().ItemOf(del.Menu->actions()[1])->Description, "ViewWindow Delete 10");
    EXPECT_EQ(Bars().ItemOf(vis.Menu->actions()[8])->Caption, "Вид 9");
    // The deleting command announces the change of the view list.
    A().DeleteView(9);
    A().OnChangeViews(A());
    EXPECT_EQ(vis.Menu->actions().size(), 9);
    EXPECT_EQ(del.Menu->actions().size(), 1);
}

TEST_F(PanelsTest, ViewsToolbarOffAndOnAgainKeepsTheChosenSide) {
    std::vector<std::string> ran;
    auto def = TCommandDef::CreateActionDef("ViewWindow", "Окна", "Окна", false);
    def->CP = [&](const TStringArray& p, TCommandDef&) {
        std::string s;
        for (const std::string& w : p) s += (s.empty() ? "" : " ") + w;
        ran.push_back(s);
    };
    A().CommandManager().RegisterCommand(std::move(def), true);
    TBarItem& tb = *Bars().ItemByName("bbtnViewsToolbar");
    ASSERT_TRUE(tb.Down());
    Bars().ItemByName("bbtnViewsToolbarLeft")->Action->trigger();
    EXPECT_FALSE(Bars().ItemByName("bbtnViewsToolbarBottom")->Down());
    tb.Action->trigger();  // up
    EXPECT_EQ(tb.Action->menu(), nullptr);
    tb.Action->trigger();  // down again
    EXPECT_NE(tb.Action->menu(), nullptr);
    EXPECT_EQ(ran, (std::vector<std::string>{"Toolbar Left", "Toolbar Off", "Toolbar Left"}));
}

// --- active attributes ------------------------------------------------------------------------------------

TEST_F(PanelsTest, AttributesStripFollowsTheActiveAttributes) {
    EXPECT_FALSE(Attr().icbActiveWeight->isEnabled());  // no file yet
    OpenWithLevels({"Стены", "Оси"});
    ASSERT_TRUE(Attr().icbActiveWeight->isEnabled());
    TAppGraphicAttributes& ga = A().GAttributes;
    ga.LineWidth = 4;
    ga.Color = 3;
    ga.Transparency = 0.25f;
    ga.Level = 1;
    A().ChangeAppGAttributes();
    EXPECT_EQ(Attr().icbActiveWeight->currentText(), "3");
    EXPECT_EQ(Attr().ccbActiveColor->text(), "3");
    EXPECT_EQ(Attr().peActiveTransparancy->text(), "25");
    EXPECT_EQ(Attr().LevelText(), "Оси");
    ASSERT_NE(A().AppStyles.StylesManager, nullptr);
    const QColor c = Attr().ccbActiveColor->icon().pixmap(16, 16).toImage().pixelColor(8, 8);
    const TVector4F& ct = A().AppStyles.StylesManager->ColorTable[3];
    EXPECT_EQ(c.red(), static_cast<int>(std::lround(ct.x * 255)));
    // Closing the file clears and disables the strip.
    A().CloseFile(A().ActiveFile()->FileId(), false, true, true);
    EXPECT_FALSE(Attr().icbActiveWeight->isEnabled());
    EXPECT_TRUE(Attr().peActiveTransparancy->text().isEmpty());
}

TEST_F(PanelsTest, ChoicesInTheStripChangeTheAttributesOnce) {
    OpenWithLevels({"0"});
    int announced = 0;
    TAppFormEvents probe;
    probe.OnChangeGraphicAttributes = [&] { ++announced; };
    A().AddFormEventsHanler(&probe);
    Attr().ChooseLineWidthItem(3);
    EXPECT_EQ(A().GAttributes.LineWidth, 4);
    EXPECT_EQ(Attr().icbActiveWeight->currentIndex(), 3);
    EXPECT_EQ(announced, 1);
    Attr().ChooseLineWidthItem(3);  // unchanged: not announced again
    EXPECT_EQ(announced, 1);
    Attr().peActiveTransparancy->setText("45");
    Attr().TransparencyEntered();
    EXPECT_NEAR(A().GAttributes.Transparency, 0.45, 1e-6);
    EXPECT_EQ(announced, 2);
    Attr().TransparencyEntered();
    EXPECT_EQ(announced, 2);
    Attr().PickActiveColor(-1);  // no pick
    EXPECT_EQ(announced, 2);
    Attr().PickActiveColor(7);
    EXPECT_EQ(A().GAttributes.Color, 7);
    EXPECT_EQ(announced, 3);
    A().DeleteFormEventsHanler(&probe);
}

TEST_F(PanelsTest, APressOnAControlWhoseListItClosedDoesNotOpenItAgain) {
    OpenWithLevels({"0"});
    QToolButton* colour = Attr().ccbActiveColor;
    QWidget* list = Attr().pnlColor;
    const auto press = [&](QEvent::Type type) {
        const QPointF at(colour->width() / 2.0, colour->height() / 2.0);
        QMouseEvent e(type, at, colour->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(colour, &e);
    };
    QCursor::setPos(colour->mapToGlobal(colour->rect().center()));
    colour->click();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(Attr().DropDownState(colour), 1);
    // The press on the control closes the list first (the pop-up's own outside click) and then
    // reaches the control: the list stays closed.
    list->hide();
    press(QEvent::MouseButtonPress);
    press(QEvent::MouseButtonRelease);
    QApplication::processEvents();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(Attr().DropDownState(colour), 0);
    // The next click opens it.
    press(QEvent::MouseButtonPress);
    press(QEvent::MouseButtonRelease);
    QApplication::processEvents();
    EXPECT_TRUE(list->isVisible());
    // A list closed with the pointer elsewhere opens on the next press.
    QCursor::setPos(Form->mapToGlobal(QPoint(5, Form->height() - 5)));
    list->hide();
    EXPECT_EQ(Attr().DropDownState(colour), 0);
    QCursor::setPos(colour->mapToGlobal(colour->rect().center()));
    press(QEvent::MouseButtonPress);
    press(QEvent::MouseButtonRelease);
    EXPECT_TRUE(list->isVisible());
    list->hide();
}

TEST(TransparencyBox, AdmitsTheWholeNumbersZeroToHundred) {
    FormsTestApp();
    TActiveAttributesBar bar;
    const QValidator* v = bar.peActiveTransparancy->validator();
    ASSERT_NE(v, nullptr);
    for (const char* ok : {"0", "5", "9", "10", "45", "99", "100"}) {
        QString s = ok;
        int pos = 0;
        EXPECT_EQ(v->validate(s, pos), QValidator::Acceptable) << ok;
    }
    for (const char* bad : {"101", "200", "-1", "05x", "1000"}) {
        QString s = bad;
        int pos = 0;
        EXPECT_NE(v->validate(s, pos), QValidator::Acceptable) << bad;
    }
}

TEST_F(PanelsTest, AspectsBoxShowsOneMarkPerAspectAndSetsTheMask) {
    if (A().AspectNames().size() < 3) GTEST_SKIP() << "the application names fewer than three aspects";
    A().RenderSettings.Aspects = 0;
    Attr().FillAspects();
    Attr().SetAspectChecked(1, true);
    EXPECT_EQ(A().RenderSettings.Aspects, 2);
    EXPECT_EQ(Attr().AspectMask(), 2);
    // The strip: a mark in the middle box only.
    const QImage img = Attr().AspectsImage();
    auto dark = [&](int box) {
        int n = 0;
        for (int y = 4; y < 12; ++y)
            for (int x = 17 * box + 4; x < 17 * box + 12; ++x) n += qGray(img.pixel(x, y)) < 100;
        return n;
    };
    EXPECT_EQ(dark(0), 0);
    EXPECT_GT(dark(1), 0);
    EXPECT_EQ(dark(2), 0);
}

// --- levels list ------------------------------------------------------------------------------------------

TEST_F(PanelsTest, LevelNamesMakeATreeAndAMissingActiveLevelIsReplaced) {
    TPLFile& f = OpenWithLevels({"old", "Здание\\Стены", "Здание\\Окна", "Оси"}, true);
    EXPECT_EQ(f.LevelsInfo().ActiveLevel, 1);  // the first existing level
    EXPECT_EQ(Attr().cxListLevels->topLevelItemCount(), 2);
    QTreeWidgetItem* building = Row("Здание");
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(building->childCount(), 2);
    EXPECT_NE(Row("Здание\\Окна"), nullptr);
    EXPECT_EQ(Row("old"), nullptr);
    EXPECT_EQ(Attr().LevelText(), "Здание\\Стены");
}

TEST_F(PanelsTest, LevelClicksShowHideAndActivateButNeverHideTheActiveLevel) {
    TPLFile& f = OpenWithLevels({"A\\1", "A\\2", "B"});
    auto& L = f.LevelsInfo().Levels;
    // The active level's box cannot be cleared.
    ClickBox(Row("A\\1"));
    EXPECT_TRUE(L[0].GlobalDisplay);
    EXPECT_EQ(Row("A\\1")->checkState(1), Qt::Checked);
    // A group's box hides every level under it except the active one.
    ClickBox(Row("A"));
    EXPECT_TRUE(L[0].GlobalDisplay);
    EXPECT_FALSE(L[1].GlobalDisplay);
    EXPECT_TRUE(L[2].GlobalDisplay);
    EXPECT_EQ(Row("A\\2")->checkState(1), Qt::Unchecked);
    // A click on a name makes that level active and shown, and the attributes take it.
    Attr().LevelsListClick(Row("A\\2"), 0);
    EXPECT_EQ(f.LevelsInfo().ActiveLevel, 1);
    EXPECT_TRUE(L[1].GlobalDisplay);
    EXPECT_EQ(A().GAttributes.Level, 1);
    // All invisible keeps the active one; invert flips the others.
    Attr().SetAllLevelsInvisible();
    EXPECT_EQ((std::vector<bool>{L[0].GlobalDisplay, L[1].GlobalDisplay, L[2].GlobalDisplay}),
              (std::vector<bool>{false, true, false}));
    Attr().InvertAllLevelsVisibility();
    EXPECT_EQ((std::vector<bool>{L[0].GlobalDisplay, L[1].GlobalDisplay, L[2].GlobalDisplay}),
              (std::vector<bool>{true, true, true}));
    EXPECT_EQ(Row("B")->checkState(1), Qt::Checked);
}

}  // namespace
}  // namespace cvp::test
