// The day's remaining time as a quiet bar on the dashboard: it shrinks from the right as the
// phase clock runs and turns warm in the last phases, when the warning blink starts.
#pragma once

#include "platform/Component.hpp"

class PistaLines;

class RelogioDia : public ot::ComponentT<RelogioDia> {
public:
    static constexpr const char* kType = "RelogioDia";

    PistaLines* pista = nullptr;
    ot::Node* barra = nullptr;  // the fill; its left end stays put
    ot::Node* fundo = nullptr;  // the bar's track; the fill starts `margem` in from its left edge
    float margem = 0.02f;
    float largura = 1;  // the fill's full width (its x scale)
    ot::Vec4 cor{1, 1, 1, 0.6f};  // colour while time is plenty
    ot::Vec4 corFim{1, 0.45f, 0.2f, 0.85f};  // in the day's last two phases
    float restante = 1;  // share of the day left, 1 to 0

    template <class V> void fields(V& v) {
        v("pista", pista);
        v("barra", barra);
        v("fundo", fundo);
        v("margem", margem);
        v("largura", largura);
        v("cor", cor);
        v("corFim", corFim);
        v("restante", restante);
    }

    void start() override;
    void update() override;

    // Seconds of running clock left in the day at phase `cenario` with `countdown` seconds
    // left in it (phase 0, between days, counts as a fresh day).
    static float secondsLeft(int cenario, float countdown);
    static constexpr float kDaySeconds = 236;

private:
    ot::Vec3 left_{0};  // the fill's left end in its parent's frame
    // The scene's sizes: the dashboard may lay the track out larger, and the fill grows with it.
    float fundoW0_ = 0, barraH0_ = 0, barraDy0_ = 0;
};
