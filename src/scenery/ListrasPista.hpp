// Stripes that slide with the road: the red and white kerbs along both road edges and the
// light and dark bands across the ground. Like the lane dashes they slide by the speed each
// frame (no bar hops), so at every speed they run towards the camera. A row is a train of
// short pieces laid end to end, each on the bent road between the bars around it, taking
// turns of colour every `porCor` pieces; the train slides by up to one colour period and
// starts again, which the eye cannot see since the pattern repeats.
//
// The colours follow the phase: each is the colour of `origem` (a road bar, the ground)
// mixed towards a colour of its own, so kerbs and bands dim at night with what they lie on.
#pragma once

#include "platform/Component.hpp"

#include <vector>

class PistaLines;
class PainelPontos;

class ListrasPista : public ot::ComponentT<ListrasPista> {
public:
    static constexpr const char* kType = "ListrasPista";

    PistaLines* pista = nullptr;
    PainelPontos* painel = nullptr;
    std::vector<ot::Node*> pecas;  // the pieces, nearest first
    ot::Node* origem = nullptr;  // whose colour the stripes are mixed from
    ot::Color corA{1}, corB{1};
    float misturaA = 0, misturaB = 0;  // 0: origem's colour, 1: corA / corB
    bool segueEstrada = true;  // kerbs follow the bent road; ground bands lie straight across
    float pos = 0;  // sideways place in bar widths (road following only)
    float largura = 0.7f;  // width in bar widths (road following only)
    float altura = 0.003f;  // above the road or the ground
    float comprimento = 0.45f;  // depth of one piece
    int porCor = 4;  // pieces of one colour before the other colour
    float fator = 1.0f;  // depth slid per frame per unit of speed, as the lane dashes
    float antes = 1.2f;  // drawn this far before the first bar (onto the apron)
    float alem = 0;  // and this far past the last bar
    float desloc = 0;  // the current slide, 0 to one colour period

    template <class V> void fields(V& v) {
        v("pista", pista);
        v("painel", painel);
        v("pecas", pecas);
        v("origem", origem);
        v("corA", corA);
        v("corB", corB);
        v("misturaA", misturaA);
        v("misturaB", misturaB);
        v("segueEstrada", segueEstrada);
        v("pos", pos);
        v("largura", largura);
        v("altura", altura);
        v("comprimento", comprimento);
        v("porCor", porCor);
        v("fator", fator);
        v("antes", antes);
        v("alem", alem);
        v("desloc", desloc);
    }

    float periodo() const { return 2.0f * static_cast<float>(porCor) * comprimento; }
    // Depth of the near end of piece i now.
    float inicioPeca(std::size_t i) const;
    bool pecaA(std::size_t i) const { return (i / static_cast<std::size_t>(porCor > 0 ? porCor : 1)) % 2 == 0; }

    void update() override;
};
