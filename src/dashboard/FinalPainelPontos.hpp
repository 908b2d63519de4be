// The results panel of the game-over screen: the distance with its unit of length, the top
// speed with its unit sign, days with the flag, cars left, and a symbol for a race that got
// past day 6, all as digit pictures on 3D nodes, redrawn every frame from the results the race
// left behind.
#pragma once

#include "platform/Component.hpp"

#include <string>
#include <vector>

class FinalPainelPontos : public ot::ComponentT<FinalPainelPontos> {
public:
    static constexpr const char* kType = "FinalPainelPontos";

    std::vector<ot::Node*> digKms;  // score, units first
    std::vector<ot::Node*> digCars;  // cars left
    std::vector<ot::Node*> digFases;  // days with the flag
    std::vector<ot::Node*> digKmh;  // top speed
    ot::Node* Simbolo = nullptr;
    ot::Node* simbKm = nullptr;
    ot::Node* simbKm2 = nullptr;
    std::vector<ot::Texture*> nLar;
    std::vector<ot::Texture*> nVer;
    std::vector<ot::Texture*> nPre;  // digits 0 to 9
    ot::Texture* txtCar = nullptr;
    ot::Texture* txtTrofeu = nullptr;
    ot::Texture* txtBDir = nullptr;
    ot::Texture* txtBEsq = nullptr;
    ot::Texture* txtKmh = nullptr;
    ot::Texture* txtMph = nullptr;
    // The distance's unit (the odometer counts in the speed's unit of length): km or mi.
    // Without them the distance would carry the speed's sign, which reads as a speed.
    ot::Texture* txtKm = nullptr;
    ot::Texture* txtMi = nullptr;
    std::string numPts;
    std::string numCars;
    std::string numFase;
    std::string numKmh;
    int pos = 0;
    int fasesBand = 0;

    template <class V> void fields(V& v) {
        v("digKms", digKms);
        v("digCars", digCars);
        v("digFases", digFases);
        v("digKmh", digKmh);
        v("Simbolo", Simbolo);
        v("simbKm", simbKm);
        v("simbKm2", simbKm2);
        v("nLar", nLar);
        v("nVer", nVer);
        v("nPre", nPre);
        v("txtCar", txtCar);
        v("txtTrofeu", txtTrofeu);
        v("txtBDir", txtBDir);
        v("txtBEsq", txtBEsq);
        v("txtKmh", txtKmh);
        v("txtMph", txtMph);
        v("txtKm", txtKm);
        v("txtMi", txtMi);
        v("numPts", numPts);
        v("numCars", numCars);
        v("numFase", numFase);
        v("numKmh", numKmh);
        v("pos", pos);
        v("fasesBand", fasesBand);
    }

    void start() override;
    void update() override;
};
