// The limit: the same offscreen surface and GL set-up as the game, replaying the race
// frame's own triangles (captured once from the game) from one static buffer in one draw
// call with a trivial shader — the same pixels at the least CPU.
//   bench_limit TRIANGLES FRAMES [OUT.png]
#include <EGL/egl.h>
#include <EGL/eglext.h>
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/resource.h>
#include <vector>

using Clock = std::chrono::steady_clock;

static GLuint shader(GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

int main(int argc, char** argv) {
    const auto start = Clock::now();
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_limit TRIANGLES FRAMES [OUT.png]\n");
        return 2;
    }
    std::vector<float> v;
    {
        std::ifstream f(argv[1], std::ios::binary | std::ios::ate);
        const auto bytes = static_cast<size_t>(f.tellg());
        v.resize(bytes / sizeof(float));
        f.seekg(0);
        f.read(reinterpret_cast<char*>(v.data()), static_cast<std::streamsize>(bytes));
    }
    const int frames = std::max(1, std::atoi(argv[2]));
    const int W = 1280, H = 720;
    if (!std::getenv("LP_NUM_THREADS")) setenv("LP_NUM_THREADS", "4", 0);

    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay d = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    eglInitialize(d, nullptr, nullptr);
    eglBindAPI(EGL_OPENGL_API);
    const EGLint attrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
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

    GLuint p = glCreateProgram();
    glAttachShader(p, shader(GL_VERTEX_SHADER, "#version 330 core\nlayout(location=0) in vec4 aPos;\n"
                                               "layout(location=1) in vec4 aCol;\nout vec4 vCol;\n"
                                               "void main(){ gl_Position = aPos; vCol = aCol; }\n"));
    glAttachShader(p, shader(GL_FRAGMENT_SHADER, "#version 330 core\nin vec4 vCol;\nout vec4 o;\n"
                                                 "void main(){ o = vCol; }\n"));
    glLinkProgram(p);
    glUseProgram(p);
    GLuint vao, vbo;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 32, nullptr);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(16));
    glEnable(GL_DEPTH_TEST);
    // Translucent layers (fog, overlays) blend as in the game; opaque ones are unchanged by it.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, W, H);
    const GLsizei vertices = static_cast<GLsizei>(v.size() / 8);

    std::vector<double> ms;
    double startupMs = 0;
    for (int f = 0; f < frames; ++f) {
        const auto t0 = Clock::now();
        glClearColor(0.53f, 0.71f, 0.91f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, vertices);
        glFinish();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (f == 0) {
            if (argc > 3) {
                std::vector<unsigned char> px(static_cast<size_t>(W) * H * 4), flip(px.size());
                glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
                for (int y = 0; y < H; ++y)
                    std::copy(px.begin() + (H - 1 - y) * W * 4, px.begin() + (H - y) * W * 4, flip.begin() + y * W * 4);
                stbi_write_png(argv[3], W, H, 4, flip.data(), W * 4);
            }
            startupMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
    }
    std::sort(ms.begin(), ms.end());
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("{\"triangles\":%d,\"startup_ms\":%.2f,\"median_ms\":%.3f,\"p95_ms\":%.3f,\"peak_rss_mb\":%.1f}\n",
                vertices / 3, startupMs, ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)],
                ru.ru_maxrss / 1024.0);
    return 0;
}
