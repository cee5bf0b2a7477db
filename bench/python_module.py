#!/usr/bin/python3
"""The Python module's analyze_text beside PyStemmer's stemWords on the same words, one thread.

    /usr/bin/python3 bench/python_module.py DATA_FOLDER TEXT [--utf8] [--runs N]

DATA_FOLDER holds slovarh.txt and pravila.txt (CP866, or UTF-8 with --utf8); TEXT is CP866 (or
UTF-8 with --utf8). The module is imported from build-release/python unless PYTHONPATH names
another build. Each figure is the best of N runs (5 by default): analyze_text with every Word
taken from the iterator, and stemWords on the list of the words it gave, lower-cased as the
analyzer writes them. Needs Debian's python3-stemmer.
"""

import argparse
import collections
import os
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "build-release", "python"))

import Stemmer  # noqa: E402

import cp_tools  # noqa: E402


def best_seconds(work, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return min(times)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("data")
    parser.add_argument("text")
    parser.add_argument("--utf8", action="store_true")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args(argv)
    encoding = "utf-8" if args.utf8 else "cp866"
    with open(args.text, "rb") as f:
        text = f.read().decode(encoding)
    start = time.perf_counter()
    analyzer = cp_tools.Analyzer(os.path.join(args.data, "slovarh.txt"),
                                 os.path.join(args.data, "pravila.txt"), utf8=args.utf8)
    loaded = time.perf_counter() - start
    words = [word.word for word in analyzer.analyze_text(text)]
    stemmer = Stemmer.Stemmer("russian")

    def analyze():
        for _ in analyzer.analyze_text(text):
            pass

    def lemmas():
        counts = collections.Counter()
        for word in analyzer.analyze_text(text):
            counts.update(analysis.entry for analysis in word.analyses[:1])
        return counts

    timed = {"cp_tools analyze_text": best_seconds(analyze, args.runs),
             "cp_tools analyze_text, Counter of first lemmas": best_seconds(lemmas, args.runs),
             "PyStemmer stemWords": best_seconds(lambda: stemmer.stemWords(words), args.runs)}
    print(f"{len(text):,} characters, {len(words):,} words ({len(set(words)):,} distinct); "
          f"dictionary of {analyzer.entry_count:,} entries and {analyzer.rule_count:,} rules "
          f"loaded in {loaded:.3f} s; best of {args.runs}, one thread\n")
    print(f"| {'call':<46} | {'s':>6} | {'M words/s':>9} |")
    print(f"|{'-' * 48}|{'-' * 8}|{'-' * 11}|")
    for name, seconds in timed.items():
        print(f"| {name:<46} | {seconds:6.3f} | {len(words) / seconds / 1e6:9.2f} |")
    ratio = timed["PyStemmer stemWords"] / timed["cp_tools analyze_text"]
    print(f"\nanalyze_text / stemWords speed = {ratio:.2f} x (target >= 0.8)")


if __name__ == "__main__":
    main(sys.argv[1:])
