// The headless driver: any scene with no window and no audio device, one frame per step
// with a fixed frame time, input from a script, state dumps and offscreen screenshots.
#include "app/App.hpp"
#include "app/Host.hpp"
#include "app/InputScript.hpp"
#include "app/Recorder.hpp"
#include "platform/Dump.hpp"
#include "platform/Engine.hpp"
#include "platform/SceneLoader.hpp"
#include "platform/gl/Offscreen.hpp"

#include <iostream>
#include <memory>

namespace ot {

int runHeadless(Engine& engine, const Options& opt, std::ostream& out, std::ostream& err) {
    InputScript script;
    const std::string& scriptFile = opt.replayFile.empty() ? opt.inputFile : opt.replayFile;
    if (!scriptFile.empty()) {
        try {
            script = InputScript::load(scriptFile);
        } catch (const std::exception& e) {
            err << "overtake: " << scriptFile << ": " << e.what() << "\n";
            return 2;
        }
    }
    engine.setScreenSize(opt.width, opt.height);
    unsigned seed = opt.seed;
    long frames = opt.frames;
    if (!opt.replayFile.empty()) {
        if (!opt.seedGiven) script.seed(seed);
        if (!opt.framesGiven) frames = script.lastFrame() + 1;
    }
    engine.random.seed(seed);
    Recorder recorder;
    if (!opt.recordFile.empty() && !recorder.open(engine, opt.recordFile, seed)) {
        err << "overtake: cannot write the recording '" << opt.recordFile << "'\n";
        return 1;
    }
    std::unique_ptr<OffscreenRenderer> offscreen;
    if (!opt.screenshots.empty()) {
        std::string e;
        offscreen = createOffscreen(opt.width, opt.height, e);
        if (!offscreen) {
            err << "overtake: cannot render offscreen: " << e << "\n";
            return 1;
        }
    }
    try {
        engine.loadSceneNow(opt.scene.empty() ? kIntroScene : opt.scene);
    } catch (const SceneError& e) {
        err << "overtake: " << e.what() << "\n";
        return 1;
    }
    long frame = 0;
    const long last = frames - 1;
    engine.afterFrame = [&] {
        if (opt.dump.wants(frame, last)) out << dumpFrame(engine, frame, engine.log.takeNew()).dump() << "\n";
    };
    Host host(engine);
    host.feed = [&script, &engine](long f, Input& in) {
        int sw = 0, sh = 0;
        if (script.screen(f, sw, sh)) engine.setScreenSize(sw, sh);
        script.apply(f, in);
        return script.frameTime(f);
    };
    for (frame = 0; frame < frames; ++frame) {
        std::string shot;
        for (auto& [f, p] : opt.screenshots)
            if (f == frame) shot = p;
        engine.setRenderer(shot.empty() ? nullptr : offscreen.get());
        try {
            host.gameFrame(opt.dt);
        } catch (const SceneError& e) {
            err << "overtake: " << e.what() << "\n";
            return 1;
        }
        if (!shot.empty() && !offscreen->savePng(shot)) {
            err << "overtake: cannot write screenshot '" << shot << "'\n";
            return 1;
        }
        if (engine.quitRequested()) break;
    }
    engine.afterFrame = nullptr;
    engine.setRenderer(nullptr);
    return 0;
}

}  // namespace ot
