// The limit of a frame on this machine: the game's recorded race frame (bench_game
// --count-render ... CAPTURE) drawn by LimitRenderer on the same kind of surface (EGL
// surfaceless, an RGBA8 + depth framebuffer of the frame's size).
//   bench_limit FRAME FRAMES [OUT.png]   prints {"median_ms":..., ...} of FRAMES frames
//   bench_limit --compare A.png B.png    prints how two pictures differ; fails beyond rounding
//   bench_limit FRAME --describe         what the game drew, by kind
//   bench_limit FRAME --fill             each item's pixels covered and shaded, in screens
// Under callgrind only the frames are collected (--collect-atstart=no), as in bench_game.
#include "LimitRenderer.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <valgrind/callgrind.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

// Pixels differ "beyond rounding" when a channel is off by more than 1.
int compare(const char* a, const char* b) {
    int wa, ha, na, wb, hb, nb;
    // Asking for 4 channels makes stb_image expand either picture to RGBA, whatever its file
    // holds, so the loop can step 4 bytes a pixel. na and nb receive the files' own channel counts
    // and play no part in the result.
    unsigned char* pa = stbi_load(a, &wa, &ha, &na, 4);
    unsigned char* pb = stbi_load(b, &wb, &hb, &nb, 4);
    // A file that does not load takes the same path as a size mismatch: same_size is false and the
    // status is 1.
    if (!pa || !pb || wa != wb || ha != hb) {
        std::printf("{\"same_size\":false}\n");
        return 1;
    }
    long differ = 0, beyond = 0;
    int maxDiff = 0;
    for (long i = 0; i < static_cast<long>(wa) * ha; ++i) {
        int d = 0;
        // The worst channel stands for the whole pixel: (10,20,30,255) against (10,21,27,255)
        // gives d = 3, which adds one to differ and one to beyond.
        for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(pa[i * 4 + c] - pb[i * 4 + c]));
        if (d > 0) ++differ;
        if (d > 1) ++beyond;
        maxDiff = std::max(maxDiff, d);
    }
    std::printf("{\"pixels\":%ld,\"differ\":%ld,\"beyond_rounding\":%ld,\"max_channel_diff\":%d}\n",
                static_cast<long>(wa) * ha, differ, beyond, maxDiff);
    stbi_image_free(pa);
    stbi_image_free(pb);
    return beyond == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const auto start = Clock::now();
    if (argc >= 4 && std::strcmp(argv[1], "--compare") == 0) return compare(argv[2], argv[3]);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_limit FRAME FRAMES [OUT.png] | --compare A.png B.png\n");
        return 2;
    }
    std::vector<unsigned char> bytes;
    {
        std::ifstream f(argv[1], std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    ot::frame::Record rec;
    if (!ot::frame::read(bytes, rec)) {
        std::fprintf(stderr, "bench_limit: %s is not a frame record\n", argv[1]);
        return 1;
    }
    if (std::strcmp(argv[2], "--describe") == 0) {
        limit::LimitRenderer::describe(rec);
        return 0;
    }
    const int frames = std::max(1, std::atoi(argv[2]));
    const int W = rec.width, H = rec.height;
    if (!std::getenv("LP_NUM_THREADS")) setenv("LP_NUM_THREADS", "4", 0);

    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay d = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    eglInitialize(d, nullptr, nullptr);
    eglBindAPI(EGL_OPENGL_API);
    const EGLint attrs[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext c = eglCreateContext(d, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attrs);
    if (!c || !eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, c)) {
        std::fprintf(stderr, "bench_limit: no offscreen GL context\n");
        return 1;
    }
    GLuint fbo, rb[2];
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(2, rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, W, H);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, W, H);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
    glViewport(0, 0, W, H);

    // OT_MSAA: samples per pixel, as the game's offscreen renderer takes them.
    const char* msaa = std::getenv("OT_MSAA");
    limit::Target target(W, H, msaa ? std::atoi(msaa) : 0, fbo);
    limit::LimitRenderer lim;
    std::string error;
    if (!lim.setUp(rec, error)) {
        std::fprintf(stderr, "bench_limit: %s\n", error.c_str());
        return 1;
    }
    if (std::strcmp(argv[2], "--fill") == 0) {
        // Per item in the limit's draw order: pixels covered and shaded, in screens.
        const double screen = static_cast<double>(W) * H;
        double sums[4] = {0, 0, 0, 0};
        for (const auto& f : lim.fill()) {
            const auto& it = rec.items[static_cast<size_t>(f.item)];
            const auto* t = it.texture >= 0 ? &rec.textures[static_cast<size_t>(it.texture)] : nullptr;
            std::printf("item %3d mesh %d pic %2d %4dx%-4d %s %s %s covered %.4f shaded %.4f depth %.2f alpha %.2f rgb %.3f %.3f %.3f\n",
                        f.item, it.mesh, it.texture, t ? t->w : 0, t ? t->h : 0, f.blended ? "blend" : "opaq ",
                        f.textured ? "tex " : "flat", (it.flags & ot::frame::kDepthTest) ? "scene" : "overl",
                        f.covered / screen, f.shaded / screen, it.depth, it.color[3], it.color[0], it.color[1], it.color[2]);
            sums[f.blended ? 1 : 0] += f.covered / screen;
            sums[f.blended ? 3 : 2] += f.shaded / screen;
        }
        std::printf("covered: opaque %.3f blended %.3f screens; shaded: opaque %.3f blended %.3f\n", sums[0], sums[1],
                    sums[2], sums[3]);
        return 0;
    }
    // The first frame compiles the shaders' variants: not a steady frame (as in the game's).
    target.begin();
    lim.draw();
    target.end();
    glFinish();
    double startupMs = 0;
    if (argc > 3) {
        std::vector<unsigned char> px(static_cast<size_t>(W) * H * 4), flip(px.size());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        for (int y = 0; y < H; ++y)
            std::copy(px.begin() + static_cast<long>(H - 1 - y) * W * 4, px.begin() + static_cast<long>(H - y) * W * 4,
                      flip.begin() + static_cast<long>(y) * W * 4);
        stbi_write_png(argv[3], W, H, 4, flip.data(), W * 4);
    }
    startupMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

    std::vector<double> ms;
    for (int f = 0; f < frames; ++f) {
        CALLGRIND_TOGGLE_COLLECT;
        const auto t0 = Clock::now();
        target.begin();
        lim.draw();
        target.end();
        glFinish();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        CALLGRIND_TOGGLE_COLLECT;
    }
    std::sort(ms.begin(), ms.end());
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    const auto& s = lim.stats();
    std::printf(
        "{\"triangles\":%d,\"flat_triangles\":%d,\"textured_triangles\":%d,\"blended_triangles\":%d,\"draws\":%d,"
        "\"startup_ms\":%.2f,\"min_ms\":%.3f,\"median_ms\":%.3f,\"p95_ms\":%.3f,\"max_ms\":%.3f,\"peak_rss_mb\":%.1f}\n",
        s.triangles, s.flatTriangles, s.texturedTriangles, s.blendedTriangles, s.draws, startupMs, ms.front(),
        ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)], ms.back(), ru.ru_maxrss / 1024.0);
    return 0;
}
