#!/usr/bin/python3
"""Assembles the web build's site from the compiler's output and the game's data:

    pack_site.py --js overtake.js --wasm overtake.wasm --data DATA --page web --licenses DIR
                 --out SITE [--first-scenes TelaIntro,TelaPlay] [--first-stage-dir DIR]
    pack_site.py --data DATA --first-stage-dir DIR     (only the first stage's data folder,
                                                        which the desktop game can run)

- The data goes into three packs: the first holds every scene file, the GUI font, the
  pictures' lists and the intro's assets, so "tap to start" waits only for those; the
  menu's come next and the rest after them, both fetched while the intro plays (the first stage, intro and menu, is what
  --first-stage-dir copies). Desktop-only icons stay out, and so do the word pictures the
  game draws from the font (textures/made.txt) but for those of the intro.
- web/page.js goes inside index.html. Every file but index.html and sw.js gets a
  content-hashed name, so a server can let
  browsers keep them for a year; index.html and sw.js name the hashed files.
- Each compressible file also gets .gz and .br beside it, for servers that pick by
  Accept-Encoding.
- The web app manifest, its icons (from the generator) and the service worker's file list.

Prints the sizes (raw, gzip, brotli) and writes them to SITE/../sizes.json.
"""
import argparse
import gzip
import hashlib
import json
import os
import re
import shutil
import struct
import sys
import zlib

ASSET_DIRS = ("assets/textures", "assets/sounds")
DESKTOP_ONLY = re.compile(r"^assets/textures/icon_\d+\.png$")
NO_COMPRESS = (".png",)


def fail(msg):
    print("pack_site: " + msg, file=sys.stderr)
    sys.exit(1)


def digest(data):
    return hashlib.sha256(data).hexdigest()[:12]


def strings(node, out):
    if isinstance(node, str):
        out.add(node)
    elif isinstance(node, dict):
        for k, v in node.items():
            out.add(k)
            strings(v, out)
    elif isinstance(node, list):
        for v in node:
            strings(v, out)
    return out


def scene_closure(data, first_scenes, asset_names):
    """The data files the first scenes reach: their includes, prefabs and asset names."""
    files, todo, seen = set(), ["%s.json" % s for s in first_scenes], set()
    while todo:
        rel = todo.pop()
        if rel in seen:
            continue
        seen.add(rel)
        path = os.path.join(data, "scenes", rel)
        if not os.path.exists(path):
            fail("the first-stage scene file scenes/%s is missing" % rel)
        doc = json.load(open(path, encoding="utf-8"))
        for inc in doc.get("include", []) if isinstance(doc, dict) else []:
            todo.append(inc)
        for s in strings(doc, set()):
            name = s[len("prefab:"):] if s.startswith("prefab:") else s
            if re.fullmatch(r"[A-Za-z0-9_]+", name) and os.path.exists(
                    os.path.join(data, "scenes", "prefabs", name + ".json")):
                todo.append("prefabs/%s.json" % name)
            if s in asset_names:
                files.update(asset_names[s])
    return files


def made_pictures(data):
    """The data paths of the pictures the game can draw without their files."""
    path = os.path.join(data, "assets", "textures", "made.txt")
    if not os.path.exists(path):
        return set()
    return {"assets/textures/%s.png" % line.split()[0] for line in open(path, encoding="utf-8") if line.strip()}


def stored_png(b):
    """The same picture with its pixel rows deflated in stored blocks (no compression): the
    pack's brotli then compresses every picture at once, with a larger window and a better
    coder than one deflate stream per file, and finds what pictures share (the English and
    Portuguese versions of a word picture, the backgrounds). Lossless: the rows and their
    filters are the ones the generator chose."""
    if b[:8] != b"\x89PNG\r\n\x1a\n":
        return b
    pos, chunks, idat = 8, [], []
    while pos + 12 <= len(b):
        n, kind = struct.unpack(">I4s", b[pos:pos + 8])
        body = b[pos + 8:pos + 8 + n]
        if kind == b"IDAT":
            if not idat:
                chunks.append((b"IDAT", None))
            idat.append(body)
        else:
            chunks.append((kind, body))
        pos += 12 + n
    try:
        rows = zlib.decompress(b"".join(idat))
    except zlib.error:
        return b
    out = [b[:8]]
    for kind, body in chunks:
        if body is None:
            body = zlib.compress(rows, 0)
        out.append(struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff))
    return b"".join(out)


def write_pack(files, data):
    """[u32 little-endian index length][index JSON: [[path, size], ...]][the files' bytes]"""
    index, blobs = [], []
    for rel in files:
        b = open(os.path.join(data, rel), "rb").read()
        if rel.endswith(".png"):
            b = stored_png(b)
        index.append([rel, len(b)])
        blobs.append(b)
    head = json.dumps(index, separators=(",", ":")).encode()
    return struct.pack("<I", len(head)) + head + b"".join(blobs)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--js")
    ap.add_argument("--wasm")
    ap.add_argument("--data", required=True, help="the host build's data folder")
    ap.add_argument("--page", help="the page's sources (web/)")
    ap.add_argument("--licenses", help="NOTICES and the licence texts")
    ap.add_argument("--out")
    ap.add_argument("--first-scenes", default="TelaIntro,TelaPlay")
    ap.add_argument("--tap-scenes", default="TelaIntro", help="the part of the first stage before tap to start")
    ap.add_argument("--first-stage-dir", help="also copy the first stage's data files here")
    a = ap.parse_args()

    data = os.path.abspath(a.data)
    every = []
    for top in ("scenes", "fonts", "assets"):
        for root, _, names in os.walk(os.path.join(data, top)):
            for n in names:
                rel = os.path.relpath(os.path.join(root, n), data)
                if not DESKTOP_ONLY.match(rel):
                    every.append(rel)
    # A picture's English and Portuguese versions side by side, so the pack's brotli finds
    # what they share within its window.
    every.sort(key=lambda rel: (re.sub(r"_(en|pt)(?=[_.])", "", rel), rel))
    if not any(r.startswith("fonts/") for r in every) or not any(r.startswith("scenes/") for r in every):
        fail("no scenes or fonts in %s (build the host's assets and scenes first)" % data)
    asset_names = {}
    for rel in every:
        if rel.startswith(ASSET_DIRS):
            asset_names.setdefault(os.path.splitext(os.path.basename(rel))[0], set()).add(rel)
    # The pictures' lists (textures/*.txt: capital heights, the pictures drawn from the font)
    # are read at the first picture the game asks for, so they come with the scene files.
    lists = {r for r in every if re.fullmatch(r"assets/textures/[^/]+\.txt", r)}
    first = {r for r in every if r.startswith(("scenes/", "fonts/"))} | lists
    first |= scene_closure(data, a.first_scenes.split(","), asset_names)
    first_list = [r for r in every if r in first]
    second_list = [r for r in every if r not in first]
    # What "tap to start" waits for: the scene files, the font and the intro's files; the
    # menu's come next, while the intro plays.
    tap = {r for r in every if r.startswith(("scenes/", "fonts/"))} | lists
    tap |= scene_closure(data, a.tap_scenes.split(","), asset_names)
    tap_list = [r for r in first_list if r in tap]
    menu_list = [r for r in first_list if r not in tap]
    # The word pictures the game draws itself from the font (textures/made.txt) stay out of
    # the packs, but for those "tap to start" waits for: drawing costs time there, and the
    # first pack is small. The desktop's first-stage folder keeps them all.
    drawn = made_pictures(data) - set(tap_list)
    menu_list = [r for r in menu_list if r not in drawn]
    second_list = [r for r in second_list if r not in drawn]

    if a.first_stage_dir:
        shutil.rmtree(a.first_stage_dir, ignore_errors=True)
        for rel in first_list:
            dst = os.path.join(a.first_stage_dir, rel)
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            shutil.copyfile(os.path.join(data, rel), dst)

    if not a.out:
        if not a.first_stage_dir:
            fail("give --out SITE (with --js, --wasm, --page, --licenses) or --first-stage-dir DIR")
        print("first stage: %d files in %s" % (len(first_list), a.first_stage_dir))
        return
    if not (a.js and a.wasm and a.page and a.licenses):
        fail("a site needs --js, --wasm, --page and --licenses")
    import brotli  # only the site needs it (python3-brotli)
    shutil.rmtree(a.out, ignore_errors=True)
    os.makedirs(os.path.join(a.out, "icons"))
    out = {}  # logical name -> site path

    def put(logical, body, stem, ext, folder=""):
        name = "%s%s.%s%s" % (folder, stem, digest(body), ext)
        with open(os.path.join(a.out, name), "wb") as f:
            f.write(body)
        out[logical] = name
        return name

    put("overtake.js", open(a.js, "rb").read(), "overtake", ".js")
    put("overtake.wasm", open(a.wasm, "rb").read(), "overtake", ".wasm")
    page_js = open(os.path.join(a.page, "page.js"), encoding="utf-8").read()
    pack_bytes = {}
    for logical, files in (("first.pack", tap_list), ("menu.pack", menu_list), ("second.pack", second_list)):
        body = write_pack(files, data)
        pack_bytes[logical] = len(body)
        put(logical, body, logical.split(".")[0], ".pack")

    tex = os.path.join(data, "assets", "textures")
    icons = []
    for size, purpose, src in ((192, "any", "icon_192"), (512, "any", "icon_512"),
                               (512, "maskable", "icon_maskable_512")):
        p = os.path.join(tex, src + ".png")
        if not os.path.exists(p):
            fail("no %s.png in %s (the generator makes it)" % (src, tex))
        name = put(src, open(p, "rb").read(), src.replace("_", "-"), ".png", "icons/")
        icons.append({"src": name, "sizes": "%dx%d" % (size, size), "type": "image/png", "purpose": purpose})
    manifest = {
        "name": "Overtake", "short_name": "Overtake",
        "description": "A pseudo-3D day race: pass the day's quota of cars before the scenery runs out.",
        "id": "./", "start_url": "./", "scope": "./",
        "display": "fullscreen", "orientation": "landscape",
        "theme_color": "#28145a", "background_color": "#000000",
        "icons": icons,
    }
    put("manifest", json.dumps(manifest, indent=1).encode(), "manifest", ".webmanifest")

    notices = [open(os.path.join(a.licenses, "..", "NOTICES"), encoding="utf-8").read()]
    for n in sorted(os.listdir(a.licenses)):
        notices.append("=" * 78 + "\n" + open(os.path.join(a.licenses, n), encoding="utf-8").read())
    put("licenses", "\n".join(notices).encode(), "LICENSES", ".txt")

    build = {
        "js": out["overtake.js"], "wasm": out["overtake.wasm"],
        "packs": [{"name": out[k], "files": n, "bytes": pack_bytes[k]}
                  for k, n in (("first.pack", len(tap_list)), ("menu.pack", len(menu_list)),
                               ("second.pack", len(second_list)))],
        "licenses": out["licenses"],
    }
    html = open(os.path.join(a.page, "index.html"), encoding="utf-8").read()
    head = ('<link rel="manifest" href="%s">\n<link rel="icon" href="%s">\n<link rel="apple-touch-icon" href="%s">\n'
            '<script>window.otBuild = %s;</script>' % (out["manifest"], out["icon_192"], out["icon_192"],
                                                      json.dumps(build, separators=(",", ":"))))
    if "<!--build-->" not in html:
        fail("web/index.html has no <!--build--> marker")
    html = html.replace("<!--build-->", head)
    # The page's script inside the page: one round trip less before the game's files are
    # asked for, and one file less that could fail.
    if '<script src="page.js"></script>' not in html or "</script" in page_js:
        fail("web/index.html has no <script src=\"page.js\"> to fill in")
    html = html.replace('<script src="page.js"></script>', "<script>\n" + page_js + "</script>")
    with open(os.path.join(a.out, "index.html"), "w", encoding="utf-8") as f:
        f.write(html)

    cached = ["./", "index.html"] + sorted(out.values())
    version = digest((html + "".join(cached)).encode())
    sw = open(os.path.join(a.page, "sw.js"), encoding="utf-8").read()
    if "__BUILD__" not in sw or "__FILES__" not in sw:
        fail("web/sw.js has no __BUILD__ or __FILES__ placeholder")
    sw = sw.replace("__BUILD__", version).replace("__FILES__", json.dumps(cached))
    with open(os.path.join(a.out, "sw.js"), "w", encoding="utf-8") as f:
        f.write(sw)

    sizes = {}
    for root, _, names in os.walk(a.out):
        for n in sorted(names):
            p = os.path.join(root, n)
            rel = os.path.relpath(p, a.out)
            body = open(p, "rb").read()
            entry = {"raw": len(body)}
            if not n.endswith(NO_COMPRESS):
                gz = gzip.compress(body, 9, mtime=0)
                # A 16 MB window (the format's largest) lets a pack's pictures share.
                br = brotli.compress(body, quality=11, lgwin=24)
                for ext, z in ((".gz", gz), (".br", br)):
                    if len(z) < len(body):
                        with open(p + ext, "wb") as f:
                            f.write(z)
                entry["gzip"], entry["brotli"] = min(len(gz), len(body)), min(len(br), len(body))
            sizes[rel] = entry
    with open(os.path.join(os.path.dirname(os.path.abspath(a.out)), "sizes.json"), "w") as f:
        json.dump({"version": version, "files": sizes,
                   "first_stage": first_list, "tap_stage": tap_list, "menu_stage": menu_list,
                   "second_stage": second_list}, f, indent=1)
    tot = {"raw": 0, "gzip": 0, "brotli": 0}
    print("%-40s %10s %10s %10s" % ("site file", "raw", "gzip", "brotli"))
    for rel, e in sorted(sizes.items()):
        print("%-40s %10d %10d %10d" % (rel, e["raw"], e.get("gzip", e["raw"]), e.get("brotli", e["raw"])))
        for k in tot:
            tot[k] += e.get(k, e["raw"])
    print("%-40s %10d %10d %10d" % ("total", tot["raw"], tot["gzip"], tot["brotli"]))
    print("first stage: %d files (%d before tap to start, %d for the menu), second: %d (build %s)" % (
        len(first_list), len(tap_list), len(menu_list), len(second_list), version))


if __name__ == "__main__":
    main()
