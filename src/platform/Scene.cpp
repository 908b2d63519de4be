/*
 * Owns the scene's objects, both templates and those in play, and controls how they enter, leave
 * and are used again. Objects in play hang from roots; flat_ and the narrower lists beside it
 * repeat them in scene order, grown on add, thinned on removal and rebuilt from the roots when
 * dirty_. A copy is made in passes: objects with a map from template to copy, then components,
 * then fields, with references turned to the copy's own parts. Destroying only marks and queues an
 * object; flushRemovals later frees it or returns it to its pool, where instantiate can take it
 * again.
 */
#include "Scene.hpp"

#include "Component.hpp"
#include "Engine.hpp"

#include <algorithm>

namespace ot {

Scene::Scene(Engine* engine, std::string name) : engine_(engine), name_(std::move(name)) {}

Scene::~Scene() {
    // Objects in play go before the pools their keptIn_ points into, and the templates go last, as
    // the copies and the pools' maps may point at them.
    roots.clear();
    pools_.clear();
    templates.clear();
}

// Depth first, as scene order is.
void Scene::appendSubtree(SceneObject& o) {
    // A parent goes in before its children and each list takes an object at most once, so the
    // lists share one order and none is longer than flat_.
    flat_.push_back(&o);
    if (!o.components.empty()) stepped_.push_back(&o);
    for (const auto& c : o.components)
        if (c->steps_ & Component::kGui) {
            drawing_.push_back(&o);
            break;
        }
    if (o.audio || o.animation) playing_.push_back(&o);
    if (o.collider) colliding_.push_back(&o);
    if (o.camera) filming_.push_back(&o);
    for (auto& c : o.children) appendSubtree(*c);
}

// Takes ownership. A template is bound to the scene but not put under roots, so it is not in the
// object lists and find does not see it.
SceneObject& Scene::addTemplate(std::unique_ptr<SceneObject> obj) {
    SceneObject& ref = *obj;
    templates.push_back(std::move(obj));
    ref.bind(this);
    return ref;
}

// Takes ownership. While the lists are dirty nothing is appended, since the rebuild walks the
// roots and will list the new subtree itself.
SceneObject& Scene::add(std::unique_ptr<SceneObject> obj) {
    SceneObject& ref = *obj;
    roots.push_back(std::move(obj));
    ref.bind(this);
    // A new root comes last in scene order: the list grows by its subtree, unrebuilt.
    if (!dirty_) appendSubtree(ref);
    return ref;
}

SceneObject& Scene::create(const std::string& name) { return add(std::make_unique<SceneObject>(name)); }

// For a path such as Car/Wheel/Rim, picks the first root named Car that is not removed and hands
// Wheel/Rim to its own find. Later roots of the same name are not tried, even if the rest is not
// found under the first.
SceneObject* Scene::find(std::string_view path) const {
    const size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : roots)
        if (r->name == first && !r->removed()) {
            if (slash == std::string_view::npos) return r.get();
            return r->find(path.substr(slash + 1));
        }
    return nullptr;
}

SceneObject* Scene::findTemplate(std::string_view name) const {
    for (auto& t : templates)
        if (t->name == name) return t.get();
    return nullptr;
}

// ---- Copies ---------------------------------------------------------------------------

namespace {

// Each object of a template's subtree and its copy, looked up by the template's object
// (a sorted list: a car is a few dozen objects, copied several times a second).
class ObjectMap {
public:
    void add(const SceneObject* from, SceneObject* to) { pairs_.emplace_back(from, to); }
    // Must run after the last add and before the first get, whose binary search needs the order.
    void seal() { std::sort(pairs_.begin(), pairs_.end()); }
    const std::vector<std::pair<const SceneObject*, SceneObject*>>& pairs() const { return pairs_; }
    // The null second member sorts before a real copy, so the search lands on the entry for this
    // object if there is one. A null result tells callers that the object is outside the copied
    // subtree.
    SceneObject* get(const SceneObject* from) const {
        auto it =
            std::lower_bound(pairs_.begin(), pairs_.end(), std::make_pair(from, static_cast<SceneObject*>(nullptr)));
        return it != pairs_.end() && it->first == from ? it->second : nullptr;
    }

private:
    std::vector<std::pair<const SceneObject*, SceneObject*>> pairs_;
};

// Copies the objects, their settings and their tree, but no components: their fields may refer to
// any part of the subtree, so the map has to be complete first.
std::unique_ptr<SceneObject> cloneTree(const SceneObject& src, ObjectMap& map) {
    auto dst = std::make_unique<SceneObject>(src.name);
    map.add(&src, dst.get());
    dst->tag = src.tag;
    dst->setActive(src.activeSelf());
    dst->node.setLocalPosition(src.node.localPosition());
    dst->node.setLocalRotation(src.node.localRotation());
    dst->node.setScale(src.node.scale());
    if (src.renderer) dst->renderer = std::make_unique<Renderer>(*src.renderer);
    if (src.collider) dst->collider = std::make_unique<Collider>(*src.collider);
    if (src.camera) dst->camera = std::make_unique<Camera>(*src.camera);
    // A new Animation is given just its clips, so the copy does not start part way through the
    // source's playback; the sound source below is handled the same way.
    if (src.animation) {
        dst->animation = std::make_unique<Animation>();
        dst->animation->clips = src.animation->clips;
        dst->animation->clip = src.animation->clip;
    }
    if (src.audio) {
        auto a = std::make_unique<AudioSource>();
        a->setClip(src.audio->clip());
        a->enabled = src.audio->enabled;
        a->volume = src.audio->volume;
        a->pitch = src.audio->pitch;
        a->loop = src.audio->loop;
        a->mute = src.audio->mute;
        a->playOnStart = src.audio->playOnStart;
        dst->audio = std::move(a);
    }
    for (auto& ch : src.children) {
        auto c = cloneTree(*ch, map);
        SceneObject* raw = c.get();
        dst->children.push_back(std::move(c));
        dst->node.attach(&raw->node);
    }
    return dst;
}

// Walks a component's fields and remembers where each one lives.
struct Collector final : FieldVisitor {
    // One address per field in visiting order, with the type dropped. They point into the visited
    // component itself, so they are good only while it lives and its fields stay put.
    std::vector<void*> slots;
    std::vector<Component*> comps;
    void clear() {
        slots.clear();
        comps.clear();
    }
    void put(void* p) { slots.push_back(p); }
    void field(const char*, int& v) override { put(&v); }
    void field(const char*, float& v) override { put(&v); }
    void field(const char*, bool& v) override { put(&v); }
    void field(const char*, std::string& v) override { put(&v); }
    void field(const char*, Vec3& v) override { put(&v); }
    void field(const char*, Vec4& v) override { put(&v); }
    void field(const char*, Node*& v) override { put(&v); }
    void field(const char*, SceneObject*& v) override { put(&v); }
    void field(const char*, Renderer*& v) override { put(&v); }
    void field(const char*, Animation*& v) override { put(&v); }
    void field(const char*, Texture*& v) override { put(&v); }
    void field(const char*, SoundClip*& v) override { put(&v); }
    void field(const char*, AnimationClip*& v) override { put(&v); }
    void field(const char*, Material*& v) override { put(&v); }
    void component(const char*, ComponentSlot& s) override {
        // The null keeps slots in step with the fields visited; the component itself goes to
        // comps.
        put(nullptr);
        comps.push_back(s.get());
    }
    void field(const char*, std::vector<int>& v) override { put(&v); }
    void field(const char*, std::vector<float>& v) override { put(&v); }
    void field(const char*, std::vector<Vec4>& v) override { put(&v); }
    void field(const char*, std::vector<Node*>& v) override { put(&v); }
    void field(const char*, std::vector<SceneObject*>& v) override { put(&v); }
    void field(const char*, std::vector<Texture*>& v) override { put(&v); }
    void field(const char*, std::vector<SoundClip*>& v) override { put(&v); }
};

// Copies the collected fields into the same component type of the copy, pointing
// references inside the copied subtree at the copy's own parts.
struct Assigner final : FieldVisitor {
    const Collector& src;
    const ObjectMap& map;
    size_t i = 0, ci = 0;
    Assigner(const Collector& s, const ObjectMap& m) : src(s), map(m) {}
    // The type is not checked: a component must report the same fields in the same order to the
    // collector and the assigner, or a value is read as the wrong type.
    template <class T> const T& from() { return *static_cast<const T*>(src.slots[i++]); }
    // References to objects outside the copied subtree are kept as they are, so a copy goes on
    // pointing at the same scene objects as its template.
    SceneObject* mapObj(SceneObject* o) const {
        if (!o) return nullptr;
        SceneObject* copy = map.get(o);
        return copy ? copy : o;
    }
    Node* mapNode(Node* n) const {
        if (!n) return nullptr;
        SceneObject* o = mapObj(n->object());
        return o ? &o->node : n;
    }
    void field(const char*, int& v) override { v = from<int>(); }
    void field(const char*, float& v) override { v = from<float>(); }
    void field(const char*, bool& v) override { v = from<bool>(); }
    void field(const char*, std::string& v) override { v = from<std::string>(); }
    void field(const char*, Vec3& v) override { v = from<Vec3>(); }
    void field(const char*, Vec4& v) override { v = from<Vec4>(); }
    void field(const char*, Node*& v) override { v = mapNode(from<Node*>()); }
    void field(const char*, SceneObject*& v) override { v = mapObj(from<SceneObject*>()); }
    // Found through its owner, as the map knows objects and not renderers. If the owner's copy has
    // none, the original reference stays.
    void field(const char*, Renderer*& v) override {
        Renderer* r = from<Renderer*>();
        SceneObject* o = r ? mapObj(r->object) : nullptr;
        v = (o && o->renderer) ? o->renderer.get() : r;
    }
    void field(const char*, Animation*& v) override {
        Animation* a = from<Animation*>();
        SceneObject* o = a ? mapObj(a->object) : nullptr;
        v = (o && o->animation) ? o->animation.get() : a;
    }
    // Textures, sounds, animation clips and materials are not mapped: a copy shares them with its
    // template.
    void field(const char*, Texture*& v) override { v = from<Texture*>(); }
    void field(const char*, SoundClip*& v) override { v = from<SoundClip*>(); }
    void field(const char*, AnimationClip*& v) override { v = from<AnimationClip*>(); }
    void field(const char*, Material*& v) override { v = from<Material*>(); }
    void component(const char*, ComponentSlot& s) override {
        ++i;
        Component* c = src.comps[ci++];
        if (c) {
            // Components are matched by place in their object's list, the third of the source to
            // the third of the copy, which relies on cloneComponents adding them in that order. A
            // component outside the subtree is kept as it is.
            if (SceneObject* copy = map.get(&c->object())) {
                SceneObject& so = c->object();
                for (size_t k = 0; k < so.components.size(); ++k)
                    if (so.components[k].get() == c && k < copy->components.size()) {
                        c = copy->components[k].get();
                        break;
                    }
            }
        }
        s.set(c);
    }
    void field(const char*, std::vector<int>& v) override { v = from<std::vector<int>>(); }
    void field(const char*, std::vector<float>& v) override { v = from<std::vector<float>>(); }
    void field(const char*, std::vector<Vec4>& v) override { v = from<std::vector<Vec4>>(); }
    void field(const char*, std::vector<Node*>& v) override {
        v = from<std::vector<Node*>>();
        for (auto& n : v) n = mapNode(n);
    }
    void field(const char*, std::vector<SceneObject*>& v) override {
        v = from<std::vector<SceneObject*>>();
        for (auto& o : v) o = mapObj(o);
    }
    void field(const char*, std::vector<Texture*>& v) override { v = from<std::vector<Texture*>>(); }
    void field(const char*, std::vector<SoundClip*>& v) override { v = from<std::vector<SoundClip*>>(); }
};

// Runs over the whole subtree before any field is copied, as a field may refer to a component of
// an object visited later.
void cloneComponents(const SceneObject& src, const ObjectMap& map) {
    SceneObject* dst = map.get(&src);
    for (auto& c : src.components) dst->components.push_back(c->create());
    for (auto& ch : src.children) cloneComponents(*ch, map);
}

void copyFields(const SceneObject& src, const ObjectMap& map) {
    SceneObject* dst = map.get(&src);
    for (size_t k = 0; k < src.components.size(); ++k) {
        Collector col;
        src.components[k]->visitFields(col);
        Assigner as(col, map);
        dst->components[k]->visitFields(as);
    }
    for (auto& ch : src.children) copyFields(*ch, map);
}

}  // namespace

namespace {

// A new copy of a template, at the template's own world pose, with the map from each object
// of the template to its copy.
std::unique_ptr<SceneObject> buildCopy(SceneObject& tmpl, ObjectMap& map) {
    auto copy = cloneTree(tmpl, map);
    map.seal();
    // The copy has no parent, so its local pose is its world pose: it takes the template's world
    // pose in place of the local one cloneTree gave it.
    copy->node.setLocalPosition(tmpl.node.position());
    copy->node.setLocalRotation(tmpl.node.rotation());
    cloneComponents(tmpl, map);
    copyFields(tmpl, map);
    return copy;
}

}  // namespace

// The kept copies of one template: every copy made for it with its map, and the idle ones.
struct CopyPool {
    SceneObject* tmpl = nullptr;
    // root does not own: a copy belongs to idle while it waits and to the scene's roots while in
    // play. Its entry here stays through both, so the map is built once.
    struct Copy {
        SceneObject* root;
        ObjectMap map;
    };
    std::vector<Copy> copies;
    std::vector<std::unique_ptr<SceneObject>> idle;
    Collector fields;  // reused for each component put back

    const ObjectMap* mapOf(const SceneObject* root) const {
        for (const Copy& c : copies)
            if (c.root == root) return &c.map;
        return nullptr;
    }
};

namespace {

// One object of a kept copy back to its template object's state, as a new copy has it.
void putBack(const SceneObject& from, SceneObject& to) {
    to.tag = from.tag;
    to.setActive(from.activeSelf());
    to.node.setLocalPosition(from.node.localPosition());
    to.node.setLocalRotation(from.node.localRotation());
    to.node.setScale(from.node.scale());
    if (from.renderer && to.renderer) {
        *to.renderer = *from.renderer;
        // The back pointer must name the copy's own object once the template's values have been
        // assigned.
        to.renderer->object = &to;
    }
    if (from.collider && to.collider) {
        *to.collider = *from.collider;
        to.collider->object = &to;
    }
    if (from.camera && to.camera) {
        *to.camera = *from.camera;
        to.camera->object = &to;
    }
    if (from.animation && to.animation) {
        Animation& a = *to.animation;
        a.clips = from.animation->clips;
        a.clip = from.animation->clip;
        // Playback and the captured rest pose belong to the copy's last use, so they are reset
        // rather than taken from the template.
        a.playing = false;
        a.time = 0;
        a.restPosition = Vec3(0);
        a.restRotation = Quat(1, 0, 0, 0);
        a.restCaptured = false;
        a.plays = 0;
    }
    if (from.audio && to.audio) {
        AudioSource& a = *to.audio;
        const AudioSource& f = *from.audio;
        a.stop();
        a.setClip(f.clip());
        a.enabled = f.enabled;
        a.volume = f.volume;
        a.pitch = f.pitch;
        a.loop = f.loop;
        a.mute = f.mute;
        a.playOnStart = f.playOnStart;
        a.plays = 0;
    }
}

}  // namespace

CopyPool* Scene::poolFor(const SceneObject& tmpl) const {
    for (auto& p : pools_)
        if (p->tmpl == &tmpl) return p.get();
    return nullptr;
}

// Builds copies ahead of time, outside the roots and so out of play. Calling it again for the same
// template adds to its pool; a count of zero or less does nothing.
void Scene::keepCopies(SceneObject& tmpl, int count) {
    if (count <= 0) return;
    CopyPool* pool = poolFor(tmpl);
    if (!pool) {
        pools_.push_back(std::make_unique<CopyPool>());
        pool = pools_.back().get();
        pool->tmpl = &tmpl;
    }
    size_t perCopy = 0;
    std::function<void(const SceneObject&)> countTree = [&](const SceneObject& o) {
        ++perCopy;
        for (auto& c : o.children) countTree(*c);
    };
    countTree(tmpl);
    const size_t n = static_cast<size_t>(count);
    pool->copies.reserve(pool->copies.size() + n * 2);
    pool->idle.reserve(pool->idle.capacity() + n * 2);
    for (size_t i = 0; i < n; ++i) {
        CopyPool::Copy c;
        auto copy = buildCopy(tmpl, c.map);
        // flushRemovals reads this to keep the copy instead of freeing it.
        copy->keptIn_ = pool;
        c.root = copy.get();
        pool->copies.push_back(std::move(c));
        pool->idle.push_back(std::move(copy));
    }
    // Room for the fields of the template's components, put back at each take.
    std::function<void(SceneObject&)> warm = [&](SceneObject& o) {
        for (auto& c : o.components) {
            pool->fields.clear();
            c->visitFields(pool->fields);
            pool->fields.slots.reserve(pool->fields.slots.size() * 2 + 8);
            pool->fields.comps.reserve(pool->fields.comps.size() * 2 + 8);
        }
        for (auto& ch : o.children) warm(*ch);
    };
    warm(tmpl);
    // Room for every copy to be in play at once, so that taking one allocates nothing.
    // (On top of the room kept for other templates' copies.)
    const std::vector<SceneObject*>& all = objects();
    // Five copies of a template of 30 objects add room for 150 entries. Counting from the present
    // capacity keeps what earlier calls reserved.
    flat_.reserve(std::max(flat_.capacity(), all.size()) + n * perCopy);
    stepped_.reserve(flat_.capacity());
    playing_.reserve(flat_.capacity());
    colliding_.reserve(flat_.capacity());
    drawing_.reserve(flat_.capacity());
    filming_.reserve(flat_.capacity());
    roots.reserve(std::max(roots.capacity(), roots.size()) + n);
    removals_.reserve(removals_.capacity() + n);
}

int Scene::idleCopies(const SceneObject& tmpl) const {
    const CopyPool* pool = poolFor(tmpl);
    return pool ? static_cast<int>(pool->idle.size()) : 0;
}

// Three ways to a copy: an idle one put back to the template's state, a new one that joins the
// pool when none is idle, or, with no pool or with reuseCopies off, a plain copy that is freed
// when removed. The scene owns the result.
SceneObject* Scene::instantiate(SceneObject& tmpl) {
    CopyPool* pool = poolFor(tmpl);
    std::unique_ptr<SceneObject> copy;
    if (pool && reuseCopies && !pool->idle.empty()) {
        copy = std::move(pool->idle.back());
        pool->idle.pop_back();
        // Each idle copy was entered in copies when it was built, so its map is found. The
        // reference holds because this branch adds nothing to copies.
        const ObjectMap& map = *pool->mapOf(copy.get());
        for (const auto& [from, to] : map.pairs()) {
            putBack(*from, *to);
            to->removed_ = false;
            to->id_ = 0;  // new ids, as a new copy gets
            // Otherwise the first frame could blend from where the copy stood in its last use.
            to->node.prevValid_ = false;
            if (to->audio) to->audio->autoPlayed_ = false;
        }
        for (const auto& [from, to] : map.pairs())
            for (size_t k = 0; k < from->components.size() && k < to->components.size(); ++k) {
                pool->fields.clear();
                from->components[k]->visitFields(pool->fields);
                Assigner as(pool->fields, map);
                Component& c = *to->components[k];
                // Just the fields that visitFields reports go back to the template's values; this
                // pass does not touch what a component keeps beyond them.
                c.visitFields(as);
                c.started_ = false;
            }
        copy->node.setLocalPosition(tmpl.node.position());
        copy->node.setLocalRotation(tmpl.node.rotation());
    } else if (pool && reuseCopies) {
        CopyPool::Copy c;
        copy = buildCopy(tmpl, c.map);
        copy->keptIn_ = pool;
        c.root = copy.get();
        pool->copies.push_back(std::move(c));
    } else {
        ObjectMap map;
        copy = buildCopy(tmpl, map);
    }
    SceneObject& ref = add(std::move(copy));
    ++changes_;
    return &ref;
}

// Nothing is freed here, so pointers held by a running loop stay good until flushRemovals. Null
// and already removed objects are ignored, which keeps an object from being queued twice.
void Scene::destroy(SceneObject* obj) {
    if (!obj || obj->removed()) return;
    obj->markRemoved();
    removals_.push_back(obj);
}

namespace {
void silence(SceneObject& o) {
    if (o.audio) o.audio->stop();
    for (auto& c : o.children) silence(*c);
}
}  // namespace

void Scene::flushRemovals() {
    if (removals_.empty()) return;
    // What is left keeps its order: drop the removed subtrees instead of rebuilding (before
    // they are freed).
    if (!dirty_) {
        // Relies on removed() being true for each object under a destroyed one, as the lists name
        // them separately.
        auto gone = [](SceneObject* o) { return o->removed(); };
        flat_.erase(std::remove_if(flat_.begin(), flat_.end(), gone), flat_.end());
        stepped_.erase(std::remove_if(stepped_.begin(), stepped_.end(), gone), stepped_.end());
        playing_.erase(std::remove_if(playing_.begin(), playing_.end(), gone), playing_.end());
        colliding_.erase(std::remove_if(colliding_.begin(), colliding_.end(), gone), colliding_.end());
        drawing_.erase(std::remove_if(drawing_.begin(), drawing_.end(), gone), drawing_.end());
        filming_.erase(std::remove_if(filming_.begin(), filming_.end(), gone), filming_.end());
    }
    for (SceneObject* obj : removals_) {
        auto& list = obj->parent() ? obj->parent()->children : roots;
        if (obj->parent()) obj->parent()->node.detach(&obj->node);
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == obj; });
        if (it == list.end()) continue;
        if (CopyPool* pool = obj->keptIn_; pool && !obj->parent()) {
            // A kept copy waits, quiet, to be taken again.
            std::unique_ptr<SceneObject> kept = std::move(*it);
            list.erase(it);
            silence(*kept);
            pool->idle.push_back(std::move(kept));
            continue;
        }
        // Frees the object with its subtree; those after it move up one place and so keep scene
        // order.
        list.erase(it);
    }
    removals_.clear();
    ++changes_;
}

// Starts from the roots, so templates and idle copies are not listed. Clearing keeps the capacity
// that keepCopies reserved.
void Scene::rebuildObjects() {
    flat_.clear();
    stepped_.clear();
    playing_.clear();
    colliding_.clear();
    drawing_.clear();
    filming_.clear();
    for (auto& r : roots) appendSubtree(*r);
    dirty_ = false;
}

// Walks the tree itself, so it works while the lists are dirty, and includes inactive objects and
// those marked removed but not yet flushed. f must not add or remove roots or children, which
// would upset the loops.
void Scene::visit(const std::function<void(SceneObject&)>& f) const {
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        f(o);
        for (auto& c : o.children) walk(*c);
    };
    for (auto& r : roots) walk(*r);
}

int Scene::liveObjects() { return static_cast<int>(objects().size()); }

Camera* Scene::mainCamera() const {
    // The objects with a camera, in scene order, while the lists are up to date: the layout
    // components ask every frame, and the scene has hundreds of objects.
    if (!dirty_) {
        for (const SceneObject* o : filming_)
            if (o->camera && o->camera->main && o->activeInHierarchy()) return o->camera.get();
        return nullptr;
    }
    // With the lists out of date the tree is walked instead. visit cannot stop early, so the test
    // of found keeps the first match, the one the list would give.
    Camera* found = nullptr;
    visit([&](SceneObject& o) {
        if (!found && o.camera && o.camera->main && o.activeInHierarchy()) found = o.camera.get();
    });
    return found;
}

// False, with out untouched, when there is no main camera or the size is empty. p is measured from
// the bottom left, y up, in the units of size.
bool Scene::screenRay(Vec2 p, Vec2 size, Ray& out) const {
    Camera* cam = mainCamera();
    if (!cam || size.x <= 0 || size.y <= 0) return false;
    const Node& n = cam->object->node;
    const float aspect = size.x / size.y;
    const float t = cam->tanHalfView(aspect);
    // Maps 0 to size onto -1 to 1: in 800 by 600 the point (800, 300) gives nx 1 and ny 0. With t
    // at 0.5 the direction before turning is about (0.667, 0, 1).
    const float nx = 2.0f * p.x / size.x - 1.0f;
    const float ny = 2.0f * p.y / size.y - 1.0f;
    // The camera looks along its own +z with +y up.
    Vec3 d(nx * t * aspect, ny * t, 1.0f);
    out.origin = n.position();
    out.direction = glm::normalize(n.rotation() * d);
    return true;
}

}  // namespace ot
