// A stand-alone text field that reports every edit in the debug log.
#pragma once

#include "platform/Component.hpp"

#include <string>

class testeGUI : public ot::ComponentT<testeGUI> {
public:
    static constexpr const char* kType = "testeGUI";
    static constexpr int kMaxLength = 25;

    std::string stringToEdit = "Modify me.";

    template <class V> void fields(V& v) { v("stringToEdit", stringToEdit); }

    void onGui() override;
};
