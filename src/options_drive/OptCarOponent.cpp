#include "options_drive/OptCarOponent.hpp"

#include "cars/CarCore.hpp"
#include "cars/Contato.hpp"
#include "cars/EscalaSuave.hpp"
#include "cars/OpponentCore.hpp"
#include "options_drive/OptCarBehaviour.hpp"
#include "options_drive/OptCarControles.hpp"
#include "options_drive/OptPistaLines.hpp"
#include "platform/Services.hpp"
#include "platform/Verbs.hpp"

#include <cmath>

namespace {
// The test road lies about 7.4 units below the race road; the depth table keeps the race's
// rows and scales with these heights.
constexpr oppcore::DepthHeights kTestHeights{{-9.325f, -9.3f, -9.28f, -9.16f, -9.145f, -9.13f, -9.114f, -9.1f}};
}  // namespace

void OptCarOponent::start() { DefineCar(); }

void OptCarOponent::DefineCar() {
    const OptPistaLines* pista = carC ? carC->pista : nullptr;
    const OptCarBehaviour* player = carC ? carC->car : nullptr;
    const float velo = pista ? pista->Velo : 0.0f;
    const float playerX = player ? player->node().position().x : 0.0f;
    // The order of the two draws is part of a seeded replay.
    posCar = oppcore::drawLane(random(), velo, playerX);
    corS = random().range(0, 8);
    veloI = carC ? carC->carRangV1 : 0.0f;
    const ot::Color* const colours[8] = {&c1, &c2, &c3, &c4, &c5, &c6, &c7, &c8};
    cor = oppcore::pickColour(corS, colours, cor);
    for (ot::Node* part : {aeroFole, baseAeroFole, baseT, baseF}) oppcore::paint(part, cor);
}

void OptCarOponent::tamCar(float xT, float yT, float zT) {
    if (opCar) opCar->setScale({xT, yT, zT});
}

void OptCarOponent::PecasCar(const char* modo) { oppcore::applyLightMode(carPeca, modo); }

void OptCarOponent::update() {
    if (!carC || !carC->pista || !carC->car || !opCar) return;
    OptPistaLines& pista = *carC->pista;
    OptCarBehaviour& player = *carC->car;

    // The first opponent to run after a contact takes the player's speed as its own.
    if (player.colideCar) {
        veloI = pista.Velo;
        player.colideCar = false;
    } else {
        velo = pista.Velo - veloI;
    }

    const float z = opCar->position().z;  // still last frame's placement
    // The lane from the bar at the depth the car is placed at now, as in the race: last
    // frame's bar puts a car in a bend part of a lane towards the next one.
    n = oppcore::barUnder(pista.line, posZ, n);
    if (ot::pick(pista.line, n)) posCarX = oppcore::laneXAt(pista.line, n, posZ, posCar);

    float scale = 0;
    if (oppcore::depthStep(z, kTestHeights, scale, posY)) tamCar(scale, scale, scale);
    opCar->setPosition({posCarX, posY, posZ});

    rotCarY = oppcore::yaw(pista.rotCarY, pista.posC, carC->node().position().x);
    opCar->setEuler({0, rotCarY, 0});
    // Drawn pointing the way the road runs under it, with its hit box.
    if (corpo)
        corpo->setLocalRotation(
            ot::eulerToQuat({0, oppcore::roadHeading(pista.line, posZ, oppcore::laneFactor(posCar), n) - rotCarY, 0}));
    // Never drawn inside the player's car: where it would go into it, it is held where the
    // two touch (its body sized as it is drawn at each depth tried).
    if (corpo && corpo->object() && corpo->object()->collider && corpo->object()->activeInHierarchy() && player.car &&
        player.car->collider) {
        // (Its body is sized for this depth only below: a margin for that.)
        if (contact::near(*corpo->object()->collider, *player.car->collider, 0.3f)) {
            EscalaSuave* smooth = object().get<EscalaSuave>();
            posZ = contact::stopAtContact(
                *corpo->object()->collider, *player.car->collider, player.node().position(), z, posZ,
                [&](float at) {
                    // Where it would stand at that depth: its lane there.
                    n = oppcore::barUnder(pista.line, at, n);
                    if (ot::pick(pista.line, n)) posCarX = oppcore::laneXAt(pista.line, n, at, posCar);
                    opCar->setPosition({posCarX, posY, at});
                    corpo->setLocalRotation(ot::eulerToQuat(
                        {0, oppcore::roadHeading(pista.line, at, oppcore::laneFactor(posCar), n) - rotCarY, 0}));
                    if (smooth) smooth->place();
                },
                [&](float dx) {
                    opCar->setPosition({posCarX + dx, posY, opCar->position().z});
                });
            posCarX = opCar->position().x;
        }
    }

    if (ot::AudioSource* passing = carC->object().audio.get()) {
        passing->setClip(pista.Velo >= 0 ? carC->ultraPassa : carC->retroPassa);
        if (n >= kPassFirstBar && n <= kPassLastBar) passing->play();
    }

    posZ = posZ - velo;
    if ((velo >= 0 && posZ <= oppcore::kBehindZ) || (velo < 0 && posZ >= oppcore::kAheadZ)) destroy(&object());

    carcore::spinWheels(rodasF, rodasTD, rodasTE, pista.Velo);
}

OT_COMPONENT(OptCarOponent)
