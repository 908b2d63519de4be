// Roadside decoration beyond the rules' posts and lamps: trees, houses, fences, signs and
// poles along one side of the road, in the looks of the scenery's mood (green day, snow,
// evening, night). A fixed set of sprites made with the scene slides with the road like the
// lane dashes; one that passes the camera comes round again at the far end as a new kind.
// All looks are cuts of one sheet of pictures, so the whole row is drawn at once. A mood
// change reaches a sprite when it comes round; one still in the old mood after 2.5 s (the
// car standing still) fades out and comes back in the new look.
//
// Never a standing pattern: the sprites are evenly spaced, but a kind never comes back
// within the next two places, so two sprites of one look are at least three spacings apart,
// more than twice the farthest a frame's slide carries one at top speed.
#pragma once

#include "platform/Component.hpp"

#include <cstdint>
#include <vector>

class PistaLines;
class PainelPontos;

class EnfeitesPista : public ot::ComponentT<EnfeitesPista> {
public:
    static constexpr const char* kType = "EnfeitesPista";
    static constexpr int kFases = 16;

    PistaLines* pista = nullptr;
    PainelPontos* painel = nullptr;
    std::vector<ot::Node*> enfeites;  // the sprites
    float lado = 1;  // +1 right of the road, -1 left
    float espaco = 1.3f;  // depth between two sprites
    float fator = 1.0f;  // depth slid per frame per unit of speed, as the lane dashes
    float antes = 3.0f;  // a sprite comes round this far before the first bar
    int tiposPorClima = 4;  // kinds in each mood
    std::vector<int> climaDaFase;  // the mood of each phase 1..16
    // Per kind of every mood, mood after mood: the cut on the sheet (column, row, width,
    // height in cells) and the measures (width, height, distance from the road's centre in
    // bar widths, spread of that distance) where the road is as wide as at its first bar.
    std::vector<ot::Vec4> recortes;
    std::vector<ot::Vec4> medidas;
    float colunas = 8, linhas = 8;  // the sheet's grid
    float larguraBase = 0.8f;  // the first bar's width: measures are given at it
    float desloc = 0;  // the current slide, 0 to the whole row's length
    int voltas = 0;  // sprites come round so far
    int semente = 1;  // the row's own choice of kinds (not the race's random numbers)

    template <class V> void fields(V& v) {
        v("pista", pista);
        v("painel", painel);
        v("enfeites", enfeites);
        v("lado", lado);
        v("espaco", espaco);
        v("fator", fator);
        v("antes", antes);
        v("tiposPorClima", tiposPorClima);
        v("climaDaFase", climaDaFase);
        v("recortes", recortes);
        v("medidas", medidas);
        v("colunas", colunas);
        v("linhas", linhas);
        v("larguraBase", larguraBase);
        v("desloc", desloc);
        v("voltas", voltas);
        v("semente", semente);
    }

    // The kind (0 .. tiposPorClima-1) of sprite i, and the mood its look is of.
    int tipo(std::size_t i) const { return i < tipos_.size() ? tipos_[i] : 0; }
    int clima(std::size_t i) const { return i < climas_.size() ? climas_[i] : 0; }
    // Depth of sprite i now.
    float profundidade(std::size_t i) const;
    int climaAgora() const;

    void start() override;
    void update() override;

private:
    int proximoTipo(int a, int b);  // a kind unlike the last two
    void vestir(std::size_t i);  // gives sprite i its look: cut, size, place beside the road
    std::vector<int> tipos_, climas_;
    std::vector<float> lateral_;  // each sprite's own share of the spread, -1 to 1
    std::vector<float> zAntes_;  // depths before this frame's slide
    // The depths after the last slide and what they were worked out from: unless something
    // moved them since, they are this frame's depths before its slide.
    std::vector<float> zDepois_;
    float depoisZ0_ = 0, depoisDesloc_ = 0, depoisEspaco_ = 0, depoisAntes_ = 0;
    bool depoisValido_ = false;
    std::vector<char> tardio_;  // took the mood late: fades in
    int climaVisto_ = -1;
    float desdeMudanca_ = 0;
    std::uint32_t semente_ = 0x2545F491u;
};
