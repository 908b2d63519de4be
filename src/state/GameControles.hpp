// Process-wide settings and results that outlive scene loads. The settings the player
// changes are also kept between runs (state/Guardados).
#pragma once

#include "platform/Component.hpp"

#include <string>

class GameControles : public ot::ComponentT<GameControles> {
public:
    static constexpr const char* kType = "GameControles";

    static inline int cars = 0;
    static inline int pontos = 0;
    static inline int fase = 0;
    static inline int maxKmh = 0;
    static inline int numBand = 0;
    static inline float desFator = 2.6f;
    static inline float inerFator = 4.2f;
    static inline float musicVol = 0.52f;
    static inline float soundVol = 0.62f;
    static inline std::string strPts;
    static inline bool sairGame = false;
    static inline bool gamePausado = false;
    static inline bool Portugues = false;
    static inline bool Ingles = true;

    // The defaults in force at process start (tests start each case from them).
    static void resetDefaults();

    template <class V> static void globals(V& v) {
        v("cars", cars);
        v("pontos", pontos);
        v("fase", fase);
        v("maxKmh", maxKmh);
        v("numBand", numBand);
        v("desFator", desFator);
        v("inerFator", inerFator);
        v("musicVol", musicVol);
        v("soundVol", soundVol);
        v("strPts", strPts);
        v("sairGame", sairGame);
        v("gamePausado", gamePausado);
        v("Portugues", Portugues);
        v("Ingles", Ingles);
    }
};
