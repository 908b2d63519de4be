// The engine: one instance owns the running scene, input, time, random, log, GUI,
// assets and the backends. Several engines may live in one process (tests).
//
// The frame (Engine::frame):
//   1. input (filled by the backend or the headless driver before the call)
//   2. physics: trigger stay/exit, collision enter, from the previous frame's placements
//   3. start() of components not started yet (copies made last frame included)
//   4. update() of every active component, in scene order
//   5. GUI pass: onGui() of every active component
//   6. animation, audio sync, render
//   7. removals, then a requested scene load
#pragma once

#include "Assets.hpp"
#include "Gui.hpp"
#include "Input.hpp"
#include "Scene.hpp"
#include "Services.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ot {

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void render(Scene& scene, Gui* gui) = 0;
    virtual int drawCalls() const = 0;  // in the last render
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual bool real() const = 0;  // false for the silent backend
    virtual void play(AudioSource& s) = 0;
    virtual void stop(AudioSource& s) = 0;
    virtual void sync(AudioSource& s) = 0;  // volume, pitch, loop, mute
    virtual void release(AudioSource& s) = 0;
};

class Engine {
public:
    explicit Engine(std::string dataDir = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Input input;
    Time time;
    Random random;
    Log log;
    Gui gui;
    Assets assets;

    Scene* scene() const { return scene_.get(); }
    // Loads at once (start-up, tests). Throws SceneError on a bad file.
    void loadSceneNow(const std::string& name);
    // Replaces the running scene at the end of the frame.
    void requestScene(const std::string& name) { pendingScene_ = name; }
    const std::string& pendingScene() const { return pendingScene_; }
    // Take an already built scene (tests).
    void setScene(std::unique_ptr<Scene> s);

    // One frame with the given frame time in seconds.
    void frame(float frameTime);

    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    void setCursorVisible(bool v) { cursorVisible_ = v; }
    bool cursorVisible() const { return cursorVisible_; }

    void setScreenSize(int w, int h);
    Vec2 screenSize() const { return screen_; }

    void setRenderer(RenderBackend* r) { renderer_ = r; }
    RenderBackend* renderer() const { return renderer_; }
    void setAudio(AudioBackend* a) { audio_ = a; }
    AudioBackend* audio() const { return audio_; }

    int lastDrawCalls() const { return drawCalls_; }
    // Called once per frame after the GUI pass; the headless driver hooks dumps here.
    std::function<void()> afterFrame;
    // Called at the start of every frame with its frame time (session recording).
    std::function<void(float)> beforeFrame;

    const std::string& dataDir() const { return assets.dataDir(); }
    std::uint64_t nextObjectId() { return ++lastId_; }

private:
    template <class Step>
    void runScene(Step step);
    std::unique_ptr<Scene> scene_;
    std::string pendingScene_;
    bool quitRequested_ = false;
    bool cursorVisible_ = true;
    Vec2 screen_{1280, 720};
    RenderBackend* renderer_ = nullptr;
    AudioBackend* audio_ = nullptr;
    int drawCalls_ = 0;
    std::uint64_t lastId_ = 0;
};

}  // namespace ot
