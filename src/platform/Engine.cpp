#include "Engine.hpp"

#include "Component.hpp"
#include "SceneLoader.hpp"

#include <algorithm>
#include <cstdio>

namespace ot {

unsigned& AudioBackend::handleOf(AudioSource& s) { return s.handle_; }
bool& AudioBackend::playRequestedOf(AudioSource& s) { return s.playRequested_; }

namespace {
// The GUI's font travels with the game's data (a subset of the glyphs the game draws), so
// the system's fonts, present or not, broken or not, change nothing.
std::string guiFont(const std::string& dataDir) {
    return dataDir.empty() ? std::string() : dataDir + "/fonts/DejaVuSans-Bold-Latin1.ttf";
}
}  // namespace

Engine::Engine(std::string dataDir) : gui(guiFont(dataDir)), assets(std::move(dataDir)) {
    pass_.reserve(256);
    if (!gui.fontMessage().empty()) {
        std::fprintf(stderr, "overtake: %s\n", gui.fontMessage().c_str());
        log.write(gui.fontMessage());
    }
}

Engine::~Engine() {
    // Objects release their audio sources through the backend, which outlives them.
    scene_.reset();
    kept.flush();
}

void Engine::openKept(std::unique_ptr<KeptStore> store) {
    kept.open(std::move(store), &log);
    if (keptHooks().load) keptHooks().load(*this);
}

void Engine::keepNow() {
    if (keptHooks().save) keptHooks().save(*this);
    kept.flush();
}

void Engine::setScreenSize(int w, int h) {
    screen_ = Vec2(static_cast<float>(w), static_cast<float>(h));
    gui.setScreenSize(w, h);
}

void Engine::setScene(std::unique_ptr<Scene> s) {
    scene_ = std::move(s);
    sceneRan_ = false;
    time.setTimeScale(time.timeScale());
}

void Engine::loadSceneNow(const std::string& name) {
    auto s = loadScene(*this, name);
    scene_.reset();  // the old scene goes first: its sounds stop before the new ones start
    scene_ = std::move(s);
    sceneRan_ = false;
    // A tap meant for the old screen does not land on the new one.
    gui.holdTaps();
    // The old screen's touch regions and borrowed keys go with it.
    input.clearTouchRegions();
    input.returnLentKeys();
}

template <class Step> void Engine::runScene(const std::vector<SceneObject*>& objs, Step step) {
    // Over a snapshot of the objects with components: copies made during the step start
    // next frame (nothing is freed before the frame ends).
    // As much room as the scene keeps for its objects (kept copies included), at once.
    if (pass_.capacity() < objs.capacity()) pass_.reserve(objs.capacity());
    pass_.assign(objs.begin(), objs.end());
    for (SceneObject* o : pass_) {
        if (!o->activeInHierarchy()) continue;
        for (size_t k = 0; k < o->components.size(); ++k) step(*o->components[k]);
    }
}

void Engine::frame(float frameTime, bool render) {
    if (beforeFrame) beforeFrame(frameTime);
    time.beginFrame(frameTime);
    if (scene_) {
        Scene& s = *scene_;
        if (keepPrevious_)
            for (SceneObject* o : s.objects()) {
                Node& n = o->node;
                n.prevValid_ = o->activeInHierarchy();
                n.prevPos_ = n.localPos_;
                n.prevRot_ = n.localRot_;
                n.prevScale_ = n.localScale_;
            }
        // 2. Physics from the previous frame's placements.
        s.physics.step(s);
        // 3. Start components that have not started yet.
        // Play-on-start is looked at once, when the object first runs; setting it later
        // does not start the sound.
        for (SceneObject* o : s.withAudioOrAnimation())
            if (o->audio && !o->audio->autoPlayed_ && o->activeInHierarchy()) {
                o->audio->autoPlayed_ = true;
                if (o->audio->playOnStart) o->audio->play();
            }
        runScene(s.withComponents(), [](Component& c) {
            if (!c.started_) {
                c.started_ = true;
                if (c.steps_ & Component::kStart) c.start();
            }
        });
        // Touches that began now belong to the regions just laid out, or point.
        input.resolveTouches();
        pointerUnused_ = false;
        // 4. Frame steps.
        runScene(s.withComponents(), [](Component& c) {
            if (c.started_ && (c.steps_ & Component::kUpdate)) c.update();
        });
        // 5. GUI pass.
        gui.beginPass(input, time.unscaledDeltaTime());
        // Over the objects that draw GUI only (a few of the scene's hundreds).
        runScene(s.withGui(), [this](Component& c) {
            if (!c.started_ || !(c.steps_ & Component::kGui)) return;
            gui.resetChanged();  // each component's pass sees only its own changes
            c.onGui();
        });
        gui.endPass();
        // 6. Animation, audio, render.
        const float dt = time.deltaTime();
        for (SceneObject* o : s.withAudioOrAnimation()) {
            if (o->animation) o->animation->apply(dt);
            if (o->audio) {
                o->audio->advance(time.unscaledDeltaTime());
                if (audio_) audio_->sync(*o->audio);
            }
        }
        if (renderer_ && render) draw();
        sceneRan_ = true;
        mouseRest_ = input.mouseActive() ? 0 : mouseRest_ + time.unscaledDeltaTime();
        cursorWanted_ = !(pointerUnused_ && mouseRest_ >= kCursorRest);
        if (afterFrame) afterFrame();
        // 7. Removals, then a requested scene load.
        s.flushRemovals();
    }
    time.endFrame();
    kept.tick(time.realTime());
    if (!pendingScene_.empty() && (!sceneReady || sceneReady(pendingScene_))) {
        std::string name;
        name.swap(pendingScene_);
        loadSceneNow(name);
    }
}

bool Engine::renderAgain() {
    if (!renderer_ || !scene_ || !sceneRan_) return false;
    draw();
    return true;
}

void Engine::draw() {
    Scene& s = *scene_;
    blended_.clear();
    if (keepPrevious_ && blend_ < 1) {
        // A thing that moved this far in one game frame was put somewhere new (a roadside
        // object or a car sent back to the horizon): it is drawn where it is now.
        constexpr float kJump = 8.0f;
        const float a = std::max(blend_, 0.0f);
        for (SceneObject* o : s.objects()) {
            Node& n = o->node;
            if (!n.prevValid_ || !o->activeInHierarchy()) continue;
            if (glm::length(n.localPos_ - n.prevPos_) > kJump) continue;
            blended_.push_back({&n, n.localPos_, n.localScale_, n.localRot_});
            n.localPos_ = glm::mix(n.prevPos_, n.localPos_, a);
            n.localScale_ = glm::mix(n.prevScale_, n.localScale_, a);
            n.localRot_ = glm::slerp(n.prevRot_, n.localRot_, a);
            n.changed();  // the kept world values are this frame's, not the blended pose's
        }
    }
    renderer_->render(s, &gui);
    drawCalls_ = renderer_->drawCalls();
    for (const Pose& p : blended_) {
        p.node->localPos_ = p.pos;
        p.node->localScale_ = p.scale;
        p.node->localRot_ = p.rot;
        p.node->changed();
    }
}

}  // namespace ot
