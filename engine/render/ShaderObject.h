// A GLSL program of a vertex and a fragment shader read from text files: compiled, linked
// and switched on and off for drawing through the GL interface of the thread (CurrentGL()).
// Everything acts only while the process-wide switch ShadersEnabled is set; nothing in the
// system sets it, so the views draw with the fixed-function pipeline. UI thread only.
#pragma once

#include <GL/gl.h>

#include <string>

#include "platform/Exception.h"

namespace cvp {

// A shader file that cannot be read, compiled or linked.
CVP_DECLARE_EXCEPTION(EShaderError, Exception);

// The shader switch, false at start.
extern bool ShadersEnabled;
// The files the views create their program from: "vertex2.glsl" and "thinplastic.glsl" in the
// program's folder unless set otherwise.
extern std::string VertexShaderFile;
extern std::string FragmentShaderFile;

// The GL values used (GL_VERTEX_SHADER_ARB 0x8B31, GL_FRAGMENT_SHADER_ARB 0x8B30,
// GL_OBJECT_COMPILE_STATUS_ARB 0x8B81, GL_OBJECT_LINK_STATUS_ARB 0x8B82,
// GL_OBJECT_INFO_LOG_LENGTH_ARB 0x8B84) come from <GL/glext.h>, which <GL/gl.h> includes;
// they equal the OpenGL 2.0 names the GL interface takes.

class TShaderObject {
public:
    // With the switch set: creates the program, compiles and attaches each stage whose file is
    // named and exists (a missing file skips the stage) and links. Raises EShaderError when a file
    // cannot be read or compiled ("<file> contains errors!\n<log>") or the program does not link.
    // With the switch clear every handle stays 0 and no GL call is made.
    TShaderObject(const std::string& VSFileName, const std::string& FSFileName);
    virtual ~TShaderObject() = default;  // the GL objects stay with the context
    TShaderObject(const TShaderObject&) = delete;
    TShaderObject& operator=(const TShaderObject&) = delete;

    // With the switch set: draws with this program from now on.
    virtual void SetShader();
    // With the switch set: back to fixed-function drawing.
    void ResetShader();

    GLuint VS() const { return FVS; }
    GLuint FS() const { return FFS; }
    GLuint SP() const { return FSP; }
    bool UseVS() const { return FUseVS; }
    bool UseFS() const { return FUseFS; }

private:
    GLuint FVS = 0;
    GLuint FFS = 0;
    GLuint FSP = 0;
    bool FUseVS = false;
    bool FUseFS = false;
};

// Reads the whole file and compiles it; any error is raised again as
// "<FileName> contains errors!\n<the error's message>".
GLuint LoadShaderFile(const std::string& FileName, GLenum Kind);
// Compiles Source as a shader of that kind and answers its handle; raises EShaderError with the
// driver's info log when it does not compile.
GLuint CompileShaderSource(const std::string& Source, GLenum Kind);
// The info log of a shader object ("" when it has none).
std::string GetShaderInfoLog(GLuint Handle);

}  // namespace cvp
