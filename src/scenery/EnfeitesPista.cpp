/*
 * Runs a row of roadside sprites as a closed loop: each depth follows from the sprite's index and
 * one shared slide, desloc. start() sizes the per-sprite arrays and draws kinds and side offsets;
 * update() does nothing while those arrays do not match the row. Each update compares depths
 * before and after the slide to find the sprites that wrapped, gives those a new kind and the
 * current mood, then places the ones in view. climas_ is the mood a sprite wears and can lag
 * behind climaVisto_, the mood in force.
 */
#include "scenery/EnfeitesPista.hpp"

#include "dashboard/PainelPontos.hpp"
#include "platform/Verbs.hpp"
#include "scenery/NaEstrada.hpp"
#include "scenery/RecorteAtlas.hpp"
#include "state/GameControles.hpp"
#include "track/PistaLines.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

OT_COMPONENT(EnfeitesPista)

namespace {
// A mood change reaches the sprites as they come round; those still showing the old mood
// after this long (a car standing still sees no sprite come round) fade out, change and
// fade in again, each half in kMeiaTroca.
constexpr float kTrocaTardia = 2.5f;
constexpr float kMeiaTroca = 0.3f;
}  // namespace

// Depth falls as desloc grows, wrapping at the row's length. With 10 sprites 1.3 apart the row is
// 13 long: sprite 2 at desloc 4 gives -1.4, wrapped to 11.6, so with antes at 3 it stands 8.6 past
// the first bar.
float EnfeitesPista::profundidade(std::size_t i) const {
    const float z0 = pista && !pista->line.empty() && pista->line.front() ? pista->line.front()->position().z : 0;
    const float comprimento = static_cast<float>(enfeites.size()) * espaco;
    if (comprimento <= 0) return z0;
    float d = std::fmod(static_cast<float>(i) * espaco - desloc, comprimento);
    if (d < 0) d += comprimento;
    return z0 - antes + d;
}

int EnfeitesPista::climaAgora() const {
    const int fase = pista ? pista->cenario : 1;
    // A phase outside the table keeps the mood last seen, or mood 0 before there is one.
    if (fase < 1 || fase > kFases || static_cast<std::size_t>(fase) > climaDaFase.size())
        return climaVisto_ < 0 ? 0 : climaVisto_;
    return climaDaFase[static_cast<std::size_t>(fase - 1)];
}

int EnfeitesPista::proximoTipo(int a, int b) {
    const int k = tiposPorClima > 0 ? tiposPorClima : 1;
    for (int tries = 0; tries < 16; ++tries) {
        semente_ ^= semente_ << 13;
        semente_ ^= semente_ >> 17;
        semente_ ^= semente_ << 5;
        const int t = static_cast<int>(semente_ % static_cast<std::uint32_t>(k));
        // With fewer than three kinds the two neighbours could rule out every one, so any draw is
        // taken.
        if (k < 3 || (t != a && t != b)) return t;
    }
    for (int t = 0; t < k; ++t)
        if (t != a && t != b) return t;
    return 0;
}

void EnfeitesPista::start() {
    const std::size_t n = enfeites.size();
    semente_ = 0x2545F491u ^ (static_cast<std::uint32_t>(semente) * 2654435761u);
    tipos_.assign(n, 0);
    climas_.assign(n, 0);
    lateral_.assign(n, 0);
    zAntes_.assign(n, 0);
    zDepois_.assign(n, 0);
    depoisValido_ = false;
    tardio_.assign(n, 0);
    climaVisto_ = climaAgora();
    for (std::size_t i = 0; i < n; ++i) {
        tipos_[i] = proximoTipo(i >= 1 ? tipos_[i - 1] : -1, i >= 2 ? tipos_[i - 2] : -1);
        climas_[i] = climaVisto_;
        semente_ ^= semente_ << 13;
        semente_ ^= semente_ >> 17;
        semente_ ^= semente_ << 5;
        // The remainder, 0 to 2000, maps to -1 to 1: 500 gives -0.5.
        lateral_[i] = static_cast<float>(semente_ % 2001u) / 1000.0f - 1.0f;
    }
    update();
}

void EnfeitesPista::vestir(std::size_t i) {
    ot::Renderer* r = ot::rendererOf(enfeites[i]);
    const std::size_t k = static_cast<std::size_t>(climas_[i] * tiposPorClima + tipos_[i]);
    if (r && k < recortes.size()) r->uvRect = RecorteAtlas::uv(recortes[k], colunas, linhas);
}

void EnfeitesPista::update() {
    const std::size_t n = enfeites.size();
    if (!pista || n == 0 || tipos_.size() != n || zAntes_.size() != n || tardio_.size() != n || espaco <= 0) return;
    const scenery::Faixa road(pista->line);
    if (!road.ok()) return;
    const int clima = climaAgora();
    if (clima != climaVisto_) climaVisto_ = clima, desdeMudanca_ = 0;
    const float tarde = desdeMudanca_ - kTrocaTardia;  // >= 0: the late change runs
    desdeMudanca_ += deltaTime();

    // profundidade(i) for every sprite, with the first bar's depth read once.
    const float z0 = pista->line.front()->position().z;
    const float comprimento = static_cast<float>(n) * espaco;
    const auto profundidades = [&](std::vector<float>& z) {
        for (std::size_t i = 0; i < n; ++i) {
            float d = std::fmod(static_cast<float>(i) * espaco - desloc, comprimento);
            if (d < 0) d += comprimento;
            z[i] = z0 - antes + d;
        }
    };
    // Compares bit for bit, so the kept depths are reused only when their inputs are exactly the
    // same.
    const auto mesmo = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    if (zDepois_.size() == n && depoisValido_ && mesmo(depoisZ0_, z0) && mesmo(depoisDesloc_, desloc) &&
        mesmo(depoisEspaco_, espaco) && mesmo(depoisAntes_, antes))
        zAntes_.swap(zDepois_);
    else
        profundidades(zAntes_);
    const bool corre = !GameControles::gamePausado && !(painel && painel->pauseBand);
    if (corre) {
        desloc = std::fmod(desloc + pista->Velo * fator, comprimento);
        if (desloc < 0) desloc += comprimento;
    }
    if (zDepois_.size() != n) zDepois_.assign(n, 0);
    profundidades(zDepois_);
    depoisZ0_ = z0, depoisDesloc_ = desloc, depoisEspaco_ = espaco, depoisAntes_ = antes, depoisValido_ = true;
    for (std::size_t i = 0; i < n; ++i) {
        ot::Node* s = enfeites[i];
        if (!s) continue;
        const float z = zDepois_[i];
        // A slide moves a sprite by a small step, a wrap by almost the whole row, so a jump of
        // over half the row marks a wrap. This holds only while one frame's slide stays under half
        // the row.
        const bool veio = std::fabs(z - zAntes_[i]) > comprimento * 0.5f;
        if (veio) {
            // Came round: a new kind unlike its two neighbours on the side it came in.
            const bool frente = z > zAntes_[i];
            // Depth rises with the index, so a sprite entering at the far end has i-1 and i-2
            // beside it, one entering at the near end i+1 and i+2. Adding n avoids a negative
            // index: sprite 0 of 10 looks at 9 and 8.
            const std::size_t a = frente ? (i + n - 1) % n : (i + 1) % n, b = frente ? (i + n - 2) % n : (i + 2) % n;
            tipos_[i] = proximoTipo(tipos_[a], tipos_[b]);
            climas_[i] = clima;
            tardio_[i] = 0;
            ++voltas;
        } else if (tarde >= kMeiaTroca && climas_[i] != clima) {
            climas_[i] = clima;
            tardio_[i] = 1;
        }
        // The late change's fade: out while the old look shows, in once the new one does.
        float alpha = 1;
        if (tarde >= 0 && tarde < 2 * kMeiaTroca) {
            // At tarde 0.15 the old look is at half alpha; at 0.3 it is swapped while invisible,
            // and at 0.45 the new one is half back.
            if (climas_[i] != clima) alpha = 1 - tarde / kMeiaTroca;
            else if (tardio_[i]) alpha = (tarde - kMeiaTroca) / kMeiaTroca;
        }
        if (ot::Renderer* r = ot::rendererOf(s)) {
            ot::Color col = r->material.color;
            col.a = std::clamp(alpha, 0.0f, 1.0f);
            r->setColor(col);
        }
        vestir(i);
        const bool on = z >= road.z0() - antes && z <= road.z1();
        ot::setVisible(s, on);
        if (!on) continue;
        const std::size_t k = static_cast<std::size_t>(climas_[i] * tiposPorClima + tipos_[i]);
        const ot::Vec4 m = k < medidas.size() ? medidas[k] : ot::Vec4{1, 1, 7, 0};
        const scenery::NaEstrada c = road.at(z, lado * (m.z + m.w * lateral_[i]));
        const float f = larguraBase > 0 ? c.largura / larguraBase : 1.0f;
        // Raised by half its scaled height, so that its foot and not its middle meets the road.
        s->setPosition({c.p.x, c.p.y + 0.5f * m.y * f, z});
        s->setScale({m.x * f, m.y * f, 1});
    }
}
