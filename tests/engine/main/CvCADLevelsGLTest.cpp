// Levels switched off and on in the levels manager, as a user does it on the demo floor plan: read
// from the views' own framebuffers, also after the drawing was saved and opened again
// (screenshots artefacts/cvcad/levels-*.png).
#include "tests/engine/main/CvCADDemoFixture.h"
#include "tests/support/EventCount.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/annotation/DimensionStyle.h"
#include "engine/annotation/PLDimension.h"
#include "engine/app/document/PLFile.h"
#include "engine/elements/PLComplexElement.h"
#include "engine/forms/main/BarManager.h"
#include "engine/forms/main/ActiveAttributes.h"
#include "engine/forms/main/FormMain.h"
#include "engine/forms/main/KeyInPanel.h"
#include "engine/forms/managers/FormLevelsManager.h"
#include "engine/views/FormViewPort.h"
#include "support/Artefacts.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QToolButton>
#include <QHeaderView>
#include <QKeySequence>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace cvp::test {
namespace {

class CvCADLevels : public CvCADProgramTest {
protected:
    // Edits made by a test are not kept: closing asks nothing.
    void TearDown() override {
        if (Program && Program->Form().App() && App().ActiveFile())
            App().CloseFile(App().ActiveFile()->FileId(), false, true, true);
        if (Program) Program->Form().close();
    }
    TCADApplication& App() { return *Program->Form().App(); }

    // The colours (RGB) that only the elements of that level have, of each level named.
    std::map<std::string, std::vector<QRgb>> OwnColours(const std::vector<std::string>& names) {
        TPLFile& f = *App().ActiveFile();
        std::map<QRgb, std::set<std::uint16_t>> levelsOf;  // colour drawn: the levels using it
        // an element and the parts it is drawn of
        std::function<void(const TPLElement&, std::uint16_t)> note = [&](const TPLElement& e, std::uint16_t level) {
            const TVector4F v = e.ColorValue();
            levelsOf[qRgb(int(v.x * 255 + 0.5), int(v.y * 255 + 0.5), int(v.z * 255 + 0.5))].insert(level);
            if (const auto* c = dynamic_cast<const TPLComplexElement*>(&e))
                for (int i = 0; i < c->Count(); ++i) note(*c->GetSubElement(i), level);
            // a dimension is drawn in the colours of its style
            if (const auto* d = dynamic_cast<const TPLDimension*>(&e); d && d->Style()) {
                const TDimensionSettings& ds = d->Style()->Settings();
                for (const TPLDisplayHeader* h :
                     {&ds.TextAttr, &ds.DimLinesAttr, &ds.ExtLinesAttr, &ds.TerminatorAttr}) {
                    const TVector4F v = f.StylesManager().ColorOf(h->Color);
                    levelsOf[qRgb(int(v.x * 255 + 0.5), int(v.y * 255 + 0.5), int(v.z * 255 + 0.5))].insert(level);
                }
            }
        };
        std::int32_t id = 0;
        for (bool more = f.FirstElement(id, false); more; more = f.NextElement(id, false))
            if (TPLElement* e = f.GetElement(id)) note(*e, e->Level());
        const auto rgb = [](QRgb c) { return c; };
        std::map<std::string, std::vector<QRgb>> out;
        for (const std::string& n : names) {
            const int level = f.LevelByName(n);
            EXPECT_GE(level, 0) << n;
            for (const auto& [colour, levels] : levelsOf) {
                if (!levels.count(static_cast<std::uint16_t>(level))) continue;
                // a colour near one of another level's is no sign of this level
                bool own = levels.size() == 1;
                for (const auto& [other, ls] : levelsOf)
                    if (own && other != colour && !ls.count(static_cast<std::uint16_t>(level)) &&
                        ColourNear(rgb(colour), rgb(other), 24))
                        own = false;
                if (own) out[n].push_back(rgb(colour));
            }
        }
        return out;
    }
    static bool ColourNear(QRgb a, QRgb b, int d) {
        return std::abs(qRed(a) - qRed(b)) < d && std::abs(qGreen(a) - qGreen(b)) < d &&
               std::abs(qBlue(a) - qBlue(b)) < d;
    }
    // The pixels of each view that have one of the colours.
    std::vector<std::int64_t> PixelsOf(const std::vector<QRgb>& colours) {
        return ViewPixels(App(), [&](QRgb p) {
            return std::any_of(colours.begin(), colours.end(), [p](QRgb c) { return ColourNear(p, c, 6); });
        });
    }
    // Once the views have drawn the frames asked for: whether every view shows the colours (shown) or
    // none of them.
    bool Views(const std::vector<QRgb>& colours, bool shown) {
        EXPECT_TRUE(WaitForViews(App()));
        const std::vector<std::int64_t> n = PixelsOf(colours);
        Last = n;
        return n.size() == 4 &&
               std::all_of(n.begin(), n.end(), [shown](std::int64_t k) { return shown ? k > 30 : k == 0; });
    }
    std::vector<std::int64_t> Last;  // the pixels Views counted last, of each view
    std::string Counted() const {
        std::string out = "; pixels of the views:";
        for (std::int64_t n : Last) out += " " + std::to_string(n);
        return out;
    }
    // The levels manager as "Менеджер слоев" (Ctrl+L) opens it.
    TFormLM2* LevelsManager() {
        TMainform& form = Program->Form();
        if (auto* w = dynamic_cast<TFormLM2*>(App().GetDialogForm("TFormLM2", false)); w && w->isVisible()) return w;
        TBarItem* item = form.BarManager().ItemByName("bbtnLevelsManager");
        if (!item) return nullptr;
        EXPECT_EQ(item->Action->shortcut(), QKeySequence("Ctrl+L"));
        item->Action->trigger();
        TFormLM2* w = nullptr;
        EXPECT_TRUE(WaitForState("the levels manager shown", [&] {
            w = dynamic_cast<TFormLM2*>(App().GetDialogForm("TFormLM2", false));
            return w && Exposed(*w);
        }));
        if (w && w->window() != w) {
            EXPECT_TRUE(ResizeAndWait(*w->window(), {600, 420}));
        }
        return w;
    }
    // Where the check box of the row's cell in that column is, in the tree's viewport.
    static QPoint CheckBoxOf(QTreeWidget& t, QTreeWidgetItem& row, int column) {
        t.scrollToItem(&row);
        QStyleOptionViewItem opt;
        opt.initFrom(&t);
        opt.rect = t.visualItemRect(&row);
        opt.rect.setLeft(t.header()->sectionViewportPosition(column));
        opt.rect.setWidth(t.header()->sectionSize(column));
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        return t.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, &t).center();
    }
    // A click on the "Видимость" check box of the level's row.
    void ClickSwitch(TFormLM2& w, const std::string& level) {
        QTreeWidgetItem* row = w.RowAt({level});
        ASSERT_NE(row, nullptr) << level;
        QTreeWidget* t = w.cxListLevels;
        const QPoint box = CheckBoxOf(*t, *row, TFormLM2::colVisible);
        const bool was = TFormLM2::RowVisible(row);
        const TFrameCounts before = ViewFrames(App());
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, box);
        EXPECT_TRUE(WaitForViews(App(), before)) << level << ": the views drawn again";
        EXPECT_NE(TFormLM2::RowVisible(w.RowAt({level})), was) << level << ": the click reached its check box";
        const TLevelInfo& l = w.afile->LevelsInfo().Levels.at(static_cast<std::size_t>(w.afile->LevelByName(level)));
        EXPECT_NE(l.GlobalDisplay, was) << level << ": the level is switched";
    }

    // CvCAD on the demo floor plan in a window of 1400 x 900, its views drawn unlit (each element in
    // its own colour).
    void StartOnFloorPlan() {
        CvCADQtApp();
        Drawing = (Dir.Path() / "plan.qvdr").string();
        ASSERT_TRUE(WriteDemoFloorPlan(Drawing));
        Program = std::make_unique<TCvCADProgram>(std::vector<std::string>{Drawing}, Dir.Path() / "settings");
        std::string error;
        ASSERT_TRUE(Program->Start(error)) << error;
        Program->Form().show();
        ASSERT_TRUE(ResizeAndWait(Program->Form(), {1400, 900}));
        ASSERT_NE(App().ActiveFile(), nullptr);
        const TFrameCounts lit = ViewFrames(App());
        KeyInLine(Program->Form(), "View DrawMode Wireframe all");
        ASSERT_TRUE(WaitForViews(App(), lit)) << "the views drawn unlit";
    }
    std::string Drawing;
    int LevelOf(const std::string& name) { return App().ActiveFile()->LevelByName(name); }
    bool Displayed(const std::string& name) {
        return App().ActiveFile()->LevelsInfo().Levels.at(static_cast<std::size_t>(LevelOf(name))).GlobalDisplay;
    }

    // The toolbar's levels list, dropped down by a click on the level box.
    TActiveAttributesBar& Bar() { return Program->Form().ActiveAttributes(); }
    QTreeWidgetItem* BarRow(const std::string& path) {
        QTreeWidgetItem* r = nullptr;
        QTreeWidget* t = Bar().cxListLevels;
        for (const QString& part : QString::fromStdString(path).split('\\')) {
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; i < (r ? r->childCount() : t->topLevelItemCount()); ++i) {
                QTreeWidgetItem* c = r ? r->child(i) : t->topLevelItem(i);
                if (c->text(0) == part) next = c;
            }
            if (!next) return nullptr;
            r = next;
        }
        return r;
    }
    // The tests share one display: a pop-up closes at once when another program there takes the
    // focus, so the waits for the levels list and the row's menu ask whether it opened, not whether
    // it stayed.
    void DropLevelsList() {
        if (Bar().pnlLevels->isVisible()) return;
        TEventCount shows(*Bar().pnlLevels, QEvent::Show);
        QTest::mouseClick(Bar().peActiveLevel, Qt::LeftButton);
        ASSERT_TRUE(WaitForState("the levels list dropped down", [&] { return shows.Count > 0; }));
    }
    // A click on the level's check box in the toolbar's list, which stays open.
    void ClickBarSwitch(const std::string& level) {
        ASSERT_NO_FATAL_FAILURE(DropLevelsList());
        QTreeWidgetItem* row = BarRow(level);
        ASSERT_NE(row, nullptr) << level;
        const bool was = row->checkState(1) == Qt::Checked;
        const TFrameCounts before = ViewFrames(App());
        QTest::mouseClick(Bar().cxListLevels->viewport(), Qt::LeftButton, {}, CheckBoxOf(*Bar().cxListLevels, *row, 1));
        EXPECT_TRUE(WaitForViews(App(), before)) << level << ": the views drawn again";
        EXPECT_NE(Displayed(level), was) << level << ": the level is switched";
    }
    // A click on the level's name in the toolbar's list, which closes it.
    void ChooseInBar(const std::string& level) {
        ASSERT_NO_FATAL_FAILURE(DropLevelsList());
        QTreeWidgetItem* row = BarRow(level);
        ASSERT_NE(row, nullptr) << level;
        QTreeWidget* t = Bar().cxListLevels;
        t->scrollToItem(row);
        const QRect r = t->visualItemRect(row);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, QPoint(r.left() + r.width() / 3, r.center().y()));
        ASSERT_TRUE(WaitForState("the levels list closed", [this] { return !Bar().pnlLevels->isVisible(); }));
    }
    // A button of the toolbar's list ("Сделать все видимыми", ...).
    void BarButton(const char* name) {
        ASSERT_NO_FATAL_FAILURE(DropLevelsList());
        auto* b = Bar().pnlLevels->findChild<QToolButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        const TFrameCounts before = ViewFrames(App());
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_TRUE(WaitForViews(App(), before)) << name << ": the views drawn again";
    }
    void CloseLevelsList() {
        if (Bar().pnlLevels->isVisible()) Bar().pnlLevels->hide();
    }
    // "Cделать активным" from the menu of the level's row in the levels manager.
    void MakeActiveInManager(TFormLM2& w, const std::string& level) {
        QTreeWidgetItem* row = w.RowAt({level});
        ASSERT_NE(row, nullptr) << level;
        QTreeWidget* t = w.cxListLevels;
        t->scrollToItem(row);
        const QPoint at = t->visualItemRect(row).center();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, at);
        TEventCount shows(*w.PopupMenu1, QEvent::Show);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, t->viewport()->mapToGlobal(at));
        QApplication::sendEvent(t->viewport(), &menu);
        ASSERT_TRUE(WaitForState("the row's menu shown", [&] { return shows.Count > 0; }));
        ASSERT_TRUE(w.C1->isEnabled());
        // the entry taken as a click on it takes it; the menu may already have gone with the focus
        w.PopupMenu1->hide();
        w.C1->trigger();
    }
    void CloseManager() {
        IToolWindow* m = App().GetDialogForm("TFormLM2", false);
        ASSERT_NE(m, nullptr);
        m->Close();
        ASSERT_TRUE(WaitForState("the levels manager closed", [m] { return !m->IsVisible(); }));
    }

    // A rectangle placed with "Place Rectangle" by two clicks in the first view: its level.
    int PlaceRectangle(QPoint from) {
        TPLFile& f = *App().ActiveFile();
        std::set<std::int32_t> before;
        std::int32_t id = 0;
        for (bool more = f.FirstElement(id, false); more; more = f.NextElement(id, false)) before.insert(id);
        EXPECT_TRUE(KeyInCommand(Program->Form(), "Place Rectangle"));
        for (QPoint at : {from, from + QPoint(80, 60)}) {
            ClickFirstView(App(), at);
            if (::testing::Test::HasFatalFailure()) return -1;
        }
        App().Listener().ResetEvent();
        EXPECT_TRUE(WaitForState("the command ended", [this] { return CommandEnded(App(), "Place Rectangle"); }));
        std::vector<int> levels;
        for (bool more = f.FirstElement(id, false); more; more = f.NextElement(id, false))
            if (!before.count(id))
                if (TPLElement* e = f.GetElement(id)) levels.push_back(e->Level());
        EXPECT_EQ(levels.size(), 1u) << "one rectangle placed";
        return levels.size() == 1 ? levels.front() : -1;
    }
};

TEST_F(CvCADLevels, ALevelSwitchedOffLeavesTheViewsAndComesBackSwitchedOn) {
    ASSERT_NO_FATAL_FAILURE(StartOnFloorPlan());
    const std::vector<std::string> switched = {"Двери", "Тексты", "Размеры"};
    // The colours of those levels' elements that no other level has and the views draw at the
    // start (the dimensions are drawn in the red of the walls: they have none of their own).
    std::map<std::string, std::vector<QRgb>> colours;
    for (auto& [n, cs] : OwnColours(switched))
        for (QRgb c : cs)
            if (Views({c}, true)) colours[n].push_back(c);
    ASSERT_FALSE(colours["Двери"].empty());
    ASSERT_FALSE(colours["Тексты"].empty());
    colours.erase("Размеры");
    std::vector<QRgb> all;
    for (const auto& [n, cs] : colours) all.insert(all.end(), cs.begin(), cs.end());
    TFormLM2* manager = LevelsManager();
    ASSERT_NE(manager, nullptr);
    TFormLM2& w = *manager;
    for (const std::string& n : switched) ClickSwitch(w, n);
    for (const auto& [n, cs] : colours) EXPECT_TRUE(Views(cs, false)) << n << " switched off" << Counted();
    SaveScreenOf(Program->Form(), "cvcad/levels-off.png", {w.window()});
    // "View Refresh" draws the same.
    const TFrameCounts off = ViewFrames(App());
    KeyInLine(Program->Form(), "View Refresh all");
    EXPECT_TRUE(WaitForViews(App(), off)) << "the views drawn again by View Refresh";
    EXPECT_TRUE(Views(all, false)) << "after View Refresh";
    // Each comes back on its own.
    ClickSwitch(w, "Тексты");
    EXPECT_TRUE(Views(colours.at("Тексты"), true));
    EXPECT_TRUE(Views(colours.at("Двери"), false));

    // Saved with Тексты on and the others off, opened again: drawn as saved.
    App().SaveFile(App().ActiveFile()->FileId());
    const std::int32_t id = App().ActiveFile()->FileId();
    App().CloseFile(id, false, true, true);
    ASSERT_TRUE(WaitForState("the drawing closed", [this] { return App().ActiveFile() == nullptr; }));
    ASSERT_GE(App().OpenFile(Drawing, false, false, false), 0);
    ASSERT_TRUE(WaitForViews(App())) << "the drawing opened again";
    ASSERT_NE(App().ActiveFile(), nullptr);
    for (const char* n : {"Двери", "Размеры"})
        EXPECT_FALSE(App().ActiveFile()->LevelsInfo().Levels.at(App().ActiveFile()->LevelByName(n)).GlobalDisplay) << n;
    EXPECT_TRUE(Views(colours.at("Тексты"), true)) << "reopened";
    EXPECT_TRUE(Views(colours.at("Двери"), false)) << "reopened";
    TFormLM2* reopened = LevelsManager();
    ASSERT_NE(reopened, nullptr);
    TFormLM2& again = *reopened;
    ClickSwitch(again, "Двери");
    ClickSwitch(again, "Размеры");
    EXPECT_TRUE(Views(all, true)) << "every level on again";
    SaveScreenOf(Program->Form(), "cvcad/levels-on.png", {again.window()});
}

// One active level, whichever window sets it: the level made active in the manager's menu, or
// chosen in the toolbar's list, is what both windows show and what the next new element stands on.
TEST_F(CvCADLevels, TheLevelMadeActiveInEitherWindowIsTheOneNewElementsStandOn) {
    ASSERT_NO_FATAL_FAILURE(StartOnFloorPlan());
    TFormLM2* manager = LevelsManager();
    ASSERT_NE(manager, nullptr);
    TFormLM2& w = *manager;
    const struct {
        const char* level;
        bool inManager;  // else in the toolbar's list
        QPoint at;
    } cases[] = {{"Таблицы", true, {220, 160}},
                 {"Размеры", true, {260, 200}},
                 {"Двери", false, {300, 240}},
                 {"Таблицы", true, {340, 280}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.level) + (c.inManager ? " in the manager" : " in the toolbar"));
        ASSERT_GE(LevelOf(c.level), 0);
        if (c.inManager)
            ASSERT_NO_FATAL_FAILURE(MakeActiveInManager(w, c.level));
        else
            ASSERT_NO_FATAL_FAILURE(ChooseInBar(c.level));
        EXPECT_EQ(App().ActiveFile()->LevelsInfo().ActiveLevel, LevelOf(c.level));
        EXPECT_EQ(w.StatusActive->text().toStdString(), std::string("Активный слой: ") + c.level);
        EXPECT_EQ(Bar().LevelText(), c.level);
        EXPECT_EQ(PlaceRectangle(c.at), LevelOf(c.level)) << "the rectangle's level in the drawing";
    }
    SaveScreenOf(Program->Form(), "cvcad/levels-active.png", {w.window()});
}

// A level hidden or shown from the toolbar's list stays so when the levels manager opens, and one
// switched in the manager while it shows is what the toolbar's list shows: read from the drawing, the
// manager's rows and the views' framebuffers.
TEST_F(CvCADLevels, ALevelSwitchedInTheToolbarStaysSwitchedWhenTheManagerOpens) {
    ASSERT_NO_FATAL_FAILURE(StartOnFloorPlan());
    std::vector<QRgb> doors;
    const std::vector<QRgb> own = OwnColours({"Двери"})["Двери"];
    std::string counted;
    for (QRgb c : own) {
        if (Views({c}, true)) doors.push_back(c);
        counted += Counted();
    }
    ASSERT_FALSE(doors.empty()) << own.size() << " colours of the doors" << counted;
    ASSERT_NE(App().ActiveFile()->LevelsInfo().ActiveLevel, LevelOf("Двери"));

    // Hidden from the toolbar, then the manager opened (Ctrl+L).
    ASSERT_NO_FATAL_FAILURE(ClickBarSwitch("Двери"));
    CloseLevelsList();
    EXPECT_TRUE(Views(doors, false)) << "hidden from the toolbar" << Counted();
    TFormLM2* manager = LevelsManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(Displayed("Двери")) << "hidden once the manager opened";
    EXPECT_FALSE(TFormLM2::RowVisible(manager->RowAt({"Двери"})));
    EXPECT_TRUE(Views(doors, false)) << "with the manager open" << Counted();
    SaveScreenOf(Program->Form(), "cvcad/levels-hidden-in-the-toolbar.png", {manager->window()});

    // Shown from the toolbar while the manager shows, the manager closed and opened again.
    ASSERT_NO_FATAL_FAILURE(ClickBarSwitch("Двери"));
    CloseLevelsList();
    EXPECT_TRUE(TFormLM2::RowVisible(manager->RowAt({"Двери"}))) << "the manager shows the toolbar's change";
    ASSERT_NO_FATAL_FAILURE(CloseManager());
    manager = LevelsManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(Displayed("Двери"));
    EXPECT_TRUE(Views(doors, true)) << "shown from the toolbar" << Counted();

    // Hidden in the manager, which the toolbar's list shows; "Сделать все видимыми" from the toolbar
    // holds when the manager opens again.
    ClickSwitch(*manager, "Двери");
    ClickSwitch(*manager, "Тексты");
    ASSERT_NO_FATAL_FAILURE(DropLevelsList());
    ASSERT_NE(BarRow("Двери"), nullptr);
    EXPECT_EQ(BarRow("Двери")->checkState(1), Qt::Unchecked) << "the toolbar shows the manager's change";
    ASSERT_NO_FATAL_FAILURE(BarButton("btnSetAllLevelsVisible"));
    CloseLevelsList();
    EXPECT_TRUE(TFormLM2::RowVisible(manager->RowAt({"Двери"})));
    ASSERT_NO_FATAL_FAILURE(CloseManager());
    manager = LevelsManager();
    ASSERT_NE(manager, nullptr);
    for (const char* n : {"Двери", "Тексты"}) {
        EXPECT_TRUE(Displayed(n)) << n;
        EXPECT_TRUE(TFormLM2::RowVisible(manager->RowAt({n}))) << n;
    }
    EXPECT_TRUE(Views(doors, true)) << "every level shown from the toolbar" << Counted();
    SaveScreenOf(Program->Form(), "cvcad/levels-all-shown-in-the-toolbar.png", {manager->window()});
}

// The last drawing closed under the levels manager: its columns keep at least their captions'
// widths (nothing to list, but nothing collapsed), and a drawing opened again fills them.
TEST_F(CvCADLevels, TheColumnsStayWholeOnceTheLastDrawingIsClosed) {
    ASSERT_NO_FATAL_FAILURE(StartOnFloorPlan());
    TFormLM2* manager = LevelsManager();
    ASSERT_NE(manager, nullptr);
    QTreeWidget& tree = *manager->cxListLevels;
    QHeaderView& header = *tree.header();
    const auto whole = [&] {
        for (int c = 0; c < tree.columnCount(); ++c) {
            if (tree.isColumnHidden(c)) continue;
            const int caption = header.fontMetrics().horizontalAdvance(tree.headerItem()->text(c));
            if (tree.columnWidth(c) < caption) return false;
        }
        return true;
    };
    const auto widths = [&] {
        std::string out;
        for (int c = 0; c < tree.columnCount(); ++c) out += std::to_string(tree.columnWidth(c)) + " ";
        return out;
    };
    ASSERT_TRUE(WaitForState("the columns whole with the drawing", whole)) << widths();
    App().CloseFile(App().ActiveFile()->FileId(), false, true, true);
    ASSERT_TRUE(WaitForState("the drawing closed", [this] { return App().ActiveFile() == nullptr; }));
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    ASSERT_TRUE(ResizeAndWait(*manager->window(), {640, 440}));
    EXPECT_TRUE(WaitForState("the columns whole without a drawing", whole)) << widths();
    ASSERT_GE(App().OpenFile(Drawing, false, false, false), 0);
    EXPECT_TRUE(WaitForState("the levels listed again", [&] { return tree.topLevelItemCount() > 0; }));
    EXPECT_TRUE(WaitForState("the columns whole with the drawing opened again", whole)) << widths();
}

}  // namespace
}  // namespace cvp::test
