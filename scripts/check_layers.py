#!/usr/bin/env python3
"""Checks that the tree's includes keep its layers.

    check_layers.py [ROOT]

Every #include of the sources under ROOT (the repository, by default this script's parent)
is checked against the floors below. It fails (exit 1, one line per include) on
  - an include that runs upward: a file of the program includes one of a higher floor;
  - a window library that reaches another subsystem's windows instead of its services;
  - non-test code that includes a test header (tests/, platform/testsupport, the test
    framework);
  - a companion program that includes the main program;
  - the main program including a companion, a tool, a benchmark or a fuzz target.
Tests sit beside their code but outside the floors: they may include what they test.
"""
import os
import re
import sys

# The program's floors from the bottom up. A file may include files of its own floor and
# of the floors below. The longest matching prefix names a file's floor.
FLOORS = [
    ("platform", ["platform/"]),
    ("shell core", ["fluvian/shell/"]),
    ("site data", ["fluvian/sitedata/"]),
    ("link", ["fluvian/link/"]),
    ("flow", ["fluvian/flow/"]),
    ("programming", ["fluvian/programming/"]),
    ("consoles and presentation", ["fluvian/consoles/", "fluvian/presentation/"]),
    ("services", ["fluvian/services/"]),
    ("shell windows", ["fluvian/shell/windows/"]),
    ("window libraries", ["fluvian/sitedata/windows/", "fluvian/link/windows/", "fluvian/flow/windows/",
                          "fluvian/programming/windows/", "fluvian/consoles/windows/",
                          "fluvian/presentation/windows/"]),
    ("app", ["fluvian/"]),
]

# Apart from the floors: the companion programs, which share only the platform with the
# program, and the tools, benchmarks and fuzz targets, which may use any of it.
COMPANIONS = ["kestrum/", "pellix/", "moravi/", "scrivon/"]
APART = ["tools/", "bench/", "fuzz/"]

# Headers of the test framework (system includes).
TEST_FRAMEWORK = re.compile(r"^(gtest/|gmock/|QTest\b|QtTest/|QSignalSpy\b)")

# Includes known to break a rule, each with the reason it stands for now:
# (including file, included file, reason).
EXCEPTIONS = []

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
SKIP_DIRS = {".git", "corpus", "golden"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def is_test(path):
    parts = path.split("/")
    return "tests" in parts[:-1] or path.startswith("platform/testsupport/")


def floor_of(path):
    """(index, name) of the floor that holds path, or None."""
    best = None
    for index, (name, prefixes) in enumerate(FLOORS):
        for prefix in prefixes:
            if path.startswith(prefix) and (best is None or len(prefix) > best[2]):
                best = (index, name, len(prefix))
    return best[:2] if best else None


def windows_of(path):
    """The subsystem of a window library that holds path, or None."""
    m = re.match(r"fluvian/([^/]+)/windows/", path)
    return m.group(1) if m and m.group(1) != "shell" else None


def starts(path, prefixes):
    return any(path.startswith(p) for p in prefixes)


def sources(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        dirnames[:] = sorted(d for d in dirnames
                             if d not in SKIP_DIRS and not (rel_dir == "." and d.startswith("build")))
        for name in sorted(filenames):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.normpath(os.path.join(rel_dir, name)).replace(os.sep, "/")


def resolve(root, path, quote, target):
    """The included file relative to root, or None for a header from outside the tree."""
    candidates = [os.path.join(os.path.dirname(path), target)] if quote == '"' else []
    candidates.append(target)
    for c in candidates:
        c = os.path.normpath(c).replace(os.sep, "/")
        if not c.startswith("../") and os.path.isfile(os.path.join(root, c)):
            return c
    return None


def problem(path, target, external):
    """What is wrong with path including target, or None."""
    test = is_test(path)
    if external is not None:
        if not test and TEST_FRAMEWORK.match(external):
            return "non-test code includes a test header"
        return None
    if not test and is_test(target):
        return "non-test code includes a test header"
    if test or starts(path, APART):
        return None
    if starts(path, COMPANIONS):
        if target.startswith("fluvian/"):
            return "a companion includes the main program"
        return None
    if starts(target, COMPANIONS + APART):
        return "the program includes a companion, tool, benchmark or fuzz target"
    source_floor, target_floor = floor_of(path), floor_of(target)
    if source_floor and target_floor and target_floor[0] > source_floor[0]:
        return "upward include: %s includes %s" % (source_floor[1], target_floor[1])
    mine, theirs = windows_of(path), windows_of(target)
    if mine and theirs and mine != theirs:
        return "a window library reaches %s's windows instead of its services" % theirs
    return None


def check(root):
    excepted = {(a, b) for a, b, _ in EXCEPTIONS}
    used = set()
    found = []
    for path in sources(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                quote, name = m.groups()
                target = resolve(root, path, quote, name)
                why = problem(path, target, name if target is None else None)
                if why is None:
                    continue
                if (path, target) in excepted:
                    used.add((path, target))
                    continue
                found.append("%s:%d: %s (#include %s%s%s)" % (path, number, why, quote, name,
                                                                '"' if quote == '"' else ">"))
    for a, b, _ in EXCEPTIONS:
        if (a, b) not in used:
            found.append("%s: the exception for including %s is no longer needed" % (a, b))
    return found


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    found = check(os.path.abspath(root))
    for line in found:
        print(line)
    if found:
        print("check_layers: %d include(s) break the layers" % len(found))
        return 1
    print("check_layers: every include keeps the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
