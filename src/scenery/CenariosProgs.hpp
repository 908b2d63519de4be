// The look of the sixteen scenery phases of a race day: every frame the colours of the
// mountains, the road bars, the sky, the ground and the three horizon bands are set for the
// track's current phase; the fog shows in phase 14 only; in phase 4 (snow on the road) the
// car's sideways step is damped.
//
// With a blend time the colours do not cut at a phase change: they run from what was shown
// to the new phase's colours in that time (eased), then hold them. The first phase a race
// shows is taken at once.
#pragma once

#include "platform/Component.hpp"

#include <vector>

class CarBehaviour;
class PistaLines;

class CenariosProgs : public ot::ComponentT<CenariosProgs> {
public:
    static constexpr const char* kType = "CenariosProgs";
    static constexpr float kDampSnow = 1.65f;  // divisor of the car's desL in phase 4

    CarBehaviour* car = nullptr;
    PistaLines* pista = nullptr;
    ot::Node* fundo = nullptr;
    ot::Node* chao = nullptr;
    ot::Node* Faixa1 = nullptr;
    ot::Node* Faixa2 = nullptr;
    ot::Node* Faixa3 = nullptr;
    ot::Node* Montanhas = nullptr;  // the mountains' node; no step uses it
    ot::Node* Neblina = nullptr;
    std::vector<ot::Node*> linMon;  // the 24 mountain outline pieces
    ot::Color c0{1}, c1{1}, c2{1}, c3{1}, c4{1}, c5{1}, c6{1}, c7{1};
    ot::Color c8{1}, c9{1}, c10{1}, c11{1}, c12{1}, c13{1}, c14{1}, c15{1};
    float tempoMistura = 0;  // seconds a phase change blends over (0: a cut)

    template <class V> void fields(V& v) {
        v("car", car);
        v("pista", pista);
        v("fundo", fundo);
        v("chao", chao);
        v("Faixa1", Faixa1);
        v("Faixa2", Faixa2);
        v("Faixa3", Faixa3);
        v("Montanhas", Montanhas);
        v("Neblina", Neblina);
        v("linMon", linMon);
        v("c0", c0);
        v("c1", c1);
        v("c2", c2);
        v("c3", c3);
        v("c4", c4);
        v("c5", c5);
        v("c6", c6);
        v("c7", c7);
        v("c8", c8);
        v("c9", c9);
        v("c10", c10);
        v("c11", c11);
        v("c12", c12);
        v("c13", c13);
        v("c14", c14);
        v("c15", c15);
        v("tempoMistura", tempoMistura);
    }

    void start() override;
    void update() override;

    // The share of the way from the last phase's colours to this one's shown now, 0 to 1.
    float mistura() const;

private:
    static constexpr int kAlvos = 7;  // mountains, road, sky, ground, the three bands
    int faseVista_ = -1;
    float desdeMudanca_ = 0;
    ot::Color de_[kAlvos]{}, mostra_[kAlvos]{};
    void FasesCenarios();
    void Montanha(ot::Color c);
    void CorPista(ot::Color c);
};
