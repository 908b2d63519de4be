/*
 * Fills a records panel with digit and word pictures, in one of two modes chosen by fimDeCorrida.
 * At a race's end, start first settles the Recordes state, then update redraws from its antes
 * values and shows a badge where a record flag is set. Otherwise update shows just the current
 * distance and day.
 */
#include "dashboard/PainelRecordes.hpp"

#include "dashboard/DigitDisplay.hpp"
#include "screens/ScreenUtil.hpp"
#include "screens/TelaOptions.hpp"
#include "state/GameControles.hpp"
#include "state/Recordes.hpp"

#include <cmath>

void PainelRecordes::start() {
    // Leaving from the main menu ran no race: nothing to count, nothing beaten.
    if (fimDeCorrida && !GameControles::sairGame) {
        Recordes::fimDaCorrida(engine(), true);
    } else if (fimDeCorrida) {
        Recordes::novoRecorde = Recordes::novaDistancia = Recordes::novoDia = Recordes::novaVelocidade = false;
        // In this mode update reads the antes copies, so they must be filled even without a race.
        Recordes::antesDistancia = Recordes::distancia;
        Recordes::antesDia = Recordes::dia;
        Recordes::antesVelocidade = Recordes::velocidade;
        Recordes::antesVelocidadeKmh = Recordes::velocidadeKmh;
        Recordes::diaDaCorrida = 0;
    }
}

int PainelRecordes::speedIn(int v, bool inKmh, bool showKmh) {
    if (inKmh == showKmh) return v;
    // The ratio of the dashboard's two speed factors: 100 km/h gives 62.09, returned as 62 mph.
    const double f = inKmh ? 2.76 / 4.445 : 4.445 / 2.76;
    return static_cast<int>(std::nearbyint(v * f));
}

void PainelRecordes::update() {
    const int l = GameControles::Ingles ? 0 : 1;
    digits::writeNumber(fimDeCorrida ? Recordes::antesDistancia : Recordes::distancia, digKms, nPre);
    digits::writeNumber(fimDeCorrida ? Recordes::antesDia : Recordes::dia, digDias, nPre);
    screens::setTexture(capDistancia, screens::pick(txtDistancia, l));
    screens::setTexture(capDia, screens::pick(txtDia, l));
    ot::Texture* badge = screens::pick(txtNovo, l);
    const bool raced = fimDeCorrida;
    screens::setTexture(novoRecorde, badge);
    digits::setVisible(novoRecorde, raced && Recordes::novaDistancia);
    // The speed, race day and remaining badges are touched only at a race's end.
    if (!raced) return;
    digits::writeNumber(speedIn(Recordes::antesVelocidade, Recordes::antesVelocidadeKmh, TelaOptions::Kmh), digVelo,
                        nPre);
    digits::writeNumber(Recordes::diaDaCorrida, digDiaCorrida, nPre);
    screens::setTexture(novaVelocidade, badge);
    digits::setVisible(novaVelocidade, Recordes::novaVelocidade);
    screens::setTexture(novoDia, badge);
    digits::setVisible(novoDia, Recordes::novoDia);
}

OT_COMPONENT(PainelRecordes)
