// The board of the day's race: today's best runs, the player's own rank, the name the
// runs go under, a button that starts today's race, and one on each row that shows that
// run. All words come from the game or, for names, from the board as plain text.
#pragma once

#include "platform/Component.hpp"
#include "platform/Gui.hpp"
#include "screens/ScreenUtil.hpp"
#include "state/DailyState.hpp"

#include <string>
#include <vector>

class TelaBoard : public ot::ComponentT<TelaBoard> {
public:
    static constexpr const char* kType = "TelaBoard";

    ot::Node* fundoTela = nullptr;  // background picture
    std::vector<ot::Texture*> txtFundo;  // by language: 0 English, 1 Portuguese

    template <class V> void fields(V& v) {
        v("fundoTela", fundoTela);
        v("txtFundo", txtFundo);
    }
    template <class M> static void messages(M& m) {
        m("Back", &TelaBoard::Back);
        m("Race", &TelaBoard::Race);
    }

    void Back();
    void Race();
    void start() override;
    void update() override;
    void onGui() override;

    // The words of the screen in a language (0 English, 1 Portuguese), for tests too.
    static std::string statusLine(int language);
    static std::string rowText(const BoardRow& row, int language);

private:
    ot::GuiNav keys() const;
    screens::BackKey back_;
    float refreshIn_ = 0;
    std::string name_;
    bool editing_ = false;
};
