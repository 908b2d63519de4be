/*
 * Draws scenes without a window: a surfaceless EGL display gives an OpenGL context, and a
 * GlRenderer draws into a framebuffer object instead of a screen. The factory creates the context
 * and hands it to an object that owns it, then setUp builds the framebuffers and the renderer
 * before the object is returned. Each render marks the CPU copy of the picture stale; saving a PNG
 * or reading a pixel refreshes that copy on demand. With multisampling, drawing goes to a second
 * framebuffer, resolved into the first, which is the one read back.
 */
#include "Offscreen.hpp"

#include "Gl.hpp"
#include "GlRenderer.hpp"
#include "platform/Kept.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <vector>

namespace ot {

namespace {

// Owns one EGL context and the GL objects in it. Methods that issue GL calls first make this
// context current, so several instances can be used in turn on one thread.
class EglOffscreen final : public OffscreenRenderer {
public:
    EglOffscreen(EGLDisplay d, EGLContext c, int w, int h) : display_(d), context_(c) {
        width_ = w;
        height_ = h;
    }

    ~EglOffscreen() override {
        if (!context_) return;
        // The glDelete calls act on the current context, so this one must be current before
        // anything is freed.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
        // Reset by hand because members are destroyed after this body, when the context would
        // already be gone.
        renderer_.reset();
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (colour_) glDeleteRenderbuffers(1, &colour_);
        if (depth_) glDeleteRenderbuffers(1, &depth_);
        if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
        if (msColour_) glDeleteRenderbuffers(1, &msColour_);
        if (msDepth_) glDeleteRenderbuffers(1, &msDepth_);
        // Released first: EGL puts off destroying a context for as long as it is current.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
        // The display stays initialised: other offscreen renderers in this process share it.
    }

    // Must succeed before any other method is used. After a failure the destructor still cleans
    // up, since the ids of objects not yet made are 0 and are skipped.
    bool setUp(std::string& error) {
        if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
            error = "cannot make the offscreen GL context current";
            return false;
        }
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "the offscreen framebuffer is incomplete";
            return false;
        }
        // Multisampling is optional: if it cannot be had, samples_ goes back to 0 and drawing goes
        // straight to fbo_. A count of 0 or 1 never tries it.
        if (samples_ > 1 && !setUpMultisample()) samples_ = 0;
        renderer_ = std::make_unique<GlRenderer>(error);
        if (!renderer_->ok()) return false;
        renderer_->setViewport(width_, height_);
        return true;
    }

    void render(Scene& scene, Gui* gui) override {
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo_ ? msFbo_ : fbo_);
        renderer_->render(scene, gui);
        if (msFbo_) {
            // Resolve the samples into the picture that is read back.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
            // Colour alone is resolved, as depth is never read back. Both rectangles have the same
            // size, which GL requires when the source is multisampled.
            glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        }
        fresh_ = false;
    }

    // Samples wanted per pixel. Set it before setUp, which sizes the buffers from it and may lower
    // it.
    int samples_ = 0;

    int drawCalls() const override { return renderer_ ? renderer_->drawCalls() : 0; }
    void finish() override {
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
        // Blocks until the GPU has completed all the commands issued so far, not merely accepted
        // them.
        glFinish();
    }
    GlRenderer* glRenderer() override { return renderer_.get(); }

    bool savePng(const std::string& path, std::string& error) override {
        readBack();
        // Encoded in memory, then written whole: a full disk never leaves half a picture.
        std::string data;
        // The encoder may deliver the PNG in several pieces, so each is appended. The lambda
        // captures nothing, which lets it convert to the C callback; the string travels through
        // the context pointer.
        auto append = [](void* out, void* bytes, int n) {
            static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), static_cast<size_t>(n));
        };
        if (!stbi_write_png_to_func(append, &data, width_, height_, 4, pixels_.data(), width_ * 4)) {
            error = "cannot encode the picture";
            return false;
        }
        return writeFileWhole(path, data, error);
    }

    std::array<std::uint8_t, 4> readPixel(int x, int y) override {
        // Outside the picture the answer is transparent black, the same as a real pixel of that
        // value.
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
        readBack();
        // Four bytes a pixel, y counted down from the top: at width 1280, pixel (2, 1) starts at
        // (1 * 1280 + 2) * 4 = 5128.
        const size_t i = (static_cast<size_t>(y) * width_ + x) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
    }

private:
    // Multisampled colour and depth, resolved after each frame; false when not supported.
    bool setUpMultisample() {
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        if (most < 2) return false;
        // Clamped to the driver's limit: asking for 16 where the most is 4 gives 4.
        if (samples_ > most) samples_ = most;
        glGenFramebuffers(1, &msFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
        glGenRenderbuffers(1, &msColour_);
        glBindRenderbuffer(GL_RENDERBUFFER, msColour_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColour_);
        glGenRenderbuffers(1, &msDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        if (!ok) {
            glDeleteFramebuffers(1, &msFbo_);
            // Zero is what tells render to draw into fbo_ directly. The two renderbuffers stay
            // until the destructor.
            msFbo_ = 0;
        }
        return ok;
    }

    // Pixels top row first, as images are stored.
    void readBack() {
        // Many readPixel calls after one render cost a single transfer.
        if (fresh_) return;
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        const size_t row = static_cast<size_t>(width_) * 4;
        raw_.resize(row * height_);
        pixels_.resize(row * height_);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, raw_.data());
        // GL returns the bottom row first, so rows are copied in reverse: at height 720, output
        // row 0 comes from raw row 719.
        for (int y = 0; y < height_; ++y)
            std::copy(raw_.begin() + static_cast<long>(row * (height_ - 1 - y)),
                      raw_.begin() + static_cast<long>(row * (height_ - y)),
                      pixels_.begin() + static_cast<long>(row * y));
        fresh_ = true;
    }

    EGLDisplay display_;
    EGLContext context_;
    GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
    GLuint msFbo_ = 0, msColour_ = 0, msDepth_ = 0;
    std::unique_ptr<GlRenderer> renderer_;
    std::vector<std::uint8_t> raw_, pixels_;
    bool fresh_ = false;
};

}  // namespace

std::unique_ptr<OffscreenRenderer> createOffscreen(int width, int height, std::string& error) {
    // The upper limit also bounds memory: 8192 x 8192 at four bytes is 256 MiB for each of the two
    // read-back buffers.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        error = "screenshot size out of range";
        return nullptr;
    }
    // Software rendering spreads over threads; leave room for the rest of the machine.
    setenv("LP_NUM_THREADS", "4", 0);
    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = EGL_NO_DISPLAY;
    // The entry point belongs to an extension and is looked up at run time; when the lookup gives
    // null, display stays EGL_NO_DISPLAY and the next check reports it.
    if (getDisplay) display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        error = "no EGL display for offscreen rendering (surfaceless platform missing)";
        return nullptr;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        error = "EGL does not initialise (is Mesa's libgl1-mesa-dri installed?)";
        return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = "EGL has no desktop OpenGL";
        return nullptr;
    }
    const EGLint attrs[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    // No config is needed because the context is never bound to an EGL surface, only to
    // framebuffer objects.
    EGLContext ctx = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attrs);
    if (ctx == EGL_NO_CONTEXT) {
        error = "cannot create an offscreen OpenGL 3.3 core context";
        return nullptr;
    }
    // From here the object owns the context, so a failed setUp destroys it on return.
    auto r = std::make_unique<EglOffscreen>(display, ctx, width, height);
    // Text that is not a number reads as 0, which leaves multisampling off.
    if (const char* ms = std::getenv("OT_MSAA")) r->samples_ = std::atoi(ms);
    if (!r->setUp(error)) return nullptr;
    return r;
}

}  // namespace ot
