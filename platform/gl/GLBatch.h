// Drawing that is captured once and drawn again with a few array calls. TGLBatchCapture is a GLApi
// that takes the calls of one item after another (points, lines and triangles in immediate mode or
// from client arrays, under the model-view stack, with the state they are drawn in: colour, line
// width, point size, face culling and winding, two-sided light, normalising) and refuses an item
// that does anything else or leaves that state changed. TGLBatch holds what the kept items drew,
// grouped by layer and state in item order, each group's vertices once with the primitives as
// indices into them (a vertex that strips, fans, quads or an index array share is transformed once),
// and draws it with one glDrawElements a group, leaving out the layers hidden and the items the
// caller names (drawn by the caller in its own way).
#pragma once

#include "platform/gl/GLApi.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace cvp {

// The state of the frame that items inherit and may read: what a batch was captured under. A batch
// is drawn only under the same state (SameAs).
struct TGLFrameState {
    bool CullFace = false;
    GLint CullFaceMode = GL_BACK;
    GLint FrontFace = GL_CCW;
    GLint TwoSide = 0;
    bool Lighting = false;
    bool Normalize = false;
    bool LineStipple = false;
    std::array<bool, 6> ClipPlanes{};
    // The model-view matrix (column-major) the items are drawn under.
    std::array<double, 16> ModelView{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static TGLFrameState Read(GLApi& gl);
    // The same switches and the same handedness of the model-view matrix.
    bool SameAs(const TGLFrameState& o) const;
};

// The state a primitive of a group is drawn with.
struct TGLBatchState {
    GLenum Primitive = GL_LINES;  // GL_POINTS, GL_LINES or GL_TRIANGLES
    std::int32_t Layer = 0;
    std::array<float, 4> Color{};
    float Size = 1;  // line width or point size
    bool CullFace = false;
    GLint CullFaceMode = GL_BACK;
    GLint FrontFace = GL_CCW;
    GLint TwoSide = 0;
    bool Normalize = false;
    bool Normals = false;  // a normal a vertex (triangles)
    bool operator==(const TGLBatchState& o) const;
};

// An allocator whose values are left unwritten when an array grows by resize, so that room to be
// filled later (by several threads) is not written twice.
template <typename T>
struct TUnwrittenAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = TUnwrittenAllocator<U>;
    };
    TUnwrittenAllocator() = default;
    template <typename U>
    TUnwrittenAllocator(const TUnwrittenAllocator<U>&) noexcept {}
    template <typename U, typename... A>
    void construct(U* p, A&&... a) {
        if constexpr (sizeof...(A) == 0)
            ::new (static_cast<void*>(p)) U;
        else
            ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};
template <typename T>
using TBatchArray = std::vector<T, TUnwrittenAllocator<T>>;

class TGLBatch {
public:
    struct TRun {
        std::int32_t Item;
        std::int32_t First;  // into Indices
        std::int32_t Count;
    };
    struct TGroup {
        TGLBatchState State;
        TBatchArray<float> Positions;        // x y z a vertex
        TBatchArray<float> Normals;          // x y z a vertex, when State.Normals
        TBatchArray<std::uint32_t> Indices;  // the primitives' vertices, in item order
        TBatchArray<TRun> Runs;              // the items' indices, in item order
    };

    explicit TGLBatch(const TGLFrameState& frame) : FFrame(frame) {}
    const TGLFrameState& Frame() const { return FFrame; }
    const std::vector<TGroup>& Groups() const { return FGroups; }
    // The items kept, in capture order.
    const std::vector<std::int32_t>& Items() const { return FItems; }
    // The vertices held (each once, however many primitives share it).
    std::size_t Vertices() const;
    // Adds what parts hold (batches of the same frame state whose items follow this one's, in their
    // order): the batch becomes the one a single capture of all those items would have made. The
    // parts are copied by up to threads threads (the calling one among them).
    void Append(const std::vector<const TGLBatch*>& parts, int threads = 1);

    // Draws the groups of shown layers, without the items skip names (null: none); the frame state
    // the batch was captured under is current and is current again afterwards; the vertex array is
    // enabled. Answers the draw calls made.
    int Draw(GLApi& gl, const std::function<bool(std::int32_t layer)>& layerShown,
             const std::function<bool(std::int32_t item)>* skip) const;

private:
    friend class TGLBatchCapture;
    TGroup& GroupFor(const TGLBatchState& s);

    TGLFrameState FFrame;
    std::vector<TGroup> FGroups;
    std::vector<std::int32_t> FItems;
};

class TGLBatchCapture final : public GLApi {
public:
    explicit TGLBatchCapture(TGLBatch& into);
    ~TGLBatchCapture() override;

    // The calls from now on are the item's, on the layer given.
    void BeginItem(std::int32_t item, std::int32_t layer);
    // Keeps what the item drew when it drew only what a batch holds and left the state as it
    // found it (true); otherwise drops it (false: the item is drawn in its own way).
    bool EndItem();
    // The item cannot be kept (its drawing failed, say).
    void Refuse() { FRefused = true; }

    void Begin(GLenum mode) override;
    void End() override;
    void Vertex3d(double x, double y, double z) override;
    void Vertex3dv(const double* v) override;
    void Vertex3fv(const float* v) override;
    void Normal3fv(const float* v) override;
    void Color3f(float r, float g, float b) override;
    void Color4f(float r, float g, float b, float a) override;
    void MatrixMode(GLenum mode) override;
    void PushMatrix() override;
    void PopMatrix() override;
    void LoadIdentity() override { Refuse(); }
    void LoadMatrixd(const double*) override { Refuse(); }
    void MultMatrixd(const double* m) override;
    void Translated(double x, double y, double z) override;
    void Rotated(double angle, double x, double y, double z) override;
    void Scaled(double x, double y, double z) override;
    void Ortho(double, double, double, double, double, double) override { Refuse(); }
    void SelectBuffer(GLsizei, GLuint*) override { Refuse(); }
    GLint RenderMode(GLenum) override {
        Refuse();
        return 0;
    }
    void InitNames() override { Refuse(); }
    void LoadName(GLuint) override { Refuse(); }
    void PushName(GLuint) override { Refuse(); }
    void PopName() override { Refuse(); }
    void EnableClientState(GLenum array) override;
    void DisableClientState(GLenum array) override;
    void VertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) override;
    void NormalPointer(GLenum type, GLsizei stride, const void* pointer) override;
    void DrawArrays(GLenum mode, GLint first, GLsizei count) override;
    void DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) override;
    void Enable(GLenum cap) override { Switch(cap, true); }
    void Disable(GLenum cap) override { Switch(cap, false); }
    void LineWidth(float width) override;
    void LineStipple(GLint, GLushort) override { FStipplePattern = true; }
    void PolygonOffset(float, float) override { Refuse(); }
    void PointSize(float size) override;
    void BlendFunc(GLenum, GLenum) override { Refuse(); }
    void DepthMask(GLboolean) override { Refuse(); }
    void CullFace(GLenum mode) override { FState.CullFaceMode = static_cast<GLint>(mode); }
    void FrontFace(GLenum mode) override { FState.FrontFace = static_cast<GLint>(mode); }
    void Viewport(GLint, GLint, GLsizei, GLsizei) override { Refuse(); }
    void ClearColor(float, float, float, float) override { Refuse(); }
    void Clear(GLbitfield) override { Refuse(); }
    void ReadPixels(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) override { Refuse(); }
    void Finish() override {}
    GLenum GetError() override { return GL_NO_ERROR; }
    GLuint CreateShader(GLenum) override { return Refused(); }
    void ShaderSource(GLuint, const char*, GLint) override { Refuse(); }
    void CompileShader(GLuint) override { Refuse(); }
    void GetShaderiv(GLuint, GLenum, GLint* params) override { RefuseQuery(params, 1); }
    void GetShaderInfoLog(GLuint, GLsizei, GLsizei* length, char*) override {
        if (length) *length = 0;
        Refuse();
    }
    GLuint CreateProgram() override { return Refused(); }
    void AttachShader(GLuint, GLuint) override { Refuse(); }
    void LinkProgram(GLuint) override { Refuse(); }
    void GetProgramiv(GLuint, GLenum, GLint* params) override { RefuseQuery(params, 1); }
    void GetProgramInfoLog(GLuint, GLsizei, GLsizei* length, char*) override {
        if (length) *length = 0;
        Refuse();
    }
    void UseProgram(GLuint) override { Refuse(); }
    void DepthFunc(GLenum) override { Refuse(); }
    void PolygonMode(GLenum, GLenum) override { Refuse(); }
    void LogicOp(GLenum) override { Refuse(); }
    void ClearDepth(double) override { Refuse(); }
    void Hint(GLenum, GLenum) override { Refuse(); }
    void Lightfv(GLenum, GLenum, const float*) override { Refuse(); }
    void LightModeli(GLenum pname, GLint param) override;
    void Materialfv(GLenum, GLenum, const float*) override { Refuse(); }
    void Materialf(GLenum, GLenum, float) override { Refuse(); }
    void ClipPlane(GLenum, const double*) override { Refuse(); }
    void RasterPos3d(double, double, double) override { Refuse(); }
    void Bitmap(GLsizei, GLsizei, float, float, float, float, const GLubyte*) override { Refuse(); }
    void NewList(GLuint, GLenum) override { Refuse(); }
    void EndList() override { Refuse(); }
    void DeleteLists(GLuint, GLsizei) override { Refuse(); }
    void ListBase(GLuint) override { Refuse(); }
    void PixelStorei(GLenum, GLint) override { Refuse(); }
    GLuint GenLists(GLsizei) override { return Refused(); }
    void CallLists(GLsizei, GLenum, const void*) override { Refuse(); }
    void GetIntegerv(GLenum pname, GLint* data) override;
    void GetDoublev(GLenum pname, double* data) override;
    void GenFramebuffers(GLsizei n, GLuint* ids) override { RefuseQuery(ids, n); }
    void GenRenderbuffers(GLsizei n, GLuint* ids) override { RefuseQuery(ids, n); }
    GLenum CheckFramebufferStatus(GLenum) override { return Refused(); }
    void DeleteFramebuffers(GLsizei, const GLuint*) override { Refuse(); }
    void BindFramebuffer(GLenum, GLuint) override { Refuse(); }
    void DeleteRenderbuffers(GLsizei, const GLuint*) override { Refuse(); }
    void BindRenderbuffer(GLenum, GLuint) override { Refuse(); }
    void RenderbufferStorage(GLenum, GLenum, GLsizei, GLsizei) override { Refuse(); }
    void RenderbufferStorageMultisample(GLenum, GLsizei, GLenum, GLsizei, GLsizei) override { Refuse(); }
    void FramebufferRenderbuffer(GLenum, GLenum, GLenum, GLuint) override { Refuse(); }
    void BlitFramebuffer(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum) override {
        Refuse();
    }
    void DrawBuffer(GLenum) override { Refuse(); }
    void ReadBuffer(GLenum) override { Refuse(); }

private:
    struct TArray {
        bool Enabled = true;
        bool Set = false;
        GLint Size = 3;
        GLenum Type = GL_FLOAT;
        GLsizei Stride = 0;
        const void* Pointer = nullptr;
    };
    GLuint Refused() {
        FRefused = true;
        return 0;
    }
    template <typename T>
    void RefuseQuery(T* out, GLsizei n) {
        if (out)
            for (GLsizei i = 0; i < n; ++i) out[i] = 0;
        FRefused = true;
    }
    void Switch(GLenum cap, bool on);
    void AddVertex(double x, double y, double z);
    bool ArrayVertex(GLint index, double (&p)[3], float (&n)[3]) const;
    // Gathers the array vertex of index (once however often the call names it); false when there
    // is none.
    bool GatherArrayVertex(GLint index);
    // The primitive of mode over the vertices gathered, into the item's groups.
    void Emit(GLenum mode);
    void ResetItem();
    void ClearPending();

    TGLBatch& FBatch;
    std::int32_t FItem = -1;
    bool FRefused = false;
    // The item's state and what it drew so far (kept when the item ends well).
    TGLBatchState FState;
    bool FColorSet = false, FSizeSet = false, FPointSizeSet = false, FStipplePattern = false;
    bool FStipple = false, FLighting = false;
    float FLineWidth = 1, FPointSize = 1;
    float FNormal[3] = {0, 0, 1};
    bool FNormalSet = false;
    GLenum FMatrixMode = GL_MODELVIEW;
    std::vector<std::array<double, 16>> FStack;
    bool FInBegin = false;
    GLenum FMode = GL_POINTS;
    std::vector<double> FVerts;   // x y z, under the stack
    std::vector<float> FNormals;  // x y z a vertex
    // The gathered vertex of each vertex of the primitive in its order, when it names vertices
    // again (an index array); empty: the vertices in their order.
    std::vector<std::uint32_t> FSequence;
    // An array call's gathered vertex of each array index (-1: not yet), over its index range.
    std::vector<std::int32_t> FGathered;
    TArray FVertexArray, FNormalArray;
    struct TPending {
        TGLBatchState State;
        std::vector<float> Positions, Normals;
        std::vector<std::uint32_t> Indices;  // into Positions
    };
    // The item's primitives so far: the first FPendingUsed entries (the others are spare buffers).
    std::vector<TPending> FPending;
    std::size_t FPendingUsed = 0;
    // The vertex order of the primitive being emitted (positions in its vertex sequence).
    std::vector<std::uint32_t> FOrder;
};

}  // namespace cvp
