// GLApi over the OpenGL library: every call goes to the context current on the thread
// (made current by the caller, for instance through Qt's QOpenGLContext).
#pragma once

#include "platform/gl/GLApi.h"

namespace cvp {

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
    void PushMatrix() override;
    void PopMatrix() override;
    void LoadIdentity() override;
    void LoadMatrixd(const double* m) override;
    void MultMatrixd(const double* m) override;
    void Translated(double x, double y, double z) override;
    void Rotated(double angle, double x, double y, double z) override;
    void Scaled(double x, double y, double z) override;
    void Ortho(double left, double right, double bottom, double top, double zNear, double zFar) override;
    void SelectBuffer(GLsizei size, GLuint* buffer) override;
    GLint RenderMode(GLenum mode) override;
    void InitNames() override;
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
    void PolygonOffset(float factor, float units) override;
    void PointSize(float size) override;
    void BlendFunc(GLenum sfactor, GLenum dfactor) override;
    void DepthMask(GLboolean flag) override;
    void CullFace(GLenum mode) override;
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
    void AttachShader(GLuint program, GLuint shader) override;
    void LinkProgram(GLuint program) override;
    void GetProgramiv(GLuint program, GLenum pname, GLint* params) override;
    void GetProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length, char* infoLog) override;
    void UseProgram(GLuint program) override;
};

}  // namespace cvp
