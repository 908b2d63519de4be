#include "dashboard/FinalPainelPontos.hpp"

#include "dashboard/DigitDisplay.hpp"
#include "screens/TelaOptions.hpp"
#include "state/GameControles.hpp"

namespace {
// The text of v into s; an int's text fits the string's own buffer, so no allocation.
void setText(std::string& s, int v) {
    char buf[digits::kIntText];
    const int n = digits::formatInt(v, buf);
    s.assign(buf, static_cast<std::size_t>(n));
}
}  // namespace

void FinalPainelPontos::start() {
    // Room for any int's text from the first frame on.
    for (std::string* s : {&numPts, &numCars, &numFase, &numKmh}) s->reserve(digits::kIntText);
}

void FinalPainelPontos::update() {
    setText(numPts, GameControles::pontos);
    setText(numKmh, GameControles::maxKmh);
    setText(numCars, GameControles::cars);
    fasesBand = GameControles::numBand;
    setText(numFase, fasesBand);

    ot::Texture* unit = TelaOptions::Kmh ? txtKmh : txtMph;
    ot::Texture* length = TelaOptions::Kmh ? txtKm : txtMi;
    digits::setTexture(simbKm, unit);
    digits::setTexture(simbKm2, length ? length : unit);

    pos = digits::writeText(numPts, digKms, nPre);
    pos = digits::writeText(numKmh, digKmh, nPre);
    pos = digits::writeText(numFase, digFases, nPre);
    pos = digits::writeText(numCars, digCars, nPre);

    digits::setVisible(Simbolo, GameControles::fase > 6);
}

OT_COMPONENT(FinalPainelPontos)
