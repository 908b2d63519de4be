// The player's car lights up at night like the traffic does: tail lamps with their glow and
// a beam on the road ahead, in the night phases 13 to 15 only.
#pragma once

#include "platform/Component.hpp"

#include <vector>

class PistaLines;

class LuzesNoite : public ot::ComponentT<LuzesNoite> {
public:
    static constexpr const char* kType = "LuzesNoite";

    PistaLines* pista = nullptr;
    std::vector<ot::Node*> luzes;

    template <class V> void fields(V& v) {
        v("pista", pista);
        v("luzes", luzes);
    }

    void start() override { update(); }
    void update() override;
};
