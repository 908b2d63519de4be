// The engine's verbs for the look of a node, each safe on a missing node, object or
// renderer, or a missing picture (scene data may leave a reference empty): they then do
// nothing. To take a node's picture off on purpose, hide it (setVisible) or call its
// renderer's own setTexture(nullptr).
//
//   rendererOf(node)            the node's renderer, or null
//   currentTexture(node)        the picture on the node's renderer, or null
//   setTexture(node, texture)   the picture on the node's renderer (null: left as it is);
//                               also on a renderer itself
//   setColour(node, colour)     the renderer's colour (its tint over the picture)
//   setVisible(node, on)        the renderer drawn or not; the object runs on
//   setActive(node, on)         the node's object on or off, with its children and components
//   pick(list, i)               entry i of a list of references, or null past its ends
#pragma once

#include "Node.hpp"
#include "SceneObject.hpp"

#include <cstddef>
#include <vector>

namespace ot {

inline Renderer* rendererOf(Node* node) { return node && node->object() ? node->object()->renderer.get() : nullptr; }

inline Texture* currentTexture(Node* node) {
    Renderer* r = rendererOf(node);
    return r ? r->material.texture : nullptr;
}

inline void setTexture(Renderer* r, Texture* texture) {
    if (r && texture) r->setTexture(texture);
}
inline void setTexture(Node* node, Texture* texture) { setTexture(rendererOf(node), texture); }

inline void setColour(Node* node, Color colour) {
    if (Renderer* r = rendererOf(node)) r->setColor(colour);
}

inline void setVisible(Node* node, bool on) {
    if (Renderer* r = rendererOf(node)) r->enabled = on;
}

inline void setActive(Node* node, bool on) {
    if (node && node->object()) node->object()->setActive(on);
}

template <class T> T* pick(const std::vector<T*>& list, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)] : nullptr;
}

}  // namespace ot
