/*
 * Feeds the race with traffic. Each frame the day's row, if it has one, is copied onto the player
 * car and this spawner, the spawn clock advances, and the track's speed against carRangV1 decides
 * whether a car is due ahead or behind. A due car is cloned from moldeOpCar, given a link back to
 * this object and a start depth, and runs itself from there.
 */
#include "cars/CarControles.hpp"

#include "cars/CarBehaviour.hpp"
#include "cars/CarOponent.hpp"
#include "cars/OpponentCore.hpp"
#include "dashboard/PainelPontos.hpp"
#include "scenery/CenariosProgs.hpp"
#include "state/GameControles.hpp"
#include "track/PistaLines.hpp"

OT_COMPONENT(CarControles)

namespace {
// Days 1..18: quota, ahead interval base, traffic speed range, ahead shrink per unit of
// speed, behind interval base. Days 11 to 18 share one row.
constexpr CarControles::DayRow kDays[] = {
    {150, 3.0f, 0.25f, 0.25f, 4.5f, 0.6f},  // 1
    {180, 2.95f, 0.27f, 0.27f, 4.4f, 0.58f},  // 2
    {200, 2.9f, 0.28f, 0.28f, 4.45f, 0.56f},  // 3
    {220, 2.85f, 0.29f, 0.29f, 4.3f, 0.54f},  // 4
    {250, 2.8f, 0.3f, 0.3f, 4.35f, 0.52f},  // 5
    {280, 2.75f, 0.305f, 0.305f, 4.25f, 0.5f},  // 6
    {300, 2.7f, 0.31f, 0.31f, 4.2f, 0.48f},  // 7
    {300, 2.65f, 0.315f, 0.315f, 4.15f, 0.46f},  // 8
    {300, 2.6f, 0.318f, 0.318f, 4.1f, 0.45f},  // 9
    {300, 2.55f, 0.318f, 0.318f, 4.1f, 0.45f},  // 10
    {300, 2.5f, 0.318f, 0.318f, 4.1f, 0.45f},  // 11 to 18
};
}  // namespace

const CarControles::DayRow* CarControles::dayRow(int nFase) {
    if (nFase < 1 || nFase > 18) return nullptr;
    // Day 10 reads index 9, while days 11 and 18 both read index 10.
    return &kDays[nFase >= 11 ? 10 : nFase - 1];
}

void CarControles::update() {
    if (car) {
        if (const DayRow* row = dayRow(car->nFase)) {
            car->maxCars = row->maxCars;
            // Back to the day's base every frame, so the cut for speed further down starts afresh
            // instead of adding up.
            timeInstance = row->timeInstance;
            carRangV1 = row->carRangV1;
            carRangV2 = row->carRangV2;
            valMult = row->valMult;
            valMultR = row->valMultR;
        }
    }
    timeSpawCar = timeSpawCar + deltaTime();
    if (!(painel && painel->pauseBand) && pista && car) {
        const float v = pista->Velo;
        if (v > carRangV1) {
            // Faster than the traffic: cars show up far ahead, the faster the more often.
            float t = timeInstance - v * valMult;
            // Day 1 at speed 0.5 waits 3.0 - 0.5 * 4.5 = 0.75 s; from about 0.62 the floor of 0.21
            // s holds.
            if (t <= 0.21f) t = 0.21f;
            timeInstance = t;
            if (timeSpawCar >= t) {
                InstanciCar(oppcore::kAheadZ);
                timeSpawCar = 0;
            }
        } else if (v < carRangV1) {
            // Slower: cars come from behind, while the count can still rise.
            if (car->nCars < car->maxCars) {
                // Day 1 standing still gives 0.6 s; a negative speed shortens the wait further.
                timeInstance = valMultR + v;
                if (timeSpawCar >= timeInstance) {
                    InstanciCar(oppcore::kBehindZ);
                    if (painel && painel->bandOk) car->nCars = car->nCars + 1;
                    timeSpawCar = 0;
                }
            }
        }
    }
    if (object().audio) object().audio->volume = GameControles::soundVol;
}

CarOponent* CarControles::InstanciCar(float local) {
    if (!moldeOpCar) return nullptr;
    ot::SceneObject* copy = instantiate(moldeOpCar);
    if (!copy) return nullptr;
    auto* op = copy->get<CarOponent>();
    if (!op) return nullptr;
    // Needed before the copy's start runs: DefineCar gives up without carC and would leave lane,
    // colour and speed undrawn.
    op->carC = this;
    op->posZ = local;
    return op;
}
