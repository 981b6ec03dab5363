/*
 * Sets up an offscreen OpenGL context through Qt and binds a framebuffer object as the target of
 * drawing. The constructor stops at the first step that fails and stores the reason, and Valid
 * only checks that no reason was stored.
 */
#include "GLTestContext.h"

#include <GL/gl.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>

#include <string>

namespace cvp::test {
namespace {

QGuiApplication& App() {
    // Static, because QGuiApplication refers to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "cvp-gl-test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

}  // namespace

struct GLTestContext::Impl {
    QOffscreenSurface Surface;
    QOpenGLContext Context;
    std::unique_ptr<QOpenGLFramebufferObject> Fbo;
    std::string Error;
    std::string Renderer;
};

GLTestContext::GLTestContext(int width, int height) {
    // Qt needs the application object before a surface or context is created.
    App();
    FImpl = std::make_unique<Impl>();
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    FImpl->Surface.setFormat(format);
    FImpl->Surface.create();
    FImpl->Context.setFormat(format);
    if (!FImpl->Context.create()) {
        FImpl->Error = "no OpenGL context";
        return;
    }
    // Creating the framebuffer object already needs a current context.
    if (!FImpl->Context.makeCurrent(&FImpl->Surface)) {
        FImpl->Error = "the context cannot be made current";
        return;
    }
    FImpl->Fbo =
        std::make_unique<QOpenGLFramebufferObject>(width, height, QOpenGLFramebufferObject::CombinedDepthStencil);
    if (!FImpl->Fbo->isValid() || !FImpl->Fbo->bind()) {
        FImpl->Error = "no framebuffer object";
        return;
    }
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString can return null, which a std::string must not be built from.
    FImpl->Renderer = renderer ? renderer : "";
}

GLTestContext::~GLTestContext() {
    if (FImpl && FImpl->Context.isValid()) {
        // Deleting the framebuffer object needs its context current, so it goes before doneCurrent
        // and before the members are destroyed.
        FImpl->Context.makeCurrent(&FImpl->Surface);
        FImpl->Fbo.reset();
        FImpl->Context.doneCurrent();
    }
}

bool GLTestContext::Valid() const { return FImpl->Error.empty(); }
const char* GLTestContext::Error() const { return FImpl->Error.c_str(); }
const char* GLTestContext::Renderer() const { return FImpl->Renderer.c_str(); }

}  // namespace cvp::test
