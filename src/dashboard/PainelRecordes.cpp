#include "dashboard/PainelRecordes.hpp"

#include "dashboard/DigitDisplay.hpp"
#include "screens/ScreenUtil.hpp"
#include "state/GameControles.hpp"
#include "state/Recordes.hpp"

void PainelRecordes::start() {
    // Leaving from the main menu ran no race: nothing to count.
    if (fimDeCorrida && !GameControles::sairGame) Recordes::fimDaCorrida(engine(), true);
    else if (fimDeCorrida) Recordes::novoRecorde = false;
}

void PainelRecordes::update() {
    const int l = GameControles::Ingles ? 0 : 1;
    digits::writeNumber(Recordes::distancia, digKms, nPre);
    digits::writeNumber(Recordes::dia, digDias, nPre);
    screens::setTexture(capDistancia, screens::pick(txtDistancia, l));
    screens::setTexture(capDia, screens::pick(txtDia, l));
    screens::setTexture(novoRecorde, screens::pick(txtNovo, l));
    digits::setVisible(novoRecorde, fimDeCorrida && Recordes::novoRecorde);
}

OT_COMPONENT(PainelRecordes)
