// The race traffic spawner: the day table, new opponents ahead of a fast player and behind a
// slow one, the count of cars behind, and the hub every opponent reads (track, player car,
// dashboard, traffic speed, passing sounds, the audio source they play them on).
#pragma once

#include "platform/Component.hpp"

class PistaLines;
class PainelPontos;
class CarBehaviour;
class CarOponent;
class CenariosProgs;

class CarControles : public ot::ComponentT<CarControles> {
public:
    static constexpr const char* kType = "CarControles";

    CarBehaviour* car = nullptr;
    PistaLines* pista = nullptr;
    CenariosProgs* cenaPro = nullptr;  // kept for the scene; no step uses it
    PainelPontos* painel = nullptr;
    ot::SceneObject* moldeOpCar = nullptr;
    ot::SoundClip* ultraPassa = nullptr;
    ot::SoundClip* retroPassa = nullptr;
    float timeSpawCar = 0;
    float timeInstance = 1;
    float carRangV1 = 0;
    float carRangV2 = 0;
    float valMult = 4.6f;
    float valMultR = 5;
    int Fase = 0;

    template <class V> void fields(V& v) {
        v("car", car);
        v("pista", pista);
        v("cenaPro", cenaPro);
        v("painel", painel);
        v("moldeOpCar", moldeOpCar);
        v("ultraPassa", ultraPassa);
        v("retroPassa", retroPassa);
        v("timeSpawCar", timeSpawCar);
        v("timeInstance", timeInstance);
        v("carRangV1", carRangV1);
        v("carRangV2", carRangV2);
        v("valMult", valMult);
        v("valMultR", valMultR);
        v("Fase", Fase);
    }

    void update() override;

    // One row of the day table.
    struct DayRow {
        int maxCars;
        float timeInstance, carRangV1, carRangV2, valMult, valMultR;
    };
    // The row of day nFase, or null for days without a row (0, 19 and above).
    static const DayRow* dayRow(int nFase);

private:
    CarOponent* InstanciCar(float local);
};
