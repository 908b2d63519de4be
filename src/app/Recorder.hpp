// Records what a played session received — what decides it (version, seed, start scene,
// screen size, settings) and then each frame's time and input — as an input script that
// --replay plays back frame-exact.
//
// The recording goes to a new FILE.tmp (or FILE.tmp-XXXXXXXX when that name is taken), one
// write per frame, so a game killed outright leaves
// every whole frame there; it is renamed to FILE when the session ends, or on SIGHUP,
// SIGINT and SIGTERM. A failed write never leaves half a file in place of a good one.
#pragma once

#include "platform/Input.hpp"

#include <functional>
#include <string>
#include <vector>

namespace ot {

class Engine;

struct SessionHeader {
    std::string version;
    unsigned seed = 1;
    std::string scene;
    std::string settings;  // the settings in force, JSON on one line
};

class Recorder final : public InputListener {
public:
    // Starts recording the engine's input into path; false with the reason when the file
    // cannot be written.
    bool open(Engine& engine, const std::string& path, const SessionHeader& header, std::string& error);
    // Starts recording into memory (the day's race, sent to a board): no file, no signals.
    void openInMemory(Engine& engine, const SessionHeader& header);
    // Ends an in-memory recording and hands over its text.
    std::string takeText();
    bool recording() const { return engine_ != nullptr; }
    // Ends the recording and puts it in place; false with the reason when a write failed.
    bool close(std::string& error);
    ~Recorder() override;

    void onKey(Key k, bool down) override;
    void onPointer(Vec2 pos) override;
    void onPointerButton(bool down) override;
    void onTouch(int id, TouchPhase phase, Vec2 pos) override;
    void onText(std::string_view utf8) override;
    void onTilt(float degrees) override;

    // Called at the start of each frame (Engine::beforeFrame).
    void frame(float dt);
    // SIGHUP, SIGINT and SIGTERM end the game at the end of a frame instead of at once (the
    // window, where they always quit cleanly); headless runs still end at once.
    static void quitOnSignal(bool on);

private:
    void pending(const std::string& body);
    void write(const std::string& text);
    void begin(Engine& engine, const SessionHeader& header);
    Engine* engine_ = nullptr;
    bool inMemory_ = false;
    std::string memory_;
    std::function<void(float)> chained_;  // in memory: the frame hook that was there before
    int fd_ = -1;
    std::string path_, tmp_, error_;
    long frame_ = 0;
    long written_ = 0;
    bool full_ = false;
    std::vector<std::string> pending_;
    std::string out_;
    Vec2 lastPointer_{-1, -1};
    Vec2 lastScreen_{0, 0};
};

}  // namespace ot
