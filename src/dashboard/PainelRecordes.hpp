// The player's records on screen. On the main menu: the best distance and the highest day,
// as digits under captions in the player's language. On the game-over screen
// (fimDeCorrida set): the race that just ended raises the records; each row of the results
// shows the best as it stood before this race beside the race's own figure, and a
// new-record badge on every row whose record the race beat.
#pragma once

#include "platform/Component.hpp"

#include <vector>

class PainelRecordes : public ot::ComponentT<PainelRecordes> {
public:
    static constexpr const char* kType = "PainelRecordes";

    bool fimDeCorrida = false;  // this screen follows a race
    std::vector<ot::Node*> digKms;  // best distance, index 0 units (game over: before the race)
    std::vector<ot::Node*> digDias;  // highest day, index 0 units (game over: before the race)
    std::vector<ot::Texture*> nPre;  // digits 0 to 9
    ot::Node* capDistancia = nullptr;
    ot::Node* capDia = nullptr;
    std::vector<ot::Texture*> txtDistancia;  // by language: 0 English, 1 Portuguese
    std::vector<ot::Texture*> txtDia;
    ot::Node* novoRecorde = nullptr;  // the badge (game over: the distance row's)
    std::vector<ot::Texture*> txtNovo;
    // Game over only.
    std::vector<ot::Node*> digVelo;  // best top speed before the race, in the unit shown now
    std::vector<ot::Node*> digDiaCorrida;  // the day the race reached
    ot::Node* novaVelocidade = nullptr;  // the top-speed row's badge
    ot::Node* novoDia = nullptr;  // the day row's badge

    template <class V> void fields(V& v) {
        v("fimDeCorrida", fimDeCorrida);
        v("digKms", digKms);
        v("digDias", digDias);
        v("nPre", nPre);
        v("capDistancia", capDistancia);
        v("capDia", capDia);
        v("txtDistancia", txtDistancia);
        v("txtDia", txtDia);
        v("novoRecorde", novoRecorde);
        v("txtNovo", txtNovo);
        v("digVelo", digVelo);
        v("digDiaCorrida", digDiaCorrida);
        v("novaVelocidade", novaVelocidade);
        v("novoDia", novoDia);
    }

    void start() override;
    void update() override;

    // A top speed of v shown in one unit (inKmh) as it reads in the unit shown now.
    static int speedIn(int v, bool inKmh, bool showKmh);
};
