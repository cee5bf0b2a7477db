#!/usr/bin/python3
"""The lemmas of a held-out text through ru_RU imported with and without its supplement.

    /usr/bin/python3 bench/lemmas.py [--analyzer PATH] [--heldout TSV] [--misses] [--guess]

The held-out set (bench/lemmas_heldout.tsv: a row a word of eight passages of the bench corpus,
annotated by hand with its lemma, defensible alternatives and a mark for names and
abbreviations) goes through the analyzer with hunspell's ru_RU imported twice, with the
supplement of scripts/supplement and with --no-supplement. For each it gives

- the share of the words other than names and abbreviations whose lemma (or an alternative)
  is among the entries they reach;
- the share of all words whose first entry is the lemma, and whose first entry is the lemma or
  an alternative; the same over the words other than names and abbreviations, and over the
  words that are not among the 3,000 forms of tests/fixtures/lemmas/top3000.tsv;
- the count of unknown words (that reach no entry), and how many of them are names or
  abbreviations (their lemmas are in the set too, for a guess to be measured against).

--guess adds, for each import, the share of the unknown words whose first guess (--guess) is
their lemma or an alternative, and lists each unknown word with its guesses. The unknown words
are guessed as the text has them, a capital kept: --guess takes a capitalised word for a name.
--small guesses them in small letters instead, as a text without capitals would have them.

--misses lists the words whose first entry is not their lemma or an alternative, with the
supplement. The analyzer is build/analyzer unless --analyzer names one (it is built when
missing); needs hunspell-ru (bash scripts/install-deps hunspell).
"""
import argparse
import os
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "scripts"))

from cptools import analyzer, hunspell, hunspell_import  # noqa: E402

HELDOUT = os.path.join(ROOT, "bench", "lemmas_heldout.tsv")
TOP = os.path.join(ROOT, "tests", "fixtures", "lemmas", "top3000.tsv")


def rows_of(path):
    """The rows of a TSV after its comment lines and its header, as lists of cells."""
    with open(path, encoding="utf-8") as f:
        lines = [l.rstrip("\n").split("\t") for l in f if not l.startswith("#")]
    return lines[1:]


def measure(tokens, entries, top):
    """The figures of one import: tokens are (word, lemma, alternatives, mark, the word as the
    text has it)."""
    def share(selected, test):
        selected = list(selected)
        hits = sum(1 for t in selected if test(t))
        return hits, len(selected)

    def first_is_lemma(t):
        return entries[t[0]][:1] == [t[1]]

    def first_is_either(t):
        return bool(entries[t[0]]) and entries[t[0]][0] in [t[1]] + t[2]

    def among(t):
        return bool(set(entries[t[0]]) & set([t[1]] + t[2]))

    plain = [t for t in tokens if not t[3]]
    rare = [t for t in tokens if t[0] not in top]
    unknown = [t for t in tokens if not entries[t[0]]]
    return [
        ("lemma among the entries, words other than names and abbreviations", share(plain, among)),
        ("first entry the lemma, all words", share(tokens, first_is_lemma)),
        ("first entry the lemma or an alternative, all words", share(tokens, first_is_either)),
        ("first entry the lemma, words other than names and abbreviations",
         share(plain, first_is_lemma)),
        ("first entry the lemma or an alternative, words other than names and abbreviations",
         share(plain, first_is_either)),
        ("first entry the lemma or an alternative, words not among the 3,000 forms",
         share(rare, first_is_either)),
        ("unknown words (no entry), names and abbreviations among them",
         (len(unknown), sum(1 for t in unknown if t[3]))),
    ]


def measure_guesses(tokens, entries, exe, folder, guesses_of, small):
    """The figures of the first guesses of one import's unknown words, each guessed as the text
    has it (in small letters where small is true), alone and beside the first entries of the other
    words; their guesses go into guesses_of."""
    unknown = [t for t in tokens if not entries[t[0]]]
    form = (lambda t: t[0]) if small else (lambda t: t[4])
    guesses = analyzer.guessed(exe, folder, sorted({form(t) for t in unknown}))
    guesses_of.update(guesses)
    def first_guess_is_either(t):
        return bool(guesses[form(t)]) and guesses[form(t)][0] in [t[1].lower()] + t[2]

    hits = sum(1 for t in unknown if first_guess_is_either(t))
    either = sum(1 for t in tokens
                 if (entries[t[0]][:1] and entries[t[0]][0] in [t[1]] + t[2])
                 or (not entries[t[0]] and first_guess_is_either(t)))
    return [("unknown words whose first guess is the lemma or an alternative", (hits, len(unknown))),
            ("with --guess: the first entry or first guess the lemma or an alternative, all words",
             (either, len(tokens)))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--analyzer", help="the analyzer to run (default: build/analyzer)")
    parser.add_argument("--heldout", default=HELDOUT, help="the annotated set (default: %(default)s)")
    parser.add_argument("--misses", action="store_true", help="list the words the supplement still misses")
    parser.add_argument("--guess", action="store_true", help="measure the first guess of the unknown words")
    parser.add_argument("--small", action="store_true",
                        help="with --guess: guess the unknown words in small letters")
    args = parser.parse_args()
    if not os.path.exists(hunspell.SYSTEM_BASE + ".dic"):
        print("lemmas.py: needs hunspell's ru_RU; bash scripts/install-deps hunspell", file=sys.stderr)
        return 1
    exe = analyzer.executable(args.analyzer)
    guesses_of = {}
    tokens = [(r[1].lower(), r[2], r[3].split(), r[4], r[1]) for r in rows_of(args.heldout)]
    top = {r[0] for r in rows_of(TOP)}
    words = sorted({t[0] for t in tokens})
    figures = {}
    with tempfile.TemporaryDirectory() as work:
        for name, options in (("without the supplement", ["--no-supplement"]),
                              ("with the supplement", [])):
            folder = os.path.join(work, name.replace(" ", "-"))
            with open(os.devnull, "w") as quiet:
                stdout, sys.stdout = sys.stdout, quiet
                try:
                    status = hunspell_import.main(options + [folder])
                finally:
                    sys.stdout = stdout
            if status != 0:
                return status
            entries = analyzer.first_entries(exe, folder, words)
            figures[name] = measure(tokens, entries, top)
            if args.guess:
                figures[name] += measure_guesses(tokens, entries, exe, folder, guesses_of,
                                                 args.small)
    names = list(figures)
    if args.guess:
        for word in sorted(guesses_of):
            print("%s: %s" % (word, "/".join(guesses_of[word]) or "no guess"))
        print()
    print("%d words (%d other than names and abbreviations, %d not among the 3,000 forms)\n"
          % (len(tokens), sum(1 for t in tokens if not t[3]), sum(1 for t in tokens if t[0] not in top)))
    print("| | " + " | ".join(names) + " |")
    print("|---|" + "---|" * len(names))
    for i, (label, _) in enumerate(figures[names[0]]):
        cells = []
        for name in names:
            a, b = figures[name][i][1]
            cells.append("%d / %d (%.1f%%)" % (a, b, 100.0 * a / b) if "(no entry)" not in label
                         else "%d (%d)" % (a, b))
        print("| %s | %s |" % (label, " | ".join(cells)))
    if args.misses:
        print()
        for word, lemma, alternatives, mark, _ in tokens:
            got = entries[word]
            if not got or got[0] not in [lemma] + alternatives:
                print("%s: %s (lemma %s%s)" % (word, "/".join(got) or "no entry", lemma,
                                              ", " + mark if mark else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
