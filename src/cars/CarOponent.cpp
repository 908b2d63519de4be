#include "cars/CarOponent.hpp"

#include "cars/CarBehaviour.hpp"
#include "cars/CarControles.hpp"
#include "cars/CarCore.hpp"
#include "cars/Contato.hpp"
#include "cars/EscalaSuave.hpp"
#include "cars/OpponentCore.hpp"
#include "dashboard/PainelPontos.hpp"
#include "platform/Services.hpp"
#include "state/GameControles.hpp"
#include "track/PistaLines.hpp"
#include "platform/Verbs.hpp"

#include <cmath>
#include <cstring>

OT_COMPONENT(CarOponent)

void CarOponent::start() {
    placements_ = 0;  // a kept copy taken again starts unplaced
    DefineCar();
}

void CarOponent::tamCar(float xT, float yT, float zT) {
    if (opCar) opCar->setScale({xT, yT, zT});
}

void CarOponent::DefineCar() {
    if (!carC || !carC->pista || !carC->car) return;
    // The order of the three draws matters for seeded replays: lane, colour, speed.
    const float playerX = carC->car->node().position().x;
    posCar = oppcore::drawLane(random(), carC->pista->Velo, playerX);
    corS = random().range(0, 8);
    veloI = random().range(carC->carRangV1, carC->carRangV2);
    const ot::Color* const colours[8] = {&c1, &c2, &c3, &c4, &c5, &c6, &c7, &c8};
    cor = oppcore::pickColour(corS, colours, cor);
    oppcore::paint(aeroFole, cor);
    oppcore::paint(baseAeroFole, cor);
    oppcore::paint(baseT, cor);
    oppcore::paint(baseF, cor);
}

void CarOponent::PecasCar(const char* modo) { oppcore::applyLightMode(carPeca, modo); }

void CarOponent::update() {
    if (GameControles::gamePausado) return;
    if (!carC || !carC->pista || !carC->car || !opCar) return;
    PistaLines& pista = *carC->pista;
    CarBehaviour& player = *carC->car;

    PecasCar(oppcore::lightModeFor(pista.cenario, posCar));

    // The player's crash hands his speed to the first opponent that runs after it.
    if (player.colideCar) {
        veloI = pista.Velo;
        player.colideCar = false;
    } else {
        velo = pista.Velo - veloI;
    }

    // Depth as placed in the previous frame (the creation pose in the first one).
    const float bodyZ = opCar->position().z;
    // The lane is taken at the depth the car is placed at now: the previous placement lags
    // one frame's move behind, and in a bend at speed that shifts the car a third of a lane
    // towards the next one, into the player's car.
    n = pista.barUnder(posZ, n);
    if (ot::pick(pista.line, n)) posCarX = oppcore::laneXAt(pista.line, n, posZ, posCar);

    float scale = 0;
    if (oppcore::depthStep(bodyZ, oppcore::kRaceHeights, scale, posY)) tamCar(scale, scale, scale);

    opCar->setPosition({posCarX, posY, posZ});
    if (placements_ < 2 && ++placements_ == 2)
        if (ot::SceneObject* body = opCar->object())
            for (auto& part : body->children) part->setActive(true);

    const float spawnerX = carC->node().position().x;
    rotCarY = oppcore::yaw(pista.rotCarY, pista.posC, spawnerX);
    // Every car of the frame takes the same yaw: its turn is worked out once.
    thread_local float lastYaw = 0;
    thread_local ot::Quat yawTurn = ot::eulerToQuat({0, 0, 0});
    if (std::memcmp(&lastYaw, &rotCarY, sizeof rotCarY) != 0) {
        lastYaw = rotCarY;
        yawTurn = ot::eulerToQuat({0, rotCarY, 0});
    }
    opCar->setRotation(yawTurn);
    // Drawn pointing the way the road runs under it, with its hit box.
    if (corpo)
        corpo->setLocalRotation(
            ot::eulerToQuat({0, pista.roadHeading(posZ, oppcore::laneFactor(posCar), n) - rotCarY, 0}));
    // Never drawn inside the player's car: where it would go into it, it is held where the
    // two touch (its body sized as it is drawn at each depth tried).
    if (corpo && corpo->object() && corpo->object()->collider && corpo->object()->activeInHierarchy() && player.car &&
        player.car->collider) {
        // (Its body is sized for this depth only below: a margin for that.)
        if (contact::near(*corpo->object()->collider, *player.car->collider, 0.3f)) {
            EscalaSuave* smooth = object().get<EscalaSuave>();
            posZ = contact::stopAtContact(
                *corpo->object()->collider, *player.car->collider, player.node().position(), bodyZ, posZ,
                [&](float at) {
                    // Where it would stand at that depth: its lane there.
                    n = pista.barUnder(at, n);
                    if (ot::pick(pista.line, n)) posCarX = oppcore::laneXAt(pista.line, n, at, posCar);
                    opCar->setPosition({posCarX, posY, at});
                    corpo->setLocalRotation(ot::eulerToQuat(
                        {0, pista.roadHeading(at, oppcore::laneFactor(posCar), n) - rotCarY, 0}));
                    if (smooth) smooth->place();
                },
                [&](float dx) {
                    opCar->setPosition({posCarX + dx, posY, opCar->position().z});
                });
            posCarX = opCar->position().x;
        }
    }

    velCar = pista.Velo;
    posCarZ = player.node().position().z;
    if (ot::AudioSource* a = carC->object().audio.get()) {
        a->setClip(velCar >= 0 ? carC->ultraPassa : carC->retroPassa);
        if (posCarZ <= posZ && posZ <= posCarZ + 0.29f) a->play();
    }

    if (carC->painel && carC->painel->pauseBand) return;

    posZ = posZ - velo;
    if (velo >= 0 && posZ <= oppcore::kBehindZ) {
        // Passed: one car fewer to go, never below none.
        if (player.nCars != 0) player.nCars = player.nCars - 1;
        destroy(&object());
    } else if (velo < 0 && posZ >= oppcore::kAheadZ) {
        destroy(&object());
    }

    carcore::spinWheels(rodasF, rodasTD, rodasTE, pista.Velo);
}
