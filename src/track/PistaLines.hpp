// The race track: the road strip, the day's phase clock, random curves, throttle, brake,
// gears, engine sound and the end of a lost race.
#pragma once

#include "platform/Component.hpp"
#include "track/TrackCore.hpp"

class CarBehaviour;
class PainelPontos;

class PistaLines : public ot::ComponentT<PistaLines>, public TrackCore {
public:
    static constexpr const char* kType = "PistaLines";

    CarBehaviour* carro = nullptr;
    PainelPontos* painel = nullptr;
    ot::Node* camMan = nullptr;
    ot::Node* movFundo = nullptr;
    ot::SoundClip* motorPara = nullptr;

    int cenario = 1;
    float Xn = 0, Wn = 0, V1 = 0, V2 = 0;  // kept for the scene's sake; no step uses them
    bool startGame = false;
    bool gameOver = false;
    float timeRnd = 0;
    float timeDes = 0;
    float timeCoisa = 0;  // no step uses it
    float timeMudaTempo = 0;
    float timeGamOver = 5;
    int pntCurvas = 0;
    int p1 = 0;
    int p2 = 0;

    template <class V> void fields(V& v) {
        v("carro", carro);
        v("painel", painel);
        v("camMan", camMan);
        v("movFundo", movFundo);
        v("motorPara", motorPara);
        trackFields(v);
        v("cenario", cenario);
        v("Xn", Xn);
        v("Wn", Wn);
        v("V1", V1);
        v("V2", V2);
        v("startGame", startGame);
        v("gameOver", gameOver);
        v("timeRnd", timeRnd);
        v("timeDes", timeDes);
        v("timeCoisa", timeCoisa);
        v("timeMudaTempo", timeMudaTempo);
        v("timeGamOver", timeGamOver);
        v("pntCurvas", pntCurvas);
        v("p1", p1);
        v("p2", p2);
    }
    template <class M> static void messages(M& m) {
        m("Acelera", &PistaLines::Acelera);
        m("Freia", &PistaLines::Freia);
    }

    void start() override;
    void update() override;

    void Acelera() { TrackCore::Acelera(); }
    void Freia();
    void FundoMov(float px, float py, float pz);
    void Refresh();
};
