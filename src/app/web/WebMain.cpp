// The game in a browser: a WebGL 2 canvas, the page's keyboard, mouse and touch events
// into the engine's input model, OpenAL on Web Audio, frames on the browser's animation
// frames. The page (web/index.html) calls main when the player taps to start, so the
// audio context is made inside a user gesture and the intro does not run unseen.
#include "app/Host.hpp"
#include "app/daily/DailyHost.hpp"
#include "autopilot/Takeover.hpp"
#include "state/DailyState.hpp"
#include "state/TiltSetting.hpp"
#include "cars/CarBehaviour.hpp"
#include "platform/Component.hpp"
#include "platform/Dump.hpp"
#include "platform/Engine.hpp"
#include "platform/GuiFit.hpp"
#include "platform/PixelBudget.hpp"
#include "platform/SceneLoader.hpp"
#include "platform/gl/Gl.hpp"
#include "platform/gl/GlRenderer.hpp"
#include "platform/al/OpenAL.hpp"

#include <Words.hpp>

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kDataDir = "/data";
constexpr const char* kIntroScene = "TelaIntro";
constexpr const char* kRaceScene = "PlayCarComum";
// The page loads the data in stages: what the intro needs comes before "tap to start",
// the menu's next and the rest after it, while the intro plays (the page's loader makes
// the same split).
constexpr const char* kMenuScene = "TelaPlay";
// Canvas pixels per CSS pixel on a software renderer: where it starts, the most frames on
// time take it to, and the least late frames take it to (the dashboard's words still read).
constexpr double kSoftwareStart = 0.75;
constexpr double kSoftwareCeiling = 1.0;
constexpr double kSoftwareFloor = 0.5;

// The bodies below are JavaScript: the C++ layout would break them.
// clang-format off
// ?autopilot on the page's address: the autopilot drives (tests, a shop window); any input
// of the player takes the car back.
EM_JS(int, ot_page_autopilot, (), {
    return new URLSearchParams(location.search).has('autopilot') ? 1 : 0;
});

// ?hide=Scenery,Painel (for measuring what each layer costs the browser): objects of these
// names, and everything under them, are not drawn.
EM_JS(char*, ot_page_hide, (), {
    const v = new URLSearchParams(location.search).get('hide');
    if (!v) return 0;
    const n = lengthBytesUTF8(v) + 1;
    const p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});

// The canvas's place on the page in CSS pixels, read once a frame.
EM_JS(void, ot_canvas_rect, (double* out), {
    const c = Module['canvas'] || document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    HEAPF64[(out >> 3) + 0] = r.left;
    HEAPF64[(out >> 3) + 1] = r.top;
    HEAPF64[(out >> 3) + 2] = r.width;
    HEAPF64[(out >> 3) + 3] = r.height;
});

// The page's ceiling on canvas pixels per CSS pixel (0: the default).
EM_JS(double, ot_page_pixel_ceiling, (), {
    const v = Number(Module['pixelRatioMax']);
    return v > 0 ? v : 0;
});

// ?instancing=1 or 0: instanced draws forced on or off (-1: the renderer's kind decides).
EM_JS(int, ot_page_instancing, (), {
    const v = new URLSearchParams(location.search).get('instancing');
    return v === '1' || v === 'on' ? 1 : v === '0' || v === 'off' ? 0 : -1;
});

// What the page found out about the graphics before the game started (web/page.js):
// 1 multisample the canvas, 2 the browser draws with a software renderer.
EM_JS(int, ot_page_graphics, (), {
    return (Module['multisample'] ? 1 : 0) | (Module['softwareRenderer'] ? 2 : 0);
});

// The mouse cursor over the canvas: shown where a pointer is of use.
EM_JS(void, ot_cursor, (int shown), {
    const c = Module['canvas'] || document.getElementById('canvas');
    c.style.cursor = shown ? 'auto' : 'none';
});

// Tells the page that the game stopped (it quit, or an error ended it).
EM_JS(void, ot_page_stopped, (const char* message), {
    const text = UTF8ToString(message);
    if (Module['onGameStopped']) Module['onGameStopped'](text);
});

// A crash's rumble on every pad the browser can shake (Gamepad's vibration actuator).
EM_JS(void, ot_pad_rumble, (double strength, int ms), {
    if (!navigator.getGamepads) return;
    for (const g of navigator.getGamepads()) {
        const a = g && g.vibrationActuator;
        if (!a || !a.playEffect) continue;
        a.playEffect('dual-rumble', {duration: ms, strongMagnitude: strength, weakMagnitude: strength}).catch(() => {});
    }
});

// A crash felt on a phone: the vibrator runs for longer the harder the crash (a phone
// cannot set its strength).
EM_JS(void, ot_vibrate, (double strength, int ms), {
    if (!navigator.vibrate) return;
    try { navigator.vibrate(Math.max(15, Math.round(ms * (0.35 + 0.65 * strength)))); } catch (e) {}
});

// Tilt steering: the phone's device orientation, as its screen is turned now, into the game
// (a reading without angles, as a desktop sends once, is none). 1 where a sensor may be:
// a touch screen's device (a desktop browser knows the event too).
EM_JS(int, ot_listen_orientation, (), {
    if (typeof DeviceOrientationEvent === 'undefined') return 0;
    window.addEventListener('deviceorientation', (e) => {
        if (typeof e.beta !== 'number' || typeof e.gamma !== 'number' || !Module['_ot_orientation']) return;
        const o = screen.orientation;
        const angle = o && typeof o.angle === 'number' ? o.angle : (Number(window.orientation) || 0);
        Module['_ot_orientation'](e.beta, e.gamma, angle);
    });
    return navigator.maxTouchPoints > 0 || 'ontouchstart' in window ? 1 : 0;
});

// A finger's device (a phone or a tablet): its CSS pixels are about 1/160 inch, not 1/96.
EM_JS(int, ot_coarse_pointer, (), {
    return window.matchMedia && window.matchMedia('(pointer: coarse)').matches ? 1 : 0;
});

// The bottom safe-area inset the page was given, CSS pixels (the stage's padding).
EM_JS(double, ot_bottom_inset, (), {
    const st = document.getElementById('stage');
    const v = st ? parseFloat(getComputedStyle(st).paddingBottom) : 0;
    return v > 0 ? v : 0;
});

// A hidden page gets no animation frames, but Web Audio plays on: hold the sound until
// the page is back (the race then opens its pause panel).
EM_JS(void, ot_audio_hold, (int hold), {
    if (typeof AL === 'undefined' || !AL.currentCtx) return;
    const ctx = AL.currentCtx.audioCtx;
    if (hold && ctx.state === 'running') ctx.suspend();
    if (!hold && ctx.state === 'suspended') ctx.resume();
});

// Settings and records in the page's local storage, one item per file. A store that is
// full or switched off (private browsing) refuses the write: the game says so once.
EM_JS(char*, ot_store_get, (const char* key), {
    let v = null;
    try { v = window.localStorage.getItem(UTF8ToString(key)); } catch (e) { return -1; }
    if (v === null) return 0;
    const n = lengthBytesUTF8(v) + 1;
    const p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});
EM_JS(int, ot_store_set, (const char* key, const char* value), {
    try { window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value)); return 1; } catch (e) { return 0; }
});
EM_JS(void, ot_store_set_aside, (const char* key), {
    try {
        const k = UTF8ToString(key), v = window.localStorage.getItem(k);
        if (v !== null) window.localStorage.setItem(k + '.bad', v);
        window.localStorage.removeItem(k);
    } catch (e) {}
});
// clang-format on

class PageStore final : public ot::KeptStore {
public:
    Read read(ot::KeptPlace, const std::string& name, std::string& text, std::string& error) override {
        char* v = ot_store_get(key(name).c_str());
        if (v == reinterpret_cast<char*>(-1)) {
            error = "the page's storage is switched off";
            return Read::Failed;
        }
        if (!v) return Read::Missing;
        text = v;
        std::free(v);
        return Read::Ok;
    }
    bool write(ot::KeptPlace, const std::string& name, const std::string& text, std::string& error) override {
        if (ot_store_set(key(name).c_str(), text.c_str())) return true;
        error = "the page's storage is full or switched off";
        return false;
    }
    void setAside(ot::KeptPlace, const std::string& name) override { ot_store_set_aside(key(name).c_str()); }
    std::string where(ot::KeptPlace, const std::string& name) const override { return "local storage " + key(name); }

private:
    static std::string key(const std::string& name) { return "overtake/" + name; }
};

struct Web {
    std::unique_ptr<ot::Engine> engine;
    std::unique_ptr<ot::GlRenderer> renderer;
    std::unique_ptr<ot::AudioBackend> audio;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = 0;
    int width = 1, height = 1;  // canvas pixels
    bool cursor = true;
    double left = 0, top = 0, cssW = 1, cssH = 1;  // canvas rect, CSS pixels
    std::unique_ptr<ot::Host> host;  // game frames at 60 a second, input queued between
    std::unique_ptr<ot::DailyHost> daily;  // the day's race and the board that served the page
    std::unique_ptr<autopilot::Takeover> pilot;  // ?autopilot
    double last = 0;
    // Display and game frame rates, and the engine's own work per game frame, over the
    // last second.
    ot::FrameRates rates;
    double work = 0, workMs = 0;
    std::string stateJson;
    ot::PixelBudget budget;
    double pixelRatio = 1;  // canvas pixels per CSS pixel, after the budget
    bool menuData = false;  // the menu's data has arrived
    bool allData = false;  // and all the rest
    int backFrames = 0;  // the back gesture's Escape: 2 press it, 1 let it go
    bool tiltRefused = false;  // the browser refused the motion sensor, not yet acted on
    std::string fieldText;  // what the page's text box asks for, returned to it
    // The word pictures drawn so far, and the time that took (the longest one apart).
    int wordsDrawn = 0;
    double wordsMs = 0, wordsLongestMs = 0;
    std::vector<std::string> hidden;  // ?hide
};

Web web;

// A word picture drawn from the GUI font, timed for the state's "words" figures.
bool drawWordPicture(const std::string& name, ag::Image& img) {
    static ag::Font font;
    static const bool fontOk = [] {
        std::string error;
        if (font.load(std::string(kDataDir) + "/fonts/DejaVuSans-Bold-Latin1.ttf", error)) return true;
        std::fprintf(stderr, "overtake: no word pictures: %s\n", error.c_str());
        return false;
    }();
    static const std::map<std::string, const ag::WordPicture*> byName = [] {
        std::map<std::string, const ag::WordPicture*> m;
        for (const ag::WordPicture& p : ag::wordPictures()) m[p.name] = &p;
        return m;
    }();
    const auto it = byName.find(name);
    if (!fontOk || it == byName.end()) return false;
    const double t0 = emscripten_get_now();
    img = it->second->make(font);
    const double ms = emscripten_get_now() - t0;
    ++web.wordsDrawn;
    web.wordsMs += ms;
    web.wordsLongestMs = std::max(web.wordsLongestMs, ms);
    return true;
}

// CSS pixels relative to the viewport to canvas pixels from the bottom-left.
ot::Vec2 toPixels(double clientX, double clientY) {
    const double sx = web.width / std::max(web.cssW, 1.0);
    const double sy = web.height / std::max(web.cssH, 1.0);
    const double x = (clientX - web.left) * sx;
    const double y = web.height - (clientY - web.top) * sy;
    return ot::Vec2(static_cast<float>(x), static_cast<float>(y));
}

// Keys by position (KeyboardEvent.code), so W A S D sit under the same fingers on any layout.
bool keyFromCode(const char* code, ot::Key& k) {
    struct Entry {
        const char* code;
        ot::Key key;
    };
    static constexpr Entry table[] = {
        {"KeyW", ot::Key::W},
        {"KeyS", ot::Key::S},
        {"KeyA", ot::Key::A},
        {"KeyD", ot::Key::D},
        {"KeyP", ot::Key::P},
        {"Escape", ot::Key::Escape},
        {"ArrowUp", ot::Key::Up},
        {"ArrowDown", ot::Key::Down},
        {"ArrowLeft", ot::Key::Left},
        {"ArrowRight", ot::Key::Right},
        {"Enter", ot::Key::Return},
        {"NumpadEnter", ot::Key::Return},
        {"Space", ot::Key::Space},
        {"Backspace", ot::Key::Backspace},
        {"Tab", ot::Key::Tab},
        {"Delete", ot::Key::Delete},
        {"Home", ot::Key::Home},
        {"End", ot::Key::End},
        {"AltLeft", ot::Key::LAlt},
        {"AltRight", ot::Key::RAlt},
        {"ShiftLeft", ot::Key::LShift},
        {"ShiftRight", ot::Key::RShift},
        {"ControlLeft", ot::Key::LCtrl},
        {"ControlRight", ot::Key::RCtrl},
    };
    for (const Entry& e : table)
        if (std::strcmp(code, e.code) == 0) {
            k = e.key;
            return true;
        }
    return false;
}

// One Unicode character (KeyboardEvent.key of a printable key), not a name like "Enter".
bool oneCharacter(const char* s) {
    const auto* u = reinterpret_cast<const unsigned char*>(s);
    if (!u[0] || u[0] < 0x20 || u[0] == 0x7f) return false;
    const size_t len = u[0] < 0x80 ? 1 : u[0] < 0xe0 ? 2 : u[0] < 0xf0 ? 3 : 4;
    return std::strlen(s) == len;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    ot::InputQueue& in = web.host->events;
    // The page's own text box types into a field: its keys are its own (the field follows it).
    if (web.engine->gui.editedFromOutside()) return EM_FALSE;
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    const bool shortcut = e->ctrlKey || e->metaKey;
    if (down && !shortcut && oneCharacter(e->key)) in.addText(e->key);
    ot::Key k;
    if (!keyFromCode(e->code, k)) return EM_FALSE;
    if (!(down && e->repeat)) in.setKey(k, down);
    // Game keys do not scroll the page or move the focus; the browser keeps its shortcuts.
    return shortcut ? EM_FALSE : EM_TRUE;
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    ot::InputQueue& in = web.host->events;
    in.setPointer(toPixels(e->clientX, e->clientY));
    if (e->button == 0) {
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) in.setPointerButton(true);
        if (type == EMSCRIPTEN_EVENT_MOUSEUP && in.pointerHeld()) in.setPointerButton(false);
    }
    return type == EMSCRIPTEN_EVENT_MOUSEMOVE ? EM_FALSE : EM_TRUE;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    ot::InputQueue& in = web.host->events;
    const ot::TouchPhase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? ot::TouchPhase::Began
                                 : type == EMSCRIPTEN_EVENT_TOUCHEND  ? ot::TouchPhase::Ended
                                 : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? ot::TouchPhase::Moved
                                                                      : ot::TouchPhase::Canceled;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        in.touchEvent(static_cast<int>(t.identifier), phase, toPixels(t.clientX, t.clientY));
    }
    // Handled: no scrolling, no zoom, no mouse events made up from the touch.
    return EM_TRUE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (e->hidden) {
        web.host->events.focusLost();  // looking away pauses the race
        web.engine->keepNow();  // and a hidden page may never come back
    }
    ot_audio_hold(e->hidden);
    return EM_FALSE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void*) {
    web.host->events.focusLost();
    return EM_FALSE;
}

// Every connected pad (the browser's standard mapping) feeds the same pad keys: a key is
// held while any pad holds it.
void readPads(ot::InputQueue& in) {
    static constexpr ot::Key keys[] = {ot::Key::PadA,
                                       ot::Key::PadB,
                                       ot::Key::PadStart,
                                       ot::Key::PadLeftTrigger,
                                       ot::Key::PadRightTrigger,
                                       ot::Key::PadLeft,
                                       ot::Key::PadRight,
                                       ot::Key::PadUp,
                                       ot::Key::PadDown,
                                       ot::Key::PadLeftShoulder,
                                       ot::Key::PadRightShoulder};
    bool any[11] = {};
    if (emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS) {
        const int n = emscripten_get_num_gamepads();
        for (int i = 0; i < n; ++i) {
            EmscriptenGamepadEvent g;
            if (emscripten_get_gamepad_status(i, &g) != EMSCRIPTEN_RESULT_SUCCESS || !g.connected) continue;
            auto button = [&](int b) { return b < g.numButtons && (g.digitalButton[b] || g.analogButton[b] > 0.3); };
            auto axis = [&](int a) { return a < g.numAxes ? g.axis[a] : 0.0; };
            any[0] = any[0] || button(0);
            any[1] = any[1] || button(1);
            any[2] = any[2] || button(9);
            any[3] = any[3] || button(6);
            any[4] = any[4] || button(7);
            any[5] = any[5] || button(14) || axis(0) < -0.5;
            any[6] = any[6] || button(15) || axis(0) > 0.5;
            any[7] = any[7] || button(12) || axis(1) < -0.5;
            any[8] = any[8] || button(13) || axis(1) > 0.5;
            any[9] = any[9] || button(4);
            any[10] = any[10] || button(5);
        }
    }
    for (int i = 0; i < 11; ++i)
        if (any[i] != in.physicalKey(keys[i])) in.setKey(keys[i], any[i]);
}

void stop(const std::string& message) {
    emscripten_cancel_main_loop();
    web.engine->input.releaseAll();
    ot_page_stopped(message.c_str());
}

// The canvas backing store follows its CSS size times the device pixel ratio.
void fitCanvas() {
    double rect[4];
    ot_canvas_rect(rect);
    web.left = rect[0];
    web.top = rect[1];
    web.cssW = std::max(rect[2], 1.0);
    web.cssH = std::max(rect[3], 1.0);
    web.pixelRatio = web.budget.ratio(emscripten_get_device_pixel_ratio());
    const double dpr = web.pixelRatio;
    const int w = std::max(1, static_cast<int>(std::lround(web.cssW * dpr)));
    const int h = std::max(1, static_cast<int>(std::lround(web.cssH * dpr)));
    if (w != web.width || h != web.height) {
        web.width = w;
        web.height = h;
        emscripten_set_canvas_element_size(kCanvas, w, h);
    }
}

// Objects named in ?hide, and what lies under them, drawn no more (spawned ones included).
void hideNamed(ot::Scene& scene) {
    for (ot::SceneObject* o : scene.objects()) {
        if (!o->renderer || !o->renderer->enabled) continue;
        for (const ot::SceneObject* a = o; a; a = a->parent())
            if (std::find(web.hidden.begin(), web.hidden.end(), a->name) != web.hidden.end()) {
                o->renderer->enabled = false;
                break;
            }
    }
}

void frame() {
    ot::Engine& engine = *web.engine;
    fitCanvas();
    if (!web.hidden.empty() && engine.scene()) hideNamed(*engine.scene());
    web.renderer->setViewport(web.width, web.height);
    readPads(web.host->events);
    // The back gesture in a menu: Escape pressed for one frame, then let go.
    if (web.backFrames > 0) web.host->events.setKey(ot::Key::Escape, web.backFrames-- == 2);

    const double now = emscripten_get_now();
    const double seconds = (now - web.last) / 1000.0;
    web.last = now;
    try {
        web.host->refresh(seconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "overtake: %s\n", e.what());
        stop(e.what());
        return;
    }
    if (engine.cursorWanted() != web.cursor) {
        web.cursor = engine.cursorWanted();
        ot_cursor(web.cursor ? 1 : 0);
    }
    web.work += (emscripten_get_now() - now) / 1000.0;
    if (web.rates.add(seconds, web.host->lastRefreshFrames())) {
        web.workMs = 1000.0 * web.work / std::max(web.rates.gameFps, 1.0);
        web.work = 0;
        if (web.budget.observe(emscripten_get_device_pixel_ratio(), web.rates.displayFps))
            std::printf("overtake: frames run late (%.0f per second): %.2f canvas pixels per CSS pixel\n",
                        web.rates.displayFps, web.budget.ratio(emscripten_get_device_pixel_ratio()));
    }
    if (engine.quitRequested()) stop("");
}

// The running track's speed, read through the dump's field visitor: the first component
// in scene order with a "Velo" field (the race track or the test track).
nlohmann::json trackSpeed(ot::Scene& scene) {
    for (ot::SceneObject* o : scene.objects())
        for (auto& c : o->components) {
            nlohmann::json f = ot::dumpFields(*c);
            auto it = f.find("Velo");
            if (it != f.end() && it->is_number()) return *it;
        }
    return nullptr;
}

bool globalFlag(const char* name) {
    const nlohmann::json g = ot::dumpGlobals();
    auto it = g.find(name);
    return it != g.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

extern "C" {

// For the page and its test: the running scene, the track's speed and the frame times.
// Draws every word picture made.txt lists and compares it with the generator's (for the
// browser test): {"pictures":N,"ms":total,"longestMs":one,"differ":[names]}.
EMSCRIPTEN_KEEPALIVE const char* ot_check_word_pictures() {
    static std::string out;
    std::ifstream in(std::string(kDataDir) + "/assets/textures/made.txt");
    std::string line, differ;
    int pictures = 0;
    double ms = 0, longest = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        int w = 0, h = 0;
        unsigned hash = 0;
        if (!(fields >> name >> w >> h >> std::hex >> hash)) continue;
        ++pictures;
        ag::Image img;
        const double t0 = emscripten_get_now();
        const bool drawn = drawWordPicture(name, img);
        const double took = emscripten_get_now() - t0;
        ms += took;
        longest = std::max(longest, took);
        if (!drawn || img.w != w || img.h != h || ag::pixelHash(img.px) != hash)
            differ += (differ.empty() ? "\"" : ",\"") + name + "\"";
    }
    char head[128];
    std::snprintf(head, sizeof head, "{\"pictures\":%d,\"ms\":%.1f,\"longestMs\":%.1f,\"differ\":[", pictures, ms,
                  longest);
    out = head + differ + "]}";
    return out.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* ot_state_json() {
    std::string& s = web.stateJson;
    s.clear();
    if (!web.engine) return "{}";
    ot::Engine& e = *web.engine;
    ot::Scene* scene = e.scene();
    const nlohmann::json speed = scene ? trackSpeed(*scene) : nlohmann::json();
    char velo[32] = "null";
    if (speed.is_number() && std::isfinite(speed.get<double>()))
        std::snprintf(velo, sizeof velo, "%.6f", speed.get<double>());
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "{\"scene\":\"%s\",\"frame\":%ld,\"velo\":%s,\"screen\":[%d,%d],\"frameMs\":%.3f,"
                  "\"workMs\":%.3f,\"fps\":%.1f,\"gameFps\":%.1f,\"gameFrames\":%ld,\"droppedSeconds\":%.4f,"
                  "\"drawCalls\":%d,"
                  "\"audio\":%s,\"paused\":%s,\"kmh\":%s,\"pixelRatio\":%.3f,\"uploads\":%ld,\"instanced\":%s,"
                  "\"words\":[%d,%.1f,%.1f]}",
                  scene ? scene->name().c_str() : "", e.time.frameCount(), velo, web.width, web.height,
                  web.rates.frameMs, web.workMs, web.rates.displayFps, web.rates.gameFps,
                  web.host ? web.host->gameFrames() : 0L, web.host ? web.host->clock().droppedSeconds() : 0.0,
                  e.lastDrawCalls(), e.audio() ? "true" : "false", globalFlag("gamePausado") ? "true" : "false",
                  globalFlag("Kmh") ? "true" : "false", web.pixelRatio, web.renderer ? web.renderer->uploads() : 0L,
                  web.renderer && web.renderer->instancing() ? "true" : "false", web.wordsDrawn, web.wordsMs,
                  web.wordsLongestMs);
    s = buf;
    // The buttons of the last GUI pass (canvas pixels from the top left), for taps in tests.
    s.pop_back();
    s += ",\"buttons\":[";
    for (const ot::GuiRecord& r : e.gui.records()) {
        if (r.kind != "button") continue;
        std::snprintf(buf, sizeof buf, "%s{\"picture\":\"%s\",\"rect\":[%.1f,%.1f,%.1f,%.1f]}",
                      s.back() == '[' ? "" : ",", r.picture.c_str(), r.rect.x, r.rect.y, r.rect.w, r.rect.h);
        s += buf;
    }
    // Every control of the last pass, where it is drawn and where it is hit.
    s += "],\"controls\":[";
    for (const ot::GuiRecord& r : e.gui.records()) {
        if (r.kind == "label") continue;
        std::snprintf(buf, sizeof buf,
                      "%s{\"kind\":\"%s\",\"picture\":\"%s\",\"rect\":[%.1f,%.1f,%.1f,%.1f],"
                      "\"hit\":[%.1f,%.1f,%.1f,%.1f]}",
                      s.back() == '[' ? "" : ",", r.kind.c_str(), r.kind == "slider" ? "" : r.picture.c_str(), r.rect.x,
                      r.rect.y, r.rect.w, r.rect.h, r.hit.x, r.hit.y, r.hit.w, r.hit.h);
        s += buf;
        // A text field's text (a player's name: any character the font draws, escaped).
        if (r.kind == "textfield") {
            s.pop_back();
            s += ",\"value\":" + nlohmann::json(r.value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "}";
        }
    }
    // The 3D buttons on the screen, as the camera shows them (canvas pixels from the top left).
    s += "],\"buttons3d\":[";
    if (scene)
        for (const ot::SceneObject* o : scene->objects()) {
            ot::Rect r;
            if (o->tag != "Button" || !o->activeInHierarchy() || !o->renderer ||
                !ot::screenRectOf(*scene, *o, e.screenSize(), r))
                continue;
            std::snprintf(buf, sizeof buf, "%s{\"name\":\"%s\",\"rect\":[%.1f,%.1f,%.1f,%.1f]}",
                          s.back() == '[' ? "" : ",", o->name.c_str(), r.x, r.y, r.w, r.h);
            s += buf;
        }
    s += "]";
    // The day's race: a run being shown, and how the player's run stands on the board.
    // Tilt steering: the sensor, the setting, the lean last read (null: none yet).
    const ot::Input& in = e.input;
    char lean[32] = "null";
    if (in.hasTilt()) std::snprintf(lean, sizeof lean, "%.1f", static_cast<double>(in.tilt()));
    std::snprintf(buf, sizeof buf, ",\"tilt\":{\"sensor\":%s,\"on\":%s,\"lean\":%s}", in.tiltSensor ? "true" : "false",
                  TiltSetting::on ? "true" : "false", lean);
    s += buf;
    std::snprintf(buf, sizeof buf, ",\"watching\":%s,\"dailyRun\":%d,\"dailyRank\":%d}",
                  DailyState::watching ? "true" : "false", static_cast<int>(DailyState::run), DailyState::myRank);
    s += buf;
    return s.c_str();
}

// The page was hidden or left (pagehide): the same as the page losing focus.
EMSCRIPTEN_KEEPALIVE void ot_focus_lost() {
    if (!web.host) return;
    web.host->events.focusLost();
    web.engine->keepNow();
}

// For the page's test: the player's car meets another car, as a contact in the race does
// (its crash, its sound, its haptics). 1 when there was a race to crash in.
EMSCRIPTEN_KEEPALIVE int ot_test_contact() {
    ot::Scene* scene = web.engine ? web.engine->scene() : nullptr;
    if (!scene) return 0;
    CarBehaviour* car = nullptr;
    for (ot::SceneObject* o : scene->objects())
        if (!car) car = o->get<CarBehaviour>();
    if (!car) return 0;
    // What the car meets is told by its tag alone: a stand-in opponent does.
    ot::SceneObject other("test opponent");
    other.tag = "Cars";
    car->onCollisionEnter(other);
    return 1;
}

// The page's pause button: read as Escape, so the race opens its pause panel.
EMSCRIPTEN_KEEPALIVE void ot_pause() {
    if (web.host) web.host->events.focusLost();
}

// The phone's back gesture (the page's history going back): a race pauses, a paused race
// stays paused, a menu goes back a screen as Escape does. The page never leaves the game.
EMSCRIPTEN_KEEPALIVE void ot_back() {
    if (!web.host || !web.engine->scene()) return;
    if (web.engine->scene()->name() == kRaceScene) {
        if (!globalFlag("gamePausado")) web.host->events.focusLost();
        return;
    }
    web.backFrames = 2;
}

// What the page needs every frame, cheaply: 1 a race is on screen, 2 it is paused, 4 a
// scene waits for the second stage of the data (16 with it: the game speaks Portuguese),
// 8 the game has quit, 32 the race is a run from the day's board, shown.
EMSCRIPTEN_KEEPALIVE int ot_play_state() {
    if (!web.engine) return 0;
    ot::Engine& e = *web.engine;
    int s = 0;
    // The pause flag is read (through the dump of the globals) only while a race is on.
    if (e.scene() && e.scene()->name() == kRaceScene) s |= globalFlag("gamePausado") ? 3 : 1;
    if (DailyState::watching) s |= 32;  // a run from the day's board: nothing to pause
    if (!e.pendingScene().empty() && e.sceneReady && !e.sceneReady(e.pendingScene())) s |= globalFlag("Ingles") ? 4 : 4 | 16;
    if (e.quitRequested()) s |= 8;
    return s;
}

// A device orientation reading (degrees) with the screen turned by angle: the phone's lean.
EMSCRIPTEN_KEEPALIVE void ot_orientation(double beta, double gamma, int angle) {
    if (web.host)
        web.host->events.setTilt(
            ot::leanRight(ot::upFromOrientation(static_cast<float>(beta), static_cast<float>(gamma)), angle));
}

// 1 when a tap ending at this point of the page (CSS pixels) turns tilt steering on: a
// browser that gives the motion sensor only from a tap (iOS) is asked from that one.
EMSCRIPTEN_KEEPALIVE int ot_tilt_ask_at(double clientX, double clientY) {
    if (!web.engine || !web.engine->scene() || web.engine->scene()->name() != "TelaOptions") return 0;
    const ot::Rect r = web.engine->input.tiltAskAt;
    const ot::Vec2 p = toPixels(clientX, clientY);
    const float y = static_cast<float>(web.height) - p.y;
    if (!(r.w > 0 && p.x >= r.x && p.x < r.x + r.w && y >= r.y && y < r.y + r.h)) return 0;
    web.tiltRefused = false;  // a new question: only its answer counts
    return 1;
}

// The browser refused the motion sensor: tilt steering goes back off (once it is on).
EMSCRIPTEN_KEEPALIVE void ot_tilt_refused() { web.tiltRefused = true; }

// The page's text box, which brings a phone's keyboard (a canvas cannot): the maximum length
// of the game's text field under a tap ending at this point (CSS pixels), 0 where none is.
EMSCRIPTEN_KEEPALIVE int ot_text_field_at(double clientX, double clientY) {
    if (!web.engine) return 0;
    const ot::Gui::TextSpot* t = web.engine->gui.fieldAt(toPixels(clientX, clientY));
    return t ? std::max(t->maxLength, 1) : 0;
}

// The field under that point becomes the one the text box types into; its text, to start the
// box with (nullptr: no field there).
EMSCRIPTEN_KEEPALIVE const char* ot_text_field_begin(double clientX, double clientY) {
    if (!web.engine) return nullptr;
    const ot::Vec2 p = toPixels(clientX, clientY);
    const ot::Gui::TextSpot* t = web.engine->gui.fieldAt(p);
    if (!t) return nullptr;
    web.fieldText = t->text;
    web.engine->input.releaseAll();  // no key stays held while the box has the keys
    web.engine->gui.beginOutsideEdit(p);
    return web.fieldText.c_str();
}

// The text box's text (the field takes it from its next frame on); done: 1 kept (Enter, the
// box left), 2 given up (Escape). Returns 1 while the game's field is still edited from it.
EMSCRIPTEN_KEEPALIVE int ot_text_field_edit(const char* text, int done) {
    if (!web.engine) return 0;
    ot::Gui& g = web.engine->gui;
    if (!g.editedFromOutside()) return 0;
    if (text) g.outsideText(text);
    if (done) g.endOutsideEdit(done == 1);
    return g.editedFromOutside() ? 1 : 0;
}

// The page wrote the second stage of the data into /data: every scene can load now.
EMSCRIPTEN_KEEPALIVE void ot_data_ready() { web.menuData = web.allData = true; }

// The page wrote the menu's data into /data: the menu can load.
EMSCRIPTEN_KEEPALIVE void ot_menu_ready() { web.menuData = true; }

}  // extern "C"

int main() {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    // A phone's graphics chip multisamples almost for free; a software renderer pays for
    // every sample (a third of its frame), so it gets none unless the page forces it.
    const int graphics = ot_page_graphics();
    attrs.antialias = (graphics & 1) ? EM_TRUE : EM_FALSE;
    attrs.premultipliedAlpha = EM_FALSE;
    // The browser may hand the frame to the compositor without keeping a copy; a picture
    // of the canvas (the browser test's screenshot) is taken from the compositor.
    attrs.preserveDrawingBuffer = EM_FALSE;
    web.gl = emscripten_webgl_create_context(kCanvas, &attrs);
    if (web.gl <= 0) {
        ot_page_stopped("This browser gives no WebGL 2 context.");
        return 1;
    }
    emscripten_webgl_make_context_current(web.gl);

    web.engine = std::make_unique<ot::Engine>(kDataDir);
    ot::Engine& engine = *web.engine;
    // The word pictures are not downloaded: each is drawn from the GUI font (in the first
    // pack) when the game first shows it, by the generator's own code, to the same pixels.
    engine.assets.setPictureMaker([](const std::string& name, std::vector<std::uint8_t>& rgba, int& w, int& h) {
        ag::Image img;
        if (!drawWordPicture(name, img)) return false;
        w = img.w;
        h = img.h;
        rgba = std::move(img.px);
        return true;
    });
    engine.sceneReady = [](const std::string& name) {
        return web.allData || name == kIntroScene || (name == kMenuScene && web.menuData);
    };
    // A software renderer cannot fill even one canvas pixel per CSS pixel 60 times a second
    // on a phone's screen: it starts lower, and late frames may take it lower still, down
    // to where the dashboard's words stay legible. ?pixels sets the ratio to begin at.
    const double page = ot_page_pixel_ceiling();
    const double asked = page >= ot::PixelBudget::lowest && page < 16 ? page : 0;  // a bad ?pixels: as if none
    web.budget.setCeiling(asked > 0 ? asked : (graphics & 2) ? kSoftwareCeiling : 0);
    if (graphics & 2) {
        web.budget.setFloor(kSoftwareFloor);
        web.budget.startAt(kSoftwareStart);
    }
    if (asked > 0) web.budget.startAt(asked);
    if (char* hide = ot_page_hide()) {
        std::istringstream names(hide);
        for (std::string n; std::getline(names, n, ',');)
            if (!n.empty()) web.hidden.push_back(n);
        std::free(hide);
    }
    engine.log.echo = true;
    std::string error;
    web.renderer = std::make_unique<ot::GlRenderer>(error);
    if (!web.renderer->ok()) {
        ot_page_stopped(error.c_str());
        return 1;
    }
    // A software renderer draws each instance as a whole draw: there the batches go as
    // plain vertices (?instancing=1 or 0 forces either way).
    const int instancing = ot_page_instancing();
    web.renderer->setInstancing(instancing >= 0 ? instancing != 0 : (graphics & 2) == 0);
    engine.setRenderer(web.renderer.get());
    web.host = std::make_unique<ot::Host>(engine);
    engine.rumble.play = [](float strength, int ms) {
        ot_pad_rumble(strength, ms);
        ot_vibrate(strength, ms);
    };
    // A page cannot end the program: the menu offers no EXIT. The page has its own pause
    // button for touch screens.
    engine.canQuit = false;
    engine.input.tiltSensor = ot_listen_orientation() != 0;
    engine.pauseButtonShown = false;
    web.host->beforeGameFrame = [] {
        web.engine->setScreenSize(web.width, web.height);
        // Canvas pixels per CSS pixel give the density: a CSS pixel is 1/96 inch on a desktop's
        // screen and about 1/160 inch on a phone's. A finger's control is 48 CSS pixels at least.
        const double perCss = web.width / std::max(web.cssW, 1.0);
        const bool phone = ot_coarse_pointer() != 0;
        web.engine->setDpi(static_cast<float>((phone ? 160.0 : 96.0) * perCss));
        web.engine->gui.setFingerFloor(static_cast<float>(48.0 * perCss));
        // The canvas lies inside the page's safe area; a phone that reports no bottom inset
        // still keeps its system's gesture strip at the bottom clear of controls.
        const double strip = phone ? std::max(0.0, 16.0 - ot_bottom_inset()) * perCss : 0.0;
        web.engine->gui.setSafeArea(
            {0, 0, static_cast<float>(web.width), static_cast<float>(std::max(1.0, web.height - strip))});
        if (web.daily) web.daily->beforeGameFrame(*web.host);
        // Refused: the tap that asked has turned the setting on by now, or will; off it goes,
        // and the options screen says why.
        if (web.tiltRefused && TiltSetting::on) {
            web.tiltRefused = false;
            TiltSetting::refused();
        }
    };
    web.audio = ot::createOpenAL(error);
    if (web.audio) engine.setAudio(web.audio.get());
    else engine.log.write("No audio device (" + error + "): the game plays silently.");

    engine.openKept(std::make_unique<PageStore>());
    web.daily = std::make_unique<ot::DailyHost>(engine, ot::makeHttpBoardLink({}));
    if (ot_page_autopilot()) {
        web.pilot = std::make_unique<autopilot::Takeover>(engine, autopilot::Autopilot::good(), true);
        web.pilot->driveEveryRace(true);
    }

    fitCanvas();
    engine.setScreenSize(web.width, web.height);
    try {
        engine.loadSceneNow(kIntroScene);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "overtake: %s\n", e.what());
        ot_page_stopped(e.what());
        return 1;
    }

    const char* win = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(win, nullptr, EM_TRUE, onKey);
    emscripten_set_keyup_callback(win, nullptr, EM_TRUE, onKey);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, onMouse);
    // Moves and releases outside the canvas still count: a held button is let go.
    emscripten_set_mousemove_callback(win, nullptr, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(win, nullptr, EM_TRUE, onMouse);
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, onVisibility);
    emscripten_set_blur_callback(win, nullptr, EM_TRUE, onBlur);

    web.last = emscripten_get_now();
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
