// The GL 2.0 entry points are exported by libGL (libglvnd dispatches them to the driver of
// the current context).
#define GL_GLEXT_PROTOTYPES 1
#include "platform/gl/OpenGLApi.h"

#include <GL/glext.h>

namespace cvp {

// Between Begin and End the library accepts only calls that set vertex data, such as Vertex3d,
// Normal3fv, Color3f or Materialfv. A state change such as Enable in between records
// GL_INVALID_OPERATION and has no effect.
void OpenGLApi::Begin(GLenum mode) { glBegin(mode); }
void OpenGLApi::End() { glEnd(); }
// The vertex takes the normal and colour that are current at this moment, so Normal3fv and Color3f
// have to come before it.
void OpenGLApi::Vertex3d(double x, double y, double z) { glVertex3d(x, y, z); }
void OpenGLApi::Vertex3dv(const double* v) { glVertex3dv(v); }
void OpenGLApi::Vertex3fv(const float* v) { glVertex3fv(v); }
void OpenGLApi::Normal3fv(const float* v) { glNormal3fv(v); }
void OpenGLApi::Color3f(float r, float g, float b) { glColor3f(r, g, b); }
void OpenGLApi::Color4f(float r, float g, float b, float a) { glColor4f(r, g, b, a); }
void OpenGLApi::MatrixMode(GLenum mode) { glMatrixMode(mode); }
void OpenGLApi::PushMatrix() { glPushMatrix(); }
void OpenGLApi::PopMatrix() { glPopMatrix(); }
void OpenGLApi::LoadIdentity() { glLoadIdentity(); }
void OpenGLApi::LoadMatrixd(const double* m) { glLoadMatrixd(m); }
void OpenGLApi::MultMatrixd(const double* m) { glMultMatrixd(m); }
void OpenGLApi::Translated(double x, double y, double z) { glTranslated(x, y, z); }
void OpenGLApi::Rotated(double angle, double x, double y, double z) { glRotated(angle, x, y, z); }
void OpenGLApi::Scaled(double x, double y, double z) { glScaled(x, y, z); }
void OpenGLApi::Ortho(double left, double right, double bottom, double top, double zNear, double zFar) {
    glOrtho(left, right, bottom, top, zNear, zFar);
}
// Has to come before RenderMode(GL_SELECT). The library keeps the pointer and writes hit records
// through it, so the buffer must outlive selection mode. The size counts GLuint entries, not
// bytes.
void OpenGLApi::SelectBuffer(GLsizei size, GLuint* buffer) { glSelectBuffer(size, buffer); }
// The result belongs to the mode being left: leaving GL_SELECT gives the number of hit records, or
// -1 when the SelectBuffer array overflowed, and leaving GL_RENDER gives 0.
GLint OpenGLApi::RenderMode(GLenum mode) { return glRenderMode(mode); }
void OpenGLApi::InitNames() { glInitNames(); }
void OpenGLApi::LoadName(GLuint name) { glLoadName(name); }
void OpenGLApi::PushName(GLuint name) { glPushName(name); }
void OpenGLApi::PopName() { glPopName(); }
void OpenGLApi::EnableClientState(GLenum array) { glEnableClientState(array); }
void OpenGLApi::DisableClientState(GLenum array) { glDisableClientState(array); }
// With no buffer bound to GL_ARRAY_BUFFER only the address is recorded, and the vertices are read
// when DrawArrays or DrawElements runs, so the memory has to stay in place until then. Stride 0
// means tightly packed.
void OpenGLApi::VertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    glVertexPointer(size, type, stride, pointer);
}
void OpenGLApi::NormalPointer(GLenum type, GLsizei stride, const void* pointer) {
    glNormalPointer(type, stride, pointer);
}
void OpenGLApi::DrawArrays(GLenum mode, GLint first, GLsizei count) { glDrawArrays(mode, first, count); }
void OpenGLApi::DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    glDrawElements(mode, count, type, indices);
}
void OpenGLApi::Enable(GLenum cap) { glEnable(cap); }
void OpenGLApi::Disable(GLenum cap) { glDisable(cap); }
void OpenGLApi::LineWidth(float width) { glLineWidth(width); }
void OpenGLApi::LineStipple(GLint factor, GLushort pattern) { glLineStipple(factor, pattern); }
void OpenGLApi::PolygonOffset(float factor, float units) { glPolygonOffset(factor, units); }
void OpenGLApi::PointSize(float size) { glPointSize(size); }
void OpenGLApi::BlendFunc(GLenum sfactor, GLenum dfactor) { glBlendFunc(sfactor, dfactor); }
// Also gates Clear: with GL_FALSE set, clearing GL_DEPTH_BUFFER_BIT leaves the depth buffer as it
// was.
void OpenGLApi::DepthMask(GLboolean flag) { glDepthMask(flag); }
void OpenGLApi::CullFace(GLenum mode) { glCullFace(mode); }
void OpenGLApi::FrontFace(GLenum mode) { glFrontFace(mode); }
void OpenGLApi::Viewport(GLint x, GLint y, GLsizei width, GLsizei height) { glViewport(x, y, width, height); }
void OpenGLApi::ClearColor(float r, float g, float b, float a) { glClearColor(r, g, b, a); }
void OpenGLApi::Clear(GLbitfield mask) { glClear(mask); }
// Rows come bottom first, each padded to GL_PACK_ALIGNMENT, which is 4 bytes unless PixelStorei
// changed it: 3 pixels of GL_RGB bytes take 12 bytes a row, not 9.
void OpenGLApi::ReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels) {
    glReadPixels(x, y, width, height, format, type, pixels);
}
void OpenGLApi::Finish() { glFinish(); }
// Returns one recorded error and clears it. Errors stay recorded until read, so a value found here
// may come from a much earlier call.
GLenum OpenGLApi::GetError() { return glGetError(); }

GLuint OpenGLApi::CreateShader(GLenum kind) { return glCreateShader(kind); }
void OpenGLApi::ShaderSource(GLuint shader, const char* source, GLint length) {
    // Source and length go in as arrays of one element, by the address of the parameters. That
    // works because glShaderSource copies the text before it returns. A negative length makes the
    // library read up to the terminating zero.
    glShaderSource(shader, 1, &source, &length);
}
// Reports nothing by itself: the outcome is read with GetShaderiv and GL_COMPILE_STATUS, the
// messages with GetShaderInfoLog.
void OpenGLApi::CompileShader(GLuint shader) { glCompileShader(shader); }
void OpenGLApi::GetShaderiv(GLuint shader, GLenum pname, GLint* params) { glGetShaderiv(shader, pname, params); }
void OpenGLApi::GetShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei* length, char* infoLog) {
    glGetShaderInfoLog(shader, bufSize, length, infoLog);
}
GLuint OpenGLApi::CreateProgram() { return glCreateProgram(); }
void OpenGLApi::AttachShader(GLuint program, GLuint shader) { glAttachShader(program, shader); }
void OpenGLApi::LinkProgram(GLuint program) { glLinkProgram(program); }
void OpenGLApi::GetProgramiv(GLuint program, GLenum pname, GLint* params) { glGetProgramiv(program, pname, params); }
void OpenGLApi::GetProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length, char* infoLog) {
    glGetProgramInfoLog(program, bufSize, length, infoLog);
}
// Program 0 switches back to the fixed-function pipeline, which the matrix, light and material
// calls feed.
void OpenGLApi::UseProgram(GLuint program) { glUseProgram(program); }

void OpenGLApi::DepthFunc(GLenum func) { glDepthFunc(func); }
void OpenGLApi::PolygonMode(GLenum face, GLenum mode) { glPolygonMode(face, mode); }
void OpenGLApi::LogicOp(GLenum opcode) { glLogicOp(opcode); }
void OpenGLApi::ClearDepth(double depth) { glClearDepth(depth); }
void OpenGLApi::Hint(GLenum target, GLenum mode) { glHint(target, mode); }
void OpenGLApi::Lightfv(GLenum light, GLenum pname, const float* params) { glLightfv(light, pname, params); }
void OpenGLApi::LightModeli(GLenum pname, GLint param) { glLightModeli(pname, param); }
void OpenGLApi::Materialfv(GLenum face, GLenum pname, const float* params) { glMaterialfv(face, pname, params); }
void OpenGLApi::Materialf(GLenum face, GLenum pname, float param) { glMaterialf(face, pname, param); }
// The equation is transformed by the inverse of the modelview matrix current at this call, so
// later matrix changes do not move the plane.
void OpenGLApi::ClipPlane(GLenum plane, const double* equation) { glClipPlane(plane, equation); }
void OpenGLApi::RasterPos3d(double x, double y, double z) { glRasterPos3d(x, y, z); }
// Draws at the raster position and then advances it by xmove and ymove. If the last RasterPos3d
// fell outside the view volume the position is invalid, and nothing is drawn or advanced.
void OpenGLApi::Bitmap(GLsizei width, GLsizei height, float xorig, float yorig, float xmove, float ymove,
                       const GLubyte* bitmap) {
    glBitmap(width, height, xorig, yorig, xmove, ymove, bitmap);
}
void OpenGLApi::NewList(GLuint list, GLenum mode) { glNewList(list, mode); }
void OpenGLApi::EndList() { glEndList(); }
void OpenGLApi::DeleteLists(GLuint list, GLsizei range) { glDeleteLists(list, range); }
// CallLists adds this base to each list name it is given: with base 1000, the byte 65 calls list
// 1065.
void OpenGLApi::ListBase(GLuint base) { glListBase(base); }
void OpenGLApi::PixelStorei(GLenum pname, GLint param) { glPixelStorei(pname, param); }
void OpenGLApi::DeleteFramebuffers(GLsizei n, const GLuint* ids) { glDeleteFramebuffers(n, ids); }
void OpenGLApi::BindFramebuffer(GLenum target, GLuint framebuffer) { glBindFramebuffer(target, framebuffer); }
void OpenGLApi::DeleteRenderbuffers(GLsizei n, const GLuint* ids) { glDeleteRenderbuffers(n, ids); }
void OpenGLApi::BindRenderbuffer(GLenum target, GLuint renderbuffer) { glBindRenderbuffer(target, renderbuffer); }
void OpenGLApi::RenderbufferStorage(GLenum target, GLenum format, GLsizei width, GLsizei height) {
    glRenderbufferStorage(target, format, width, height);
}
void OpenGLApi::FramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum rbtarget, GLuint renderbuffer) {
    glFramebufferRenderbuffer(target, attachment, rbtarget, renderbuffer);
}
// Copies from the framebuffer bound to GL_READ_FRAMEBUFFER to the one bound to
// GL_DRAW_FRAMEBUFFER. When the source is multisampled and the target is not, both rectangles must
// have the same size.
void OpenGLApi::BlitFramebuffer(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0,
                                GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter) {
    glBlitFramebuffer(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter);
}
void OpenGLApi::DrawBuffer(GLenum mode) { glDrawBuffer(mode); }
void OpenGLApi::ReadBuffer(GLenum mode) { glReadBuffer(mode); }
void OpenGLApi::RenderbufferStorageMultisample(GLenum target, GLsizei samples, GLenum format, GLsizei width,
                                               GLsizei height) {
    glRenderbufferStorageMultisample(target, samples, format, width, height);
}
// Reserves a contiguous block of names and returns the first one, or 0 when no such block could be
// made.
GLuint OpenGLApi::GenLists(GLsizei range) { return glGenLists(range); }
void OpenGLApi::CallLists(GLsizei n, GLenum type, const void* lists) { glCallLists(n, type, lists); }
void OpenGLApi::GetIntegerv(GLenum pname, GLint* data) { glGetIntegerv(pname, data); }
void OpenGLApi::GetDoublev(GLenum pname, double* data) { glGetDoublev(pname, data); }
void OpenGLApi::GenFramebuffers(GLsizei n, GLuint* ids) { glGenFramebuffers(n, ids); }
void OpenGLApi::GenRenderbuffers(GLsizei n, GLuint* ids) { glGenRenderbuffers(n, ids); }
GLenum OpenGLApi::CheckFramebufferStatus(GLenum target) { return glCheckFramebufferStatus(target); }

}  // namespace cvp
