#include "engine/render/ShaderObject.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/Paths.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

// A file beside the program; the bare name when the program's path is unknown (this runs
// before main, where an error could not be caught).
std::string BesideProgram(const char* name) {
    try {
        return (ProgramFolder() / name).string();
    } catch (const std::exception&) {
        return name;
    }
}

}  // namespace

bool ShadersEnabled = false;
std::string VertexShaderFile = BesideProgram("vertex2.glsl");
std::string FragmentShaderFile = BesideProgram("thinplastic.glsl");

namespace {

bool FileExists(const std::string& FileName) {
    std::error_code ec;
    return !FileName.empty() && std::filesystem::exists(std::filesystem::u8path(FileName), ec);
}

// The file's lines, each ended by a line feed (a CR before the feed is dropped).
std::string ReadLines(const std::string& FileName) {
    const auto path = std::filesystem::u8path(FileName);
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw EShaderError("Cannot open file \"" + FileName + "\": a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EShaderError("Cannot open file \"" + FileName + "\"");
    std::string text, line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        text += line;
        text += '\n';
    }
    if (in.bad()) throw EShaderError("Cannot read file \"" + FileName + "\"");
    return text;
}

// The info log of a shader or program object ("" when it has none). The buffer has one byte
// more than the driver is told of, so the text ends with a zero whatever it writes.
std::string InfoLog(GLuint Handle, void (GLApi::*GetIv)(GLuint, GLenum, GLint*),
                    void (GLApi::*GetLog)(GLuint, GLsizei, GLsizei*, char*)) {
    GLApi& gl = CurrentGL();
    GLint n = 0;
    (gl.*GetIv)(Handle, GL_OBJECT_INFO_LOG_LENGTH_ARB, &n);
    if (n < 2) return {};
    std::vector<char> buffer(static_cast<std::size_t>(n) + 1, '\0');
    GLsizei written = 0;
    (gl.*GetLog)(Handle, n, &written, buffer.data());
    return std::string(buffer.data());
}

}  // namespace

std::string GetShaderInfoLog(GLuint Handle) { return InfoLog(Handle, &GLApi::GetShaderiv, &GLApi::GetShaderInfoLog); }

GLuint CompileShaderSource(const std::string& Source, GLenum Kind) {
    GLApi& gl = CurrentGL();
    const GLuint handle = gl.CreateShader(Kind);
    gl.ShaderSource(handle, Source.data(), static_cast<GLint>(Source.size()));
    gl.CompileShader(handle);
    GLint status = 0;
    gl.GetShaderiv(handle, GL_OBJECT_COMPILE_STATUS_ARB, &status);
    std::string log = GetShaderInfoLog(handle);
    if (status != 1) throw EShaderError(std::move(log));
    return handle;
}

GLuint LoadShaderFile(const std::string& FileName, GLenum Kind) {
    try {
        return CompileShaderSource(ReadLines(FileName), Kind);
    } catch (const std::exception& e) {
        throw EShaderError(FileName + " contains errors!\n" + e.what());
    }
}

TShaderObject::TShaderObject(const std::string& VSFileName, const std::string& FSFileName) {
    if (!ShadersEnabled) return;
    FUseVS = FileExists(VSFileName);
    FUseFS = FileExists(FSFileName);
    GLApi& gl = CurrentGL();
    FSP = gl.CreateProgram();
    if (FUseVS) {
        FVS = LoadShaderFile(VSFileName, GL_VERTEX_SHADER_ARB);
        gl.AttachShader(FSP, FVS);
    }
    if (FUseFS) {
        FFS = LoadShaderFile(FSFileName, GL_FRAGMENT_SHADER_ARB);
        gl.AttachShader(FSP, FFS);
    }
    gl.LinkProgram(FSP);
    // A program that does not link would be switched on to no effect but GL errors at every
    // draw; it fails the construction instead.
    if (FUseVS || FUseFS) {
        GLint linked = 0;
        gl.GetProgramiv(FSP, GL_OBJECT_LINK_STATUS_ARB, &linked);
        if (linked != 1)
            throw EShaderError("Shader program does not link!\n" +
                               InfoLog(FSP, &GLApi::GetProgramiv, &GLApi::GetProgramInfoLog));
    }
}

void TShaderObject::SetShader() {
    if (ShadersEnabled) CurrentGL().UseProgram(FSP);
}

void TShaderObject::ResetShader() {
    if (ShadersEnabled) CurrentGL().UseProgram(0);
}

}  // namespace cvp
