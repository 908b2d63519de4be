#include "screens/MarcaReplay.hpp"

#include "platform/Verbs.hpp"
#include "screens/ScreenUtil.hpp"
#include "state/DailyState.hpp"
#include "state/GameControles.hpp"

OT_COMPONENT(MarcaReplay)

void MarcaReplay::update() {
    ot::Renderer* r = ot::rendererOf(sinal);
    if (!r) return;
    r->enabled = DailyState::watching;
    if (DailyState::watching) screens::setTexture(r, screens::pick(txtSinal, GameControles::Ingles ? 0 : 1));
}
