/*
 * Drives the application through its listener with synthetic mouse and key events, and answers the
 * view's picks from the drawings' geometry instead of a rendered buffer. A pick gathers the
 * scene's elements, breaks each into pieces and each piece into model segments, and compares their
 * pixel distance with half the pick region. SetUp builds the application, its drawing and its
 * view, on which the input helpers depend; TearDown takes them apart in a fixed order. The fault
 * injector wraps the event handlers of a drawing for as long as it lives.
 */
#include "engine/commands/support/CommandHarness.h"

#include "engine/app/document/PLFile.h"
#include "engine/elements/PLComplexElement.h"
#include "engine/elements/PLElement.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLLineString.h"
#include "engine/geometry/PG_Point.h"
#include "engine/foundation/Stream.h"
#include "engine/geometry/P_LinearGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cvp::test {

namespace {

// One model-space segment of a piece (a and b equal for a point) and its segment index.
struct TPieceSegment {
    TVector3D a, b;
    // -1 stands for a piece without numbered segments; SnapPick then reports the piece at most
    // once.
    std::int32_t index;
};

// Vertices are stored in the geometry's own coordinates and the owner turns them into model ones;
// without an owner they are taken as they are.
TVector3D ModelOf(const TP_Geometry& g, const TVector3D& v) { return g.Owner() ? g.Owner()->RecalcVertex3D(v, &g) : v; }

// The kinds are tried in turn: a point gives one segment of zero length, a linear geometry its
// segments or chords, everything else a box. An empty result means the piece can't be picked.
std::vector<TPieceSegment> SegmentsOf(const TP_Geometry& g) {
    std::vector<TPieceSegment> out;
    if (const auto* p = dynamic_cast<const TPG_Point*>(&g)) {
        const TVector3D v = ModelOf(g, p->Vertex());
        out.push_back({v, v, -1});
        return out;
    }
    const auto* lg = dynamic_cast<const TP_LinearGeometry*>(&g);
    if (!lg) {
        // Solids and other pieces are picked on the edges of their element's range box.
        const auto* e = dynamic_cast<const TPLElement*>(g.Owner());
        if (!e) return out;
        const TRange3D& r = e->Range();
        const double xs[2] = {r.Xmin, r.Xmax}, ys[2] = {r.Ymin, r.Ymax}, zs[2] = {r.Zmin, r.Zmax};
        // Four passes of three edges give the twelve edges of the box. With a = 0 and b = 1 they
        // are the X edge at Ymin, Zmax, the Y edge at Xmin, Zmax and the Z edge at Xmin, Ymax.
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) {
                out.push_back({{r.Xmin, ys[a], zs[b]}, {r.Xmax, ys[a], zs[b]}, -1});
                out.push_back({{xs[a], r.Ymin, zs[b]}, {xs[a], r.Ymax, zs[b]}, -1});
                out.push_back({{xs[a], ys[b], r.Zmin}, {xs[a], ys[b], r.Zmax}, -1});
            }
        return out;
    }
    // Only a polyline hands out segment numbers; other straight pieces keep -1 and so count as one
    // hit.
    const bool polyline = dynamic_cast<const TPG_Polyline*>(&g) != nullptr;
    if (!lg->Curved() && lg->VertsCount() >= 2) {
        for (int i = 0; i < lg->SCount(); ++i) {
            TVector3D s, e;
            // A segment that can't be read is left out, but the ones after it keep their own
            // number i.
            if (lg->GetSegment(i, s, e)) out.push_back({ModelOf(g, s), ModelOf(g, e), polyline ? i : -1});
        }
        return out;
    }
    // Curves, and pieces with fewer than two vertices, are sampled over parameters 0 to 1 as 64
    // chords, so a pick measures to the chord and not to the exact curve.
    constexpr int steps = 64;
    TVector3D prev = ModelOf(g, lg->PointAtParameter(0));
    for (int i = 1; i <= steps; ++i) {
        const TVector3D next = ModelOf(g, lg->PointAtParameter(static_cast<double>(i) / steps));
        out.push_back({prev, next, -1});
        prev = next;
    }
    return out;
}

// The pieces a top-level element draws: the geometries of its sub-elements, or its own.
void PiecesOf(TPLElement* e, std::vector<TP_Geometry*>& out) {
    // A complex element without sub-elements falls through to its own geometry; nested ones are
    // followed down to their leaves.
    if (auto* c = dynamic_cast<TPLComplexElement*>(e); c && c->Count() > 0) {
        for (int i = 0; i < c->Count(); ++i) PiecesOf(c->GetSubElement(i), out);
        return;
    }
    if (e->Geometry()) out.push_back(e->Geometry());
}

// The pixel distance of the segment from the pixel, and the depth of its nearest point.
double PixelDistance(const TCommandView& v, const TPieceSegment& s, std::int32_t x, std::int32_t y, float& depth) {
    const TVector2D a = v.GlobalPointToViewPoint(s.a), b = v.GlobalPointToViewPoint(s.b);
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // The position of the pixel's foot on the segment, 0 at a and 1 at b; a segment of zero length
    // takes 0 to avoid the division. For a segment from (0, 0) to (100, 0) and pixel (150, 10), t
    // is 1.5, is clamped to 1, and the distance is hypot(50, 10), about 51.
    double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double px = a.x + t * dx, py = a.y + t * dy;
    // Height is interpolated with the same t. Z = 0 gives depth 0.5 and z = 100 gives 0, so a
    // smaller depth is nearer to the viewer.
    depth = static_cast<float>(TCommandView::DepthOf(s.a.z + t * (s.b.z - s.a.z)));
    return std::hypot(px - x, py - y);
}

}  // namespace

TCommandView::TCommandView(std::int32_t id, TViewKind kind) : TFakeView(id, kind) { BoundsRect = {0, 0, 1000, 800}; }

TCommandView::TPixel TCommandView::PixelOf(const TVector3D& p) {
    // Rounds to the nearest pixel, so (5.02, 2, 0) becomes (50, -20). GlobalPointToViewPoint
    // doesn't round, hence a click exactly on a line may measure up to half a pixel off along each
    // axis.
    return {static_cast<std::int32_t>(std::lround(p.x / Upp)), static_cast<std::int32_t>(std::lround(-p.y / Upp))};
}

std::vector<TPLElement*> TCommandView::SceneElements() const {
    // A scene set by the test replaces the drawings altogether, even when it returns nothing.
    if (Scene) return Scene();
    std::vector<TPLElement*> out;
    TCADApplication* app = CADApplication();
    if (!app) return out;
    for (TPLFile* f : app->Files.GetAllFiles()) {
        std::int32_t id = 0;
        for (bool more = f->FirstElement(id, false); more; more = f->NextElement(id, false))
            if (TPLElement* e = f->GetElement(id)) out.push_back(e);
    }
    return out;
}

std::vector<TSnapCandidate> TCommandView::SnapPick(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                                   std::int32_t maxCount) {
    // Recorded before any answer is chosen, so scripted picks show up in PickCalls too.
    PickCalls.push_back({x, y, w, h, maxCount, true});
    if (ScriptedHits) return *ScriptedHits;
    std::vector<TSnapCandidate> hits;
    // Half the larger side, taken as a radius: an 11 by 5 region reaches 5.5 pixels in every
    // direction.
    const double reach = std::max(w, h) / 2.0;
    for (TPLElement* e : SceneElements()) {
        std::vector<TP_Geometry*> pieces;
        PiecesOf(e, pieces);
        for (TP_Geometry* g : pieces)
            for (const TPieceSegment& s : SegmentsOf(*g)) {
                float depth = 0;
                if (PixelDistance(*this, s, x, y, depth) > reach) continue;
                // Tested before adding, so a maxCount of 0 yields no hits. Hits come in scene
                // order, not sorted by depth.
                if (static_cast<std::int32_t>(hits.size()) >= maxCount) return hits;
                hits.push_back({g, g, s.index, depth});
                if (s.index < 0) break;  // one hit for a piece without segments
            }
    }
    return hits;
}

TSelectionBuffer TCommandView::SelectRegion(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                            std::int32_t maxCount, bool constructionMode, bool) {
    PickCalls.push_back({x, y, w, h, maxCount, constructionMode});
    // Comes before the scripted answer, so ScriptedElementHits applies to element mode only.
    if (constructionMode) return {};
    if (ScriptedElementHits) return *ScriptedElementHits;
    TSelectionBuffer hits;
    const double reach = std::max(w, h) / 2.0;
    for (TPLElement* e : SceneElements()) {
        std::vector<TP_Geometry*> pieces;
        PiecesOf(e, pieces);
        // Infinity means not hit yet; otherwise this ends as the smallest depth over all segments
        // within reach, and the element is reported once.
        float best = std::numeric_limits<float>::infinity();
        for (TP_Geometry* g : pieces)
            for (const TPieceSegment& s : SegmentsOf(*g)) {
                float depth = 0;
                if (PixelDistance(*this, s, x, y, depth) <= reach) best = std::min(best, depth);
            }
        if (best == std::numeric_limits<float>::infinity()) continue;
        if (static_cast<std::int32_t>(hits.size()) >= maxCount) break;
        // The element's address serves as its name in the buffer.
        hits.push_back({reinterpret_cast<std::uintptr_t>(e), best});
    }
    return hits;
}

std::unique_ptr<IView> TCommandViewFactory::CreateView(TViewKind kind, std::int32_t viewId) {
    if (kind == TViewKind::Share) return nullptr;
    auto v = std::make_unique<TCommandView>(viewId, kind);
    // Ownership goes to the caller; the pointer kept here is valid only while that view lives.
    Made.push_back(v.get());
    return v;
}

// --- the fixture -------------------------------------------------------------------------------------

namespace {
// The application's default command until a test registers the real one: a command that waits.
class TIdleCommand final : public TPLCommand {};
}  // namespace

void CommandTest::SetUp() {
    AppTest::SetUp();
    Start(CommandViews);
    // Registered only where the name is still free, so an existing default command is kept.
    if (!App->CommandManager().GetCommandDefByName(App->DefaultCommand())) {
        auto cd = TCommandDef::CreateCommandDef(CommandClassOf<TIdleCommand>(), App->DefaultCommand(), "Основные",
                                                "Выбор элементов", false);
        TCommandManager& cm = App->CommandManager();
        cd->CP = [&cm](const TStringArray& pars, TCommandDef& def) { cm.LaunchCommand(pars, def); };
        cm.RegisterCommand(std::move(cd), true);
    }
    ElementsLayer = std::make_unique<TElementsContentManager>(*App);
    App->SetContentLayers({ElementsLayer.get(), nullptr, nullptr});
    FileId = App->CreateFile(Dir.Path("files/first.qvdr"), ft3D, "", nullptr);
    App->SetActiveFile(FileId);
    // Checked before Drawing() is used, since that dereferences the active file.
    ASSERT_NE(App->ActiveFile(), nullptr);
    if (App->ViewsCount() == 0) App->CreateView(0, 0, 1000, 800, 1, false);
    ASSERT_FALSE(CommandViews.Made.empty());
    FView = CommandViews.Made.front();
}

void CommandTest::TearDown() {
    // The application drops its raw pointer to the layer first, and the layer is destroyed only
    // after the application. App may be null here if the set-up failed early.
    if (App) App->SetContentLayers({});
    App.reset();
    ElementsLayer.reset();
    AppTest::TearDown();
}

TPLFile& CommandTest::Drawing() { return *App->ActiveFile(); }

TPLFile& CommandTest::OpenSecondDrawing(bool activate) {
    const std::int32_t active = App->ActiveFile()->FileId();
    const std::int32_t id = App->CreateFile(Dir.Path("files/second.qvdr"), ft3D, "", nullptr);
    // The active drawing is set explicitly in both cases, so the result doesn't depend on what
    // CreateFile does to it.
    App->SetActiveFile(activate ? id : active);
    return *App->FileByID(id);
}

TPLElement* CommandTest::Add(std::unique_ptr<TPLElement> e) {
    TPLFile& f = Drawing();
    // The drawing is asked for the element by id afterwards, so the caller gets the object the
    // drawing holds, not the pointer passed in.
    const std::int32_t id = f.RegisterElement(e);
    return f.GetElement(id);
}

TPLElement* CommandTest::AddLine(const TVector3D& a, const TVector3D& b) {
    return Add(std::make_unique<TPLLine>(a, b));
}

TPLElement* CommandTest::AddLineString(const std::vector<TVector3D>& pts) {
    return Add(std::make_unique<TPLLineString>(TVector3DArray(pts.begin(), pts.end())));
}

void CommandTest::KeyIn(const std::string& line) { App->CommandManager().Execute(line); }

void CommandTest::DataPoint(const TVector3D& p, TShiftState shift) {
    // The event carries the rounded pixel together with the exact model point. No move is sent
    // first; ClickOrReset does that.
    const auto px = TCommandView::PixelOf(p);
    App->Listener().MouseDownEvent(FView, mbLeft, shift, px.x, px.y, p.x, p.y, p.z);
    App->Listener().MouseUpEvent(FView, mbLeft, shift, px.x, px.y, p.x, p.y, p.z);
}

void CommandTest::ClickOrReset(const std::optional<TVector3D>& p) {
    if (!p) return ResetClick();
    MoveTo(*p);
    DataPoint(*p);
}

void CommandTest::ResetClick(const TVector3D& p) {
    const auto px = TCommandView::PixelOf(p);
    App->Listener().MouseDownEvent(FView, mbRight, {}, px.x, px.y, p.x, p.y, p.z);
    App->Listener().MouseUpEvent(FView, mbRight, {}, px.x, px.y, p.x, p.y, p.z);
}

void CommandTest::MoveTo(const TVector3D& p) {
    const auto px = TCommandView::PixelOf(p);
    App->Listener().MouseMoveEvent(FView, {}, px.x, px.y, p.x, p.y, p.z);
}

void CommandTest::LeaveView() { App->Listener().ViewMouseLeave(FView); }

void CommandTest::Key(std::uint16_t key, TShiftState shift) { App->Listener().KeyDownEvent(key, shift); }

void CommandTest::Undo() { App->Listener().UndoEvent(); }
void CommandTest::Redo() { App->Listener().RedoEvent(); }

GLRecorder CommandTest::Paint() {
    GLRecorder gl;
    GLScope scope(gl);
    App->Listener().PaintEvent(FView);
    App->Listener().AfterPaintEvent(FView);
    return gl;
}

TPLCommand* CommandTest::Active() const { return App->Listener().ActiveCommand(); }

TPLCommand* CommandTest::Running(const std::string& name) const {
    TPLCommand* c = nullptr;
    return App->Listener().isCommandExist(name, c) ? c : nullptr;
}

std::string CommandTest::Prompt() const { return App->Listener().ACPromptMessage; }

std::vector<std::string> CommandTest::UndoJournal() {
    std::vector<std::string> names;
    TUndoManager& h = Drawing().History();
    // Index 0 is the newest operation and those below RedoDepth are already undone. With five
    // operations and a redo depth of 2 the loop reads 4, 3, 2.
    for (std::int32_t i = h.OperationsCount() - 1; i >= h.RedoDepth(); --i)
        if (const TOperation* op = h.Operation(i)) names.push_back(op->Name);
    return names;
}

TFaultyDrawing::TFaultyDrawing(TPLFile& file, TPoint at, int n)
    : FFile(file),
      FAt(at),
      FLeft(n),
      FStart(file.OnStartElementOperation),
      FSave(file.OnBeforeSaveElement),
      FRegister(file.OnBeforeRegisterElement),
      FOpen(file.OnStartUndoRedoOperation),
      FClose(file.OnFinishUndoRedoOperation) {
    // The previous handlers were copied in the initializer list, before this replacement. The new
    // ones capture this, so the object must stay alive and in place while they are installed.
    file.OnStartElementOperation = [this](TElementOperationType t, std::int32_t fid, std::int32_t eid) {
        if (FStart) FStart(t, fid, eid);
        // Counted after the drawing's own handler has run, so the fault strikes once that
        // handler's work is done.
        Count(BeforeRecord);
    };
    file.OnBeforeSaveElement = [this](std::int32_t fid, TPLElement*& e, bool& sub) {
        if (FSave) FSave(fid, e, sub);
        Count(Save);
    };
    file.OnBeforeRegisterElement = [this](std::int32_t fid, std::unique_ptr<TPLElement>& e) {
        if (FRegister) FRegister(fid, e);
        Count(Registration);
    };
    file.OnStartUndoRedoOperation = [this](std::int32_t op) {
        // Counted ahead of the previous handler, so the operation is counted even if that handler
        // throws.
        ++FOpened;
        if (FOpen) FOpen(op);
    };
    file.OnFinishUndoRedoOperation = [this](std::int32_t op) {
        ++FClosed;
        if (FClose) FClose(op);
    };
}

TFaultyDrawing::~TFaultyDrawing() {
    FFile.OnStartElementOperation = FStart;
    FFile.OnBeforeSaveElement = FSave;
    FFile.OnBeforeRegisterElement = FRegister;
    FFile.OnStartUndoRedoOperation = FOpen;
    FFile.OnFinishUndoRedoOperation = FClose;
}

void TFaultyDrawing::Count(TPoint point) {
    // Only the chosen point uses up the count: with n = 3, FLeft goes 2, 1, 0 and the third call
    // throws. Once thrown, later calls pass, so a rollback isn't struck again.
    if (point != FAt || FThrown || --FLeft > 0) return;
    FThrown = true;
    throw EInjectedFault("injected fault");
}

std::string CommandTest::Saved() {
    const std::string path = Dir.Path("files/snapshot.qvdr");
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_TRUE(Drawing().SaveToFile(path));
    TPLFile back(ft3D);
    EXPECT_TRUE(back.LoadFromFile(path, true, false));
    std::string out;
    for (std::int32_t id = 1; id <= back.LastId(); ++id) {
        std::unique_ptr<TPLElement> e = back.getElementFromFile(id);
        // Ids without a live element leave gaps in the sequence and are skipped.
        if (!e) continue;
        TMemoryStream s;
        // The record bytes go into the string raw, so it is fit for comparing two snapshots, not
        // for reading.
        e->WriteToStream(s, CurrentRecordVersion);
        out += "#" + std::to_string(id) + ":" + std::string(s.Bytes().begin(), s.Bytes().end());
    }
    for (const TLevelInfo& l : back.LevelsInfo().Levels)
        if (l.Exist) out += "L" + std::to_string(l.Number) + l.Name;
    return out;
}

}  // namespace cvp::test
