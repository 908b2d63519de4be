// The game in a window: SDL window with GL, OpenAL sound (or silence without a device).
#include "app/App.hpp"
#include "app/InputScript.hpp"
#include "app/Recorder.hpp"
#include "platform/Engine.hpp"
#include "platform/SceneLoader.hpp"
#include "platform/al/OpenAL.hpp"
#include "app/window/SdlWindow.hpp"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <unistd.h>

namespace ot {

namespace {
// Opening OpenAL with no sound card makes ALSA print a screenful of errors; look first.
bool soundDeviceLikely() {
    if (std::getenv("PULSE_SERVER") || std::getenv("ALSOFT_DRIVERS")) return true;
    std::ifstream cards("/proc/asound/cards");
    if (!cards) {
        // No ALSA cards listed: only a sound server (PulseAudio, PipeWire) can still play.
        const char* run = std::getenv("XDG_RUNTIME_DIR");
        if (!run) return false;
        for (const char* sock : {"/pulse/native", "/pipewire-0"})
            if (access((std::string(run) + sock).c_str(), F_OK) == 0)
                return true;
        return false;
    }
    std::string line;
    std::getline(cards, line);
    return line.find("no soundcards") == std::string::npos;
}
}  // namespace

int runWindowedApp(Engine& engine, const Options& opt) {
    std::string error;
    InputScript script;
    if (!opt.replayFile.empty()) {
        try {
            script = InputScript::load(opt.replayFile);
        } catch (const std::exception& e) {
            std::cerr << "overtake: " << opt.replayFile << ": " << e.what() << "\n";
            return 2;
        }
        unsigned seed = opt.seed;
        if (!opt.seedGiven && script.seed(seed)) engine.random.seed(seed);
    }
    std::unique_ptr<AudioBackend> audio;
    if (soundDeviceLikely()) audio = createOpenAL(error);
    else error = "no sound card";
    if (audio) engine.setAudio(audio.get());
    else engine.log.write("No audio device (" + error + "): the game plays silently.");
    engine.log.echo = true;
    for (auto& line : engine.log.lines()) std::cerr << line << "\n";
    try {
        engine.loadSceneNow(opt.scene.empty() ? kIntroScene : opt.scene);
    } catch (const SceneError& e) {
        std::cerr << "overtake: " << e.what() << "\n";
        return 1;
    }
    Recorder recorder;
    if (!opt.recordFile.empty()) {
        if (!recorder.open(engine, opt.recordFile, opt.seed)) {
            std::cerr << "overtake: cannot write the recording '" << opt.recordFile << "'\n";
            return 1;
        }
    }
    WindowOptions wo;
    wo.width = opt.width;
    wo.height = opt.height;
    wo.fullscreen = opt.fullscreen && !opt.windowed;
    wo.stats = opt.stats;
    if (opt.framesGiven) wo.maxFrames = opt.frames;
    if (!opt.replayFile.empty()) {
        if (!opt.framesGiven) wo.maxFrames = script.lastFrame() + 1;
        wo.replay = [&script, &engine](long frame, Input& in) {
            int sw = 0, sh = 0;
            if (script.screen(frame, sw, sh)) engine.setScreenSize(sw, sh);
            script.apply(frame, in);
            return script.frameTime(frame);
        };
    }
    int status = 0;
    try {
        status = runWindowed(engine, wo, error);
    } catch (const SceneError& e) {
        std::cerr << "overtake: " << e.what() << "\n";
        status = 1;
    }
    if (status != 0 && !error.empty()) std::cerr << "overtake: " << error << "\n";
    // Objects release their sources before the device closes.
    engine.setScene(nullptr);
    engine.setAudio(nullptr);
    return status;
}

}  // namespace ot
