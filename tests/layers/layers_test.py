#!/usr/bin/env python3
"""Holds the sources to their layers: common/ below everything, the analyzer's layers in their
order (text, data, search, outputs, job, then library and cli side by side), xlate over common/
alone; no two units (a header with its source file) that include each other in a circle; and
docs/layout.md, the map for reading the code, names every unit.

    python3 tests/layers/layers_test.py [SOURCE_ROOT]

Prints each breach and exits 1, or exits 0 when there is none.
"""
import pathlib
import re
import sys

# The rank of each folder; a file may include its own folder and folders of lower rank. Folders of
# one rank other than its own are out of its reach (the library and the program are peers).
RANKS = {
    "common": 0,
    "analyzer/text": 1,
    "analyzer/data": 2,
    "analyzer/search": 3,
    "analyzer/outputs": 4,
    "analyzer/job": 5,
    "analyzer/library": 6,
    "analyzer/cli": 6,
    "xlate": 1,
}
# xlate stands on common/ alone, whatever the analyzer's ranks.
APART = {("xlate", folder) for folder in RANKS if folder.startswith("analyzer/")} | {
    (folder, "xlate") for folder in RANKS if folder.startswith("analyzer/")}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    """The ranked folder a project path lies in (analyzer/outputs/page is the outputs layer)."""
    for folder in sorted(RANKS, key=len, reverse=True):
        if path == folder or path.startswith(folder + "/"):
            return folder
    return None


def includes(root, path):
    return INCLUDE.findall((root / path).read_text(encoding="utf-8"))


def breaches_of_rank(root, sources):
    for path in sources:
        own = folder_of(path)
        for included in includes(root, path):
            other = folder_of(included)
            if other is None or other == own:
                continue
            if RANKS[other] >= RANKS[own] or (own, other) in APART:
                yield f"{path}: includes {included}, of the layer {other}, not below {own}"


def circles(root, sources):
    """The strongly connected groups of more than one unit (Tarjan's algorithm)."""
    unit = lambda path: path.rsplit(".", 1)[0]
    edges = {}
    for path in sources:
        targets = edges.setdefault(unit(path), set())
        for included in includes(root, path):
            if (root / included).is_file() and unit(included) != unit(path):
                targets.add(unit(included))
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for target in sorted(edges.get(node, ())):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for node in sorted(edges):
        if node not in index:
            visit(node)
    return groups


def unnamed_in_layout(root, sources):
    """The units whose file docs/layout.md names in none of its forms (header or source)."""
    layout = (root / "docs" / "layout.md").read_text(encoding="utf-8")
    named = set(re.findall(r"`([\w./]+\.(?:h|cpp|html|css|js))`", layout))
    stems = {name.rsplit("/", 1)[-1].rsplit(".", 1)[0] for name in named}
    units = sorted({path.rsplit(".", 1)[0] for path in sources})
    return [unit for unit in units if unit.rsplit("/", 1)[-1] not in stems]


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parents[2])
    sources = sorted(str(path.relative_to(root)) for folder in ("common", "analyzer", "xlate")
                     for path in (root / folder).rglob("*") if path.suffix in (".h", ".cpp"))
    unplaced = [path for path in sources if folder_of(path) is None]
    problems = [f"{path}: lies in no layer's folder" for path in unplaced]
    problems += list(breaches_of_rank(root, [p for p in sources if p not in unplaced]))
    problems += ["units that include each other: " + " -> ".join(group)
                 for group in circles(root, sources)]
    problems += [f"{unit}: docs/layout.md does not name it" for unit in unnamed_in_layout(root, sources)]
    for problem in problems:
        print(problem)
    print(f"layers: {len(sources)} files, {len(problems)} breaches")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
