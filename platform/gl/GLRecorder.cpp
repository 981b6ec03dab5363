/*
 * Keeps a log of GL calls instead of drawing: a GL method here turns its arguments into doubles
 * and passes them to Add, which appends one entry to the call list, and no real GL function is
 * called. Count, CallsNamed and Sequence then read that list by method name and in call order.
 * Some state is kept beside the log: the selection name stack stored with an entry, one handle
 * counter shared by the methods that create objects, and tables of answers. Queries are answered
 * from those tables, so SetCompileResult, SetLinkResult, SetInteger and SetDouble have to run
 * before the query they are meant for. Matrix, enable and bind calls are logged without changing
 * later answers.
 */
#include "platform/gl/GLRecorder.h"

#include <algorithm>
#include <cstring>

namespace cvp {

// The one place that appends to FCalls. Of pointer only the address is kept, so an entry for
// client arrays or pixels does not hold the data behind it; methods that need the contents put
// them into args or into Text.
void GLRecorder::Add(const char* name, std::vector<double> args, const void* pointer) {
    // FNames goes in as it stands now, so whether a method changes the stack before or after
    // calling Add decides which names its entry shows. The last field, Text, starts empty and is
    // filled afterwards by ShaderSource and CallLists through FCalls.back().
    FCalls.push_back(GLCall{name, std::move(args), pointer, FNames, {}});
}

// Names match exactly and carry no gl prefix: "Vertex3d" does not count the calls logged as
// "Vertex3dv".
int GLRecorder::Count(const std::string& name) const {
    return static_cast<int>(
        std::count_if(FCalls.begin(), FCalls.end(), [&](const GLCall& c) { return c.Name == name; }));
}

// Returns copies in call order, so the result stays as it is when more calls are logged; it is
// empty when the name never occurred.
std::vector<GLCall> GLRecorder::CallsNamed(const std::string& name) const {
    std::vector<GLCall> result;
    for (const GLCall& c : FCalls)
        if (c.Name == name) result.push_back(c);
    return result;
}

std::vector<std::string> GLRecorder::Sequence() const {
    std::vector<std::string> result;
    result.reserve(FCalls.size());
    for (const GLCall& c : FCalls) result.push_back(c.Name);
    return result;
}

// The enum is cast because a braced list of doubles refuses a narrowing conversion from an integer
// variable; float arguments widen to double and need no cast.
void GLRecorder::Begin(GLenum mode) { Add("Begin", {static_cast<double>(mode)}); }
void GLRecorder::End() { Add("End"); }
void GLRecorder::Vertex3d(double x, double y, double z) { Add("Vertex3d", {x, y, z}); }
void GLRecorder::Vertex3dv(const double* v) { Add("Vertex3dv", {v[0], v[1], v[2]}); }
void GLRecorder::Vertex3fv(const float* v) { Add("Vertex3fv", {v[0], v[1], v[2]}); }
void GLRecorder::Normal3fv(const float* v) { Add("Normal3fv", {v[0], v[1], v[2]}); }
void GLRecorder::Color3f(float r, float g, float b) { Add("Color3f", {r, g, b}); }
void GLRecorder::Color4f(float r, float g, float b, float a) { Add("Color4f", {r, g, b, a}); }
void GLRecorder::MatrixMode(GLenum mode) { Add("MatrixMode", {static_cast<double>(mode)}); }
void GLRecorder::PushMatrix() { Add("PushMatrix"); }
void GLRecorder::PopMatrix() { Add("PopMatrix"); }
void GLRecorder::LoadIdentity() { Add("LoadIdentity"); }
// Copies all 16 elements, so m must point to a full matrix, and the caller may reuse its array
// afterwards. No current matrix is kept and no product is formed.
void GLRecorder::LoadMatrixd(const double* m) { Add("LoadMatrixd", std::vector<double>(m, m + 16)); }
void GLRecorder::MultMatrixd(const double* m) { Add("MultMatrixd", std::vector<double>(m, m + 16)); }
void GLRecorder::Translated(double x, double y, double z) { Add("Translated", {x, y, z}); }
void GLRecorder::Rotated(double angle, double x, double y, double z) { Add("Rotated", {angle, x, y, z}); }
void GLRecorder::Scaled(double x, double y, double z) { Add("Scaled", {x, y, z}); }
void GLRecorder::Ortho(double left, double right, double bottom, double top, double zNear, double zFar) {
    Add("Ortho", {left, right, bottom, top, zNear, zFar});
}
// Logs the address of the buffer and writes nothing into it.
void GLRecorder::SelectBuffer(GLsizei size, GLuint* buffer) {
    Add("SelectBuffer", {static_cast<double>(size)}, buffer);
}
// Answers 0 for any mode, which in GL's terms means no hits when selection mode is left.
GLint GLRecorder::RenderMode(GLenum mode) {
    Add("RenderMode", {static_cast<double>(mode)});
    return 0;
}
void GLRecorder::InitNames() {
    // Logged before the stack is cleared, so this entry still shows the names that were there;
    // LoadName, PushName and PopName log after their change.
    Add("InitNames");
    FNames.clear();
}
void GLRecorder::LoadName(GLuint name) {
    // Like GL, LoadName replaces the top of the stack; on an empty stack it has nothing to replace.
    if (FNames.empty())
        ++FUnderflows;
    else
        FNames.back() = name;
    // Logged after the replacement: with the stack 3, 7, LoadName(9) gives an entry showing 3, 9.
    // On an empty stack the call is still logged, with no names, and FUnderflows has gone up by
    // one.
    Add("LoadName", {static_cast<double>(name)});
}
void GLRecorder::PushName(GLuint name) {
    // Pushed first, so the entry already includes the new name. No depth limit is applied.
    FNames.push_back(name);
    Add("PushName", {static_cast<double>(name)});
}
void GLRecorder::PopName() {
    // Removing from an empty container would be undefined behaviour, so the pop is counted in
    // FUnderflows instead and the stack stays empty.
    if (FNames.empty())
        ++FUnderflows;
    else
        FNames.pop_back();
    Add("PopName");
}
void GLRecorder::EnableClientState(GLenum array) { Add("EnableClientState", {static_cast<double>(array)}); }
void GLRecorder::DisableClientState(GLenum array) { Add("DisableClientState", {static_cast<double>(array)}); }
void GLRecorder::VertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    Add("VertexPointer", {static_cast<double>(size), static_cast<double>(type), static_cast<double>(stride)}, pointer);
}
void GLRecorder::NormalPointer(GLenum type, GLsizei stride, const void* pointer) {
    Add("NormalPointer", {static_cast<double>(type), static_cast<double>(stride)}, pointer);
}
void GLRecorder::DrawArrays(GLenum mode, GLint first, GLsizei count) {
    Add("DrawArrays", {static_cast<double>(mode), static_cast<double>(first), static_cast<double>(count)});
}
void GLRecorder::DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    Add("DrawElements", {static_cast<double>(mode), static_cast<double>(count), static_cast<double>(type)}, indices);
}
void GLRecorder::Enable(GLenum cap) { Add("Enable", {static_cast<double>(cap)}); }
void GLRecorder::Disable(GLenum cap) { Add("Disable", {static_cast<double>(cap)}); }
void GLRecorder::LineWidth(float width) { Add("LineWidth", {width}); }
void GLRecorder::LineStipple(GLint factor, GLushort pattern) { Add("LineStipple", {double(factor), double(pattern)}); }
void GLRecorder::PolygonOffset(float factor, float units) { Add("PolygonOffset", {factor, units}); }
void GLRecorder::PointSize(float size) { Add("PointSize", {size}); }
void GLRecorder::DepthMask(GLboolean flag) { Add("DepthMask", {static_cast<double>(flag)}); }
void GLRecorder::CullFace(GLenum mode) { Add("CullFace", {static_cast<double>(mode)}); }
void GLRecorder::FrontFace(GLenum mode) { Add("FrontFace", {static_cast<double>(mode)}); }
void GLRecorder::BlendFunc(GLenum sfactor, GLenum dfactor) {
    Add("BlendFunc", {static_cast<double>(sfactor), static_cast<double>(dfactor)});
}
void GLRecorder::Viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    Add("Viewport",
        {static_cast<double>(x), static_cast<double>(y), static_cast<double>(width), static_cast<double>(height)});
}
void GLRecorder::ClearColor(float r, float g, float b, float a) { Add("ClearColor", {r, g, b, a}); }
void GLRecorder::Clear(GLbitfield mask) { Add("Clear", {static_cast<double>(mask)}); }
// The pixels address is logged but the buffer is not written, so the caller finds in it what it
// held before.
void GLRecorder::ReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels) {
    Add("ReadPixels",
        {static_cast<double>(x), static_cast<double>(y), static_cast<double>(width), static_cast<double>(height),
         static_cast<double>(format), static_cast<double>(type)},
        pixels);
}
void GLRecorder::Finish() { Add("Finish"); }
// Not logged, unlike the other queries, so error checks do not show up in Sequence or Count.
GLenum GLRecorder::GetError() { return GL_NO_ERROR; }

// The result belongs to the shader kind, not to one shader, and is looked up when queried. It
// therefore also applies to shaders of that kind created earlier, and a second call for the same
// kind replaces the first.
void GLRecorder::SetCompileResult(GLenum kind, bool compiles, std::string log) {
    FCompileResults[kind] = TObjectResult{compiles, std::move(log)};
}
// One result serves every program handle.
void GLRecorder::SetLinkResult(bool links, std::string log) { FLinkResult = TObjectResult{links, std::move(log)}; }

// Goes from handle to kind, then from kind to the result set for it. A handle CreateShader never
// gave out, or a kind with nothing set, gets the default result; that one is static because a
// reference to it is returned.
const GLRecorder::TObjectResult& GLRecorder::CompileResultOf(GLuint shader) const {
    static const TObjectResult compiled;
    const auto kind = FShaderKinds.find(shader);
    if (kind == FShaderKinds.end()) return compiled;
    const auto result = FCompileResults.find(kind->second);
    return result == FCompileResults.end() ? compiled : result->second;
}

// Copies the log as GL does: at most bufSize - 1 characters and a terminating zero.
void GLRecorder::AnswerLog(const std::string& log, GLsizei bufSize, GLsizei* length, char* infoLog) {
    GLsizei n = 0;
    // Testing bufSize first keeps bufSize - 1 from going negative and turning into a huge size.
    // With a log of 10 characters and bufSize 4, three characters are copied, the zero goes to
    // index 3 and length becomes 3; without a usable buffer length becomes 0.
    if (bufSize > 0 && infoLog) {
        n = static_cast<GLsizei>(std::min<std::size_t>(log.size(), static_cast<std::size_t>(bufSize - 1)));
        std::memcpy(infoLog, log.data(), static_cast<std::size_t>(n));
        infoLog[n] = '\0';
    }
    if (length) *length = n;
}

// Counts the terminating zero as GL does: "abc" gives 4, an empty log 0. A buffer of this size
// passed to AnswerLog receives the whole log.
static GLint LogLength(const std::string& log) { return log.empty() ? 0 : static_cast<GLint>(log.size() + 1); }

GLuint GLRecorder::CreateShader(GLenum kind) {
    Add("CreateShader", {static_cast<double>(kind)});
    // The counter is raised before use and is shared with programs, lists, framebuffers and
    // renderbuffers. The kind is stored under the new handle so that CompileResultOf can find it.
    FShaderKinds[++FLastHandle] = kind;
    return FLastHandle;
}
void GLRecorder::ShaderSource(GLuint shader, const char* source, GLint length) {
    Add("ShaderSource", {static_cast<double>(shader), static_cast<double>(length)}, source);
    // The text is copied because the caller's source may be gone when the entry is read. A
    // negative length is taken as 0, since its conversion to an unsigned size would be enormous.
    FCalls.back().Text.assign(source, static_cast<std::size_t>(std::max<GLint>(length, 0)));
}
void GLRecorder::CompileShader(GLuint shader) { Add("CompileShader", {static_cast<double>(shader)}); }
void GLRecorder::GetShaderiv(GLuint shader, GLenum pname, GLint* params) {
    Add("GetShaderiv", {static_cast<double>(shader), static_cast<double>(pname)});
    const TObjectResult& result = CompileResultOf(shader);
    // Only these two names are answered; for any other, *params stays as the caller left it.
    if (pname == GL_COMPILE_STATUS)
        *params = result.Ok ? GL_TRUE : GL_FALSE;
    else if (pname == GL_INFO_LOG_LENGTH)
        *params = LogLength(result.Log);
}
void GLRecorder::GetShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei* length, char* infoLog) {
    Add("GetShaderInfoLog", {static_cast<double>(shader), static_cast<double>(bufSize)});
    AnswerLog(CompileResultOf(shader).Log, bufSize, length, infoLog);
}
GLuint GLRecorder::CreateProgram() {
    Add("CreateProgram");
    return ++FLastHandle;
}
void GLRecorder::AttachShader(GLuint program, GLuint shader) {
    Add("AttachShader", {static_cast<double>(program), static_cast<double>(shader)});
}
void GLRecorder::LinkProgram(GLuint program) { Add("LinkProgram", {static_cast<double>(program)}); }
void GLRecorder::GetProgramiv(GLuint program, GLenum pname, GLint* params) {
    Add("GetProgramiv", {static_cast<double>(program), static_cast<double>(pname)});
    if (pname == GL_LINK_STATUS)
        *params = FLinkResult.Ok ? GL_TRUE : GL_FALSE;
    else if (pname == GL_INFO_LOG_LENGTH)
        *params = LogLength(FLinkResult.Log);
}
void GLRecorder::GetProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length, char* infoLog) {
    Add("GetProgramInfoLog", {static_cast<double>(program), static_cast<double>(bufSize)});
    AnswerLog(FLinkResult.Log, bufSize, length, infoLog);
}
void GLRecorder::UseProgram(GLuint program) { Add("UseProgram", {static_cast<double>(program)}); }

namespace {
// Lets integers and enums into the braced lists below: the conversion to double happens at the
// parameter, so the list sees a double and no narrowing.
double D(double v) { return v; }
}  // namespace

void GLRecorder::DepthFunc(GLenum func) { Add("DepthFunc", {D(func)}); }
void GLRecorder::PolygonMode(GLenum face, GLenum mode) { Add("PolygonMode", {D(face), D(mode)}); }
void GLRecorder::LogicOp(GLenum opcode) { Add("LogicOp", {D(opcode)}); }
void GLRecorder::ClearDepth(double depth) { Add("ClearDepth", {depth}); }
void GLRecorder::Hint(GLenum target, GLenum mode) { Add("Hint", {D(target), D(mode)}); }
void GLRecorder::Lightfv(GLenum light, GLenum pname, const float* params) {
    // Reads four floats whatever pname is, so params must point to at least four.
    Add("Lightfv", {D(light), D(pname), params[0], params[1], params[2], params[3]});
}
void GLRecorder::LightModeli(GLenum pname, GLint param) { Add("LightModeli", {D(pname), D(param)}); }
void GLRecorder::Materialfv(GLenum face, GLenum pname, const float* params) {
    Add("Materialfv", {D(face), D(pname), params[0], params[1], params[2], params[3]});
}
void GLRecorder::Materialf(GLenum face, GLenum pname, float param) { Add("Materialf", {D(face), D(pname), param}); }
void GLRecorder::ClipPlane(GLenum plane, const double* equation) {
    Add("ClipPlane", {D(plane), equation[0], equation[1], equation[2], equation[3]});
}
void GLRecorder::RasterPos3d(double x, double y, double z) { Add("RasterPos3d", {x, y, z}); }
void GLRecorder::Bitmap(GLsizei width, GLsizei height, float xorig, float yorig, float xmove, float ymove,
                        const GLubyte* bitmap) {
    Add("Bitmap", {D(width), D(height), xorig, yorig, xmove, ymove}, bitmap);
}
void GLRecorder::NewList(GLuint list, GLenum mode) { Add("NewList", {D(list), D(mode)}); }
void GLRecorder::EndList() { Add("EndList", {}); }
void GLRecorder::DeleteLists(GLuint list, GLsizei range) { Add("DeleteLists", {D(list), D(range)}); }
void GLRecorder::ListBase(GLuint base) { Add("ListBase", {D(base)}); }
void GLRecorder::PixelStorei(GLenum pname, GLint param) { Add("PixelStorei", {D(pname), D(param)}); }
void GLRecorder::DeleteFramebuffers(GLsizei n, const GLuint* ids) {
    // Only the count and the first id are logged; ids is not read when n is 0, and 0 stands in its
    // place.
    Add("DeleteFramebuffers", {D(n), n > 0 ? D(ids[0]) : 0.0});
}
void GLRecorder::BindFramebuffer(GLenum target, GLuint framebuffer) {
    Add("BindFramebuffer", {D(target), D(framebuffer)});
}
void GLRecorder::DeleteRenderbuffers(GLsizei n, const GLuint* ids) {
    Add("DeleteRenderbuffers", {D(n), n > 0 ? D(ids[0]) : 0.0});
}
void GLRecorder::BindRenderbuffer(GLenum target, GLuint renderbuffer) {
    Add("BindRenderbuffer", {D(target), D(renderbuffer)});
}
void GLRecorder::RenderbufferStorage(GLenum target, GLenum format, GLsizei width, GLsizei height) {
    Add("RenderbufferStorage", {D(target), D(format), D(width), D(height)});
}
void GLRecorder::FramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum rbtarget, GLuint renderbuffer) {
    Add("FramebufferRenderbuffer", {D(target), D(attachment), D(rbtarget), D(renderbuffer)});
}
void GLRecorder::BlitFramebuffer(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0,
                                 GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter) {
    Add("BlitFramebuffer",
        {D(srcX0), D(srcY0), D(srcX1), D(srcY1), D(dstX0), D(dstY0), D(dstX1), D(dstY1), D(mask), D(filter)});
}
void GLRecorder::DrawBuffer(GLenum mode) { Add("DrawBuffer", {D(mode)}); }
void GLRecorder::ReadBuffer(GLenum mode) { Add("ReadBuffer", {D(mode)}); }
void GLRecorder::RenderbufferStorageMultisample(GLenum target, GLsizei samples, GLenum format, GLsizei width,
                                                GLsizei height) {
    Add("RenderbufferStorageMultisample", {D(target), D(samples), D(format), D(width), D(height)});
}
GLuint GLRecorder::GenLists(GLsizei range) {
    Add("GenLists", {D(range)});
    // Reserves a run of consecutive handles, as GL does for lists: with the counter at 4 and range
    // 3 it returns 5, and 5, 6 and 7 are taken.
    const GLuint first = FLastHandle + 1;
    FLastHandle += static_cast<GLuint>(range);
    return first;
}
void GLRecorder::CallLists(GLsizei n, GLenum type, const void* lists) {
    Add("CallLists", {D(n), D(type)}, lists);
    // Byte lists are how text is commonly drawn with one list a character, so the bytes are kept
    // as Text; for other types the entry has just the address.
    if (type == GL_UNSIGNED_BYTE && n > 0)
        FCalls.back().Text.assign(static_cast<const char*>(lists), static_cast<std::size_t>(n));
}
void GLRecorder::SetInteger(GLenum pname, std::vector<GLint> values) { FIntegers[pname] = std::move(values); }
void GLRecorder::GetIntegerv(GLenum pname, GLint* data) {
    Add("GetIntegerv", {D(pname)});
    const auto it = FIntegers.find(pname);
    if (it == FIntegers.end()) {
        // A name that was not set answers a single 0; further elements of data are left unwritten.
        data[0] = 0;
        return;
    }
    // Writes as many values as SetInteger was given, so data must have room for them all: four
    // values set for a viewport fill data[0] to data[3].
    std::copy(it->second.begin(), it->second.end(), data);
}
// Kept apart from the integers: a name set here is not seen by GetIntegerv, nor the other way
// round. Logged matrix calls do not alter it, so a matrix to be read back has to be set here in
// full.
void GLRecorder::SetDouble(GLenum pname, std::vector<double> values) { FDoubles[pname] = std::move(values); }
void GLRecorder::GetDoublev(GLenum pname, double* data) {
    Add("GetDoublev", {D(pname)});
    const auto it = FDoubles.find(pname);
    if (it == FDoubles.end()) {
        data[0] = 0;
        return;
    }
    std::copy(it->second.begin(), it->second.end(), data);
}
void GLRecorder::GenFramebuffers(GLsizei n, GLuint* ids) {
    Add("GenFramebuffers", {D(n)});
    // Ids continue the shared counter: after handle 5, n of 2 yields 6 and 7. The entry holds n
    // but not the ids.
    for (GLsizei i = 0; i < n; ++i) ids[i] = ++FLastHandle;
}
void GLRecorder::GenRenderbuffers(GLsizei n, GLuint* ids) {
    Add("GenRenderbuffers", {D(n)});
    for (GLsizei i = 0; i < n; ++i) ids[i] = ++FLastHandle;
}
GLenum GLRecorder::CheckFramebufferStatus(GLenum target) {
    Add("CheckFramebufferStatus", {D(target)});
    // Reports completeness whatever was attached or bound.
    return GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace cvp
