// The engine's life at a steady speed: a second layer on its own audio source, the intake
// and exhaust under load, that follows the engine's pitch with a slow, slight waver of its
// own and grows with the throttle. The engine's own source and its pitch, which the track
// sets, are left as they are; the layer fades out when the engine stops.
#pragma once

#include "platform/Component.hpp"

class PistaLines;

class MotorVivo : public ot::ComponentT<MotorVivo> {
public:
    static constexpr const char* kType = "MotorVivo";

    PistaLines* pista = nullptr;
    float cheio = 0.55f;  // the layer's volume under full throttle, as a share of the sound volume
    float vazio = 0.18f;  // its volume with the throttle closed
    float subida = 0.12f;  // seconds the load takes to follow the throttle
    float oscilacao = 0.012f;  // the waver of its pitch, as a share of the engine's
    float carga = 0;  // the engine's load, 0 to 1, as heard

    template <class V> void fields(V& v) {
        v("pista", pista);
        v("cheio", cheio);
        v("vazio", vazio);
        v("subida", subida);
        v("oscilacao", oscilacao);
        v("carga", carga);
    }

    void update() override;

private:
    float tempo_ = 0;
    float velo_ = 0;
    float fade_ = 0;
};
