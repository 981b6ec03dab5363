/*
 * Turns the GL calls that draw single items into indexed vertex arrays, grouped by state, which
 * can be drawn again with few calls. The capture follows matrix, colour, sizes and client arrays
 * between BeginItem and EndItem, and Emit rewrites each primitive as plain indexed geometry in
 * pending buffers. EndItem moves these into the batch, or drops the whole item if something in it
 * cannot be kept. Batches filled separately can be joined by Append. FFrame is the common ground:
 * an item starts from that state and has to return to it, and Draw expects it on entry and
 * restores it at the end.
 */
#include "platform/gl/GLBatch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <tuple>

#include <sys/mman.h>

namespace cvp {
namespace {

using TMat = std::array<double, 16>;
// Column-major, so a translation sits in elements 12 to 14 and the bottom row is elements 3, 7, 11
// and 15.
constexpr TMat Identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// a * b, column-major as GL keeps them.
TMat Multiply(const TMat& a, const TMat& b) {
    TMat r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double s = 0;
            // Row of a times column of b, so the product applies b to a point first and a second.
            // With a moving x by 5 and b scaling by 2, x = 1 ends at 7.
            for (int k = 0; k < 4; ++k) s += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = s;
        }
    return r;
}

// Determinant of the upper left 3 x 3, the part without the translation. It is negative when the
// matrix mirrors and zero when it flattens space, in which case there is no inverse.
double Det3(const TMat& m) {
    return m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
           m[8] * (m[1] * m[6] - m[5] * m[2]);
}

// Exact comparison on purpose: Emit works out x, y and z alone and never divides by w, so a matrix
// with any perspective part cannot be baked into positions.
bool Affine(const TMat& m) { return m[3] == 0 && m[7] == 0 && m[11] == 0 && m[15] == 1; }

// Strips, loops, fans, quads and polygons are reduced to separate lines or triangles, because only
// separate primitives can be joined in one element draw without connecting one item to the next.
GLenum PrimitiveOf(GLenum mode) {
    switch (mode) {
        case GL_POINTS: return GL_POINTS;
        case GL_LINES:
        case GL_LINE_STRIP:
        case GL_LINE_LOOP: return GL_LINES;
        case GL_TRIANGLES:
        case GL_TRIANGLE_STRIP:
        case GL_TRIANGLE_FAN:
        case GL_QUADS:
        case GL_QUAD_STRIP:
        case GL_POLYGON: return GL_TRIANGLES;
        default: return 0;
    }
}

// Room of many pages not written yet is backed by huge pages where the system gives them on
// request: its first writes then fault once every 2 MiB instead of once a page.
void HugePagesFor(const void* from, std::size_t bytes) {
    constexpr std::uintptr_t Huge = std::uintptr_t{1} << 21;
    const auto begin = (reinterpret_cast<std::uintptr_t>(from) + Huge - 1) & ~(Huge - 1);
    // The start is rounded up and the end down, so only whole 2 MiB blocks inside the range are
    // advised. A range from 3 MiB to 9 MiB gives 4 to 8; one holding no whole block gives nothing.
    // The result of madvise is ignored, as it is only a hint.
    const auto end = (reinterpret_cast<std::uintptr_t>(from) + bytes) & ~(Huge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Room in into for n values in all.
template <typename Array>
void ReserveAll(Array& into, std::size_t n) {
    if (n <= into.capacity()) return;
    into.reserve(n);
    // Only the room behind the existing values is advised: reserve has just copied the others, so
    // their pages are already touched.
    HugePagesFor(into.data() + into.size(), (into.capacity() - into.size()) * sizeof(into[0]));
}

// Room in into for need values. Past a few pages an array grows sixteenfold up to room for many
// items, then doubles: its new pages are touched only as they are written, where doubling all the
// way would copy it (and fault the pages of each copy in) again and again.
template <typename Array>
void Reserve(Array& into, std::size_t need) {
    if (need <= into.capacity()) return;
    // 12288 and 3145728 values. A full array of 12288 that needs one more goes to 196608, the next
    // time to 3145728, and from there it doubles. An empty array gets just what is needed, since
    // any multiple of zero is zero.
    constexpr std::size_t Small = std::size_t{3} << 12, Large = std::size_t{3} << 20;  // values
    std::size_t grown = 2 * into.capacity();
    if (need > Small) grown = std::max(grown, std::min(16 * into.capacity(), Large));
    ReserveAll(into, std::max(need, grown));
}

// Appends from to into.
template <typename Into>
void Append(Into& into, const std::vector<float>& from) {
    if (from.empty()) return;
    // Room is made first so that growth follows Reserve; insert on a full vector would grow by the
    // library's own rule.
    Reserve(into, into.size() + from.size());
    into.insert(into.end(), from.begin(), from.end());
}

// Appends from's indices to into, each moved by base.
template <typename Into>
void Append(Into& into, const std::vector<std::uint32_t>& from, std::uint32_t base) {
    // Indices count from the first vertex of their own source, so they shift by the vertices
    // already in the target: 0, 1, 2 with base 40 become 40, 41, 42.
    Reserve(into, into.size() + from.size());
    for (const std::uint32_t i : from) into.push_back(base + i);
}

// Items share a group only if all of these match, with colours and sizes compared exactly. A new
// state field that changes how a group is drawn has to be added here, or items that differ in it
// are merged and drawn alike.
auto KeyOf(const TGLBatchState& s) {
    return std::make_tuple(s.Layer, s.Primitive, s.Color, s.Size, s.CullFace, s.CullFaceMode, s.FrontFace, s.TwoSide,
                           s.Normalize, s.Normals);
}

}  // namespace

// --- frame state ---------------------------------------------------------------------------------

TGLFrameState TGLFrameState::Read(GLApi& gl) {
    TGLFrameState f;
    GLint v = 0;
    auto flag = [&](GLenum p) {
        // Cleared before each query, so one that writes nothing reads as off and not as the answer
        // to the previous question.
        v = 0;
        gl.GetIntegerv(p, &v);
        return v != 0;
    };
    f.CullFace = flag(GL_CULL_FACE);
    gl.GetIntegerv(GL_CULL_FACE_MODE, &f.CullFaceMode);
    gl.GetIntegerv(GL_FRONT_FACE, &f.FrontFace);
    gl.GetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &f.TwoSide);
    f.Lighting = flag(GL_LIGHTING);
    f.Normalize = flag(GL_NORMALIZE);
    f.LineStipple = flag(GL_LINE_STIPPLE);
    for (int i = 0; i < 6; ++i) f.ClipPlanes[static_cast<std::size_t>(i)] = flag(GL_CLIP_PLANE0 + i);
    gl.GetDoublev(GL_MODELVIEW_MATRIX, f.ModelView.data());
    return f;
}

// Compares the model-view matrices only by handedness: turning or moving the view keeps two states
// equal, mirroring it does not. Two-side lighting is compared as on or off, so 1 and 2 count as
// the same.
bool TGLFrameState::SameAs(const TGLFrameState& o) const {
    return CullFace == o.CullFace && CullFaceMode == o.CullFaceMode && FrontFace == o.FrontFace &&
           (TwoSide != 0) == (o.TwoSide != 0) && Lighting == o.Lighting && Normalize == o.Normalize &&
           LineStipple == o.LineStipple && ClipPlanes == o.ClipPlanes &&
           (Det3(ModelView) < 0) == (Det3(o.ModelView) < 0);
}

bool TGLBatchState::operator==(const TGLBatchState& o) const { return KeyOf(*this) == KeyOf(o); }

// --- the batch -----------------------------------------------------------------------------------

std::size_t TGLBatch::Vertices() const {
    // Counts stored vertices, three floats each. A vertex used by several triangles through the
    // indices counts once.
    std::size_t n = 0;
    for (const TGroup& g : FGroups) n += g.Positions.size() / 3;
    return n;
}

void TGLBatch::Append(const std::vector<const TGLBatch*>& parts, int threads) {
    // Where each group of each part goes: its group here and its first vertex, index and run there.
    struct TPlace {
        std::size_t Group = 0, Vertex = 0, Index = 0, Run = 0;
    };
    // places[p][j] belongs to group j of part p; the copying below relies on that order.
    std::vector<std::vector<TPlace>> places(parts.size());
    std::vector<TPlace> ends;  // the sizes of the groups here, growing part by part
    for (const TGroup& g : FGroups) ends.push_back({0, g.Positions.size() / 3, g.Indices.size(), g.Runs.size()});
    std::size_t items = FItems.size();
    for (std::size_t p = 0; p < parts.size(); ++p) {
        items += parts[p]->FItems.size();
        for (const TGroup& pg : parts[p]->FGroups) {
            const auto k = static_cast<std::size_t>(&GroupFor(pg.State) - FGroups.data());
            // A group made just now starts with zero counts. This has to come before the reference
            // below is taken, since resize may move ends.
            if (ends.size() < FGroups.size()) ends.resize(FGroups.size());
            TPlace& end = ends[k];
            // The place is noted before the end moves on. If the group holds 100 vertices and two
            // parts bring 30 and 50, they start at 100 and 130 and the group ends at 180.
            places[p].push_back({k, end.Vertex, end.Index, end.Run});
            end.Vertex += pg.Positions.size() / 3;
            end.Index += pg.Indices.size();
            end.Run += pg.Runs.size();
        }
    }
    // The room, left unwritten: each part writes its own stretch of it.
    for (std::size_t k = 0; k < FGroups.size(); ++k) {
        // All arrays get their final size before any thread starts. The copies then write separate
        // stretches of memory that no longer moves, so they need no lock.
        TGroup& g = FGroups[k];
        const TPlace& end = ends[k];
        // (a group has normals when its state says so, a normal a vertex)
        const bool normals = g.State.Normals;
        ReserveAll(g.Positions, 3 * end.Vertex);
        g.Positions.resize(3 * end.Vertex);
        if (normals) {
            ReserveAll(g.Normals, 3 * end.Vertex);
            g.Normals.resize(3 * end.Vertex);
        }
        ReserveAll(g.Indices, end.Index);
        g.Indices.resize(end.Index);
        g.Runs.resize(end.Run);
    }
    auto copy = [&](std::size_t p) {
        const std::vector<TGroup>& from = parts[p]->FGroups;
        for (std::size_t j = 0; j < from.size(); ++j) {
            const TGroup& pg = from[j];
            const TPlace& at = places[p][j];
            TGroup& g = FGroups[at.Group];
            std::copy(pg.Positions.begin(), pg.Positions.end(), g.Positions.begin() + 3 * at.Vertex);
            if (g.State.Normals) std::copy(pg.Normals.begin(), pg.Normals.end(), g.Normals.begin() + 3 * at.Vertex);
            // Two different shifts: vertex indices move by the vertices in front of the part, runs
            // by the indices in front of it, since a run's First is a position in the index array.
            const auto base = static_cast<std::uint32_t>(at.Vertex);
            std::uint32_t* index = g.Indices.data() + at.Index;
            for (const std::uint32_t i : pg.Indices) *index++ = base + i;
            const auto first = static_cast<std::int32_t>(at.Index);
            TRun* run = g.Runs.data() + at.Run;
            for (const TRun& r : pg.Runs) *run++ = {r.Item, first + r.First, r.Count};
        }
    };
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // The shared counter hands each part to exactly one worker, and a worker that finishes
        // early takes the next, so one large part does not hold up the rest.
        for (std::size_t p = next++; p < parts.size(); p = next++) copy(p);
    };
    std::vector<std::future<void>> others;
    // The calling thread is a worker too: 4 threads and 3 parts start two others. With threads at
    // 1 or less, everything is copied here.
    for (int t = 1; t < std::min<int>(threads, static_cast<int>(parts.size())); ++t)
        others.push_back(std::async(std::launch::async, work));
    work();
    // Waits for the workers, which use locals of this function by reference, and rethrows an
    // exception from one of them.
    for (std::future<void>& o : others) o.get();
    FItems.reserve(items);
    for (const TGLBatch* part : parts) FItems.insert(FItems.end(), part->FItems.begin(), part->FItems.end());
}

TGLBatch::TGroup& TGLBatch::GroupFor(const TGLBatchState& s) {
    // The newest four groups are tried first, as neighbouring items often share a state; the full
    // search after it keeps each state to one group. The reference returned holds only until a
    // later call adds a group, which may move them all. Groups stay in the order their states
    // first appeared, and Draw follows that order, not that of the items.
    for (auto it = FGroups.rbegin(); it != FGroups.rend() && it - FGroups.rbegin() < 4; ++it)
        if (it->State == s) return *it;
    for (TGroup& g : FGroups)
        if (g.State == s) return g;
    FGroups.push_back({s, {}, {}, {}, {}});
    return FGroups.back();
}

int TGLBatch::Draw(GLApi& gl, const std::function<bool(std::int32_t layer)>& layerShown,
                   const std::function<bool(std::int32_t item)>* skip) const {
    int calls = 0;
    // What GL is taken to hold on entry. No state is queried here, so the caller must have it as
    // FFrame says; a difference would go unnoticed and its call be left out.
    TGLBatchState cur;
    cur.CullFace = FFrame.CullFace;
    cur.CullFaceMode = FFrame.CullFaceMode;
    cur.FrontFace = FFrame.FrontFace;
    cur.TwoSide = FFrame.TwoSide;
    cur.Normalize = FFrame.Normalize;
    auto apply = [&gl, &cur](const TGLBatchState& s) {
        if (s.CullFace != cur.CullFace) s.CullFace ? gl.Enable(GL_CULL_FACE) : gl.Disable(GL_CULL_FACE);
        if (s.CullFaceMode != cur.CullFaceMode) gl.CullFace(static_cast<GLenum>(s.CullFaceMode));
        if (s.FrontFace != cur.FrontFace) gl.FrontFace(static_cast<GLenum>(s.FrontFace));
        if (s.TwoSide != cur.TwoSide) gl.LightModeli(GL_LIGHT_MODEL_TWO_SIDE, s.TwoSide);
        if (s.Normalize != cur.Normalize) s.Normalize ? gl.Enable(GL_NORMALIZE) : gl.Disable(GL_NORMALIZE);
        cur.CullFace = s.CullFace;
        cur.CullFaceMode = s.CullFaceMode;
        cur.FrontFace = s.FrontFace;
        cur.TwoSide = s.TwoSide;
        cur.Normalize = s.Normalize;
    };
    gl.EnableClientState(GL_VERTEX_ARRAY);
    // True although nothing was enabled here: the first group without normals then switches the
    // array off, whatever the caller left.
    bool normalArray = true, upNormal = false;
    for (const TGroup& g : FGroups) {
        if (g.Indices.empty() || (layerShown && !layerShown(g.State.Layer))) continue;
        const TGLBatchState& s = g.State;
        apply(s);
        gl.Color4f(s.Color[0], s.Color[1], s.Color[2], s.Color[3]);
        if (s.Primitive == GL_LINES) gl.LineWidth(s.Size);
        if (s.Primitive == GL_POINTS) gl.PointSize(s.Size);
        // These are addresses in client memory, as is the one given to DrawElements. GL would take
        // them as offsets if a vertex or element buffer were bound, so none may be.
        gl.VertexPointer(3, GL_FLOAT, 0, g.Positions.data());
        if (s.Normals) {
            gl.EnableClientState(GL_NORMAL_ARRAY);
            gl.NormalPointer(GL_FLOAT, 0, g.Normals.data());
            normalArray = true;
            // GL leaves the current normal undefined after drawing with a normal array, so the up
            // normal has to be sent again for the next group without one.
            upNormal = false;
        } else if (normalArray) {
            gl.DisableClientState(GL_NORMAL_ARRAY);
            normalArray = false;
        }
        // Lit points and lines carry no normal of their own: they all take the model's up.
        if (!s.Normals && FFrame.Lighting && !upNormal) {
            const float up[3] = {0, 0, 1};
            gl.Normal3fv(up);
            upNormal = true;
        }
        const auto draw = [&](std::int32_t first, std::int32_t count) {
            gl.DrawElements(s.Primitive, count, GL_UNSIGNED_INT, g.Indices.data() + first);
            ++calls;
        };
        // With a null or empty skip the runs are not looked at, and the group goes out in one
        // call.
        if (!skip || !*skip) {
            draw(0, static_cast<std::int32_t>(g.Indices.size()));
            continue;
        }
        // Spans of runs whose items are drawn, between the runs of items left out.
        std::int32_t first = 0, count = 0;
        // Relies on runs lying in index order without gaps. With runs of 6, 3 and 6 indices and
        // the middle one skipped, the calls are (0, 6) and (9, 6); with none skipped it is one
        // call (0, 15).
        for (const TRun& r : g.Runs) {
            if ((*skip)(r.Item)) {
                if (count > 0) draw(first, count);
                count = 0;
                continue;
            }
            if (count == 0) first = r.First;
            count = r.First + r.Count - first;
        }
        if (count > 0) draw(first, count);
    }
    // Going through apply again sends only what the last drawn group left different from the
    // frame. Colour, line width and point size are not part of this and stay as last set.
    TGLBatchState frame;
    frame.CullFace = FFrame.CullFace;
    frame.CullFaceMode = FFrame.CullFaceMode;
    frame.FrontFace = FFrame.FrontFace;
    frame.TwoSide = FFrame.TwoSide;
    frame.Normalize = FFrame.Normalize;
    apply(frame);
    // No array of the batch stays enabled for the drawing after it.
    if (normalArray) gl.DisableClientState(GL_NORMAL_ARRAY);
    return calls;
}

// --- the capture ---------------------------------------------------------------------------------

TGLBatchCapture::TGLBatchCapture(TGLBatch& into) : FBatch(into) { ResetItem(); }

TGLBatchCapture::~TGLBatchCapture() = default;

// Nothing carries over from the item before. The Set flags matter here: colour, size or normal
// inherited from an earlier item would depend on drawing order, so Emit refuses geometry that
// needs one the item has not set itself.
void TGLBatchCapture::ResetItem() {
    const TGLFrameState& f = FBatch.FFrame;
    FRefused = false;
    FState = {};
    FState.CullFace = f.CullFace;
    FState.CullFaceMode = f.CullFaceMode;
    FState.FrontFace = f.FrontFace;
    FState.TwoSide = f.TwoSide;
    FState.Normalize = f.Normalize;
    FStipple = f.LineStipple;
    FLighting = f.Lighting;
    FColorSet = FSizeSet = FPointSizeSet = FStipplePattern = FNormalSet = false;
    FMatrixMode = GL_MODELVIEW;
    // The stack starts at identity, not at the frame's model-view, so baked positions are relative
    // to the frame's matrix and GL applies that one when the batch is drawn.
    FStack.assign(1, Identity);
    FInBegin = false;
    FVerts.clear();
    FNormals.clear();
    FSequence.clear();
    // The document's drawing enables both arrays before its elements draw.
    FVertexArray = {};
    FNormalArray = {};
    ClearPending();
}

void TGLBatchCapture::ClearPending() {
    // The buffers are kept for the next item: a capture of many small items allocates once.
    for (std::size_t i = 0; i < FPendingUsed; ++i) {
        FPending[i].Positions.clear();
        FPending[i].Normals.clear();
        FPending[i].Indices.clear();
    }
    FPendingUsed = 0;
}

void TGLBatchCapture::BeginItem(std::int32_t item, std::int32_t layer) {
    ResetItem();
    FItem = item;
    // Has to follow ResetItem, which empties FState and the layer with it.
    FState.Layer = layer;
}

bool TGLBatchCapture::EndItem() {
    const TGLFrameState& f = FBatch.FFrame;
    // An item that leaves a flag changed, a Begin open or the matrix stack deeper would affect
    // what is drawn after it, and the batch does not replay such leftovers. An item that switches
    // culling on in a frame without it, and not off again, is therefore not kept.
    const bool restored = !FInBegin && FStack.size() == 1 && FMatrixMode == GL_MODELVIEW &&
                          FState.CullFace == f.CullFace && FState.CullFaceMode == f.CullFaceMode &&
                          FState.FrontFace == f.FrontFace && FState.TwoSide == f.TwoSide &&
                          FState.Normalize == f.Normalize && FStipple == f.LineStipple && FLighting == f.Lighting;
    const bool kept = !FRefused && restored;
    if (kept) {
        for (std::size_t k = 0; k < FPendingUsed; ++k) {
            const TPending& p = FPending[k];
            TGLBatch::TGroup& g = FBatch.GroupFor(p.State);
            // Read before the appends below, which change both sizes.
            const auto base = static_cast<std::uint32_t>(g.Positions.size() / 3);
            const auto first = static_cast<std::int32_t>(g.Indices.size());
            const auto count = static_cast<std::int32_t>(p.Indices.size());
            Append(g.Positions, p.Positions);
            Append(g.Normals, p.Normals);
            Append(g.Indices, p.Indices, base);
            // An item that draws with state A, then B, then A again leaves three pending buffers,
            // but the two of A meet in one group. With 6 and 3 indices they become a single run of
            // 9.
            if (!g.Runs.empty() && g.Runs.back().Item == FItem && g.Runs.back().First + g.Runs.back().Count == first)
                g.Runs.back().Count += count;
            else
                g.Runs.push_back({FItem, first, count});
        }
        // An item that drew nothing but broke no rule is listed as well; it just has no runs.
        FBatch.FItems.push_back(FItem);
    }
    ClearPending();
    FItem = -1;
    // False means that nothing of the item reached the batch, so the caller can still draw it by
    // other means.
    return kept;
}

void TGLBatchCapture::Begin(GLenum mode) {
    if (FInBegin || PrimitiveOf(mode) == 0) Refuse();
    FInBegin = true;
    FMode = mode;
    FVerts.clear();
    FNormals.clear();
    FSequence.clear();
}

void TGLBatchCapture::End() {
    if (!FInBegin) {
        Refuse();
        return;
    }
    FInBegin = false;
    Emit(FMode);
}

void TGLBatchCapture::AddVertex(double x, double y, double z) {
    if (!FInBegin) {
        Refuse();
        return;
    }
    // Kept as doubles and untransformed until Emit has applied the matrix. A vertex at 10000000.25
    // under a translation by -10000000 comes out at 0.25; rounded to float first, it would come
    // out at 0.
    FVerts.insert(FVerts.end(), {x, y, z});
    FNormals.insert(FNormals.end(), {FNormal[0], FNormal[1], FNormal[2]});
}

void TGLBatchCapture::Vertex3d(double x, double y, double z) { AddVertex(x, y, z); }
void TGLBatchCapture::Vertex3dv(const double* v) { AddVertex(v[0], v[1], v[2]); }
void TGLBatchCapture::Vertex3fv(const float* v) { AddVertex(v[0], v[1], v[2]); }

void TGLBatchCapture::Normal3fv(const float* v) {
    FNormal[0] = v[0];
    FNormal[1] = v[1];
    FNormal[2] = v[2];
    FNormalSet = true;
}

// The alpha GL itself assumes, so both forms of the same opaque colour end up in one group.
void TGLBatchCapture::Color3f(float r, float g, float b) { Color4f(r, g, b, 1); }

void TGLBatchCapture::Color4f(float r, float g, float b, float a) {
    // A colour a vertex is not kept.
    if (FInBegin) Refuse();
    FState.Color = {r, g, b, a};
    FColorSet = true;
}

void TGLBatchCapture::MatrixMode(GLenum mode) {
    FMatrixMode = mode;
    // Switching away is enough to refuse, even if the item switches back: matrix calls here all
    // act on one stack, kept for the model-view alone.
    if (mode != GL_MODELVIEW) Refuse();
}

void TGLBatchCapture::PushMatrix() { FStack.push_back(FStack.back()); }

void TGLBatchCapture::PopMatrix() {
    // The bottom entry is never popped, so FStack.back() is valid in every other method.
    if (FStack.size() <= 1) {
        Refuse();
        return;
    }
    FStack.pop_back();
}

void TGLBatchCapture::MultMatrixd(const double* m) {
    TMat t;
    for (int i = 0; i < 16; ++i) t[static_cast<std::size_t>(i)] = m[i];
    if (!Affine(t)) Refuse();
    // Multiplied on the right as in GL: the matrix given last acts on the vertices first.
    // Translated(5, 0, 0) followed by Scaled(2, 2, 2) sends x = 1 to 7.
    FStack.back() = Multiply(FStack.back(), t);
}

void TGLBatchCapture::Translated(double x, double y, double z) {
    TMat t = Identity;
    t[12] = x;
    t[13] = y;
    t[14] = z;
    FStack.back() = Multiply(FStack.back(), t);
}

void TGLBatchCapture::Rotated(double angle, double x, double y, double z) {
    const double l = std::sqrt(x * x + y * y + z * z);
    // An axis of length zero has no direction and would divide by zero below, so the matrix is
    // left alone.
    if (l == 0) return;
    x /= l;
    y /= l;
    z /= l;
    const double a = angle * M_PI / 180, c = std::cos(a), s = std::sin(a), k = 1 - c;
    TMat t = Identity;
    // Written column by column. For 90 degrees about z, c is 0 and s is 1, so t[1] becomes 1 and
    // t[4] becomes -1, and the x axis turns onto the y axis.
    t[0] = x * x * k + c;
    t[1] = y * x * k + z * s;
    t[2] = x * z * k - y * s;
    t[4] = x * y * k - z * s;
    t[5] = y * y * k + c;
    t[6] = y * z * k + x * s;
    t[8] = x * z * k + y * s;
    t[9] = y * z * k - x * s;
    t[10] = z * z * k + c;
    FStack.back() = Multiply(FStack.back(), t);
}

void TGLBatchCapture::Scaled(double x, double y, double z) {
    // A negative factor mirrors the item, yet the vertex order needs no change: GL finds the front
    // side from the transformed vertices, and these are the same whether the matrix is baked in or
    // applied by GL.
    TMat t = Identity;
    t[0] = x;
    t[5] = y;
    t[10] = z;
    FStack.back() = Multiply(FStack.back(), t);
}

void TGLBatchCapture::EnableClientState(GLenum array) {
    if (array == GL_VERTEX_ARRAY)
        FVertexArray.Enabled = true;
    else if (array == GL_NORMAL_ARRAY)
        FNormalArray.Enabled = true;
    else
        Refuse();
}

// Other arrays can be ignored here, because enabling one already refuses the item.
void TGLBatchCapture::DisableClientState(GLenum array) {
    if (array == GL_VERTEX_ARRAY)
        FVertexArray.Enabled = false;
    else if (array == GL_NORMAL_ARRAY)
        FNormalArray.Enabled = false;
}

void TGLBatchCapture::VertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    if ((size != 2 && size != 3) || (type != GL_FLOAT && type != GL_DOUBLE) || stride < 0) Refuse();
    // Only the address is noted. The values are read when a draw call of the item gathers them, so
    // the array has to stay valid until then.
    FVertexArray = {FVertexArray.Enabled, true, size, type, stride, pointer};
}

void TGLBatchCapture::NormalPointer(GLenum type, GLsizei stride, const void* pointer) {
    if ((type != GL_FLOAT && type != GL_DOUBLE) || stride < 0) Refuse();
    FNormalArray = {FNormalArray.Enabled, true, 3, type, stride, pointer};
}

bool TGLBatchCapture::ArrayVertex(GLint index, double (&p)[3], float (&n)[3]) const {
    auto read = [index](const TArray& a, double* out) {
        const std::size_t comp = a.Type == GL_DOUBLE ? sizeof(double) : sizeof(float);
        // A stride of 0 means tightly packed: three floats take 12 bytes, so index 5 starts at
        // byte 60.
        const std::size_t stride = a.Stride > 0 ? static_cast<std::size_t>(a.Stride) : comp * a.Size;
        const auto* base = static_cast<const unsigned char*>(a.Pointer) + stride * static_cast<std::size_t>(index);
        for (GLint c = 0; c < a.Size; ++c) {
            if (a.Type == GL_DOUBLE) {
                double d;
                // Copied bytewise because interleaved data need not be aligned for its type.
                std::memcpy(&d, base + c * comp, sizeof d);
                out[c] = d;
            } else {
                float f;
                std::memcpy(&f, base + c * comp, sizeof f);
                out[c] = f;
            }
        }
    };
    if (!FVertexArray.Enabled || !FVertexArray.Set || !FVertexArray.Pointer || index < 0) return false;
    // An array of two components leaves z unwritten, so it is set to 0 beforehand, as GL does.
    p[2] = 0;
    read(FVertexArray, p);
    if (FNormalArray.Enabled && FNormalArray.Set && FNormalArray.Pointer) {
        double d[3];
        read(FNormalArray, d);
        n[0] = static_cast<float>(d[0]);
        n[1] = static_cast<float>(d[1]);
        n[2] = static_cast<float>(d[2]);
    } else {
        n[0] = FNormal[0];
        n[1] = FNormal[1];
        n[2] = FNormal[2];
    }
    return true;
}

bool TGLBatchCapture::GatherArrayVertex(GLint index) {
    double p[3];
    float n[3];
    if (!ArrayVertex(index, p, n)) return false;
    FVerts.insert(FVerts.end(), {p[0], p[1], p[2]});
    FNormals.insert(FNormals.end(), {n[0], n[1], n[2]});
    return true;
}

void TGLBatchCapture::DrawArrays(GLenum mode, GLint first, GLsizei count) {
    if (FInBegin || PrimitiveOf(mode) == 0 || first < 0 || count < 0) {
        Refuse();
        return;
    }
    FVerts.clear();
    FNormals.clear();
    // An empty sequence tells Emit to take the vertices in the order they were gathered.
    FSequence.clear();
    for (GLsizei i = 0; i < count; ++i)
        if (!GatherArrayVertex(first + i)) {
            Refuse();
            return;
        }
    if (FNormalArray.Enabled && FNormalArray.Set) FNormalSet = true;
    Emit(mode);
}

void TGLBatchCapture::DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    if (FInBegin || PrimitiveOf(mode) == 0 || count < 0 || !indices ||
        (type != GL_UNSIGNED_INT && type != GL_UNSIGNED_SHORT && type != GL_UNSIGNED_BYTE)) {
        Refuse();
        return;
    }
    // Widened to 64 bits so that large unsigned indices do not turn negative; those beyond GLint
    // are then refused below, as the gathering takes a GLint.
    const auto indexAt = [type, indices](GLsizei i) -> std::int64_t {
        if (type == GL_UNSIGNED_INT) return static_cast<const GLuint*>(indices)[i];
        if (type == GL_UNSIGNED_SHORT) return static_cast<const GLushort*>(indices)[i];
        return static_cast<const GLubyte*>(indices)[i];
    };
    FVerts.clear();
    FNormals.clear();
    FSequence.clear();
    std::int64_t top = -1;
    for (GLsizei i = 0; i < count; ++i) top = std::max(top, indexAt(i));
    if (top > std::numeric_limits<GLint>::max()) {
        Refuse();
        return;
    }
    // A vertex named again is gathered once, unless the indices spread far beyond their number.
    const bool once = top >= 0 && top < std::int64_t{4} * count + 1024;
    if (once) FGathered.assign(static_cast<std::size_t>(top) + 1, -1);
    FSequence.reserve(static_cast<std::size_t>(count));
    for (GLsizei i = 0; i < count; ++i) {
        const auto index = static_cast<GLint>(indexAt(i));
        std::int32_t* at = once ? &FGathered[static_cast<std::size_t>(index)] : nullptr;
        if (!at || *at < 0) {
            if (!GatherArrayVertex(index)) {
                Refuse();
                return;
            }
            const auto gathered = static_cast<std::int32_t>(FVerts.size() / 3 - 1);
            if (at) *at = gathered;
            // Sequence entries are positions among the gathered vertices, not the caller's
            // indices. 10 12 11 10 11 13 gathers four vertices and gives 0 1 2 0 2 3.
            FSequence.push_back(static_cast<std::uint32_t>(gathered));
        } else {
            FSequence.push_back(static_cast<std::uint32_t>(*at));
        }
    }
    if (FNormalArray.Enabled && FNormalArray.Set) FNormalSet = true;
    Emit(mode);
}

void TGLBatchCapture::Switch(GLenum cap, bool on) {
    switch (cap) {
        // Stippling alone does not refuse the item; drawing lines while it is on does, in Emit.
        case GL_LINE_STIPPLE: FStipple = on; break;
        case GL_CULL_FACE: FState.CullFace = on; break;
        case GL_NORMALIZE: FState.Normalize = on; break;
        default: Refuse(); break;
    }
}

void TGLBatchCapture::LineWidth(float width) {
    FLineWidth = width;
    FSizeSet = true;
}

void TGLBatchCapture::PointSize(float size) {
    FPointSize = size;
    FPointSizeSet = true;
}

void TGLBatchCapture::LightModeli(GLenum pname, GLint param) {
    if (pname == GL_LIGHT_MODEL_TWO_SIDE)
        FState.TwoSide = param;
    else
        Refuse();
}

// Answers from the followed state, since the captured calls have not reached GL. Drawing code that
// saves a flag, changes it and puts it back thus sees its own changes. Clip planes can come from
// the frame, as Switch refuses to change them.
void TGLBatchCapture::GetIntegerv(GLenum pname, GLint* data) {
    const TGLFrameState& f = FBatch.FFrame;
    switch (pname) {
        case GL_CULL_FACE: *data = FState.CullFace; return;
        case GL_CULL_FACE_MODE: *data = FState.CullFaceMode; return;
        case GL_FRONT_FACE: *data = FState.FrontFace; return;
        case GL_LIGHT_MODEL_TWO_SIDE: *data = FState.TwoSide; return;
        case GL_NORMALIZE: *data = FState.Normalize; return;
        case GL_LINE_STIPPLE: *data = FStipple; return;
        case GL_LIGHTING: *data = FLighting; return;
        default: break;
    }
    if (pname >= GL_CLIP_PLANE0 && pname < GL_CLIP_PLANE0 + 6) {
        *data = f.ClipPlanes[pname - GL_CLIP_PLANE0];
        return;
    }
    RefuseQuery(data, 1);
}

void TGLBatchCapture::GetDoublev(GLenum pname, double* data) {
    if (pname != GL_MODELVIEW_MATRIX) {
        RefuseQuery(data, 1);
        return;
    }
    // The matrix GL would hold at this point: the frame's model-view with the item's own placement
    // to its right.
    const TMat m = Multiply(FBatch.FFrame.ModelView, FStack.back());
    for (int i = 0; i < 16; ++i) data[i] = m[static_cast<std::size_t>(i)];
}

void TGLBatchCapture::Emit(GLenum mode) {
    const GLenum prim = PrimitiveOf(mode);
    // The primitive's vertex sequence: the gathered vertices, or as the index array named them.
    const std::size_t n = FSequence.empty() ? FVerts.size() / 3 : FSequence.size();
    if (FRefused || prim == 0 || !FColorSet) {
        Refuse();
        return;
    }
    TGLBatchState s = FState;
    s.Primitive = prim;
    if (prim == GL_POINTS) {
        if (!FPointSizeSet) return Refuse();
        s.Size = FPointSize;
    } else if (prim == GL_LINES) {
        // A stippled strip keeps its pattern across its segments; separate lines would not.
        if (!FSizeSet || FStipple) return Refuse();
        s.Size = FLineWidth;
    } else {
        // A constant, so that a line width set earlier does not split triangles into different
        // groups.
        s.Size = 1;
        if (FLighting && !FNormalSet) return Refuse();
        s.Normals = FLighting;
    }
    // Vertex order of the primitive as independent points, lines or triangles.
    std::vector<std::uint32_t>& order = FOrder;
    order.clear();
    switch (mode) {
        case GL_POINTS:
        case GL_LINES:
        case GL_TRIANGLES: {
            const std::size_t k = prim == GL_POINTS ? 1 : prim == GL_LINES ? 2 : 3;
            // Vertices short of a full primitive are dropped, as in GL: 7 vertices make two
            // triangles, and the last one is unused.
            for (std::size_t i = 0; i + k <= n; ++i)
                if (i % k == 0)
                    for (std::size_t j = 0; j < k; ++j) order.push_back(static_cast<std::uint32_t>(i + j));
            break;
        }
        case GL_LINE_STRIP:
        case GL_LINE_LOOP:
            // Four vertices give 0 1, 1 2, 2 3. Testing i + 1 < n rather than i < n - 1 keeps the
            // unsigned n from wrapping when it is 0.
            for (std::size_t i = 0; i + 1 < n; ++i) order.insert(order.end(), {std::uint32_t(i), std::uint32_t(i + 1)});
            if (mode == GL_LINE_LOOP && n > 2) order.insert(order.end(), {std::uint32_t(n - 1), 0u});
            break;
        case GL_TRIANGLE_STRIP:
            // Every second triangle of a strip runs the other way round, so its first two vertices
            // are swapped to keep the front side: four vertices give 0 1 2 and 2 1 3.
            for (std::size_t i = 0; i + 2 < n; ++i)
                if (i % 2 == 0)
                    order.insert(order.end(), {std::uint32_t(i), std::uint32_t(i + 1), std::uint32_t(i + 2)});
                else
                    order.insert(order.end(), {std::uint32_t(i + 1), std::uint32_t(i), std::uint32_t(i + 2)});
            break;
        case GL_TRIANGLE_FAN:
        case GL_POLYGON:
            // All triangles share vertex 0: five vertices give 0 1 2, 0 2 3, 0 3 4. This fills a
            // polygon correctly as long as it is convex, which GL asks for anyway.
            for (std::size_t i = 1; i + 1 < n; ++i)
                order.insert(order.end(), {0u, std::uint32_t(i), std::uint32_t(i + 1)});
            break;
        case GL_QUADS:
            for (std::size_t i = 0; i + 4 <= n; i += 4)
                order.insert(order.end(), {std::uint32_t(i), std::uint32_t(i + 1), std::uint32_t(i + 2),
                                           std::uint32_t(i), std::uint32_t(i + 2), std::uint32_t(i + 3)});
            break;
        case GL_QUAD_STRIP:
            // A quad strip names its vertices in pairs, so the outline of the first quad is 0 1 3
            // 2 and splits into 0 1 3 and 0 3 2. The step of 2 lets the next quad share the edge 2
            // 3.
            for (std::size_t i = 0; i + 4 <= n; i += 2)
                order.insert(order.end(), {std::uint32_t(i), std::uint32_t(i + 1), std::uint32_t(i + 3),
                                           std::uint32_t(i), std::uint32_t(i + 3), std::uint32_t(i + 2)});
            break;
        default: return Refuse();
    }
    // Leaves before a pending buffer is taken, so no run of zero indices can arise.
    if (order.empty()) return;
    // Compares with the latest buffer only; equal states further back are brought together by
    // GroupFor in EndItem.
    if (FPendingUsed == 0 || !(FPending[FPendingUsed - 1].State == s)) {
        if (FPendingUsed == FPending.size()) FPending.emplace_back();
        FPending[FPendingUsed].State = s;
        ++FPendingUsed;
    }
    TPending& p = FPending[FPendingUsed - 1];
    const TMat& m = FStack.back();
    const bool moved = m != Identity;
    // Normals go by the inverse transpose of the placement, as GL takes them.
    double nm[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (moved && s.Normals) {
        const double d = Det3(m);
        if (d == 0 || !std::isfinite(d)) return Refuse();
        // Cofactors of the upper 3 x 3 over the determinant: (M^-1)^T, row-major.
        nm[0] = (m[5] * m[10] - m[9] * m[6]) / d;
        nm[1] = -(m[1] * m[10] - m[9] * m[2]) / d;
        nm[2] = (m[1] * m[6] - m[5] * m[2]) / d;
        nm[3] = -(m[4] * m[10] - m[8] * m[6]) / d;
        nm[4] = (m[0] * m[10] - m[8] * m[2]) / d;
        nm[5] = -(m[0] * m[6] - m[4] * m[2]) / d;
        nm[6] = (m[4] * m[9] - m[8] * m[5]) / d;
        nm[7] = -(m[0] * m[9] - m[8] * m[1]) / d;
        nm[8] = (m[0] * m[5] - m[4] * m[1]) / d;
    }
    // Every gathered vertex once, then the primitives as indices into them.
    const auto base = static_cast<std::uint32_t>(p.Positions.size() / 3);
    const std::size_t gathered = FVerts.size() / 3;
    p.Positions.reserve(p.Positions.size() + gathered * 3);
    for (std::size_t i = 0; i < gathered; ++i) {
        const double x = FVerts[i * 3], y = FVerts[i * 3 + 1], z = FVerts[i * 3 + 2];
        if (moved) {
            p.Positions.push_back(static_cast<float>(m[0] * x + m[4] * y + m[8] * z + m[12]));
            p.Positions.push_back(static_cast<float>(m[1] * x + m[5] * y + m[9] * z + m[13]));
            p.Positions.push_back(static_cast<float>(m[2] * x + m[6] * y + m[10] * z + m[14]));
        } else {
            p.Positions.insert(p.Positions.end(),
                               {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
        }
        if (!s.Normals) continue;
        const double a = FNormals[i * 3], b = FNormals[i * 3 + 1], c = FNormals[i * 3 + 2];
        p.Normals.push_back(static_cast<float>(nm[0] * a + nm[1] * b + nm[2] * c));
        p.Normals.push_back(static_cast<float>(nm[3] * a + nm[4] * b + nm[5] * c));
        p.Normals.push_back(static_cast<float>(nm[6] * a + nm[7] * b + nm[8] * c));
    }
    p.Indices.reserve(p.Indices.size() + order.size());
    // Goes from primitive order to gathered vertex to place in the buffer. With base 8 and the
    // sequence 0 1 2 0 2 3, order entry 3 names vertex 0 and is stored as 8.
    for (const std::uint32_t i : order) p.Indices.push_back(base + (FSequence.empty() ? i : FSequence[i]));
}

}  // namespace cvp
