// The game-over screen: after a race it shows the results, a button that starts the next race
// at once and one back to the menu; when the player chose to leave it shows only a quit
// button. The variant is fixed on start.
#pragma once

#include "platform/Component.hpp"
#include "screens/ScreenUtil.hpp"

#include <string>
#include <vector>

class TelaGameOver : public ot::ComponentT<TelaGameOver> {
public:
    static constexpr const char* kType = "TelaGameOver";

    // The race's results as they were on arrival (the results panel reads the globals).
    int cars = 0;
    int pontos = 0;
    int fase = 0;
    int kmh = 0;
    std::string strPts;
    ot::Node* fundoTela = nullptr;
    ot::Node* maxVelo = nullptr;  // maximum-speed caption
    ot::Node* btMain = nullptr;
    ot::Node* btExit = nullptr;
    ot::Node* btSair = nullptr;
    ot::Node* btMenu = nullptr;
    ot::Node* btAgain = nullptr;  // English play-again button, after a race only
    ot::Node* btDeNovo = nullptr;  // Portuguese play-again button
    // By variant: 0 English after a race, 1 Portuguese after a race, 2 and 3 the same leaving.
    std::vector<ot::Texture*> txtMaxVelo;
    std::vector<ot::Texture*> txtFundo;
    int l = 0;

    template <class V> void fields(V& v) {
        v("cars", cars);
        v("pontos", pontos);
        v("fase", fase);
        v("kmh", kmh);
        v("strPts", strPts);
        v("fundoTela", fundoTela);
        v("maxVelo", maxVelo);
        v("btMain", btMain);
        v("btExit", btExit);
        v("btSair", btSair);
        v("btMenu", btMenu);
        v("btAgain", btAgain);
        v("btDeNovo", btDeNovo);
        v("txtMaxVelo", txtMaxVelo);
        v("txtFundo", txtFundo);
        v("l", l);
    }
    template <class M> static void messages(M& m) {
        m("Menu", &TelaGameOver::Menu);
        m("Exit", &TelaGameOver::Exit);
        m("PlayAgain", &TelaGameOver::PlayAgain);
    }

    void Menu();
    void PlayAgain();
    void Exit();
    void start() override;
    void update() override;

private:
    screens::BackKey back_;
};
