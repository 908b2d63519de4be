// The player's records, kept between runs: the best odometer distance, the highest day
// reached and the highest top speed (with the unit it was shown in), each with its date.
// Raised at the end of every race (never by the demo race).
#pragma once

#include <string>

namespace ot {
class Engine;
}

class Recordes {
public:
    static inline int distancia = 0;
    static inline std::string dataDistancia;
    static inline int dia = 0;
    static inline std::string dataDia;
    static inline int velocidade = 0;
    static inline bool velocidadeKmh = true;  // the unit the top speed was shown in
    static inline std::string dataVelocidade;

    // What the last race beat, for the game-over screen: any record, and each one.
    static inline bool novoRecorde = false;
    static inline bool novaDistancia = false;
    static inline bool novoDia = false;
    static inline bool novaVelocidade = false;
    // The records as they stood before the last race raised them, and the day it reached.
    static inline int antesDistancia = 0;
    static inline int antesDia = 0;
    static inline int antesVelocidade = 0;
    static inline bool antesVelocidadeKmh = true;
    static inline int diaDaCorrida = 0;
    // The unit in force when the dashboard last raised the process-wide top speed.
    static inline bool maxKmhEmKmh = true;
    // Set while a race runs unattended (the demo): it never counts.
    static inline bool (*corridaDemo)() = nullptr;

    static void resetDefaults();

    // End of a race: the published results raise the records (a lost race has already
    // counted the day after the failed one). Saves them when one was beaten. Returns
    // whether one was.
    static bool fimDaCorrida(ot::Engine& engine, bool perdida);

    // Today as YYYY-MM-DD; tests may fix it.
    static inline std::string (*hoje)() = nullptr;
};
