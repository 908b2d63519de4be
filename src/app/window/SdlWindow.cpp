#include "app/window/SdlWindow.hpp"

#include "platform/Engine.hpp"
#include "platform/gl/Gl.hpp"
#include "platform/gl/GlRenderer.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace ot {

namespace {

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

}  // namespace

namespace {

// Keys by position on the keyboard, so W A S D sit under the same fingers on any layout.
bool keyFromScancode(SDL_Scancode sc, Key& k) {
    switch (sc) {
        case SDL_SCANCODE_W: k = Key::W; return true;
        case SDL_SCANCODE_S: k = Key::S; return true;
        case SDL_SCANCODE_A: k = Key::A; return true;
        case SDL_SCANCODE_D: k = Key::D; return true;
        case SDL_SCANCODE_P: k = Key::P; return true;
        case SDL_SCANCODE_ESCAPE: k = Key::Escape; return true;
        case SDL_SCANCODE_UP: k = Key::Up; return true;
        case SDL_SCANCODE_DOWN: k = Key::Down; return true;
        case SDL_SCANCODE_LEFT: k = Key::Left; return true;
        case SDL_SCANCODE_RIGHT: k = Key::Right; return true;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: k = Key::Return; return true;
        case SDL_SCANCODE_SPACE: k = Key::Space; return true;
        case SDL_SCANCODE_BACKSPACE: k = Key::Backspace; return true;
        case SDL_SCANCODE_TAB: k = Key::Tab; return true;
        case SDL_SCANCODE_DELETE: k = Key::Delete; return true;
        case SDL_SCANCODE_HOME: k = Key::Home; return true;
        case SDL_SCANCODE_END: k = Key::End; return true;
        case SDL_SCANCODE_F11: k = Key::F11; return true;
        case SDL_SCANCODE_LALT: k = Key::LAlt; return true;
        case SDL_SCANCODE_RALT: k = Key::RAlt; return true;
        case SDL_SCANCODE_LSHIFT: k = Key::LShift; return true;
        case SDL_SCANCODE_RSHIFT: k = Key::RShift; return true;
        case SDL_SCANCODE_LCTRL: k = Key::LCtrl; return true;
        case SDL_SCANCODE_RCTRL: k = Key::RCtrl; return true;
        default: return false;
    }
}

// Every plugged-in pad feeds the same pad keys: a key is held while any pad holds it.
class Pads {
public:
    void open(int deviceIndex) {
        if (!SDL_IsGameController(deviceIndex)) return;
        if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) pads_.push_back({c});
    }
    void close(SDL_JoystickID id, Input& in) {
        for (size_t i = 0; i < pads_.size(); ++i)
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads_[i].c)) == id) {
                SDL_GameControllerClose(pads_[i].c);
                pads_.erase(pads_.begin() + static_cast<long>(i));
                break;
            }
        refresh(in);
    }
    void closeAll() {
        for (auto& p : pads_) SDL_GameControllerClose(p.c);
        pads_.clear();
    }
    // Reads every pad and updates the pad keys that changed.
    void refresh(Input& in) {
        std::array<bool, kKeys> any{};
        for (auto& p : pads_) {
            SDL_GameController* c = p.c;
            auto button = [&](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(c, b) != 0; };
            auto axis = [&](SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(c, a) / 32767.0f; };
            any[0] = any[0] || button(SDL_CONTROLLER_BUTTON_A);
            any[1] = any[1] || button(SDL_CONTROLLER_BUTTON_B);
            any[2] = any[2] || button(SDL_CONTROLLER_BUTTON_START);
            any[3] = any[3] || axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 0.3f;
            any[4] = any[4] || axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 0.3f;
            any[5] = any[5] || button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || axis(SDL_CONTROLLER_AXIS_LEFTX) < -0.5f;
            any[6] = any[6] || button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || axis(SDL_CONTROLLER_AXIS_LEFTX) > 0.5f;
            any[7] = any[7] || button(SDL_CONTROLLER_BUTTON_DPAD_UP) || axis(SDL_CONTROLLER_AXIS_LEFTY) < -0.5f;
            any[8] = any[8] || button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || axis(SDL_CONTROLLER_AXIS_LEFTY) > 0.5f;
        }
        static constexpr Key keys[kKeys] = {Key::PadA, Key::PadB, Key::PadStart, Key::PadLeftTrigger,
                                            Key::PadRightTrigger, Key::PadLeft, Key::PadRight, Key::PadUp,
                                            Key::PadDown};
        for (int i = 0; i < kKeys; ++i)
            if (any[i] != in.physicalKey(keys[i])) in.setKey(keys[i], any[i]);
    }

private:
    static constexpr int kKeys = 9;
    struct Pad {
        SDL_GameController* c;
    };
    std::vector<Pad> pads_;
};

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

// Frame time and draw calls, printed once a second.
struct Stats {
    double sum = 0, worst = 0, since = 0, busy = 0;
    long frames = 0, total = 0;
    void add(double dt, double work, int draws) {
        sum += dt;
        busy += work;
        worst = std::max(worst, dt);
        since += dt;
        ++frames;
        ++total;
        if (since >= 1.0) {
            std::printf("frame %.2f ms avg, %.2f ms worst, %.1f fps, engine+render %.2f ms, %d draw calls\n",
                        1000.0 * sum / frames, 1000.0 * worst, frames / since, 1000.0 * busy / frames, draws);
            std::fflush(stdout);
            sum = worst = since = busy = 0;
            frames = 0;
        }
    }
};

void glFinishForStats(bool on) {
    if (on) glFinish();
}

}  // namespace

int runWindowed(Engine& engine, const WindowOptions& opt, std::string& error) {
    Window w;
    const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
#if defined(__linux__) && !defined(__ANDROID__)
    if (!driverChosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        error = "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); "
                "--headless runs without one";
        return 1;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window (no display?): ") + SDL_GetError();
        return 1;
    }
    w.sdl = true;
    // Pads are optional: without the subsystem the keyboard and mouse still work.
    const bool padsOn = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    Pads pads;
    // SDL falls back to an invisible window when no display answers: that is no window.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driverChosen && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        error = "no display to open a window on; --headless runs without one";
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (opt.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w.window = SDL_CreateWindow(opt.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(opt.width, 64), std::max(opt.height, 64), flags);
    if (!w.window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return 1;
    }
    w.gl = SDL_GL_CreateContext(w.window);
    if (!w.gl) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return 1;
    }
    SDL_GL_MakeCurrent(w.window, w.gl);
    SDL_GL_SetSwapInterval(opt.vsync ? 1 : 0);

    int status = 0;
    {
        GlRenderer renderer(error);
        if (!renderer.ok()) return 1;
        engine.setRenderer(&renderer);
        Input& in = engine.input;
        bool fullscreen = opt.fullscreen;
        bool cursor = true;
        SDL_ShowCursor(SDL_ENABLE);
        Stats stats;
        const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
        Uint64 last = SDL_GetPerformanceCounter();
        bool first = true, running = true;
        bool wasUpright = false;
        long frames = 0;
        const bool replaying = static_cast<bool>(opt.replay);
        int dw = 0, dh = 0, ww = 1, wh = 1;
        SDL_GL_GetDrawableSize(w.window, &dw, &dh);
        SDL_GetWindowSize(w.window, &ww, &wh);
        try {
            while (running) {
                SDL_Event ev;
                while (SDL_PollEvent(&ev)) {
                    // A replay takes its input from the recording; the window still closes.
                    if (replaying && ev.type != SDL_QUIT && ev.type != SDL_WINDOWEVENT) continue;
                    // Window units to drawable pixels, y from the bottom.
                    auto toPixels = [&](float x, float y) {
                        const float sx = static_cast<float>(dw) / static_cast<float>(std::max(ww, 1));
                        const float sy = static_cast<float>(dh) / static_cast<float>(std::max(wh, 1));
                        return Vec2(x * sx, static_cast<float>(dh) - y * sy);
                    };
                    switch (ev.type) {
                        case SDL_QUIT: running = false; break;
                        case SDL_KEYDOWN:
                        case SDL_KEYUP: {
                            const bool down = ev.type == SDL_KEYDOWN;
                            const SDL_Scancode sc = ev.key.keysym.scancode;
                            if (down && !ev.key.repeat &&
                                (sc == SDL_SCANCODE_F11 ||
                                 ((sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) &&
                                  (ev.key.keysym.mod & KMOD_ALT)))) {
                                fullscreen = !fullscreen;
                                SDL_SetWindowFullscreen(w.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                                if (sc != SDL_SCANCODE_F11) break;  // Alt+Enter is not a game key
                            }
                            Key k;
                            if (keyFromScancode(sc, k)) in.setKey(k, down);
                            break;
                        }
                        case SDL_TEXTINPUT: in.addText(ev.text.text); break;
                        case SDL_MOUSEMOTION:
                            if (ev.motion.which != SDL_TOUCH_MOUSEID)
                                in.setPointer(toPixels(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
                            break;
                        case SDL_MOUSEBUTTONDOWN:
                        case SDL_MOUSEBUTTONUP:
                            if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT) {
                                in.setPointer(toPixels(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
                                in.setPointerButton(ev.type == SDL_MOUSEBUTTONDOWN);
                            }
                            break;
                        case SDL_FINGERDOWN:
                        case SDL_FINGERMOTION:
                        case SDL_FINGERUP: {
                            const TouchPhase ph = ev.type == SDL_FINGERDOWN   ? TouchPhase::Began
                                                  : ev.type == SDL_FINGERUP   ? TouchPhase::Ended
                                                                              : TouchPhase::Moved;
                            // Finger positions are fractions of the window.
                            const Vec2 p(ev.tfinger.x * static_cast<float>(dw),
                                         (1.0f - ev.tfinger.y) * static_cast<float>(dh));
                            in.touchEvent(static_cast<int>(ev.tfinger.fingerId), ph, p);
                            break;
                        }
                        case SDL_CONTROLLERDEVICEADDED:
                            if (padsOn) pads.open(ev.cdevice.which);
                            break;
                        case SDL_CONTROLLERDEVICEREMOVED:
                            if (padsOn) pads.close(ev.cdevice.which, in);
                            break;
                        case SDL_WINDOWEVENT:
                            if (!replaying && (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                               ev.window.event == SDL_WINDOWEVENT_MINIMIZED)) {
                                in.focusLost();  // looking away pauses the race
                            }
                            break;
                        default: break;
                    }
                }
                if (!running) break;
                SDL_GL_GetDrawableSize(w.window, &dw, &dh);
                SDL_GetWindowSize(w.window, &ww, &wh);
                dw = std::max(dw, 1);
                dh = std::max(dh, 1);
                if (padsOn && !replaying) pads.refresh(in);
                float recordedDt = 0;
                if (replaying) {
                    recordedDt = opt.replay(frames, in);  // also sets the recorded screen size
                } else {
                    engine.setScreenSize(dw, dh);
                }
                engine.setDpi(screenDpi(w.window, dw, ww));
                // A window taller than wide shows the rotate hint, as the web page does on an
                // upright phone; turning it upright pauses a race like a lost focus.
                const bool upright = dh > dw;
                if (upright && !wasUpright && !replaying) in.focusLost();
                wasUpright = upright;
                engine.gui.setNotice(upright ? engine.assets.texture("rotate_hint") : nullptr);
                renderer.setViewport(dw, dh);
                in.finishEvents();

                const Uint64 now = SDL_GetPerformanceCounter();
                double dt = static_cast<double>(now - last) / freq;
                last = now;
                if (first) dt = 1.0 / 60.0;
                first = false;
                // A stall (window dragged, debugger) must not become one huge step.
                dt = std::clamp(dt, 0.0, 0.1);
                if (recordedDt > 0) dt = recordedDt;
                engine.frame(static_cast<float>(dt));
                // Work of the frame without the wait for vsync.
                glFinishForStats(opt.stats);
                const double work = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
                SDL_GL_SwapWindow(w.window);
                in.endFrame();
                if (opt.stats) stats.add(dt, work, engine.lastDrawCalls());

                if (engine.cursorVisible() != cursor) {
                    cursor = engine.cursorVisible();
                    SDL_ShowCursor(cursor ? SDL_ENABLE : SDL_DISABLE);
                }
                if (engine.quitRequested()) running = false;
                ++frames;
                if (opt.maxFrames > 0 && frames >= opt.maxFrames) running = false;
            }
        } catch (const std::exception& e) {
            error = e.what();
            status = 1;
        }
        engine.setRenderer(nullptr);
    }
    pads.closeAll();
    return status;
}

}  // namespace ot
