#include "Engine.hpp"

#include "Component.hpp"
#include "SceneLoader.hpp"

namespace ot {

Engine::Engine(std::string dataDir) : assets(std::move(dataDir)) {}

Engine::~Engine() {
    // Objects release their audio sources through the backend, which outlives them.
    scene_.reset();
}

void Engine::setScreenSize(int w, int h) {
    screen_ = Vec2(static_cast<float>(w), static_cast<float>(h));
    gui.setScreenSize(w, h);
}

void Engine::setScene(std::unique_ptr<Scene> s) {
    scene_ = std::move(s);
    time.setTimeScale(time.timeScale());
}

void Engine::loadSceneNow(const std::string& name) {
    auto s = loadScene(*this, name);
    scene_.reset();  // the old scene goes first: its sounds stop before the new ones start
    scene_ = std::move(s);
}

template <class Step>
void Engine::runScene(Step step) {
    // Index loop over a snapshot: copies made during the step start next frame. Objects
    // without components are passed over before the walk up their parents.
    const auto& objs = scene_->objects();
    const size_t n = objs.size();
    for (size_t i = 0; i < n; ++i) {
        SceneObject* o = scene_->objects()[i];
        if (o->components.empty() || !o->activeInHierarchy()) continue;
        for (size_t k = 0; k < o->components.size(); ++k) step(*o->components[k]);
    }
}

void Engine::frame(float frameTime) {
    if (beforeFrame) beforeFrame(frameTime);
    time.beginFrame(frameTime);
    if (scene_) {
        Scene& s = *scene_;
        // 2. Physics from the previous frame's placements.
        s.physics.step(s);
        // 3. Start components that have not started yet.
        // Play-on-start is looked at once, when the object first runs; setting it later
        // does not start the sound.
        for (SceneObject* o : s.objects())
            if (o->audio && !o->audio->autoPlayed && o->activeInHierarchy()) {
                o->audio->autoPlayed = true;
                if (o->audio->playOnStart) o->audio->play();
            }
        runScene([](Component& c) {
            if (!c.started_) {
                c.started_ = true;
                if (c.steps_ & Component::kStart) c.start();
            }
        });
        // 4. Frame steps.
        runScene([](Component& c) {
            if (c.started_ && (c.steps_ & Component::kUpdate)) c.update();
        });
        // 5. GUI pass.
        gui.beginPass(input, time.unscaledDeltaTime());
        runScene([this](Component& c) {
            if (!c.started_ || !(c.steps_ & Component::kGui)) return;
            gui.resetChanged();  // each component's pass sees only its own changes
            c.onGui();
        });
        gui.endPass();
        // 6. Animation, audio, render.
        const float dt = time.deltaTime();
        for (SceneObject* o : s.objects()) {
            if (o->animation) o->animation->apply(dt);
            if (o->audio) {
                o->audio->advance(time.unscaledDeltaTime());
                if (audio_) audio_->sync(*o->audio);
            }
        }
        if (renderer_) {
            renderer_->render(s, &gui);
            drawCalls_ = renderer_->drawCalls();
        }
        if (afterFrame) afterFrame();
        // 7. Removals, then a requested scene load.
        s.flushRemovals();
    }
    time.endFrame();
    if (!pendingScene_.empty()) {
        std::string name;
        name.swap(pendingScene_);
        loadSceneNow(name);
    }
}

}  // namespace ot
