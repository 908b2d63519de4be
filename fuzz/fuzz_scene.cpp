// Fuzzes the scene loader with arbitrary scene text: it must fail with SceneError, never crash.
#include "platform/Engine.hpp"
#include "platform/SceneLoader.hpp"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static ot::Engine engine(OT_FUZZ_DATA_DIR);
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        auto scene = ot::loadSceneFromText(engine, "Fuzz", text, "scenes/Fuzz.json");
        // Observable result so the optimiser keeps the work.
        volatile int n = scene->liveObjects();
        (void)n;
    } catch (const ot::SceneError&) {}
    return 0;
}
