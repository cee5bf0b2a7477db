#!/usr/bin/env python3
"""Holds what ships to the product's code: the library's archive and shared object and the Python
module hold none of the pieces only the tests and the fuzzers use (the references in reference/,
the in-memory job, and what proves the fast paths against the plain ones).

    python3 tests/library/shipped_symbols_test.py NM FILE...

Prints each test-only symbol found and exits 1, or exits 0 when there is none.
"""
import subprocess
import sys

# Parts of the demangled names that only test code has.
TEST_ONLY = [
    "reference::",
    "analyzer::TrialSettings",
    "analyzer::RuleIndex::Candidates::Contains",
    "analyzer::AnalyzeInMemory",
    "analyzer::MemoryInputs",
    "analyzer::MemoryOutcome",
]
# A name every one of the files holds, so that a file nm reads nothing of fails too.
SHIPPED = "cp_tools::Analyzer::FromBytes"


def symbols(nm, path):
    """The demangled names nm lists, or None for a file stripped of them."""
    run = subprocess.run([nm, "-C", path], check=True, capture_output=True, text=True)
    if "no symbols" in run.stderr:
        return None
    return [line.split(" ", 2)[-1] for line in run.stdout.splitlines() if line.count(" ") >= 2]


def main():
    nm, paths = sys.argv[1], sys.argv[2:]
    problems = []
    for path in paths:
        names = symbols(nm, path)
        if names is None:
            # A release build strips the Python module; the archive it is linked from is read.
            print(f"{path}: stripped, its names not seen")
            continue
        if not any(SHIPPED in name for name in names):
            problems.append(f"{path}: no {SHIPPED}; not read as the library")
        problems += [f"{path}: {name}" for name in sorted(set(names))
                     if any(part in name for part in TEST_ONLY)]
    for problem in problems:
        print(problem)
    print(f"shipped symbols: {len(paths)} files, {len(problems)} test-only symbols")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
