/*
 * Turns the engine's state into one JSON object for a frame. dumpFrame() gathers the clock,
 * globals, GUI records and log lines and calls dumpObject() for each object of the scene, which
 * calls dumpFields() for each component. The fields come from the component itself: visitFields()
 * hands them to a Dumper, as Globals::visit() does for the globals. References are written as
 * object paths or asset names and a missing one as null, so no memory address reaches the output.
 */
#include "Dump.hpp"

#include "Component.hpp"
#include "Engine.hpp"
#include "Globals.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ot {

using json = nlohmann::json;

namespace {

// The shortest decimal that reads back as the same float, so 2.6f dumps as 2.6.
json num(float f) {
    // JSON has no infinity or NaN; both become null.
    if (!std::isfinite(f)) return nullptr;
    char buf[32];
    // Nine digits are enough for any float, so the last try fits. 2.6f stops at six digits; a
    // third fails as 0.333333 and 0.3333333 and stops at eight digits with 0.33333334.
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
        if (std::strtof(buf, nullptr) == f) break;
    }
    // Read back as a double: converting f itself would print 2.5999999046325684 for 2.6f.
    return std::strtod(buf, nullptr);
}
json vec(Vec3 v) { return json::array({num(v.x), num(v.y), num(v.z)}); }
json vec(Vec4 v) { return json::array({num(v.x), num(v.y), num(v.z), num(v.w)}); }
json path(const SceneObject* o) { return o ? json(o->path()) : json(nullptr); }

// Collects one set of fields; a second field of the same name would replace the first. The JSON
// object sorts its keys, so the order of visiting does not show.
struct Dumper final : FieldVisitor {
    json out = json::object();
    void field(const char* n, int& v) override { out[n] = v; }
    void field(const char* n, float& v) override { out[n] = num(v); }
    void field(const char* n, bool& v) override { out[n] = v; }
    void field(const char* n, std::string& v) override { out[n] = v; }
    void field(const char* n, Vec3& v) override { out[n] = vec(v); }
    void field(const char* n, Vec4& v) override { out[n] = vec(v); }
    void field(const char* n, Node*& v) override { out[n] = path(v ? v->object() : nullptr); }
    void field(const char* n, SceneObject*& v) override { out[n] = path(v); }
    void field(const char* n, Renderer*& v) override { out[n] = path(v ? v->object : nullptr); }
    void field(const char* n, Animation*& v) override { out[n] = path(v ? v->object : nullptr); }
    void field(const char* n, Texture*& v) override { out[n] = v ? json(v->name) : json(nullptr); }
    void field(const char* n, SoundClip*& v) override { out[n] = v ? json(v->name) : json(nullptr); }
    void field(const char* n, AnimationClip*& v) override { out[n] = v ? json(v->name) : json(nullptr); }
    void field(const char* n, Material*& v) override { out[n] = v ? json(v->name) : json(nullptr); }
    // Only the object's path is written, so two components on one object look the same here.
    void component(const char* n, ComponentSlot& s) override {
        Component* c = s.get();
        out[n] = c ? json(c->object().path()) : json(nullptr);
    }
    void field(const char* n, std::vector<int>& v) override { out[n] = v; }
    void field(const char* n, std::vector<float>& v) override {
        json a = json::array();
        for (float f : v) a.push_back(num(f));
        out[n] = a;
    }
    void field(const char* n, std::vector<Vec4>& v) override {
        json a = json::array();
        for (auto& x : v) a.push_back(vec(x));
        out[n] = a;
    }
    // A null entry stays in the list as null, so places in the list match those in the vector.
    void field(const char* n, std::vector<Node*>& v) override {
        json a = json::array();
        for (auto* x : v) a.push_back(path(x ? x->object() : nullptr));
        out[n] = a;
    }
    void field(const char* n, std::vector<SceneObject*>& v) override {
        json a = json::array();
        for (auto* x : v) a.push_back(path(x));
        out[n] = a;
    }
    void field(const char* n, std::vector<Texture*>& v) override {
        json a = json::array();
        for (auto* x : v) a.push_back(x ? json(x->name) : json(nullptr));
        out[n] = a;
    }
    void field(const char* n, std::vector<SoundClip*>& v) override {
        json a = json::array();
        for (auto* x : v) a.push_back(x ? json(x->name) : json(nullptr));
        out[n] = a;
    }
};

}  // namespace

json dumpFields(Component& c) {
    Dumper d;
    c.visitFields(d);
    return d.out;
}

json dumpObject(SceneObject& o) {
    json j;
    j["path"] = o.path();
    j["tag"] = o.tag;
    j["active"] = o.activeInHierarchy();
    j["position"] = vec(o.node.position());
    j["euler"] = vec(o.node.euler());
    j["scale"] = vec(o.node.scale());
    // The renderer, audio, animation and components keys are left out when the object has none, so
    // a reader of the dump has to test for them.
    if (o.renderer) {
        j["renderer"] = {
            {"enabled", o.renderer->enabled},
            {"color", vec(o.renderer->material.color)},
            {"texture", o.renderer->material.texture ? json(o.renderer->material.texture->name) : json(nullptr)}};
    }
    if (o.audio) {
        const AudioSource& a = *o.audio;
        j["audio"] = {{"clip", a.clip() ? json(a.clip()->name) : json(nullptr)},
                      {"playing", a.isPlaying()},
                      {"volume", num(a.volume)},
                      {"pitch", num(a.pitch)},
                      {"loop", a.loop},
                      {"mute", a.mute},
                      {"enabled", a.enabled},
                      {"plays", a.plays}};
    }
    // plays goes up with each play() that has a clip and an object, so a restart between two dumps
    // shows even when playing is true in both.
    if (o.animation) {
        j["animation"] = {{"clip", o.animation->clip ? json(o.animation->clip->name) : json(nullptr)},
                          {"playing", o.animation->playing},
                          {"plays", o.animation->plays}};
    }
    if (!o.components.empty()) {
        json comps = json::object();
        for (auto& c : o.components) {
            std::string key = c->typeName();
            // Two components of one type need two keys, or the second would replace the first:
            // three of type Door become Door, Door#2 and Door#3, in the order they sit on the
            // object.
            for (int k = 2; comps.contains(key); ++k) key = std::string(c->typeName()) + "#" + std::to_string(k);
            comps[key] = dumpFields(*c);
        }
        j["components"] = comps;
    }
    return j;
}

json dumpGlobals() {
    Dumper d;
    Globals::visit(d);
    return d.out;
}

json dumpFrame(Engine& engine, long frame, const std::vector<std::string>& logLines) {
    json j;
    j["frame"] = frame;
    j["time"] = engine.time.time();
    j["scene"] = engine.scene() ? engine.scene()->name() : "";
    j["globals"] = dumpGlobals();
    j["timeScale"] = engine.time.timeScale();
    j["drawCalls"] = engine.lastDrawCalls();
    // The size is held in floats; the casts print 1280 rather than 1280.0.
    j["screen"] = {static_cast<int>(engine.screenSize().x), static_cast<int>(engine.screenSize().y)};
    j["dpi"] = num(engine.dpi());
    // Made an array up front: a default json would stay null when there is no scene to take
    // objects from.
    json objs = json::array();
    if (engine.scene())
        for (SceneObject* o : engine.scene()->objects()) objs.push_back(dumpObject(*o));
    j["objects"] = objs;
    json gui = json::array();
    for (auto& r : engine.gui.records()) {
        gui.push_back({{"kind", r.kind},
                       {"rect", {r.rect.x, r.rect.y, r.rect.w, r.rect.h}},
                       {"picture", r.picture},
                       {"value", r.value},
                       {"textPx", num(r.textPx)}});
        // Where a click or a touch reaches a control: its rectangle less what a control
        // drawn over it keeps, or a toggle's box and word.
        if (r.kind != "label") gui.back()["hit"] = {r.hit.x, r.hit.y, r.hit.w, r.hit.h};
    }
    j["gui"] = gui;
    j["log"] = logLines;
    return j;
}

}  // namespace ot
