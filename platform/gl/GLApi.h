// The OpenGL calls the engine draws with, as an abstract interface: immediate mode,
// client arrays, the matrix stack, selection names, GLSL shader programs and the few state
// calls around them.
// OpenGLApi drives a real context, GLRecorder records the calls for tests. Drawing code
// reaches the interface of its thread through CurrentGL(); without one, calls go to a
// sink that ignores them (as GL does without a current context).
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <initializer_list>

namespace cvp {

class GLApi {
public:
    virtual ~GLApi() = default;

    // Immediate mode.
    virtual void Begin(GLenum mode) = 0;
    virtual void End() = 0;
    virtual void Vertex3d(double x, double y, double z) = 0;
    virtual void Vertex3dv(const double* v) = 0;
    virtual void Vertex3fv(const float* v) = 0;
    virtual void Normal3fv(const float* v) = 0;
    virtual void Color3f(float r, float g, float b) = 0;
    virtual void Color4f(float r, float g, float b, float a) = 0;

    // Matrix stack.
    virtual void MatrixMode(GLenum mode) = 0;
    virtual void PushMatrix() = 0;
    virtual void PopMatrix() = 0;
    virtual void LoadIdentity() = 0;
    virtual void LoadMatrixd(const double* m) = 0;
    virtual void MultMatrixd(const double* m) = 0;
    virtual void Translated(double x, double y, double z) = 0;
    virtual void Rotated(double angle, double x, double y, double z) = 0;
    virtual void Scaled(double x, double y, double z) = 0;
    virtual void Ortho(double left, double right, double bottom, double top, double zNear, double zFar) = 0;

    // Selection (GL_SELECT render mode and the name stack).
    virtual void SelectBuffer(GLsizei size, GLuint* buffer) = 0;
    // The number of hit records when leaving GL_SELECT, else 0.
    virtual GLint RenderMode(GLenum mode) = 0;
    virtual void InitNames() = 0;
    virtual void LoadName(GLuint name) = 0;
    virtual void PushName(GLuint name) = 0;
    virtual void PopName() = 0;

    // Client arrays.
    virtual void EnableClientState(GLenum array) = 0;
    virtual void DisableClientState(GLenum array) = 0;
    virtual void VertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) = 0;
    virtual void NormalPointer(GLenum type, GLsizei stride, const void* pointer) = 0;
    virtual void DrawArrays(GLenum mode, GLint first, GLsizei count) = 0;
    virtual void DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) = 0;

    // State, frame buffer.
    virtual void Enable(GLenum cap) = 0;
    virtual void Disable(GLenum cap) = 0;
    virtual void LineWidth(float width) = 0;
    virtual void LineStipple(GLint factor, GLushort pattern) = 0;
    virtual void PolygonOffset(float factor, float units) = 0;
    virtual void PointSize(float size) = 0;
    virtual void BlendFunc(GLenum sfactor, GLenum dfactor) = 0;
    virtual void DepthMask(GLboolean flag) = 0;
    virtual void CullFace(GLenum mode) = 0;
    virtual void FrontFace(GLenum mode) = 0;
    virtual void Viewport(GLint x, GLint y, GLsizei width, GLsizei height) = 0;
    virtual void ClearColor(float r, float g, float b, float a) = 0;
    virtual void Clear(GLbitfield mask) = 0;
    virtual void ReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                            void* pixels) = 0;
    virtual void Finish() = 0;
    virtual GLenum GetError() = 0;

    // GLSL shader and program objects (OpenGL 2.0, the core form of GL_ARB_shader_objects).
    virtual GLuint CreateShader(GLenum kind) = 0;
    // One source string of length characters (it need not end with a zero).
    virtual void ShaderSource(GLuint shader, const char* source, GLint length) = 0;
    virtual void CompileShader(GLuint shader) = 0;
    virtual void GetShaderiv(GLuint shader, GLenum pname, GLint* params) = 0;
    virtual void GetShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei* length, char* infoLog) = 0;
    virtual GLuint CreateProgram() = 0;
    virtual void AttachShader(GLuint program, GLuint shader) = 0;
    virtual void LinkProgram(GLuint program) = 0;
    virtual void GetProgramiv(GLuint program, GLenum pname, GLint* params) = 0;
    virtual void GetProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length, char* infoLog) = 0;
    virtual void UseProgram(GLuint program) = 0;

    // Lighting, depth, clip planes, raster text and display lists.
    virtual void DepthFunc(GLenum func) = 0;
    virtual void PolygonMode(GLenum face, GLenum mode) = 0;
    virtual void LogicOp(GLenum opcode) = 0;
    virtual void ClearDepth(double depth) = 0;
    virtual void Hint(GLenum target, GLenum mode) = 0;
    virtual void Lightfv(GLenum light, GLenum pname, const float* params) = 0;
    virtual void LightModeli(GLenum pname, GLint param) = 0;
    virtual void Materialfv(GLenum face, GLenum pname, const float* params) = 0;
    virtual void Materialf(GLenum face, GLenum pname, float param) = 0;
    virtual void ClipPlane(GLenum plane, const double* equation) = 0;
    virtual void RasterPos3d(double x, double y, double z) = 0;
    virtual void Bitmap(GLsizei width, GLsizei height, float xorig, float yorig, float xmove, float ymove,
                        const GLubyte* bitmap) = 0;
    virtual void NewList(GLuint list, GLenum mode) = 0;
    virtual void EndList() = 0;
    virtual void DeleteLists(GLuint list, GLsizei range) = 0;
    virtual void ListBase(GLuint base) = 0;
    virtual void PixelStorei(GLenum pname, GLint param) = 0;
    virtual GLuint GenLists(GLsizei range) = 0;
    // lists: type GL_UNSIGNED_BYTE names (a text), other types as GL defines them.
    virtual void CallLists(GLsizei n, GLenum type, const void* lists) = 0;
    virtual void GetIntegerv(GLenum pname, GLint* data) = 0;
    virtual void GetDoublev(GLenum pname, double* data) = 0;

    // Framebuffer and renderbuffer objects (OpenGL 3.0, the core form of GL_ARB_framebuffer_object).
    virtual void GenFramebuffers(GLsizei n, GLuint* ids) = 0;
    virtual void GenRenderbuffers(GLsizei n, GLuint* ids) = 0;
    virtual GLenum CheckFramebufferStatus(GLenum target) = 0;
    virtual void DeleteFramebuffers(GLsizei n, const GLuint* ids) = 0;
    virtual void BindFramebuffer(GLenum target, GLuint framebuffer) = 0;
    virtual void DeleteRenderbuffers(GLsizei n, const GLuint* ids) = 0;
    virtual void BindRenderbuffer(GLenum target, GLuint renderbuffer) = 0;
    virtual void RenderbufferStorage(GLenum target, GLenum format, GLsizei width, GLsizei height) = 0;
    virtual void RenderbufferStorageMultisample(GLenum target, GLsizei samples, GLenum format, GLsizei width,
                                                GLsizei height) = 0;
    virtual void FramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum rbtarget, GLuint renderbuffer) = 0;
    virtual void BlitFramebuffer(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0,
                                 GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter) = 0;
    virtual void DrawBuffer(GLenum mode) = 0;
    virtual void ReadBuffer(GLenum mode) = 0;
};

// The interface that drawing on this thread goes to.
GLApi& CurrentGL();
// Makes api current for this thread (nullptr restores the ignoring sink); answers the
// previous one (nullptr for the sink). The caller keeps api alive while it is current.
GLApi* SetCurrentGL(GLApi* api);

// Makes an interface current for the life of the scope and restores the previous one.
class GLScope {
public:
    explicit GLScope(GLApi& api) : FPrevious(SetCurrentGL(&api)) {}
    ~GLScope() { SetCurrentGL(FPrevious); }
    GLScope(const GLScope&) = delete;
    GLScope& operator=(const GLScope&) = delete;

private:
    GLApi* FPrevious;
};

// Switches capabilities off (GL_DEPTH_TEST, GL_LIGHTING, ...) for the life of the scope and
// switches on again those that were on: the overlays drawn over a view's picture.
class GLCapsOff {
public:
    GLCapsOff(GLApi& api, std::initializer_list<GLenum> caps);
    ~GLCapsOff();
    GLCapsOff(const GLCapsOff&) = delete;
    GLCapsOff& operator=(const GLCapsOff&) = delete;

private:
    static constexpr int kMost = 4;
    GLApi& FGL;
    GLenum FCaps[kMost] = {};
    bool FWasOn[kMost] = {};
    int FCount = 0;
};

}  // namespace cvp
