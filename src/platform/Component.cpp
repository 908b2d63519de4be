/*
 * Gives components short ways to reach the engine's services, and creates components by name. Each
 * shortcut goes from the component's object to its scene and, for the services, on to the engine,
 * so none may be used before the component sits on an object in a scene.
 */
#include "Component.hpp"

#include "Engine.hpp"

namespace ot {

Engine& Component::engine() const { return object_->scene()->engine(); }
Input& Component::input() const { return engine().input; }
Gui& Component::gui() const { return engine().gui; }
Random& Component::random() const { return engine().random; }
Log& Component::log() const { return engine().log; }
float Component::deltaTime() const { return engine().time.deltaTime(); }
void Component::loadScene(const std::string& name) const { engine().requestScene(name); }
void Component::quit() const { engine().quit(); }
SceneObject* Component::instantiate(SceneObject* tmpl) const {
    return tmpl ? object_->scene()->instantiate(*tmpl) : nullptr;
}
void Component::destroy(SceneObject* obj) const {
    if (obj) object_->scene()->destroy(obj);
}

// Built on the first call, so code running before main() can use it whatever order the files are
// initialised in.
ComponentRegistry& ComponentRegistry::instance() {
    static ComponentRegistry r;
    return r;
}

std::unique_ptr<Component> ComponentRegistry::create(const std::string& name) const {
    auto it = factories_.find(name);
    return it == factories_.end() ? nullptr : it->second();
}

std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> n;
    for (auto& [k, v] : factories_) n.push_back(k);
    return n;
}

}  // namespace ot
