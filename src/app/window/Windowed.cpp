// The game in a window: SDL window with GL, OpenAL sound (or silence without a device).
#include "app/App.hpp"
#include "platform/Engine.hpp"
#include "platform/SceneLoader.hpp"

#include <iostream>

#if __has_include("platform/sdl/SdlApp.hpp")
#include "platform/sdl/SdlApp.hpp"
#define OT_HAVE_WINDOW 1
#endif

namespace ot {

int runWindowedApp(Engine& engine, const Options& opt) {
#ifdef OT_HAVE_WINDOW
    (void)engine;
    (void)opt;
    std::cerr << "overtake: window backend not wired yet\n";
    return 1;
#else
    (void)engine;
    (void)opt;
    std::cerr << "overtake: this build has no window support\n";
    return 1;
#endif
}

}  // namespace ot
