// Frames of a view on the software renderer (run under Xvfb): a full paint and an orbit step of a
// scene of about 1 000 000 triangles (spheres from engine/solids) and of 100 000 line primitives,
// and the latency of a click pick in the triangle scene. Each beside its baseline in the same run:
// one glDrawArrays of the same triangles (or lines) with a clear, the least a frame of them costs.
#include <benchmark/benchmark.h>

#include "engine/app/document/PLFile.h"
#include "engine/elements/PLLine.h"
#include "engine/solids/PG_Sphere.h"
#include "engine/views/ViewRenderer.h"
#include "platform/gl/OpenGLApi.h"
#include "engine/views/FormViewPort.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace cvp {
namespace {

constexpr int W = 800, H = 600;
// Points per latitude circle of each sphere; 64 gives 64 x 32 x 2 triangles.
constexpr int SphereLod = 64;
constexpr int TriangleTarget = 1000000;
constexpr int LineCount = 100000;
constexpr int MaxSolids = 4096;

// The views' own surface format on an offscreen surface, drawing into a framebuffer object.
QGuiApplication& GuiApp() {
    static int argc = 1;
    static char name[] = "bench-views";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

struct TBenchContext {
    TBenchContext() {
        surface.setFormat(ViewSurfaceFormat(false));
        surface.create();
        context.setFormat(ViewSurfaceFormat(false));
        if (!context.create() || !context.makeCurrent(&surface)) std::abort();
        fbo = std::make_unique<QOpenGLFramebufferObject>(W, H, QOpenGLFramebufferObject::CombinedDepthStencil);
        fbo->bind();
    }
    QGuiApplication& app = GuiApp();  // before the surface and the context
    QOffscreenSurface surface;
    QOpenGLContext context;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    OpenGLApi gl;
};

TBenchContext& Context() {
    static TBenchContext c;
    return c;
}

int TrianglesOf(const TP_RenderMesh& m) {
    int n = 0;
    for (const auto& p : m.rpa) {
        const int v = p->ia ? p->ia->Count() : (p->va ? p->va->Count() / 3 : 0);
        switch (p->pmode) {
            case GL_TRIANGLES: n += v / 3; break;
            case GL_QUADS: n += v / 2; break;
            case GL_TRIANGLE_STRIP:
            case GL_TRIANGLE_FAN:
            case GL_QUAD_STRIP: n += std::max(0, v - 2); break;
            default: break;
        }
    }
    return n;
}

// Spheres on a grid, each with its render mesh, and the same triangles in one flat array.
struct TSphereScene {
    TVOManager pool;
    std::vector<std::unique_ptr<TP_3DGeometry>> solids;
    std::vector<float> flat;  // x, y, z per vertex
    // The spheres' own triangles merged: positions and normals in model coordinates, indices
    // of GL_TRIANGLES.
    std::vector<float> mergedV, mergedN;
    std::vector<std::uint32_t> mergedI;
    int triangles = 0;
    void Merge(const TP_RenderMesh& m);
    TSphereScene() {
        pool.rms = {rmShaded};
        for (int k = 0; triangles < TriangleTarget && k < MaxSolids; ++k) {
            const double x = (k % 16) * 3.0 - 24, y = (k / 16) * 3.0 - 24;
            auto s = TPG_Sphere::Sphere({x, y, 0}, 1.2, true);
            auto m = s->PrepareRenderMesh(pool, SphereLod, 0, 0, 0, false);
            if (!m) break;
            triangles += TrianglesOf(*m);
            Merge(*m);
            solids.push_back(std::move(s));
        }
        // One array of as many triangles for the baseline.
        flat.reserve(static_cast<std::size_t>(triangles) * 9);
        for (int t = 0; t < triangles; ++t) {
            const float x = static_cast<float>((t % 1000) * 0.05 - 25), y = static_cast<float>((t / 1000) * 0.05 - 25);
            const float v[9] = {x, y, 0, x + 0.05f, y, 0, x, y + 0.05f, 0};
            flat.insert(flat.end(), v, v + 9);
        }
    }
};

void TSphereScene::Merge(const TP_RenderMesh& m) {
    for (const auto& p : m.rpa) {
        if (p->rmode != rmShaded || !p->va || !p->na || !p->ia || p->pmode != GL_TRIANGLE_STRIP) continue;
        const auto base = static_cast<std::uint32_t>(mergedV.size() / 3);
        const auto* v = static_cast<const float*>(p->va->Data());
        const auto* n = static_cast<const float*>(p->na->Data());
        const TMatrix4x4D& t = m.tm;
        for (int i = 0; i < p->va->Count() / 3; ++i) {
            const double x = v[3 * i], y = v[3 * i + 1], z = v[3 * i + 2];
            for (int r = 0; r < 3; ++r) {
                mergedV.push_back(static_cast<float>(t[r] * x + t[4 + r] * y + t[8 + r] * z + t[12 + r]));
                mergedN.push_back(n[3 * i + r]);
            }
        }
        std::vector<std::uint32_t> strip(static_cast<std::size_t>(p->ia->Count()));
        for (std::size_t i = 0; i < strip.size(); ++i)
            strip[i] = p->ia->Mode() == GL_UNSIGNED_SHORT ? static_cast<const std::uint16_t*>(p->ia->Data())[i]
                                                          : static_cast<const std::uint32_t*>(p->ia->Data())[i];
        for (std::size_t i = 2; i < strip.size(); ++i) {
            const bool odd = (i % 2) != 0;
            mergedI.insert(mergedI.end(),
                           {base + strip[odd ? i - 1 : i - 2], base + strip[odd ? i - 2 : i - 1], base + strip[i]});
        }
    }
}

TSphereScene& Spheres() {
    static TSphereScene s;
    return s;
}

// 100 000 line segments, each drawn as its own GL_LINES primitive through our GL interface, the
// way a line element draws itself.
struct TLineScene {
    std::vector<float> flat;
    TLineScene() {
        for (int i = 0; i < LineCount; ++i) {
            const double x = (i % 400) * 0.12 - 24, y = (i / 400) * 0.19 - 24;
            const float v[6] = {static_cast<float>(x),       static_cast<float>(y),        0,
                                static_cast<float>(x + 0.1), static_cast<float>(y + 0.15), 0};
            flat.insert(flat.end(), v, v + 6);
        }
    }
};

TLineScene& Lines() {
    static TLineScene s;
    return s;
}

// The same segments as line elements of a drawing document, drawn through its display list with
// the application's default render settings.
struct TLineDocument {
    TPLFile file{ft2D};
    TRenderSettings rs;
    TLineDocument() {
        rs.Aspects = 1;  // a default TRenderSettings draws no aspect, hence nothing
        rs.Lod = 1;
        rs.Scale = 1;
        rs.GeometryTolerance = 5;
        const std::vector<float>& f = Lines().flat;
        for (std::size_t i = 0; i < f.size(); i += 6) {
            std::unique_ptr<TPLElement> e =
                std::make_unique<TPLLine>(f[i], f[i + 1], f[i + 2], f[i + 3], f[i + 4], f[i + 5]);
            file.RegisterElement(e);
        }
    }
};

TLineDocument& LineDocument() {
    static TLineDocument d;
    return d;
}

// A view of the scene: parallel, 3D, seen from an angle.
struct TBenchView {
    TViewCamera cam;
    TViewRenderer renderer{cam, Context().gl};
    explicit TBenchView(TViewDrawProcedure dp) {
        GLint fbo = 0;
        Context().gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
        renderer.DefaultFramebuffer = [fbo] { return static_cast<GLuint>(fbo); };
        cam.FViewOptions.ShowAxes = false;
        cam.Resize({0, 0, W, H}, W, H);
        cam.IsReady = true;
        cam.AnimateRotation = false;
        renderer.Init();
        renderer.Resize();
        renderer.ViewDrawProcedure = std::move(dp);
        cam.FitRange({-26, -26, -2, 26, 26, 2}, true);
        cam.RotateToOrientation(voIso, 0, 0);
    }
    ~TBenchView() { renderer.Release(); }
};

TViewInfo DrawSpheres(TViewOptions&) {
    for (const auto& s : Spheres().solids) s->Draw(false, true, false, 0, false);
    return {static_cast<std::int32_t>(Spheres().solids.size()), Spheres().triangles};
}

TViewInfo DrawLines(TViewOptions&) {
    GLApi& gl = CurrentGL();
    const std::vector<float>& f = Lines().flat;
    gl.Color4f(1, 1, 1, 1);
    for (std::size_t i = 0; i < f.size(); i += 6) {
        gl.Begin(GL_LINES);
        gl.Vertex3fv(&f[i]);
        gl.Vertex3fv(&f[i + 3]);
        gl.End();
    }
    return {LineCount, 0};
}

void Finish(benchmark::State& state, double primitives) {
    Context().gl.Finish();
    state.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["primitives"] = primitives;
}

// The baseline of a scene: the view's empty paint, then one glDrawArrays of its flat vertices.
void DrawArraysBaseline(benchmark::State& state, const std::vector<float>& flat, GLenum mode, double primitives) {
    OpenGLApi& gl = Context().gl;
    TBenchView v([](TViewOptions&) { return TViewInfo{}; });
    for (auto _ : state) {
        v.renderer.Paint();
        gl.EnableClientState(GL_VERTEX_ARRAY);
        gl.VertexPointer(3, GL_FLOAT, 0, flat.data());
        gl.DrawArrays(mode, 0, static_cast<GLsizei>(flat.size() / 3));
        gl.DisableClientState(GL_VERTEX_ARRAY);
        gl.Finish();
    }
    Finish(state, primitives);
}

void BM_Baseline_DrawArraysTriangles(benchmark::State& state) {
    DrawArraysBaseline(state, Spheres().flat, GL_TRIANGLES, Spheres().triangles);
}

// The spheres' triangles in one vertex, normal and index buffer object: one glDrawElements per
// frame, the least the same shaded triangles cost; with argument 1 drawn as closed bodies (back
// faces culled, one-sided light), with 0 in the view's state (two-sided light, no culling).
void BM_Baseline_BufferTriangles(benchmark::State& state) {
    OpenGLApi& gl = Context().gl;
    QOpenGLExtraFunctions& f = *Context().context.extraFunctions();
    const TSphereScene& sc = Spheres();
    GLuint b[3] = {};
    f.glGenBuffers(3, b);
    f.glBindBuffer(GL_ARRAY_BUFFER, b[0]);
    f.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sc.mergedV.size() * sizeof(float)), sc.mergedV.data(),
                   GL_STATIC_DRAW);
    f.glBindBuffer(GL_ARRAY_BUFFER, b[1]);
    f.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sc.mergedN.size() * sizeof(float)), sc.mergedN.data(),
                   GL_STATIC_DRAW);
    f.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b[2]);
    f.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sc.mergedI.size() * sizeof(std::uint32_t)),
                   sc.mergedI.data(), GL_STATIC_DRAW);
    f.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    f.glBindBuffer(GL_ARRAY_BUFFER, 0);
    TBenchView v([&](TViewOptions&) {
        gl.Color4f(0.8f, 0.8f, 0.8f, 1);
        const bool outside = state.range(0) != 0;
        if (outside) {
            gl.LightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
            gl.CullFace(GL_BACK);
            gl.Enable(GL_CULL_FACE);
        }
        gl.EnableClientState(GL_VERTEX_ARRAY);
        gl.EnableClientState(GL_NORMAL_ARRAY);
        f.glBindBuffer(GL_ARRAY_BUFFER, b[1]);
        gl.NormalPointer(GL_FLOAT, 0, nullptr);
        f.glBindBuffer(GL_ARRAY_BUFFER, b[0]);
        gl.VertexPointer(3, GL_FLOAT, 0, nullptr);
        f.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b[2]);
        gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(sc.mergedI.size()), GL_UNSIGNED_INT, nullptr);
        f.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        f.glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl.DisableClientState(GL_NORMAL_ARRAY);
        gl.DisableClientState(GL_VERTEX_ARRAY);
        if (outside) {
            gl.Disable(GL_CULL_FACE);
            gl.LightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
        }
        return TViewInfo{1, sc.triangles};
    });
    for (auto _ : state) {
        v.renderer.Paint();
        gl.Finish();
    }
    f.glDeleteBuffers(3, b);
    Finish(state, sc.triangles);
}

void BM_FullPaint_Triangles(benchmark::State& state) {
    TBenchView v(DrawSpheres);
    for (auto _ : state) {
        v.renderer.Paint();
        Context().gl.Finish();
    }
    Finish(state, Spheres().triangles);
}

void BM_Orbit_Triangles(benchmark::State& state) {
    TBenchView v(DrawSpheres);
    v.cam.OnPaint = [&] { v.renderer.Paint(); };
    v.cam.SetNavigation(vnRotating);
    v.cam.last_x = 400;
    v.cam.last_y = 300;
    int x = 400;
    for (auto _ : state) {
        v.cam.MouseMove({}, ++x, 300);
        Context().gl.Finish();
    }
    Finish(state, Spheres().triangles);
}

void BM_Pick_Triangles(benchmark::State& state) {
    TBenchView v(DrawSpheres);
    v.renderer.Paint();
    for (auto _ : state) benchmark::DoNotOptimize(v.renderer.SimpleSelect(W / 2, H / 2, false));
    state.counters["primitives"] = Spheres().triangles;
}

void BM_Baseline_DrawArraysLines(benchmark::State& state) {
    DrawArraysBaseline(state, Lines().flat, GL_LINES, LineCount);
}

void BM_FullPaint_Lines(benchmark::State& state) {
    TBenchView v(DrawLines);
    v.cam.FViewOptions.Mode = false;
    for (auto _ : state) {
        v.renderer.Paint();
        Context().gl.Finish();
    }
    Finish(state, LineCount);
}

// Pixels of the frame that differ from the background (the content drew something).
std::int64_t DrawnPixels() {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(W) * H * 4);
    Context().gl.ReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    std::int64_t n = 0;
    for (std::size_t i = 0; i < px.size(); i += 4) n += px[i] + px[i + 1] + px[i + 2] > 0 ? 1 : 0;
    return n;
}

void BM_FullPaint_LineElements(benchmark::State& state) {
    TLineDocument& d = LineDocument();
    TBenchView v([&](TViewOptions& vo) { return d.file.Draw(d.rs, vo, false); });
    v.cam.FViewOptions.Mode = false;
    v.cam.FoneColor = {0, 0, 0, 1};
    for (auto _ : state) {
        v.renderer.Paint();
        Context().gl.Finish();
    }
    state.counters["drawn_pixels"] = static_cast<double>(DrawnPixels());
    Finish(state, LineCount);
}

void BM_Orbit_Lines(benchmark::State& state) {
    TBenchView v(DrawLines);
    v.cam.FViewOptions.Mode = false;
    v.cam.OnPaint = [&] { v.renderer.Paint(); };
    v.cam.SetNavigation(vnRotating);
    v.cam.last_x = 400;
    v.cam.last_y = 300;
    int x = 400;
    for (auto _ : state) {
        v.cam.MouseMove({}, ++x, 300);
        Context().gl.Finish();
    }
    Finish(state, LineCount);
}

BENCHMARK(BM_Baseline_DrawArraysTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Baseline_BufferTriangles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullPaint_Triangles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Orbit_Triangles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pick_Triangles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Baseline_DrawArraysLines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullPaint_Lines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullPaint_LineElements)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Orbit_Lines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace cvp
