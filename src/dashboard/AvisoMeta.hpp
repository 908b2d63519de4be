// The goal of a day, told once: at the start of the player's first race of the session (the
// menu's demo does not count) a card says how many cars to overtake before the day ends, for
// a few seconds, then fades away. It sits high between the dashboard's panels, clear of the
// road and of the controls hint below it.
#pragma once

#include "platform/Component.hpp"

class AvisoMeta : public ot::ComponentT<AvisoMeta> {
public:
    static constexpr const char* kType = "AvisoMeta";

    ot::Node* cartao = nullptr;  // the card (its picture follows the language elsewhere)
    float duracao = 4.5f;  // seconds on screen
    float sumir = 0.6f;  // of which the last ones fade out
    float tempo = 0;  // seconds shown so far

    // Whether the card has been shown in this session (the process).
    static inline bool vista = false;

    template <class V> void fields(V& v) {
        v("cartao", cartao);
        v("duracao", duracao);
        v("sumir", sumir);
        v("tempo", tempo);
    }

    void start() override;
    void update() override;

private:
    bool showing_ = false;
};
