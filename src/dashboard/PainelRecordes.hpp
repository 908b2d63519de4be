// The player's records on screen. On the main menu: the best distance and the highest day,
// as digits under captions in the player's language. On the game-over screen
// (fimDeCorrida set): the race that just ended raises the records, and the new-record
// badge shows when it beat one.
#pragma once

#include "platform/Component.hpp"

#include <vector>

class PainelRecordes : public ot::ComponentT<PainelRecordes> {
public:
    static constexpr const char* kType = "PainelRecordes";

    bool fimDeCorrida = false;  // this screen follows a race
    std::vector<ot::Node*> digKms;  // best distance, index 0 units
    std::vector<ot::Node*> digDias;  // highest day, index 0 units
    std::vector<ot::Texture*> nPre;  // digits 0 to 9
    ot::Node* capDistancia = nullptr;
    ot::Node* capDia = nullptr;
    std::vector<ot::Texture*> txtDistancia;  // by language: 0 English, 1 Portuguese
    std::vector<ot::Texture*> txtDia;
    ot::Node* novoRecorde = nullptr;  // the badge
    std::vector<ot::Texture*> txtNovo;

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
    }

    void start() override;
    void update() override;
};
