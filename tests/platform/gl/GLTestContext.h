// A real compatibility-profile OpenGL context for the gl-labelled tests: an offscreen
// surface with a framebuffer object of a given size, current on the calling thread.
#pragma once

#include <memory>

namespace cvp::test {

class GLTestContext {
public:
    GLTestContext(int width, int height);
    ~GLTestContext();
    GLTestContext(const GLTestContext&) = delete;
    GLTestContext& operator=(const GLTestContext&) = delete;

    // False when no context could be made (the reason is in Error()).
    bool Valid() const;
    const char* Error() const;
    // The renderer string of the context ("llvmpipe ..." under Xvfb).
    const char* Renderer() const;

private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
};

}  // namespace cvp::test
