// Helpers for tests: an engine on the built data folder, scenes, frames, input.
#pragma once

#include "platform/BuildFlags.hpp"
#include "platform/Component.hpp"
#include "platform/Dump.hpp"
#include "platform/Engine.hpp"
#include "platform/SceneLoader.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ot::test {

// An engine reading the build's data folder (scenes and generated assets), with the
// process-wide settings back at their defaults and a fixed seed.
std::unique_ptr<Engine> makeEngine(unsigned seed = 1, int width = 1280, int height = 720);

// Loads a scene by name (throws SceneError on a bad file).
Scene& load(Engine& e, const std::string& scene);
// Loads a scene from JSON text, as if it were scenes/<name>.json.
Scene& loadText(Engine& e, const std::string& json, const std::string& name = "Test");

// Runs one frame: the input set on e.input before the call counts for this frame.
void step(Engine& e, float dt = 1.0f / 60.0f);
void steps(Engine& e, int frames, float dt = 1.0f / 60.0f);

// Runs frames until the screen takes taps (a screen ignores them for its first moments).
void untilTapsCount(Engine& e);

// Holds a key from this frame on (until release).
void press(Engine& e, Key k);
void release(Engine& e, Key k);

SceneObject& object(Engine& e, const std::string& path);

// A fresh folder of this test's own, removed with everything in it at the end, so runs
// side by side never meet.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// First component of type T in the running scene.
template <class T> T* find(Engine& e) {
    T* found = nullptr;
    e.scene()->visit([&](SceneObject& o) {
        if (!found)
            if (auto* t = o.get<T>()) found = t;
    });
    return found;
}

template <class T> int count(Engine& e) {
    int n = 0;
    e.scene()->visit([&](SceneObject& o) {
        if (o.get<T>() && !o.removed()) ++n;
    });
    return n;
}

}  // namespace ot::test
