// Records what a played session received — its seed, each frame's time and input — as an
// input script that --replay plays back frame-exact.
#pragma once

#include "platform/Input.hpp"

#include <cstdio>
#include <string>
#include <vector>

namespace ot {

class Engine;

class Recorder final : public InputListener {
public:
    // Starts recording the engine's input into path; false when the file cannot be written.
    bool open(Engine& engine, const std::string& path, unsigned seed);
    void close();
    ~Recorder() override { close(); }

    void onKey(Key k, bool down) override;
    void onPointer(Vec2 pos) override;
    void onPointerButton(bool down) override;
    void onTouch(int id, TouchPhase phase, Vec2 pos) override;
    void onText(std::string_view utf8) override;

    // Called at the start of each frame (Engine::beforeFrame).
    void frame(float dt);

private:
    void pending(const std::string& body);
    Engine* engine_ = nullptr;
    std::FILE* file_ = nullptr;
    long frame_ = 0;
    std::vector<std::string> pending_;
    Vec2 lastPointer_{-1, -1};
    Vec2 lastScreen_{0, 0};
};

}  // namespace ot
