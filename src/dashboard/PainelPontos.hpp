// The race dashboard: 3D digit nodes whose textures are swapped every frame to show the
// speed, gear, cars left, day and the rolling odometer; the quota flag pause and the
// waving flag; the late-day warning blink; the results published for the game-over screen.
#pragma once

#include "platform/Component.hpp"

#include <string>
#include <vector>

class CarBehaviour;
class PistaLines;

class PainelPontos : public ot::ComponentT<PainelPontos> {
public:
    static constexpr const char* kType = "PainelPontos";

    PistaLines* pista = nullptr;
    CarBehaviour* car = nullptr;
    std::vector<ot::Node*> digKms;  // odometer wheels, 0 units .. 4 ten-thousands
    std::vector<ot::Node*> digCars;  // cars left, 0 units
    std::vector<ot::Node*> digFases;  // day, 0 units (a one-digit day sits in slot 1)
    std::vector<ot::Node*> digKmh;  // speed, 0 units
    ot::Node* Simbolo = nullptr;
    ot::Node* faixaCars = nullptr;
    ot::Node* faixaFases = nullptr;
    ot::Node* camMan = nullptr;
    ot::Node* faixaPink = nullptr;
    ot::Node* digMarcha = nullptr;
    ot::Node* simbKm = nullptr;
    std::vector<ot::Texture*> nLar;  // 10
    std::vector<ot::Texture*> nVer;  // 10
    std::vector<ot::Texture*> nPre;  // 11, 10 is the reverse sign
    std::vector<ot::Texture*> nDLar;  // 10
    std::vector<ot::Texture*> nDPre;  // 10
    ot::Texture* txtCar = nullptr;
    ot::Texture* txtTrofeu = nullptr;
    ot::Texture* txtBDir = nullptr;
    ot::Texture* txtBEsq = nullptr;
    ot::Texture* txtKmh = nullptr;
    ot::Texture* txtMph = nullptr;
    ot::SoundClip* beep = nullptr;
    ot::SoundClip* bandeirada = nullptr;
    std::string numCars;
    std::string numFase;
    std::string numKmh;
    bool pauseBand = false;
    bool bandOk = true;
    float timeBand = 0.9f;
    float timeSimbol = 1;
    float timePause = 2;
    float valKmMp = 0;
    int pos = 0;
    int dK1 = 0;
    int dK2 = 0;
    int dK3 = 0;
    int dK4 = 0;
    int dK5 = 0;
    int Kmh = 0;

    template <class V> void fields(V& v) {
        v("pista", pista);
        v("car", car);
        v("digKms", digKms);
        v("digCars", digCars);
        v("digFases", digFases);
        v("digKmh", digKmh);
        v("Simbolo", Simbolo);
        v("faixaCars", faixaCars);
        v("faixaFases", faixaFases);
        v("camMan", camMan);
        v("faixaPink", faixaPink);
        v("digMarcha", digMarcha);
        v("simbKm", simbKm);
        v("nLar", nLar);
        v("nVer", nVer);
        v("nPre", nPre);
        v("nDLar", nDLar);
        v("nDPre", nDPre);
        v("txtCar", txtCar);
        v("txtTrofeu", txtTrofeu);
        v("txtBDir", txtBDir);
        v("txtBEsq", txtBEsq);
        v("txtKmh", txtKmh);
        v("txtMph", txtMph);
        v("beep", beep);
        v("bandeirada", bandeirada);
        v("numCars", numCars);
        v("numFase", numFase);
        v("numKmh", numKmh);
        v("pauseBand", pauseBand);
        v("bandOk", bandOk);
        v("timeBand", timeBand);
        v("timeSimbol", timeSimbol);
        v("timePause", timePause);
        v("valKmMp", valKmMp);
        v("pos", pos);
        v("dK1", dK1);
        v("dK2", dK2);
        v("dK3", dK3);
        v("dK4", dK4);
        v("dK5", dK5);
        v("Kmh", Kmh);
        v("ativaDK2", ativaDK2);
        v("ativaDK3", ativaDK3);
        v("ativaDK4", ativaDK4);
        v("ativaDK5", ativaDK5);
    }

    void update() override;

    // The odometer reading as published: the completed distance, with a carry that an
    // upper wheel is still rolling already counted, wrapping at 100000.
    int distance() const;

private:
    bool ativaDK2 = false;  // tens wheel rolling
    bool ativaDK3 = false;  // hundreds wheel rolling
    bool ativaDK4 = false;  // thousands wheel rolling
    bool ativaDK5 = false;  // ten-thousands wheel rolling

    void display();
    void flagPause();
    void blink();
    void odometer();
    bool rollWheel(int index);
    void replaceWheel(int index, ot::Texture* look);
    void Bandeiradas();
    void showFlag(ot::Texture* frame);
    void playClip(ot::SoundClip* clip);
    void publish();
};
