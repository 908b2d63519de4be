// Scene objects and the engine parts an object may carry: renderer, audio source,
// collider, animation, camera, and the game's components.
#pragma once

#include "Assets.hpp"
#include "Node.hpp"
#include "PlacedBox.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ot {

class Component;
class Scene;
struct CopyPool;

enum class Mesh { None, Plane, Cube, Quad, Cylinder, Sphere };
const char* meshName(Mesh m);
bool meshFromName(std::string_view s, Mesh& out);

class Renderer {
public:
    bool enabled = true;
    Mesh mesh = Mesh::Cube;
    Material material;  // this renderer's own material
    // Draw after opaque geometry, blended, without writing depth (pictures with transparency,
    // overlays). Textures with an alpha channel are blended in any case.
    bool transparent = false;
    // Ignore the depth buffer: overlays and dashboards drawn over the scene.
    bool overlay = false;
    int order = 0;  // draw order among transparent/overlay renderers (lower first)
    // The part of the picture laid across the mesh: (u, v) of its top-left corner and its
    // width and height, in picture widths and heights from the picture's top left. Past the
    // picture's edges its edge pixels carry on, so a picture can be extended to fill a screen.
    Vec4 uvRect{0, 0, 1, 1};
    SceneObject* object = nullptr;

    void setColor(Color c) { material.color = c; }
    void setTexture(Texture* t) { material.texture = t; }
    // Take a copy of a shared material: the renderer's own material never aliases another.
    void setMaterial(const Material* m) {
        if (m) {
            material.color = m->color;
            material.texture = m->texture;
        }
    }
};

class AudioBackend;

class AudioSource {
public:
    SoundClip* clip() const { return clip_; }
    // Setting the clip already held does not interrupt it; another clip stops playback.
    void setClip(SoundClip* c);
    void play();  // from the start
    void stop();
    bool isPlaying() const { return playing_; }

    bool enabled = true;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    bool playOnStart = false;
    int plays = 0;  // times play was started since the scene began

    double position() const { return position_; }  // seconds into the clip
    // Moves the emulated playback clock (tests jump to the end of a piece); the device
    // plays on where it is.
    void seek(double seconds) { position_ = seconds; }
    SceneObject* object() const { return object_; }
    ~AudioSource();

private:
    // Engine wiring.
    friend class Engine;
    friend class SceneObject;
    friend class AudioBackend;
    friend class Scene;  // a kept copy taken again starts its sound state afresh
    void advance(double seconds);  // emulated playback clock, also drives the real device
    double position_ = 0;
    AudioBackend* backend_ = nullptr;
    unsigned handle_ = 0;
    SceneObject* object_ = nullptr;
    bool playRequested_ = false;  // a play() since the last backend sync
    bool autoPlayed_ = false;  // play-on-start has been honoured
    SoundClip* clip_ = nullptr;
    bool playing_ = false;
};

// Box collider in the node's local space, scaled with the node.
class Collider {
public:
    Vec3 center{0};
    Vec3 size{1};
    // Turned about the node's origin (centre included), within the node's own turn.
    Quat rotation{1, 0, 0, 0};
    bool trigger = false;
    bool enabled = true;
    SceneObject* object = nullptr;

    // The box in the world as last worked out, with what it was worked out from: the contact
    // tests ask for the same box many times a frame while the car stands still. Not copied
    // (a copy's box is its own).
    struct KeptBox {
        KeptBox() = default;
        KeptBox(const KeptBox&) {}
        KeptBox& operator=(const KeptBox&) {
            valid = false;
            return *this;
        }
        bool valid = false;
        unsigned stamp = 0;  // the node's world stamp
        Vec3 center{0}, size{0};
        Quat rotation{1, 0, 0, 0};
        PlacedBox box;
    };
    mutable KeptBox kept;
};

// Plays short keyframed offsets on the node (jolts).
class Animation {
public:
    std::vector<AnimationClip*> clips;
    AnimationClip* clip = nullptr;
    void setClip(AnimationClip* c) { clip = c; }
    void play();
    bool isPlaying() const { return playing; }

    bool playing = false;
    float time = 0;
    Vec3 restPosition{0};
    Quat restRotation{1, 0, 0, 0};
    bool restCaptured = false;
    int plays = 0;
    SceneObject* object = nullptr;
    void apply(float dt);  // engine: advance and write the node's local pose
};

class Camera {
public:
    float fov = 60;  // vertical, degrees, at aspects of minAspect and wider
    // Narrower screens (portrait phones) keep the width seen at this aspect: the vertical
    // view opens up instead, so nothing at the sides leaves the screen.
    float minAspect = 4.0f / 3.0f;
    float verticalFov(float aspect) const;
    // Half the view's height at a depth of 1 (the view at depth z is 2 z tanHalfView high).
    float tanHalfView(float aspect) const;
    // Half the view's width and height at a depth ahead of the camera: what a picture,
    // a word or a button laid out on the screen at that depth is measured against.
    struct View {
        float halfW, halfH;
    };
    View viewAt(float depth, float aspect) const {
        const float halfH = tanHalfView(aspect) * depth;
        return {halfH * aspect, halfH};
    }
    // A world point in the camera's own space: x right, y up, z the depth ahead. The
    // camera must be on an object.
    Vec3 toView(Vec3 world) const;
    float nearPlane = 0.1f;
    float farPlane = 500;
    Color clearColor{0.4f, 0.6f, 0.9f, 1};
    bool main = true;
    SceneObject* object = nullptr;
};

class SceneObject {
public:
    explicit SceneObject(std::string name = {});
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;
    std::string tag;
    Node node{this};

    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<AudioSource> audio;
    std::unique_ptr<Collider> collider;
    std::unique_ptr<Animation> animation;
    std::unique_ptr<Camera> camera;  // given before the object joins a scene (it keeps a list of its cameras)
    std::vector<std::unique_ptr<Component>> components;
    std::vector<std::unique_ptr<SceneObject>> children;

    SceneObject* parent() const { return parent_; }
    Scene* scene() const { return scene_; }
    std::uint64_t id() const { return id_; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool a) { active_ = a; }

    bool removed() const { return removed_; }

    // Path from the scene root, names joined by '/'.
    std::string path() const;
    SceneObject* child(std::string_view name) const;
    SceneObject* find(std::string_view relativePath);  // "A/B/C" below this object

    template <class T> T* get() const {
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    Component* getByType(std::string_view typeName) const;

    // Named message: every component with an operation of that name runs it, in order.
    // Returns whether any did; with requireReceiver a miss is written to the log.
    bool send(std::string_view message, bool requireReceiver);

    SceneObject& addChild(std::unique_ptr<SceneObject> child);
    template <class T> T& add();  // defined in Component.hpp
    Component& adopt(std::unique_ptr<Component> c);  // a component made elsewhere joins

private:
    // Engine wiring.
    friend class Scene;
    friend class Engine;
    void bind(Scene* scene);  // this object and its subtree
    void markRemoved();
    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    CopyPool* keptIn_ = nullptr;  // a kept copy (its root): goes back there when removed
    std::uint64_t id_ = 0;
    bool active_ = true;
    bool removed_ = false;
};

}  // namespace ot
