// Drawing of a document through the recording OpenGL interface: which elements each branch draws,
// the passes of normal drawing, selection names, the highlight list.
#include "engine/app/DocumentSupport.h"

#include "engine/elements/PLSlab.h"
#include "platform/gl/GLApiForwarder.h"
#include "platform/gl/GLRecorder.h"
#include "support/TempDir.h"

#include <fstream>
#include <set>
#include <thread>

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

// In a lit view every element starts from the model's up as its normal: a line, which gives none,
// is not lit by what the element before it left current.
TEST(DocumentDrawTest, LitDrawingGivesEachElementTheUpNormal) {
    Drawn d;
    d.Add(Line(0, 0, 1, 0));
    d.Add(Line(0, 1, 1, 1));
    d.Vo.Mode = true;
    const float stale[3] = {1, 0, 0};
    d.Gl.Normal3fv(stale);
    d.File.Draw(d.Rs, d.Vo, false);
    std::vector<double> normal;
    int begins = 0;
    for (const GLCall& c : d.Gl.Calls()) {
        if (c.Name == "Normal3fv") normal = c.Args;
        if (c.Name != "Begin") continue;
        ++begins;
        EXPECT_EQ(normal, (std::vector<double>{0, 0, 1}));
    }
    EXPECT_EQ(begins, 2);
}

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

// A document placed under a matrix (a reference) tests each element's placed range against the
// view and draws what is inside without the element's own test, keeping its depth; an element
// whose unplaced range is in view but whose placed range is not is left out. Unplaced, the
// document leaves the test to the elements (lines draw whatever the view).
TEST(DocumentDrawTest, PlacedDocumentTestsPlacedRangesAgainstTheView) {
    Drawn d;
    // Inside x 10..20, y -5..5, z -11..-1 (the near plane at z = -1, depth 10).
    d.Vo.Frustum = {{{1, 0, 0, -10}, {-1, 0, 0, 20}, {0, 1, 0, 5}, {0, -1, 0, 5}, {0, 0, 1, 11}, {0, 0, -1, -1}}};
    d.Vo.TransparentMode = false;
    const std::int32_t away = d.Add(std::make_unique<TPLLine>(0, 0, -4, 1, 0, -4));
    const std::int32_t near = d.Add(std::make_unique<TPLLine>(15, 0, -3, 16, 0, -3));
    // The x of every vertex drawn, as the elements give them.
    auto drawnXs = [&] {
        std::set<double> xs;
        for (const GLCall& c : d.Gl.Calls())
            if (c.Name.rfind("Vertex", 0) == 0 && !c.Args.empty()) xs.insert(c.Args[0]);
        return xs;
    };
    struct Row {
        const char* name;
        double dx;
        std::set<double> xs;
    };
    const Row rows[] = {
        {"unplaced", 0, {0, 1, 15, 16}},
        {"moved by 12 along x: only the far-off line is in view", 12, {0, 1}},
        {"moved by -3: only the near line", -3, {15, 16}},
        {"moved by 40: both leave the view", 40, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TMatrix4x4D m = IdentityMatrix;
        m[12] = row.dx;
        d.File.SetModifyMatrix(m);
        ASSERT_EQ(d.File.UseModMat(), row.dx != 0);
        d.Gl.ClearCalls();
        d.File.Draw(d.Rs, d.Vo, false);
        EXPECT_EQ(drawnXs(), row.xs);
    }
    TMatrix4x4D m = IdentityMatrix;
    m[12] = 12;
    d.File.SetModifyMatrix(m);
    d.File.Draw(d.Rs, d.Vo, false);
    EXPECT_DOUBLE_EQ(d.File.GetElement(away)->VDist(), 3);  // the nearest placed corner: z = -4
    // The highlight list follows the same test.
    d.File.HiliteElement(away);
    d.File.HiliteElement(near);
    d.Gl.ClearCalls();
    d.File.DrawHList(d.Rs, d.Vo, false);
    EXPECT_EQ(drawnXs(), (std::set<double>{0, 1}));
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

// Every call of a drawing with what the array draws drew: the calls by name and arguments, each
// array draw as the positions (and normals) of its indices in their order.
class ArrayDraws final : public GLApiForwarder {
public:
    ArrayDraws() : GLApiForwarder(FCalls) {}
    void EnableClientState(GLenum a) override {
        if (a == GL_NORMAL_ARRAY) FNormalsOn = true;
        GLApiForwarder::EnableClientState(a);
    }
    void DisableClientState(GLenum a) override {
        if (a == GL_NORMAL_ARRAY) FNormalsOn = false;
        GLApiForwarder::DisableClientState(a);
    }
    void VertexPointer(GLint size, GLenum type, GLsizei stride, const void* p) override {
        FPositions = static_cast<const float*>(p);
        GLApiForwarder::VertexPointer(size, type, stride, p);
    }
    void NormalPointer(GLenum type, GLsizei stride, const void* p) override {
        FNormals = static_cast<const float*>(p);
        GLApiForwarder::NormalPointer(type, stride, p);
    }
    void DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) override {
        std::vector<float> drawn;
        const auto* index = static_cast<const std::uint32_t*>(indices);
        for (GLsizei k = 0; k < count; ++k) {
            const float* v = FPositions + 3 * index[k];
            drawn.insert(drawn.end(), v, v + 3);
            if (FNormalsOn) drawn.insert(drawn.end(), FNormals + 3 * index[k], FNormals + 3 * index[k] + 3);
        }
        Drawn.push_back(std::move(drawn));
        GLApiForwarder::DrawElements(mode, count, type, indices);
    }
    // The calls by name and numeric arguments.
    std::vector<std::pair<std::string, std::vector<double>>> Calls() const {
        std::vector<std::pair<std::string, std::vector<double>>> out;
        for (const GLCall& c : FCalls.Calls()) out.emplace_back(c.Name, c.Args);
        return out;
    }
    std::vector<std::vector<float>> Drawn;

private:
    GLRecorder FCalls;
    const float *FPositions = nullptr, *FNormals = nullptr;
    bool FNormalsOn = false;
};

// A list long enough to be captured in stretches on several threads draws the same calls and
// arrays as its capture on one thread, wireframe and shaded.
TEST(DocumentDrawTest, BatchesCapturedOnSeveralThreadsDrawAsOneThreadsCapture) {
    int points = 0;
    auto fill = [&points](TPLFile& f) {
        points = 0;
        for (int i = 0; i < 4 * 8192 + 300; ++i) {
            const double x = i % 200, y = i / 200;
            std::unique_ptr<TPLElement> e;
            if (i % 9 == 0) {
                auto slab = std::make_unique<TPLSlab>();
                slab->SetParams({x, y, 0}, {0, 0, 1}, {1, 0, 0}, 0.5, 0.4, 0.5, 0.4, 0.3, 0, 0, true);
                e = std::move(slab);
            } else if (i % 50 == 1) {
                e = std::make_unique<TPLPoint>(x, y, 1);  // drawn element by element
                ++points;
            } else if (i % 11 == 2) {
                e = std::make_unique<TPLLineString>(TVector3DArray{{x, y, 0}, {x + 0.5, y + 0.5, 0}, {x + 1, y, 0}});
            } else {
                e = Line(x, y, x + 0.7, y + 0.2);
                e->SetLineWidth(static_cast<std::uint8_t>(1 + i % 3));
            }
            // a colour met first near the end of the list
            e->SetColor(static_cast<std::uint8_t>(i > 4 * 8192 ? 7 : 1 + i % 5));
            f.RegisterElement(e);
        }
    };
    for (const bool lit : {false, true}) {
        SCOPED_TRACE(lit ? "shaded" : "wireframe");
        auto draw = [&](std::int32_t threads, ArrayDraws& gl) {
            Doc d;
            fill(d.File);
            d.File.DrawBatchThreads = threads;
            TRenderSettings rs;
            rs.Aspects = 0xFFFF;
            TViewOptions vo;
            vo.Mode = lit;
            vo.ShowLineWeights = true;
            GLScope scope(gl);
            d.File.Draw(rs, vo, false);
            return d.File.LastBatchDrawCalls();
        };
        ArrayDraws one, several;
        const std::int32_t calls = draw(1, one);
        EXPECT_EQ(draw(4, several), calls);
        EXPECT_GT(calls, 5);
        EXPECT_EQ(several.Drawn, one.Drawn);
        EXPECT_EQ(several.Calls(), one.Calls());
        // the points were drawn by themselves
        std::size_t begins = 0;
        for (const auto& c : one.Calls()) begins += c.first == "Begin";
        EXPECT_GE(begins, static_cast<std::size_t>(points));
    }
}

// The batches captured beside a load, while it builds the display list, for drawings named before,
// during or after the load: the drawings find them as their own and draw what a document loaded
// without them draws, before and after an edit; a drawing that draws no batch, a drawing never
// named, a load that fails leave none.
TEST(DocumentDrawTest, BatchesCapturedBesideTheLoadDrawAsTheDrawingsOwn) {
    TempDir dir;
    const std::string path = (dir / "many.qvdr").string();
    {
        Doc d;
        // several stretches of the list, of the kinds a batch holds and of one it leaves out
        for (int i = 0; i < 2 * 4096 + 700; ++i) {
            const double x = i % 100, y = i / 100;
            std::unique_ptr<TPLElement> e;
            if (i % 7 == 0) {
                auto slab = std::make_unique<TPLSlab>();
                slab->SetParams({x, y, 0}, {0, 0, 1}, {1, 0, 0}, 0.5, 0.4, 0.5, 0.4, 0.3, 0, 0, true);
                e = std::move(slab);
            } else if (i % 40 == 3) {
                e = std::make_unique<TPLPoint>(x, y, 1);
            } else if (i % 5 == 1) {
                e = std::make_unique<TPLLineString>(TVector3DArray{{x, y, 0}, {x + 0.5, y + 0.5, 0}, {x + 1, y, 0}});
            } else {
                e = Line(x, y, x + 0.7, y + 0.2);
            }
            e->SetColor(static_cast<std::uint8_t>(1 + i % 6));
            d.File.RegisterElement(e);
        }
        ASSERT_TRUE(d.File.SaveToFile(path));
    }
    const std::string cut = (dir / "cut.qvdr").string();
    {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() * 2 / 3);
    }
    const auto drawing = [](bool lit, bool selection) {
        TDocumentDrawing dr;
        dr.Render.Aspects = 0xFFFF;
        dr.LineStyles = std::make_shared<TLineStylesCollection>();
        dr.Options.Mode = lit;
        dr.Options.ShowLineWeights = true;
        dr.Options.SelectionMode = selection;
        ArrayDraws probe;
        dr.Frame = TGLFrameState::Read(probe);
        return dr;
    };
    struct TDrawn {
        std::vector<std::vector<float>> Arrays;
        std::vector<std::pair<std::string, std::vector<double>>> Calls;
        std::int32_t BatchCalls = 0;
    };
    const auto draw = [](TPLFile& f, const TDocumentDrawing& dr) {
        ArrayDraws gl;
        GLScope scope(gl);
        TRenderSettings rs = dr.Render;
        rs.LineStyles = dr.LineStyles.get();
        TViewOptions vo = dr.Options;
        f.Draw(rs, vo, false);
        return TDrawn{gl.Drawn, gl.Calls(), f.LastBatchDrawCalls()};
    };
    const auto edit = [](TPLFile& f) {
        auto& line = dynamic_cast<TPLinearElement&>(*f.GetElement(2));
        line.SetEndPoint({-4, 3, 2});
        f.SaveElement(line, false);
    };
    enum TWhen { Before, During, After, Never };
    const struct {
        const char* Name;
        TWhen When;
        bool Lit, Selection;
        bool Held;
    } cases[] = {
        {"named before the load, wireframe", Before, false, false, true},
        {"named before the load, shaded", Before, true, false, true},
        {"named during the load", During, true, false, true},
        {"named after the load", After, false, false, true},
        {"never named", Never, false, false, false},
        {"a selection drawing", Before, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TDocumentDrawing dr = drawing(c.Lit, c.Selection);
        Doc plain;
        ASSERT_TRUE(plain.File.LoadFromFile(path, false, false));
        Doc followed;
        followed.File.FollowLoadWithBatches();
        if (c.When == Before) followed.File.FollowDrawings({dr});
        std::thread naming;
        if (c.When == During) naming = std::thread([&] { followed.File.FollowDrawings({dr}); });
        ASSERT_TRUE(followed.File.LoadFromFile(path, false, false));
        if (naming.joinable()) naming.join();
        if (c.When == After) followed.File.FollowDrawings({dr});
        followed.File.FinishFollowedBatches();
        EXPECT_EQ(followed.File.DrawBatchHeld(dr), c.Held);
        if (c.Selection) continue;
        const TDrawn first = draw(followed.File, dr);
        const TDrawn own = draw(plain.File, dr);
        EXPECT_GT(own.BatchCalls, 0);
        EXPECT_EQ(first.BatchCalls, own.BatchCalls);
        EXPECT_EQ(first.Arrays, own.Arrays);
        EXPECT_EQ(first.Calls, own.Calls);
        EXPECT_TRUE(followed.File.DrawBatchHeld(dr));

        // an edit drops the batch; the drawing shows it
        edit(followed.File);
        edit(plain.File);
        EXPECT_FALSE(followed.File.DrawBatchHeld(dr));
        const TDrawn edited = draw(followed.File, dr);
        EXPECT_NE(edited.Arrays, first.Arrays);
        EXPECT_EQ(edited.Arrays, draw(plain.File, dr).Arrays);
    }

    // a load that fails with drawings named keeps nothing and stops its threads
    Doc failed;
    failed.File.FollowLoadWithBatches();
    failed.File.FollowDrawings({drawing(false, false)});
    EXPECT_FALSE(failed.File.LoadFromFile(cut, false, false));
    failed.File.FinishFollowedBatches();
    EXPECT_FALSE(failed.File.DrawBatchHeld(drawing(false, false)));
}

}  // namespace
}  // namespace cvp::test
