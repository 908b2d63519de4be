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

    // The results a race publishes (what the dashboards and the game-over screen show), kept
    // aside while a race that is not the player's runs (the demo, a shown run) and put back
    // after it.
    struct Results {
        int cars = 0, pontos = 0, fase = 0, maxKmh = 0, numBand = 0;
        std::string strPts;

        static Results now() {
            return {GameControles::cars,   GameControles::pontos,  GameControles::fase,
                    GameControles::maxKmh, GameControles::numBand, GameControles::strPts};
        }
        void putBack() const {
            GameControles::cars = cars;
            GameControles::pontos = pontos;
            GameControles::fase = fase;
            GameControles::maxKmh = maxKmh;
            GameControles::numBand = numBand;
            GameControles::strPts = strPts;
        }
    };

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
