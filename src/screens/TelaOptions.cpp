#include "screens/TelaOptions.hpp"

#include "input/InputController.hpp"
#include "platform/Engine.hpp"
#include "platform/Gui.hpp"
#include "platform/Scene.hpp"
#include "state/GameControles.hpp"
#include "state/Guardados.hpp"

#include <algorithm>

void TelaOptions::KmPorHora() {
    Kmh = true;
    Mph = false;
}

void TelaOptions::MilhasPorHora() {
    Kmh = false;
    Mph = true;
}

void TelaOptions::Back() {
    // Leaving the screen keeps what was set on it.
    guardados::saveSettings(engine());
    loadScene("TelaPlay");
}

void TelaOptions::start() {
    if (ot::Scene* scene = object().scene())
        scene->visit([&](ot::SceneObject& o) {
            if (!controller_) controller_ = o.get<InputController>();
        });
    if (controller_) controller_->arrowsMoveHighlight = false;
}

void TelaOptions::focusRing() {
    ot::Input& in = engine().input;
    ot::Gui& g = gui();
    const bool shift = in.key(ot::Key::LShift) || in.key(ot::Key::RShift);
    // The d-pad's up and down drive nothing, so a pad moves through the ring with them too.
    const bool fwd = (in.keyDown(ot::Key::Tab) && !shift) || in.physicalDown(ot::Key::PadRightShoulder) ||
                     in.physicalDown(ot::Key::PadDown);
    const bool bwd = (in.keyDown(ot::Key::Tab) && shift) || in.physicalDown(ot::Key::PadLeftShoulder) ||
                     in.physicalDown(ot::Key::PadUp);
    const int buttons = controller_ ? static_cast<int>(controller_->buttons().size()) : 0;
    const int size = buttons + g.focusableCount();
    // A click or a tap anywhere hands the screen back to the pointer and the keys to driving.
    if (in.pointerPressed()) {
        if (controller_) controller_->setHighlight(nullptr);
        g.setFocus(-1);
    }
    int at = -1;  // -1: driving
    if (controller_ && controller_->highlighted()) {
        const auto& b = controller_->buttons();
        at = static_cast<int>(std::find(b.begin(), b.end(), controller_->highlighted()) - b.begin());
    } else if (g.focus() >= 0) {
        at = buttons + g.focus();
    }
    if (size > 0 && (fwd || bwd)) {
        if (fwd) at = at + 1 >= size ? -1 : at + 1;
        else at = at < 0 ? size - 1 : at - 1;
        if (controller_)
            controller_->setHighlight(at >= 0 && at < buttons ? controller_->buttons()[static_cast<size_t>(at)]
                                                              : nullptr);
        g.setFocus(at >= buttons ? at - buttons : -1);
    }
    // While something has the focus, the keys that work it stop driving the car.
    const bool focused = at >= 0;
    for (ot::Key k : {ot::Key::Left, ot::Key::Right, ot::Key::PadLeft, ot::Key::PadRight, ot::Key::PadA})
        in.lendToMenu(k, focused);
}

void TelaOptions::update() {
    if (back_.pressed(input())) {
        Back();
        return;
    }
    focusRing();
    if (Kmh) {
        if (KmhSelect) KmhSelect->setTexture(Select);
        if (MphSelect) MphSelect->setTexture(noSelect);
    } else {
        if (MphSelect) MphSelect->setTexture(Select);
        if (KmhSelect) KmhSelect->setTexture(noSelect);
    }
    if (object().audio) object().audio->volume = GameControles::musicVol;
}

OT_COMPONENT(TelaOptions)
