// The headless driver: any scene with no window and no audio device, one frame per step
// with a fixed frame time, input from a script, state dumps and offscreen screenshots.
#include "app/App.hpp"
#include "app/Host.hpp"
#include "app/InputScript.hpp"
#include "app/Recorder.hpp"
#include "app/daily/DailyHost.hpp"
#include "autopilot/Takeover.hpp"
#include "platform/Dump.hpp"
#include "platform/Engine.hpp"
#include "platform/SceneLoader.hpp"
#include "platform/gl/Offscreen.hpp"

#include <iostream>
#include <memory>
#include <new>

namespace ot {

// Checks what it can before the first frame: the session, the screenshot frames, the recording
// file, the offscreen renderer and the opening scene each end the run early with a message. It
// returns 0 on success, 2 for a screenshot past the end, 1 for a failure to load, render or write,
// and otherwise the status readSession gave.
int runHeadless(Engine& engine, const Options& opt, std::ostream& out, std::ostream& err) {
    InputScript script;
    Session session;
    if (const int status = readSession(engine, opt, script, session, err)) return status;
    engine.setScreenSize(opt.width, opt.height);
    engine.setDpi(opt.dpi);
    // The insets run left, top, right, bottom, while the safe area is a corner and a size: 800
    // pixels wide with 40 left and 20 right gives x 40 and width 740.
    if (opt.insets[0] || opt.insets[1] || opt.insets[2] || opt.insets[3])
        engine.gui.setSafeArea({static_cast<float>(opt.insets[0]), static_cast<float>(opt.insets[1]),
                                static_cast<float>(opt.width - opt.insets[0] - opt.insets[2]),
                                static_cast<float>(opt.height - opt.insets[1] - opt.insets[3])});
    engine.input.tiltSensor = opt.tiltSensor;
    long frames = opt.frames;
    // Frames count from 0, so a script whose last frame is 99 needs 100 of them. A frame count
    // given by the user wins over the script's length.
    if (!opt.replayFile.empty() && !opt.framesGiven) frames = script.lastFrame() + 1;
    // Every screenshot asked for is taken, or the run says why not.
    for (auto& [f, p] : opt.screenshots)
        if (f >= frames) {
            err << "overtake: --screenshot " << f << ":" << p << " is past the last frame (" << frames - 1 << ")\n";
            return 2;
        }
    // Seeded before the scene loads, so random numbers drawn during loading also follow the
    // session's seed.
    engine.random.seed(session.seed);
    Recorder recorder;
    std::string error;
    if (!opt.recordFile.empty() && !recorder.open(engine, opt.recordFile, sessionHeader(engine, session), error)) {
        err << "overtake: cannot write the recording '" << opt.recordFile << "': " << error << "\n";
        return 1;
    }
    std::unique_ptr<autopilot::Takeover> pilot;  // after the recorder: its keys are recorded
    if (opt.autopilot) pilot = std::make_unique<autopilot::Takeover>(engine, autopilot::Autopilot::good(), false);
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
        engine.loadSceneNow(session.scene);
    } catch (const SceneError& e) {
        err << "overtake: " << e.what() << "\n";
        return 1;
    } catch (const std::bad_alloc&) {
        err << "overtake: scenes/" << session.scene << ".json: out of memory while loading\n";
        return 1;
    }
    long frame = 0;
    const long last = frames - 1;
    engine.afterFrame = [&] {
        if (opt.dump.wants(frame, last)) out << dumpFrame(engine, frame, engine.log.takeNew()).dump() << "\n";
    };
    Host host(engine);
    // The day's race and its board, as in a window (a replay plays only what it recorded).
    std::unique_ptr<DailyHost> daily;
    if (opt.replayFile.empty()) {
        daily = std::make_unique<DailyHost>(engine, boardLink(opt));
        daily->waitForAnswers = true;
        host.beforeGameFrame = [&daily, &host] { daily->beforeGameFrame(host); };
    }
    host.feed = replayFeed(script, engine);
    int status = 0;
    for (frame = 0; frame < frames; ++frame) {
        std::string shot;
        for (auto& [f, p] : opt.screenshots)
            if (f == frame) shot = p;
        // Only frames with a screenshot get a renderer; the others run without drawing.
        engine.setRenderer(shot.empty() ? nullptr : offscreen.get());
        try {
            host.gameFrame(opt.dt);
        } catch (const SceneError& e) {
            err << "overtake: " << e.what() << "\n";
            status = 1;
            break;
        } catch (const std::bad_alloc&) {
            err << "overtake: out of memory while loading a scene\n";
            status = 1;
            break;
        }
        if (!shot.empty() && !offscreen->savePng(shot, error)) {
            err << "overtake: cannot write screenshot '" << shot << "': " << error << "\n";
            status = 1;
            break;
        }
        // Leaving here skips the increment, so frame still names the frame that quit, whose own
        // screenshot is already saved.
        if (engine.quitRequested()) break;
    }
    // After a quit at frame 50, a screenshot for 50 exists and one for 60 is reported. A full run
    // ends with frame equal to frames, which no accepted screenshot exceeds.
    for (auto& [f, p] : opt.screenshots)
        if (status == 0 && f > frame) {
            err << "overtake: no screenshot " << p << ": the game quit at frame " << frame << ", before frame " << f
                << "\n";
            status = 1;
        }
    if (daily) daily->shutdown();
    // The engine outlives this call, but the hook refers to local variables and the renderer
    // belongs to a local pointer, so both are detached before returning.
    engine.afterFrame = nullptr;
    engine.setRenderer(nullptr);
    // The recording is closed even after a failed run; its error is reported only when nothing
    // failed earlier, so the first failure keeps its message and status.
    if (!recorder.close(error) && status == 0) {
        err << "overtake: cannot write the recording '" << opt.recordFile << "': " << error << "\n";
        status = 1;
    }
    engine.keepNow();
    return status;
}

}  // namespace ot
