/*
 * Builds engines for the tests and drives them by hand. A test makes an engine, loads a scene into
 * it, then mixes key changes with steps, each of which runs one frame between closing the input
 * events and ending the input frame. Object lookups and tap waits work on that same engine, so the
 * scene must be loaded first.
 */
#include "TestSupport.hpp"

#include "dashboard/ControlsHint.hpp"
#include "state/GameControles.hpp"

#include <filesystem>
#include <stdexcept>
#include <stdlib.h>

namespace ot::test {

std::unique_ptr<Engine> makeEngine(unsigned seed, int width, int height) {
    // These settings are static: making a second engine in one test resets them for the first as
    // well.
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

// Gives up silently after 600 frames, ten seconds at the default 1/60 step, so taps that stay held
// cannot hang the test.
void untilTapsCount(Engine& e) {
    for (int i = 0; i < 600 && e.gui.tapsHeld(); ++i) step(e);
}

void press(Engine& e, Key k) { e.input.setKey(k, true); }
void release(Engine& e, Key k) { e.input.setKey(k, false); }

SceneObject& object(Engine& e, const std::string& path) {
    SceneObject* o = e.scene()->find(path);
    if (!o) throw std::runtime_error("no object '" + path + "'");
    return *o;
}

TempFolder::TempFolder() {
    std::string tmpl = ::testing::TempDir();
    if (tmpl.empty() || tmpl.back() != '/') tmpl += '/';
    tmpl += "overtake-test-XXXXXX";
    // mkdtemp replaces the X's inside tmpl itself, so path_ is copied only afterwards.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = tmpl;
}

TempFolder::~TempFolder() {
    // Failures go into ec, because an exception leaving a destructor would end the test program.
    std::error_code ec;
    // Tests may leave folders without write permission behind: give them back first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ec);
    std::filesystem::remove_all(path_, ec);
}

}  // namespace ot::test
