/*
 * Remembers the picture each arrow starts with and swaps it for the unlit one once a touch is
 * seen.
 */
#include "input/SetasOcultas.hpp"

#include "platform/Input.hpp"

OT_COMPONENT(SetasOcultas)

void SetasOcultas::start() {
    hidden_.clear();
    // One entry per arrow, null where there is no renderer, so hidden_ keeps the same indices as
    // setas.
    for (ot::Node* n : setas)
        hidden_.push_back(n && n->object() && n->object()->renderer ? n->object()->renderer->material.texture
                                                                    : nullptr);
    // Must follow the loop: reveal compares against hidden_ and stops at its size.
    if (tocado) reveal();
}

void SetasOcultas::update() {
    if (shown_) return;
    if (!input().touches().empty()) tocado = true;
    if (tocado) reveal();
}

void SetasOcultas::reveal() {
    // An arrow the first touch has already lit keeps its lit picture.
    for (size_t i = 0; i < setas.size() && i < apagadas.size() && i < hidden_.size(); ++i)
        if (setas[i] && setas[i]->object() && setas[i]->object()->renderer &&
            setas[i]->object()->renderer->material.texture == hidden_[i])
            setas[i]->object()->renderer->setTexture(apagadas[i]);
    shown_ = true;
}
