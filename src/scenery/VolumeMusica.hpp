// A piece of music that follows the player's music volume, on a screen whose own component
// does not set it (the intro's piece): its audio source's volume is the music volume times
// `parte` every frame, from the first.
#pragma once

#include "platform/Component.hpp"

class VolumeMusica : public ot::ComponentT<VolumeMusica> {
public:
    static constexpr const char* kType = "VolumeMusica";

    float parte = 1;  // share of the music volume

    template <class V> void fields(V& v) { v("parte", parte); }

    void start() override { update(); }
    void update() override;
};
