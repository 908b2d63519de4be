#include "app/window/SdlWindow.hpp"

#include "app/Host.hpp"
#include "platform/Engine.hpp"
#include "platform/gl/Gl.hpp"
#include "platform/gl/GlRenderer.hpp"
#include "platform/Scene.hpp"
#include "platform/sdl/SdlEvents.hpp"
#include "platform/sdl/SdlPads.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace ot {

namespace {

// Multisampling smooths every edge and costs a graphics chip next to nothing, but a software
// rasteriser pays for each sample (two to three times the frame on Mesa's llvmpipe). Ask for
// it only where a chip is likely: a DRI render node and no request for software rendering.
bool graphicsChipLikely() {
    if (const char* sw = std::getenv("LIBGL_ALWAYS_SOFTWARE"); sw && *sw && std::strcmp(sw, "0") != 0) return false;
    if (const char* g = std::getenv("GALLIUM_DRIVER"); g && (std::strstr(g, "llvmpipe") || std::strstr(g, "softpipe")))
        return false;
    for (int i = 128; i < 136; ++i) {
        char path[32];
        std::snprintf(path, sizeof path, "/dev/dri/renderD%d", i);
        if (std::FILE* f = std::fopen(path, "rb")) {
            std::fclose(f);
            return true;
        }
    }
    return false;
}

// The density of the display the window is on. Drivers without a figure, or with one no
// screen has (a projector, a broken EDID), give 96; a high-DPI drawable larger than the
// window counts as well.
float screenDpi(SDL_Window* window, int drawableW, int windowW) {
    float ddpi = 0;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || !(ddpi >= 60 && ddpi <= 800))
        ddpi = 96;
    const float pixelRatio = windowW > 0 ? static_cast<float>(drawableW) / static_cast<float>(windowW) : 1.0f;
    return std::max(ddpi, 96.0f * pixelRatio);
}

// Vsync asked for but not given (drivers that ignore it, virtual displays): the loop would
// draw as fast as it can, a whole core spent on pictures no display shows. Once thirty
// refreshes in a row take less than half the display's period and under 2.5 ms (faster than
// any display refreshes, so a display that reports the wrong rate is not held back on a
// working vsync), refreshes keep to a steady beat of that period instead: asleep for most
// of the wait, the last millisecond watched, so a 60 Hz display gets one game frame a
// refresh and not a stutter every half second.
class Pacer {
public:
    explicit Pacer(double period) : period_(period > 0 ? period : 1.0 / 60.0) {}
    // After a refresh that began at `start` and whose swap ended at `now` (seconds).
    void after(double start, double now) {
        if (!pacing_) {
            quick_ = now - start < std::min(period_ * 0.5, 0.0025) ? quick_ + 1 : 0;
            pacing_ = quick_ >= 30;
            beat_ = now;
            if (!pacing_) return;
        }
        beat_ += period_;
        if (beat_ < now) beat_ = now;  // too late for this beat: start the count again
        const double sleep = beat_ - now - 0.001;
        if (sleep > 0) SDL_Delay(static_cast<Uint32>(sleep * 1000.0));
        while (seconds() < beat_) {}
    }
    static double seconds() {
        return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
    }

private:
    double period_;
    double beat_ = 0;
    int quick_ = 0;
    bool pacing_ = false;
};

// A closing terminal or a logout sends SIGHUP: the game quits as on SIGTERM (which SDL
// turns into a quit event), at the end of a frame with every setting kept. Under nohup it
// stays ignored.
volatile std::sig_atomic_t gHangup = 0;
extern "C" void onHangup(int) { gHangup = 1; }

class HangupQuits {
public:
    HangupQuits() {
        struct sigaction cur {};
        ::sigaction(SIGHUP, nullptr, &cur);
        if (!(cur.sa_flags & SA_SIGINFO) && cur.sa_handler == SIG_IGN) return;
        struct sigaction sa {};
        sa.sa_handler = onHangup;
        sigemptyset(&sa.sa_mask);
        installed_ = ::sigaction(SIGHUP, &sa, &old_) == 0;
    }
    ~HangupQuits() {
        if (installed_) ::sigaction(SIGHUP, &old_, nullptr);
    }
    static bool asked() { return gHangup != 0; }

private:
    struct sigaction old_ {};
    bool installed_ = false;
};

double displayPeriod(SDL_Window* window) {
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate >= 24 && mode.refresh_rate <= 500)
        return 1.0 / mode.refresh_rate;
    return 1.0 / 60.0;
}

struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool sdl = false;
    ~Window() {
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        if (sdl) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    }
};

// The generated icon in the title bar and the task switcher; a missing one changes nothing.
void setWindowIcon(SDL_Window* window, Engine& engine) {
    Texture* icon = engine.assets.texture("icon_64");
    if (!icon || !icon->load() || icon->width <= 0 || icon->height <= 0 ||
        icon->rgba.size() != static_cast<size_t>(icon->width) * static_cast<size_t>(icon->height) * 4)
        return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon->rgba.data(), icon->width, icon->height, 32,
                                                              icon->width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);  // SDL keeps its own copy
    SDL_FreeSurface(surface);
}

void glFinishForStats(bool on) {
    if (on) glFinish();
}

// Opens the window with its GL context, or says why there is none.
bool openWindow(const WindowOptions& opt, Window& w, std::string& error) {
    const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
#if defined(__linux__) && !defined(__ANDROID__)
    if (!driverChosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        error =
            "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); "
            "--headless runs without one";
        return false;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window (no display?): ") + SDL_GetError();
        return false;
    }
    w.sdl = true;
    // SDL falls back to an invisible window when no display answers: that is no window.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driverChosen && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        error = "no display to open a window on; --headless runs without one";
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    const bool multisample = graphicsChipLikely();
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multisample ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisample ? 4 : 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (opt.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // A kept place counts only while some display still shows the window's middle.
    int px = SDL_WINDOWPOS_CENTERED, py = SDL_WINDOWPOS_CENTERED;
    if (opt.placed) {
        const SDL_Point mid{opt.x + std::max(opt.width, 64) / 2, opt.y + std::max(opt.height, 64) / 2};
        for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
            SDL_Rect r;
            if (SDL_GetDisplayBounds(d, &r) == 0 && SDL_PointInRect(&mid, &r)) {
                px = opt.x;
                py = opt.y;
            }
        }
    }
    w.window = SDL_CreateWindow(opt.title.c_str(), px, py, std::max(opt.width, 64), std::max(opt.height, 64), flags);
    if (!w.window && multisample) {  // no multisampled visual: the window without it
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        w.window =
            SDL_CreateWindow(opt.title.c_str(), px, py, std::max(opt.width, 64), std::max(opt.height, 64), flags);
    }
    if (!w.window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    w.gl = SDL_GL_CreateContext(w.window);
    if (!w.gl && multisample) {  // a context without multisampling, in a window without it
        SDL_DestroyWindow(w.window);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        w.window =
            SDL_CreateWindow(opt.title.c_str(), px, py, std::max(opt.width, 64), std::max(opt.height, 64), flags);
        if (w.window) w.gl = SDL_GL_CreateContext(w.window);
    }
    if (!w.window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return 1;
    }
    if (!w.gl) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(w.window, w.gl);
    SDL_GL_SetSwapInterval(opt.vsync ? 1 : 0);
    return true;
}

}  // namespace

int runWindowed(Engine& engine, const WindowOptions& opt, std::string& error) {
    const HangupQuits hangup;
    Window w;
    if (!openWindow(opt, w, error)) return 1;
    int dw = 1, dh = 1, ww = 1, wh = 1;
    SDL_GL_GetDrawableSize(w.window, &dw, &dh);
    SDL_GetWindowSize(w.window, &ww, &wh);
    // The scene's background at once, rather than whatever the window system leaves in a new
    // window while the first frame's pictures and shaders are prepared (tens of ms).
    if (const Scene* scene = engine.scene()) {
        glViewport(0, 0, std::max(dw, 1), std::max(dh, 1));
        const Color c = scene->clearColor;
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(w.window);
    }
    // The density is known now: what is built for it (the GUI font) can be built meanwhile.
    engine.setDpi(screenDpi(w.window, std::max(dw, 1), std::max(ww, 1)));
    if (opt.shown) opt.shown();
    setWindowIcon(w.window, engine);
    // Pads are optional: without the subsystem the keyboard and mouse still work. It opens
    // after the first drawn picture (its device scan took 2 ms before it); pads already
    // plugged in then arrive as added devices, like any other.
    bool padsOn = false, padsTried = false;
    SdlPads pads;

    int status = 0;
    {
        GlRenderer renderer(error);
        if (!renderer.ok()) return 1;
        engine.setRenderer(&renderer);
        Host host(engine);
        engine.rumble.play = [&](float strength, int ms) {
            if (padsOn) pads.rumble(strength, ms);
        };
        host.feed = opt.replay;  // a replay's input replaces the player's
        SdlView view;
        // A replay keeps the screen size the recording set.
        if (!opt.replay)
            host.beforeGameFrame = [&] {
                engine.setScreenSize(view.drawableW, view.drawableH);
                if (opt.gameFrame) opt.gameFrame(host);
            };
        bool fullscreen = opt.fullscreen;
        // The window's place and size in a window, kept while fullscreen, for the settings.
        struct Geometry {
            int x = 0, y = 0, w = 0, h = 0;
        } geometry{opt.x, opt.y, std::max(opt.width, 64), std::max(opt.height, 64)};
        // The place of the window's frame, not of its inside: a window is opened (and placed
        // by the window manager) by its frame, so the inside's place would move it down by
        // its title bar at every start.
        auto readGeometry = [&] {
            SDL_GetWindowPosition(w.window, &geometry.x, &geometry.y);
            SDL_GetWindowSize(w.window, &geometry.w, &geometry.h);
            int top = 0, left = 0;
            if (SDL_GetWindowBordersSize(w.window, &top, &left, nullptr, nullptr) == 0) {
                geometry.x -= left;
                geometry.y -= top;
            }
        };
        if (!fullscreen) readGeometry();
        auto reportGeometry = [&] {
            if (opt.geometryChanged) opt.geometryChanged(geometry.x, geometry.y, geometry.w, geometry.h, fullscreen);
        };
        bool cursor = true;
        SDL_ShowCursor(SDL_ENABLE);
        FrameRates rates;
        double busy = 0, droppedShown = 0;
        const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
        Uint64 last = SDL_GetPerformanceCounter();
        Pacer pacer(displayPeriod(w.window));
        bool running = true;
        bool wasUpright = false;
        auto readView = [&] {
            SDL_GL_GetDrawableSize(w.window, &view.drawableW, &view.drawableH);
            SDL_GetWindowSize(w.window, &view.windowW, &view.windowH);
            view.drawableW = std::max(view.drawableW, 1);
            view.drawableH = std::max(view.drawableH, 1);
        };
        readView();
        if (opt.ready) opt.ready();
        try {
            while (running) {
                SDL_Event ev;
                while (SDL_PollEvent(&ev)) {
                    if (ev.type == SDL_WINDOWEVENT && !fullscreen &&
                        (ev.window.event == SDL_WINDOWEVENT_MOVED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
                        readGeometry();
                        reportGeometry();
                    }
                    switch (translateSdlEvent(ev, view, host.events)) {
                        case SdlAction::Quit: running = false; break;
                        case SdlAction::ToggleFullscreen:
                            fullscreen = !fullscreen;
                            SDL_SetWindowFullscreen(w.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                            reportGeometry();
                            break;
                        case SdlAction::PadAdded:
                            if (padsOn) pads.open(ev.cdevice.which);
                            break;
                        case SdlAction::PadRemoved:
                            if (padsOn) pads.close(ev.cdevice.which, host.events);
                            break;
                        case SdlAction::None: break;
                    }
                }
                if (!running) break;
                readView();
                engine.setDpi(screenDpi(w.window, view.drawableW, view.windowW));
                // A window taller than wide shows the rotate hint, as the web page does on an
                // upright phone; turning it upright pauses a race like a lost focus.
                const bool upright = view.drawableH > view.drawableW;
                if (upright && !wasUpright && !opt.replay) host.events.focusLost();
                wasUpright = upright;
                engine.gui.setNotice(upright ? engine.assets.texture("rotate_hint") : nullptr);
                if (padsOn) pads.refresh(host.events);
                renderer.setViewport(view.drawableW, view.drawableH);

                const Uint64 now = SDL_GetPerformanceCounter();
                const double seconds = static_cast<double>(now - last) / freq;
                last = now;
                const bool drew = host.refresh(seconds);
                // Work of the refresh without the wait for vsync.
                glFinishForStats(opt.stats);
                busy += static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
                if (drew) {
                    SDL_GL_SwapWindow(w.window);
                    if (opt.vsync) pacer.after(static_cast<double>(now) / freq, Pacer::seconds());
                } else {
                    SDL_Delay(1);  // a scene that has not run yet: the last picture stays up
                }
                if (drew && !padsTried) {
                    padsTried = true;
                    padsOn = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
                }
                if (opt.stats && rates.add(seconds, host.lastRefreshFrames())) {
                    const double dropped = host.clock().droppedSeconds();
                    std::printf(
                        "display %.1f fps, game %.1f fps, refresh %.2f ms avg, %.2f ms worst, "
                        "engine+render %.2f ms a refresh, %d draw calls",
                        rates.displayFps, rates.gameFps, rates.frameMs, rates.worstMs,
                        1000.0 * busy / std::max(rates.displayFps, 1.0), engine.lastDrawCalls());
                    // Time a stall took beyond the catch-up cap: the game ran slower then.
                    if (dropped > droppedShown)
                        std::printf(", %.0f ms of stalls dropped", 1000.0 * (dropped - droppedShown));
                    std::printf("\n");
                    droppedShown = dropped;
                    std::fflush(stdout);
                    busy = 0;
                }

                if (engine.cursorWanted() != cursor) {
                    cursor = engine.cursorWanted();
                    SDL_ShowCursor(cursor ? SDL_ENABLE : SDL_DISABLE);
                }
                if (engine.quitRequested() || HangupQuits::asked()) running = false;
                if (opt.maxFrames > 0 && host.gameFrames() >= opt.maxFrames) running = false;
            }
        } catch (const std::exception& e) {
            error = e.what();
            status = 1;
        }
        // The frame's size may have come from the window manager after the last move.
        if (!fullscreen) {
            const Geometry before = geometry;
            readGeometry();
            if (before.x != geometry.x || before.y != geometry.y || before.w != geometry.w || before.h != geometry.h)
                reportGeometry();
        }
        engine.setRenderer(nullptr);
        engine.rumble.play = nullptr;
    }
    pads.closeAll();
    return status;
}

}  // namespace ot
