// The game in a window: SDL window with GL, OpenAL sound (or silence without a device).
#include "app/App.hpp"
#include "app/InputScript.hpp"
#include "app/Recorder.hpp"
#include "platform/Engine.hpp"
#include "platform/SceneLoader.hpp"
#include "platform/al/OpenAL.hpp"
#include "app/window/SdlWindow.hpp"
#include "state/Guardados.hpp"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace ot {

namespace {
// Sends stderr to /dev/null while it lives.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, 2);
            ::close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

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
    Session session;
    if (const int status = readSession(engine, opt, script, session, std::cerr)) return status;
    engine.random.seed(session.seed);
    std::unique_ptr<AudioBackend> audio;
    if (soundDeviceLikely()) {
        // A sound server that does not answer makes ALSA and OpenAL print their own lines:
        // the one line below says it all.
        QuietStderr quiet;
        audio = createOpenAL(error);
    } else {
        error = "no sound card";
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
    Recorder recorder;
    if (!opt.recordFile.empty()) {
        if (!recorder.open(engine, opt.recordFile, sessionHeader(engine, session), error)) {
            std::cerr << "overtake: cannot write the recording '" << opt.recordFile << "': " << error << "\n";
            return 1;
        }
    }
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
    wo.stats = opt.stats;
    if (opt.framesGiven) wo.maxFrames = opt.frames;
    if (!opt.replayFile.empty()) {
        if (!opt.framesGiven) wo.maxFrames = script.lastFrame() + 1;
        wo.replay = [&script, &engine](long frame, Input& in) {
            int sw = 0, sh = 0;
            if (script.screen(frame, sw, sh)) engine.setScreenSize(sw, sh);
            script.apply(frame, in);
            return script.frameTime(frame, -1.0f);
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
