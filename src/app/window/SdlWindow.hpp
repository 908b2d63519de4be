// The game in a window: SDL2 window with an OpenGL 3.3 core context, SDL events into the
// engine's input model, game frames at a fixed 60 per second, one picture per refresh (vsync).
#pragma once

#include "platform/Input.hpp"

#include <functional>
#include <string>

namespace ot {

class Engine;
class Host;

struct WindowOptions {
    std::string title = "Overtake";
    int width = 1280, height = 720;  // window size in screen units (HiDPI: the drawable may be larger)
    bool fullscreen = false;  // borderless fullscreen at start (F11 or Alt+Enter toggles)
    bool placed = false;  // open at (x, y) when that is on a display; else centred
    int x = 0, y = 0;
    // The window as the player leaves it: its size and place in a window (kept while
    // fullscreen) and whether it is fullscreen. Called on every change.
    std::function<void(int x, int y, int width, int height, bool fullscreen)> geometryChanged;
    bool vsync = true;
    long maxFrames = 0;  // stop after this many game frames (0: run until quit)
    bool stats = false;  // print display and game frame rates once a second
    // Replay: when set, the player's input is ignored; each game frame this feeds the
    // recorded input of frame f into the engine's input model and returns the recorded
    // frame time (negative keeps the fixed step). The game's screen size then stays as the
    // recording set it.
    std::function<float(long frame, Input& input)> replay;
    // Called once the window shows its first picture, the scene's background colour, and
    // then before the first frame is drawn: work begun at the first may run until the second.
    std::function<void()> shown;
    std::function<void()> ready;
    // Before each game frame's input, with the host that runs it (not in a replay).
    std::function<void(Host&)> gameFrame;
};

// Runs the engine's current scene until the window closes or the game quits. Returns the
// exit status; 1 with a message in error when no window can be opened (no display).
int runWindowed(Engine& engine, const WindowOptions& options, std::string& error);

}  // namespace ot
