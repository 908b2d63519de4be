#include "track/PistaLines.hpp"

#include "cars/CarBehaviour.hpp"
#include "dashboard/PainelPontos.hpp"
#include "platform/Input.hpp"
#include "platform/Node.hpp"
#include "platform/SceneObject.hpp"
#include "platform/Services.hpp"
#include "state/GameControles.hpp"
#include "platform/Verbs.hpp"

OT_COMPONENT(PistaLines)

namespace {
constexpr ot::Vec3 kFundoIni{-18.0f, -4.0f, 17.5f};
constexpr float kFundoMin = -59.0f;  // at or past it the backdrop jumps right...
constexpr float kFundoJumpTo = 2.4f;  // ...to here
constexpr float kFundoMax = 2.5f;  // at or past it the backdrop jumps left to kFundoMin
constexpr float kLevelStep = 0.048f;  // seconds between curve level steps
constexpr float kGameOverDelay = 5.0f;

// Seconds each scenery phase lasts, by the phase just entered; negative: leave the clock.
float phaseSeconds(int cenario) {
    if (cenario >= 1 && cenario <= 3) return 17;
    if (cenario == 4) return 34;
    if (cenario >= 5 && cenario <= 12) return 4;
    if (cenario >= 13 && cenario <= 15) return 34;
    if (cenario == 16) return 17;
    return -1;
}
}  // namespace

void PistaLines::start() {
    motor = object().audio.get();
    inercia = 0;
    ColetaPts();
    if (movFundo) movFundo->setPosition(kFundoIni);
    cenario = 1;
    timeRnd = 6;
    timeMudaTempo = 17;
    timeDes = kLevelStep;
    valAcel = 0.001f;
    valFreio = 0.002f;
    pntCurvas = 0;
    p1 = posC;  // a scene that starts bent straightens one level at a time
    Velo = 0;
    layBars();
}

void PistaLines::Freia() {
    engineOnLoop();
    const bool grama = carro && carro->grama;
    if (Velo >= -0.02f && !grama) Velo = Velo - (0.01f - Seno);
    if (Velo <= 0) posC = 0;
    else if (!grama) Velo = Velo - (valFreio + Seno);
    brakePitch();
}

void PistaLines::FundoMov(float px, float /*py*/, float /*pz*/) {
    if (!movFundo) return;
    if (movFundo->position().x <= kFundoMin) movFundo->setPosition({kFundoJumpTo, kFundoIni.y, kFundoIni.z});
    if (movFundo->position().x >= kFundoMax) movFundo->setPosition({kFundoMin, kFundoIni.y, kFundoIni.z});
    float dx;
    if (Velo > 0 || posC == 0) dx = -px;
    else dx = posC < 0 ? Velo * -10.0f : Velo * 10.0f;  // creeping backwards in a curve
    movFundo->translate({dx, 0, 0});
}

void PistaLines::Refresh() {
    const float dt = deltaTime();

    // Camera rig behind the car, before this frame's push.
    if (camMan) camMan->setPosition({car ? car->position().x : 0.0f, 2.7f, -10.1f});

    // Phase clock of the day.
    if (startGame) timeMudaTempo -= dt;
    if (timeMudaTempo <= 0) {
        cenario += 1;
        const float s = phaseSeconds(cenario);
        if (s > 0) timeMudaTempo = s;
        if (cenario >= 17) {
            if (carro) carro->nFase += 1;
            cenario = 0;
            if (carro && carro->nCars >= 1) {
                if (painel) painel->pauseBand = true;
                gameOver = true;
                cenario = 1;
            } else if (carro) {
                // The spawner has not yet seen the new day: this is the finished day's quota.
                carro->nCars = carro->maxCars;
            }
            if (painel) {
                painel->bandOk = true;
                painel->timePause = 2;
            }
        }
    }

    // Lost race: runs once, since pauseBand now keeps Refresh from being called.
    if (gameOver) {
        if (painel) {
            ot::setVisible(painel->Simbolo, true);
            painel->pauseBand = true;
        }
        if (motor) {
            motor->loop = false;
            motor->pitch = 1;
            motor->setClip(motorPara);
            motor->play();
            engineStopped = true;
        }
    }

    // Curve choice; none at rest or crawling.
    timeRnd -= dt;
    if (timeRnd <= 0 && (Velo > 0.02f || Velo <= -0.18f)) {
        pntCurvas = random().range(-4, 4);
        timeRnd = static_cast<float>(random().range(0, 10));
    }

    // Level stepping: one level per kLevelStep towards the target.
    p2 = pntCurvas;
    if (p1 == p2) {
        posC = pntCurvas;
        p1 = pntCurvas;
    } else {
        timeDes -= dt;
        if (p1 > p2 && timeDes <= 0) {
            p1 -= 1;
            posC = p1;
            timeDes = kLevelStep;
        }
        if (p1 < p2 && timeDes <= 0) {
            p1 += 1;
            posC = p1;
            timeDes = kLevelStep;
        }
        if (p1 == p2) {
            posC = pntCurvas;
            p1 = pntCurvas;
        }
    }

    // Curve consequences: background scroll, push and yaw by level.
    float px = 0;
    switch (posC) {
        case -4: px = Velo + 0.8f; break;
        case -3: px = Velo + 0.5f; break;
        case -2: px = Velo + 0.3f; break;
        case -1: px = Velo + 0.2f; break;
        case 0: px = 0; break;
        case 1: px = -0.2f - Velo; break;
        case 2: px = -0.3f - Velo; break;
        case 3: px = -0.5f - Velo; break;
        case 4: px = -0.8f - Velo; break;
        default: break;
    }
    if (posC >= -4 && posC <= 4) {
        FundoMov(px, 0, 0);
        curveConsequences();
    }

    pushCar();
    placeBars();
}

void PistaLines::update() {
    if (!GameControles::gamePausado) {
        if (!(painel && painel->pauseBand)) {
            inerFator = GameControles::inerFator;
            if (input().key(ot::Key::W)) Acelera();
            else if (input().key(ot::Key::S)) Freia();
            speedTerm();
            Refresh();
            gearLadder();
        }
        // A lost race always reaches the game-over screen kGameOverDelay after the loss: the
        // countdown runs whatever the speed, the car coasts only while it still rolls forward.
        if (gameOver) {
            if (Velo > 0) Velo = Velo - 0.001f;
            timeGamOver -= deltaTime();
            if (timeGamOver <= 0) {
                timeGamOver = kGameOverDelay;
                loadScene("TelaGameOver");
            }
        }
    }
    if (motor) motor->volume = GameControles::soundVol;
}
