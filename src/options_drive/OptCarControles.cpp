/*
 * Spawns opponents on a clock of fast driving time and sets the volume of the audio source they
 * share for their passing sound.
 */
#include "options_drive/OptCarControles.hpp"

#include "cars/OpponentCore.hpp"
#include "options_drive/OptCarBehaviour.hpp"
#include "options_drive/OptCarOponent.hpp"
#include "options_drive/OptPistaLines.hpp"
#include "state/GameControles.hpp"

void OptCarControles::update() {
    carRangV1 = kTrafficSpeed;
    timeInstance = kSpawnEvery;
    if (pista && pista->Velo > kTrafficSpeed) {
        // Slower driving holds the clock without resetting it: 3 s fast, a stop, then 1.5 s fast
        // still spawns a car.
        timeSpawCar = timeSpawCar + deltaTime();
        if (timeSpawCar >= kSpawnEvery) {
            InstanciCar(oppcore::kAheadZ);
            timeSpawCar = 0;
        }
    }
    if (object().audio) object().audio->volume = GameControles::soundVol;
}

void OptCarControles::InstanciCar(float local) {
    if (!moldeOpCar) return;
    ot::SceneObject* copy = instantiate(moldeOpCar);
    if (!copy) return;
    if (auto* op = copy->get<OptCarOponent>()) {
        // The opponent's update returns early while carC is null.
        op->carC = this;
        op->posZ = local;
    }
}

OT_COMPONENT(OptCarControles)
