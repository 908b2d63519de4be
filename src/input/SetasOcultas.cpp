#include "input/SetasOcultas.hpp"

#include "platform/Verbs.hpp"
#include "platform/Globals.hpp"
#include "platform/Input.hpp"

OT_COMPONENT(SetasOcultas)

// A new game hides the touch arrows again until a finger lands.
static ot::ResetRegistrar resetTocado([] { SetasOcultas::tocado = false; });

void SetasOcultas::start() {
    hidden_.clear();
    for (ot::Node* n : setas) hidden_.push_back(ot::currentTexture(n));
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
        if (ot::currentTexture(setas[i]) == hidden_[i]) ot::setTexture(setas[i], apagadas[i]);
    shown_ = true;
}
