#!/usr/bin/env python3
"""Splits a callgrind profile (one process) into three parts:

  loader   everything outside main: the dynamic loader, the libraries' constructors, exit
  library  what main's own code spends inside the named libraries (inclusive: their calls into
           libc, malloc included)
  ours     the rest of main: our code and the libc calls it makes itself

  split.py CALLGRIND_OUT... [LIBRARY_PREFIX...]     (default prefixes: libical libicu)

Several profiles (the program images of one command) are added up.

The program's object is the one that holds main; a library is an object whose file name starts
with one of the prefixes. Only calls from the program's object into a library are counted as the
library's, so a library's cost reached through a callback is not counted twice.
"""
import os
import re
import sys


def parse(path):
    names = {"ob": {}, "fn": {}}
    kind_of = {"ob": "ob", "cob": "ob", "fn": "fn", "cfn": "fn"}
    total = 0
    ob = fn = None
    cob = cfn = None
    pending_call = False
    edges = []  # (caller ob, caller fn, callee ob, callee fn, inclusive)
    name_re = re.compile(r"^\((\d+)\)(?: (.*))?$")

    def resolve(kind, value):
        table = names[kind_of[kind]]
        m = name_re.match(value)
        if not m:
            return value
        if m.group(2) is not None:
            table[m.group(1)] = m.group(2)
        return table.get(m.group(1), value)

    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("summary:"):
                total = int(line.split()[1])
                continue
            key, sep, value = line.partition("=")
            if sep and key in kind_of:
                name = resolve(key, value)
                if key == "ob":
                    ob = name
                elif key == "fn":
                    fn = name
                elif key == "cob":
                    cob = name
                else:
                    cfn = name
                continue
            if line.startswith("calls="):
                pending_call = True
                continue
            if pending_call and line and (line[0].isdigit() or line[0] in "+-*"):
                parts = line.split()
                cost = int(parts[1]) if len(parts) > 1 else 0
                edges.append((ob, fn, cob if cob is not None else ob, cfn, cost))
                pending_call = False
                cob = cfn = None
    return total, edges


def split(path, prefixes):
    """(total, main's part, the libraries' part) of one profile."""
    total, edges = parse(path)
    program = next((cob for _, _, cob, cfn, _ in edges if cfn == "main"), None)
    main_cost = sum(c for _, _, cob, cfn, c in edges if cfn == "main" and cob == program)

    def is_library(obj):
        return obj is not None and os.path.basename(obj).startswith(tuple(prefixes))

    library = sum(c for ob, _, cob, _, c in edges if ob == program and is_library(cob))
    return total, main_cost, library


def main():
    paths = [a for a in sys.argv[1:] if os.path.isfile(a)]
    prefixes = [a for a in sys.argv[1:] if a not in paths] or ["libical", "libicu"]
    if not paths:
        sys.exit(__doc__)
    # A program that hands over to another with exec leaves one profile per program image.
    total = main_cost = library = 0
    for path in paths:
        t, m, lib = split(path, prefixes)
        total, main_cost, library = total + t, main_cost + m, library + lib
    m = 1e6
    print(f"ours {(main_cost - library) / m:.2f} M, {'/'.join(prefixes)} {library / m:.2f} M,"
          f" loader and exit {(total - main_cost) / m:.2f} M (of {total / m:.2f} M)")


if __name__ == "__main__":
    main()
