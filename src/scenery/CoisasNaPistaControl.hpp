// The snow scenery spawner: during phase 3 a figure every 9 s and an igloo every 16 s of time
// spent in that phase, each made at the far end of the strip.
#pragma once

#include "platform/Component.hpp"

class PistaLines;

class CoisasNaPistaControl : public ot::ComponentT<CoisasNaPistaControl> {
public:
    static constexpr const char* kType = "CoisasNaPistaControl";
    static constexpr int kSpawnBar = 78;

    PistaLines* pista = nullptr;
    ot::SceneObject* prefBoneco = nullptr;  // figure template, carries CoisasNoCenario
    ot::SceneObject* prefIglu = nullptr;  // igloo template, carries CoisasNoCenario
    float timeInstBoneco = 0;
    float timeInstIglu = 0;

    template <class V> void fields(V& v) {
        v("pista", pista);
        v("prefBoneco", prefBoneco);
        v("prefIglu", prefIglu);
        v("timeInstBoneco", timeInstBoneco);
        v("timeInstIglu", timeInstIglu);
    }

    void update() override;

private:
    void InstanciaCoisa(ot::SceneObject* molde, int local);
};
