// The game in a window: SDL window with GL, OpenAL sound (or silence without a device).
#include "app/App.hpp"
#include "app/Recorder.hpp"
#include "platform/Engine.hpp"
#include "platform/SceneLoader.hpp"
#include "platform/sdl/OpenAL.hpp"
#include "platform/sdl/SdlApp.hpp"

#include <iostream>

namespace ot {

int runWindowedApp(Engine& engine, const Options& opt) {
    std::string error;
    std::unique_ptr<AudioBackend> audio = createOpenAL(error);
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
