// The credits: three picture strips scroll upward in an endless loop (the credits text in
// the current language, a random picture above it, pictures in turn below it), a car rocks
// back and forth with its wheels spinning, and a back button returns to the menu.
#pragma once

#include "platform/Component.hpp"
#include "screens/ScreenUtil.hpp"

#include <vector>

class TelaCreditos : public ot::ComponentT<TelaCreditos> {
public:
    static constexpr const char* kType = "TelaCreditos";

    ot::Node* dizeres = nullptr;  // the credits strip
    ot::Node* dizerUP = nullptr;  // strip above: random picture
    ot::Node* dizerBot = nullptr;  // strip below: pictures in turn
    ot::Node* rodasF = nullptr;
    ot::Node* rodasTD = nullptr;
    ot::Node* rodasTE = nullptr;
    ot::Node* car = nullptr;
    ot::Node* fundoTela = nullptr;
    ot::Node* btBack = nullptr;
    ot::Node* btVoltar = nullptr;
    std::vector<ot::Texture*> dizerUp;  // pictures of dizerUP (8)
    std::vector<ot::Texture*> dizerBt;  // pictures of dizerBot (4)
    std::vector<ot::Texture*> txtFundo;
    std::vector<ot::Texture*> txtDizeres;
    float posY1 = 0;
    float posY2 = 0;
    float posY3 = 0;
    int x = 0;
    int l = 0;
    bool carVai = false;

    template <class V> void fields(V& v) {
        v("dizeres", dizeres);
        v("dizerUP", dizerUP);
        v("dizerBot", dizerBot);
        v("rodasF", rodasF);
        v("rodasTD", rodasTD);
        v("rodasTE", rodasTE);
        v("car", car);
        v("fundoTela", fundoTela);
        v("btBack", btBack);
        v("btVoltar", btVoltar);
        v("dizerUp", dizerUp);
        v("dizerBt", dizerBt);
        v("txtFundo", txtFundo);
        v("txtDizeres", txtDizeres);
        v("posY1", posY1);
        v("posY2", posY2);
        v("posY3", posY3);
        v("x", x);
        v("l", l);
        v("carVai", carVai);
    }
    template <class M> static void messages(M& m) { m("Back", &TelaCreditos::Back); }

    void Back();
    void start() override;
    void update() override;

private:
    screens::BackKey back_;
};
