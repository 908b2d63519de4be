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
#include "Kept.hpp"
#include "Scene.hpp"
#include "Services.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

protected:
    // The backend's own data on a source: its device handle, and a play() not yet heard.
    static unsigned& handleOf(AudioSource& s);
    static bool& playRequestedOf(AudioSource& s);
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
    Rumble rumble;
    Gui gui;
    Assets assets;
    // Settings and records kept between runs (nothing is kept until a store is opened).
    Kept kept;
    // Opens the store and lets the game read what it keeps (before the first scene).
    void openKept(std::unique_ptr<KeptStore> store);
    // The game writes what it keeps now (leaving, a hidden page), and every file waiting.
    void keepNow();

    Scene* scene() const { return scene_.get(); }
    // Loads at once (start-up, tests). Throws SceneError on a bad file.
    void loadSceneNow(const std::string& name);
    // Replaces the running scene at the end of the frame.
    void requestScene(const std::string& name) { pendingScene_ = name; }
    const std::string& pendingScene() const { return pendingScene_; }
    // A host whose data arrives in stages (the browser) holds a requested scene back until
    // its files are there: while this says no, the running scene goes on and the request
    // waits.
    std::function<bool(const std::string&)> sceneReady;
    // Take an already built scene (tests).
    void setScene(std::unique_ptr<Scene> s);

    // One frame with the given frame time in seconds. Without render, step 6 draws
    // nothing (a game frame that a later one of the same display refresh supersedes).
    void frame(float frameTime, bool render = true);
    // Draws the running scene again as the last frame left it (a display refresh with no
    // game frame due). False when there is nothing to draw: no renderer, or a scene that
    // has not run a frame yet.
    bool renderAgain();
    // Render blending for displays faster than the game: moving things are drawn at
    // alpha (0 to 1) of the way from their place in the previous game frame to the last
    // one; 1 draws the last frame as it is. GUI and state are always the last frame's.
    // Off until a host keeps the previous poses (the window and the browser).
    void keepPreviousPoses(bool on) { keepPrevious_ = on; }
    void setRenderBlend(float alpha) { blend_ = alpha; }

    // A host that can end the program (a window, the headless driver); a page cannot, so
    // the game offers no way out there.
    bool canQuit = true;
    // The race draws its own pause button for a touch player; a page shows one of its own.
    bool pauseButtonShown = true;
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // The mouse cursor. It shows wherever a pointer is useful; a screen on which it is of no
    // use (a race that runs) says so each frame, and then the cursor hides once the mouse
    // has rested for kCursorRest seconds. Hosts show or hide the system cursor by this flag.
    static constexpr float kCursorRest = 1.5f;
    void pointerUnused() { pointerUnused_ = true; }
    bool cursorWanted() const { return cursorWanted_; }

    void setScreenSize(int w, int h);
    Vec2 screenSize() const { return screen_; }
    // Dots per inch of the screen (96 unless the host knows better): the GUI scales by it.
    void setDpi(float dpi) { gui.setDpi(dpi); }
    float dpi() const { return gui.dpi(); }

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
    template <class Step> void runScene(const std::vector<SceneObject*>& objs, Step step);
    std::vector<SceneObject*> pass_;  // the objects a step walks, taken at its start
    std::unique_ptr<Scene> scene_;
    std::string pendingScene_;
    bool quitRequested_ = false;
    bool cursorWanted_ = true;
    bool pointerUnused_ = false;
    float mouseRest_ = 0;
    Vec2 screen_{1280, 720};
    RenderBackend* renderer_ = nullptr;
    AudioBackend* audio_ = nullptr;
    int drawCalls_ = 0;
    bool sceneRan_ = false;  // the running scene has run a frame since it was loaded
    void draw();
    bool keepPrevious_ = false;
    float blend_ = 1;
    struct Pose {
        Node* node;
        Vec3 pos, scale;
        Quat rot;
    };
    std::vector<Pose> blended_;
    std::uint64_t lastId_ = 0;
};

}  // namespace ot
