#!/usr/bin/env python3
"""Fails on an include that breaks the layers of src/ (docs/ARCHITECTURE.md, "Layers").

    tools/layers/check_layers.py [--root DIR] [--doc FILE]...

--root is the repository (default: this script's). Every file under src/ belongs to one
layer; a file in a folder no layer names is itself a fault, so a new folder is given its
rules before it can grow. Each --doc is a document whose `paths` must exist in the tree.
Prints one line per fault, FILE:LINE and the rule, and exits 1 if there was any.
"""
import argparse
import os
import re
import sys

GAME = ("state", "track", "cars", "scenery", "dashboard", "input", "screens", "options_drive", "autopilot")
BACKENDS = ("platform/gl", "platform/sdl", "platform/al")
# The hosts proper: each owns a window, a page or the headless run. The rest of src/app
# (the game step, scripts, the recorder, the day's race) is shared by them and the board.
HOSTS = ("app/window", "app/headless", "app/web")
# The game's side of the talk with a board, which the board itself has no use for.
BOARD_CLIENT = ("app/daily/BoardLink.hpp", "app/daily/DailyHost.hpp")

# System headers of the platform: the window, the GPU, the sound, the GUI, the browser.
SDL = re.compile(r"^(SDL2?/|SDL[_.])")
GL = re.compile(r"^(GL/|GLES\d*/|EGL/|KHR/)")
AL = re.compile(r"^AL/")
IMGUI = re.compile(r"^imgui")
WEB = re.compile(r"^emscripten")
PLATFORM_HEADERS = [("SDL", SDL), ("GL", GL), ("AL", AL), ("ImGui", IMGUI), ("Emscripten", WEB)]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(rel):
    """The layer of a file, by its path under src/ ('platform/Node.hpp'), or None."""
    top = rel.split("/")[0]
    if rel.startswith(tuple(b + "/" for b in BACKENDS)):
        return "backend"
    if top == "platform":
        return "engine"
    if top in GAME:
        return top
    if rel.startswith(tuple(h + "/" for h in HOSTS)) or rel == "main.cpp":
        return "host"
    if top == "app":
        return "shared host"
    if top == "board":
        return "board"
    return None


def target_of(rel, quoted, name):
    """The path under src/ a quoted include names ('platform/Node.hpp'), or None for a
    system header. A name that does not start at a folder of src/ is relative to the
    including file's folder."""
    if not quoted:
        return None
    if name.split("/")[0] in GAME + ("platform", "app", "board"):
        return name
    return os.path.normpath(os.path.join(os.path.dirname(rel), name)).replace(os.sep, "/")


def faults_of(rel, lines):
    layer = layer_of(rel)
    if layer is None:
        yield 1, "a folder of src/ no layer names: give it its rules in tools/layers/check_layers.py"
        return
    for n, line in enumerate(lines, 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        quoted, name = m.group(1) == '"', m.group(2)
        target = target_of(rel, quoted, name)
        to = layer_of(target) if target else None
        system = None if quoted else next((k for k, r in PLATFORM_HEADERS if r.search(name)), None)
        where = f'includes {m.group(1)}{name}{">" if not quoted else chr(34)}'
        if layer in ("engine", "backend") and to in GAME + ("host", "shared host", "board"):
            yield n, f"{where}: the engine includes nothing of the game, the hosts or the board"
        if layer == "engine" and to == "backend":
            yield n, f"{where}: the engine core includes no backend (the hosts choose them)"
        if layer == "engine" and system and system != "ImGui":
            yield n, f"{where}: the engine core includes no {system} header (that is a backend's: {', '.join(BACKENDS)})"
        if layer in GAME:
            if system:
                yield n, f"{where}: game code includes no {system} header"
            if to in ("host", "shared host", "board", "backend"):
                yield n, f"{where}: game code includes only the engine's API (src/platform) and the game"
        if layer == "state" and to not in (None, "engine", "state"):
            yield n, f"{where}: state includes only the engine and state"
        if layer == "input" and to not in (None, "engine", "input"):
            yield n, f"{where}: input includes only the engine and input"
        if layer == "screens" and to == "autopilot":
            yield n, f"{where}: screens never include the autopilot (the demo's word is state/DemoState.hpp)"
        if layer == "scenery" and to == "options_drive":
            yield n, f"{where}: the scenery never includes the options screen's drive"
        if layer == "shared host":
            if system:
                yield n, f"{where}: the shared host parts include no {system} header (every host and the board run them)"
            if to in ("backend", "host", "board"):
                yield n, f"{where}: the shared host parts include no backend, no window, headless or browser host, no board"
        if layer == "host" and to == "board":
            yield n, f"{where}: nothing but the board includes the board (the game reaches it over HTTP)"
        if layer == "board":
            if system and system in ("SDL", "GL", "AL", "ImGui"):
                yield n, f"{where}: the board includes no {system} header"
            if to in ("backend", "host"):
                yield n, f"{where}: the board includes no backend and no window, headless or browser host"
            if target in BOARD_CLIENT:
                yield n, f"{where}: the board includes none of the game's link to a board"


# `paths` in a document: a backquoted word with a slash, or a file name with an extension
# we keep, that starts at a top-level entry of the repository.
DOC_PATH = re.compile(r"`([A-Za-z0-9_.\-]+(?:/[A-Za-z0-9_.\-*]*)*)`")


def doc_faults(root, doc):
    tops = set(os.listdir(root))
    text = open(doc, encoding="utf-8").read()
    for n, line in enumerate(text.splitlines(), 1):
        for m in DOC_PATH.finditer(line):
            p = m.group(1)
            if "/" not in p or p.split("/")[0] not in tops or "*" in p:
                continue
            if not os.path.exists(os.path.join(root, p.rstrip("/"))):
                yield n, f"names {p}, which is not there"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", default=os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..")))
    ap.add_argument("--doc", action="append", default=[])
    a = ap.parse_args()
    src = os.path.join(a.root, "src")
    faults = 0
    files = 0
    for folder, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".cpp", ".hpp", ".h", ".c")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            files += 1
            with open(path, encoding="utf-8", errors="replace") as f:
                lines = f.read().splitlines()
            for n, why in faults_of(rel, lines):
                print(f"src/{rel}:{n}: {why}")
                faults += 1
    for doc in a.doc:
        for n, why in doc_faults(a.root, doc):
            print(f"{os.path.relpath(doc, a.root)}:{n}: {why}")
            faults += 1
    if files == 0:
        print(f"no source files under {src}")
        return 1
    print(f"layers: {files} files, {faults} fault{'s' if faults != 1 else ''}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
