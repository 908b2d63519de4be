#include "state/GameControles.hpp"

#include "platform/Globals.hpp"
#include "platform/Services.hpp"
#include "state/Guardados.hpp"
#include "state/Recordes.hpp"
#include "state/SpeedUnit.hpp"
#include "state/TiltSetting.hpp"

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
    SpeedUnit::Kmh = true;
    SpeedUnit::Mph = false;
    ot::Rumble::enabled = true;
    TiltSetting::on = false;
    TiltSetting::refusedNote = 0;
    Recordes::resetDefaults();
    guardados::janela() = {};
    // The statics of other classes (a goal card seen, arrows touched) reset themselves.
    ot::Resets::run();
}

OT_COMPONENT(GameControles)

// The dump shows every process-wide field under "globals".
static ot::GlobalsRegistrar gameGlobals("GameControles", [](ot::FieldVisitor& v) {
    GameControles::globals(v);
    v("Kmh", SpeedUnit::Kmh);
    v("Mph", SpeedUnit::Mph);
});
