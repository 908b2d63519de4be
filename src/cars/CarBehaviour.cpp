/*
 * Runs the player's car frame by frame: it places the car on the road, then takes steering, which
 * changes the sideways offset desL that the next placement uses. The speed lives in the shared
 * pista->Velo, which steering, wheels and crashes read and the grass lowers. Collision callbacks
 * raise the crash pause, and update runs it down while steering is held off.
 */
#include "cars/CarBehaviour.hpp"

#include "cars/CarControles.hpp"
#include "cars/CarCore.hpp"
#include "cars/Contato.hpp"
#include "cars/OpponentCore.hpp"
#include "dashboard/PainelPontos.hpp"
#include "platform/Input.hpp"
#include "state/GameControles.hpp"
#include "track/PistaLines.hpp"

OT_COMPONENT(CarBehaviour)

using ot::Key;

void CarBehaviour::start() {
    // The scene's quota is the first day's: the spawner writes its table only from its
    // first frame on.
    nCars = maxCars;
    nFase = 1;
    GameControles::numBand = 0;
    if (car) {
        carPZ = car->node.position().z;
        carPX = car->node.position().x;
    }
    if (pista) desInercia = pista->inercia;
}

void CarBehaviour::update() {
    if (!GameControles::gamePausado) {
        // A pause from the dashboard freezes placing and steering; a crash pause stops only the
        // keys, so the car is still placed on the moving road.
        if (!(painel && painel->pauseBand)) {
            PosicaoCar();
            if (!pauseBatida) carcore::steerByKeys(input(), *this);
        }
        // The crash pause runs on while the dashboard freezes the race.
        if (pauseBatida && pista) carcore::crashPauseFrame(*pista, timePause, pauseBatida, deltaTime());
    }
    // Outside the pause check, so a changed volume is heard while the game is paused too.
    if (object().audio) object().audio->volume = GameControles::soundVol;
}

void CarBehaviour::PosicaoCar() {
    if (!car || !pista) return;
    desFator = GameControles::desFator;
    // Worked out from the z stored in start rather than the node's current one, so the depth
    // doesn't add up from frame to frame.
    desU = carcore::carDepth(carPZ, pista->Seno);
    ot::Node& node = car->node;
    const float x = node.position().x;  // includes the track's curve push
    carPX = x;
    desInercia = pista->inercia;
    carPX = carcore::clampX(x, carcore::kRaceLimitX);
    carcore::placeCar(node, carPX, desL, desFator, desU, pista->rotCarY);
    bar_ = oppcore::barAround(pista->line, desU, bar_);
    const float across = oppcore::acrossRoad(pista->line, desU, node.position().x, bar_);
    carcore::turnAlongRoad(*car, aniCarBatida, oppcore::roadHeading(pista->line, desU, across, bar_), pista->rotCarY);
    // Sideways into a car it is stopped where the two touch (from where it stood last frame,
    // the curve push included).
    if (car->collider && car->scene() && placed_) contact::stopSideways(*car->scene(), *car->collider, node, placedX_);
    // Read back from the node after the stop, so the next frame compares with where the car really
    // ended up. placed_ skips that test on the first frame, when there is no earlier position.
    placedX_ = node.position().x;
    placed_ = true;
    const float wheelVelo = (carC && carC->pista) ? carC->pista->Velo : pista->Velo;
    carcore::spinWheels(rodasF, rodasTD, rodasTE, wheelVelo);
    if (input().key(Key::S) && pista->Velo > 0) {
        playSound(freio);
        playJolt(aniCarBat1);
    }
}

void CarBehaviour::Esquerda() {
    if (!pista) return;
    desL = carcore::steerLeft(pista->Velo, desInercia, divFator, desL);
}

void CarBehaviour::Direita() {
    if (!pista) return;
    desL = carcore::steerRight(pista->Velo, desInercia, divFator, desL);
}

// Each call takes a fixed 0.007 off the speed, not scaled by frame time: 0.1 becomes 0.093. Below
// 0.002 the speed is set to zero, without sound or jolt.
void CarBehaviour::onTriggerStay(ot::SceneObject& other) {
    if (other.tag != "Limite" || !pista) return;
    grama = true;
    if (pista->Velo >= 0.002f) {
        pista->Velo = pista->Velo - 0.007f;
        playSound(passaGrama);
        playJolt(aniCarBat1);
    } else {
        pista->Velo = 0;
    }
}

void CarBehaviour::onTriggerExit(ot::SceneObject& other) {
    if (other.tag == "Limite") grama = false;
}

// Without a pista the crash counts as one at speed 0.
void CarBehaviour::onCollisionEnter(ot::SceneObject& other) {
    if (other.tag != "Cars") return;
    colideCar = true;
    carcore::crash(pista ? pista->Velo : 0.0f, {{batida, batida1, batida2}, {aniCarBat1, aniCarBat2, aniCarBat3}},
                   object(), aniCarBatida, timePause, pauseBatida);
}

void CarBehaviour::playSound(ot::SoundClip* clip) { carcore::playSound(object(), clip); }

void CarBehaviour::playJolt(ot::AnimationClip* clip) { carcore::playJolt(aniCarBatida, clip); }
