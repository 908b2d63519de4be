#!/usr/bin/env python3
"""Lists the functions of at least N lines (default 80) in the C++ files under the given
folders (default src/), longest first:

    tools/code/long_functions.py [--min N] [DIR_OR_FILE]...

A function is a body opened at namespace or class level after a head that ends in a
parameter list (with its qualifiers, a trailing return type or a constructor's initialiser
list); its length is its lines from the first line of its head to its closing brace.
Comments and string literals are set aside first. Lambdas and local classes count towards
the function they are in.
"""
import argparse
import os
import re
import sys

CONTAINER = re.compile(r"\b(namespace|class|struct|union|enum)\b[^()]*$|\bextern\s*\"C\"\s*$")
CONTROL = re.compile(r"^(if|for|while|switch|catch|do|else)\b")
NAME = re.compile(r"([~\w:<>,\s*&]+?)\s*\(")


def blank_out(text):
    """The text with comments, strings and character literals turned into spaces (line
    breaks kept), so braces inside them do not count."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = ")" + m.group(1) + '"'
            j = text.find(end, i + m.end())
            j = n if j < 0 else j + len(end)
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(" " * (min(j + 1, n) - i))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def function_name(head):
    head = " ".join(head.split())
    if not head or CONTROL.match(head) or head.endswith("=") or "=" in head.split("(")[0]:
        return None
    # The parameter list: the head must have one, closed, before any initialiser list.
    depth, close = 0, -1
    for k, ch in enumerate(head):
        if ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
            if depth == 0:
                close = k
                break
    if close < 0:
        return None
    rest = head[close + 1:].strip()
    if rest and not re.match(r"^(const|override|final|noexcept|volatile|&|&&|->|:|mutable|\s|\w|\(|\)|,|<|>|\{|\}|::|\*)*$", rest):
        return None
    m = NAME.match(head[: head.index("(") + 1])
    if not m:
        return None
    name = m.group(1).split()[-1] if m.group(1).split() else ""
    return name.lstrip("*&") or None


def functions(path):
    text = blank_out(open(path, encoding="utf-8", errors="replace").read())
    stack = []  # for each open brace: "container", "function" or "block"
    head_start, head = None, []
    line = 1
    current = None  # (name, first line) of the function being read
    found = []
    for ch in text:
        if ch == "\n":
            line += 1
        if ch == "{":
            h = "".join(head).strip()
            if all(s == "container" for s in stack):
                if CONTAINER.search(h) or h.startswith("template") and CONTAINER.search(h.split(">")[-1]):
                    stack.append("container")
                else:
                    name = function_name(h.split("template")[-1] if h.startswith("template") else h)
                    if name:
                        current = (name, head_start or line)
                        stack.append("function")
                    else:
                        stack.append("block")
            else:
                stack.append("block")
            head, head_start = [], None
        elif ch == "}":
            kind = stack.pop() if stack else "container"
            if kind == "function" and current:
                found.append((line - current[1] + 1, current[0], current[1]))
                current = None
            head, head_start = [], None
        elif ch == ";":
            if all(s == "container" for s in stack):
                head, head_start = [], None
        else:
            if all(s == "container" for s in stack):
                if head_start is None and not ch.isspace():
                    head_start = line
                head.append(ch)
    return found


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--min", type=int, default=80)
    ap.add_argument("paths", nargs="*", default=["src"])
    a = ap.parse_args()
    rows = []
    for p in a.paths:
        files = [p] if os.path.isfile(p) else [os.path.join(d, f) for d, _, fs in os.walk(p) for f in fs]
        for f in sorted(files):
            if f.endswith((".cpp", ".hpp", ".h", ".c")):
                rows += [(n, name, f, start) for n, name, start in functions(f) if n >= a.min]
    for n, name, f, start in sorted(rows, reverse=True):
        print(f"{n:5d}  {f}:{start}  {name}")
    print(f"{len(rows)} functions of {a.min} lines or more")
    return 0


if __name__ == "__main__":
    sys.exit(main())
