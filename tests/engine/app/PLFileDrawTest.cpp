// Drawing of a document through the recording OpenGL interface: which elements each branch draws,
// the passes of normal drawing, selection names, the highlight list.
#include "engine/app/DocumentSupport.h"

#include "platform/gl/GLRecorder.h"

namespace cvp::test {
namespace {

struct Drawn : Doc {
    Drawn() : Scope(Gl) { Rs.Aspects = 0xFFFF; }
    // The element objects that issued a Begin ... End (lines draw one strip each).
    int Strips() const { return Gl.Count("Begin"); }
    GLRecorder Gl;
    GLScope Scope;
    TRenderSettings Rs;
    TViewOptions Vo;
};

TEST(DocumentDrawTest, NormalDrawingShowsTopLevelElementsOfShownLevels) {
    Drawn d;
    d.Add(Line(0, 0, 1, 0));
    d.Add(Chain(2));
    auto hidden = Line(0, 0, 3, 0);
    hidden->SetLevel(static_cast<std::uint16_t>(d.File.AddLevel("Hidden")));
    d.Add(std::move(hidden));
    d.File.LevelsInfo().Levels[1].GlobalDisplay = false;
    d.Vo.TransparentMode = false;

    d.File.Draw(d.Rs, d.Vo, false);
    const int shown = d.Strips();
    EXPECT_GT(shown, 0);
    EXPECT_EQ(d.Gl.Count("BlendFunc"), 0);  // one pass only
    EXPECT_EQ(d.Gl.Count("EnableClientState"), 2);

    // With the level shown again one more line is drawn.
    d.Gl.ClearCalls();
    d.File.LevelsInfo().Levels[1].GlobalDisplay = true;
    d.File.Draw(d.Rs, d.Vo, false);
    EXPECT_GT(d.Strips(), shown);

    // Filter drawing goes by the elements' visibility alone.
    d.Gl.ClearCalls();
    for (std::int32_t id = 1; id <= d.File.LastId(); ++id)
        if (TPLElement* e = d.File.GetElement(id)) e->SetIsVisible(false);
    d.File.Draw(d.Rs, d.Vo, true);
    EXPECT_EQ(d.Strips(), 0);
    EXPECT_TRUE(d.File.FilterDrawMode());
}

TEST(DocumentDrawTest, SelectionModeNamesEveryElementByItsObject) {
    Drawn d;
    const std::int32_t a = d.Add(Line(0, 0, 1, 0));
    const std::int32_t b = d.Add(Line(0, 0, 2, 0));
    d.Vo.SelectionMode = true;
    // The pick side starts the name stack with one entry for the loaded half.
    d.Gl.InitNames();
    d.Gl.PushName(0);
    d.File.Draw(d.Rs, d.Vo, false);
    std::vector<std::uint64_t> named;
    for (const GLCall& c : d.Gl.CallsNamed("Begin")) {
        ASSERT_EQ(c.Names.size(), 2u);
        named.push_back((std::uint64_t{c.Names[0]} << 32) | c.Names[1]);
    }
    const auto ref = [&](std::int32_t id) {
        return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(d.File.GetElement(id)));
    };
    ASSERT_FALSE(named.empty());
    EXPECT_EQ(named.front(), ref(a));
    EXPECT_EQ(named.back(), ref(b));
    EXPECT_EQ(d.Gl.NameStackUnderflows(), 0);
    EXPECT_EQ(d.Gl.NameStack().size(), 1u);
}

TEST(DocumentDrawTest, OnlyHighlightedElementsAreDrawnByTheHighlightList) {
    Drawn d;
    d.Add(Line(0, 0, 1, 0));
    const std::int32_t b = d.Add(Line(0, 0, 2, 0));
    d.File.DrawHList(d.Rs, d.Vo, false);
    EXPECT_EQ(d.Strips(), 0);
    d.File.HiliteElement(b);
    d.File.DrawHList(d.Rs, d.Vo, false);
    const int one = d.Strips();
    EXPECT_GT(one, 0);
    d.Gl.ClearCalls();
    d.File.DrawHList(d.Rs, d.Vo, false);
    EXPECT_EQ(d.Strips(), one);
    d.File.ClearHList();
    d.Gl.ClearCalls();
    d.File.DrawHList(d.Rs, d.Vo, false);
    EXPECT_EQ(d.Strips(), 0);
}

TEST(DocumentDrawTest, AnElementThatCannotBeDrawnIsReportedAndDrawingGoesOn) {
    RegisterNamedCell();
    Drawn d;
    const std::int32_t bad = d.Add(std::make_unique<NamedCell>("Bad"));
    d.Add(Line(0, 0, 1, 0));
    d.File.Draw(d.Rs, d.Vo, false);
    EXPECT_EQ(d.Errors, std::vector<std::string>{"Ошибка отображения EID:" + std::to_string(bad) + " File:"});
    EXPECT_GT(d.Strips(), 0);
}

}  // namespace
}  // namespace cvp::test
