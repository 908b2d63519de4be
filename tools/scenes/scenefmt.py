#!/usr/bin/env python3
"""Lays out scene files: one-space indent, and arrays of plain values (vectors, colours,
short lists of names) on one line when they fit, so a diff shows the value that changed.

  tools/scenes/scenefmt.py FILE...        rewrite in place
  tools/scenes/scenefmt.py --check FILE...  exit 1 if a file is not laid out so
"""
import json
import sys

WIDTH = 100


def scalar(v):
    return not isinstance(v, (dict, list))


def lay(v, indent):
    pad = " " * indent
    if isinstance(v, dict):
        if not v:
            return "{}"
        rows = []
        for k, x in v.items():
            rows.append("%s %s: %s" % (pad, json.dumps(k, ensure_ascii=False), lay(x, indent + 1)))
        return "{\n" + ",\n".join(rows) + "\n" + pad + "}"
    if isinstance(v, list):
        if not v:
            return "[]"
        if all(scalar(x) for x in v):
            one = "[" + ", ".join(json.dumps(x, ensure_ascii=False) for x in v) + "]"
            if len(one) + indent <= WIDTH or all(isinstance(x, (int, float)) for x in v):
                return one
        rows = ["%s %s" % (pad, lay(x, indent + 1)) for x in v]
        return "[\n" + ",\n".join(rows) + "\n" + pad + "]"
    return json.dumps(v, ensure_ascii=False)


def laid(text):
    return lay(json.loads(text), 0) + "\n"


def main(argv):
    check = "--check" in argv
    files = [a for a in argv if a != "--check"]
    bad = 0
    for f in files:
        with open(f, encoding="utf-8") as fh:
            text = fh.read()
        out = laid(text)
        if out == text:
            continue
        if check:
            print("%s: not laid out (tools/scenes/scenefmt.py %s)" % (f, f))
            bad = 1
        else:
            with open(f, "w", encoding="utf-8") as fh:
                fh.write(out)
    return bad


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
