#include "TestSupport.hpp"

#include "dashboard/ControlsHint.hpp"
#include "state/GameControles.hpp"

namespace ot::test {

std::unique_ptr<Engine> makeEngine(unsigned seed, int width, int height) {
    GameControles::resetDefaults();
    ControlsHint::shown = false;  // each case is a fresh session
    auto e = std::make_unique<Engine>(OT_TEST_DATA_DIR);
    e->random.seed(seed);
    e->setScreenSize(width, height);
    return e;
}

Scene& load(Engine& e, const std::string& scene) {
    e.loadSceneNow(scene);
    return *e.scene();
}

Scene& loadText(Engine& e, const std::string& json, const std::string& name) {
    e.setScene(loadSceneFromText(e, name, json, "scenes/" + name + ".json"));
    return *e.scene();
}

void step(Engine& e, float dt) {
    e.input.finishEvents();
    e.frame(dt);
    e.input.endFrame();
}

void steps(Engine& e, int frames, float dt) {
    for (int i = 0; i < frames; ++i) step(e, dt);
}

void press(Engine& e, Key k) { e.input.setKey(k, true); }
void release(Engine& e, Key k) { e.input.setKey(k, false); }

SceneObject& object(Engine& e, const std::string& path) {
    SceneObject* o = e.scene()->find(path);
    if (!o) throw std::runtime_error("no object '" + path + "'");
    return *o;
}

}  // namespace ot::test
