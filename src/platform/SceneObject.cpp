/*
 * Implements the tree of scene objects and the parts that hang on them. A subtree can be assembled
 * without a scene; bind then walks it, handing out the scene, ids, back pointers and the audio
 * backend. Later additions mark the scene dirty, and addChild also binds the new subtree. Audio
 * sources keep their own playback clock, moved on by advance, and pass play and stop to the
 * backend if one is set.
 */
#include "SceneObject.hpp"

#include "Component.hpp"
#include "Engine.hpp"
#include "Scene.hpp"

#include <cmath>

namespace ot {

namespace {
constexpr const char* kMeshNames[] = {"none", "plane", "cube", "quad", "cylinder", "sphere"};
}

const char* meshName(Mesh m) { return kMeshNames[static_cast<int>(m)]; }

bool meshFromName(std::string_view s, Mesh& out) {
    // The bound and the table order must match the Mesh values, since both directions convert by
    // index. On an unknown name, out is left untouched.
    for (int i = 0; i < 6; ++i)
        if (s == kMeshNames[i]) {
            out = static_cast<Mesh>(i);
            return true;
        }
    return false;
}

float Camera::verticalFov(float aspect) const {
    if (aspect <= 0 || minAspect <= 0 || aspect >= minAspect) return fov;
    // Narrower than minAspect, the vertical angle grows so the horizontal extent stays what it is
    // at minAspect. With fov 60, minAspect 1.6 and aspect 0.8, the half-angle tangent doubles from
    // 0.577 to 1.155, giving about 98 degrees.
    const float half = std::atan(std::tan(glm::radians(fov) * 0.5f) * minAspect / aspect);
    return glm::degrees(2.0f * half);
}

float Camera::tanHalfView(float aspect) const { return std::tan(glm::radians(verticalFov(aspect)) * 0.5f); }

Vec3 Camera::toView(Vec3 world) const {
    const Node& eye = object->node;
    return glm::inverse(eye.rotation()) * (world - eye.position());
}

// ---- AudioSource ----------------------------------------------------------------------

void AudioSource::setClip(SoundClip* c) {
    if (c == clip_) return;
    // Stop while clip_ is still the old clip, so the backend never sees the new one in this call.
    if (playing_) stop();
    clip_ = c;
    position_ = 0;
}

void AudioSource::play() {
    if (!clip_) return;
    if (!clip_->probed) clip_->probe();
    playing_ = true;
    position_ = 0;
    ++plays;
    playRequested_ = true;
    if (backend_) backend_->play(*this);
}

void AudioSource::stop() {
    // Remembered before the reset, so the backend is told only about a source that was playing.
    const bool was = playing_;
    playing_ = false;
    position_ = 0;
    playRequested_ = false;
    if (was && backend_) backend_->stop(*this);
}

void AudioSource::advance(double seconds) {
    if (!playing_ || !clip_) return;
    position_ += seconds * static_cast<double>(pitch > 0 ? pitch : 0);
    const double len = clip_->lengthSeconds;
    // Without a positive length there is no end to reach: a one-shot finishes at once, a loop
    // keeps playing, and fmod never divides by zero.
    if (len <= 0) {
        if (!loop) playing_ = false;
        return;
    }
    if (position_ >= len) {
        // Keeps the overshoot: position 5.5 in a clip of length 2 becomes 1.5.
        if (loop) position_ = std::fmod(position_, len);
        else {
            playing_ = false;
            position_ = 0;
        }
    }
}

AudioSource::~AudioSource() {
    if (backend_) backend_->release(*this);
}

// ---- SceneObject ----------------------------------------------------------------------

SceneObject::SceneObject(std::string n) : name(std::move(n)) {}

SceneObject::~SceneObject() {
    // Children go first, while this object's components and node still exist.
    children.clear();
    components.clear();
}

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

std::string SceneObject::path() const {
    if (!parent_) return name;
    return parent_->path() + "/" + name;
}

SceneObject* SceneObject::child(std::string_view n) const {
    for (auto& c : children)
        if (c->name == n && !c->removed_) return c.get();
    return nullptr;
}

// Walks one path part at a time; "." and empty parts stay put, so "" and "." return this object
// and "A//B" equals "A/B". A missing part ends the walk with null.
SceneObject* SceneObject::find(std::string_view rel) {
    SceneObject* cur = this;
    while (!rel.empty() && cur) {
        const size_t slash = rel.find('/');
        std::string_view part = rel.substr(0, slash);
        if (part != "." && !part.empty()) cur = cur->child(part);
        if (slash == std::string_view::npos) break;
        rel.remove_prefix(slash + 1);
    }
    return cur;
}

Component* SceneObject::getByType(std::string_view typeName) const {
    for (auto& c : components)
        if (typeName == c->typeName()) return c.get();
    return nullptr;
}

bool SceneObject::send(std::string_view message, bool requireReceiver) {
    bool any = false;
    // Index loop: a receiver may add components or load scenes, never remove components.
    for (size_t i = 0; i < components.size(); ++i)
        if (components[i]->receive(message)) any = true;
    if (!any && requireReceiver && scene_) {
        std::string line = "SendMessage ";
        line += message;
        line += " has no receiver! (object \"" + path() + "\")";
        scene_->engine().log.write(line);
    }
    return any;
}

SceneObject& SceneObject::addChild(std::unique_ptr<SceneObject> c) {
    // Taken before the move below empties c.
    SceneObject& ref = *c;
    c->parent_ = this;
    node.attach(&c->node);
    children.push_back(std::move(c));
    if (scene_) {
        ref.bind(scene_);
        scene_->markDirty();
    }
    return ref;
}

Component& SceneObject::adopt(std::unique_ptr<Component> c) {
    Component& ref = *c;
    c->object_ = this;
    components.push_back(std::move(c));
    if (scene_) scene_->markDirty();  // the scene's list of objects with components
    return ref;
}

void SceneObject::bind(Scene* scene) {
    scene_ = scene;
    // An id is given once and survives binding again.
    if (scene && id_ == 0) id_ = scene->engine().nextObjectId();
    if (renderer) renderer->object = this;
    if (collider) collider->object = this;
    if (animation) animation->object = this;
    if (camera) camera->object = this;
    if (audio) {
        audio->object_ = this;
        if (scene) audio->backend_ = scene->engine().audio();
    }
    for (auto& c : components) c->object_ = this;
    for (auto& ch : children) {
        ch->parent_ = this;
        ch->bind(scene);
    }
}

void SceneObject::markRemoved() {
    // Only flags the subtree; the objects stay owned by their parents, but child and find no
    // longer return them.
    removed_ = true;
    for (auto& ch : children) ch->markRemoved();
}

}  // namespace ot
