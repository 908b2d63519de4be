/*
 * Reapplies the current language's pictures on each update.
 */
#include "dashboard/FiguraIdioma.hpp"

#include "platform/Verbs.hpp"
#include "state/GameControles.hpp"

OT_COMPONENT(FiguraIdioma)

void FiguraIdioma::update() {
    const std::vector<ot::Texture*>& pics = GameControles::Ingles ? ingles : portugues;
    // Targets without a matching picture keep theirs.
    for (size_t i = 0; i < alvos.size() && i < pics.size(); ++i) ot::setTexture(alvos[i], pics[i]);
}
