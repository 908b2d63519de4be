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

// Engine types that fields point to; a pointer to anything else is a component reference.
template <class T> struct IsEnginePointee : std::false_type {};
template <> struct IsEnginePointee<Node> : std::true_type {};
template <> struct IsEnginePointee<SceneObject> : std::true_type {};
template <> struct IsEnginePointee<Renderer> : std::true_type {};
template <> struct IsEnginePointee<Animation> : std::true_type {};
template <> struct IsEnginePointee<Texture> : std::true_type {};
template <> struct IsEnginePointee<SoundClip> : std::true_type {};
template <> struct IsEnginePointee<AnimationClip> : std::true_type {};
template <> struct IsEnginePointee<Material> : std::true_type {};

// Defined for each component type by OT_COMPONENT (where the type is complete).
template <class C> Component* componentToBase(C* p);
template <class C> C* componentFromBase(Component* c);
template <class C> const char* componentTypeName();

// A reference to a component of some concrete type, seen through its base.
struct ComponentSlot {
    const char* typeName;  // the field's component type
    std::function<Component*()> get;  // current value
    std::function<bool(Component*)> set;  // false when the component has the wrong type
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

    // The call syntax used by fields(): v("name", member). A pointer to any type other than
    // the engine's own is a reference to a component. Component types may be incomplete here
    // (headers refer to each other): the casts are resolved at link time through
    // OT_COMPONENT, which defines them where the type is complete.
    template <class T> void operator()(const char* name, T& value) {
        if constexpr (std::is_pointer_v<T> && !IsEnginePointee<std::remove_pointer_t<T>>::value) {
            using C = std::remove_pointer_t<T>;
            ComponentSlot slot{componentTypeName<C>(), [&value]() -> Component* { return componentToBase<C>(value); },
                               [&value](Component* c) -> bool {
                                   if (!c) {
                                       value = nullptr;
                                       return true;
                                   }
                                   C* d = componentFromBase<C>(c);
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
