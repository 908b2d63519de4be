#include "app/Recorder.hpp"

#include "platform/Engine.hpp"

namespace ot {

namespace {
// Nine significant digits bring a float back exactly.
std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}
}  // namespace

bool Recorder::open(Engine& engine, const std::string& path, unsigned seed) {
    close();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) return false;
    engine_ = &engine;
    frame_ = 0;
    std::fprintf(file_, "# Overtake session recording; replay with: overtake --replay FILE\n");
    std::fprintf(file_, "0 seed %u\n", seed);
    engine.input.listener = this;
    engine.beforeFrame = [this](float dt) { frame(dt); };
    return true;
}

void Recorder::close() {
    if (engine_) {
        engine_->input.listener = nullptr;
        engine_->beforeFrame = nullptr;
        engine_ = nullptr;
    }
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

void Recorder::pending(const std::string& body) { pending_.push_back(body); }

void Recorder::onKey(Key k, bool down) { pending(std::string("key ") + keyName(k) + (down ? " down" : " up")); }

void Recorder::onPointer(Vec2 pos) {
    if (pos == lastPointer_) return;
    lastPointer_ = pos;
    pending("pointer " + num(pos.x) + " " + num(pos.y));
}

void Recorder::onPointerButton(bool down) {
    pending("pointer " + num(lastPointer_.x) + " " + num(lastPointer_.y) + (down ? " down" : " up"));
}

void Recorder::onTouch(int id, TouchPhase phase, Vec2 pos) {
    pending("touch " + std::to_string(id) + " " + touchPhaseName(phase) + " " + num(pos.x) + " " + num(pos.y));
}

void Recorder::onText(std::string_view utf8) {
    std::string t(utf8);
    for (char& c : t)
        if (c == '\n' || c == '\r') c = ' ';
    if (!t.empty()) pending("text " + t);
}

void Recorder::frame(float dt) {
    if (!file_ || !engine_) return;
    const Vec2 screen = engine_->screenSize();
    if (screen != lastScreen_) {
        lastScreen_ = screen;
        std::fprintf(file_, "%ld screen %d %d\n", frame_, static_cast<int>(screen.x), static_cast<int>(screen.y));
    }
    std::fprintf(file_, "%ld dt %s\n", frame_, num(dt).c_str());
    for (auto& p : pending_) std::fprintf(file_, "%ld %s\n", frame_, p.c_str());
    pending_.clear();
    ++frame_;
}

}  // namespace ot
