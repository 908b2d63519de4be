// A track on its own: the strip, the car node, the camera rig and the backdrop, with no car,
// dashboard or traffic components, so each test sees the track's own rules alone.
#pragma once

#include "cars/CarBehaviour.hpp"
#include "dashboard/PainelPontos.hpp"
#include "support/TestSupport.hpp"
#include "track/PistaLines.hpp"

#include <string>

namespace track_test {

// extraFields: more "field": value pairs for the PistaLines component, e.g. "\"posC\": 3".
inline std::string trackSceneText(const std::string& extraFields = "") {
    return std::string(R"({"objects": [
      {"name": "Pista", "audio": {"clip": "engine", "loop": true, "playOnStart": true, "pitch": 0.8},
       "components": [{"type": "PistaLines", "line": "Road/Bar{0..79}", "lineIni": "Road/LineIni",
         "car": "Car", "camMan": "CamMan", "movFundo": "Backdrop", "motorPara": "engine_stop")") +
           (extraFields.empty() ? "" : ", " + extraFields) + R"(}]},
      {"name": "Road", "children": [
        {"name": "LineIni", "position": [0, -1.8, -5.6]},
        {"name": "Bar{i}", "repeat": 80, "renderer": {"mesh": "plane"}}]},
      {"name": "Car", "position": [0, -1.6, -4]},
      {"name": "CamMan"},
      {"name": "Backdrop"}]})";
}

struct Track {
    std::unique_ptr<ot::Engine> e;
    PistaLines* pista = nullptr;
    ot::Node* car = nullptr;
    ot::Node* fundo = nullptr;
    ot::Node* camMan = nullptr;
};

// Loads the lone track and runs its first frame (start-up and one idle frame step).
inline Track loneTrack(const std::string& extraFields = "", bool firstFrame = true) {
    Track t;
    t.e = ot::test::makeEngine();
    ot::test::loadText(*t.e, trackSceneText(extraFields), "LoneTrack");
    t.pista = ot::test::find<PistaLines>(*t.e);
    t.car = &ot::test::object(*t.e, "Car").node;
    t.fundo = &ot::test::object(*t.e, "Backdrop").node;
    t.camMan = &ot::test::object(*t.e, "CamMan").node;
    if (firstFrame) ot::test::step(*t.e);
    return t;
}

// Holds the road at one curve level: target, stepping level and level all equal.
inline void holdLevel(PistaLines& p, int level) {
    p.pntCurvas = p.p1 = p.posC = level;
    p.timeRnd = 1000;  // no new curve choice during the test
}

}  // namespace track_test
