#include "app/window/SdlWindow.hpp"

#include "app/Host.hpp"
#include "app/window/PictureKey.hpp"
#include "platform/Engine.hpp"
#include "platform/gl/Gl.hpp"
#include "platform/gl/GlRenderer.hpp"
#include "platform/Scene.hpp"
#include "platform/sdl/SdlEvents.hpp"
#include "platform/sdl/SdlPads.hpp"
#include "platform/sdl/SdlTilt.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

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

// Vsync not asked for, or asked for but not given (drivers that ignore it, virtual
// displays): the loop would draw as fast as it can, a whole core spent on pictures no display
// shows. From the first refresh on, each refresh keeps to a beat of the display's period,
// asleep until its beat (an absolute time, so the rate does not drift and nothing spins). A
// swap that itself waited for much of a period is vsync at work: that refresh needs no
// wait, and the beat starts again from it, so the two never pull against each other.
class Pacer {
public:
    using Clock = std::chrono::steady_clock;
    explicit Pacer(double period) : period_(period > 0 ? period : 1.0 / 60.0) {}
    // After the swap of a refresh, which took swapSeconds.
    void after(double swapSeconds) {
        const Clock::time_point now = Clock::now();
        const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period_));
        if (!started_ || swapSeconds > 0.4 * period_) {
            started_ = true;
            beat_ = now;
            return;
        }
        beat_ += step;
        if (beat_ <= now) {  // too late for this beat: the next counts from now, no hurrying
            beat_ = now;
            return;
        }
        sleepUntil(beat_);
    }

private:
    static void sleepUntil(Clock::time_point t) {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
        timespec at{};
        at.tv_sec = static_cast<time_t>(ns / 1000000000);
        at.tv_nsec = static_cast<long>(ns % 1000000000);
        // steady_clock is CLOCK_MONOTONIC here.
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {}
    }
    double period_;
    Clock::time_point beat_{};
    bool started_ = false;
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

// A picture the same as the one on the screen is not drawn again (nor swapped): an idle
// menu would otherwise cost a software rasteriser a third of a core, sixty times a second,
// to show what is already there. Any event of the window itself (shown, exposed, resized)
// and a second gone by draw it anew, in case the window system lost the pixels.
class UnchangedPictures final : public RenderBackend {
public:
    explicit UnchangedPictures(GlRenderer& inner) : inner_(inner) {}
    void setViewport(int w, int h) {
        w_ = w;
        h_ = h;
        inner_.setViewport(w, h);
    }
    void render(Scene& scene, Gui* gui) override {
        // The uploads count too: a picture decoded and uploaded at this render draws anew.
        const std::uint64_t key = pictureKey(scene, gui, w_, h_) ^ static_cast<std::uint64_t>(inner_.uploads());
        skipped_ = drawn_ && key == key_ && !redraw_ && Pacer::Clock::now() - drawnAt_ < std::chrono::seconds(1);
        if (skipped_) return;
        key_ = key;
        drawn_ = true;
        redraw_ = false;
        drawnAt_ = Pacer::Clock::now();
        inner_.render(scene, gui);
    }
    int drawCalls() const override { return skipped_ ? 0 : inner_.drawCalls(); }
    // The last render drew nothing: the screen already shows its picture.
    bool skipped() const { return skipped_; }
    void redrawNext() { redraw_ = true; }

private:
    GlRenderer& inner_;
    int w_ = 1, h_ = 1;
    std::uint64_t key_ = 0;
    bool drawn_ = false, redraw_ = false, skipped_ = false;
    Pacer::Clock::time_point drawnAt_{};
};

// One run of the window, from its first picture to its close, in the steps of a refresh.
class WindowRun {
public:
    WindowRun(Engine& engine, const WindowOptions& opt, Window& w, UnchangedPictures& renderer)
        : engine_(engine), opt_(opt), w_(w), renderer_(renderer), host_(engine), fullscreen_(opt.fullscreen),
          geometry_{opt.x, opt.y, std::max(opt.width, 64), std::max(opt.height, 64)},
          freq_(static_cast<double>(SDL_GetPerformanceFrequency())), pacer_(displayPeriod(w.window)) {
        engine_.rumble.play = [this](float strength, int ms) {
            if (padsOn_) pads_.rumble(strength, ms);
        };
        host_.feed = opt.replay;  // a replay's input replaces the player's
        // A replay keeps the screen size the recording set.
        if (!opt.replay)
            host_.beforeGameFrame = [this] {
                engine_.setScreenSize(view_.drawableW, view_.drawableH);
                if (opt_.gameFrame) opt_.gameFrame(host_);
            };
        if (!fullscreen_) readGeometry();
        SDL_ShowCursor(SDL_ENABLE);
        readView();
    }
    ~WindowRun() {
        engine_.rumble.play = nullptr;
        pads_.closeAll();
        tilt_.close();
    }

    // Refreshes until the window closes or the game quits.
    void run() {
        last_ = SDL_GetPerformanceCounter();
        while (pollEvents()) {
            followTheWindow();
            refresh();
            followTheScreenKeyboard();
            if (opt_.stats) printStats();
            if (engine_.cursorWanted() != cursor_) {
                cursor_ = engine_.cursorWanted();
                SDL_ShowCursor(cursor_ ? SDL_ENABLE : SDL_DISABLE);
            }
            if (engine_.quitRequested() || HangupQuits::asked()) break;
            if (opt_.maxFrames > 0 && host_.gameFrames() >= opt_.maxFrames) break;
        }
        // The frame's size may have come from the window manager after the last move.
        if (!fullscreen_) {
            const Geometry before = geometry_;
            readGeometry();
            if (before.x != geometry_.x || before.y != geometry_.y || before.w != geometry_.w || before.h != geometry_.h)
                reportGeometry();
        }
    }

private:
    // The window's place and size in a window, kept while fullscreen, for the settings.
    struct Geometry {
        int x = 0, y = 0, w = 0, h = 0;
    };

    // The place of the window's frame, not of its inside: a window is opened (and placed by
    // the window manager) by its frame, so the inside's place would move it down by its
    // title bar at every start.
    void readGeometry() {
        SDL_GetWindowPosition(w_.window, &geometry_.x, &geometry_.y);
        SDL_GetWindowSize(w_.window, &geometry_.w, &geometry_.h);
        int top = 0, left = 0;
        if (SDL_GetWindowBordersSize(w_.window, &top, &left, nullptr, nullptr) == 0) {
            geometry_.x -= left;
            geometry_.y -= top;
        }
    }
    void reportGeometry() {
        if (opt_.geometryChanged)
            opt_.geometryChanged(geometry_.x, geometry_.y, geometry_.w, geometry_.h, fullscreen_);
    }
    void readView() {
        SDL_GL_GetDrawableSize(w_.window, &view_.drawableW, &view_.drawableH);
        SDL_GetWindowSize(w_.window, &view_.windowW, &view_.windowH);
        view_.drawableW = std::max(view_.drawableW, 1);
        view_.drawableH = std::max(view_.drawableH, 1);
    }

    // The window's events into the game's input; false when the window is to close.
    bool pollEvents() {
        SDL_Event ev;
        bool open = true;
        while (SDL_PollEvent(&ev)) {
            if (ev.type == SDL_WINDOWEVENT) renderer_.redrawNext();
            if (ev.type == SDL_WINDOWEVENT && !fullscreen_ &&
                (ev.window.event == SDL_WINDOWEVENT_MOVED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
                readGeometry();
                reportGeometry();
            }
            switch (translateSdlEvent(ev, view_, host_.events)) {
                case SdlAction::Quit: open = false; break;
                case SdlAction::ToggleFullscreen:
                    fullscreen_ = !fullscreen_;
                    SDL_SetWindowFullscreen(w_.window, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                    reportGeometry();
                    break;
                case SdlAction::PadAdded:
                    if (padsOn_) pads_.open(ev.cdevice.which);
                    break;
                case SdlAction::PadRemoved:
                    if (padsOn_) pads_.close(ev.cdevice.which, host_.events);
                    break;
                case SdlAction::None: break;
            }
        }
        return open;
    }

    // A text field a finger took brings the system's keyboard up (a phone's has no other
    // way to type), and takes it away when the field lets go. A desktop has text input on
    // from the start: it is neither started nor stopped there.
    void followTheScreenKeyboard() {
        const bool want = engine_.gui.wantsScreenKeyboard();
        if (want == screenKeyboard_) return;
        screenKeyboard_ = want;
        if (want && !SDL_IsTextInputActive()) {
            SDL_StartTextInput();
            startedText_ = true;
        } else if (!want && startedText_) {
            SDL_StopTextInput();
            startedText_ = false;
        }
    }

    // The game follows the window's size, density and shape.
    void followTheWindow() {
        readView();
        engine_.setDpi(screenDpi(w_.window, view_.drawableW, view_.windowW));
        // A window taller than wide shows the rotate hint, as the web page does on an
        // upright phone; turning it upright pauses a race like a lost focus.
        const bool upright = view_.drawableH > view_.drawableW;
        if (upright && !wasUpright_ && !opt_.replay) host_.events.focusLost();
        wasUpright_ = upright;
        engine_.gui.setNotice(upright ? engine_.assets.texture("rotate_hint") : nullptr);
        if (padsOn_) pads_.refresh(host_.events);
        tilt_.refresh(host_.events);
        renderer_.setViewport(view_.drawableW, view_.drawableH);
    }

    // The game frames now due, the picture drawn and shown, the refresh held to its beat.
    void refresh() {
        const Uint64 now = SDL_GetPerformanceCounter();
        seconds_ = static_cast<double>(now - last_) / freq_;
        last_ = now;
        const bool drew = host_.refresh(seconds_);
        // Work of the refresh without the wait for vsync.
        glFinishForStats(opt_.stats);
        const Uint64 swapStart = SDL_GetPerformanceCounter();
        busy_ += static_cast<double>(swapStart - now) / freq_;
        if (drew && renderer_.skipped()) {
            pacer_.after(0);  // the screen shows this refresh's picture already
        } else if (drew) {
            SDL_GL_SwapWindow(w_.window);
            pacer_.after(static_cast<double>(SDL_GetPerformanceCounter() - swapStart) / freq_);
        } else {
            SDL_Delay(1);  // a scene that has not run yet: the last picture stays up
        }
        // Pads are optional: without the subsystem the keyboard and mouse still work. It
        // opens after the first drawn picture (its device scan took 2 ms before it); pads
        // already plugged in then arrive as added devices, like any other.
        if (drew && !padsTried_) {
            padsTried_ = true;
            padsOn_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
            // A phone's accelerometer: tilt steering is offered where there is one.
            engine_.input.tiltSensor = tilt_.open();
        }
    }

    void printStats() {
        if (!rates_.add(seconds_, host_.lastRefreshFrames())) return;
        const double dropped = host_.clock().droppedSeconds();
        std::printf(
            "display %.1f fps, game %.1f fps, refresh %.2f ms avg, %.2f ms worst, "
            "engine+render %.2f ms a refresh, %d draw calls",
            rates_.displayFps, rates_.gameFps, rates_.frameMs, rates_.worstMs,
            1000.0 * busy_ / std::max(rates_.displayFps, 1.0), engine_.lastDrawCalls());
        // Time a stall took beyond the catch-up cap: the game ran slower then.
        if (dropped > droppedShown_) std::printf(", %.0f ms of stalls dropped", 1000.0 * (dropped - droppedShown_));
        std::printf("\n");
        droppedShown_ = dropped;
        std::fflush(stdout);
        busy_ = 0;
    }

    Engine& engine_;
    const WindowOptions& opt_;
    Window& w_;
    UnchangedPictures& renderer_;
    Host host_;
    SdlView view_;
    SdlPads pads_;
    SdlTilt tilt_;
    bool padsOn_ = false, padsTried_ = false;
    bool fullscreen_;
    Geometry geometry_;
    bool cursor_ = true;
    bool wasUpright_ = false;
    bool screenKeyboard_ = false, startedText_ = false;  // a finger took a text field; we started text input
    FrameRates rates_;
    double busy_ = 0, droppedShown_ = 0, seconds_ = 0;
    const double freq_;
    Uint64 last_ = 0;
    Pacer pacer_;
};

// The scene's background at once, rather than whatever the window system leaves in a new
// window while the first frame's pictures and shaders are prepared (tens of ms).
void showBackground(Engine& engine, Window& w, int drawableW, int drawableH) {
    const Scene* scene = engine.scene();
    if (!scene) return;
    glViewport(0, 0, std::max(drawableW, 1), std::max(drawableH, 1));
    const Color c = scene->clearColor;
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(w.window);
}

}  // namespace

int runWindowed(Engine& engine, const WindowOptions& opt, std::string& error) {
    const HangupQuits hangup;
    Window w;
    if (!openWindow(opt, w, error)) return 1;
    int dw = 1, dh = 1, ww = 1, wh = 1;
    SDL_GL_GetDrawableSize(w.window, &dw, &dh);
    SDL_GetWindowSize(w.window, &ww, &wh);
    showBackground(engine, w, dw, dh);
    // The density is known now: what is built for it (the GUI font) can be built meanwhile.
    engine.setDpi(screenDpi(w.window, std::max(dw, 1), std::max(ww, 1)));
    if (opt.shown) opt.shown();
    setWindowIcon(w.window, engine);
    int status = 0;
    GlRenderer renderer(error);
    if (!renderer.ok()) return 1;
    UnchangedPictures pictures(renderer);
    engine.setRenderer(&pictures);
    {
        WindowRun windowRun(engine, opt, w, pictures);
        if (opt.ready) opt.ready();
        try {
            windowRun.run();
        } catch (const std::bad_alloc&) {
            error = "out of memory";
            status = 1;
        } catch (const std::exception& e) {
            error = e.what();
            status = 1;
        }
    }
    engine.setRenderer(nullptr);
    return status;
}

}  // namespace ot
