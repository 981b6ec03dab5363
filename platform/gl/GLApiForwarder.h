// A GLApi that passes every call on to another one: the base of interfaces that watch or
// redirect a few calls (the vector export) and leave the rest to the real one.
#pragma once

#include "platform/gl/GLApi.h"

namespace cvp {

// Holds no GL state of its own: an override here is one call of the same name on FInner, with the
// same arguments in the same order and the result handed back. A derived class replaces the calls
// it cares about, and the others still reach the inner interface. The override keyword makes a
// signature changed in GLApi fail to compile here, where it would otherwise quietly stop being
// forwarded.
class GLApiForwarder : public GLApi {
public:
    // Keeps a reference and owns nothing, so inner has to outlive the forwarder. An argument whose
    // static type is already GLApiForwarder selects the copy constructor, not this one: to stack
    // one forwarder on another, pass the outer one as a GLApi&.
    explicit GLApiForwarder(GLApi& inner) : FInner(inner) {}
    // The way for a derived override to pass a call on, as FInner is private. Calling the method
    // on itself instead would dispatch back into the same override and recurse.
    GLApi& Inner() { return FInner; }

    // Nothing here notes that a primitive is open. A derived class that holds back Begin has to
    // hold back End and the vertices between them too, or the inner interface gets an unpaired
    // call.
    void Begin(GLenum mode) override { FInner.Begin(mode); }
    void End() override { FInner.End(); }
    // The three vertex forms stay three separate calls and are not funnelled into one. A class
    // that watches vertices has to override each of them: catching Vertex3d alone misses what
    // comes through Vertex3dv.
    void Vertex3d(double x, double y, double z) override { FInner.Vertex3d(x, y, z); }
    void Vertex3dv(const double* v) override { FInner.Vertex3dv(v); }
    void Vertex3fv(const float* v) override { FInner.Vertex3fv(v); }
    void Normal3fv(const float* v) override { FInner.Normal3fv(v); }
    // Passed on as it is, not widened to Color4f with alpha 1, so a watcher of colours needs both
    // overrides.
    void Color3f(float r, float g, float b) override { FInner.Color3f(r, g, b); }
    void Color4f(float r, float g, float b, float a) override { FInner.Color4f(r, g, b, a); }
    // The matrix calls leave no copy of the matrix here. A derived class that needs the current
    // one keeps its own stack or asks through GetDoublev.
    void MatrixMode(GLenum mode) override { FInner.MatrixMode(mode); }
    void PushMatrix() override { FInner.PushMatrix(); }
    void PopMatrix() override { FInner.PopMatrix(); }
    void LoadIdentity() override { FInner.LoadIdentity(); }
    void LoadMatrixd(const double* m) override { FInner.LoadMatrixd(m); }
    void MultMatrixd(const double* m) override { FInner.MultMatrixd(m); }
    void Translated(double x, double y, double z) override { FInner.Translated(x, y, z); }
    void Rotated(double angle, double x, double y, double z) override { FInner.Rotated(angle, x, y, z); }
    void Scaled(double x, double y, double z) override { FInner.Scaled(x, y, z); }
    void Ortho(double left, double right, double bottom, double top, double zNear, double zFar) override {
        FInner.Ortho(left, right, bottom, top, zNear, zFar);
    }
    // GL fills the buffer while in selection mode, after this call has returned, so the caller's
    // memory must stay valid until that mode is left.
    void SelectBuffer(GLsizei size, GLuint* buffer) override { FInner.SelectBuffer(size, buffer); }
    // The result must come back unchanged: on leaving selection mode it is the number of hit
    // records, which the caller needs to read the buffer.
    GLint RenderMode(GLenum mode) override { return FInner.RenderMode(mode); }
    void InitNames() override { FInner.InitNames(); }
    void LoadName(GLuint name) override { FInner.LoadName(name); }
    void PushName(GLuint name) override { FInner.PushName(name); }
    void PopName() override { FInner.PopName(); }
    void EnableClientState(GLenum array) override { FInner.EnableClientState(array); }
    void DisableClientState(GLenum array) override { FInner.DisableClientState(array); }
    // Only the address travels on. GL reads client memory when a draw call runs, so the array has
    // to live until then and may still change in between.
    void VertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) override {
        FInner.VertexPointer(size, type, stride, pointer);
    }
    void NormalPointer(GLenum type, GLsizei stride, const void* pointer) override {
        FInner.NormalPointer(type, stride, pointer);
    }
    // Vertices drawn from arrays do not pass through Vertex3d or Normal3fv here. A class that
    // collects geometry has to handle the two array draws and the pointer calls as well.
    void DrawArrays(GLenum mode, GLint first, GLsizei count) override { FInner.DrawArrays(mode, first, count); }
    void DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) override {
        FInner.DrawElements(mode, count, type, indices);
    }
    void Enable(GLenum cap) override { FInner.Enable(cap); }
    void Disable(GLenum cap) override { FInner.Disable(cap); }
    void LineWidth(float width) override { FInner.LineWidth(width); }
    void LineStipple(GLint factor, GLushort pattern) override { FInner.LineStipple(factor, pattern); }
    void PolygonOffset(float factor, float units) override { FInner.PolygonOffset(factor, units); }
    void PointSize(float size) override { FInner.PointSize(size); }
    void BlendFunc(GLenum sfactor, GLenum dfactor) override { FInner.BlendFunc(sfactor, dfactor); }
    void DepthMask(GLboolean flag) override { FInner.DepthMask(flag); }
    void CullFace(GLenum mode) override { FInner.CullFace(mode); }
    void FrontFace(GLenum mode) override { FInner.FrontFace(mode); }
    void Viewport(GLint x, GLint y, GLsizei width, GLsizei height) override { FInner.Viewport(x, y, width, height); }
    void ClearColor(float r, float g, float b, float a) override { FInner.ClearColor(r, g, b, a); }
    void Clear(GLbitfield mask) override { FInner.Clear(mask); }
    // Writes into the caller's memory. The room needed for a row depends on the pack alignment set
    // through PixelStorei, not just on width and format.
    void ReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                    void* pixels) override {
        FInner.ReadPixels(x, y, width, height, format, type, pixels);
    }
    void Finish() override { FInner.Finish(); }
    // Reading the error also clears it in GL, so a derived class that asks for its own checks
    // takes the error away from the caller.
    GLenum GetError() override { return FInner.GetError(); }
    GLuint CreateShader(GLenum kind) override { return FInner.CreateShader(kind); }
    void ShaderSource(GLuint shader, const char* source, GLint length) override {
        FInner.ShaderSource(shader, source, length);
    }
    void CompileShader(GLuint shader) override { FInner.CompileShader(shader); }
    void GetShaderiv(GLuint shader, GLenum pname, GLint* params) override { FInner.GetShaderiv(shader, pname, params); }
    void GetShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei* length, char* infoLog) override {
        FInner.GetShaderInfoLog(shader, bufSize, length, infoLog);
    }
    GLuint CreateProgram() override { return FInner.CreateProgram(); }
    void AttachShader(GLuint program, GLuint shader) override { FInner.AttachShader(program, shader); }
    void LinkProgram(GLuint program) override { FInner.LinkProgram(program); }
    void GetProgramiv(GLuint program, GLenum pname, GLint* params) override {
        FInner.GetProgramiv(program, pname, params);
    }
    void GetProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length, char* infoLog) override {
        FInner.GetProgramInfoLog(program, bufSize, length, infoLog);
    }
    void UseProgram(GLuint program) override { FInner.UseProgram(program); }
    void DepthFunc(GLenum func) override { FInner.DepthFunc(func); }
    void PolygonMode(GLenum face, GLenum mode) override { FInner.PolygonMode(face, mode); }
    void LogicOp(GLenum opcode) override { FInner.LogicOp(opcode); }
    void ClearDepth(double depth) override { FInner.ClearDepth(depth); }
    void Hint(GLenum target, GLenum mode) override { FInner.Hint(target, mode); }
    void Lightfv(GLenum light, GLenum pname, const float* params) override { FInner.Lightfv(light, pname, params); }
    void LightModeli(GLenum pname, GLint param) override { FInner.LightModeli(pname, param); }
    void Materialfv(GLenum face, GLenum pname, const float* params) override { FInner.Materialfv(face, pname, params); }
    void Materialf(GLenum face, GLenum pname, float param) override { FInner.Materialf(face, pname, param); }
    void ClipPlane(GLenum plane, const double* equation) override { FInner.ClipPlane(plane, equation); }
    void RasterPos3d(double x, double y, double z) override { FInner.RasterPos3d(x, y, z); }
    void Bitmap(GLsizei width, GLsizei height, float xorig, float yorig, float xmove, float ymove,
                const GLubyte* bitmap) override {
        FInner.Bitmap(width, height, xorig, yorig, xmove, ymove, bitmap);
    }
    // From here to EndList the inner GL records the commands it is sent. CallLists later replays
    // them inside that GL, so they do not come through these overrides a second time.
    void NewList(GLuint list, GLenum mode) override { FInner.NewList(list, mode); }
    void EndList() override { FInner.EndList(); }
    void DeleteLists(GLuint list, GLsizei range) override { FInner.DeleteLists(list, range); }
    void ListBase(GLuint base) override { FInner.ListBase(base); }
    void PixelStorei(GLenum pname, GLint param) override { FInner.PixelStorei(pname, param); }
    GLuint GenLists(GLsizei range) override { return FInner.GenLists(range); }
    void CallLists(GLsizei n, GLenum type, const void* lists) override { FInner.CallLists(n, type, lists); }
    // Answers come from the inner interface. A derived class that holds back a state change has to
    // answer the matching query itself, or its caller reads the old value.
    void GetIntegerv(GLenum pname, GLint* data) override { FInner.GetIntegerv(pname, data); }
    void GetDoublev(GLenum pname, double* data) override { FInner.GetDoublev(pname, data); }
    void GenFramebuffers(GLsizei n, GLuint* ids) override { FInner.GenFramebuffers(n, ids); }
    void GenRenderbuffers(GLsizei n, GLuint* ids) override { FInner.GenRenderbuffers(n, ids); }
    GLenum CheckFramebufferStatus(GLenum target) override { return FInner.CheckFramebufferStatus(target); }
    void DeleteFramebuffers(GLsizei n, const GLuint* ids) override { FInner.DeleteFramebuffers(n, ids); }
    void BindFramebuffer(GLenum target, GLuint framebuffer) override { FInner.BindFramebuffer(target, framebuffer); }
    void DeleteRenderbuffers(GLsizei n, const GLuint* ids) override { FInner.DeleteRenderbuffers(n, ids); }
    void BindRenderbuffer(GLenum target, GLuint renderbuffer) override {
        FInner.BindRenderbuffer(target, renderbuffer);
    }
    void RenderbufferStorageMultisample(GLenum target, GLsizei samples, GLenum format, GLsizei width,
                                        GLsizei height) override {
        FInner.RenderbufferStorageMultisample(target, samples, format, width, height);
    }
    void RenderbufferStorage(GLenum target, GLenum format, GLsizei width, GLsizei height) override {
        FInner.RenderbufferStorage(target, format, width, height);
    }
    void FramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum rbtarget, GLuint renderbuffer) override {
        FInner.FramebufferRenderbuffer(target, attachment, rbtarget, renderbuffer);
    }
    void BlitFramebuffer(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1,
                         GLint dstY1, GLbitfield mask, GLenum filter) override {
        FInner.BlitFramebuffer(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter);
    }
    void DrawBuffer(GLenum mode) override { FInner.DrawBuffer(mode); }
    void ReadBuffer(GLenum mode) override { FInner.ReadBuffer(mode); }

private:
    // A reference cannot be pointed elsewhere, so the target is fixed for the forwarder's life and
    // forwarders cannot be assigned to each other.
    GLApi& FInner;
};

}  // namespace cvp
