// The options screen: the speed unit choice and its selection marks.
#pragma once

#include "platform/Component.hpp"
#include "screens/ScreenUtil.hpp"
#include "state/SpeedUnit.hpp"

class InputController;

class TelaOptions : public ot::ComponentT<TelaOptions> {
public:
    static constexpr const char* kType = "TelaOptions";

    // Process-wide speed unit (kept in state/SpeedUnit.hpp): Kmh alone decides; Mph is
    // always its complement.
    static inline bool& Kmh = SpeedUnit::Kmh;
    static inline bool& Mph = SpeedUnit::Mph;

    ot::Renderer* KmhSelect = nullptr;
    ot::Renderer* MphSelect = nullptr;
    ot::Texture* Select = nullptr;
    ot::Texture* noSelect = nullptr;
    float valPosC = 0;

    template <class V> void fields(V& v) {
        v("KmhSelect", KmhSelect);
        v("MphSelect", MphSelect);
        v("Select", Select);
        v("noSelect", noSelect);
        v("valPosC", valPosC);
    }
    template <class M> static void messages(M& m) {
        m("KmPorHora", &TelaOptions::KmPorHora);
        m("MilhasPorHora", &TelaOptions::MilhasPorHora);
        m("Back", &TelaOptions::Back);
    }

    void KmPorHora();
    void MilhasPorHora();
    void Back();
    void start() override;
    void update() override;

private:
    // The arrows drive the test car here, so the menu is a ring reached with Tab and
    // Shift+Tab or the pad's shoulder buttons (or its d-pad up and down): the 3D buttons,
    // then the settings panel's controls, then back to driving.
    void focusRing();
    InputController* controller_ = nullptr;
    screens::BackKey back_;
};
