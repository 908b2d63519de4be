// A loaded scene: its root objects, its templates (prefabs) and its main camera.
#pragma once

#include "Physics.hpp"
#include "SceneObject.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ot {

class Engine;
struct CopyPool;

class Scene {
public:
    explicit Scene(Engine* engine, std::string name = {});
    ~Scene();

    Engine& engine() const { return *engine_; }
    const std::string& name() const { return name_; }

    std::vector<std::unique_ptr<SceneObject>> roots;
    // Templates loaded from prefab files: not updated, not drawn; copied by instantiate.
    std::vector<std::unique_ptr<SceneObject>> templates;
    Color clearColor{0.4f, 0.6f, 0.9f, 1};

    SceneObject& add(std::unique_ptr<SceneObject> obj);  // new root object
    SceneObject& addTemplate(std::unique_ptr<SceneObject> obj);  // a prefab to copy from
    SceneObject& create(const std::string& name);  // empty root object
    SceneObject* find(std::string_view path) const;  // "A/B/C" from the root
    SceneObject* findTemplate(std::string_view name) const;

    // Copy of a template (or of any object) at the template's own position and rotation.
    // References inside the copied subtree point to the copy's own parts.
    SceneObject* instantiate(SceneObject& tmpl);
    void destroy(SceneObject* obj);  // at the end of the frame
    void flushRemovals();

    Camera* mainCamera() const;
    // Ray from the main camera through a screen point (pixels from the bottom-left).
    bool screenRay(Vec2 screenPoint, Vec2 screenSize, Ray& out) const;

    // Every object in scene order (depth first), rebuilt when objects come or go.
    const std::vector<SceneObject*>& objects() {
        if (dirty_) rebuildObjects();
        return flat_;
    }
    // The objects that have components, in scene order (what the frame's steps walk).
    const std::vector<SceneObject*>& withComponents() {
        if (dirty_) rebuildObjects();
        return stepped_;
    }
    // The objects with an audio source or an animation, in scene order (what the frame's
    // sound and animation passes walk; most objects have neither).
    const std::vector<SceneObject*>& withAudioOrAnimation() {
        if (dirty_) rebuildObjects();
        return playing_;
    }
    // The objects with a component that draws GUI, in scene order (what the GUI pass walks).
    const std::vector<SceneObject*>& withGui() {
        if (dirty_) rebuildObjects();
        return drawing_;
    }
    // The objects with a collider, in scene order (what the physics step walks).
    const std::vector<SceneObject*>& withColliders() {
        if (dirty_) rebuildObjects();
        return colliding_;
    }
    void visit(const std::function<void(SceneObject&)>& f) const;

    // Copies of a template kept ready, made now (when a scene loads, before the race runs):
    // instantiate takes one of them instead of building a new copy, and a removed copy goes
    // back to be taken again. A copy taken is put back to the template's state first, its
    // components start again and its objects get new ids, so a scene runs as it would with
    // new copies. When none is left a new copy is built, and kept from then on.
    void keepCopies(SceneObject& tmpl, int count);
    int idleCopies(const SceneObject& tmpl) const;
    // False: every copy is built new and freed on removal (to compare the two).
    bool reuseCopies = true;
    int liveObjects();
    // Copies made and removals done since the scene began (frames with neither are steady).
    long structuralChanges() const { return changes_; }

    Physics physics;

private:
    Engine* engine_;
    std::string name_;
    std::vector<SceneObject*> flat_, stepped_, playing_, colliding_, drawing_, filming_;
    bool dirty_ = true;
    std::vector<SceneObject*> removals_;
    std::vector<std::unique_ptr<CopyPool>> pools_;
    CopyPool* poolFor(const SceneObject& tmpl) const;
    long changes_ = 0;
    friend class SceneObject;
    void markDirty() { dirty_ = true; }
    void appendSubtree(SceneObject& o);
    void rebuildObjects();
};

}  // namespace ot
