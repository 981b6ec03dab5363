#include "platform/gl/GLApi.h"

namespace cvp {
namespace {

// Without a current interface every call is ignored.
class NullGLApi final : public GLApi {
public:
    // A new pure virtual call in GLApi needs a body here too, or this class stays abstract and
    // Sink no longer compiles.
    void Begin(GLenum) override {}
    void End() override {}
    void Vertex3d(double, double, double) override {}
    void Vertex3dv(const double*) override {}
    void Vertex3fv(const float*) override {}
    void Normal3fv(const float*) override {}
    void Color3f(float, float, float) override {}
    void Color4f(float, float, float, float) override {}
    void MatrixMode(GLenum) override {}
    void PushMatrix() override {}
    void PopMatrix() override {}
    void LoadIdentity() override {}
    void LoadMatrixd(const double*) override {}
    void MultMatrixd(const double*) override {}
    void Translated(double, double, double) override {}
    void Rotated(double, double, double, double) override {}
    void Scaled(double, double, double) override {}
    void Ortho(double, double, double, double, double, double) override {}
    void SelectBuffer(GLsizei, GLuint*) override {}
    // Zero hit records: picking without an interface finds nothing.
    GLint RenderMode(GLenum) override { return 0; }
    void InitNames() override {}
    void LoadName(GLuint) override {}
    void PushName(GLuint) override {}
    void PopName() override {}
    void EnableClientState(GLenum) override {}
    void DisableClientState(GLenum) override {}
    void VertexPointer(GLint, GLenum, GLsizei, const void*) override {}
    void NormalPointer(GLenum, GLsizei, const void*) override {}
    void DrawArrays(GLenum, GLint, GLsizei) override {}
    void DrawElements(GLenum, GLsizei, GLenum, const void*) override {}
    void Enable(GLenum) override {}
    void Disable(GLenum) override {}
    void LineWidth(float) override {}
    void LineStipple(GLint, GLushort) override {}
    void PolygonOffset(float, float) override {}
    void PointSize(float) override {}
    void BlendFunc(GLenum, GLenum) override {}
    void DepthMask(GLboolean) override {}
    void CullFace(GLenum) override {}
    void FrontFace(GLenum) override {}
    void Viewport(GLint, GLint, GLsizei, GLsizei) override {}
    void ClearColor(float, float, float, float) override {}
    void Clear(GLbitfield) override {}
    // The caller's buffer is left as it was, so its contents mean something only if they were set
    // beforehand.
    void ReadPixels(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) override {}
    void Finish() override {}
    // Code that reads errors until none is left stops at the first call.
    GLenum GetError() override { return GL_NO_ERROR; }
    // Zero is GL's own answer for a shader that could not be created; CreateProgram and GenLists
    // follow the same convention.
    GLuint CreateShader(GLenum) override { return 0; }
    void ShaderSource(GLuint, const char*, GLint) override {}
    void CompileShader(GLuint) override {}
    // params is not written, so a caller that reads the status afterwards gets the value it put
    // there itself.
    void GetShaderiv(GLuint, GLenum, GLint*) override {}
    void GetShaderInfoLog(GLuint, GLsizei, GLsizei*, char*) override {}
    GLuint CreateProgram() override { return 0; }
    void AttachShader(GLuint, GLuint) override {}
    void LinkProgram(GLuint) override {}
    void GetProgramiv(GLuint, GLenum, GLint*) override {}
    void GetProgramInfoLog(GLuint, GLsizei, GLsizei*, char*) override {}
    void UseProgram(GLuint) override {}
    void DepthFunc(GLenum) override {}
    void PolygonMode(GLenum, GLenum) override {}
    void LogicOp(GLenum) override {}
    void ClearDepth(double) override {}
    void Hint(GLenum, GLenum) override {}
    void Lightfv(GLenum, GLenum, const float*) override {}
    void LightModeli(GLenum, GLint) override {}
    void Materialfv(GLenum, GLenum, const float*) override {}
    void Materialf(GLenum, GLenum, float) override {}
    void ClipPlane(GLenum, const double*) override {}
    void RasterPos3d(double, double, double) override {}
    void Bitmap(GLsizei, GLsizei, float, float, float, float, const GLubyte*) override {}
    void NewList(GLuint, GLenum) override {}
    void EndList() override {}
    void DeleteLists(GLuint, GLsizei) override {}
    void ListBase(GLuint) override {}
    void PixelStorei(GLenum, GLint) override {}
    void DeleteFramebuffers(GLsizei, const GLuint*) override {}
    void BindFramebuffer(GLenum, GLuint) override {}
    void DeleteRenderbuffers(GLsizei, const GLuint*) override {}
    void BindRenderbuffer(GLenum, GLuint) override {}
    void RenderbufferStorage(GLenum, GLenum, GLsizei, GLsizei) override {}
    void RenderbufferStorageMultisample(GLenum, GLsizei, GLenum, GLsizei, GLsizei) override {}
    void FramebufferRenderbuffer(GLenum, GLenum, GLenum, GLuint) override {}
    void BlitFramebuffer(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum) override {}
    void DrawBuffer(GLenum) override {}
    void ReadBuffer(GLenum) override {}
    GLuint GenLists(GLsizei) override { return 0; }
    void CallLists(GLsizei, GLenum, const void*) override {}
    void GetIntegerv(GLenum, GLint* data) override {
        // Writes a single 0, which GLCapsOff reads as a capability that is off.
        if (data) *data = 0;
    }
    void GetDoublev(GLenum, double* data) override {
        if (data) *data = 0;
    }
    void GenFramebuffers(GLsizei n, GLuint* ids) override {
        // Zero is never the name of a generated object, and binding it selects the default
        // framebuffer. Each of the n entries is written, so the caller holds no undefined names.
        for (GLsizei i = 0; i < n; ++i) ids[i] = 0;
    }
    void GenRenderbuffers(GLsizei n, GLuint* ids) override {
        for (GLsizei i = 0; i < n; ++i) ids[i] = 0;
    }
    // Zero differs from GL_FRAMEBUFFER_COMPLETE, so a caller that checks completeness sees the
    // framebuffer as unusable.
    GLenum CheckFramebufferStatus(GLenum) override { return 0; }
};

NullGLApi& Sink() {
    // Created at the first use. It has no fields, so the threads can share one object.
    static NullGLApi sink;
    return sink;
}

// Each thread starts with nullptr, the sink; an interface set on one thread is not seen by
// another, so a drawing thread has to set its own.
thread_local GLApi* tCurrent = nullptr;

}  // namespace

GLApi& CurrentGL() { return tCurrent ? *tCurrent : Sink(); }

GLApi* SetCurrentGL(GLApi* api) {
    // The pointer is borrowed and never deleted here. Nested changes must be undone in reverse
    // order, or an older interface comes back too early.
    GLApi* previous = tCurrent;
    tCurrent = api;
    return previous;
}

GLCapsOff::GLCapsOff(GLApi& api, std::initializer_list<GLenum> caps) : FGL(api) {
    for (GLenum cap : caps) {
        // The arrays hold kMost entries; a capability after the fourth is neither recorded nor
        // switched off.
        if (FCount == kMost) break;
        GLint on = 0;
        // Depth test on and lighting off record true and false; both are then disabled, and the
        // destructor enables only the depth test.
        FGL.GetIntegerv(cap, &on);
        FCaps[FCount] = cap;
        FWasOn[FCount++] = on != 0;
    }
    for (int i = 0; i < FCount; ++i) FGL.Disable(FCaps[i]);
}

GLCapsOff::~GLCapsOff() {
    // Uses the interface kept in FGL, which must therefore outlive the scope, even if another one
    // has become current. A capability that was off before is not touched, so one enabled inside
    // the scope stays on.
    for (int i = 0; i < FCount; ++i)
        if (FWasOn[i]) FGL.Enable(FCaps[i]);
}

}  // namespace cvp
