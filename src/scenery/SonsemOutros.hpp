// The race music: one of seven pieces by day, on this object's audio source, started again
// whenever a piece ends, silent for good once the race is lost, at the global music volume.
#pragma once

#include "platform/Component.hpp"

class CarBehaviour;
class PistaLines;

class SonsemOutros : public ot::ComponentT<SonsemOutros> {
public:
    static constexpr const char* kType = "SonsemOutros";

    CarBehaviour* car = nullptr;
    PistaLines* pista = nullptr;
    ot::SoundClip* Music1 = nullptr;
    ot::SoundClip* Music2 = nullptr;
    ot::SoundClip* Music3 = nullptr;
    ot::SoundClip* Music4 = nullptr;
    ot::SoundClip* Music5 = nullptr;
    ot::SoundClip* Music6 = nullptr;
    ot::SoundClip* Music7 = nullptr;

    template <class V> void fields(V& v) {
        v("car", car);
        v("pista", pista);
        v("Music1", Music1);
        v("Music2", Music2);
        v("Music3", Music3);
        v("Music4", Music4);
        v("Music5", Music5);
        v("Music6", Music6);
        v("Music7", Music7);
    }

    void start() override;
    void update() override;

    // The piece of day d (1 to 21); nullptr for any other day, which keeps the clip playing.
    ot::SoundClip* musicOfDay(int d) const;
};
