#!/usr/bin/env python3
"""The layer check catches each kind of include that breaks the layers, and passes a tree
that keeps them: a small tree of one file per layer, one planted include at a time."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "..", "tools", "layers", "check_layers.py")

# A tree that keeps every rule: what each layer may include.
CLEAN = {
    "platform/Node.hpp": ['#include <vector>', '#include "Math.hpp"'],
    "platform/Math.hpp": ['#include <glm/glm.hpp>'],
    "platform/Gui.cpp": ['#include <imgui.h>', '#include "platform/Node.hpp"'],
    "platform/gl/GlRenderer.cpp": ['#include <GL/glcorearb.h>', '#include "../Node.hpp"'],
    "platform/al/OpenAL.cpp": ['#include <AL/al.h>'],
    "state/Recordes.hpp": ['#include "platform/Node.hpp"'],
    "input/TouchRegions.cpp": ['#include "input/TouchRegions.hpp"', '#include "platform/Node.hpp"'],
    "input/TouchRegions.hpp": [],
    "cars/TouchButton.cpp": ['#include "input/TouchRegions.hpp"', '#include "state/Recordes.hpp"'],
    "screens/TelaPlay.cpp": ['#include "state/Recordes.hpp"', '#include "input/TouchRegions.hpp"'],
    "autopilot/Demo.cpp": ['#include "screens/TelaPlay.hpp"'],
    "app/window/Window.cpp": ['#include <SDL.h>', '#include "autopilot/Demo.hpp"', '#include "platform/gl/Gl.hpp"'],
    "app/Host.hpp": ['#include "platform/Node.hpp"'],
    "app/daily/RunTally.cpp": ['#include "app/Host.hpp"', '#include "cars/TouchButton.hpp"', '#include <curl/curl.h>'],
    "app/daily/DailyHost.hpp": ['#include "app/Host.hpp"'],
    "app/web/WebMain.cpp": ['#include <emscripten.h>', '#include "app/daily/DailyHost.hpp"'],
    "board/Server.cpp": ['#include "app/Host.hpp"', '#include "app/daily/RunTally.hpp"', '#include <httplib.h>'],
    "main.cpp": ['#include "app/App.hpp"'],
}

# (file, planted include, a word of the fault's message)
PLANTED = [
    ("platform/Node.hpp", '#include "screens/TelaPlay.hpp"', "engine includes nothing of the game"),
    ("platform/gl/GlRenderer.cpp", '#include "cars/CarCore.hpp"', "engine includes nothing of the game"),
    ("platform/Node.hpp", '#include "app/Host.hpp"', "engine includes nothing of the game"),
    ("platform/Math.hpp", '#include <SDL.h>', "engine core includes no SDL"),
    ("platform/Math.hpp", '#include "gl/Gl.hpp"', "engine core includes no backend"),
    ("cars/TouchButton.cpp", '#include <GL/glcorearb.h>', "game code includes no GL"),
    ("scenery/Sky.cpp", '#include <AL/alext.h>', "game code includes no AL"),
    ("dashboard/Hud.cpp", '#include <imgui.h>', "game code includes no ImGui"),
    ("screens/TelaPlay.cpp", '#include <SDL2/SDL_events.h>', "game code includes no SDL"),
    ("screens/TelaPlay.cpp", '#include "platform/sdl/SdlInput.hpp"', "only the engine's API"),
    ("track/PistaLines.cpp", '#include "app/Host.hpp"', "only the engine's API"),
    ("screens/TelaPlay.cpp", '#include "autopilot/Demo.hpp"', "screens never include the autopilot"),
    ("state/Guardados.cpp", '#include "screens/TelaOptions.hpp"', "state includes only the engine and state"),
    ("state/Guardados.cpp", '#include "dashboard/AvisoMeta.hpp"', "state includes only the engine and state"),
    ("input/TouchRegions.cpp", '#include "track/PistaLines.hpp"', "input includes only the engine and input"),
    ("scenery/MarcasPista.cpp", '#include "options_drive/OptPistaLines.hpp"', "scenery never includes"),
    ("board/Server.cpp", '#include <AL/al.h>', "board includes no AL"),
    ("board/Store.cpp", '#include <SDL.h>', "board includes no SDL"),
    ("board/Store.cpp", '#include "app/window/Window.hpp"', "no backend and no window"),
    ("board/Store.cpp", '#include "platform/gl/Offscreen.hpp"', "no backend and no window"),
    ("board/Store.cpp", '#include "app/headless/Headless.hpp"', "no window, headless"),
    ("board/Verify.cpp", '#include "app/daily/DailyHost.hpp"', "none of the game's link to a board"),
    ("app/Host.cpp", '#include <SDL.h>', "shared host parts include no SDL"),
    ("app/daily/RunTally.cpp", '#include <emscripten.h>', "shared host parts include no Emscripten"),
    ("app/daily/RunTally.cpp", '#include "app/window/Window.hpp"', "shared host parts include no backend"),
    ("app/Recorder.cpp", '#include "board/Store.hpp"', "shared host parts include no backend"),
    ("app/window/Window.cpp", '#include "board/Store.hpp"', "nothing but the board includes the board"),
    ("platform/Node.hpp", '#include "app/daily/RunTally.hpp"', "engine includes nothing of the game"),
    ("tools/Thing.cpp", '#include <vector>', "no layer names"),
]


def make_tree(root, files):
    for rel, lines in files.items():
        path = os.path.join(root, "src", rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("\n".join(["// a file of the tree"] + lines) + "\n")


def check(root, *extra):
    return subprocess.run([sys.executable, CHECK, "--root", root, *extra], capture_output=True, text=True)


def main():
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        clean = os.path.join(tmp, "clean")
        make_tree(clean, CLEAN)
        r = check(clean)
        if r.returncode != 0:
            failures.append(f"the clean tree fails:\n{r.stdout}")
        for i, (rel, line, word) in enumerate(PLANTED):
            root = os.path.join(tmp, f"planted{i}")
            files = dict(CLEAN)
            files[rel] = files.get(rel, []) + [line]
            make_tree(root, files)
            r = check(root)
            if r.returncode != 1 or f"src/{rel}:" not in r.stdout or word not in r.stdout:
                failures.append(f"{line} in src/{rel}: exit {r.returncode}, wanted a fault with '{word}':\n{r.stdout}")
        # A document's paths must be there.
        with open(os.path.join(clean, "MAP.md"), "w") as f:
            f.write("The engine is `src/platform/Node.hpp`; `src/platform/Gone.hpp` left.\n")
        r = check(clean, "--doc", os.path.join(clean, "MAP.md"))
        if r.returncode != 1 or "src/platform/Gone.hpp" not in r.stdout or "Node.hpp" in r.stdout:
            failures.append(f"a document's missing path: exit {r.returncode}:\n{r.stdout}")
    for f in failures:
        print(f)
    print(f"{len(PLANTED)} planted includes, {len(failures)} missed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
