// One piece of snow scenery (a figure or an igloo) made by CoisasNaPistaControl: it rides the
// strip on one side, grows as it comes nearer, and goes away when it reaches the near end at
// a crawl; faster, it wraps round to the far end and comes by again.
#pragma once

#include "platform/Component.hpp"

class CoisasNaPistaControl;

class CoisasNoCenario : public ot::ComponentT<CoisasNoCenario> {
public:
    static constexpr const char* kType = "CoisasNoCenario";

    CoisasNaPistaControl* coisasC = nullptr;  // set by the spawner
    ot::Node* coisa = nullptr;  // the visible model, scaled by depth
    float pos = 0;  // bar widths from the bar's centre; the sign picks the side
    float altura = 0;  // height above the bar
    float vel = 0;  // the track speed of this frame
    int n = 0;  // the bar it stands on

    template <class V> void fields(V& v) {
        v("coisasC", coisasC);
        v("coisa", coisa);
        v("pos", pos);
        v("altura", altura);
        v("vel", vel);
        v("n", n);
    }

    void start() override { shown_ = false; }  // a kept copy taken again is not shown yet
    void update() override;

    // The scale that the depth table gives at depth z; `keep` when z is 6 or more.
    static float scaleForDepth(float z, float keep);

private:
    void tamCoisa(float xT, float yT, float zT);
    bool shown_ = false;  // the model is shown once the object stands on its bar
};
