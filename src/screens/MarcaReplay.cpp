#include "screens/MarcaReplay.hpp"

#include "platform/Verbs.hpp"
#include "screens/ScreenUtil.hpp"
#include "state/DailyState.hpp"
#include "state/GameControles.hpp"

OT_COMPONENT(MarcaReplay)

void MarcaReplay::update() {
    // Only ever hidden: a shown run ends with the race scene, which brings them back.
    if (DailyState::watching)
        for (ot::Node* n : toque) ot::setVisible(n, false);
    ot::Renderer* r = ot::rendererOf(sinal);
    if (!r) return;
    r->enabled = DailyState::watching;
    if (DailyState::watching) screens::setTexture(r, screens::pick(txtSinal, GameControles::Ingles ? 0 : 1));
}
