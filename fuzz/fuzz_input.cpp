// Fuzzes the input script parser and feeds what it accepts into the input model.
#include "app/InputScript.hpp"

#include <cstdint>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        auto script = ot::InputScript::parse(text);
        ot::Input in;
        for (auto& [frame, events] : script.events()) {
            script.apply(frame, in);
            in.finishEvents();
            volatile size_t n = in.touches().size();
            (void)n;
            in.endFrame();
        }
    } catch (const std::runtime_error&) {}
    return 0;
}
