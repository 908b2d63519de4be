// Each component declares its fields once:
//
//   template <class V> void fields(V& v) {
//       v("Velo", Velo);
//       v("line", line);
//   }
//
// and every tool (scene loader, template copy, state dump, tests) walks that one list
// through a FieldVisitor.
#pragma once

#include "Math.hpp"

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace ot {

class Node;
class SceneObject;
class Component;
class Texture;
class SoundClip;
class AnimationClip;
class Material;
class Renderer;
class Animation;
class AudioSource;

// A reference to a component of some concrete type, seen through its base.
struct ComponentSlot {
    const char* typeName;                        // the field's component type
    std::function<Component*()> get;             // current value
    std::function<bool(Component*)> set;         // false when the component has the wrong type
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void field(const char* name, int& v) = 0;
    virtual void field(const char* name, float& v) = 0;
    virtual void field(const char* name, bool& v) = 0;
    virtual void field(const char* name, std::string& v) = 0;
    virtual void field(const char* name, Vec3& v) = 0;
    virtual void field(const char* name, Vec4& v) = 0;  // also colours
    virtual void field(const char* name, Node*& v) = 0;
    virtual void field(const char* name, SceneObject*& v) = 0;
    virtual void field(const char* name, Renderer*& v) = 0;
    virtual void field(const char* name, Animation*& v) = 0;
    virtual void field(const char* name, Texture*& v) = 0;
    virtual void field(const char* name, SoundClip*& v) = 0;
    virtual void field(const char* name, AnimationClip*& v) = 0;
    virtual void field(const char* name, Material*& v) = 0;
    virtual void component(const char* name, ComponentSlot& slot) = 0;

    virtual void field(const char* name, std::vector<int>& v) = 0;
    virtual void field(const char* name, std::vector<float>& v) = 0;
    virtual void field(const char* name, std::vector<Vec4>& v) = 0;
    virtual void field(const char* name, std::vector<Node*>& v) = 0;
    virtual void field(const char* name, std::vector<SceneObject*>& v) = 0;
    virtual void field(const char* name, std::vector<Texture*>& v) = 0;
    virtual void field(const char* name, std::vector<SoundClip*>& v) = 0;

    // The call syntax used by fields(): v("name", member).
    template <class T>
    void operator()(const char* name, T& value) {
        if constexpr (std::is_pointer_v<T> &&
                      std::is_base_of_v<Component, std::remove_pointer_t<T>>) {
            using C = std::remove_pointer_t<T>;
            ComponentSlot slot{C::kType, [&value]() -> Component* { return value; },
                               [&value](Component* c) -> bool {
                                   if (!c) { value = nullptr; return true; }
                                   auto* d = dynamic_cast<C*>(c);
                                   if (!d) return false;
                                   value = d;
                                   return true;
                               }};
            component(name, slot);
        } else {
            field(name, value);
        }
    }
};

}  // namespace ot
