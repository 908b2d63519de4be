#include "options_drive/OptCarBehaviour.hpp"

#include "cars/CarCore.hpp"
#include "cars/Contato.hpp"
#include "cars/OpponentCore.hpp"
#include "options_drive/OptPistaLines.hpp"
#include "platform/Input.hpp"
#include "state/GameControles.hpp"

using ot::Key;

// The starting depth is kept in carPZ as the base from which PosicaoCar works out desU.
void OptCarBehaviour::start() {
    if (car) {
        carPZ = car->node.position().z;
        carPX = car->node.position().x;
    }
    if (pista) desInercia = pista->inercia;
}

void OptCarBehaviour::update() {
    // Read again each frame, so a changed setting takes effect without a restart.
    desFator = GameControles::desFator;
    // Two full position steps: the small road needs twice the race car's sideways step.
    PosicaoCar();
    PosicaoCar();
    if (!pauseBatida) carcore::steerByKeys(input(), *this);
    if (pauseBatida && pista) carcore::crashPauseFrame(*pista, timePause, pauseBatida, deltaTime());
    if (object().audio) object().audio->volume = GameControles::soundVol;
}

void OptCarBehaviour::PosicaoCar() {
    if (!car || !pista) return;
    desU = carcore::carDepth(carPZ, pista->Seno);
    ot::Node& node = car->node;
    const float x = node.position().x;  // includes the track's curve push
    desInercia = pista->inercia;
    carPX = carcore::clampX(x, kLimitX);
    carcore::placeCar(node, carPX, desL, desFator, desU, pista->rotCarY);
    bar_ = oppcore::barAround(pista->line, desU, bar_);
    const float across = oppcore::acrossRoad(pista->line, desU, node.position().x, bar_);
    carcore::turnAlongRoad(*car, aniCarBatida, oppcore::roadHeading(pista->line, desU, across, bar_), pista->rotCarY);
    // Sideways into a car it is stopped where the two touch (from where it stood last frame,
    // the curve push included).
    if (car->collider && car->scene() && placed_) contact::stopSideways(*car->scene(), *car->collider, node, placedX_);
    placedX_ = node.position().x;
    placed_ = true;
    carcore::spinWheels(rodasF, rodasTD, rodasTE, pista->Velo);
    if (input().key(Key::S) && pista->Velo > 0) {
        playSound(freio);
        playJolt(aniCarBat1);
    }
}

void OptCarBehaviour::Esquerda() {
    if (!pista) return;
    // Only desL changes here; the node is placed with it by PosicaoCar.
    desL = carcore::steerLeft(pista->Velo, desInercia, valFator, desL);
}

void OptCarBehaviour::Direita() {
    if (!pista) return;
    desL = carcore::steerRight(pista->Velo, desInercia, valFator, desL);
}

void OptCarBehaviour::onCollisionEnter(ot::SceneObject& other) {
    // Any contact hands the player's speed to the next test opponent; only a car crashes.
    colideCar = true;
    if (other.tag != "Cars") return;
    // Without a track the crash is handled with a speed of 0.
    carcore::crash(pista ? pista->Velo : 0.0f, {{batida, batida1, batida2}, {aniCarBat1, aniCarBat2, aniCarBat3}},
                   object(), aniCarBatida, timePause, pauseBatida);
}

void OptCarBehaviour::playSound(ot::SoundClip* clip) { carcore::playSound(object(), clip); }

void OptCarBehaviour::playJolt(ot::AnimationClip* clip) { carcore::playJolt(aniCarBatida, clip); }

OT_COMPONENT(OptCarBehaviour)
