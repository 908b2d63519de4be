// A 3D menu button's action: on a click, the operation named by the scene is sent to the
// target object (as a rule the screen object). Nobody has to answer it.
#pragma once

#include "platform/Component.hpp"

#include <string>

class ButtonMessageBehaviour : public ot::ComponentT<ButtonMessageBehaviour> {
public:
    static constexpr const char* kType = "ButtonMessageBehaviour";

    std::string nameMessageMethod;
    ot::SceneObject* target = nullptr;

    template <class V> void fields(V& v) {
        v("nameMessageMethod", nameMessageMethod);
        v("target", target);
    }
    template <class M> static void messages(M& m) {
        m("OnClick", &ButtonMessageBehaviour::OnClick);
        m("IsClickInDw", &ButtonMessageBehaviour::IsClickInDw);
    }

    void OnClick();
    void IsClickInDw() {}
};
