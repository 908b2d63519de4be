// The turn of a day, told: when a day is won and the next begins, a card says "DAY 2" and
// the new count of cars to overtake ("150 CARS"), for a few seconds, then fades. Its words
// and digits are separate pictures of one line's height, laid out centred line by line, so
// any day and any count read in both languages. A lost day shows nothing.
#pragma once

#include "platform/Component.hpp"

#include <vector>

class CarBehaviour;
class PistaLines;

class CartaoDia : public ot::ComponentT<CartaoDia> {
public:
    static constexpr const char* kType = "CartaoDia";

    CarBehaviour* carro = nullptr;  // its day number and cars still to pass
    PistaLines* pista = nullptr;
    ot::Node* placa = nullptr;  // the plate behind the words
    ot::Node* palavraDia = nullptr;  // "DAY" / "DIA"
    ot::Node* palavraCarros = nullptr;  // "CARS" / "CARROS"
    std::vector<ot::Node*> digitosDia;  // enough for the day number
    std::vector<ot::Node*> digitosCota;  // enough for the count
    std::vector<ot::Texture*> dia;  // English, Portuguese
    std::vector<ot::Texture*> carros;
    std::vector<ot::Texture*> digitos;  // 0 to 9
    float alturaLinha = 0.3f;  // a line's height where the card stands
    float entrelinha = 0.34f;  // from one line's middle to the next
    float duracao = 3.0f;  // seconds shown
    float surgir = 0.2f, sumir = 0.5f;  // of which the first fade in, the last fade out
    float tempo = 0;  // seconds shown so far
    bool mostrando = false;
    int diaMostrado = 0, cotaMostrada = 0;

    template <class V> void fields(V& v) {
        v("carro", carro);
        v("pista", pista);
        v("placa", placa);
        v("palavraDia", palavraDia);
        v("palavraCarros", palavraCarros);
        v("digitosDia", digitosDia);
        v("digitosCota", digitosCota);
        v("dia", dia);
        v("carros", carros);
        v("digitos", digitos);
        v("alturaLinha", alturaLinha);
        v("entrelinha", entrelinha);
        v("duracao", duracao);
        v("surgir", surgir);
        v("sumir", sumir);
        v("tempo", tempo);
        v("mostrando", mostrando);
        v("diaMostrado", diaMostrado);
        v("cotaMostrada", cotaMostrada);
    }

    void start() override;
    void update() override;

private:
    void mostrar(bool on);
    void arrumar(float alpha);  // lays the card out and sets its opacity
    int diaVisto_ = 0;
};
