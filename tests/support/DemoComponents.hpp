/*
 * Two data-holding components that expose their members to a visitor under string keys, so outside
 * code can reach them without knowing the struct. DemoThing also binds a message to a method that
 * counts its calls, which lets a test tell how often it ran.
 */
#pragma once
#include "platform/Component.hpp"

#include <string>
#include <vector>

// Components of the loader demo scene (scenes/Demo.json), also used by the engine tests.
struct DemoThing : ot::ComponentT<DemoThing> {
    static constexpr const char* kType = "DemoThing";
    ot::Node* part = nullptr;
    ot::SceneObject* self = nullptr;
    int hits = 0;
    template <class V> void fields(V& v) {
        v("part", part);
        v("self", self);
        v("hits", hits);
    }
    // Binds the text name to the method; renaming the method alone leaves the message name
    // unchanged.
    template <class M> static void messages(M& m) { m("Hit", &DemoThing::Hit); }
    void Hit() { ++hits; }
};

struct DemoHub : ot::ComponentT<DemoHub> {
    static constexpr const char* kType = "DemoHub";
    std::vector<ot::Node*> boxes;
    ot::Node* first = nullptr;
    float speed = 0;
    ot::SceneObject* molde = nullptr;
    template <class V> void fields(V& v) {
        v("boxes", boxes);
        v("first", first);
        v("speed", speed);
        v("molde", molde);
    }
};
