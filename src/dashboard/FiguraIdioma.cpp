/*
 * Sets the current language's pictures at every update, so a changed setting shows by itself; the
 * shorter list ends the pairing.
 */
#include "dashboard/FiguraIdioma.hpp"

#include "state/GameControles.hpp"

OT_COMPONENT(FiguraIdioma)

void FiguraIdioma::update() {
    const std::vector<ot::Texture*>& pics = GameControles::Ingles ? ingles : portugues;
    for (size_t i = 0; i < alvos.size() && i < pics.size(); ++i)
        if (alvos[i] && alvos[i]->object() && alvos[i]->object()->renderer)
            alvos[i]->object()->renderer->setTexture(pics[i]);
}
