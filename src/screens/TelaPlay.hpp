// The main menu: background and four 3D buttons in the current language, and the hub of the
// scene flow. Its operations are reached only through the buttons' messages.
#pragma once

#include "platform/Component.hpp"
#include "platform/Math.hpp"
#include "screens/ScreenUtil.hpp"

#include <vector>

class TelaPlay : public ot::ComponentT<TelaPlay> {
public:
    static constexpr const char* kType = "TelaPlay";

    ot::Renderer* fundoTela = nullptr;  // background picture
    ot::Node* btPlay = nullptr;
    ot::Node* btExit = nullptr;
    ot::Node* btCredits = nullptr;
    ot::Node* btOptions = nullptr;
    ot::Node* btJogar = nullptr;
    ot::Node* btSair = nullptr;
    ot::Node* btCreditos = nullptr;
    ot::Node* btOpcoes = nullptr;
    ot::Node* btDaily = nullptr;  // the day's race (and its board), by language
    ot::Node* btDiaria = nullptr;
    std::vector<ot::Texture*> txtFundo;  // by language: 0 English, 1 Portuguese
    int l = 0;
    // The question EXIT asks before the game ends, and its two answers, by language.
    std::vector<ot::Texture*> labSair;
    std::vector<ot::Texture*> btnSairSim;
    std::vector<ot::Texture*> btnSairNao;

    template <class V> void fields(V& v) {
        v("fundoTela", fundoTela);
        v("btPlay", btPlay);
        v("btExit", btExit);
        v("btCredits", btCredits);
        v("btOptions", btOptions);
        v("btJogar", btJogar);
        v("btSair", btSair);
        v("btCreditos", btCreditos);
        v("btOpcoes", btOpcoes);
        v("btDaily", btDaily);
        v("btDiaria", btDiaria);
        v("txtFundo", txtFundo);
        v("l", l);
        v("labSair", labSair);
        v("btnSairSim", btnSairSim);
        v("btnSairNao", btnSairNao);
    }
    template <class M> static void messages(M& m) {
        m("Play", &TelaPlay::Play);
        m("Options", &TelaPlay::Options);
        m("Creditos", &TelaPlay::Creditos);
        m("Exit", &TelaPlay::Exit);
        m("Daily", &TelaPlay::Daily);
    }

    void Play();
    void Options();
    void Creditos();
    void Exit();
    void Daily();
    void start() override;
    void update() override;
    void onGui() override;
    // EXIT asked whether to quit and waits for the answer.
    bool asking() const { return asking_; }

private:
    void switchButtons(bool on);
    void leave();
    bool asking_ = false;
    screens::BackKey back_;
    // Seconds without any input; a quiet menu starts the demo race.
    float idle_ = 0;
    ot::Vec2 lastPointer_{0};
    bool first_ = true;
};
