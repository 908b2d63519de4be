/*
 * Shows a two-line card, a word and a number on each line, whenever the car's nFase rises during
 * play. update notices the rise, copies the numbers to show and runs the card's clock; while the
 * card is up it calls arrumar each frame to lay out the pieces and fade them. mostrar switches the
 * plate and words, while the digit nodes are left to arrumar, which knows how many are needed.
 */
#include "scenery/CartaoDia.hpp"

#include "cars/CarBehaviour.hpp"
#include "platform/Assets.hpp"
#include "platform/Verbs.hpp"
#include "state/GameControles.hpp"
#include "track/PistaLines.hpp"

#include <algorithm>
#include <cstdio>

OT_COMPONENT(CartaoDia)

namespace {
// Width over height; 1 for a missing picture or one whose size is unknown, so the layout never
// divides by zero.
float aspect(ot::Texture* t) {
    if (!t) return 1;
    if (!t->probed) t->probe();
    return t->width > 0 && t->height > 0 ? static_cast<float>(t->width) / static_cast<float>(t->height) : 1;
}

void tint(ot::Node* n, float alpha) {
    if (ot::Renderer* r = ot::rendererOf(n)) {
        ot::Color c = r->material.color;
        c.a = alpha;
        r->setColor(c);
    }
}
}  // namespace

void CartaoDia::start() {
    // The pictures' sizes are read now, not in the frame the card first shows.
    for (const auto* list : {&dia, &carros, &digitos})
        for (ot::Texture* t : *list) aspect(t);
    // Starting from the current value keeps the card from appearing for the phase already running.
    diaVisto_ = carro ? carro->nFase : 1;
    mostrar(mostrando);
}

void CartaoDia::mostrar(bool on) {
    for (ot::Node* n : {placa, palavraDia, palavraCarros}) ot::setVisible(n, on);
    for (ot::Node* n : digitosDia) ot::setVisible(n, false);
    for (ot::Node* n : digitosCota) ot::setVisible(n, false);
}

void CartaoDia::arrumar(float alpha) {
    const int lang = GameControles::Ingles ? 0 : 1;
    ot::Texture* wDia = ot::pick(dia, lang);
    ot::Texture* wCarros = ot::pick(carros, lang);
    ot::setTexture(palavraDia, wDia);
    ot::setTexture(palavraCarros, wCarros);
    const float h = alturaLinha;
    // One line: its pieces side by side, centred; numbers are written into the digit nodes.
    auto line = [&](float y, ot::Node* word, ot::Texture* wordTex, bool wordFirst, std::vector<ot::Node*>& slots,
                    int number) {
        char text[16];
        // A minus sign would break the digit lookup below, which takes each character as an index
        // from '0', so negatives become 0.
        std::snprintf(text, sizeof text, "%d", std::max(0, number));
        const int nd = std::min<int>(static_cast<int>(std::char_traits<char>::length(text)), static_cast<int>(slots.size()));
        const float wWord = h * aspect(wordTex);
        const float wDigit = h * aspect(ot::pick(digitos, 0));
        const float gap = h * 0.25f;
        // With h 1, a word of aspect 3 and two digits of aspect 0.5, total is 4.25: x starts at
        // -2.125, the word is centred at -0.625 and the digits at 1.375 and 1.875.
        const float total = wWord + gap + wDigit * static_cast<float>(nd);
        float x = -total / 2;
        auto put = [&](ot::Node* n, float w) {
            if (!n) return;
            n->setLocalPosition({x + w / 2, y, n->localPosition().z});
            n->setScale({w, h, 1});
            x += w;
        };
        auto digits = [&] {
            for (std::size_t i = 0; i < slots.size(); ++i) {
                const bool on = static_cast<int>(i) < nd;
                ot::setVisible(slots[i], on && alpha > 0);
                if (!on) continue;
                ot::setTexture(slots[i], ot::pick(digitos, text[i] - '0'));
                put(slots[i], wDigit);
                tint(slots[i], alpha);
            }
        };
        if (wordFirst) {
            put(word, wWord);
            x += gap;
            digits();
        } else {
            digits();
            x += gap;
            put(word, wWord);
        }
        tint(word, alpha);
        return total;
    };
    const float a = line(entrelinha / 2, palavraDia, wDia, true, digitosDia, diaMostrado);
    const float b = line(-entrelinha / 2, palavraCarros, wCarros, false, digitosCota, cotaMostrada);
    if (placa) {
        // The lines' centres lie entrelinha apart, so this leaves a quarter of h above and below
        // the text and 0.6 h at each side of the wider line.
        placa->setScale({std::max(a, b) + h * 1.2f, entrelinha + h * 1.5f, 1});
        tint(placa, alpha);
    }
}

void CartaoDia::update() {
    if (!carro) return;
    if (carro->nFase > diaVisto_ && !(pista && pista->gameOver)) {
        mostrando = true;
        tempo = 0;
        diaMostrado = carro->nFase;
        cotaMostrada = carro->nCars;
        mostrar(true);
    }
    // Updated even when no card was started, so a rise during game over is not announced later.
    diaVisto_ = carro->nFase;
    if (!mostrando) return;
    if (!GameControles::gamePausado) tempo += deltaTime();
    // The lower ramp wins. With surgir and sumir 0.5 and duracao 3, alpha is 0.5 at both 0.25 and
    // 2.75; a zero ramp time means no fade at that end.
    const float in = surgir > 0 ? tempo / surgir : 1, out = sumir > 0 ? (duracao - tempo) / sumir : 1;
    const float alpha = std::clamp(std::min(in, out), 0.0f, 1.0f);
    if (tempo >= duracao) {
        mostrando = false;
        mostrar(false);
        return;
    }
    arrumar(alpha);
}
