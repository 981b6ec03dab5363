// GLApi over the OpenGL library: every call goes to the context current on the thread
// (made current by the caller, for instance through Qt's QOpenGLContext).
#pragma once

#include "platform/gl/GLApi.h"

namespace cvp {

// Holds no state of its own: the methods forward their arguments to the library function of the
// same name, so the state seen through one object is that of the current context and two objects
// on one thread act on the same state. A context has to be current before the first call. Errors
// are not turned into exceptions; they wait in the context until GetError reads them.
class OpenGLApi final : public GLApi {
public:
    void Begin(GLenum mode) override;
    void End() override;
    void Vertex3d(double x, double y, double z) override;
    void Vertex3dv(const double* v) override;
    void Vertex3fv(const float* v) override;
    void Normal3fv(const float* v) override;
    void Color3f(float r, float g, float b) override;
    void Color4f(float r, float g, float b, float a) override;
    void MatrixMode(GLenum mode) override;
    // Copies the top of the stack chosen by MatrixMode. Each push needs a PopMatrix in the same
    // matrix mode; the projection stack may be only two deep.
    void PushMatrix() override;
    void PopMatrix() override;
    void LoadIdentity() override;
    void LoadMatrixd(const double* m) override;
    // Multiplies on the right of the current matrix, column-major like LoadMatrixd. The transform
    // given last therefore acts on the vertices first: Translated followed by Rotated turns the
    // object in place and then moves it.
    void MultMatrixd(const double* m) override;
    void Translated(double x, double y, double z) override;
    // The angle is in degrees, counter-clockwise about the axis (x, y, z).
    void Rotated(double angle, double x, double y, double z) override;
    void Scaled(double x, double y, double z) override;
    void Ortho(double left, double right, double bottom, double top, double zNear, double zFar) override;
    void SelectBuffer(GLsizei size, GLuint* buffer) override;
    GLint RenderMode(GLenum mode) override;
    void InitNames() override;
    // Replaces the top of the name stack, so it needs a PushName after InitNames; on an empty
    // stack it records an error. Outside selection mode name calls are ignored.
    void LoadName(GLuint name) override;
    void PushName(GLuint name) override;
    void PopName() override;
    void EnableClientState(GLenum array) override;
    void DisableClientState(GLenum array) override;
    void VertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) override;
    void NormalPointer(GLenum type, GLsizei stride, const void* pointer) override;
    void DrawArrays(GLenum mode, GLint first, GLsizei count) override;
    void DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) override;
    void Enable(GLenum cap) override;
    void Disable(GLenum cap) override;
    void LineWidth(float width) override;
    void LineStipple(GLint factor, GLushort pattern) override;
    // Takes effect only while the matching capability, for instance GL_POLYGON_OFFSET_FILL, is
    // enabled.
    void PolygonOffset(float factor, float units) override;
    void PointSize(float size) override;
    void BlendFunc(GLenum sfactor, GLenum dfactor) override;
    void DepthMask(GLboolean flag) override;
    void CullFace(GLenum mode) override;
    void FrontFace(GLenum mode) override;
    void Viewport(GLint x, GLint y, GLsizei width, GLsizei height) override;
    void ClearColor(float r, float g, float b, float a) override;
    void Clear(GLbitfield mask) override;
    void ReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels) override;
    void Finish() override;
    GLenum GetError() override;
    GLuint CreateShader(GLenum kind) override;
    void ShaderSource(GLuint shader, const char* source, GLint length) override;
    void CompileShader(GLuint shader) override;
    void GetShaderiv(GLuint shader, GLenum pname, GLint* params) override;
    void GetShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei* length, char* infoLog) override;
    GLuint CreateProgram() override;
    // The program keeps an attached shader alive: one deleted while attached is freed only after
    // it is detached or the program is gone.
    void AttachShader(GLuint program, GLuint shader) override;
    void LinkProgram(GLuint program) override;
    void GetProgramiv(GLuint program, GLenum pname, GLint* params) override;
    void GetProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length, char* infoLog) override;
    void UseProgram(GLuint program) override;
    void DepthFunc(GLenum func) override;
    void PolygonMode(GLenum face, GLenum mode) override;
    void LogicOp(GLenum opcode) override;
    void ClearDepth(double depth) override;
    void Hint(GLenum target, GLenum mode) override;
    void Lightfv(GLenum light, GLenum pname, const float* params) override;
    void LightModeli(GLenum pname, GLint param) override;
    void Materialfv(GLenum face, GLenum pname, const float* params) override;
    void Materialf(GLenum face, GLenum pname, float param) override;
    void ClipPlane(GLenum plane, const double* equation) override;
    void RasterPos3d(double x, double y, double z) override;
    void Bitmap(GLsizei width, GLsizei height, float xorig, float yorig, float xmove, float ymove,
                const GLubyte* bitmap) override;
    // Calls made until EndList are recorded in the list. Client array data is read while
    // recording, so a list does not depend on the arrays afterwards.
    void NewList(GLuint list, GLenum mode) override;
    void EndList() override;
    // Frees the names from list to list + range - 1; names with no list behind them are ignored.
    void DeleteLists(GLuint list, GLsizei range) override;
    void ListBase(GLuint base) override;
    void PixelStorei(GLenum pname, GLint param) override;
    void DeleteFramebuffers(GLsizei n, const GLuint* ids) override;
    void BindFramebuffer(GLenum target, GLuint framebuffer) override;
    void DeleteRenderbuffers(GLsizei n, const GLuint* ids) override;
    void BindRenderbuffer(GLenum target, GLuint renderbuffer) override;
    void RenderbufferStorage(GLenum target, GLenum format, GLsizei width, GLsizei height) override;
    // Attachments of one framebuffer need matching sample counts, otherwise CheckFramebufferStatus
    // does not report GL_FRAMEBUFFER_COMPLETE.
    void RenderbufferStorageMultisample(GLenum target, GLsizei samples, GLenum format, GLsizei width,
                                        GLsizei height) override;
    void FramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum rbtarget, GLuint renderbuffer) override;
    void BlitFramebuffer(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1,
                         GLint dstY1, GLbitfield mask, GLenum filter) override;
    void DrawBuffer(GLenum mode) override;
    void ReadBuffer(GLenum mode) override;
    GLuint GenLists(GLsizei range) override;
    void CallLists(GLsizei n, GLenum type, const void* lists) override;
    // Writes as many values as pname has, for instance four for GL_VIEWPORT, so the array has to
    // be large enough.
    void GetIntegerv(GLenum pname, GLint* data) override;
    void GetDoublev(GLenum pname, double* data) override;
    void GenFramebuffers(GLsizei n, GLuint* ids) override;
    void GenRenderbuffers(GLsizei n, GLuint* ids) override;
    GLenum CheckFramebufferStatus(GLenum target) override;
};

}  // namespace cvp
