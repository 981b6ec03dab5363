// Levels switched off and on in the levels manager, as a user does it on the demo floor plan: read
// from the views' own framebuffers, also after the drawing was saved and opened again
// (screenshots artefacts/cvcad/levels-*.png).
#include "tests/engine/main/CvCADDemoFixture.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/annotation/DimensionStyle.h"
#include "engine/annotation/PLDimension.h"
#include "engine/app/document/PLFile.h"
#include "engine/elements/PLComplexElement.h"
#include "engine/forms/main/BarManager.h"
#include "engine/forms/main/FormMain.h"
#include "engine/forms/main/KeyInPanel.h"
#include "engine/forms/managers/FormLevelsManager.h"
#include "engine/views/FormViewPort.h"
#include "support/Artefacts.h"

#include <QAction>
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
    void TearDown() override {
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
        std::vector<std::int64_t> out;
        for (IView* v : App().ViewsInUse())
            if (auto* f = dynamic_cast<TViewPortForm*>(v); f && v->IsVisible()) {
                const QImage img = f->GLArea().grabFramebuffer().convertToFormat(QImage::Format_RGB32);
                // the navigation cube in the bottom left corner is no part of the drawing
                const QRect cube(0, img.height() - 130, 130, 130);
                std::int64_t n = 0;
                for (int y = 0; y < img.height(); ++y)
                    for (int x = 0; x < img.width(); ++x)
                        if (!cube.contains(x, y))
                            for (QRgb c : colours)
                                if (ColourNear(img.pixel(x, y), c, 6)) {
                                    ++n;
                                    break;
                                }
                out.push_back(n);
            }
        return out;
    }
    // Waits until every view shows the colours (shown) or none of them; false when that never came.
    bool Views(const std::vector<QRgb>& colours, bool shown) {
        for (int i = 0; i < 100; ++i) {
            const std::vector<std::int64_t> n = PixelsOf(colours);
            Last = n;
            if (n.size() == 4 &&
                std::all_of(n.begin(), n.end(), [shown](std::int64_t k) { return shown ? k > 30 : k == 0; }))
                return true;
            SettleEvents(50);
        }
        return false;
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
        SettleEvents();
        auto* w = dynamic_cast<TFormLM2*>(App().GetDialogForm("TFormLM2", false));
        if (w && w->window() != w) w->window()->resize(600, 420);
        SettleEvents();
        return w;
    }
    // A click on the "Видимость" check box of the level's row.
    void ClickSwitch(TFormLM2& w, const std::string& level) {
        QTreeWidgetItem* row = w.RowAt({level});
        ASSERT_NE(row, nullptr) << level;
        QTreeWidget* t = w.cxListLevels;
        t->scrollToItem(row);
        QStyleOptionViewItem opt;
        opt.initFrom(t);
        opt.rect = t->visualItemRect(row);
        opt.rect.setLeft(t->header()->sectionViewportPosition(TFormLM2::colVisible));
        opt.rect.setWidth(t->header()->sectionSize(TFormLM2::colVisible));
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = t->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, t);
        const bool was = TFormLM2::RowVisible(row);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, box.center());
        SettleEvents(50);
        EXPECT_NE(TFormLM2::RowVisible(w.RowAt({level})), was) << level << ": the click reached its check box";
        const TLevelInfo& l = w.afile->LevelsInfo().Levels.at(static_cast<std::size_t>(w.afile->LevelByName(level)));
        EXPECT_NE(l.GlobalDisplay, was) << level << ": the level is switched";
    }
};

TEST_F(CvCADLevels, ALevelSwitchedOffLeavesTheViewsAndComesBackSwitchedOn) {
    CvCADQtApp();
    const std::string drawing = (Dir.Path() / "plan.qvdr").string();
    ASSERT_TRUE(WriteDemoFloorPlan(drawing));
    Program = std::make_unique<TCvCADProgram>(std::vector<std::string>{drawing}, Dir.Path() / "settings");
    std::string error;
    ASSERT_TRUE(Program->Start(error)) << error;
    Program->Form().resize(1400, 900);
    Program->Form().show();
    SettleEvents(300);
    ASSERT_NE(App().ActiveFile(), nullptr);
    // unlit, the views draw each element in its own colour
    Program->Form().KeyIn().SetText("View DrawMode Wireframe all");
    Program->Form().KeyIn().Execute();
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
    SaveScreenOf(Program->Form(), "cvcad/levels-off.png", 200, {w.window()});
    // "View Refresh" draws the same.
    Program->Form().KeyIn().SetText("View Refresh all");
    Program->Form().KeyIn().Execute();
    EXPECT_TRUE(Views(all, false)) << "after View Refresh";
    // Each comes back on its own.
    ClickSwitch(w, "Тексты");
    EXPECT_TRUE(Views(colours.at("Тексты"), true));
    EXPECT_TRUE(Views(colours.at("Двери"), false));

    // Saved with Тексты on and the others off, opened again: drawn as saved.
    App().SaveFile(App().ActiveFile()->FileId());
    const std::int32_t id = App().ActiveFile()->FileId();
    App().CloseFile(id, false, true, true);
    SettleEvents();
    ASSERT_GE(App().OpenFile(drawing, false, false, false), 0);
    SettleEvents(300);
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
    SaveScreenOf(Program->Form(), "cvcad/levels-on.png", 200, {again.window()});
}

}  // namespace
}  // namespace cvp::test
