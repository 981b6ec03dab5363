/*
 * Feeds GL calls to a TGLBatchCapture, which turns what an item draws between BeginItem and
 * EndItem into indexed lines or triangles in the groups of a TGLBatch, items of equal state and
 * layer sharing a group. EndItem tells whether the item was taken; a refused one leaves neither
 * vertices nor an entry in Items. The tests read groups and runs directly, or draw the batch into
 * a GLRecorder and look at the recorded calls. Coordinates are mostly compared through Expanded,
 * which follows the indices, so those expectations hold however vertices are shared.
 */
#include <gtest/gtest.h>

#include "platform/gl/GLBatch.h"
#include "platform/gl/GLRecorder.h"

#include <functional>
#include <memory>
#include <tuple>
#include <string>

namespace cvp {
namespace {

// The x y z of each vertex of the group's primitives in their order (from through count of its
// indices; count -1: to the end), and the same of the normals.
std::vector<float> Expanded(const TBatchArray<float>& values, const TGLBatch::TGroup& g, std::size_t from = 0,
                            std::int64_t count = -1) {
    std::vector<float> out;
    // from and count are in indices, not vertices or floats: from 4 with count 6 reads indices 4
    // to 9. The loop also stops at the group's last index, so a run reaching too far gives a short
    // result.
    const std::size_t end = count < 0 ? g.Indices.size() : from + static_cast<std::size_t>(count);
    for (std::size_t k = from; k < end && k < g.Indices.size(); ++k) {
        const std::size_t i = g.Indices[k];
        // Index i needs floats 3i to 3i + 2, so index 4 needs at least 15 of them. If they are not
        // there the whole result is empty, which fails the comparison instead of reading past the
        // array.
        if (3 * i + 2 >= values.size()) return {};
        out.insert(out.end(), values.begin() + static_cast<std::ptrdiff_t>(3 * i),
                   values.begin() + static_cast<std::ptrdiff_t>(3 * i + 3));
    }
    return out;
}
std::vector<float> Positions(const TGLBatch::TGroup& g) { return Expanded(g.Positions, g); }
std::vector<float> Normals(const TGLBatch::TGroup& g) { return Expanded(g.Normals, g); }

TEST(GLBatchCapture, TurnsStripsLoopsAndPlacementsIntoGroupsInItemOrder) {
    TGLBatch batch({});
    TGLBatchCapture c(batch);
    // Item 0: a red strip of two segments, one unit along x.
    c.BeginItem(0, 3);
    c.Color4f(1, 0, 0, 1);
    c.LineWidth(2);
    c.PushMatrix();
    // The matrix is applied while capturing: the strip's first vertex (0, 0, 0) is held as (1, 0,
    // 0). PopMatrix must come before EndItem, since an item that leaves a matrix pushed is
    // refused.
    c.Translated(1, 0, 0);
    // Three vertices of a strip make two separate segments, 0-1 and 1-2, hence four indices.
    c.Begin(GL_LINE_STRIP);
    c.Vertex3d(0, 0, 0);
    c.Vertex3d(1, 0, 0);
    c.Vertex3d(1, 1, 0);
    c.End();
    c.PopMatrix();
    ASSERT_TRUE(c.EndItem());
    // Item 1: the same state, a closed triangle of lines.
    c.BeginItem(1, 3);
    c.Color4f(1, 0, 0, 1);
    c.LineWidth(2);
    // The loop adds the closing segment from the last vertex to the first: three segments, six
    // indices.
    c.Begin(GL_LINE_LOOP);
    c.Vertex3d(0, 0, 0);
    c.Vertex3d(2, 0, 0);
    c.Vertex3d(2, 2, 0);
    c.End();
    ASSERT_TRUE(c.EndItem());
    // Item 2: another colour and another layer; a quad becomes two triangles.
    c.BeginItem(2, 4);
    // The item sets no line width and is still taken, because it draws only triangles. Three
    // colour components leave alpha at 1, as checked below.
    c.Color3f(0, 0, 1);
    c.Begin(GL_QUADS);
    for (const auto& v : {std::array<double, 3>{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}) c.Vertex3dv(v.data());
    c.End();
    ASSERT_TRUE(c.EndItem());

    // Items 0 and 1 agree in colour, width, layer and primitive once strip and loop have become
    // plain lines, so they share a group. Item 2 opens the second.
    ASSERT_EQ(batch.Groups().size(), 2u);
    const TGLBatch::TGroup& lines = batch.Groups()[0];
    EXPECT_EQ(lines.State.Primitive, static_cast<GLenum>(GL_LINES));
    EXPECT_EQ(lines.State.Layer, 3);
    // For lines, Size holds the line width.
    EXPECT_EQ(lines.State.Size, 2.0f);
    EXPECT_EQ(Positions(lines), (std::vector<float>{1, 0, 0, 2, 0, 0, 2, 0, 0, 2, 1, 0,  // the strip, moved
                                                    0, 0, 0, 2, 0, 0, 2, 0, 0, 2, 2, 0, 2, 2, 0, 0, 0, 0}));
    ASSERT_EQ(lines.Runs.size(), 2u);
    EXPECT_EQ(lines.Runs[0].Item, 0);
    EXPECT_EQ(lines.Runs[0].Count, 4);
    EXPECT_EQ(lines.Runs[1].Item, 1);
    // A run counts indices within its group: item 0 has 0 to 3, so item 1 starts at 4.
    EXPECT_EQ(lines.Runs[1].First, 4);
    EXPECT_EQ(lines.Runs[1].Count, 6);
    const TGLBatch::TGroup& quad = batch.Groups()[1];
    EXPECT_EQ(quad.State.Primitive, static_cast<GLenum>(GL_TRIANGLES));
    EXPECT_EQ(quad.State.Layer, 4);
    EXPECT_EQ((quad.State.Color), (std::array<float, 4>{0, 0, 1, 1}));
    // The quad is split along the diagonal from its first corner: corners 0, 1, 2 and then 0, 2,
    // 3.
    EXPECT_EQ(Positions(quad), (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0}));
    EXPECT_EQ(batch.Items(), (std::vector<std::int32_t>{0, 1, 2}));
}

TEST(GLBatchCapture, RefusesWhatABatchCannotHoldAndKeepsTheItemsAfter) {
    struct TCase {
        const char* What;
        std::function<void(GLApi&)> Draw;
    };
    // A line that is taken when drawn alone with a colour and a width, as the second item of the
    // loop below shows. In the cases that use it, the refusal therefore comes from the calls
    // around it.
    auto line = [](GLApi& gl) {
        gl.Begin(GL_LINES);
        gl.Vertex3d(0, 0, 0);
        gl.Vertex3d(1, 0, 0);
        gl.End();
    };
    const std::vector<TCase> cases = {
        {"a colour a vertex",
         [](GLApi& gl) {
             gl.Begin(GL_LINES);
             gl.Vertex3d(0, 0, 0);
             // A group has a single colour in its state, so a primitive whose vertices differ in
             // colour has no group to go to.
             gl.Color4f(0, 1, 0, 1);
             gl.Vertex3d(1, 0, 0);
             gl.End();
         }},
        {"blending",
         [&](GLApi& gl) {
             gl.Enable(GL_BLEND);
             line(gl);
             // Switching blending off again does not save the item: the line was drawn while it
             // was on. The stipple case works the same way.
             gl.Disable(GL_BLEND);
         }},
        {"a stippled line",
         [&](GLApi& gl) {
             gl.Enable(GL_LINE_STIPPLE);
             gl.LineStipple(2, 0xF0F0);
             line(gl);
             gl.Disable(GL_LINE_STIPPLE);
         }},
        {"a selection name",
         [&](GLApi& gl) {
             gl.LoadName(1);
             line(gl);
         }},
        {"a matrix left pushed",
         [&](GLApi& gl) {
             // There is no PopMatrix, so the item would end with another matrix than it began
             // with.
             gl.PushMatrix();
             line(gl);
         }},
        {"culling left on",
         [&](GLApi& gl) {
             // Culling as such can be captured, as a later test does. Here the item is refused
             // because culling is still on when it ends.
             gl.Enable(GL_CULL_FACE);
             line(gl);
         }},
        {"a projection change",
         [&](GLApi& gl) {
             gl.MatrixMode(GL_PROJECTION);
             // Going back to the model-view matrix does not undo the refusal; selecting the
             // projection was enough.
             gl.MatrixMode(GL_MODELVIEW);
             line(gl);
         }},
        {"text",
         [&](GLApi& gl) {
             gl.RasterPos3d(0, 0, 0);
             line(gl);
         }},
        {"an array without a pointer", [](GLApi& gl) { gl.DrawArrays(GL_LINES, 0, 2); }},
        {"an unknown query",
         [&](GLApi& gl) {
             // The capture cannot answer this query, so code that depends on the answer could draw
             // something wrong. A query for GL_CULL_FACE, in contrast, is answered.
             GLint v = 7;
             gl.GetIntegerv(GL_VIEWPORT, &v);
             line(gl);
         }},
    };
    for (const TCase& k : cases) {
        TGLBatch batch({});
        TGLBatchCapture c(batch);
        c.BeginItem(0, 0);
        // Colour and width are set before the case runs, so that their absence cannot be the
        // reason for the refusal.
        c.Color4f(1, 1, 1, 1);
        c.LineWidth(1);
        k.Draw(c);
        EXPECT_FALSE(c.EndItem()) << k.What;
        // Most cases have passed a complete line by now; nothing of it may stay in the batch.
        EXPECT_EQ(batch.Vertices(), 0u) << k.What;
        // The same capture goes on with a good item. What the refused one left behind, such as a
        // pushed matrix or culling switched on, must not reach this one.
        c.BeginItem(1, 0);
        c.Color4f(1, 1, 1, 1);
        c.LineWidth(1);
        line(c);
        EXPECT_TRUE(c.EndItem()) << k.What;
        EXPECT_EQ(batch.Items(), std::vector<std::int32_t>{1}) << k.What;
        EXPECT_EQ(batch.Vertices(), 2u) << k.What;
    }
    // Drawn without a width or a colour of its own, a line would take the last element's.
    TGLBatch batch({});
    TGLBatchCapture c(batch);
    c.BeginItem(0, 0);
    c.Color4f(1, 1, 1, 1);
    line(c);
    EXPECT_FALSE(c.EndItem());
    // Item 1 sets a width but no colour. The colour set in item 0 does not carry over, so this
    // line is refused as well.
    c.BeginItem(1, 0);
    c.LineWidth(1);
    line(c);
    EXPECT_FALSE(c.EndItem());
}

// Many items, two interleaved states: each item's vertices stay where its run says, also past the
// sizes at which a group's arrays grow sixteenfold.
TEST(GLBatchCapture, KeepsEveryVertexOfALargeCaptureAtItsRun) {
    TGLBatch batch({});
    TGLBatchCapture c(batch);
    // Even items are black and odd ones red, which gives two groups of 30000 runs. Each group ends
    // with 120000 indices on 90000 vertices.
    constexpr int Items = 60000;
    for (int i = 0; i < Items; ++i) {
        c.BeginItem(i, 0);
        c.Color4f(i % 2 ? 1.0f : 0.0f, 0, 0, 1);
        c.LineWidth(1);
        c.Begin(GL_LINE_STRIP);
        c.Vertex3d(i, 0, 0);
        c.Vertex3d(i, 1, 0);
        c.Vertex3d(i, 1, 2);
        c.End();
        ASSERT_TRUE(c.EndItem());
    }
    ASSERT_EQ(batch.Groups().size(), 2u);
    std::size_t vertices = 0;
    for (const TGLBatch::TGroup& g : batch.Groups()) {
        ASSERT_EQ(g.Runs.size(), static_cast<std::size_t>(Items / 2));
        vertices += g.Positions.size() / 3;
        for (const TGLBatch::TRun& r : g.Runs) {
            ASSERT_EQ(r.Count, 4);
            // Only odd items are red, so this fails if a run ended up in the group of the other
            // colour.
            ASSERT_EQ(r.Item % 2 == 1, g.State.Color[0] == 1.0f);
            // The item number is its x coordinate, so a run that points at another item's vertices
            // shows at once. Numbers up to 60000 are exact in a float.
            const float x = static_cast<float>(r.Item);
            const std::vector<float> got = Expanded(g.Positions, g, static_cast<std::size_t>(r.First), r.Count);
            ASSERT_EQ(got, (std::vector<float>{x, 0, 0, x, 1, 0, x, 1, 0, x, 1, 2})) << "item " << r.Item;
        }
    }
    // A strip's inner vertex ends one segment and starts the next: held once.
    EXPECT_EQ(vertices, static_cast<std::size_t>(Items) * 3);
}

// What a primitive's vertices share is held once: the quad's and the fan's corners, the vertices an
// index array names again; indices far beyond their number are taken as named. Drawn, each gives
// the same triangles.
TEST(GLBatchCapture, HoldsOnceTheVerticesItsPrimitivesShare) {
    // 5001 vertices, all at the origin except the last, whose x is 7, so that a wrongly resolved
    // index 5000 is seen. The arrays are static so that the lambdas can use them without a
    // capture.
    static std::vector<float> wide(3 * 5001, 0.0f);
    wide[3 * 5000] = 7;
    // The corners go row by row, not around the square. That suits the index case, and the quad
    // case only checks how corners are grouped into triangles.
    static const float square[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    struct TCase {
        const char* What;
        std::function<void(GLApi&)> Draw;
        // Held is the number of vertices stored, while Triangles lists the coordinates after
        // following the indices. A quad holds 4 vertices but lists 6, that is 18 floats.
        std::size_t Held;
        std::vector<float> Triangles;
    };
    const std::vector<TCase> cases = {
        {"a quad",
         [](GLApi& gl) {
             gl.Begin(GL_QUADS);
             for (const float* v = square; v < square + 12; v += 3) gl.Vertex3fv(v);
             gl.End();
         },
         4,
         {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0}},
        {"a fan",
         [](GLApi& gl) {
             gl.Begin(GL_TRIANGLE_FAN);
             // The points are (0, 0), (1, 1), (2, 1) and (3, 1). Both triangles start at the first
             // one: 0, 1, 2 and 0, 2, 3.
             for (const double x : {0.0, 1.0, 2.0, 3.0}) gl.Vertex3d(x, x == 0 ? 0 : 1, 0);
             gl.End();
         },
         4,
         {0, 0, 0, 1, 1, 0, 2, 1, 0, 0, 0, 0, 2, 1, 0, 3, 1, 0}},
        {"an index array naming vertices again",
         [](GLApi& gl) {
             // Six indices name four vertices, 1 and 2 twice each, and four are held.
             static const GLushort idx[] = {0, 1, 2, 2, 1, 3};
             gl.VertexPointer(3, GL_FLOAT, 0, square);
             gl.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, idx);
         },
         4,
         {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0}},
        {"indices far apart",
         [](GLApi& gl) {
             // Three vertices are each named twice, yet six are held: with indices this far apart,
             // every naming gets a vertex of its own. The triangles drawn are the same either way.
             static const GLuint idx[] = {0, 5000, 1, 1, 5000, 0};
             gl.VertexPointer(3, GL_FLOAT, 0, wide.data());
             gl.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, idx);
         },
         6,
         {0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0}},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.What);
        TGLBatch batch({});
        TGLBatchCapture c(batch);
        c.BeginItem(0, 0);
        c.Color4f(1, 1, 1, 1);
        k.Draw(c);
        ASSERT_TRUE(c.EndItem());
        ASSERT_EQ(batch.Groups().size(), 1u);
        const TGLBatch::TGroup& g = batch.Groups()[0];
        EXPECT_EQ(batch.Vertices(), k.Held);
        EXPECT_EQ(Positions(g), k.Triangles);
        GLRecorder gl;
        // Without a layer test and a skip test everything is drawn, and the result is the number
        // of draw calls.
        EXPECT_EQ(batch.Draw(gl, nullptr, nullptr), 1);
        // The recorded arguments are mode, index count and index type; the index pointer is kept
        // apart from them. Three floats of Triangles stand for one index, so 18 floats mean a
        // count of 6.
        EXPECT_EQ(gl.CallsNamed("DrawElements").at(0).Args,
                  (std::vector<double>{GL_TRIANGLES, static_cast<double>(k.Triangles.size() / 3), GL_UNSIGNED_INT}));
    }
}

TEST(GLBatchCapture, TakesClientArraysWithNormalsUnderTheMeshPlacementAndTheCullingAroundThem) {
    TGLFrameState frame;
    // The frame state is what holds around the batch. An item starts from it, and Draw has to
    // return to it after a group that differs.
    frame.Lighting = true;
    frame.TwoSide = 1;
    TGLBatch batch(frame);
    TGLBatchCapture c(batch);
    const float verts[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const GLuint strip[] = {0, 1, 2, 3};
    // A quarter turn about z, then twice as wide along x: normals go by the inverse transpose.
    const double placement[16] = {0, 2, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    c.BeginItem(7, 1);
    c.Color4f(0.5f, 0.5f, 0.5f, 1);
    // Starts at 1 so that the 0 expected below can only come from the capture's answer.
    GLint on = 1;
    c.GetIntegerv(GL_CULL_FACE, &on);
    EXPECT_EQ(on, 0);
    // Two-sided lighting and culling are changed before the draw and set back after it, before
    // EndItem. The group must therefore take the values in force at DrawElements, not those at the
    // end.
    c.LightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    c.CullFace(GL_BACK);
    c.Enable(GL_CULL_FACE);
    c.PushMatrix();
    c.MultMatrixd(placement);
    c.EnableClientState(GL_VERTEX_ARRAY);
    c.EnableClientState(GL_NORMAL_ARRAY);
    c.VertexPointer(3, GL_FLOAT, 0, verts);
    c.NormalPointer(GL_FLOAT, 0, normals);
    c.DrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_INT, strip);
    c.PopMatrix();
    c.Disable(GL_CULL_FACE);
    c.LightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    c.DisableClientState(GL_NORMAL_ARRAY);
    ASSERT_TRUE(c.EndItem());

    ASSERT_EQ(batch.Groups().size(), 1u);
    const TGLBatch::TGroup& g = batch.Groups()[0];
    EXPECT_TRUE(g.State.CullFace);
    EXPECT_EQ(g.State.TwoSide, 0);
    EXPECT_TRUE(g.State.Normals);
    // (x, y) -> (5 - y, 2x); the strip's second triangle is taken as GL takes it (2, 1, 3).
    EXPECT_EQ(Positions(g), (std::vector<float>{5, 0, 0, 5, 2, 0, 4, 0, 0,  //
                                                4, 0, 0, 5, 2, 0, 4, 2, 0}));
    // The strip's four vertices, each held once.
    EXPECT_EQ(g.Positions.size(), 12u);
    // The placement turns and stretches only within the xy plane, so a normal along z is still (0,
    // 0, 1) after the inverse transpose. Six indices give 18 floats.
    const std::vector<float> taken = Normals(g);
    ASSERT_EQ(taken.size(), 18u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(taken[i * 3 + 2], 1.0f);
        EXPECT_FLOAT_EQ(taken[i * 3], 0.0f);
    }

    // Drawn: the group's state around one array draw, and the frame's state after it.
    GLRecorder gl;
    EXPECT_EQ(batch.Draw(gl, nullptr, nullptr), 1);
    const std::vector<std::string> seq = gl.Sequence();
    const std::vector<std::string> want = {
        "EnableClientState", "Enable",       "LightModeli", "Color4f",     "VertexPointer",     "EnableClientState",
        "NormalPointer",     "DrawElements", "Disable",     "LightModeli", "DisableClientState"};
    EXPECT_EQ(seq, want);
    const GLCall draw = gl.CallsNamed("DrawElements").at(0);
    EXPECT_EQ(draw.Args, (std::vector<double>{GL_TRIANGLES, 6, GL_UNSIGNED_INT}));
    // The whole group is drawn, so the pointer is the start of the group's own index array, not a
    // copy. The batch has to outlive the draw.
    EXPECT_EQ(draw.Pointer, g.Indices.data());
}

TEST(GLBatch, DrawsAGroupInOneCallLeavingOutHiddenLayersAndNamedItems) {
    TGLBatch batch({});
    TGLBatchCapture c(batch);
    for (std::int32_t item = 0; item < 5; ++item) {
        // Items 0 to 3 lie on layer 1 and item 4 on layer 9. The layer is part of the state, so
        // there are two groups although colour and width agree.
        c.BeginItem(item, item == 4 ? 9 : 1);
        c.Color4f(1, 1, 1, 1);
        c.LineWidth(1);
        c.Begin(GL_LINES);
        c.Vertex3d(item, 0, 0);
        c.Vertex3d(item, 1, 0);
        c.End();
        ASSERT_TRUE(c.EndItem());
    }
    GLRecorder gl;
    EXPECT_EQ(batch.Draw(gl, nullptr, nullptr), 2);
    // Drops the two unfiltered draws, so that only the filtered ones are examined below.
    gl.ClearCalls();
    const std::function<bool(std::int32_t)> shown = [](std::int32_t layer) { return layer != 9; };
    const std::function<bool(std::int32_t)> skip = [](std::int32_t item) { return item == 1 || item == 2; };
    // The first function names layers to draw, the second items to leave out. Layer 9 drops out
    // whole; in the other group items 1 and 2 take away indices 2 to 5, which leaves two calls,
    // for 0 to 1 and 6 to 7.
    EXPECT_EQ(batch.Draw(gl, shown, &skip), 2);
    // Each draw: the first index and the count of indices.
    const std::uint32_t* indices = batch.Groups().at(0).Indices.data();
    std::vector<std::vector<double>> draws;
    for (const GLCall& call : gl.CallsNamed("DrawElements")) {
        ASSERT_EQ(call.Args.at(2), GL_UNSIGNED_INT);
        // Reordered to mode, first index and count. The difference from the start of the group's
        // array turns the pointer into an index: item 3 starts at 3 * 2 = 6.
        draws.push_back({call.Args.at(0),
                         static_cast<double>(static_cast<const std::uint32_t*>(call.Pointer) - indices),
                         call.Args.at(1)});
    }
    EXPECT_EQ(draws, (std::vector<std::vector<double>>{{GL_LINES, 0, 2}, {GL_LINES, 6, 2}}));
}

// Item k of a mixed sequence: lines of three colours (one colour only in the last stretch), a
// strip that shares vertices, a shaded quad with normals under a placement, and every seventh
// item refused.
void DrawItem(TGLBatchCapture& c, std::int32_t k) {
    c.BeginItem(k, k % 2);
    // Below 40 the shade is 0, 1/3 or 2/3; from 40 on it is 1, a value not met before. These items
    // therefore open new groups late in the sequence.
    const float shade = static_cast<float>(k >= 40 ? 3 : k % 3) / 3.0f;
    c.Color4f(shade, 1 - shade, 0.5f, 1);
    c.LineWidth(static_cast<float>(1 + k % 2));
    if (k % 5 == 4) {
        c.PushMatrix();
        c.Translated(k, 0, 0);
        const float up[3] = {0, 0, 1};
        c.Normal3fv(up);
        c.Begin(GL_QUADS);
        for (const auto& v : {std::array<double, 3>{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}) c.Vertex3dv(v.data());
        c.End();
        c.PopMatrix();
    } else {
        // The same four vertices make three segments as a strip and two as separate lines, so
        // index counts differ between items while vertices are shared only in strips.
        c.Begin(k % 3 == 0 ? GL_LINE_STRIP : GL_LINES);
        c.Vertex3d(k, 0, 0);
        c.Vertex3d(k, 1, 0);
        c.Vertex3d(k + 1, 1, 0);
        c.Vertex3d(k + 1, 2, 0);
        c.End();
    }
    // Refused after drawing, so its vertices have to be taken back out: items 6, 13, 20, 27, 34,
    // 41 and 48. EndItem's result is ignored because refusal is expected here.
    if (k % 7 == 6) c.Refuse();
    c.EndItem();
}

// Stretches of items captured apart and appended in their order make the batch one capture of
// all of them makes: groups in the order of their first item, vertices, indices and runs.
TEST(GLBatch, AppendedStretchesEqualOneCapture) {
    constexpr std::int32_t Items = 50;
    TGLBatch whole({});
    {
        TGLBatchCapture c(whole);
        for (std::int32_t k = 0; k < Items; ++k) DrawItem(c, k);
    }
    // The numbers are borders: part p holds the items from cuts[p] up to, but not including,
    // cuts[p + 1]. The second row has a part of a single item, the third an empty one in the
    // middle.
    for (const std::vector<std::int32_t>& cuts :
         {std::vector<std::int32_t>{0, 17, 33, Items}, std::vector<std::int32_t>{0, 1, 45, Items},
          std::vector<std::int32_t>{0, 25, 25, Items}}) {
        std::vector<std::unique_ptr<TGLBatch>> parts;
        for (std::size_t p = 0; p + 1 < cuts.size(); ++p) {
            parts.push_back(std::make_unique<TGLBatch>(TGLFrameState{}));
            TGLBatchCapture c(*parts.back());
            for (std::int32_t k = cuts[p]; k < cuts[p + 1]; ++k) DrawItem(c, k);
        }
        std::vector<const TGLBatch*> later;
        for (std::size_t p = 1; p < parts.size(); ++p) later.push_back(parts[p].get());
        TGLBatch& joined = *parts.front();
        // The first part receives the others, in the order of the list; they must be in item order
        // for the result to match the single capture.
        joined.Append(later);
        SCOPED_TRACE("cut at " + std::to_string(cuts[1]) + ", " + std::to_string(cuts[2]));
        EXPECT_EQ(joined.Items(), whole.Items());
        ASSERT_EQ(joined.Groups().size(), whole.Groups().size());
        for (std::size_t g = 0; g < whole.Groups().size(); ++g) {
            const TGLBatch::TGroup &a = joined.Groups()[g], &b = whole.Groups()[g];
            EXPECT_TRUE(a.State == b.State) << g;
            EXPECT_EQ(a.Positions, b.Positions) << g;
            EXPECT_EQ(a.Normals, b.Normals) << g;
            // Indices count from the start of the group's vertices, so appended ones must be
            // shifted. If the group already has 8 vertices, an index 2 from a later part has to
            // become 10; First in the runs shifts likewise, by indices.
            EXPECT_EQ(a.Indices, b.Indices) << g;
            ASSERT_EQ(a.Runs.size(), b.Runs.size()) << g;
            for (std::size_t r = 0; r < a.Runs.size(); ++r)
                EXPECT_EQ(std::tie(a.Runs[r].Item, a.Runs[r].First, a.Runs[r].Count),
                          std::tie(b.Runs[r].Item, b.Runs[r].First, b.Runs[r].Count))
                    << g << " " << r;
        }
    }
    // the fixture holds what it is meant to: several groups, one first met in the last stretch
    EXPECT_GE(whole.Groups().size(), 6u);
    // Seven of the 50 items are refused, so the list is shorter than the sequence; otherwise
    // refusal would go untested here.
    EXPECT_LT(whole.Items().size(), static_cast<std::size_t>(Items));
}

}  // namespace
}  // namespace cvp
