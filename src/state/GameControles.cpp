#include "state/GameControles.hpp"

#include "platform/Globals.hpp"
#include "dashboard/AvisoMeta.hpp"
#include "input/SetasOcultas.hpp"
#include "screens/TelaOptions.hpp"
#include "state/DailyState.hpp"
#include "state/Guardados.hpp"
#include "state/Recordes.hpp"
#include "platform/Services.hpp"

void GameControles::resetDefaults() {
    cars = 0;
    pontos = 0;
    fase = 0;
    maxKmh = 0;
    numBand = 0;
    desFator = 2.6f;
    inerFator = 4.2f;
    musicVol = 0.52f;
    soundVol = 0.62f;
    strPts.clear();
    sairGame = false;
    gamePausado = false;
    Portugues = false;
    Ingles = true;
    TelaOptions::Kmh = true;
    TelaOptions::Mph = false;
    AvisoMeta::vista = false;
    SetasOcultas::tocado = false;
    ot::Rumble::enabled = true;
    Recordes::resetDefaults();
    guardados::janela() = {};
    guardados::boardUrl().clear();
    DailyState::resetDefaults();
}

OT_COMPONENT(GameControles)

// The dump shows every process-wide field under "globals".
static ot::GlobalsRegistrar gameGlobals("GameControles", [](ot::FieldVisitor& v) {
    GameControles::globals(v);
    v("Kmh", TelaOptions::Kmh);
    v("Mph", TelaOptions::Mph);
});
