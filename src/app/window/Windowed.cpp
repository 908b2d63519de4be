// The game in a window: SDL window with GL, OpenAL sound (or silence without a device).
#include "app/App.hpp"
#include "app/InputScript.hpp"
#include "app/Recorder.hpp"
#include "app/daily/DailyHost.hpp"
#include "autopilot/Takeover.hpp"
#include "platform/Engine.hpp"
#include "platform/Scene.hpp"
#include "platform/SceneLoader.hpp"
#include "platform/SceneObject.hpp"
#include "platform/al/DeviceGuess.hpp"
#include "platform/al/OpenAL.hpp"
#include "app/window/SdlWindow.hpp"
#include "state/Guardados.hpp"

#include <cstdlib>
#include <memory>
#include <fstream>
#include <iostream>
#include <cstdio>
#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace ot {

namespace {

// The GUI font for the screen's density and the pictures of the first scene, made on a
// thread of their own while the main thread compiles the shaders, once the window shows its
// background (begun earlier, alongside the opening of the window, they slowed that down).
// Nothing else touches the GUI or these pictures until wait() returns.
class AheadOfFirstFrame {
public:
    void start(Gui& gui, Scene* scene) {
        if (worker_.joinable()) return;
        std::vector<Texture*> pictures;
        if (scene)
            for (const SceneObject* o : scene->objects())
                if (o->renderer && o->renderer->material.texture && !o->renderer->material.texture->loaded)
                    pictures.push_back(o->renderer->material.texture);
        std::sort(pictures.begin(), pictures.end());
        pictures.erase(std::unique(pictures.begin(), pictures.end()), pictures.end());
        try {
            worker_ = std::thread([&gui, p = std::move(pictures)] {
                gui.prepareFonts();
                for (Texture* t : p) t->load();
            });
        } catch (const std::system_error&) {
            // No thread to spare: the first frame makes them itself.
        }
    }
    ~AheadOfFirstFrame() { wait(); }
    void wait() {
        if (worker_.joinable()) worker_.join();
    }

private:
    std::thread worker_;
};

}  // namespace

int runWindowedApp(Engine& engine, const Options& opt) {
    std::string error;
    InputScript script;
    Session session;
    if (const int status = readSession(engine, opt, script, session, std::cerr)) return status;
    engine.random.seed(session.seed);
    std::unique_ptr<AudioBackend> audio;
    // Whatever the guess, ALSA and OpenAL print nothing: a sound server that does not answer
    // makes them print their own lines, and the one log line below says it all.
    const DeviceProbe probe = DeviceProbe::system();
    switch (guessSoundDevice(probe)) {
        case DeviceGuess::Yes:
        case DeviceGuess::Unsure: audio = openSoundQuietly(error); break;
        case DeviceGuess::No: error = describeSoundGuess(probe); break;
    }
    if (audio) engine.setAudio(audio.get());
    else engine.log.write("No audio device (" + error + "): the game plays silently.");
    engine.log.echo = true;
    for (auto& line : engine.log.lines()) std::cerr << line << "\n";
    try {
        engine.loadSceneNow(session.scene);
    } catch (const SceneError& e) {
        std::cerr << "overtake: " << e.what() << "\n";
        return 1;
    } catch (const std::bad_alloc&) {
        std::cerr << "overtake: scenes/" << session.scene << ".json: out of memory while loading\n";
        return 1;
    }
    AheadOfFirstFrame ahead;
    Recorder recorder;
    Recorder::quitOnSignal(true);
    if (!opt.recordFile.empty()) {
        if (!recorder.open(engine, opt.recordFile, sessionHeader(engine, session), error)) {
            std::cerr << "overtake: cannot write the recording '" << opt.recordFile << "': " << error << "\n";
            return 1;
        }
    }
    std::unique_ptr<autopilot::Takeover> pilot;  // after the recorder: its keys are recorded
    if (opt.autopilot) pilot = std::make_unique<autopilot::Takeover>(engine, autopilot::Autopilot::good(), true);
    WindowOptions wo;
    wo.width = opt.width;
    wo.height = opt.height;
    wo.fullscreen = opt.fullscreen && !opt.windowed;
    // The window as the player left it, unless the command line says otherwise.
    const guardados::Janela kept = guardados::janela();
    if (kept.known && !opt.screenGiven) {
        wo.width = kept.width;
        wo.height = kept.height;
    }
    if (kept.placed) {
        wo.placed = true;
        wo.x = kept.x;
        wo.y = kept.y;
    }
    if (!opt.fullscreen && !opt.windowed) wo.fullscreen = kept.fullscreen;
    if (opt.replayFile.empty())
        wo.geometryChanged = [&engine](int x, int y, int w, int h, bool fullscreen) {
            guardados::Janela j;
            j.known = j.placed = true;
            j.x = x;
            j.y = y;
            j.width = w;
            j.height = h;
            j.fullscreen = fullscreen;
            guardados::windowChanged(engine, j);
        };
    wo.shown = [&ahead, &engine] { ahead.start(engine.gui, engine.scene()); };
    wo.ready = [&ahead] { ahead.wait(); };
    // The day's race and its board (not while a recording plays).
    DailyHost daily(engine, opt.replayFile.empty() ? boardLink(opt) : nullptr);
    if (opt.replayFile.empty()) wo.gameFrame = [&daily](Host& h) { daily.beforeGameFrame(h); };
    wo.stats = opt.stats;
    if (opt.framesGiven) wo.maxFrames = opt.frames;
    if (!opt.replayFile.empty()) {
        if (!opt.framesGiven) wo.maxFrames = script.lastFrame() + 1;
        wo.replay = replayFeed(script, engine);
    }
    int status = 0;
    try {
        status = runWindowed(engine, wo, error);
    } catch (const SceneError& e) {
        std::cerr << "overtake: " << e.what() << "\n";
        status = 1;
    }
    daily.shutdown();
    if (status != 0 && !error.empty()) std::cerr << "overtake: " << error << "\n";
    if (!recorder.close(error) && status == 0) {
        std::cerr << "overtake: cannot write the recording '" << opt.recordFile << "': " << error << "\n";
        status = 1;
    }
    // Objects release their sources before the device closes.
    engine.setScene(nullptr);
    engine.setAudio(nullptr);
    return status;
}

}  // namespace ot
